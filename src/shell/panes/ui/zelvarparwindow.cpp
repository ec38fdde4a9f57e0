/*
 * Runs the program settings dialog without touching the main window directly. The callbacks in
 * zelvarparHost() supply the stored settings, apply a zoom preview and take the saved result, and
 * each is tested before the call because it may be empty. init loads stored_ and fills the
 * widgets, the handlers change only the dialog's own values, and ulozit passes the old and the
 * edited settings to zelvarparSave and its result to host.write. The zoom is the exception, as
 * each change of it is previewed at once.
 */
#include "shell/panes/ui/zelvarparwindow.h"

#include <QCheckBox>
#include <QColorDialog>
#include <QDir>
#include <QEvent>
#include <QFileDialog>
#include <QFileInfo>
#include <QGridLayout>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScreen>
#include <QSpinBox>

#include "knih/core/appstate.h"
#include "knih/core/services.h"
#include "shell/panes/helppane.h"

namespace zelvar::shell::panes {

// One host is shared by the whole program, and its callbacks must be filled before the dialog
// opens. Without a read callback, init starts from default settings.
ZelvarparHost& zelvarparHost() {
    static ZelvarparHost host;
    return host;
}

// Packs the colour with red in the lowest byte: red 10, green 20 and blue 30 give 10 + 5120 +
// 1966080 = 1971210. Alpha is not kept.
int colourNumber(const QColor& c) { return c.red() + c.green() * 256 + c.blue() * 65536; }
// The reverse of colourNumber: 1971210 gives back 10, 20 and 30. Masking each byte keeps the parts
// within 0 to 255 whatever the number is.
QColor numberColour(int n) { return QColor(n & 0xFF, (n >> 8) & 0xFF, (n >> 16) & 0xFF); }

namespace {

QCheckBox* check(QWidget* parent, const char* name, const QString& caption, const QString& tip) {
    auto* c = new QCheckBox(caption, parent);
    c->setObjectName(QString::fromLatin1(name));
    c->setToolTip(tip);
    return c;
}

QPushButton* button(QWidget* parent, const char* name, const QString& caption) {
    auto* b = new QPushButton(caption, parent);
    b->setObjectName(QString::fromLatin1(name));
    return b;
}

}  // namespace

// Only builds and connects the widgets; their values, the zoom range and the enabled states come
// later in init.
ZelvarparWindow::ZelvarparWindow(QWidget* parent) : FApp(QStringLiteral("zelvarpar"), parent) {
    ftitle = kCaptionZelvarpar;
    p_helpindex = QStringLiteral("Hlavní nabídka");
    setWindowTitle(kCaptionZelvarpar);
    setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);
    auto* g = new QGridLayout(this);
    // The row number advances only with the last widget of a row, so a widget added to a row has
    // to come before that increment.
    int r = 0;
    g->addWidget(new QLabel(QStringLiteral("Obrázek pozadí"), this), r, 0);
    TxtPlochaObrazek = new QLineEdit(this);
    TxtPlochaObrazek->setObjectName(QStringLiteral("TxtPlochaObrazek"));
    TxtPlochaObrazek->setToolTip(QStringLiteral(
        "Cesta k obrázkovému souboru pozadí programu (doporučujeme světlé pozadí pro dobrou "
        "čitelnost popisu ikon)"));
    CmdObrazekPlocha = button(this, "CmdObrazekPlocha", QStringLiteral("..."));
    g->addWidget(TxtPlochaObrazek, r, 1, 1, 2);
    g->addWidget(CmdObrazekPlocha, r++, 3);

    g->addWidget(new QLabel(QStringLiteral("Barva pozadí"), this), r, 0);
    TxtPlochaBarva = new QLineEdit(this);
    TxtPlochaBarva->setObjectName(QStringLiteral("TxtPlochaBarva"));
    TxtPlochaBarva->setToolTip(QStringLiteral("Barva základní plochy programu"));
    // The field is only a colour sample. It stays disabled, and the colour changes solely through
    // setColour.
    TxtPlochaBarva->setEnabled(false);
    CmdPlochaBarva = button(this, "CmdPlochaBarva", QStringLiteral("..."));
    CmdDefault = button(this, "CmdDefault", QStringLiteral("&Standardní barva"));
    g->addWidget(TxtPlochaBarva, r, 1);
    g->addWidget(CmdDefault, r, 2);
    g->addWidget(CmdPlochaBarva, r++, 3);

    g->addWidget(new QLabel(QStringLiteral("Zvětšení progamu"), this), r, 0);
    SpiZvetseniZelvar = new QSpinBox(this);
    SpiZvetseniZelvar->setObjectName(QStringLiteral("SpiZvetseniZelvar"));
    SpiZvetseniZelvar->setToolTip(QStringLiteral(
        "Koeficient pro zvětšení editačních formulářů pro displeje s jemným rozlišením"));
    SpiZvetseniZelvar->setSingleStep(kZoomStep);
    // The spin box's inner text field takes at most three characters, enough for a percentage up
    // to 999. The null test covers a spin box without such a child.
    if (auto* edit = SpiZvetseniZelvar->findChild<QLineEdit*>()) edit->setMaxLength(3);
    g->addWidget(SpiZvetseniZelvar, r, 1);
    g->addWidget(new QLabel(QStringLiteral("%"), this), r++, 2);

    ChbCzechCollate =
        check(this, "ChbCzechCollate", QStringLiteral("České třídění seznamů"),
              QStringLiteral("Spínač pro správné setřízení diakritiky v zadávacích seznamech "
                             "programu. Na systémech bez českého prostředí může způsobit "
                             "problémy. Na velkých seznamech dat může nepatrně zpomalit "
                             "zobrazení (např.katalog)."));
    ChbZelvarMailClient =
        check(this, "ChbZelvarMailClient", QStringLiteral("Použít ZELVAR mail klienta"),
              QStringLiteral("Spínač pro použití vlastního SMTP klienta programu ZELVAR pro "
                             "odesílání mailů."));
    ChbPlatebniTerminal =
        check(this, "ChbPlatebniTerminal", QStringLiteral("Použít platební terminál"),
              QStringLiteral("Spínač pro použití platebního terminálu (vyžaduje instalaci "
                             "komunikačního modulu terminálu)"));
    ChbSQLFilterGrid =
        check(this, "ChbSQLFilterGrid", QStringLiteral("SQL předfiltrace seznamu položek"),
              QStringLiteral("Zobrazení podmínek pro výběr položek před jejich natažením z SQL "
                             "serveru"));
    ChbSelectOnEntry = check(this, "ChbSelectOnEntry", QStringLiteral("Zvýraznit zadávaná pole"),
                             QStringLiteral("Zvýrazní údaj v zadávacím poli a umožní okamžitý "
                                            "přepis původní hodnoty novou"));
    LblPlatebniTerminalInstalace = new QLabel(QStringLiteral("(instalace,"), this);
    LblPlatebniTerminalInstalace->setObjectName(QStringLiteral("LblPlatebniTerminalInstalace"));
    LblPlatebniTerminalInstalace->setToolTip(
        QStringLiteral("Popis instalace služby platebního terminálu"));
    LblPlatebniTerminalNastaveni = new QLabel(QStringLiteral("nastavení)"), this);
    LblPlatebniTerminalNastaveni->setObjectName(QStringLiteral("LblPlatebniTerminalNastaveni"));
    LblPlatebniTerminalNastaveni->setToolTip(
        QStringLiteral("Spuštění služby nastavení platebního terminálu"));
    // The two labels behave like links: the hand cursor marks them, and eventFilter handles their
    // clicks.
    for (QLabel* l : {LblPlatebniTerminalInstalace, LblPlatebniTerminalNastaveni}) {
        l->setCursor(Qt::PointingHandCursor);
        l->installEventFilter(this);
    }
    for (QCheckBox* c : {ChbCzechCollate, ChbZelvarMailClient}) g->addWidget(c, r++, 0, 1, 4);
    auto* terminal = new QHBoxLayout;
    terminal->addWidget(ChbPlatebniTerminal);
    terminal->addWidget(LblPlatebniTerminalInstalace);
    terminal->addWidget(LblPlatebniTerminalNastaveni);
    terminal->addStretch(1);
    g->addLayout(terminal, r++, 0, 1, 4);
    for (QCheckBox* c : {ChbSQLFilterGrid, ChbSelectOnEntry}) g->addWidget(c, r++, 0, 1, 4);

    CmdUlozit = button(this, "CmdUlozit", QStringLiteral("&Uložit"));
    CmdZpet = button(this, "CmdZpet", QStringLiteral("&Zpět"));
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(CmdUlozit);
    buttons->addWidget(CmdZpet);
    g->addLayout(buttons, r, 0, 1, 4);

    // The file and colour dialogs are called through function members, so another chooser can be
    // put in their place. An empty text means that no picture was picked, and the button's handler
    // then keeps the old path.
    choosePicture = [this](const QString& folder) {
        // The dialog changes nothing of the program's current folder.
        const QString current = QDir::currentPath();
        QFileDialog d(this, QStringLiteral("Obrázek pozadí"), folder,
                      QStringLiteral("Obrázky (*.jpg *.jpeg *.bmp)"));
        d.setLabelText(QFileDialog::Accept, QStringLiteral("Vybrat"));
        d.setFileMode(QFileDialog::ExistingFile);
        QString chosen;
        if (d.exec() == QDialog::Accepted && !d.selectedFiles().isEmpty())
            chosen = d.selectedFiles().constFirst();
        QDir::setCurrent(current);
        return chosen;
    };
    chooseColour = [this](const QColor& current) { return QColorDialog::getColor(current, this); };

    connect(CmdObrazekPlocha, &QPushButton::clicked, this, [this] {
        // The chooser starts in the folder of the current picture, or is given no folder when the
        // field is empty.
        const QString now = TxtPlochaObrazek->text();
        const QString chosen =
            choosePicture(now.isEmpty() ? QString() : QFileInfo(now).absolutePath());
        if (!chosen.isEmpty()) TxtPlochaObrazek->setText(chosen);
    });
    connect(CmdPlochaBarva, &QPushButton::clicked, this, [this] {
        const QColor c = chooseColour(numberColour(colour_));
        // A cancelled QColorDialog returns an invalid colour, which must not overwrite the one in
        // use.
        if (c.isValid()) setColour(colourNumber(c));
    });
    // The standard colour is derived from the dialog's own palette. Like a picked colour, it stays
    // in colour_ until the user saves.
    connect(CmdDefault, &QPushButton::clicked, this,
            [this] { setColour(standardColour(colourNumber(palette().color(QPalette::Window)))); });
    connect(CmdUlozit, &QPushButton::clicked, this, &ZelvarparWindow::ulozit);
    connect(CmdZpet, &QPushButton::clicked, this, &QWidget::close);
}

// colour_ holds the exact number that ulozit saves, while the style sheet merely displays it:
// 1971210 appears as "#0a141e".
void ZelvarparWindow::setColour(int colour) {
    colour_ = colour;
    TxtPlochaBarva->setStyleSheet(
        QStringLiteral("QLineEdit { background-color: %1; }").arg(numberColour(colour).name()));
}

bool ZelvarparWindow::init(const knih::WindowRequest&) {
    const ZelvarparHost& host = zelvarparHost();
    stored_ = host.read ? host.read() : ProgramSettings{};
    const knih::AppState& s = knih::appState();
    TxtPlochaObrazek->setText(stored_.plochaobrazek);
    setColour(stored_.plochabarva);
    // The width limits the zoom range. The host's value comes first, then the primary screen, and
    // 800 serves when there is neither.
    int width = 800;
    if (host.screenWidth)
        width = host.screenWidth();
    else if (QScreen* screen = QGuiApplication::primaryScreen())
        width = screen->geometry().width();
    // The range must be set before the value, because QSpinBox clamps to the range in force. With
    // its default maximum of 99, a stored 150 would turn into 99.
    SpiZvetseniZelvar->setRange(kZoomMinimum, zoomMaximum(width));
    SpiZvetseniZelvar->setValue(zoomPercent(stored_.zvetsenizelvar));
    ChbCzechCollate->setChecked(stored_.czechcollate);
    ChbZelvarMailClient->setChecked(stored_.zelvarmailclient);
    ChbSQLFilterGrid->setChecked(stored_.sqlfiltergrid);
    ChbSelectOnEntry->setChecked(stored_.selectonentry);
    // sql_ and terminal_ are kept as members because ulozit needs them again: zelvarparSave is
    // told which of the two options were available.
    sql_ = sqlFilterEnabled(s.g_sqlverze);
    ChbSQLFilterGrid->setEnabled(sql_);
    terminal_ = terminalEnabled(s.g_firmoduly, host.hubPath ? host.hubPath() : QString());
    // An unavailable terminal shows as unchecked even if the stored setting is on, so the box
    // alone does not tell what was stored.
    ChbPlatebniTerminal->setChecked(terminal_ && stored_.platebniterminal);
    ChbPlatebniTerminal->setEnabled(terminal_);
    LblPlatebniTerminalNastaveni->setVisible(terminal_);
    // Without the second label the first one has to close the bracket itself.
    if (!terminal_) LblPlatebniTerminalInstalace->setText(QStringLiteral("(instalace)"));
    // The preview follows the user's changes only, not the value set here.
    connect(SpiZvetseniZelvar, &QSpinBox::valueChanged, this, [](int value) {
        if (zelvarparHost().previewZoom) zelvarparHost().previewZoom(value / 100.0);
    });
    CmdUlozit->setFocus();
    return true;
}

void ZelvarparWindow::ulozit() {
    // Starting from a copy of stored_ carries over whatever is not assigned below. The zoom factor
    // is such a field; its new value goes to zelvarparSave separately, as a percentage.
    ProgramSettings edited = stored_;
    edited.plochaobrazek = TxtPlochaObrazek->text();
    edited.plochabarva = colour_;
    edited.czechcollate = ChbCzechCollate->isChecked();
    edited.zelvarmailclient = ChbZelvarMailClient->isChecked();
    edited.platebniterminal = ChbPlatebniTerminal->isChecked();
    edited.sqlfiltergrid = ChbSQLFilterGrid->isChecked();
    edited.selectonentry = ChbSelectOnEntry->isChecked();
    const SaveResult r =
        zelvarparSave(stored_, edited, SpiZvetseniZelvar->value(), terminal_, sql_);
    // The result is handed over before the dialog closes, and the host applies it to the running
    // program.
    if (zelvarparHost().write) zelvarparHost().write(r);
    close();
}

// Handles the release of a mouse button over the two link labels and passes the other events to
// the base class.
bool ZelvarparWindow::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::MouseButtonRelease) {
        if (watched == LblPlatebniTerminalInstalace) {
            knih::shell().open(kInfoServer + kTerminalInstallPath, {}, {}, false);
            return true;
        }
        if (watched == LblPlatebniTerminalNastaveni) {
            // The hub path is asked for again at the click and not remembered from init. An empty
            // program path starts nothing, yet the click still counts as handled. The program runs
            // with its own folder as the working directory.
            const QString hub = zelvarparHost().hubPath ? zelvarparHost().hubPath() : QString();
            const QString admin = terminalAdminProgram(hub);
            if (!admin.isEmpty())
                knih::shell().startProcess(admin, {}, QFileInfo(admin).absolutePath());
            return true;
        }
    }
    return FApp::eventFilter(watched, event);
}

}  // namespace zelvar::shell::panes
