// Grid layout memory of a window (`restoregrid`, `savegrid`, see logic/gridlayout.h) over its
// widgets: the window's size and its grid `Grid1` (or, without one, its grid control), with
// the layout file among the window's workstation settings files and the initial layout in its
// `p_initproperties`. List windows call restoregrid when they open, after their grid has its
// columns, and savegrid when they close.
#pragma once

#include <QString>

class QTableView;

namespace zelvar::knih {

class FBase;

// The window's grid: the table view `Grid1`, else its first table view; null without one.
QTableView* layoutGrid(FBase& window);

void restoregrid(FBase& window, const QString& name = {}, const QString& mode = {});
// A layout file that cannot be written is reported ("Nastavení sloupců seznamu se nepodařilo
// uložit: ..."); the window closes all the same.
void savegrid(FBase& window, const QString& mode = {});

}  // namespace zelvar::knih
