// What the shell needs of the window registry: opening a window by its system name with the
// caller's arguments, and bringing an open window to the front. The window library installs
// its registry here; until then windows cannot be opened and nothing comes to the front.
#pragma once

#include <QString>
#include <QVariant>
#include <QVariantList>
#include <memory>
#include <optional>

namespace zelvar::shell {

// The result of opening a window: what a modal window returned, or why it did not open.
struct OpenResult {
    bool opened = false;
    QVariant value;
    QString error;
};

class WindowHost {
public:
    virtual ~WindowHost() = default;
    virtual OpenResult openWindow(const QString& name, const QVariantList& arguments) = 0;
    // True when a window of that name is open and was brought to the front.
    virtual bool bringToFront(const QString& name) = 0;
};

WindowHost& windowHost();
// Installs the registry; null puts the empty one back.
void setWindowHost(std::shared_ptr<WindowHost> host);

}  // namespace zelvar::shell
