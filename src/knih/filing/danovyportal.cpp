/*
 * Runs the tax filing dialog, from filling its two pages to handing over a printed return or an
 * XML document. init() merges the stored pf_ values with those of prefill() and sets the controls
 * by name; queryUnload() stores them under the same names. cmdTisk() gathers the controls into p_,
 * which lasts only for that call. An export needs exportxmlinit() first to load the template into
 * AppXML, then exportxmlvetap(), which reads p_. exportxmlportal() comes last and sends the
 * document to a form template, to the web filler or to a saved file, depending on which target is
 * set.
 */
#include "knih/filing/danovyportal.h"

#include <QCheckBox>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QRegularExpression>
#include <QSettings>
#include <QSpinBox>
#include <QTabWidget>
#include <QUuid>
#include <QVBoxLayout>

#include "knih/controls/cobox.h"
#include "knih/controls/controlhooks.h"
#include "knih/controls/edtbox.h"
#include "knih/controls/txtbox.h"
#include "knih/core/appstate.h"
#include "knih/core/services.h"
#include "knih/settings/variables.h"
#include "knih/settings/windowsettings.h"
#include "knih/ui/windowfactory.h"

namespace zelvar::knih {

namespace {

const QString kTitle = QStringLiteral(" Upozornění");
const QString kWait = QStringLiteral("Připravuji sestavu...");
const QString kOfficeTip = QStringLiteral("Pouze pro XML export (přiznání za 2012)");
const QString kSoftwareName = QStringLiteral("ZELVAR - účetní a evidenční systém");

// A length of 0 leaves the box's own limit untouched.
Txtbox* box(QWidget* page, const char* name, int maxLength = 0) {
    auto* t = new Txtbox(page);
    t->setObjectName(QString::fromLatin1(name));
    if (maxLength > 0) t->setMaxLength(maxLength);
    return t;
}

QPushButton* dots(QWidget* page, const char* name) {
    auto* b = new QPushButton(QStringLiteral("..."), page);
    b->setObjectName(QString::fromLatin1(name));
    b->setFixedWidth(28);
    return b;
}

Cobox* list(QWidget* page, const char* name, const QStringList& items) {
    auto* c = new Cobox(page);
    c->setObjectName(QString::fromLatin1(name));
    c->addItems(items);
    return c;
}

// The label is made without a parent; the layout gives it one when it is added, so the layout must
// already be installed on its page or group box.
void row(QGridLayout* g, int r, const QString& caption, QWidget* w, QWidget* extra = nullptr) {
    g->addWidget(new QLabel(caption), r, 0);
    g->addWidget(w, r, 1);
    if (extra) g->addWidget(extra, r, 2);
}

QString withoutBlanks(QString s) { return s.remove(QLatin1Char(' ')); }

}  // namespace

// --- The dialog ----------------------------------------------------------------------------

std::function<std::unique_ptr<FilingCodeLists>()>& DanovyPortal::codeListsFactory() {
    // Built at the first call and returned by reference, so another factory can take its place.
    // init() accepts an empty one and then works without code lists.
    static std::function<std::unique_ptr<FilingCodeLists>()> f = [] {
        return std::unique_ptr<FilingCodeLists>(std::make_unique<TableFilingCodeLists>());
    };
    return f;
}

std::function<std::unique_ptr<HttpClient>()>& DanovyPortal::httpFactory() {
    // exportwebfiller() calls this factory and uses its result untested, so a replacement must be
    // callable and return a client.
    static std::function<std::unique_ptr<HttpClient>()> f = [] {
        return std::unique_ptr<HttpClient>(std::make_unique<CurlHttpClient>());
    };
    return f;
}

std::function<QString()>& DanovyPortal::fillerInstallDir() {
    static std::function<QString()> f = [] {
        // An empty string when the setting is absent, which exportxmlfiller() takes as the program
        // not being installed.
        QSettings s(QStringLiteral("Software602"), QStringLiteral("602XML Filler"));
        return s.value(QStringLiteral("InstallDIR")).toString();
    };
    return f;
}

DanovyPortal::DanovyPortal(const QString& name, QWidget* parent) : FilingDialog(name, parent) {
    resize(640, 470);

    // Page "Plátce".
    QWidget* p1 = addPage(QStringLiteral("&Plátce"));
    auto* g1 = new QGridLayout(p1);
    // The order of the items matters: init() and typSubjektuChanged() go by the index, 1 for F, 2
    // for P and 3 for L.
    CobTypSubjektu = list(p1, "CobTypSubjektu",
                          {QStringLiteral("---"), QStringLiteral("F - Fyzická osoba"),
                           QStringLiteral("P - Právnická osoba"),
                           QStringLiteral("L - Plátcova pokladna")});
    row(g1, 0, QStringLiteral("Typ daňového subjektu"), CobTypSubjektu);
    row(g1, 1, QStringLiteral("DIČ"), TxtDIC = box(p1, "TxtDIC"));
    row(g1, 2, QStringLiteral("Příjmení"), TxtPrijmeni = box(p1, "TxtPrijmeni"));
    row(g1, 3, QStringLiteral("Jméno"), TxtJmeno = box(p1, "TxtJmeno"));
    row(g1, 4, QStringLiteral("Titul"), TxtTitul = box(p1, "TxtTitul"));
    EdtNazev = new Edtbox(p1);
    EdtNazev->setObjectName(QStringLiteral("EdtNazev"));
    EdtNazev->setMaximumHeight(48);
    row(g1, 5, QStringLiteral("Název právnické osoby"), EdtNazev);
    auto* sidlo = new QGroupBox(QStringLiteral("Sídlo daňového subjektu "), p1);
    auto* gs = new QGridLayout(sidlo);
    row(gs, 0, QStringLiteral("Ulice (nebo část obce)"), TxtUlice = box(sidlo, "TxtUlice"));
    row(gs, 1, QStringLiteral("Číslo popisné"), TxtCisloPopisne = box(sidlo, "TxtCisloPopisne"));
    row(gs, 2, QStringLiteral("Číslo orientační"),
        TxtCisloOrientacni = box(sidlo, "TxtCisloOrientacni"));
    row(gs, 3, QStringLiteral("Obec"), TxtObec = box(sidlo, "TxtObec"));
    TxtPsc = box(sidlo, "TxtPsc");
    CmdPsc = dots(sidlo, "CmdPsc");
    row(gs, 4, QStringLiteral("PSČ"), TxtPsc, CmdPsc);
    g1->addWidget(sidlo, 6, 0, 1, 3);
    row(g1, 7, QStringLiteral("Finančnímu úřadu pro"), TxtFinancniUrad = box(p1, "TxtFinancniUrad"));
    TxtKodFinancnihoUradu = box(p1, "TxtKodFinancnihoUradu");
    // Office and workplace codes have four places; pickWorkplace() compares their first two to see
    // whether they belong together.
    TxtKodFinancnihoUradu->setMaskText(QStringLiteral("9999"));
    CmdKodFinancnihoUradu = dots(p1, "CmdKodFinancnihoUradu");
    row(g1, 8, QStringLiteral("Kód fin. úřadu"), TxtKodFinancnihoUradu, CmdKodFinancnihoUradu);
    row(g1, 9, QStringLiteral("Územní pracoviště v, ve, pro"),
        TxtUzemniPracoviste = box(p1, "TxtUzemniPracoviste"));
    TxtKodUzemnihoPracoviste = box(p1, "TxtKodUzemnihoPracoviste");
    TxtKodUzemnihoPracoviste->setMaskText(QStringLiteral("9999"));
    CmdKodUzemnihoPracoviste = dots(p1, "CmdKodUzemnihoPracoviste");
    row(g1, 10, QStringLiteral("Kód územ. prac."), TxtKodUzemnihoPracoviste,
        CmdKodUzemnihoPracoviste);
    for (QWidget* w : {static_cast<QWidget*>(TxtKodFinancnihoUradu),
                       static_cast<QWidget*>(CmdKodFinancnihoUradu),
                       static_cast<QWidget*>(TxtKodUzemnihoPracoviste),
                       static_cast<QWidget*>(CmdKodUzemnihoPracoviste)})
        w->setToolTip(kOfficeTip);

    // Page "Sestavil".
    QWidget* p2 = addPage(QStringLiteral("&Sestavil"));
    auto* g2 = new QGridLayout(p2);
    auto* podpis = new QGroupBox(QStringLiteral("Údaje o podpisující osobě "), p2);
    auto* gp = new QGridLayout(podpis);
    // Here too the index is what zastupceTypChanged() tests, so a new item may only go to the end.
    CobZastupceTyp = list(podpis, "CobZastupceTyp",
                          {QStringLiteral("---"), QStringLiteral("F - Fyzická osoba"),
                           QStringLiteral("P - Právnická osoba")});
    row(gp, 0, QStringLiteral("Typ"), CobZastupceTyp);
    CobZastupceKod = list(
        podpis, "CobZastupceKod",
        {QStringLiteral("---"), QStringLiteral("1 - zákonný zástupce nebo opatrovník"),
         QStringLiteral("2 - ustanovený zástupce"),
         QStringLiteral("3 - společný zástupce, společný zmocněnec"),
         QStringLiteral("4a - obecný zmocněnec – fyzická osoba i právnická osoba"),
         QStringLiteral("4b - fyzická osoba daňový poradce nebo advokát"),
         QStringLiteral("4c - právnická osoba vykonávající daňové poradenství"),
         QStringLiteral("5a - osoba spravující pozůstalost"),
         QStringLiteral("5b - zástupce osoby spravující pozůstalost"),
         QStringLiteral("6a - dědic po skončení řízení o pozůstalosti"),
         QStringLiteral("6b - zástupce dědice po skončení řízení o pozůstalosti"),
         QStringLiteral("7a - právní nástupce právnické osoby"),
         QStringLiteral("7b - zástupce právního nástupce právnické osoby")});
    row(gp, 1, QStringLiteral("Kod"), CobZastupceKod);
    row(gp, 2, QStringLiteral("Jméno"), TxtZastupceJmeno = box(podpis, "TxtZastupceJmeno", 36));
    row(gp, 3, QStringLiteral("Příjmení"),
        TxtZastupcePrijmeni = box(podpis, "TxtZastupcePrijmeni", 36));
    TxtZastupceNarozeni = box(podpis, "TxtZastupceNarozeni", 36);
    // Starts as an empty date and not as text: pickDateInto() reads the value as a date, and
    // init() accepts a stored value only if its type matches the control's.
    TxtZastupceNarozeni->setValue(Date());
    CmdZastupceNarozeni = dots(podpis, "CmdZastupceNarozeni");
    row(gp, 4, QStringLiteral("Datum narození "), TxtZastupceNarozeni, CmdZastupceNarozeni);
    row(gp, 5, QStringLiteral("Evidenční číslo osvědčení"),
        TxtZastupceCislo = box(podpis, "TxtZastupceCislo", 36));
    row(gp, 6, QStringLiteral("Název právnické osoby"),
        TxtZastupceNazev = box(podpis, "TxtZastupceNazev", 36));
    row(gp, 7, QStringLiteral("IČ právnické osoby"), TxtZastupceIC = box(podpis, "TxtZastupceIC", 36));
    g2->addWidget(podpis, 0, 0, 1, 3);
    auto* opr = new QGroupBox(
        QStringLiteral("Fyzická osoba oprávněná k podpisu s uvedením vztahu k právnické osobě "), p2);
    auto* go = new QGridLayout(opr);
    row(go, 0, QStringLiteral("Příjmení"), TxtOpravnenaPrijmeni = box(opr, "TxtOpravnenaPrijmeni", 36));
    row(go, 1, QStringLiteral("Jméno"), TxtOpravnenaJmeno = box(opr, "TxtOpravnenaJmeno", 36));
    row(go, 2, QStringLiteral("Vztah k právnické osobě"),
        TxtOpravnenaPostaveni = box(opr, "TxtOpravnenaPostaveni", 36));
    g2->addWidget(opr, 1, 0, 1, 3);
    auto* ses = new QGroupBox(QStringLiteral("Sestavil"), p2);
    auto* gz = new QGridLayout(ses);
    row(gz, 0, QStringLiteral("Příjmení"), TxtSestavilPrijmeni = box(ses, "TxtSestavilPrijmeni", 36));
    row(gz, 1, QStringLiteral("Jméno"), TxtSestavilJmeno = box(ses, "TxtSestavilJmeno", 36));
    row(gz, 2, QStringLiteral("Titul"), TxtSestavilTitul = box(ses, "TxtSestavilTitul", 36));
    row(gz, 3, QStringLiteral("E-mail"), TxtSestavilMail = box(ses, "TxtSestavilMail", 36));
    row(gz, 4, QStringLiteral("Telefon"), TxtSestavilTelefon = box(ses, "TxtSestavilTelefon", 36));
    TxtDatum = box(ses, "TxtDatum", 36);
    TxtDatum->setValue(Date());
    CmdDatum = dots(ses, "CmdDatum");
    const QString datumTip = QStringLiteral("Vyplňujte v případě elektronického \"Exportu\"");
    TxtDatum->setToolTip(datumTip);
    CmdDatum->setToolTip(datumTip);
    row(gz, 5, QStringLiteral("Datum"), TxtDatum, CmdDatum);
    g2->addWidget(ses, 2, 0, 1, 3);

    // Connected after all the controls are built. Filling an empty list already changes its index,
    // and the slots would then reach for boxes that do not exist yet.
    connect(CobTypSubjektu, &QComboBox::currentIndexChanged, this, [this] { typSubjektuChanged(); });
    connect(CobZastupceTyp, &QComboBox::currentIndexChanged, this, [this] { zastupceTypChanged(); });
    connect(CmdKodFinancnihoUradu, &QPushButton::clicked, this, [this] { pickOffice(); });
    connect(CmdKodUzemnihoPracoviste, &QPushButton::clicked, this, [this] { pickWorkplace(); });
    connect(CmdPsc, &QPushButton::clicked, this, [this] { pickPsc(); });
    connect(CmdZastupceNarozeni, &QPushButton::clicked, this,
            [this] { pickDateInto(TxtZastupceNarozeni); });
    connect(CmdDatum, &QPushButton::clicked, this, [this] { pickDateInto(TxtDatum); });
}

DanovyPortal::~DanovyPortal() = default;

// Null for a page number that does not exist and for a page whose layout is not a grid; callers
// have to test it.
QGridLayout* DanovyPortal::pageLayout(int page) const {
    QWidget* w = Pgfrm1->widget(page);
    return w ? qobject_cast<QGridLayout*>(w->layout()) : nullptr;
}

QString DanovyPortal::settingsFile() const { return memstanice({}, kVariableFileExtension); }

// Writes the company's identity into pf, over values read from the settings file under the same
// names. Without an identity it changes nothing, so the stored values stand alone.
void DanovyPortal::prefill(QMap<QString, Value>& pf, bool fileExists) {
    const FilingIdentitySource& source = filingIdentitySource();
    const std::optional<FilingIdentity> id = source ? source() : std::nullopt;
    if (!id) return;
    // True when a settings file was there but held no tax office, which is the only case in which
    // init() calls this with an existing file.
    p_aktualizacemem = fileExists;
    pf[QStringLiteral("pf_DIC")] = id->dic.trimmed();
    pf[QStringLiteral("pf_Nazev")] = id->nazev.trimmed();
    pf[QStringLiteral("pf_Psc")] = id->psc.trimmed();
    const StreetParts street = splitStreet(streetLine(*id));
    pf[QStringLiteral("pf_Ulice")] = street.ulice;
    pf[QStringLiteral("pf_CisloPopisne")] = street.cisloPopisne;
    pf[QStringLiteral("pf_CisloOrientacni")] = street.cisloOrientacni;
    pf[QStringLiteral("pf_KontaktniIDDatovaSchranka")] = id->datovaSchranka.trimmed();
    pf[QStringLiteral("pf_Obec")] = id->obec.trimmed();
    if (codes_) {
        // The town leads to the workplace and the workplace code to the office. Each step may find
        // nothing; the codes not found are left as they are in pf.
        if (const auto up = codes_->workplaceForTown(id->obec)) {
            pf[QStringLiteral("pf_KodUzemnihoPracoviste")] = up->first;
            pf[QStringLiteral("pf_UzemniPracoviste")] = up->second;
            if (const auto fu = codes_->officeByPrefix(up->first)) {
                pf[QStringLiteral("pf_KodFinancnihoUradu")] = fu->first;
                pf[QStringLiteral("pf_FinancniUrad")] = fu->second;
            }
        }
    }
    const QString dic = id->dic.trimmed().toUpper();
    // The type is preset only when the DIČ is the IČO with CZ before it, such as CZ12345678 for
    // 12345678. An empty IČO is excluded, since a DIČ of a bare CZ would match it.
    if (!id->ico.trimmed().isEmpty() && dic == QStringLiteral("CZ") + id->ico.trimmed())
        pf[QStringLiteral("pf_TypSubjektu")] = Decimal(3);
}

// The order counts: stored values are read first, prefill() may add to them, the controls are set,
// and only then is the type of subject adjusted to the names that came out.
bool DanovyPortal::init(const WindowRequest&) {
    setMinimumSize(size());
    // Without a factory there are no code lists. The dialog still opens; prefill() then finds no
    // office and exportxmlinit() falls back to "0".
    codes_ = codeListsFactory() ? codeListsFactory()() : nullptr;
    QMap<QString, Value> pf;
    const QString file = settingsFile();
    const bool exists = QFileInfo::exists(file);
    if (exists) {
        VariableSet vars;
        vars.read(file);
        for (const QString& n : vars.names()) {
            const Variable* v = vars.find(n);
            // A control takes a single value, so arrays are passed over; std::get would throw on
            // one.
            if (v && !isArray(*v)) pf[n] = std::get<Value>(*v);
        }
    }
    AppXML = std::make_unique<FilingXml>(p_oappxmlname);
    bool hasOffice = false;
    // Compared by hand because a map lookup would tell upper from lower case. Only the presence of
    // the name counts: an office stored empty still keeps prefill() away.
    for (auto it = pf.cbegin(); it != pf.cend(); ++it)
        if (it.key().compare(QLatin1String("pf_KodFinancnihoUradu"), Qt::CaseInsensitive) == 0)
            hasOffice = true;
    if (!hasOffice) prefill(pf, exists);
    for (const FilingControl& c : allControls()) {
        const QString key = QStringLiteral("pf_") + c.name;
        for (auto it = pf.cbegin(); it != pf.cend(); ++it) {
            if (it.key().compare(key, Qt::CaseInsensitive) != 0) continue;
            // A value of another type is ignored, for example a text stored under the name of a
            // date box, and the control keeps what it had.
            if (typeOf(it.value()) == typeOf(c.value())) c.setValue(it.value());
        }
    }
    // The type follows the names that are filled.
    const bool surname = !TxtPrijmeni->text().trimmed().isEmpty();
    const bool legal = !EdtNazev->value().trimmed().isEmpty();
    // With only a surname filled, P becomes F; with only a company name, F becomes P. When both or
    // neither are filled, and for "---" and L, the choice stays.
    if (surname && !legal && CobTypSubjektu->currentIndex() == 2) CobTypSubjektu->setCurrentIndex(1);
    if (!surname && legal && CobTypSubjektu->currentIndex() == 1) CobTypSubjektu->setCurrentIndex(2);
    // Called directly, as the signal comes only when the index changes; a list left at its first
    // item would otherwise not switch its boxes.
    typSubjektuChanged();
    // Today's date replaces the stored one at each opening.
    TxtDatum->setValue(Date(clock().today()));
    zastupceTypChanged();
    return true;
}

// Stores the controls under pf_ and their name, the keys init() looks for. It returns true even
// after a failed write, so the dialog can be closed.
bool DanovyPortal::queryUnload() {
    VariableSet vars;
    for (const FilingControl& c : allControls()) vars.set(QStringLiteral("pf_") + c.name, c.value());
    try {
        vars.write(settingsFile());
    } catch (const std::exception&) {
        // The values of this opening are lost; the dialog still closes.
    }
    return true;
}

// F opens surname, first name and title and closes the company name, P does the reverse, "---" and
// L open both groups. A disabled box keeps its text, so switching the type back and forth loses
// nothing.
void DanovyPortal::typSubjektuChanged() {
    const int t = CobTypSubjektu->currentIndex();  // 0 "---", 1 F, 2 P, 3 L
    const bool natural = t == 0 || t == 1 || t == 3;
    const bool legal = t == 0 || t == 2 || t == 3;
    TxtJmeno->setEnabled(natural);
    TxtPrijmeni->setEnabled(natural);
    TxtTitul->setEnabled(natural);
    EdtNazev->setEnabled(legal);
}

// Same scheme for the representative: personal data for F, company name and IČ for P, both for
// "---". The date button follows its box, since it would otherwise still change a disabled date.
void DanovyPortal::zastupceTypChanged() {
    const int t = CobZastupceTyp->currentIndex();  // 0 "---", 1 F, 2 P
    const bool natural = t == 0 || t == 1;
    const bool legal = t == 0 || t == 2;
    for (QWidget* w : {static_cast<QWidget*>(TxtZastupceJmeno),
                       static_cast<QWidget*>(TxtZastupcePrijmeni),
                       static_cast<QWidget*>(TxtZastupceNarozeni),
                       static_cast<QWidget*>(CmdZastupceNarozeni),
                       static_cast<QWidget*>(TxtZastupceCislo)})
        w->setEnabled(natural);
    TxtZastupceNazev->setEnabled(legal);
    TxtZastupceIC->setEnabled(legal);
}

void DanovyPortal::pickOffice() {
    const WindowResult r = WindowFactory::instance().open(
        QStringLiteral("intrastatseznam"),
        {WindowArg("SELECT_OBJECT"), WindowArg("fu"), WindowArg(TxtKodFinancnihoUradu->text())}, this);
    // An empty object means nothing was picked; code and name are otherwise replaced together.
    if (!r.object.isEmpty()) {
        TxtKodFinancnihoUradu->setText(r.object.value(QStringLiteral("klic")).toString().trimmed());
        TxtFinancniUrad->setText(r.object.value(QStringLiteral("popis")).toString().trimmed());
    }
    TxtKodFinancnihoUradu->setFocus();
}

// Picks the workplace and keeps the office in step with it. The first two digits of the current
// office go to the list window as its last argument.
void DanovyPortal::pickWorkplace() {
    const QString office = TxtKodFinancnihoUradu->text().trimmed();
    const WindowResult r = WindowFactory::instance().open(
        QStringLiteral("intrastatseznam"),
        {WindowArg("SELECT_OBJECT"), WindowArg("fu_up"), WindowArg(TxtKodUzemnihoPracoviste->text()),
         WindowArg(office.left(2))},
        this);
    if (!r.object.isEmpty()) {
        const QString code = r.object.value(QStringLiteral("klic")).toString().trimmed();
        TxtKodUzemnihoPracoviste->setText(code);
        TxtUzemniPracoviste->setText(r.object.value(QStringLiteral("popis")).toString().trimmed());
        // A workplace of another office moves the office too: with office 2000, picking 2105 gives
        // office 2100. Its name comes from the code lists and is emptied when they do not know it,
        // so the old name does not stay beside the new code.
        if (code.left(2) != office.left(2)) {
            const QString newOffice = code.left(2) + QStringLiteral("00");
            TxtKodFinancnihoUradu->setText(newOffice);
            const auto fu = codes_ ? codes_->office(newOffice) : std::nullopt;
            TxtFinancniUrad->setText(fu ? fu->second : QString());
        }
    }
    TxtKodUzemnihoPracoviste->setFocus();
}

// The list window takes the postcode as a number, so the blank inside it has to go first: "110 00"
// becomes 11000. An empty or unreadable postcode gives 0.
void DanovyPortal::pickPsc() {
    const WindowResult r = WindowFactory::instance().open(
        QStringLiteral("intrastatseznam"),
        {WindowArg("SELECT_OBJECT"), WindowArg("epo_obec"),
         WindowArg(Decimal(withoutBlanks(TxtPsc->text()).toInt()))},
        this);
    if (!r.object.isEmpty()) {
        // The key is read as a number and padded to five digits, which restores a leading zero:
        // 1001 becomes 01001 and is shown as "010 01".
        const QString digits =
            QStringLiteral("%1").arg(r.object.value(QStringLiteral("klic")).toString().trimmed().toInt(),
                                     5, 10, QLatin1Char('0'));
        TxtPsc->setText(digits.left(3) + u' ' + digits.mid(3));
        TxtObec->setText(r.object.value(QStringLiteral("popis")).toString().trimmed());
    }
    TxtPsc->setFocus();
}

void DanovyPortal::pickDateInto(Txtbox* target) {
    // Without a picked date the box keeps its value.
    if (const auto d = pickDate(target, dateOf(target->value()))) target->setValue(*d);
    target->setFocus();
}

void DanovyPortal::cmdTisk(const QString& mode) {
    p_.clear();
    for (const FilingControl& c : allControls()) p_[QStringLiteral("p_") + c.name] = c.value();
    // Works on the gathered values, so it has to follow the loop.
    composeTaxHandover(p_);
    // A hidden print button means the dialog exports instead of printing. isHidden() tells only
    // whether the button itself was hidden; isVisible() would also be false while the dialog is
    // not on screen.
    if (!CmdTisk->isHidden()) {
        // The return's layout prints once over a cursor of one blank row.
        set_.close(QStringLiteral("c_sestava"));
        auto c = set_.createCursor(TableDef(QStringLiteral("c_sestava"), QString())
                                       .c(QStringLiteral("radek"), 1));
        if (c) c.value()->append();
        tisk(mode);
    } else {
        exportxml();
    }
    // The values do not outlast the call. Whatever reads p_, such as exportxmlinit() and
    // exportxmlvetap(), has to run before this.
    p_.clear();
}

void DanovyPortal::exportxmlinit(const QString& name, const QString& version) {
    p_xmlname = name;
    const QString file = templatePath(name);
    if (!AppXML) AppXML = std::make_unique<FilingXml>(p_oappxmlname);
    // Without a template nothing below is set: no notice, no attributes, and p_kodufo keeps its
    // former value.
    if (!AppXML->load(file)) return;
    messages().notice(kWait, NoticeWait::NoWait);
    AppXML->setFormats(QStringLiteral("A/N"), QStringLiteral("DD.MM.RRRR"));
    // The software version is written only into a document of the 2016 kind.
    if (AppXML->is2016()) AppXML->setFirstAttribute(QStringLiteral("verzeSW"), appState().g_cisverze);
    AppXML->setFirstAttribute(QStringLiteral("nazevSW"), kSoftwareName);
    AppXML->setFirstAttribute(QStringLiteral("verzePis"), version);
    // Taken from p_ and not from the box, so it is empty outside cmdTisk().
    const QString office = textOf(p_.value(QStringLiteral("p_KodFinancnihoUradu"))).trimmed();
    // No code lists, no office code or no entry for it all end in "0", so p_kodufo is not empty
    // after this.
    const auto ufo = codes_ && !office.isEmpty() ? codes_->officeUfo(office) : std::nullopt;
    p_kodufo = ufo && !ufo->isEmpty() ? *ufo : QStringLiteral("0");
}

void DanovyPortal::exportxmlvetap() {
    if (AppXML) AppXML->setAttributes(QStringLiteral("VetaP"), vetaPAttributes(p_));
}

// A form template has priority over the web filler, and both over saving a file. The target is
// cleared after its use, so the next export saves a file again unless a target is set anew.
void DanovyPortal::exportxmlportal() {
    if (!p_zfofile.isEmpty()) {
        exportxmlfiller();
        p_zfofile.clear();
        return;
    }
    if (!p_webfiller.isEmpty()) {
        // The result is not needed here: a failed connection or answer has already been reported
        // to the user.
        exportwebfiller();
        p_webfiller.clear();
        return;
    }
    messages().clearNotice();
    if (!AppXML) return;
    const QString saved =
        AppXML->save(windowTitle() + u' ' + appState().g_firnazev.trimmed());
    // An empty name means no file was saved, so there is nothing to take to the portal.
    if (saved.isEmpty()) return;
    MessageRequest q;
    q.text = QStringLiteral(
        "Uloženou větu načtěte na daňový portál, kde bude provedena kontrola Vámi zadaných "
        "údajů.\nNa portále je možné navíc využít rozšířené zadání hodnot s využitím "
        "doplňujících číselníků.\n\nPřejete si přejít na daňový portál?");
    q.title = kTitle;
    q.icon = MessageIcon::Question;
    q.buttons = Buttons::YesNo;
    if (messages().messageBox(q) == Answer::Yes) {
        shell().open(taxPortalPage(PortalAddresses::fromSettings(), windowName(), p_xmlname), {},
                     {}, false);
    } else {
        messages().warning(
            QStringLiteral("Dle doporučení MFČR je nutné provést následnou kontrolu věty na "
                           "daňovém portálu, kde jsou navíc k dispozici sofistikované procedury "
                           "vázané na online číselníky ministerstva financí."),
            QStringLiteral(" Upozornění!"));
    }
}

void DanovyPortal::exportxmlfiller() {
    if (!AppXML) return;
    const PortalAddresses a = PortalAddresses::fromSettings();
    QString templ;
    // Tested before the general https case below, which would otherwise take an address of this
    // service for a template to be opened by the installed program.
    if (p_zfofile.startsWith(a.webFiller, Qt::CaseInsensitive)) {
        // A form of the web form-filling service opens in the browser.
        shell().open(p_zfofile, {}, {}, false);
        return;
    }
    if (p_zfofile.startsWith(QLatin1String("http://"), Qt::CaseInsensitive)) {
        // A template over plain HTTP is not used: it could be changed on its way.
        messages().info(kTextNoFormServer, kTitle);
        return;
    }
    if (p_zfofile.startsWith(QLatin1String("https://"), Qt::CaseInsensitive)) {
        templ = p_zfofile;
    } else {
        const QDir templates(
            QDir(appState().dataDir()).filePath(QStringLiteral("InitOst/zfo_šablony")));
        QFileInfo newest;
        // p_zfofile is here only the beginning of a file name. With "dph" both DPH_1.zfo and
        // dph_2.zfo match, and the one changed last is used.
        for (const QFileInfo& fi : templates.entryInfoList(QDir::Files)) {
            if (!fi.fileName().startsWith(p_zfofile, Qt::CaseInsensitive)) continue;
            if (!fi.fileName().endsWith(QLatin1String(".zfo"), Qt::CaseInsensitive)) continue;
            // A default QFileInfo does not exist, so the first match is always taken.
            if (!newest.exists() || fi.lastModified() > newest.lastModified()) newest = fi;
        }
        if (!newest.exists()) return;
        templ = newest.absoluteFilePath();
    }
    const QString dir = fillerInstallDir() ? fillerInstallDir()() : QString();
    const QString filler = dir.isEmpty() ? QString()
                                         : QDir(dir).filePath(QStringLiteral("Filler/Filler602.exe"));
    if (!filler.isEmpty() && QFileInfo::exists(filler)) {
        // Filings hold personal data: they go to the per-user temporary folder, not the shared
        // one, and are written only when the filler is there to take them.
        const QString tmp = QDir(environment().localAppData()).filePath(QStringLiteral("tmp"));
        QDir().mkpath(tmp);
        const QString filing =
            QDir(tmp).filePath(fillerFileName(windowTitle(), appState().g_firnazev.trimmed()));
        {
            // The inner block closes the file before the filler starts, so its content is written
            // out by the time the other program opens it.
            QFile f(filing);
            if (!f.open(QIODevice::WriteOnly)) return;
            f.write(AppXML->xml().toUtf8());
        }
        // If the program does not start, nobody will take the filing and it is deleted; otherwise
        // the file is left to the filler.
        if (!shell().startProcess(filler, {templ, filing}, {})) QFile::remove(filing);
        return;
    }
    MessageRequest q;
    q.text = QStringLiteral(
        "Pro tuto funkci je třeba nainstalovat program Form Filler, který Vám umožní uloženou "
        "větu automaticky načíst a zkontrolovat.\nZobrazenou sestavu jednoduše odešlete prímo na "
        "portál mfčr nebo do datové schránky.\n\nPřejete si přejít na stránku s instalací "
        "programu Form Filler?");
    q.title = QStringLiteral(" Dotaz");
    q.icon = MessageIcon::Question;
    q.buttons = Buttons::YesNo;
    q.defaultButton = 2;
    // Reached only when the filler was not found; the filing has not been written anywhere at this
    // point.
    if (messages().messageBox(q) == Answer::Yes) {
        QString base = a.fillerMaker;
        while (base.endsWith(u'/')) base.chop(1);
        shell().open(base + QStringLiteral("/produkty/form_filler"), {}, {}, false);
    }
}

// Posts the filing to the form service and opens the address it answers with. True only when that
// address was opened; no connection, a status outside 200 to 299 and a blank answer each show a
// message and give false.
bool DanovyPortal::exportwebfiller() {
    if (!AppXML) return false;
    QString base = PortalAddresses::fromSettings().webFiller;
    while (base.endsWith(u'/')) base.chop(1);
    HttpRequest request;
    request.url = base + QStringLiteral("/webfiller/FormService/Filler.OpenForm");
    request.headers.append({"Content-Type", kWebFillerContentType});
    // The filing stays in memory: nothing with personal data is left in a temporary file.
    request.body = webFillerBody(insertRootNamespace(AppXML->xml(), p_webfiller));
    std::unique_ptr<HttpClient> http = httpFactory()();
    const HttpResponse answer = http->post(request);
    if (!answer.connected) {
        messages().info(kTextNoFormServer, kTitle);
        return false;
    }
    if (answer.status < 200 || answer.status > 299) {
        // A status of 503 with its text reads "503 Service Unavailable", without it just "503".
        const QString reason = answer.statusText.isEmpty()
                                   ? QString::number(answer.status)
                                   : QStringLiteral("%1 %2").arg(answer.status).arg(answer.statusText);
        messages().warning(QStringLiteral("Chyba připojení \"") + reason + QStringLiteral("\"..."),
                           QStringLiteral("Upozornění"));
        return false;
    }
    // The body of the answer is the address of the prepared form; blanks and line ends around it
    // are cut off.
    const QString address = QString::fromUtf8(answer.body).trimmed();
    if (address.isEmpty()) {
        messages().warning(QStringLiteral("Chyba připojení k serveru..."), QStringLiteral("Upozornění"));
        return false;
    }
    shell().open(address, {}, {}, false);
    return true;
}

// Fills the controls with recognisable trial values, but only where the program folder holds an
// entry named LblVyvoj; elsewhere it returns at once.
void DanovyPortal::nastavtesthodnoty() {
    if (!QFileInfo::exists(QDir(appState().programDir).filePath(QStringLiteral("LblVyvoj")))) return;
    int counter = 1;
    for (const FilingControl& c : allControls()) {
        const Value v = c.value();
        QString digits = c.widget->objectName();
        digits.remove(QRegularExpression(QStringLiteral("[^0-9]")));
        // The digits in the control's name are its value, so a name with 12 in it gets 12; a name
        // without digits gets the control's position, 5 for the fifth.
        const int number = digits.isEmpty() ? counter : digits.toInt();
        // The spin box comes first because of its upper limit: a number of 150 in a box that ends
        // at 99 is set to 99.
        if (auto* s = qobject_cast<QSpinBox*>(c.widget)) {
            s->setValue(std::min(number, s->maximum()));
        } else if (typeOf(v) == ValueType::Number && qobject_cast<Txtbox*>(c.widget)) {
            c.setValue(Decimal(number));
        } else if (typeOf(v) == ValueType::Date) {
            // Shifted by the position, so that dates differ from control to control.
            c.setValue(Date(clock().today()).addDays(counter));
        } else if (typeOf(v) == ValueType::Text) {
            c.setValue(c.name);
        }
        // Also counts controls that got no value, so the numbers follow the position in the list.
        ++counter;
    }
}

}  // namespace zelvar::knih
