// Readable failure output for texts, numbers, dates and values in the control tests.
#pragma once

#include <QString>
#include <QStringList>
#include <ostream>

#include "knih/core/value.h"

inline void PrintTo(const QString& s, std::ostream* os) { *os << '"' << s.toStdString() << '"'; }
inline void PrintTo(const QStringList& l, std::ostream* os) {
    *os << '{' << l.join(QStringLiteral("|")).toStdString() << '}';
}

namespace zelvar::knih {
inline void PrintTo(const Decimal& d, std::ostream* os) { *os << d.toString().toStdString(); }
inline void PrintTo(const Date& d, std::ostream* os) {
    *os << (d.isEmpty() ? std::string("(empty date)") : d.toText().toStdString());
}
}  // namespace zelvar::knih
