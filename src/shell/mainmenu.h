// The main menu bar `hlavnimenu` as data: eight pads, their popups (nested ones too), items with
// access keys, shortcuts, status texts, enabling conditions and commands. The window turns the
// tree into a QMenuBar; which item is enabled and what a command does are decided here, so the
// rules are tested without a window.
#pragma once

#include <QList>
#include <QString>
#include <QStringList>
#include <QVariantList>

namespace zelvar::shell {

// What an item's enabling depends on.
enum class MenuCondition {
    Always,
    Books,        // g_typuc "J" or "P"
    DoubleEntry,  // g_typuc "P"
    SingleEntry,  // g_typuc "J"
    LetterF,
    LetterS,
    LetterZ,
    LetterO,
    Letter5,
    Letter9,
    LetterI,
    NoBooks,  // neither J nor P in g_firmoduly
    Sql,
    NotSql,
    LoggedIn,      // p_heslo set
    PluginsExist,  // a plug-in program in Externi
};

enum class MenuCommand {
    Popup,
    Separator,
    BringOrOpen,  // the open window of that name comes forward, else it opens
    Open,         // opens on every choice
    ListByKind,   // activateform(window, kind, arguments)
    CatalogView,  // the catalog in a view
    Toolkit,      // a standard command of the toolkit (`toolkit` names it)
    ChangeUser,
    PrinterSetup,
    Refresh,
    Quit,
    ExportList,
    Plugins,
    RemoteSupport,
    Web,   // `window` holds the page's path
    Mail,  // `window` holds the firm code
    DownloadPlugins,
};

struct MenuEntry {
    QString caption;       // without the access-key marker
    QChar key;             // access key, null for none
    QString shortcut;      // QKeySequence text ("F5", "Alt+F4")
    QString shortcutText;  // shown beside the caption ("ALT+F4")
    QString status;        // status-bar text
    MenuCondition when = MenuCondition::Always;
    MenuCommand command = MenuCommand::Separator;
    QString window;  // window name, page path, firm code or toolkit command
    QVariantList arguments;
    QString kind;  // ListByKind: the list's source; CatalogView: the view
    bool modal = false;
    QString name;            // a popup's name ("Soubor", "Výstupní sestavy")
    QList<MenuEntry> items;  // a popup's items

    // The caption with "&" before the access key ("Úče&tnictví").
    QString markedCaption() const;
};

// The pads 1 to 8.
const QList<MenuEntry>& hlavnimenu();

// The values the conditions read.
struct MenuContext {
    QString typuc;
    QString firmoduly;
    bool sqlverze = false;
    QString heslo;
    bool pluginsExist = false;
};
// The context of the process now (appState, the Externi folder of the program folder).
MenuContext currentMenuContext();
bool menuEnabled(MenuCondition condition, const MenuContext& context);

// Finds an entry by the captions from the pad down ({"Fakturace", "Ostatní funkce",
// "Roční převod"}); null when there is none.
const MenuEntry* findMenuEntry(const QStringList& path);

// Counts over the whole bar (for the bar's own check).
struct MenuCounts {
    int popups = 0;
    int commands = 0;
    int nested = 0;
    int separators = 0;
};
MenuCounts countMenu(const QList<MenuEntry>& pads);

// Web addresses of the Nápověda pad and remote support.
inline const QString kMakerSite = QStringLiteral("https://www.morvane.cz");
inline const QString kRemoteSupportLink =
    QStringLiteral("https://download.teamviewer.com/download/TeamViewerQS_cs.exe");
// "Stažení programů": the SQL edition's page in SQL mode, else the current version's.
QString downloadPage(bool sql);

// activateform: a list window among the open ones.
struct OpenWindowInfo {
    QString name;
    bool isList = false;  // of the list window class
    QString source;       // p_source of a list
};
// For "faktury" and "objednavky" the index of the open list of that kind (both compared in
// lower case); for any other window the index of the open window of that name; -1: none.
int findActivateTarget(const QList<OpenWindowInfo>& open, const QString& window,
                       const QString& kind);

// "Export dat": what happens with the active window.
enum class ExportAction { RunListExport, ShowMessage, Nothing };
ExportAction exportAction(bool activeIsList, bool activeIsMainWindow);
inline const QString kTextExportNoList =
    QStringLiteral("Nejdříve je třeba otevřít seznam položek pro export...");

}  // namespace zelvar::shell
