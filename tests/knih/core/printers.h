// Readable failure output for the core types in assertions.
#pragma once

#include <QString>
#include <ostream>

#include "knih/core/decimal.h"

inline void PrintTo(const QString& s, std::ostream* os) { *os << '"' << s.toStdString() << '"'; }

namespace zelvar::knih {
inline void PrintTo(const Decimal& d, std::ostream* os) { *os << d.toString().toStdString(); }
}  // namespace zelvar::knih
