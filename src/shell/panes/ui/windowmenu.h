// The menu definition `window`: the menu bar's pads replaced by the single pad "Window" (Alt+W)
// without items.
#pragma once

class QMenu;
class QMenuBar;

namespace zelvar::shell::panes {

QMenu* windowMenu(QMenuBar& bar);

}  // namespace zelvar::shell::panes
