// The context menu `shortmenu` as a QMenu (rules in shortmenulogic.h): built afresh at each
// right click on a grid, a shape, a container or a list window, at the mouse position, over
// the framework window the click came from. `installShortMenu` puts it behind the right-click
// hooks of the controls and of the grid.
//
// The menu calls the window's own operations by name (`export`, `sumagrid`, `xmlexportdoklad`,
// `restoregrid`, `vlozitpolozky`, `ostatni_exportonline`, `ostatni_exportjadro`; slots or
// invokable members of the window) and opens the outside modules (`ImportSystemy`,
// `ExportSQLDotaz`, `SQLFilterGrid`, `ExportISDOC`, `ImportOnline`, `PrenosnyTerminal`) and
// `sqlfiltr` through the window registry, relying on nothing coming back. Nothing from the
// data folder is ever run: "Uživatelský modul" only opens `ExportSQLDotaz` with the window's
// name.
#pragma once

#include <QPoint>
#include <QString>
#include <functional>

#include "knih/menus/shortmenulogic.h"

class QAction;
class QMenu;
class QWidget;

namespace zelvar::knih {

class FBase;

// Process state the menu reads that has no home in appState yet.
struct ShortMenuGlobals {
    int g_prenosnyterminalstanic = 0;  // portable data terminals in use
    QString p_dravuneparametry;        // the main window's cloud data core setting
};
ShortMenuGlobals& shortMenuGlobals();

// The framework window a click in `from` belongs to (`from` itself or up its parent chain).
FBase* shortMenuWindow(QWidget* from);
// The active window as the menu's rules see it.
ShortMenuContext shortMenuContext(QWidget* from);

// The menu over `from` (the caller owns it); each action runs its item.
QMenu* buildShortMenu(QWidget* from, const QPoint& globalPos);
// Builds the menu and shows it at `globalPos` until an item is chosen or it is dismissed.
void openShortMenu(QWidget* from, const QPoint& globalPos);

// How a menu is shown (the submenu of item 5 too): QMenu::exec by default; tests record.
using ShortMenuRunner = std::function<QAction*(QMenu& menu, const QPoint& globalPos)>;
void setShortMenuRunner(ShortMenuRunner runner);

// Installs `openShortMenu` behind the right click of shapes, containers and grids.
void installShortMenu();

}  // namespace zelvar::knih
