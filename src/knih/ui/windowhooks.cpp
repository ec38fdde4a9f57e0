#include "knih/ui/windowhooks.h"

namespace zelvar::knih {

namespace {

struct Hooks {
    QuitHook quit;
    HelpHook help;
    QString topic;
};

Hooks& hooks() {
    static Hooks h;
    return h;
}

}  // namespace

void setQuitHook(QuitHook hook) { hooks().quit = std::move(hook); }
void setHelpHook(HelpHook hook) { hooks().help = std::move(hook); }

void runQuitProtocol() {
    if (hooks().quit) hooks().quit();
}

void bindF1(const QString& topic) { hooks().topic = topic; }
QString boundF1Topic() { return hooks().topic; }

void pressF1() {
    if (hooks().help) hooks().help(hooks().topic);
}

}  // namespace zelvar::knih
