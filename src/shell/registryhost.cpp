/*
 * Opens registered windows by name and brings open ones forward, translating between the shell's
 * QVariant values and the registry's own argument and result types. Failure is told in the
 * returned result, as a Czech message or as false.
 */
#include "shell/registryhost.h"

#include "knih/ui/fbase.h"
#include "knih/ui/windowfactory.h"

namespace zelvar::shell {

namespace {

// An object must be stored as a plain QObject*: a QVariant holding a derived pointer type has
// another type id and ends in the text case.
knih::WindowArg toArg(const QVariant& v) {
    switch (v.typeId()) {
        case QMetaType::Bool:
            return knih::WindowArg(v.toBool());
        case QMetaType::Int:
        case QMetaType::LongLong:
            return knih::WindowArg(static_cast<int>(v.toLongLong()));
        case QMetaType::QObjectStar:
            return knih::WindowArg(v.value<QObject*>());
        default:
            return knih::WindowArg(v.toString());
    }
}

}  // namespace

OpenResult RegistryWindowHost::openWindow(const QString& name, const QVariantList& arguments) {
    knih::WindowFactory& factory = knih::WindowFactory::instance();
    if (!factory.isKnown(name)) return {false, {}, QStringLiteral("okno %1 neexistuje").arg(name)};
    knih::WindowArgs args;
    for (const QVariant& a : arguments) args << toArg(a);
    const knih::WindowResult r = factory.open(name, args);
    if (!r.opened) return {false, {}, QStringLiteral("okno %1 se neotevřelo").arg(name)};
    // Stays an invalid QVariant when the window's result is none of the three types below; a
    // decimal goes out as text, not as a floating-point number.
    QVariant value;
    if (const auto* text = std::get_if<QString>(&r.value))
        value = *text;
    else if (const auto* logical = std::get_if<bool>(&r.value))
        value = *logical;
    else if (const auto* number = std::get_if<knih::Decimal>(&r.value))
        value = number->toString();
    return {true, value, {}};
}

bool RegistryWindowHost::bringToFront(const QString& name) {
    knih::FBase* window = knih::FBase::findOpen(name);
    if (!window) return false;
    window->show();
    window->raise();
    window->activateWindow();
    return true;
}

}  // namespace zelvar::shell
