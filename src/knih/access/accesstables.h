// The company tables of users and their rights (`pristupy`), the audit log (`akce`) and the
// change log (`zmeny`), the access levels and how a right is stored: one character whose
// Windows-1250 code gives the level.
#pragma once

#include <QString>

#include "knih/data/schema.h"

namespace zelvar::knih {

// Adds the three tables to `schema` (the program's: appSchema()).
void declareAccessTables(Schema& schema);

// Access levels, the results of `useraccess`.
inline const QString kLevelPlny = QStringLiteral("plny");
inline const QString kLevelBezmodifikace = QStringLiteral("bezmodifikace");
inline const QString kLevelBezopravy = QStringLiteral("bezopravy");
inline const QString kLevelBeztisku = QStringLiteral("beztisku");
inline const QString kLevelJenzauctovani = QStringLiteral("jenzauctovani");
inline const QString kLevelZadny = QStringLiteral("zadny");

// Codes of the levels; any other code (0 for a right not set, 252) is no access.
namespace rightcode {
constexpr int kPlny = 255;
constexpr int kBezmodifikace = 254;
constexpr int kBezopravy = 253;
constexpr int kBeztisku = 251;
constexpr int kJenzauctovani = 250;
constexpr int kZadny = 0;
}  // namespace rightcode

// The level of a code.
QString levelOfCode(int code);
// The code of a stored right: the Windows-1250 code of its first character, 0 when empty.
int rightCode(const QString& stored);
// The stored right of a code (0 to 255).
QString rightCharacter(int code);

}  // namespace zelvar::knih
