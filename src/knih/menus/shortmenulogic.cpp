/*
 * Decides what the context menu offers, without touching any widget. shortmenuItems maps a context
 * snapshot to the full list of lines, where a condition that fails disables a line instead of
 * dropping it. exportDocumentItems then picks the export choices from the ending of the record
 * source, and an empty result tells the caller to export directly. The remaining functions supply
 * the folder check behind the user module entry and the marking of access keys in captions.
 * Nothing is kept between calls apart from constant lists and compiled patterns.
 */
#include "knih/menus/shortmenulogic.h"

#include <QDir>
#include <QFileInfo>
#include <QRegularExpression>

namespace zelvar::knih {

namespace {

// Names in both lists must be in lower case, because oneOf lowers only the name it is given.
const QString kPasteWindows[] = {QStringLiteral("fakturypol"), QStringLiteral("objednavkypoloz")};
const QString kExportWindows[] = {QStringLiteral("faktury"),    QStringLiteral("pepokladna"),
                                  QStringLiteral("pebanka"),    QStringLiteral("peinterni"),
                                  QStringLiteral("skldoklady"), QStringLiteral("objednavky"),
                                  QStringLiteral("katalog"),    QStringLiteral("adresy")};

// Compares whole names without regard to case: "Faktury" matches "faktury", while "fakturypol"
// does not.
bool oneOf(const QString& name, const auto& list) {
    const QString n = name.toLower();
    for (const QString& w : list)
        if (w == n) return true;
    return false;
}

ShortMenuItem item(int number, const QString& caption, QChar key, const QString& shortcut,
                   bool enabled, ShortMenuAction action) {
    return {number, caption, key, shortcut, enabled, action};
}

}  // namespace

bool exportsDocuments(const QString& window) { return oneOf(window, kExportWindows); }

std::vector<ShortMenuItem> shortmenuItems(const ShortMenuContext& c) {
    const bool list = c.kind == MenuWindowKind::List;
    const bool anyList = list || c.kind == MenuWindowKind::ItemList;
    return {
        item(1, QStringLiteral("Kopírovat text"), u'K', QStringLiteral("Ctrl+C"), true,
             ShortMenuAction::CopyText),
        item(2, QStringLiteral("Vložit položky z textu"), u'V', QStringLiteral("Ctrl+V"),
             c.clipboardHasText && oneOf(c.window, kPasteWindows), ShortMenuAction::PasteItems),
        item(3, {}, {}, {}, false, ShortMenuAction::None),
        item(4, QStringLiteral("Export seznamu položek"), u'x', QStringLiteral("Ctrl+E"), list,
             ShortMenuAction::ExportList),
        item(5, QStringLiteral("Export dokladů do datových souborů"), u'E',
             QStringLiteral("Ctrl+D"), exportsDocuments(c.window),
             ShortMenuAction::ExportDocuments),
        item(6, QStringLiteral("Import dokladů z datových souborů"), u'I', QStringLiteral("Ctrl+I"),
             anyList, ShortMenuAction::ImportDocuments),
        item(7, QStringLiteral("Uživatelský modul"), u'U', QStringLiteral("Ctrl+U"),
             c.userModuleFolder, ShortMenuAction::UserModule),
        item(8, QStringLiteral("Změna pořadí akuálního sloupce"), u'Z', QStringLiteral("Ctrl+Z"),
             list && c.hasActiveColumn, ShortMenuAction::ChangeColumnOrder),
        item(9, QStringLiteral("Výchozí nastavení rozměrů a pořadí sloupců"), u't',
             QStringLiteral("Ctrl+T"), c.hasInitialLayout, ShortMenuAction::RestoreGrid),
        item(10, QStringLiteral("Sumarizace"), u'S', QStringLiteral("Ctrl+S"), list,
             ShortMenuAction::Summary),
        item(11, {}, {}, {}, false, ShortMenuAction::None),
        item(12, QStringLiteral("SQL filtr"), u'Q', QStringLiteral("Alt+Q"),
             c.sqlMode && (!c.sqlfiltrmem.isEmpty() || c.sqlfiltergrid),
             ShortMenuAction::SqlFilter),
    };
}

// The source is matched by its ending, so a prefix before the table name does not matter. The
// branches are tried in order and the first match decides.
std::vector<ExportDocumentItem> exportDocumentItems(const ShortMenuContext& c) {
    using A = ExportDocumentAction;
    const QString source = c.recordSource.toLower();
    const QString xml = QStringLiteral("Export aktuálního dokladu v XML formátu ZELVAR");
    if (source.endsWith(QStringLiteral("fakvyst"))) {
        return {
            {QStringLiteral("Export aktuálního dokladu ve formátu ISDOC"),
             {},
             A::ExportIsdoc,
             QStringLiteral("DOKLAD")},
            {QStringLiteral("Export zobrazeného seznamu faktur do souboru ve formátu ISDOC"),
             {},
             A::ExportIsdoc,
             QStringLiteral("SEZNAM_DOKLADU")},
            {xml, {}, A::XmlExportDoklad, {}},
            {QStringLiteral("Export faktur do Zelvar-Online"),
             {},
             A::ImportOnline,
             QStringLiteral("EXPORT_FAKTURY_VYSTAVENE")},
            {QStringLiteral("Export aktuálního dokladu ve formátu Global INVOIC"),
             {},
             A::ExportIsdoc,
             QStringLiteral("DOKLAD_EDI")},
            {QStringLiteral(
                 "Export zobrazeného seznamu faktur do souborů ve formátu Global INVOIC"),
             {},
             A::ExportIsdoc,
             QStringLiteral("SEZNAM_DOKLADU_EDI")},
        };
    }
    if (source.endsWith(QStringLiteral("katalog"))) {
        std::vector<ExportDocumentItem> out{
            {QStringLiteral("Export katalogu do Zelvar-Online"), {}, A::CatalogOnline, {}}};
        // The terminal takes the catalog only when at least one is in use and the list stands on a
        // row. The cloud entry below is independent of this, so the menu has one to three lines.
        if (c.terminals > 0 && c.hasCurrentRow)
            out.push_back({QStringLiteral("Export katalogu do přenosného terminálu Zelvar"), u'E',
                           A::PrenosnyTerminal, QStringLiteral("EXPORT_KATALOG")});
        if (c.cloudCore.startsWith(QStringLiteral("MOD_")))
            out.push_back({QStringLiteral("Export katalogu na cloud datové jádro"),
                           u'E',
                           A::CatalogCloud,
                           {}});
        return out;
    }
    if (source.endsWith(QStringLiteral("adresy")))
        return {{QStringLiteral("Export adres do Zelvar-Online"),
                 {},
                 A::ImportOnline,
                 QStringLiteral("EXPORT_ADRESY")}};
    // Accepts "obj" followed by exactly four characters at the end: "objabcd" matches, "objabc"
    // does not.
    static const QRegularExpression order(QStringLiteral("obj.{4}$"));
    // Without a terminal in use these sources fall through to the empty result, and the XML export
    // runs without a submenu. With one, the XML line is present even if no row is current.
    if ((source.endsWith(QStringLiteral("skldokla")) || order.match(source).hasMatch()) &&
        c.terminals > 0) {
        std::vector<ExportDocumentItem> out{{xml, u'X', A::XmlExportDoklad, {}}};
        if (c.hasCurrentRow)
            out.push_back({QStringLiteral("Export dokladu do přenosného terminálu Zelvar (Alt+E)"),
                           u't', A::PrenosnyTerminal, QStringLiteral("EXPORT_DOKLAD_")});
        return out;
    }
    return {};
}

// The pattern admits letters, digits and underscores only. Separators and dots are thus refused,
// and the joined path cannot climb out of Exporty. An empty window name fails the pattern as well.
bool userModuleFolderExists(const QString& dataDir, const QString& window) {
    static const QRegularExpression plain(QStringLiteral("^[A-Za-z0-9_]+$"));
    if (dataDir.isEmpty() || !plain.match(window).hasMatch()) return false;
    const QFileInfo folder(QDir(dataDir).filePath(QStringLiteral("Exporty/") + window));
    return folder.isDir();
}

// Key 'x' turns "Export seznamu" into "E&xport seznamu".
QString withAccessKey(const QString& caption, QChar key) {
    QString text = caption;
    // Literal ampersands are doubled before the mark goes in, otherwise the mark itself would be
    // doubled and shown as text.
    text.replace(QLatin1Char('&'), QStringLiteral("&&"));
    if (key.isNull()) return text;
    // The exact case goes first so that key 'X' finds the X of "XML" and not the x of "Export".
    // Only when that fails does the search ignore case.
    qsizetype at = text.indexOf(key, 0, Qt::CaseSensitive);
    if (at < 0) at = text.indexOf(key, 0, Qt::CaseInsensitive);
    // A key that does not occur in the caption leaves it without a mark.
    if (at < 0) return text;
    return text.insert(at, QLatin1Char('&'));
}

}  // namespace zelvar::knih
