/*
 * Opens windows by name: open takes the registered creator, or else a stub when only the catalog
 * holds the name, starts the window, and then runs it modally or leaves it shown. A creator must
 * be registered before the opening it should serve, and registering the name again replaces the
 * earlier one.
 */
#include "knih/ui/windowfactory.h"

#include <QDebug>

#include "knih/ui/stubwindow.h"

namespace zelvar::knih {

WindowFactory& WindowFactory::instance() {
    static WindowFactory factory;
    return factory;
}

void WindowFactory::registerWindow(const QString& name, Creator creator) {
    creators_.insert(name.toLower(), std::move(creator));
}

void WindowFactory::unregisterWindow(const QString& name) { creators_.remove(name.toLower()); }

bool WindowFactory::isKnown(const QString& name) const {
    return creators_.contains(name.toLower()) || findWindowEntry(name) != nullptr;
}

bool WindowFactory::isStub(const QString& name) const {
    return findWindowEntry(name) != nullptr && !creators_.contains(name.toLower());
}

QStringList WindowFactory::stubNames() const {
    QStringList out;
    for (const WindowEntry& e : windowCatalog())
        if (!creators_.contains(e.name.toLower())) out << e.name;
    return out;
}

WindowResult WindowFactory::open(const QString& name, const WindowArgs& args, QWidget* parent) {
    const WindowEntry* entry = findWindowEntry(name);
    const auto creator = creators_.constFind(name.toLower());
    // With no main window set, or after it is destroyed, the parent stays null.
    if (!parent) parent = mainWindow_;
    FBase* window = nullptr;
    if (creator != creators_.constEnd())
        window = (*creator)(parent);
    else if (entry)
        window = new StubWindow(*entry, parent);
    if (!window) {
        qWarning("zelvar: no window is registered under the name \"%s\"", qUtf8Printable(name));
        return {};
    }

    WindowRequest request{entry ? entry->name : name, args, openMode(args)};
    // start may destroy the window; the guarded pointer is then null, so the delete does nothing
    // and the test below does not touch a dead object.
    QPointer<FBase> w(window);
    if (!window->start(request)) {
        delete w.data();
        return {};
    }
    // Worked without showing itself (INITULOZ and the like).
    if (!w || w->released()) {
        WindowResult out = w ? w->result() : WindowResult{};
        out.opened = true;
        out.window = nullptr;
        return out;
    }
    // The catalog entry decides for the mode; a window registered without an entry goes by the
    // mode alone.
    const bool modal = entry ? entry->modalFor(request.mode) : isModalMode(request.mode);
    if (modal) return w->exec();
    w->show();
    w->raise();
    w->activateWindow();
    WindowResult out = w->result();
    out.opened = true;
    out.window = w.data();
    return out;
}

}  // namespace zelvar::knih
