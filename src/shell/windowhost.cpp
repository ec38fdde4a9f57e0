/*
 * Holds the process's one window host, which answers that no window is available until a real host
 * is set.
 */
#include "shell/windowhost.h"

namespace zelvar::shell {

namespace {

class NoWindows : public WindowHost {
public:
    OpenResult openWindow(const QString& name, const QVariantList&) override {
        return {false, {}, QStringLiteral("okno %1 není k dispozici").arg(name)};
    }
    bool bringToFront(const QString&) override { return false; }
};

std::shared_ptr<WindowHost>& current() {
    static std::shared_ptr<WindowHost> host = std::make_shared<NoWindows>();
    return host;
}

}  // namespace

WindowHost& windowHost() { return *current(); }

// Null puts the empty host back, so windowHost always has an object to return. The previous host
// is released here, so references to it should not be kept.
void setWindowHost(std::shared_ptr<WindowHost> host) {
    current() = host ? std::move(host) : std::make_shared<NoWindows>();
}

}  // namespace zelvar::shell
