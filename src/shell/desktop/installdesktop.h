// The one call the program makes to give its main window the navigation tree, the tile desktop,
// the toolbar and the quit protocol: the window's company opening builds the tree and the
// desktop, its first activation shows the toolbar, and its quit requests run the protocol.
#pragma once

#include "shell/desktop/desktopshell.h"
#include "shell/desktop/qvrtoolapp.h"
#include "shell/zelvarwindow.h"

namespace zelvar::shell::desktop {

inline DesktopShell* installDesktop(ZelvarWindow& window) {
    auto* shell = new DesktopShell(window, window.treeHost(), window.desktopHost());
    shell->toolbar()->hide();
    ZelvarWindow* w = &window;
    ZelvarHooks& h = window.hooks();
    h.company.defstrom = [shell, w] {
        shell->p_ostrevpath = w->outside.p_ostrevpath;
        shell->p_pkkbpath = w->outside.p_pkkbpath;
        shell->defstrom(QStringLiteral("define"));
        w->p_nodekey = shell->strom().p_nodekey();
    };
    h.company.defplocha = [shell, w] {
        // The window empties p_plochaakt when the same desktop must be built again.
        if (w->p_plochaakt.isEmpty()) shell->plocha().invalidate();
        shell->plocha().p_plocha = w->p_plocha;
        shell->defplocha();
    };
    shell->onDesktopBuilt = [shell, w] {
        w->p_plocha = shell->plocha().p_plocha;
        w->p_plochaakt = shell->plocha().p_plochaakt;
    };
    shell->dravuneSource = [w] { return w->p_dravuneparametry; };
    h.quit = [shell](bool nomessage) { shell->quit().cmdkonec(nomessage); };
    h.createToolbar = [shell] { shell->toolbar()->show(); };
    return shell;
}

}  // namespace zelvar::shell::desktop
