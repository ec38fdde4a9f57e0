/*
 * Edits the identification of the current company on four tab pages, with the values held in
 * logic_. init() loads them and show() copies them into the controls; take() copies them back
 * before a save. Changes reach logic_ in two ways: typed text and the branch wait in the controls
 * until take(), while the logo and a picked bank go into logic_ at once. Any code that calls
 * show() while the user is editing therefore has to call take() first, or the typed text is lost.
 */
#include "admin/companies/ui/uzivatel.h"

#include <QComboBox>
#include <QDir>
#include <QFileDialog>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPixmap>
#include <QPushButton>
#include <QTabWidget>
#include <QVBoxLayout>

#include "knih/controls/txtbox.h"
#include "knih/core/appstate.h"
#include "knih/core/services.h"
#include "knih/ui/windowfactory.h"

namespace zelvar::admin {

using namespace zelvar::knih;

namespace {

// Creates a text box; a length of 0 sets no limit, as for boxes with an input mask or read-only
// text. With upper set, typed letters are turned into capitals at once.
QLineEdit* box(QWidget* parent, const char* name, int length, bool upper = false) {
    auto* t = new Txtbox(parent);
    t->setObjectName(QString::fromLatin1(name));
    if (length > 0) t->setMaxLength(length);
    if (upper)
        QObject::connect(t, &QLineEdit::textEdited, t, [t](const QString& s) {
            // textEdited is sent for the user's typing and not for setText(), so the handler does
            // not call itself. setText() moves the cursor to the end, so its place is restored:
            // typing x into "AB|CD" gives "ABXCD" with the cursor still at 3.
            if (s != s.toUpper()) {
                const int at = t->cursorPosition();
                t->setText(s.toUpper());
                t->setCursorPosition(at);
            }
        });
    return t;
}

QPushButton* button(QWidget* parent, const char* name, const QString& caption,
                    const QString& tip = {}) {
    auto* b = new QPushButton(caption, parent);
    b->setObjectName(QString::fromLatin1(name));
    if (!tip.isEmpty()) b->setToolTip(tip);
    return b;
}

// Packs a field and its companions into one widget, because a form row takes a single field. The
// margins are zero so that the row lines up with plain boxes.
QWidget* withButtons(QWidget* parent, QWidget* field, std::initializer_list<QWidget*> buttons) {
    auto* w = new QWidget(parent);
    auto* h = new QHBoxLayout(w);
    h->setContentsMargins(0, 0, 0, 0);
    h->addWidget(field);
    for (QWidget* b : buttons) h->addWidget(b);
    return w;
}

}  // namespace

// Builds the pages and connects the controls; no data is read here. The order of the addTab()
// calls matters, as the page numbers 1, 2 and 3 are used in eventFilter() and in the handler that
// loads the logo.
Uzivatel::Uzivatel(QWidget* parent) : FBase(QStringLiteral("uzivatel"), parent) {
    ftitle = QStringLiteral("Identifikace firmy");
    setWindowTitle(ftitle);
    auto* v = new QVBoxLayout(this);
    Pgfrm1 = new QTabWidget(this);
    Pgfrm1->setObjectName(QStringLiteral("Pgfrm1"));
    v->addWidget(Pgfrm1);

    auto* hlavni = new QWidget(Pgfrm1);
    auto* f1 = new QFormLayout(hlavni);
    TxtAdresa1 = box(hlavni, "TxtAdresa1", 50);
    TxtAdresa2 = box(hlavni, "TxtAdresa2", 30);
    TxtAdresa3 = box(hlavni, "TxtAdresa3", 30);
    TxtPsc = box(hlavni, "TxtPsc", 0);
    TxtPsc->setInputMask(QStringLiteral("999 99"));
    TxtAdresa4 = box(hlavni, "TxtAdresa4", 30);
    TxtIco = box(hlavni, "TxtIco", 8);
    TxtIco->setInputMask(QStringLiteral("99999999"));
    TxtDic = box(hlavni, "TxtDic", 15, true);
    CobPlatce = new QComboBox(hlavni);
    CobPlatce->setObjectName(QStringLiteral("CobPlatce"));
    // Index 1 stands for a VAT payer; show() and take() depend on this order.
    CobPlatce->addItems({QStringLiteral("Neplátce DPH"), QStringLiteral("Plátce DPH")});
    TxtPobocka = box(hlavni, "TxtPobocka", 0);
    // The branch cannot be typed: it is set by the picker and emptied by the "X" button.
    TxtPobocka->setReadOnly(true);
    CmdPobocka = button(hlavni, "CmdPobocka", QStringLiteral("..."));
    CmdPobockaX = button(hlavni, "CmdPobockaX", QStringLiteral("X"),
                         QStringLiteral("Zrušit odkaz na identifikaci pobočky"));
    f1->addRow(QStringLiteral("Název"), TxtAdresa1);
    f1->addRow(QStringLiteral("Adresa"), TxtAdresa2);
    f1->addRow(QString(), TxtAdresa3);
    f1->addRow(QStringLiteral("PSČ, Místo"), withButtons(hlavni, TxtPsc, {TxtAdresa4}));
    f1->addRow(QStringLiteral("IČ"), TxtIco);
    f1->addRow(QStringLiteral("DIČ"), TxtDic);
    f1->addRow(QString(), CobPlatce);
    f1->addRow(QStringLiteral("Pobočka"),
               withButtons(hlavni, TxtPobocka, {CmdPobocka, CmdPobockaX}));
    Pgfrm1->addTab(hlavni, QStringLiteral("Hlavní údaje"));

    auto* spojeni = new QWidget(Pgfrm1);
    auto* f2 = new QFormLayout(spojeni);
    TxtTelefon = box(spojeni, "TxtTelefon", 30);
    TxtFax = box(spojeni, "TxtFax", 30);
    TxtMobil = box(spojeni, "TxtMobil", 30);
    TxtMail = box(spojeni, "TxtMail", 100);
    Txtwww = box(spojeni, "Txtwww", 0);
    TxtDatovaSchranka = box(spojeni, "TxtDatovaSchranka", 36);
    TxtNazbanky = box(spojeni, "TxtNazbanky", 30);
    TxtCisuctu = box(spojeni, "TxtCisuctu", 0);
    TxtKodbanky = box(spojeni, "TxtKodbanky", 0);
    TxtIBAN = box(spojeni, "TxtIBAN", 42, true);
    TxtBIC = box(spojeni, "TxtBIC", 11, true);
    CmdBanka = button(spojeni, "CmdBanka", QStringLiteral("..."));
    f2->addRow(QStringLiteral("Telefon"), TxtTelefon);
    f2->addRow(QStringLiteral("Fax"), TxtFax);
    f2->addRow(QStringLiteral("Mobil"), TxtMobil);
    f2->addRow(QStringLiteral("E-mail"), TxtMail);
    f2->addRow(QStringLiteral("www"), Txtwww);
    f2->addRow(QStringLiteral("Dat.schránka"), TxtDatovaSchranka);
    f2->addRow(QStringLiteral("Název banky"), withButtons(spojeni, TxtNazbanky, {CmdBanka}));
    f2->addRow(QStringLiteral("Číslo účtu"), withButtons(spojeni, TxtCisuctu, {TxtKodbanky}));
    f2->addRow(QStringLiteral("IBAN"), TxtIBAN);
    f2->addRow(QStringLiteral("BIC (SWIFT)"), TxtBIC);
    Pgfrm1->addTab(spojeni, QStringLiteral("Spojení"));

    auto* registr = new QWidget(Pgfrm1);
    auto* f3 = new QFormLayout(registr);
    TxtRegistr1 = box(registr, "TxtRegistr1", 40);
    TxtRegistr2 = box(registr, "TxtRegistr2", 40);
    const QString tipRegistr =
        QStringLiteral("Údaje, pod nimiž je firma registrována u obch.soudu");
    TxtRegistr1->setToolTip(tipRegistr);
    TxtRegistr2->setToolTip(tipRegistr);
    TxtGLN = box(registr, "TxtGLN", 20, true);
    TxtGLN->setToolTip(QStringLiteral(
        "GLN (Globální lokalizační číslo) slouží k celosvětově jedinečné identifikaci "
        "právnické/fyzické osoby"));
    TxtGUID = box(registr, "TxtGUID", 36);
    // The identifier is displayed but not edited, and take() leaves it out, so the loaded value
    // stays in logic_.
    TxtGUID->setReadOnly(true);
    f3->addRow(QStringLiteral("Obchodní rejstřík"), TxtRegistr1);
    f3->addRow(QString(), TxtRegistr2);
    f3->addRow(QStringLiteral("GLN kód"), TxtGLN);
    f3->addRow(QStringLiteral("ID subjektu"), TxtGUID);
    Pgfrm1->addTab(registr, QStringLiteral("Registrační údaje"));

    auto* logo = new QWidget(Pgfrm1);
    auto* f4 = new QVBoxLayout(logo);
    ImgLogo = new QLabel(logo);
    ImgLogo->setObjectName(QStringLiteral("ImgLogo"));
    ImgLogo->setMinimumSize(240, 120);
    ImgLogo->setScaledContents(true);
    CmdLogo = button(logo, "CmdLogo", QStringLiteral("..."),
                     QStringLiteral("Zvolte odkaz na obrázek s logem. Doporučujeme uložit obrázek "
                                    "kvůli sdílení po síti přímo do složky s programem."));
    CmdLogoX =
        button(logo, "CmdLogoX", QStringLiteral("X"), QStringLiteral("Zrušení odkazu na logo."));
    f4->addWidget(ImgLogo);
    auto* lb = new QHBoxLayout;
    lb->addWidget(CmdLogo);
    lb->addWidget(CmdLogoX);
    f4->addLayout(lb);
    Pgfrm1->addTab(logo, QStringLiteral("Logo"));

    auto* buttons = new QHBoxLayout;
    Ulozit = button(this, "Ulozit", QStringLiteral("&Uložit"));
    Zpet = button(this, "Zpet", QStringLiteral("&Zpět"));
    buttons->addStretch();
    buttons->addWidget(Ulozit);
    buttons->addWidget(Zpet);
    v->addLayout(buttons);

    connect(Ulozit, &QPushButton::clicked, this, &Uzivatel::ulozit);
    connect(Zpet, &QPushButton::clicked, this, &QWidget::close);
    connect(CmdPobocka, &QPushButton::clicked, this, &Uzivatel::pickPobocka);
    // This empties just the box; the link itself is dropped when take() runs at the next save. The
    // logo's "X" button works differently and changes logic_ straight away.
    connect(CmdPobockaX, &QPushButton::clicked, this, [this] { TxtPobocka->clear(); });
    connect(CmdBanka, &QPushButton::clicked, this, &Uzivatel::pickBanka);
    connect(CmdLogo, &QPushButton::clicked, this, [this] {
        const QString current = logic_.values.logocesta;
        const QString start =
            current.isEmpty() ? QString() : QFileInfo(logic_.logoPreview()).absolutePath();
        const QString path = QFileDialog::getOpenFileName(
            this, QStringLiteral("Vyberte soubor s logem"),
            QDir(start).exists() ? start : appState().programDir,
            QStringLiteral("Obrázky (*.png *.jpg *.gif *.bmp *.ico *.tif)"));
        // An empty path means the dialog was cancelled, and the present logo stays.
        if (!path.isEmpty()) chooseLogo(path);
    });
    connect(CmdLogoX, &QPushButton::clicked, this, [this] {
        logic_.zrusitLogo();
        showLogo();
    });
    // The casts give the list one common type, without which the loop over a combo box and two
    // text boxes does not compile. These are the last boxes of the first three pages, whose keys
    // eventFilter() handles.
    for (QWidget* w : {static_cast<QWidget*>(CobPlatce), static_cast<QWidget*>(TxtBIC),
                       static_cast<QWidget*>(TxtRegistr2)})
        w->installEventFilter(this);
    connect(Pgfrm1, &QTabWidget::currentChanged, this, [this](int page) {
        // Page 3 is "Logo". The picture is loaded when its page is shown, since show() does not
        // touch it.
        if (page == 3) showLogo();
    });
}

Uzivatel::~Uzivatel() = default;

// Makes Enter and Tab run through the pages as if they were one form. Enter in TxtBIC, for
// example, opens page 2 and puts the cursor into TxtRegistr1.
bool Uzivatel::eventFilter(QObject* watched, QEvent* e) {
    if (e->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent*>(e)->key();
        // Shift+Tab arrives as a different key, Key_Backtab, so moving backwards keeps its normal
        // behaviour.
        if (key == Qt::Key_Return || key == Qt::Key_Enter || key == Qt::Key_Tab) {
            // Leaving the last box of a page moves on to the next page (or to "Uložit").
            if (watched == CobPlatce) {
                Pgfrm1->setCurrentIndex(1);
                TxtTelefon->setFocus();
                // True stops the key here; otherwise the box would handle it too and the focus
                // could move on once more.
                return true;
            }
            if (watched == TxtBIC) {
                Pgfrm1->setCurrentIndex(2);
                TxtRegistr1->setFocus();
                return true;
            }
            if (watched == TxtRegistr2) {
                Ulozit->setFocus();
                return true;
            }
        }
    }
    return FBase::eventFilter(watched, e);
}

// Loads the values and fills the controls before it looks at the argument.
bool Uzivatel::init(const WindowRequest& request) {
    logic_.open();
    show();
    // With "INITULOZ", in any letter case, the window works without the user: the values are saved
    // as open() loaded them, with no take(), and the window is released. The result of the save is
    // not passed on; true is returned either way.
    if (request.arg(0).trimmed().toUpper() == QLatin1String("INITULOZ")) {
        logic_.ulozit();
        release();
        return true;
    }
    Pgfrm1->setCurrentIndex(0);
    return true;
}

// Copies logic_ into the controls. It hides QWidget::show() for callers that use this class, so
// calling it on a Uzivatel fills the boxes and does not make the window visible. A new field has
// to be added here and in take(), or an edit to it is not saved.
void Uzivatel::show() {
    const Identifikace& v = logic_.values;
    TxtAdresa1->setText(v.adresa1);
    TxtAdresa2->setText(v.adresa2);
    TxtAdresa3->setText(v.adresa3);
    TxtPsc->setText(v.psc);
    TxtAdresa4->setText(v.adresa4);
    TxtIco->setText(v.ico);
    TxtDic->setText(v.dic);
    CobPlatce->setCurrentIndex(v.platce ? 1 : 0);
    // The branch is held in logic_ itself, not among the identification values.
    TxtPobocka->setText(logic_.pobocka);
    TxtTelefon->setText(v.telefon);
    TxtFax->setText(v.fax);
    TxtMobil->setText(v.mobil);
    TxtMail->setText(v.mail);
    Txtwww->setText(v.www);
    TxtDatovaSchranka->setText(v.datovaschranka);
    TxtNazbanky->setText(v.nazbanky);
    TxtCisuctu->setText(v.cisuctu);
    TxtKodbanky->setText(v.kodbanky);
    TxtIBAN->setText(v.iban);
    TxtBIC->setText(v.bic);
    TxtRegistr1->setText(v.registr1);
    TxtRegistr2->setText(v.registr2);
    TxtGLN->setText(v.gln);
    TxtGUID->setText(v.guid);
}

// The counterpart of show(); the logo path and the identifier are not read, because no control
// edits them.
void Uzivatel::take() {
    Identifikace& v = logic_.values;
    v.adresa1 = TxtAdresa1->text();
    v.adresa2 = TxtAdresa2->text();
    v.adresa3 = TxtAdresa3->text();
    // An empty box with the mask "999 99" still returns the space between the digit groups.
    // Without this test a missing postcode would be stored as " ".
    v.psc = TxtPsc->text().trimmed().isEmpty() ? QString() : TxtPsc->text();
    v.adresa4 = TxtAdresa4->text();
    v.ico = TxtIco->text().trimmed();
    // Capitals are made again here, because the handler in box() sees just typed text: a loaded
    // value in small letters would otherwise be saved as it was. The same holds for IBAN, BIC and
    // GLN.
    v.dic = TxtDic->text().toUpper();
    v.platce = CobPlatce->currentIndex() == 1;
    logic_.pobocka = TxtPobocka->text();
    v.telefon = TxtTelefon->text();
    v.fax = TxtFax->text();
    v.mobil = TxtMobil->text();
    v.mail = TxtMail->text();
    v.www = Txtwww->text();
    v.datovaschranka = TxtDatovaSchranka->text();
    v.nazbanky = TxtNazbanky->text();
    v.cisuctu = TxtCisuctu->text();
    v.kodbanky = TxtKodbanky->text();
    v.iban = TxtIBAN->text().toUpper();
    v.bic = TxtBIC->text().toUpper();
    v.registr1 = TxtRegistr1->text();
    v.registr2 = TxtRegistr2->text();
    v.gln = TxtGLN->text().toUpper();
}

// The window closes after a successful save. After a failed one it stays open and shows the values
// as the logic left them, which may differ from what was typed.
void Uzivatel::ulozit() {
    take();
    if (logic_.ulozit())
        close();
    else
        show();
}

void Uzivatel::chooseLogo(const QString& path) {
    // The picture is redrawn if the logic accepted the file; after a refusal the old one stays.
    if (logic_.chooseLogo(path)) showLogo();
}

void Uzivatel::showLogo() {
    const QString picture = logic_.logoPreview();
    // Without a logo an empty pixmap is set, which removes the picture shown before.
    ImgLogo->setPixmap(picture.isEmpty() ? QPixmap() : QPixmap(picture));
}

void Uzivatel::pickPobocka() {
    const WindowResult r = WindowFactory::instance().open(
        QStringLiteral("pobocky"),
        {WindowArg(QStringLiteral("SELECT")), WindowArg(TxtPobocka->text())}, this);
    // A blank result means that nothing was chosen and keeps the present branch; emptying the box
    // is left to the "X" button.
    const QString chosen = textOf(r.value).trimmed();
    if (!chosen.isEmpty()) TxtPobocka->setText(chosen);
}

// Lets the user pick a bank account and takes its name, number, bank code, IBAN and BIC in one
// step, so the five boxes stay consistent with one another.
void Uzivatel::pickBanka() {
    const WindowResult r = WindowFactory::instance().open(
        QStringLiteral("pebankasez"),
        {WindowArg(QStringLiteral("SELECT_OBJECT")), WindowArg(TxtCisuctu->text())}, this);
    // A blank "cislo" marks a picker closed without a choice; nothing is changed then.
    if (r.object.value(QStringLiteral("cislo")).toString().trimmed().isEmpty()) return;
    // The typed text has to reach logic_ before show() rewrites the boxes, or unsaved changes on
    // every page would be lost. takeBank() comes after it, so that the picked account replaces the
    // old bank boxes and not the other way round.
    take();
    logic_.takeBank(r.object.value(QStringLiteral("nazev")).toString(),
                    r.object.value(QStringLiteral("cislouctu")).toString(),
                    r.object.value(QStringLiteral("kodbanky")).toString(),
                    r.object.value(QStringLiteral("iban")).toString(),
                    r.object.value(QStringLiteral("bic")).toString());
    show();
    TxtNazbanky->setFocus();
}

}  // namespace zelvar::admin
