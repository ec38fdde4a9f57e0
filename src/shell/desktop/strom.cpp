/*
 * Holds the navigation tree of the program: one fixed table of nodes, the rules that decide which
 * of them a company sees, and the actions behind them. Strom::define filters the table into
 * nodes_, node selects one of these and switches the desktop, and click runs the node selected
 * last. The calls therefore belong in that order, with define repeated when the company changes.
 * The entries in nodes_ point into the table, which stays unchanged for the whole run.
 */
#include "shell/desktop/strom.h"

namespace zelvar::shell::desktop {

namespace {

using C = NodeCondition;
using A = NodeAction;

// The braces fill NodeDef by position, with window and arguments left empty for a folder. The
// texts are read as UTF-8 because the captions hold Czech letters.
NodeDef folder(const char* key, const char* caption, const char* desktop, C condition = C::Always) {
    return {QString::fromUtf8(key),
            QString::fromUtf8(caption),
            {},
            {},
            QString::fromUtf8(desktop),
            condition,
            A::Folder};
}

// `args` are the window's opening arguments in their order; a node without them opens its window
// plain.
NodeDef win(const char* key, const char* caption, const char* window, const char* desktop,
            ArgList args = {}, C condition = C::Always) {
    return {QString::fromUtf8(key),
            QString::fromUtf8(caption),
            QString::fromUtf8(window),
            std::move(args),
            QString::fromUtf8(desktop),
            condition,
            A::Window};
}

// The short names stand for desktops. A node's desktop is both what selecting it shows and,
// through desktopLetter, a condition for showing the node at all.
std::vector<NodeDef> buildTable() {
    const char* ju = "jucetni";
    const char* pu = "pucetni";
    const char* fa = "faktury";
    const char* sk = "sklad";
    const char* mz = "mzdy";
    const char* os = "ostatni";
    const char* se = "seznamy";
    const char* ud = "udrzba";
    // The key is also the position in the tree: without its last character it is the parent's key,
    // so "5631" hangs under "563", and that under "56". Each level therefore takes exactly one
    // character, and the tenth child goes on with a letter, as "25A" after "259". A parent has to
    // stand before its children, because define looks for it among the nodes already accepted. The
    // same window may appear under several folders, as "pepokladna" does under "13", "23" and
    // "34".
    std::vector<NodeDef> t = {
        // Single-entry tax records.
        folder("1", "Daňová evidence", ju),
        win("11", "Peněžní deník", "judenik", ju),
        win("12", "Interní doklady", "peinterni", ju),
        win("13", "Pokladna", "pepokladna", ju),
        win("14", "Banka", "pebanka", ju),
        folder("15", "Výstupní sestavy", ju),
        win("151", "Celkový přehled", "juprehled", ju),
        win("152", "Sumarizace deníku", "juknihy", ju),
        win("153", "Peněžní deník", "judeniktisk", ju),
        win("154", "Roční přehled", "juvykaz", ju),
        win("155", "Výkaz DPH", "pedph", ju),
        win("156", "Kontrolní hlášení", "pedphkontrolnihlaseni", ju),
        win("157", "Souhrnné hlášení", "pedphhlaseni", ju),
        win("158", "Výpis z evidence podle § 92a", "pedphprenos92", ju),
        win("159", "Přiznání k dani z příjmů", "jupriznani", ju),
        win("15A", "Výkaz pro intrastat", "intrastat", ju),
        folder("16", "Ostatní funkce", ju),
        win("161", "Parametry účetnictví", "juparametry", ju),
        win("162", "Definice předkontací", "jupredkont", ju),
        win("163", "Definice kódů", "jukody", ju),
        win("164", "Analytické členění kódů", "juanalytiky", ju),
        win("165", "Počáteční hodnoty", "jupocatky", ju),
        win("166", "Roční převod", "juprevod", ju),
        win("167", "Konverze na podvojné účetnictví", "judopu", ju),
        win("17", "Deraviro divorud", "pemajetek", ju),
        win("19", "Kniha jízd", "kjizd", ju),
        // Double-entry bookkeeping.
        folder("2", "Podvojné účetnictví", pu),
        win("21", "Účetní deník", "pudenik", pu),
        win("22", "Interní doklady", "peinterni", pu),
        win("23", "Pokladna", "pepokladna", pu),
        win("24", "Banka", "pebanka", pu),
        folder("25", "Výstupní sestavy", pu),
        win("251", "Celkový přehled", "puprehled", pu),
        win("252", "Hlavní kniha", "puknihy", pu),
        win("253", "Výpis dokladů dle účtů", "puucettisk", pu),
        win("254", "Saldokonto účtu", "pusaldo", pu),
        win("255", "Rozvaha", "puvykazy", pu, {"ROZVAHA"}),
        win("256", "Výsledovka", "puvykazy", pu, {"VYSLEDOVKA"}),
        win("257", "Peněžní toky", "puvykazy", pu, {"TOKY"}),
        win("258", "Přílohy přispěvkové organizace", "puvykazy", pu, {"PRILOHYPRISPEVKOVE"},
            C::Letter1AndMarker),
        win("259", "Výkaz DPH", "pedph", pu),
        win("25A", "Kontrolní hlášení", "pedphkontrolnihlaseni", pu),
        win("25B", "Souhrnné hlášení", "pedphhlaseni", pu),
        win("25C", "Výpis z evidence podle § 92a", "pedphprenos92", pu),
        win("25D", "Přiznání k dani z příjmů", "pupriznani", pu),
        win("25E", "Výkaz pro intrastat", "intrastat", pu),
        folder("26", "Ostatní funkce", pu),
        win("261", "Parametry účetnictví", "puparametry", pu),
        win("262", "Definice předkontací", "pupredkont", pu),
        win("263", "Účtová osnova", "puosnova", pu),
        win("264", "Počáteční stavy", "pupocatky", pu),
        win("265", "Archiv nespárovaných dokladů", "puarchiv", pu),
        win("266", "Roční převod", "puprevod", pu),
        win("27", "Deraviro divorud", "pemajetek", pu),
        win("29", "Kniha jízd", "kjizd", pu),
        // Invoicing.
        folder("3", "Fakturace", fa),
        win("31", "Faktury vystavené", "faktury", fa, {false, "fakvyst"}),
        win("32", "Faktury přijaté", "faktury", fa, {false, "fakprij"}),
        win("33", "Příkazy k úhradě", "prikazuhrady", fa),
        win("34", "Pokladna", "pepokladna", fa),
        win("35", "Banka", "pebanka", fa),
        folder("36", "Výstupní sestavy", fa),
        win("361", "Výkaz DPH", "pedph", fa),
        win("362", "Saldokonto", "saldo", fa),
        win("363", "Výkaz pro intrastat", "intrastat", fa, {}, C::WithoutJP),
        folder("37", "Ostatní funkce", fa),
        win("371", "Katalog", "katalog", fa),
        win("38", "Objednávky vystavené", "objednavky", fa),
        win("39", "Objednávky přijaté", "objednavky", fa, {"", "prijate"}),
        // Stock.
        folder("4", "Sklady", sk),
        win("41", "Skladové doklady", "skldoklady", sk),
        win("42", "Skladové karty", "katalog", sk, {false, "Karty"}),
        win("43", "Skladové pohyby", "sklpohyby", sk),
        win("44", "Přenosné terminály", "prenosnyterminal", sk),
        win("45", "Maloobchodní prodej", "sklmprodej", sk, {}, C::LetterO),
        folder("46", "Výstupní sestavy", sk),
        win("461", "Aktuální stav", "sklvaktual", sk),
        win("462", "Skladové obraty", "sklvobraty", sk),
        folder("47", "Ostatní funkce", sk),
        win("471", "Skladová místa", "sklady", sk),
        win("472", "Roční převod skladu", "sklprevod", sk),
        // Payroll.
        folder("5", "Mzdy", mz),
        win("51", "Mzdy", "mzpersonal", mz, {"MZDY"}),
        win("52", "Personalistika", "mzpersonal", mz),
        win("53", "Nepřítomnosti", "mzpersonal", mz, {"NEPRITOMNOSTI"}),
        win("54", "Docházka", "mzpersonal", mz, {"DOCHAZKA"}),
        folder("55", "Výstupní sestavy", mz),
        win("551", "Měsíční přehled", "mzpersonal", mz, {"MESPREHLED"}),
        win("552", "Roční přehled", "mzpersonal", mz, {"ROCPREHLED"}),
        win("553", "Příkazy k úhradě", "prikazuhrady", mz),
        folder("56", "Ostatní funkce", mz),
        win("561", "Mzdový číselník", "mzciselnik", mz),
        win("562", "Pracovní kalendář", "mzprackal", mz),
        folder("563", "Mzdové sazby", mz),
        win("5631", "Měsíční sazba daně", "mzdan", mz, {"MESICNI"}),
        win("5632", "Roční sazba daně", "mzdan", mz, {"ROCNI"}),
        win("5633", "Sazba pojistného", "mzpojistne", mz),
        win("5634", "Sazba bez prohlášení", "mzbezprohl", mz),
        win("564", "Zdravotní pojišťovny", "mzzdrpoji", mz),
        win("565", "Definice platebních příkazů", "mzprikaz", mz),
        win("566", "Roční převod mezd", "mzprevod", mz),
        // Extended assets and deadlines.
        folder("6", "Majetek", "majetek", C::Letter5),
        win("61", "Redodov orur", "majetek", "majetek", {}, C::Letter5),
        win("62", "Sledování termínů", "terminy", "majetek", {}, C::Letter5),
        // The log book of a company without accounting.
        win("7", "Kniha jízd", "kjizd", "kniha jizd", {}, C::WithoutJPWithLetter6),
        // Other functions.
        folder("8", "Ostatní", os),
        win("81", "Účtovaná firma", "firmy", os, {true}),
        win("82", "Identifikace firmy", "uzivatel", os),
        win("83", "Přístupová práva", "pristupy", se),
        win("84", "Zálohování dat", "proc_zalohovani", os, {"", OpenArg::companyFolder()}),
        win("85", "Seznam adres", "adresy", os),
        win("86", "Úkoly", "ukoly", os, {}, C::Letter1),
        win("87", "Katalog", "katalog", os),
        folder("88", "Seznamy, číselníky", se),
        win("881", "Pracovní stanice", "stanice", se),
        win("882", "Střediska", "stredisk", se),
        win("883", "Zakázky", "zakazky", se),
        win("884", "Činnosti", "cinnosti", se),
        win("885", "Seznam prodejců", "skljmena", se),
        win("886", "Texty", "texty", se),
        win("887", "Sazby DPH", "sazbydph", se),
        win("888", "Číselné řady", "cisrady", se),
        win("889", "Kurzovní lístek", "kurzy", se),
        win("88A", "Kódy bank", "kodybank", se),
        win("88B", "Členění DPH", "clendph", se),
        win("88C", "Protokol akcí", "akce", se),
        win("89", "Manažer", "grafy", os),
        win("8A", "Firemní dokumenty", "dokumenty", os),
        win("8B", "Uzamčení období", "qvrobdobi", os),
        folder("8C", "Údržba systému", ud),
        win("8C1", "Import dat", "import", ud),
        win("8C2", "Oprava setřídění", "indexdata", ud, {}, C::NotSqlMode),
        win("8C3", "Obnova dat", "proc_zalohovani", ud, {"OBNOVA", OpenArg::companyFolder()}),
        win("8C4", "Vymazání dat", "initdata", ud),
        win("8C5", "Přenos dat mezi systémy", "prevodnik", ud),
        win("8C6", "Internetový obchod", "kupnet", ud),
        win("8C7", "Rekonstrukce poškozených dat", "rekonstrukcedat", ud),
        win("8D", "Přímý kanál KB", "primykanalkb", os),
        win("8E", "Sbírka zákonů", "", os),
        win("8F", "Finanční analýzy", "FinancniAnalyzy", os),
        // Favourites.
        folder("9", "Oblíbené", "oblibene"),
    };
    // win() marks its nodes as plain windows, so these two get their own action afterwards.
    // click() then handles them before it ever looks at the window name.
    for (NodeDef& n : t) {
        if (n.key == QLatin1String("8D")) n.action = A::PrimyKanalKB;
        if (n.key == QLatin1String("8E")) n.action = A::SbirkaZakonu;
    }
    return t;
}

// Checks only the node's own condition; the letter of its desktop is tested separately in
// nodeShown.
bool conditionHolds(C condition, const CompanyContext& c) {
    switch (condition) {
        case C::Always:
            return true;
        case C::Letter5:
            return c.has(QLatin1Char('5'));
        case C::LetterO:
            return c.has(QLatin1Char('O'));
        case C::Letter1:
            return c.has(QLatin1Char('1'));
        case C::Letter1AndMarker:
            return c.has(QLatin1Char('1')) && c.prispevkoveMarker;
        case C::WithoutJP:
            return !c.has(QLatin1Char('J')) && !c.has(QLatin1Char('P'));
        case C::WithoutJPWithLetter6:
            return !c.has(QLatin1Char('J')) && !c.has(QLatin1Char('P')) && c.has(QLatin1Char('6'));
        case C::NotSqlMode:
            return !c.sqlMode;
    }
    // Reached only for a value outside the enumeration, which hides the node.
    return false;
}

}  // namespace

// Built at the first call and kept until the program ends, so pointers to its entries stay valid.
const std::vector<NodeDef>& nodeTable() {
    static const std::vector<NodeDef> table = buildTable();
    return table;
}

// Expects the bare table key such as "25", without the underscore that tree nodes carry. Returns
// null when there is no such key.
const NodeDef* findNode(const QString& key) {
    for (const NodeDef& n : nodeTable())
        if (n.key == key) return &n;
    return nullptr;
}

// The names are compared exactly, including case. Desktops such as "ostatni", "seznamy", "udrzba"
// or "majetek" give a null character, meaning that no letter is required.
QChar desktopLetter(const QString& desktop) {
    if (desktop == QLatin1String("jucetni")) return QLatin1Char('J');
    if (desktop == QLatin1String("pucetni")) return QLatin1Char('P');
    if (desktop == QLatin1String("faktury")) return QLatin1Char('F');
    if (desktop == QLatin1String("sklad")) return QLatin1Char('S');
    if (desktop == QLatin1String("mzdy")) return QLatin1Char('Z');
    return {};
}

// Both tests must pass. Node "45" needs S for its desktop "sklad" and O for its condition; node
// "363" needs F and neither J nor P.
bool nodeShown(const NodeDef& node, const CompanyContext& company) {
    const QChar letter = desktopLetter(node.desktop);
    if (!letter.isNull() && !company.has(letter)) return false;
    return conditionHolds(node.condition, company);
}

// The order matters: "88" and the two captions belong to folders too and would get the plain
// folder picture if the action were tested first. The captions are matched as whole texts, so
// rewording one in the table also changes its picture.
QString nodeImage(const NodeDef& node) {
    if (node.key == QLatin1String("88")) return kImageDokumenty;
    if (node.caption == QStringLiteral("Výstupní sestavy")) return kImageTiskarna;
    if (node.caption == QStringLiteral("Ostatní funkce")) return kImageSlozkaOtevrena;
    if (node.action == NodeAction::Folder) return kImageSlozka;
    return kImageSesit;
}

// `windows` is held by reference and must outlive the tree. `selectDesktop` may be left unset;
// selecting a node then changes no desktop.
Strom::Strom(DesktopWindows& windows, DesktopHooks hooks,
             std::function<void(const QString&)> selectDesktop)
    : windows_(windows), hooks_(std::move(hooks)), selectDesktop_(std::move(selectDesktop)) {}

// The mode is taken without regard to case or surrounding spaces, and an unknown one does nothing.
// `key` matters only for "node", where it is the tree key with its underscore, such as "25_".
void Strom::defstrom(const QString& mode, const QString& key) {
    const QString m = mode.trimmed().toLower();
    if (m == QLatin1String("define"))
        define();
    else if (m == QLatin1String("node"))
        node(key);
    else if (m == QLatin1String("click"))
        click();
}

void Strom::define() {
    nodes_.clear();
    // The old selection is dropped with the old nodes, so a click does nothing until a node is
    // selected again.
    nodekey_.clear();
    // Read once, so the whole tree is judged by the same state of the company.
    const CompanyContext company = hooks_.companyNow();
    QStringList shown;
    for (const NodeDef& n : nodeTable()) {
        if (!nodeShown(n, company)) continue;
        // "251" gives "25"; a key of one character gives an empty parent and becomes a root.
        const QString parent = n.key.left(n.key.size() - 1);
        // A node whose parent was left out has nowhere to hang.
        if (!parent.isEmpty() && !shown.contains(parent)) continue;
        // Only accepted keys are recorded, so leaving out one folder leaves out its whole branch:
        // without "2" there is no "25", and without "25" no "251".
        shown << n.key;
        // Tree keys are the table keys with an underscore added, for the node and its parent
        // alike, so "251_" hangs under "25_". The table entry is kept as a pointer, not copied.
        nodes_.push_back({&n, n.key + QLatin1Char('_'),
                          parent.isEmpty() ? QString() : parent + QLatin1Char('_'), nodeImage(n)});
    }
}

// Only nodes that define let through can be selected. A key that is not among them leaves the
// previous selection and the desktop as they are.
void Strom::node(const QString& key) {
    for (const TreeNode& n : nodes_) {
        if (n.key != key) continue;
        // Stored before the callback, so the selection is already the new one while the desktop is
        // being switched.
        nodekey_ = key;
        if (selectDesktop_) selectDesktop_(n.def->desktop);
        return;
    }
}

// Works on the node remembered by node(), not on a key of its own. With nothing selected the loop
// finds no match and nothing happens.
void Strom::click() {
    for (const TreeNode& n : nodes_) {
        if (n.key != nodekey_) continue;
        const NodeDef& d = *n.def;
        // Read again at the click rather than kept from define, so the arguments are worked out
        // for the company in use now.
        const CompanyContext company = hooks_.companyNow();
        const knih::WindowArgs args = evaluateArgs(d.args, company.firma);
        switch (d.action) {
            case NodeAction::Folder:
                return;
            case NodeAction::SbirkaZakonu:
                openSbirkaZakonu();
                return;
            case NodeAction::PrimyKanalKB:
                startPrimyKanalKB(company, hooks_);
                return;
            // The one action that goes on below; the others are finished inside the switch.
            case NodeAction::Window:
                break;
        }
        // Issued and received invoices share the window name "faktury", so looking for an open
        // window by name alone could raise the wrong list. The book passed along tells them apart:
        // the caption of node "31" contains "vystavené" and gives FakVyst, that of "32" gives
        // FakPrij. A change of these captions in the table has to keep that word.
        if (d.window == QLatin1String("faktury")) {
            activateform(windows_, d.window,
                         d.caption.contains(QStringLiteral("vystavené"))
                             ? QStringLiteral("FakVyst")
                             : QStringLiteral("FakPrij"),
                         args);
        } else if (d.window == QLatin1String("objednavky")) {
            // Orders work the same way: node "38" gives ObjVyst and node "39" ObjPrij.
            activateform(windows_, d.window,
                         d.caption.contains(QStringLiteral("vystavené"))
                             ? QStringLiteral("ObjVyst")
                             : QStringLiteral("ObjPrij"),
                         args);
        } else if (!windows_.bringToFront(d.window)) {
            // Reached only when no open window of that name could be raised, so the arguments
            // serve a newly opened window only.
            windows_.open(d.window, args);
        }
        return;
    }
}

}  // namespace zelvar::shell::desktop
