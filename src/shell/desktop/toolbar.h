// The main toolbar `qvrtoolapp`: its fifteen buttons (caption, picture of bitm\toolbar,
// tooltip, and the three shown only for some companies) and what each does: re-activate or
// open a window, a new search window on every click, the favourites desktop, the calculator,
// the maker's web and mail, the help, and the quit protocol behind `CmdKonec`.
#pragma once

#include <QString>
#include <functional>
#include <vector>

#include "shell/desktop/desktopcontext.h"

namespace zelvar::shell::desktop {

enum class ButtonShown {
    Always,
    Crm,    // the company uses agenda C
    Ukoly,  // the tasks module: agenda 1
    EShop,  // agenda 9
};

struct ToolbarButton {
    QString name;  // CmdFirma, Command1, ...
    QString caption;
    QString picture;  // file name without extension in bitm\toolbar
    QString tooltip;
    ButtonShown shown = ButtonShown::Always;
};

const std::vector<ToolbarButton>& toolbarButtons();
const ToolbarButton* findButton(const QString& name);
bool buttonShown(const ToolbarButton& button, const CompanyContext& company);

inline const QString kProgramHelpTopic = QStringLiteral("Aplikace ZELVAR");

class ToolbarActions {
public:
    struct Hooks {
        DesktopHooks desktop;
        std::function<void()> oblibene;            // p_plocha = oblibene and build it
        std::function<void(bool nomessage)> quit;  // the quit protocol
        // oapp.ostatni_emwww(kind, address, whose); unset: the application object's.
        std::function<void(const QString&, const QString&, const QString&)> emwww;
    };

    ToolbarActions(DesktopWindows& windows, Hooks hooks);

    // The button's Click.
    void click(const QString& button);

private:
    void reactivateOrOpen(const QString& window, const knih::WindowArgs& args = {});
    void emwww(const QString& kind, const QString& address, const QString& whose);

    DesktopWindows& windows_;
    Hooks hooks_;
};

}  // namespace zelvar::shell::desktop
