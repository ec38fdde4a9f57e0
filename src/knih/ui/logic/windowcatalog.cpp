/*
 * Keeps the fixed table of windows and answers two questions about an entry: whether given
 * arguments let it work without showing itself, and what it returns when cancelled. The table is
 * built once on first use and searched by name without regard to case. An entry found there is
 * then asked with the call's arguments, or with the mode read from them. Rules common to all
 * windows, for the INITULOZ mode and the picker modes, come before the entry's own columns, so a
 * row states only what is particular to that window.
 */
#include "knih/ui/logic/windowcatalog.h"

namespace zelvar::knih {

namespace {

// Short names keep each table row on one line. A row gives the window's name, its kind, whether it
// is modal, the argument texts that keep it hidden, and its result on cancel.
constexpr auto L = WindowKind::List;
constexpr auto E = WindowKind::Edit;
constexpr auto D = WindowKind::Dialog;
constexpr auto P = WindowKind::Parameter;
// Named flags make the third column readable without looking up the entry's fields. Modes such as
// SELECT and PRIDAT count as modal in isModalMode, whatever this column says.
constexpr bool kModal = true;
constexpr bool kModeless = false;

// The star is a marker, not an argument text: worksSilently tests for it before it looks at the
// arguments, so such a window is silent even when opened with none.
QStringList always() { return {QStringLiteral("*")}; }
// The arguments, separated by blanks, with which a window works without showing itself.
QStringList silent(const char* modes) {
    // A blank separates two texts, so no single text may contain one. "SET_FILTER RESET_FILTER"
    // gives two entries, and either of them alone is enough to keep the window hidden.
    return QString::fromLatin1(modes).split(QLatin1Char(' '), Qt::SkipEmptyParts);
}

// Names must differ by more than letter case, because the search stops at the first match and a
// later row of the same name would never be found. Empty braces in the fourth column mean no
// silent texts of the window's own; the INITULOZ mode still works for it.
std::vector<WindowEntry> buildCatalog() {
    // The last column applies only outside the picker modes. This value makes a cancelled window
    // return a logical false, as for "input", which can be told from an entered empty text.
    const auto F = CancelResult::False;
    // Gives an empty text on cancel even in a plain opening, as for "SeznamParam"; a list marked N
    // gives it only when opened as a picker.
    const auto T = CancelResult::EmptyText;
    // Gives a default-constructed Value on cancel, not the false or the empty text of the other
    // two.
    const auto N = CancelResult::Nothing;
    // clang-format off
    return {
        // Form framework: dialogs, pickers and the agenda parameter windows.
        {QStringLiteral("dokumenty"), L, kModal, {}, N},
        {QStringLiteral("export"), D, kModal, {}, N},
        {QStringLiteral("exportsloupce"), D, kModal, {}, N},
        {QStringLiteral("ImportSystemy"), D, kModal, {}, N},
        {QStringLiteral("datumsestavy"), D, kModal, {}, N},
        {QStringLiteral("input"), D, kModal, {}, F},
        {QStringLiteral("inputrok"), D, kModal, {}, F},
        {QStringLiteral("kalendar"), D, kModal, {}, F},
        {QStringLiteral("puradkovani"), D, kModal, {}, N},
        {QStringLiteral("SeznamParam"), L, kModal, {}, T},
        {QStringLiteral("SQLFilterGrid"), D, kModal, {}, N},
        {QStringLiteral("sqlfiltr"), D, kModal, silent("SET_FILTER RESET_FILTER"), N},
        {QStringLiteral("ssmemo"), D, kModal, {}, N},
        {QStringLiteral("zoommemo"), D, kModal, {}, N},
        {QStringLiteral("tisk"), D, kModal, {}, N},
        {QStringLiteral("katalogpar"), P, kModal, {}, N},
        {QStringLiteral("objednavkypar"), P, kModal, {}, N},
        {QStringLiteral("sklmprodejpar"), P, kModal, {}, N},
        // Companies, users and access rights.
        {QStringLiteral("firmy"), L, kModeless, {}, N},
        {QStringLiteral("firmyaktualizace"), D, kModal, always(), N},
        {QStringLiteral("firmye"), E, kModal, {}, N},
        {QStringLiteral("firmyf"), D, kModal, {}, N},
        {QStringLiteral("firmypristup"), D, kModal, always(), N},
        {QStringLiteral("param_global"), E, kModal, {}, N},
        {QStringLiteral("kontrcisrady"), D, kModal, {}, N},
        {QStringLiteral("parametrysit"), D, kModal, {}, N},
        {QStringLiteral("pristuptest"), D, kModal, {}, F},
        {QStringLiteral("pristupy"), L, kModeless, {}, N},
        {QStringLiteral("pristupye"), E, kModal, {}, N},
        {QStringLiteral("qvrobdobi"), D, kModal, {}, N},
        {QStringLiteral("stanice"), L, kModeless, {}, N},
        // The workstation check shows itself only when it refuses.
        {QStringLiteral("stanicetest"), D, kModal, always(), F},
        {QStringLiteral("uzivatel"), E, kModal, {}, N},
        // Shared service classes, API entry and messaging.
        {QStringLiteral("api"), D, kModal, {}, N},
        {QStringLiteral("DravuneParametry"), D, kModal, silent("SET_PARAMETERS END_AGENDA"), N},
        {QStringLiteral("importdoklady"), L, kModeless, {}, N},
        {QStringLiteral("ImportOnline"), D, kModeless, silent("EXPORT_PREHLED"), N},
        {QStringLiteral("mail"), D, kModal, {}, N},
        {QStringLiteral("SendSMS"), D, kModal, {}, N},
        // The search window of the main toolbar: a new one on every click.
        {QStringLiteral("Hledat"), D, kModeless, {}, N},
        // The main window's panes: program settings, About, the news prompt and the overview
        // page, which points the help pane at its page and never shows itself.
        {QStringLiteral("zelvarpar"), D, kModal, {}, N},
        {QStringLiteral("qvoapl"), D, kModeless, {}, N},
        {QStringLiteral("qvaktuality"), D, kModal, {}, T},
        {QStringLiteral("qvprehled"), D, kModeless, always(), N},
        // Code lists.
        {QStringLiteral("akce"), L, kModeless, {}, N},
        {QStringLiteral("cinnosti"), L, kModeless, {}, N},
        {QStringLiteral("cisrady"), L, kModeless, {}, N},
        {QStringLiteral("clendph"), L, kModeless, {}, N},
        {QStringLiteral("intrastatseznam"), L, kModal, {}, T},
        {QStringLiteral("kodybank"), L, kModal, {}, N},
        {QStringLiteral("kurzy"), L, kModal, silent("AUTOMATICKY"), N},
        {QStringLiteral("pobocky"), L, kModeless, {}, N},
        {QStringLiteral("sazbydph"), L, kModal, silent("INIT_SAZBY"), N},
        {QStringLiteral("stredisk"), L, kModeless, {}, N},
        {QStringLiteral("texty"), L, kModeless, {}, N},
        {QStringLiteral("zakazky"), L, kModeless, {}, N},
        // Partner address book.
        {QStringLiteral("adresy"), L, kModeless, {}, N},
        {QStringLiteral("CRM"), D, kModeless, {}, N},
        // Double-entry journal, posting and year-end.
        {QStringLiteral("puarchiv"), L, kModeless, {}, N},
        {QStringLiteral("pudenik"), L, kModeless, {}, N},
        {QStringLiteral("puknihy"), L, kModeless, {}, N},
        {QStringLiteral("pukontacezad"), E, kModal, {}, N},
        {QStringLiteral("puosnova"), L, kModeless, {}, N},
        {QStringLiteral("puparametry"), P, kModal, {}, N},
        {QStringLiteral("pupocatky"), L, kModeless, {}, N},
        {QStringLiteral("pupredkont"), L, kModeless, {}, N},
        {QStringLiteral("puprehled"), D, kModal, {}, N},
        {QStringLiteral("puprevod"), D, kModal, {}, N},
        {QStringLiteral("pupriznani"), D, kModeless, {}, N},
        {QStringLiteral("pusaldo"), D, kModal, {}, N},
        {QStringLiteral("puucettisk"), D, kModeless, {}, N},
        // Invoices, cash, bank, internal documents, statements.
        {QStringLiteral("faktury"), L, kModeless, {}, N},
        {QStringLiteral("pepokladna"), L, kModeless, {}, N},
        {QStringLiteral("pebanka"), L, kModeless, {}, N},
        {QStringLiteral("peinterni"), L, kModeless, {}, N},
        {QStringLiteral("puvykazy"), D, kModeless, {}, N},
        // Single-entry tax records.
        {QStringLiteral("judenik"), L, kModeless, {}, N},
        {QStringLiteral("judeniktisk"), D, kModal, {}, N},
        {QStringLiteral("judopu"), D, kModal, {}, N},
        {QStringLiteral("juknihy"), L, kModeless, {}, N},
        {QStringLiteral("jukontacezad"), E, kModal, {}, N},
        {QStringLiteral("juparametry"), P, kModal, {}, N},
        {QStringLiteral("jupredkont"), L, kModeless, {}, N},
        {QStringLiteral("jukody"), L, kModeless, {}, N},
        {QStringLiteral("juanalytiky"), L, kModeless, {}, N},
        {QStringLiteral("jupocatky"), L, kModeless, {}, N},
        {QStringLiteral("juprehled"), D, kModal, {}, N},
        {QStringLiteral("juprevod"), D, kModal, {}, N},
        {QStringLiteral("jupriznani"), D, kModeless, {}, N},
        {QStringLiteral("juvykaz"), D, kModeless, {}, N},
        // VAT, statistical reports and partner balances.
        {QStringLiteral("intrastat"), D, kModeless, {}, N},
        {QStringLiteral("mesicdotaznik"), D, kModeless, {}, N},
        {QStringLiteral("pedph"), D, kModeless, {}, N},
        {QStringLiteral("pedphhlaseni"), D, kModeless, {}, N},
        {QStringLiteral("pedphkontrolnihlaseni"), D, kModeless, {}, N},
        {QStringLiteral("pedphprenos92"), L, kModeless, {}, N},
        {QStringLiteral("saldo"), D, kModeless, {}, N},
        // Catalog, stock, stock documents.
        {QStringLiteral("katalog"), L, kModeless, {}, N},
        {QStringLiteral("sklady"), L, kModeless, {}, N},
        {QStringLiteral("sklimpocat"), D, kModeless, {}, N},
        {QStringLiteral("sklprevod"), D, kModal, {}, N},
        {QStringLiteral("sklvaktual"), D, kModeless, {}, N},
        {QStringLiteral("sklvaktualvyp"), L, kModeless, {}, N},
        {QStringLiteral("sklvobraty"), D, kModeless, {}, N},
        {QStringLiteral("skldoklady"), L, kModeless, {}, N},
        {QStringLiteral("sklpohyby"), L, kModeless, {}, N},
        // Retail sale and external devices.
        {QStringLiteral("EET"), D, kModal, silent("FISKALIZACE_NEODESLANE"), N},
        {QStringLiteral("ExportExterniZarizeni"), D, kModal, silent("EXPORT"), N},
        {QStringLiteral("prenosnyterminal"), D, kModeless, {}, N},
        {QStringLiteral("skljmena"), L, kModeless, {}, N},
        {QStringLiteral("sklmprodej"), D, kModal, {}, N},
        {QStringLiteral("zarizeni"), D, kModeless, {}, N},
        // Orders, payment orders.
        {QStringLiteral("objednavky"), L, kModeless, {}, N},
        {QStringLiteral("prikazuhrady"), L, kModeless, {}, N},
        {QStringLiteral("primykanalkb"), D, kModeless, always(), N},
        // Personnel and payroll.
        {QStringLiteral("mzpersonal"), L, kModeless, {}, N},
        {QStringLiteral("mzprevod"), D, kModal, {}, N},
        {QStringLiteral("mzzdrpoji"), L, kModeless, {}, N},
        {QStringLiteral("mzciselnik"), L, kModeless, {}, N},
        {QStringLiteral("mzdan"), L, kModeless, {}, N},
        {QStringLiteral("mzpojistne"), L, kModeless, {}, N},
        {QStringLiteral("mzbezprohl"), L, kModeless, {}, N},
        {QStringLiteral("mzprackal"), L, kModeless, {}, N},
        {QStringLiteral("mzprikaz"), L, kModeless, {}, N},
        // Assets, vehicle log, deadlines and tasks, charts.
        {QStringLiteral("majetek"), L, kModeless, {}, N},
        {QStringLiteral("pemajetek"), L, kModeless, {}, N},
        {QStringLiteral("kjizd"), L, kModeless, {}, N},
        {QStringLiteral("terminy"), L, kModeless, {}, N},
        {QStringLiteral("ukoly"), L, kModeless, {}, N},
        // Opened by the reminder timer every minute; with no due task it does not open.
        {QStringLiteral("ukolypripomenuti"), D, kModeless, always(), N},
        {QStringLiteral("FinancniAnalyzy"), D, kModeless, {}, N},
        {QStringLiteral("grafy"), D, kModeless, {}, N},
        // Data exchange.
        {QStringLiteral("EShop"), D, kModeless, {}, N},
        {QStringLiteral("import"), D, kModeless, {}, N},
        {QStringLiteral("kupnet"), D, kModeless, {}, N},
        {QStringLiteral("prevodnik"), D, kModeless, {}, N},
        // Data maintenance and SQL server setup.
        {QStringLiteral("importklasik"), D, kModal, {}, N},
        {QStringLiteral("indexdata"), D, kModal, {}, N},
        {QStringLiteral("initdata"), D, kModal, {}, N},
        {QStringLiteral("konzoleprikaz"), D, kModeless, {}, N},
        {QStringLiteral("proc_aktudata"), D, kModal, {}, N},
        {QStringLiteral("proc_zalohovani"), D, kModal, silent("AUTOZALOHA"), N},
        {QStringLiteral("rekonstrukcedat"), D, kModal, {}, N},
        {QStringLiteral("sqlnastaveni"), D, kModal, {}, N},
    };
    // clang-format on
}

}  // namespace

bool WindowEntry::worksSilently(const WindowArgs& args) const {
    // INITULOZ works for every entry without being listed in its row, but openMode looks for it in
    // the first two arguments only.
    if (openMode(args) == OpenMode::InitUloz) return true;
    if (silentModes.contains(QStringLiteral("*"))) return true;
    // Looks beyond the first argument, so a silent text may follow other values. For "kurzy" the
    // argument " automaticky " matches, since outer blanks are trimmed and case is ignored;
    // "AUTOMATICKY_2" does not, since the whole text must be equal.
    for (const WindowArg& a : args) {
        if (a.isText() && silentModes.contains(a.text().trimmed(), Qt::CaseInsensitive))
            return true;
    }
    return false;
}

Value WindowEntry::cancelValue(OpenMode mode) const {
    // A cancelled picker returns an empty text whatever its row says. "firmy" has N in its row:
    // opened with "SELECT" and cancelled it gives an empty text, opened plainly it gives a default
    // Value.
    if (isPickerMode(mode)) return QString();
    // Seznam, Pridat and Kopirovat are modal but not pickers, so they reach this switch and follow
    // the row's own setting.
    switch (cancel) {
        case CancelResult::Nothing:
            return {};
        case CancelResult::EmptyText:
            return QString();
        case CancelResult::False:
            return false;
    }
    return {};
}

const std::vector<WindowEntry>& windowCatalog() {
    // A function-local static is initialised at the first call, and the language lets only one
    // thread do it. The vector is const and never rebuilt, so its elements keep their addresses,
    // which findWindowEntry relies on when it returns a pointer.
    static const std::vector<WindowEntry> catalog = buildCatalog();
    return catalog;
}

const WindowEntry* findWindowEntry(const QString& name) {
    for (const WindowEntry& e : windowCatalog()) {
        // Only case is ignored here. The name is not trimmed, unlike the argument texts in
        // worksSilently, so "eshop" finds "EShop" but "eshop " finds nothing. The pointer refers
        // into the static table, so the caller must not delete it.
        if (e.name.compare(name, Qt::CaseInsensitive) == 0) return &e;
    }
    // An unknown or empty name ends here, so the caller has to test the pointer before using it.
    return nullptr;
}

// Gives fixed lower-case English words, and an empty text for a value outside the four cases.
QString windowKindText(WindowKind kind) {
    switch (kind) {
        case WindowKind::List:
            return QStringLiteral("list");
        case WindowKind::Edit:
            return QStringLiteral("edit");
        case WindowKind::Dialog:
            return QStringLiteral("dialog");
        case WindowKind::Parameter:
            return QStringLiteral("parameter");
    }
    return {};
}

}  // namespace zelvar::knih
