// The company table of the SMS phone book.
#pragma once

#include "knih/data/schema.h"

namespace zelvar::knih {

inline const QString kSmsBookTable = QStringLiteral("smscisla");

// Adds `smscisla` (names with mobile numbers, company code-list file) to the schema.
void declareSmsTables(Schema& schema);

}  // namespace zelvar::knih
