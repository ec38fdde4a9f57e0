// The widget-free rules of the context menu `shortmenu` of grids, shapes, containers and list
// windows: its items in order with their captions, access keys, shortcuts and the condition on
// the active window that enables each, and the choice of the document export (item 5) by the
// record source of the window's grid. The menu is built afresh at each opening from a snapshot
// of the active window (`ShortMenuContext`).
#pragma once

#include <QChar>
#include <QString>
#include <vector>

namespace zelvar::knih {

// The class of the active window as the menu tells them apart.
enum class MenuWindowKind { Other, List, ItemList, Edit };  // List: fgrid, ItemList: fgridp

struct ShortMenuContext {
    MenuWindowKind kind = MenuWindowKind::Other;
    QString window;        // the window's name ("faktury", "fakturypol")
    QString recordSource;  // the record source of its grid `Grid1`
    bool hasActiveColumn = false;
    bool hasInitialLayout = false;  // `p_initproperties` not empty
    QString sqlfiltrmem;
    bool sqlfiltergrid = false;
    bool sqlMode = false;  // g_sqlverze
    bool clipboardHasText = false;
    bool userModuleFolder = false;  // Data/Exporty/<window> exists
    int terminals = 0;              // g_prenosnyterminalstanic
    bool hasCurrentRow = false;     // the list stands on a row (not past its end)
    QString cloudCore;              // p_dravuneparametry of the main window
};

enum class ShortMenuAction {
    None,  // separator
    CopyText,
    PasteItems,         // vlozitpolozky
    ExportList,         // export
    ExportDocuments,    // the document export choice
    ImportDocuments,    // ImportSystemy
    UserModule,         // ExportSQLDotaz
    ChangeColumnOrder,  // changecolumnorder of the grid
    RestoreGrid,        // restoregrid("", "RESET")
    Summary,            // sumagrid
    SqlFilter,          // SQLFilterGrid or sqlfiltr
};

struct ShortMenuItem {
    int number = 0;    // 1 .. 12 as the menu counts its lines
    QString caption;   // without the access-key mark
    QChar key;         // the underlined letter
    QString shortcut;  // "Ctrl+C"
    bool enabled = false;
    ShortMenuAction action = ShortMenuAction::None;
    bool isSeparator() const { return action == ShortMenuAction::None; }
};

std::vector<ShortMenuItem> shortmenuItems(const ShortMenuContext& context);

// Item 5's exports.
enum class ExportDocumentAction {
    ExportIsdoc,       // ExportISDOC with an empty first argument and `argument`
    XmlExportDoklad,   // xmlexportdoklad of the list
    ImportOnline,      // ImportOnline with `argument`
    CatalogOnline,     // ostatni_exportonline of the catalog list
    CatalogCloud,      // ostatni_exportjadro of the catalog list
    PrenosnyTerminal,  // PrenosnyTerminal with `argument` (+ the current document number)
};

struct ExportDocumentItem {
    QString caption;
    QChar key;  // null: the first letter
    ExportDocumentAction action = ExportDocumentAction::XmlExportDoklad;
    QString argument;
};

// The submenu of item 5; empty when `xmlexportdoklad` runs at once without one.
std::vector<ExportDocumentItem> exportDocumentItems(const ShortMenuContext& context);

// The windows whose lists item 5 serves.
bool exportsDocuments(const QString& window);

// Whether the user's export modules of `window` are present: the folder Exporty/<window> of
// the data folder `dataDir`. A name that is not a plain window name never is.
bool userModuleFolderExists(const QString& dataDir, const QString& window);

// The caption with `&` before the access key (its first occurrence, case first), `&` of the
// text doubled.
QString withAccessKey(const QString& caption, QChar key);

}  // namespace zelvar::knih
