/*
 * Turns the loosely typed arguments of an open call into one mode, tells how that mode behaves,
 * and writes modes and arguments back as text. Mode texts are trimmed and upper-cased before
 * comparison, and a first argument that names no mode means a plain opening unless INITULOZ
 * follows it.
 */
#include "knih/ui/logic/windowargs.h"

namespace zelvar::knih {

namespace {

bool isInitUloz(const WindowArg& a) {
    if (!a.isText()) return false;
    const QString t = a.text().trimmed().toUpper();
    return t == QLatin1String("INITULOZ") || t == QLatin1String("INITULOZ_VYSTAVIL");
}

}  // namespace

OpenMode openMode(const WindowArgs& args) {
    if (args.isEmpty()) return OpenMode::Plain;
    // Tested before the other modes, so a first argument such as "SELECT" does not hide "INITULOZ"
    // in second place.
    if (isInitUloz(args.at(0)) || (args.size() > 1 && isInitUloz(args.at(1))))
        return OpenMode::InitUloz;
    const WindowArg& first = args.at(0);
    if (typeOf(first.value) == ValueType::Logical) {
        // A logical first argument settles the mode here: after false, a second argument such as
        // "SELECT" is not read as a mode.
        return logicalOf(first.value) ? OpenMode::Select : OpenMode::Plain;
    }
    if (!first.isText()) return OpenMode::Plain;
    const QString t = first.text().trimmed().toUpper();
    // The two exact texts must come before the "SELECT_" prefix test, which would otherwise turn
    // both into Select.
    if (t == QLatin1String("SELECT_OBJECT")) return OpenMode::SelectObject;
    if (t == QLatin1String("SELECT_XML")) return OpenMode::SelectXml;
    if (t == QLatin1String("SELECT") || t.startsWith(QLatin1String("SELECT_")))
        return OpenMode::Select;
    if (t == QLatin1String("PRENOS")) return OpenMode::Prenos;
    if (t == QLatin1String("SEZNAM")) return OpenMode::Seznam;
    if (t == QLatin1String("PRIDAT")) return OpenMode::Pridat;
    if (t == QLatin1String("KOPIROVAT")) return OpenMode::Kopirovat;
    return OpenMode::Plain;
}

bool isPickerMode(OpenMode mode) {
    switch (mode) {
        case OpenMode::Select:
        case OpenMode::SelectObject:
        case OpenMode::SelectXml:
        case OpenMode::Prenos:
            return true;
        default:
            return false;
    }
}

bool isModalMode(OpenMode mode) {
    // InitUloz is not listed, so the answer for it is false, as for Plain.
    return isPickerMode(mode) || mode == OpenMode::Seznam || mode == OpenMode::Pridat ||
           mode == OpenMode::Kopirovat;
}

// Several texts share a mode, so the argument as given can't be recovered from it: "SELECT_ABC"
// comes back as "SELECT" and "INITULOZ_VYSTAVIL" as "INITULOZ".
QString openModeText(OpenMode mode) {
    switch (mode) {
        case OpenMode::Plain:
            return {};
        case OpenMode::Select:
            return QStringLiteral("SELECT");
        case OpenMode::SelectObject:
            return QStringLiteral("SELECT_OBJECT");
        case OpenMode::SelectXml:
            return QStringLiteral("SELECT_XML");
        case OpenMode::Prenos:
            return QStringLiteral("PRENOS");
        case OpenMode::Seznam:
            return QStringLiteral("SEZNAM");
        case OpenMode::Pridat:
            return QStringLiteral("pridat");
        case OpenMode::Kopirovat:
            return QStringLiteral("kopirovat");
        case OpenMode::InitUloz:
            return QStringLiteral("INITULOZ");
    }
    return {};
}

QString argumentText(const WindowArg& arg) {
    // An object takes precedence over the value. The QPointer becomes null once the object is
    // destroyed, and the value is then described instead.
    if (arg.object) {
        const QString n = arg.object->objectName();
        // An object without a name is shown by its class name, so the text is not left blank.
        return n.isEmpty() ? QString::fromLatin1(arg.object->metaObject()->className()) : n;
    }
    switch (typeOf(arg.value)) {
        case ValueType::Null:
            return QStringLiteral("null");
        case ValueType::Text:
            return QLatin1Char('"') + textOf(arg.value) + QLatin1Char('"');
        case ValueType::Number:
            return numberOf(arg.value).toString();
        case ValueType::Date: {
            const Date d = dateOf(arg.value);
            return d.isEmpty() ? QStringLiteral("{}") : d.toText();
        }
        case ValueType::DateTime:
            return std::get<QDateTime>(arg.value).toString(QStringLiteral("dd.MM.yyyy hh:mm:ss"));
        case ValueType::Logical:
            return logicalOf(arg.value) ? QStringLiteral("true") : QStringLiteral("false");
    }
    return {};
}

QString argumentsText(const WindowArgs& args) {
    QStringList parts;
    for (const WindowArg& a : args) parts << argumentText(a);
    return parts.join(QStringLiteral(", "));
}

}  // namespace zelvar::knih
