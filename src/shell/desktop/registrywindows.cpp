/*
 * Finds, raises and opens windows for the desktop code by asking the framework's list of open
 * windows and its window factory; nothing is stored here. Lists that share one window name are
 * matched by their book as well.
 */
#include "shell/desktop/registrywindows.h"

#include "knih/forms/fgrid.h"
#include "knih/ui/fbase.h"
#include "knih/ui/windowfactory.h"

namespace zelvar::shell::desktop {

namespace {

// Raising changes only the stacking order; activating is what asks for the keyboard focus.
void front(knih::FBase* w) {
    w->show();
    w->raise();
    w->activateWindow();
}

}  // namespace

bool RegistryDesktopWindows::isOpen(const QString& name) const {
    return knih::FBase::findOpen(name) != nullptr;
}

bool RegistryDesktopWindows::bringToFront(const QString& name) {
    knih::FBase* w = knih::FBase::findOpen(name);
    if (!w) return false;
    front(w);
    return true;
}

// A built list answers with its own source. A stub answers with its second opening argument:
// {false, "fakvyst"} gives "fakvyst". Orders carry a different word there, so "prijate" becomes
// "objprij" and anything else counts as "objvyst".
QString RegistryDesktopWindows::listSource(const knih::FBase& window) {
    if (const auto* grid = qobject_cast<const knih::FGrid*>(&window))
        if (!grid->p_source.trimmed().isEmpty()) return grid->p_source.trimmed().toLower();
    // A list not built yet: the book it was opened with.
    const QString book = window.request().arg(1).trimmed().toLower();
    if (window.windowName().compare(QLatin1String("objednavky"), Qt::CaseInsensitive) == 0)
        return book == QLatin1String("prijate") ? QStringLiteral("objprij")
                                                : QStringLiteral("objvyst");
    return book;
}

// Both books are compared in lower case, so a caller may pass "FakVyst". Hidden windows are passed
// over, and the first match wins.
bool RegistryDesktopWindows::bringListToFront(const QString& name, const QString& source) {
    for (knih::FBase* w : knih::FBase::openWindows()) {
        if (w->windowName().compare(name, Qt::CaseInsensitive) != 0 || !w->isVisible()) continue;
        if (listSource(*w) != source.trimmed().toLower()) continue;
        front(w);
        return true;
    }
    return false;
}

knih::WindowResult RegistryDesktopWindows::open(const QString& name, const knih::WindowArgs& args) {
    return knih::WindowFactory::instance().open(name, args);
}

}  // namespace zelvar::shell::desktop
