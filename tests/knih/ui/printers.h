// Readable failure output for texts and numbers in the window tests.
#pragma once

#include <QString>
#include <QStringList>
#include <ostream>

#include "knih/core/decimal.h"

inline void PrintTo(const QString& s, std::ostream* os) { *os << '"' << s.toStdString() << '"'; }
inline void PrintTo(const QStringList& l, std::ostream* os) {
    *os << '{' << l.join(QStringLiteral("|")).toStdString() << '}';
}

namespace zelvar::knih {
inline void PrintTo(const Decimal& d, std::ostream* os) { *os << d.toString().toStdString(); }
}  // namespace zelvar::knih
