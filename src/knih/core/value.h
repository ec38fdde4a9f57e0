// A typed value as the program's tables, settings files and controls hold it: null, text (also
// memo), number (exact Decimal, integers too), date (empty-aware), date-time or logical.
#pragma once

#include <QDateTime>
#include <QString>
#include <variant>

#include "knih/core/date.h"
#include "knih/core/decimal.h"

namespace zelvar::knih {

using Value = std::variant<std::monostate, QString, Decimal, Date, QDateTime, bool>;

enum class ValueType { Null, Text, Number, Date, DateTime, Logical };

inline ValueType typeOf(const Value& v) { return static_cast<ValueType>(v.index()); }
inline bool isNull(const Value& v) { return v.index() == 0; }

inline QString textOf(const Value& v) {
    if (auto p = std::get_if<QString>(&v)) return *p;
    return {};
}
inline Decimal numberOf(const Value& v) {
    if (auto p = std::get_if<Decimal>(&v)) return *p;
    return {};
}
inline Date dateOf(const Value& v) {
    if (auto p = std::get_if<Date>(&v)) return *p;
    return {};
}
inline bool logicalOf(const Value& v) {
    if (auto p = std::get_if<bool>(&v)) return *p;
    return false;
}

// Nothing in it, as the desktop's EMPTY(): blank text, zero, empty date or date-time, false, null.
inline bool isEmptyValue(const Value& v) {
    if (auto s = std::get_if<QString>(&v)) return s->trimmed().isEmpty();
    if (auto d = std::get_if<Decimal>(&v)) return d->isZero();
    if (auto d = std::get_if<Date>(&v)) return d->isEmpty();
    if (auto t = std::get_if<QDateTime>(&v)) return !t->isValid();
    if (auto b = std::get_if<bool>(&v)) return !*b;
    return true;
}

}  // namespace zelvar::knih
