/*
 * Lays out the dialog, fills it on opening and saves it on closing. init() restores the values
 * stored for the company first; the overview and then the identity source only fill what is left
 * empty. For printing, cmdTisk() gathers the controls into p_ just for the run of tisk(). For a
 * filing, exportxmlinit() has to load the template into AppXML before exportxmlportal() saves the
 * document and offers the portal.
 */
#include "knih/filing/csszportal.h"

#include <QDir>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QTabWidget>
#include <QVBoxLayout>

#include "knih/controls/cobox.h"
#include "knih/controls/edtbox.h"
#include "knih/controls/txtbox.h"
#include "knih/core/appstate.h"
#include "knih/core/services.h"
#include "knih/filing/filingrules.h"
#include "knih/ui/windowfactory.h"

namespace zelvar::knih {

namespace {

const QString kOwnList = QStringLiteral(
    "NazevOSSZ,KodOSSZ,Typ,FirmaNazev,FirmaICO,VariabilniSymbol,PojistenecRodneCislo");

}  // namespace

// The function lives in a local static built at the first call and is returned by reference, so it
// can be installed at any time; an empty one must be tested before it is called, as init() does.
std::function<std::optional<CsszOverviewValues>()>& CsszPortal::overviewSource() {
    static std::function<std::optional<CsszOverviewValues>()> f;
    return f;
}

CsszPortal::CsszPortal(const QString& name, QWidget* parent) : FilingDialog(name, parent) {
    resize(560, 360);

    // The controls stand directly on the page, so the company settings see them.
    QWidget* p1 = addPage(QStringLiteral("&Hlavní údaje"));
    auto* g = new QGridLayout(p1);
    // The object name is needed: hostBox() finds boxes by it.
    auto make = [p1](const char* n) {
        auto* t = new Txtbox(p1);
        t->setObjectName(QString::fromLatin1(n));
        return t;
    };
    TxtKodOSSZ = make("TxtKodOSSZ");
    CmdKodOSSZ = new QPushButton(QStringLiteral("..."), p1);
    CmdKodOSSZ->setObjectName(QStringLiteral("CmdKodOSSZ"));
    CmdKodOSSZ->setFixedWidth(28);
    g->addWidget(new QLabel(QStringLiteral("Kód OSSZ"), p1), 0, 0);
    g->addWidget(TxtKodOSSZ, 0, 1);
    g->addWidget(CmdKodOSSZ, 0, 2);
    TxtNazevOSSZ = make("TxtNazevOSSZ");
    g->addWidget(new QLabel(QStringLiteral("Název OSSZ"), p1), 1, 0);
    g->addWidget(TxtNazevOSSZ, 1, 1);
    CobTyp = new Cobox(p1);
    CobTyp->setObjectName(QStringLiteral("CobTyp"));
    CobTyp->addItem(QStringLiteral("Typ formuláře"));
    g->addWidget(new QLabel(QStringLiteral("Typ"), p1), 2, 0);
    g->addWidget(CobTyp, 2, 1);
    g->addWidget(new QLabel(QStringLiteral("Identifikace zaměstnavatele "), p1), 3, 0, 1, 2);
    TxtFirmaICO = make("TxtFirmaICO");
    g->addWidget(new QLabel(QStringLiteral("IČO"), p1), 4, 0);
    g->addWidget(TxtFirmaICO, 4, 1);
    EdtFirmaNazev = new Edtbox(p1);
    EdtFirmaNazev->setObjectName(QStringLiteral("EdtFirmaNazev"));
    EdtFirmaNazev->setMaximumHeight(48);
    g->addWidget(new QLabel(QStringLiteral("Název"), p1), 5, 0);
    g->addWidget(EdtFirmaNazev, 5, 1);
    txtVariabilniSymbol = make("txtVariabilniSymbol");
    txtVariabilniSymbol->setMaxLength(10);
    g->addWidget(new QLabel(QStringLiteral("Variabilní symbol"), p1), 6, 0);
    g->addWidget(txtVariabilniSymbol, 6, 1);
    // The empty row below the fields takes the spare height and keeps them together at the top.
    g->setRowStretch(7, 1);
    // The second page gets only an empty grid here.
    new QGridLayout(addPage(QStringLiteral("&Další")));
    connect(CmdKodOSSZ, &QPushButton::clicked, this, [this] { pickOffice(); });
}

CsszPortal::~CsszPortal() = default;

// Searches the whole dialog, so boxes added by a derived dialog are found too. Null when there is
// no such box, which callers have to test.
Txtbox* CsszPortal::hostBox(const char* name) const {
    return findChild<Txtbox*>(QString::fromLatin1(name));
}

bool CsszPortal::init(const WindowRequest&) {
    // The size at opening becomes the smallest one.
    setMinimumSize(size());
    // The host's names come first: a preset "Rok" becomes "Rok,NazevOSSZ,KodOSSZ" and so on. The
    // joined list stays in p_seznam because queryUnload() saves by it, so the same names are
    // stored and restored.
    p_seznam = p_seznam.trimmed().isEmpty() ? kOwnList : p_seznam + u',' + kOwnList;
    AppXML = std::make_unique<FilingXml>(QStringLiteral("qvrappxml2016"));
    try {
        saverestorevariablesxml(QStringLiteral("RESTORE_FORM_AGENDA_INCLUDE"), p_seznam);
    } catch (const std::exception&) {
        // Nothing stored can be read: the dialog opens with what it can fill below.
    }
    // After the restoring no item may be selected; the first one is then taken.
    if (CobTyp->currentIndex() < 0) CobTyp->setCurrentIndex(0);
    // The overview's values only fill what is still empty.
    if (const auto& source = overviewSource(); source) {
        if (const auto o = source()) {
            if (TxtNazevOSSZ->text().trimmed().isEmpty()) TxtNazevOSSZ->setText(o->nazevOssz);
            if (TxtKodOSSZ->text().trimmed().isEmpty()) TxtKodOSSZ->setText(o->kodOssz);
            // Cut to the ten characters the box accepts.
            if (txtVariabilniSymbol->text().trimmed().isEmpty())
                txtVariabilniSymbol->setText(o->variabilniSymbol.left(10));
        }
    }
    // Name and IČO are filled together and only when both are empty, so that one kept by the user
    // is not paired with the other from a different source.
    if (EdtFirmaNazev->value().trimmed().isEmpty() && TxtFirmaICO->text().trimmed().isEmpty()) {
        const FilingIdentitySource& identity = filingIdentitySource();
        // An empty source function counts the same as a source without an identity.
        if (const auto id = identity ? identity() : std::nullopt) {
            TxtFirmaICO->setText(id->ico.trimmed());
            EdtFirmaNazev->setValue(id->nazev.trimmed());
            // These boxes exist only if a host added them. The town box decides for the whole
            // address: without it street, house number and postcode are not filled either.
            if (Txtbox* obec = hostBox("TxtFirmaObec")) {
                const StreetParts s = splitStreet(streetLine(*id));
                if (Txtbox* u = hostBox("TxtFirmaUlice")) u->setText(s.ulice);
                if (Txtbox* c = hostBox("TxtFirmaCisloDomu")) c->setText(s.cisloDomu);
                obec->setText(id->obec.trimmed());
                if (Txtbox* psc = hostBox("TxtFirmaPsc")) psc->setText(id->psc.trimmed());
            }
            if (Txtbox* bank = hostBox("TxtBankovniSpojeni"))
                bank->setText(id->ucet.trimmed() + u'/' + id->banka.trimmed());
        }
    }
    return true;
}

bool CsszPortal::queryUnload() {
    try {
        saverestorevariablesxml(QStringLiteral("SAVE_FORM_AGENDA_INCLUDE"), p_seznam);
    } catch (const std::exception&) {
        // The company settings cannot be written now; the dialog still closes.
    }
    return true;
}

// An empty result object leaves code and name as they were; otherwise both change together. The
// focus returns to the code in either case.
void CsszPortal::pickOffice() {
    const WindowResult r = WindowFactory::instance().open(
        QStringLiteral("intrastatseznam"),
        {WindowArg("SELECT_OBJECT"), WindowArg("is_okres"), WindowArg(TxtKodOSSZ->text())}, this);
    if (!r.object.isEmpty()) {
        TxtKodOSSZ->setText(r.object.value(QStringLiteral("klic")).toString().trimmed());
        TxtNazevOSSZ->setText(r.object.value(QStringLiteral("popis")).toString().trimmed());
    }
    TxtKodOSSZ->setFocus();
}

void CsszPortal::cmdTisk(const QString& mode) {
    // Cleared before, so no value of an earlier run remains, and again after tisk(): handover()
    // has the values only while tisk() runs.
    p_.clear();
    for (const FilingControl& c : allControls()) p_[QStringLiteral("p_") + c.name] = c.value();
    tisk(mode);
    p_.clear();
}

void CsszPortal::exportxmlinit(const QString& name, const QString& version) {
    p_xmlname = name;
    const QString file = templatePath(name);
    // init() normally makes the document; this covers a call before the dialog was opened.
    if (!AppXML) AppXML = std::make_unique<FilingXml>(QStringLiteral("qvrappxml2016"));
    // Without a loaded template neither the notice nor the formats are set.
    if (!AppXML->load(file)) return;
    messages().notice(QStringLiteral("Připravuji sestavu..."), NoticeWait::NoWait);
    AppXML->setFormats(QStringLiteral("A/N"), QStringLiteral("RRRR-MM-DD"));
    AppXML->setFirstElementText(QStringLiteral("version"), version);
}

void CsszPortal::exportxmlportal(const QString& filename) {
    // Takes down the notice put up by exportxmlinit(), even when there is nothing to save.
    messages().clearNotice();
    if (!AppXML) return;
    // A blank name is replaced by the window title and the company name.
    const QString name = filename.trimmed().isEmpty()
                             ? QString(windowTitle() + u' ' + appState().g_firnazev).trimmed()
                             : filename;
    // An empty result means nothing was saved, so the portal is not offered.
    if (AppXML->save(name).isEmpty()) return;
    MessageRequest q;
    q.text = QStringLiteral(
        "Uloženou větu načtěte na ePortál ČSSZ, kde máte možnost provést kontrolu a elektronické "
        "odeslání Vámi zadaných údajů.\n\nPřejete si přejít na ePortál?");
    q.title = QStringLiteral(" Upozornění");
    q.icon = MessageIcon::Question;
    q.buttons = Buttons::YesNo;
    if (messages().messageBox(q) != Answer::Yes) return;
    // The path below starts with a slash, so those ending the base are dropped first.
    QString base = PortalAddresses::fromSettings().cssz;
    while (base.endsWith(u'/')) base.chop(1);
    shell().open(base + QStringLiteral("/web/portal/fasBridge?formID=LoadForm.fo"), {}, {}, false);
}

}  // namespace zelvar::knih
