// How a window is opened and what it gives back: the arguments (values, texts or an object such
// as a grid or a status object), the mode the list/edit/picker convention reads from them, and
// the result of a modal window.
#pragma once

#include <QList>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <QVariantMap>

#include "knih/core/value.h"

namespace zelvar::knih {

// One argument: a value, or an object the caller hands over (a grid, a window, a status object).
struct WindowArg {
    Value value;
    QPointer<QObject> object;

    WindowArg() = default;
    WindowArg(const Value& v) : value(v) {}
    WindowArg(const QString& text) : value(text) {}
    WindowArg(const char* text) : value(QString::fromUtf8(text)) {}
    WindowArg(bool logical) : value(logical) {}
    WindowArg(int number) : value(Decimal(number)) {}
    WindowArg(const Decimal& number) : value(number) {}
    WindowArg(const Date& date) : value(date) {}
    WindowArg(QObject* o) : object(o) {}

    bool isText() const { return typeOf(value) == ValueType::Text; }
    QString text() const { return textOf(value); }
};

using WindowArgs = QList<WindowArg>;

// The modes of the list/edit/picker convention.
enum class OpenMode {
    Plain,         // no mode: a list is non-modal
    Select,        // true or "SELECT": modal picker returning the key ("" when cancelled)
    SelectObject,  // "SELECT_OBJECT": the picked row as an object
    SelectXml,     // "SELECT_XML": the picked row as XML
    Prenos,        // "PRENOS": the marked keys
    Seznam,        // "SEZNAM": modal list limited by the condition passed with it
    Pridat,        // "pridat": edit window adds a record
    Kopirovat,     // "kopirovat": edit window copies the current record
    InitUloz,      // "INITULOZ" / "INITULOZ_VYSTAVIL": parameters saved without showing
};

// Reads the mode from the first argument; "INITULOZ" also counts as the second argument
// (windows serving several document kinds take the kind first). Texts compare in any case;
// another "SELECT_..." text is a picker of the window's own kind.
OpenMode openMode(const WindowArgs& args);
// Modes in which a window is modal whatever its default.
bool isModalMode(OpenMode mode);
bool isPickerMode(OpenMode mode);
// "SELECT", "pridat", ...; empty for Plain.
QString openModeText(OpenMode mode);

// An argument as a person reads it: "\"FakVyst\"", "true", "12.5", "15.01.2024", "null", or the
// object's name.
QString argumentText(const WindowArg& arg);
QString argumentsText(const WindowArgs& args);

struct WindowRequest {
    QString name;  // the window's name in the registry
    WindowArgs args;
    OpenMode mode = OpenMode::Plain;

    QString arg(int i) const { return i < args.size() ? args.at(i).text() : QString(); }
};

// What a window gives back when it closes.
struct WindowResult {
    bool opened = false;       // false: the window refused to open
    Value value;               // the picked key, the entered value, false when cancelled ...
    QVariantMap object;        // SELECT_OBJECT: the row's fields
    QStringList marked;        // PRENOS: the marked keys
    QPointer<QObject> window;  // a non-modal window still open
};

}  // namespace zelvar::knih
