/*
 * Shows a two-page e-mail form and passes what is typed there to the mail logic, which sends and
 * stores it. The logic's form is the shared state: toControls copies it into the widgets and
 * fromControls copies it back, so code that reads or changes the form first pulls in the widgets'
 * text. init fills the form from list arguments or from the window request, then shows the window,
 * turns to the settings or sends at once. Closing runs through queryUnload, where the form is
 * saved once. The registration at the end offers both ways in, through the window factory and
 * through a blocking runner.
 */
#include "knih/mail/ui/mail.h"

#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QDir>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFileDialog>
#include <QFileInfo>
#include <QFormLayout>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMimeData>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QUrl>
#include <QVBoxLayout>

#include "knih/core/services.h"
#include "knih/mail/sendmail.h"
#include "knih/ui/windowfactory.h"

namespace zelvar::knih::mail {

namespace {

QLineEdit* box(const QString& name, QWidget* parent) {
    auto* b = new QLineEdit(parent);
    b->setObjectName(name);
    return b;
}

// The fixed width keeps the narrow buttons aligned in their grid column; an empty tip means no
// tooltip.
QPushButton* picker(const QString& name, QWidget* parent, const QString& tip = {}) {
    auto* b = new QPushButton(QStringLiteral("..."), parent);
    b->setObjectName(name);
    b->setToolTip(tip);
    b->setFixedWidth(28);
    return b;
}

}  // namespace

// Builds both pages and connects the signals last. Every widget gets a Qt parent, directly or
// through a layout, so none is deleted by hand. The fields stay empty until init calls toControls,
// which also sets the enabled state of the dependent ones.
Mail::Mail(QWidget* parent) : FApp(QStringLiteral("mail"), parent) {
    ftitle = QStringLiteral("Odeslání E-mailu");
    setWindowTitle(ftitle);
    setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);
    auto* layout = new QVBoxLayout(this);
    pages_ = new QTabWidget(this);
    pages_->setObjectName(QStringLiteral("Pgfrm1"));
    layout->addWidget(pages_);

    // Page "E-mail".
    auto* page1 = new QWidget(pages_);
    auto* g = new QGridLayout(page1);
    komu_ = box(QStringLiteral("TxtKomu"), page1);
    kopie_ = box(QStringLiteral("TxtKopie"), page1);
    skryta_ = box(QStringLiteral("TxtSkryta"), page1);
    priloha_ = box(QStringLiteral("TxtPriloha"), page1);
    priloha_->setToolTip(QStringLiteral("Cestu je možné zvolit jednoduše přetažením souboru"));
    priloha_->setAcceptDrops(true);
    // The filter sees drag events before the line edit does; without it a dropped file would be
    // handled as text to insert.
    priloha_->installEventFilter(this);
    predmet_ = box(QStringLiteral("TxtPredmet"), page1);
    popis_ = new QPlainTextEdit(page1);
    popis_->setObjectName(QStringLiteral("EdtPopis"));
    popisVlastni_ = new QCheckBox(QStringLiteral("Vlastní popis"), page1);
    popisVlastni_->setObjectName(QStringLiteral("ChbPopisVlastni"));
    // Hidden, yet part of the form: toControls and fromControls carry its path like any visible
    // field, and pickAttachment takes its starting folder from it.
    prilohaCesta_ = box(QStringLiteral("EdtPrilohaCesta"), page1);
    prilohaCesta_->hide();
    auto* cmdKomu = picker(QStringLiteral("CmdKomu"), page1);
    auto* cmdKopie = picker(QStringLiteral("CmdKopie"), page1);
    auto* cmdSkryta = picker(QStringLiteral("CmdSkryta"), page1);
    auto* cmdPopis = picker(QStringLiteral("CmdPopis"), page1);
    auto* cmdPriloha =
        picker(QStringLiteral("CmdPriloha"), page1, QStringLiteral("Výběr další přílohy"));
    zobrazit_ = new QPushButton(QStringLiteral("?"), page1);
    zobrazit_->setObjectName(QStringLiteral("CmdZobrazit"));
    zobrazit_->setToolTip(QStringLiteral("Zobrazení obsahu příloh"));
    zobrazit_->setFixedWidth(28);
    int row = 0;
    // Captures the row counter by reference, so each call moves it on. Columns are caption, field,
    // first button and second button; a null button leaves its cell empty.
    const auto addRow = [&](const QString& caption, QWidget* w, QWidget* b1,
                            QWidget* b2 = nullptr) {
        g->addWidget(new QLabel(caption, page1), row, 0);
        g->addWidget(w, row, 1);
        if (b1) g->addWidget(b1, row, 2);
        if (b2) g->addWidget(b2, row, 3);
        ++row;
    };
    addRow(QStringLiteral("Komu"), komu_, cmdKomu);
    addRow(QStringLiteral("Kopie"), kopie_, cmdKopie);
    addRow(QStringLiteral("Skrytá"), skryta_, cmdSkryta);
    addRow(QStringLiteral("Příloha"), priloha_, cmdPriloha, zobrazit_);
    addRow(QStringLiteral("Předmět"), predmet_, nullptr);
    addRow(QStringLiteral("Popis"), popis_, cmdPopis);
    // Goes on with the counter of addRow: the six calls above used rows 0 to 5, so the check box
    // lands in row 6 and the hidden path in row 7.
    g->addWidget(popisVlastni_, row++, 1);
    g->addWidget(prilohaCesta_, row++, 1);
    pages_->addTab(page1, QStringLiteral("E-mail"));

    // Page "Nastavení".
    auto* page2 = new QWidget(pages_);
    auto* v2 = new QVBoxLayout(page2);
    auto* uzivatel = new QGroupBox(QStringLiteral("Informace o uživateli"), page2);
    auto* f1 = new QFormLayout(uzivatel);
    jmeno_ = box(QStringLiteral("TxtJmeno"), uzivatel);
    mail_ = box(QStringLiteral("TxtMail"), uzivatel);
    f1->addRow(QStringLiteral("Jméno"), jmeno_);
    f1->addRow(QStringLiteral("E-mailová adresa"), mail_);
    auto* serverBox = new QGroupBox(QStringLiteral("Informace o serveru"), page2);
    auto* f2 = new QFormLayout(serverBox);
    server_ = box(QStringLiteral("TxtServerSMTP"), serverBox);
    port_ = new QComboBox(serverBox);
    port_->setObjectName(QStringLiteral("CobOdchoziPort"));
    // The form keeps the chosen port as an index into this list, so the items must stay in the
    // order portItems gives them.
    port_->addItems(portItems());
    ssl_ = new QCheckBox(QStringLiteral("Použít SSL šifrované připojení"), serverBox);
    ssl_->setObjectName(QStringLiteral("ChbSSL"));
    overeni_ =
        new QCheckBox(QStringLiteral("Server pro odchozí poštu vyžaduje ověření"), serverBox);
    overeni_->setObjectName(QStringLiteral("ChbOvereni"));
    overeniJmeno_ = box(QStringLiteral("TxtOvereniJmeno"), serverBox);
    heslo_ = box(QStringLiteral("TxtOvereniHeslo"), serverBox);
    // Masks the display only; text() still returns the typed password, which fromControls needs.
    heslo_->setEchoMode(QLineEdit::Password);
    f2->addRow(QStringLiteral("Server pro odchozí poštu (SMTP)"), server_);
    f2->addRow(QStringLiteral("Odchozí port"), port_);
    f2->addRow(ssl_);
    f2->addRow(overeni_);
    f2->addRow(QStringLiteral("Uživatelské jméno"), overeniJmeno_);
    f2->addRow(QStringLiteral("Heslo"), heslo_);
    auto* ostatni = new QGroupBox(QStringLiteral("Ostatní nastavení"), page2);
    auto* f3 = new QFormLayout(ostatni);
    zasilatKopii_ = new QCheckBox(QStringLiteral("Zasílat skrytou kopii E-mailu"), ostatni);
    zasilatKopii_->setObjectName(QStringLiteral("ChbZasilatKopii"));
    kopieMail_ = box(QStringLiteral("TxtZasilatKopiiMail"), ostatni);
    f3->addRow(zasilatKopii_);
    f3->addRow(QStringLiteral("E-mailová adresa"), kopieMail_);
    v2->addWidget(uzivatel);
    v2->addWidget(serverBox);
    v2->addWidget(ostatni);
    pages_->addTab(page2, QStringLiteral("Nastavení"));

    auto* buttons = new QHBoxLayout;
    odeslat_ = new QPushButton(QStringLiteral("Odeslat"), this);
    odeslat_->setObjectName(QStringLiteral("CmdOdeslat"));
    zpet_ = new QPushButton(QStringLiteral("Zpět"), this);
    zpet_->setObjectName(QStringLiteral("CmdZpet"));
    buttons->addStretch();
    buttons->addWidget(odeslat_);
    buttons->addWidget(zpet_);
    layout->addLayout(buttons);

    // Covers later clicks. The state at opening is set in toControls, because toggled is not
    // emitted when setChecked leaves the box as it was.
    connect(overeni_, &QCheckBox::toggled, this, [this](bool on) {
        overeniJmeno_->setEnabled(on);
        heslo_->setEnabled(on);
    });
    connect(zasilatKopii_, &QCheckBox::toggled, kopieMail_, &QWidget::setEnabled);
    connect(odeslat_, &QPushButton::clicked, this, &Mail::odeslat);
    connect(zpet_, &QPushButton::clicked, this, &Mail::zpet);
    connect(cmdKomu, &QPushButton::clicked, this, [this] { pickPartner(komu_); });
    connect(cmdKopie, &QPushButton::clicked, this, [this] { pickPartner(kopie_); });
    connect(cmdSkryta, &QPushButton::clicked, this, [this] { pickPartner(skryta_); });
    connect(cmdPopis, &QPushButton::clicked, this, &Mail::pickText);
    connect(cmdPriloha, &QPushButton::clicked, this, &Mail::pickAttachment);
    connect(zobrazit_, &QPushButton::clicked, this, &Mail::showAttachments);
}

// Has to be called before the window is started: init looks at haveArgs_ once and, when it is set,
// ignores the arguments of the request.
void Mail::setArgs(const MailArgs& args) {
    args_ = args;
    haveArgs_ = true;
}

// Fills the arguments if setArgs has not, lets the logic decide how to open, and acts on that. It
// returns true even when an immediate send fails; the caller learns the result from sent().
bool Mail::init(const WindowRequest& request) {
    if (!haveArgs_) {
        // A missing or null first argument counts as "show"; only a value that reads as false
        // turns the flag off.
        const Value show = request.args.isEmpty() ? Value() : request.args.at(0).value;
        args_.p_zobraz = isNull(show) || logicalOf(show);
        args_.p_jmeno = QStringList{request.arg(1)};
        args_.p_komu = QStringList{request.arg(2)};
        args_.p_predmet = request.arg(3);
        args_.p_popis = request.arg(4);
        // Attachment paths come as one text with a line feed between them: "a.pdf\nb.pdf" gives
        // two. The test for empty text is needed because splitting an empty string gives a list
        // with one empty entry, which would stand for an attachment without a path.
        if (!request.arg(5).isEmpty()) args_.p_priloha = request.arg(5).split(QLatin1Char('\n'));
        if (!request.arg(6).isEmpty())
            args_.p_prilohajmeno = request.arg(6).split(QLatin1Char('\n'));
        args_.p_mode = request.arg(7);
    }
    const MailOpening opening = logic_.open(args_);
    // Must follow open, so that the widgets start from the form as the logic left it; a later
    // fromControls would otherwise overwrite it with blanks.
    toControls();
    zobrazit_->setEnabled(!logic_.paths.isEmpty());
    if (opening == MailOpening::ShowSettings) {
        showSettingsPage();
    } else if (opening == MailOpening::SendNow) {
        // Sends straight from the form, with no click on the button. The widgets are then read
        // back and saved, and saved_ keeps queryUnload from storing the same data again. release()
        // comes last, and the runner tests released() to skip the modal loop.
        sent_ = logic_.send() == SendOutcome::Sent;
        fromControls();
        logic_.save();
        saved_ = true;
        release();
    }
    return true;
}

void Mail::showSettingsPage() {
    // Index 1 is the settings page because it is the second tab added in the constructor; another
    // tab order would need another index here.
    pages_->setCurrentIndex(1);
    server_->setFocus();
}

// Overwrites each field with the form's value, so text typed since the last fromControls is lost
// unless that is called first.
void Mail::toControls() {
    const MailForm& f = logic_.form;
    komu_->setText(f.komu);
    kopie_->setText(f.kopie);
    skryta_->setText(f.skryta);
    priloha_->setText(f.priloha);
    predmet_->setText(f.predmet);
    popis_->setPlainText(f.popis);
    popisVlastni_->setChecked(f.popisVlastni);
    prilohaCesta_->setText(f.prilohaCesta);
    jmeno_->setText(f.jmeno);
    mail_->setText(f.mail);
    server_->setText(f.serverSmtp);
    port_->setCurrentIndex(f.portItem);
    ssl_->setChecked(f.ssl);
    overeni_->setChecked(f.overeni);
    overeniJmeno_->setText(f.overeniJmeno);
    heslo_->setText(f.overeniHeslo);
    zasilatKopii_->setChecked(f.zasilatKopii);
    kopieMail_->setText(f.zasilatKopiiMail);
    // Set directly rather than left to the toggled signals: with authentication off at the first
    // opening the box is already unchecked, no signal comes, and the name and password would stay
    // enabled.
    overeniJmeno_->setEnabled(f.overeni);
    heslo_->setEnabled(f.overeni);
    kopieMail_->setEnabled(f.zasilatKopii);
}

// The reverse of toControls. A field added to one must be added to the other, or its value is lost
// in the round trip. The logic's list of attachment paths has no widget of its own and is not
// touched here.
void Mail::fromControls() {
    MailForm& f = logic_.form;
    f.komu = komu_->text();
    f.kopie = kopie_->text();
    f.skryta = skryta_->text();
    f.priloha = priloha_->text();
    f.predmet = predmet_->text();
    f.popis = popis_->toPlainText();
    f.popisVlastni = popisVlastni_->isChecked();
    f.prilohaCesta = prilohaCesta_->text();
    f.jmeno = jmeno_->text();
    f.mail = mail_->text();
    f.serverSmtp = server_->text();
    // A combo box without a selection reports -1, which becomes the first item so that the form
    // holds a usable index.
    f.portItem = qMax(0, port_->currentIndex());
    f.ssl = ssl_->isChecked();
    f.overeni = overeni_->isChecked();
    f.overeniJmeno = overeniJmeno_->text();
    f.overeniHeslo = heslo_->text();
    f.zasilatKopii = zasilatKopii_->isChecked();
    f.zasilatKopiiMail = kopieMail_->text();
}

// Reads the widgets, sends, and closes unless the logic wants the window kept open. Saving is left
// to queryUnload, so this way out and the plain "Zpět" store the same data.
void Mail::odeslat() {
    fromControls();
    const SendOutcome outcome = logic_.send();
    if (outcome == SendOutcome::StayOpen) {
        // Both cases can be put right only on the second page: no server is given, or a logon is
        // asked for without encryption, which the curl transport refuses. For other reasons the
        // current page stays in front.
        if (logic_.form.serverSmtp.trimmed().isEmpty() || (logic_.form.overeni && !logic_.form.ssl))
            showSettingsPage();
        return;
    }
    sent_ = outcome == SendOutcome::Sent;
    close();
}

void Mail::zpet() { close(); }

// Returning false keeps the window open. The widgets are read first so that the closing test and
// the save see the latest edits, including those made after a failed send.
bool Mail::queryUnload() {
    fromControls();
    if (!logic_.closingTest()) return false;
    // Every closing stores both pages (the port as its number, the password sealed).
    if (!saved_) {
        logic_.save();
        saved_ = true;
    }
    return true;
}

bool Mail::eventFilter(QObject* watched, QEvent* event) {
    if (watched == priloha_) {
        if (event->type() == QEvent::DragEnter) {
            auto* e = static_cast<QDragEnterEvent*>(event);
            if (e->mimeData()->hasUrls()) e->acceptProposedAction();
            // Returning true ends the handling here, also for a drag without URLs, so the line
            // edit does not apply its own rules.
            return true;
        }
        if (event->type() == QEvent::Drop) {
            auto* e = static_cast<QDropEvent*>(event);
            const QList<QUrl> urls = e->mimeData()->urls();
            // Takes the first URL and only if it is a local file: a drop of three files adds one
            // attachment, and a web link adds none.
            if (!urls.isEmpty() && urls.first().isLocalFile()) {
                // The order matters: the widgets go into the form, the logic adds the file there,
                // and the form goes back to the widgets. Without the first step toControls would
                // wipe a subject or body typed meanwhile.
                fromControls();
                logic_.addAttachment(urls.first().toLocalFile());
                toControls();
                zobrazit_->setEnabled(true);
                e->acceptProposedAction();
            }
            return true;
        }
    }
    return FApp::eventFilter(watched, event);
}

// Opens the address list in selection mode and reads the choice from the XML it returns. Blank or
// unreadable XML leaves the field as it is. The new text goes into the widget only; the next
// fromControls brings it into the form.
void Mail::pickPartner(QLineEdit* field) {
    const WindowResult r = WindowFactory::instance().open(QStringLiteral("adresy"),
                                                          {QStringLiteral("SELECT_XML")}, this);
    const QString xml = textOf(r.value);
    if (!xml.trimmed().isEmpty()) {
        const XmlDocument doc = xmlload(xml);
        if (doc) {
            field->setText(MailLogic::addRecipient(field->text(),
                                                   xmlvalue(doc, QStringLiteral("adresa1")),
                                                   xmlvalue(doc, QStringLiteral("mail"))));
        }
    }
    field->setFocus();
}

void Mail::pickText() {
    const WindowResult r =
        WindowFactory::instance().open(QStringLiteral("texty"), {QStringLiteral("SELECT")}, this);
    const QString text = textOf(r.value);
    // A chosen text replaces the whole body; an empty result, as when nothing is picked, keeps
    // what was typed.
    if (!text.isEmpty()) popis_->setPlainText(text);
}

void Mail::pickAttachment() {
    // The working directory belongs to the whole process, so it is remembered here and put back at
    // the end, after a cancel as well.
    const QString previous = QDir::currentPath();
    QFileDialog dialog(this, QStringLiteral("Výběr přílohy"));
    const QString folder = QFileInfo(prilohaCesta_->text()).absolutePath();
    // The text itself is tested for emptiness because QDir takes an empty path for the current
    // directory, which exists. With "/docs/a.pdf" the dialog starts in "/docs"; if that folder is
    // gone, it keeps its default.
    if (!prilohaCesta_->text().isEmpty() && QDir(folder).exists()) dialog.setDirectory(folder);
    dialog.setFileMode(QFileDialog::ExistingFile);
    dialog.setLabelText(QFileDialog::FileName, QStringLiteral("Vyberte přílohu"));
    dialog.setLabelText(QFileDialog::Accept, QStringLiteral("Výběr"));
    if (dialog.exec() == QDialog::Accepted && !dialog.selectedFiles().isEmpty()) {
        fromControls();
        logic_.addAttachment(dialog.selectedFiles().first());
        toControls();
        zobrazit_->setEnabled(true);
    }
    QDir::setCurrent(previous);
}

void Mail::showAttachments() {
    // Files no longer on disk are skipped without a message. The flag after the loop is set even
    // if none could be opened.
    for (const QString& p : logic_.paths)
        if (QFileInfo::exists(p)) shell().open(p, {}, {}, false);
    logic_.attachmentClick = true;
}

void registerMailWindows() {
    // Windows opened by name get no setArgs call, so init reads their arguments from the request.
    WindowFactory::instance().registerWindow(QStringLiteral("mail"),
                                             [](QWidget* parent) { return new Mail(parent); });
    // The window lives on the stack for the length of the call. setArgs comes before start because
    // init uses the arguments, and exec is skipped when init has already sent and released the
    // window. The result is true only after a successful send.
    setMailWindowRunner([](const MailArgs& args) {
        Mail window;
        window.setArgs(args);
        if (!window.start({QStringLiteral("mail"), {}, OpenMode::Plain})) return false;
        if (!window.released()) window.exec();
        return window.sent();
    });
}

}  // namespace zelvar::knih::mail
