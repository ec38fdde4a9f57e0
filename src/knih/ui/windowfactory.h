// The window registry: every window opens by its name with a mode and arguments, modal or not
// as the list/edit/picker convention and the window's table entry say, and a modal window gives
// back its result when it closes. A window not built yet opens as a stub naming it; an area
// registers its real class under the same name and the stub is gone.
#pragma once

#include <QHash>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <functional>

#include "knih/ui/fbase.h"
#include "knih/ui/logic/windowargs.h"
#include "knih/ui/logic/windowcatalog.h"

namespace zelvar::knih {

class WindowFactory {
public:
    // Creates the window (not yet started); the registry starts, shows and ends it.
    using Creator = std::function<FBase*(QWidget* parent)>;

    static WindowFactory& instance();

    // Registers the real window under its name (any letter case), replacing the stub.
    void registerWindow(const QString& name, Creator creator);
    // Puts the stub back (tests).
    void unregisterWindow(const QString& name);

    // A name the table holds or a window registered under it.
    bool isKnown(const QString& name) const;
    // A name the table holds whose window is not registered yet.
    bool isStub(const QString& name) const;
    QStringList stubNames() const;

    // The parent of windows opened without one: the main window.
    void setMainWindow(QWidget* window) { mainWindow_ = window; }

    // Opens the window. A refusal (the window's own test) gives `opened` false. A window that
    // works without showing itself gives its result at once; a modal one when it closes; a
    // non-modal one is left open and named in `window`. An unknown name is refused.
    WindowResult open(const QString& name, const WindowArgs& args = {}, QWidget* parent = nullptr);

private:
    WindowFactory() = default;

    QHash<QString, Creator> creators_;  // key: lower-case name
    QPointer<QWidget> mainWindow_;
};

}  // namespace zelvar::knih
