/*
 * Keeps process-wide quit and help callbacks, the F1 topic and a closable flag; runQuitProtocol
 * and pressF1 do nothing until their callback is set, and pressF1 passes on the topic bound last.
 */
#include "knih/ui/windowhooks.h"

namespace zelvar::knih {

namespace {

struct Hooks {
    QuitHook quit;
    HelpHook help;
    QString topic;
    bool mainClosable = true;
};

Hooks& hooks() {
    // Built on the first call, so it is ready even for callers during static initialization.
    static Hooks h;
    return h;
}

}  // namespace

void setQuitHook(QuitHook hook) { hooks().quit = std::move(hook); }
void setHelpHook(HelpHook hook) { hooks().help = std::move(hook); }

void setMainWindowClosable(bool closable) { hooks().mainClosable = closable; }
bool mainWindowClosable() { return hooks().mainClosable; }

void runQuitProtocol() {
    if (hooks().quit) hooks().quit();
}

void bindF1(const QString& topic) { hooks().topic = topic; }
QString boundF1Topic() { return hooks().topic; }

void pressF1() {
    if (hooks().help) hooks().help(hooks().topic);
}

}  // namespace zelvar::knih
