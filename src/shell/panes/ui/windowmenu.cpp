/*
 * Empties the menu bar it is given and returns a new, named menu that the bar owns.
 */
#include "shell/panes/ui/windowmenu.h"

#include <QMenu>
#include <QMenuBar>

namespace zelvar::shell::panes {

QMenu* windowMenu(QMenuBar& bar) {
    bar.clear();
    QMenu* pad = bar.addMenu(QStringLiteral("&Window"));
    pad->setObjectName(QStringLiteral("Window"));
    return pad;
}

}  // namespace zelvar::shell::panes
