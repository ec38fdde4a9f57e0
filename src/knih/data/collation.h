// Czech order of texts, the way Czech users expect a list sorted: "Ch" is one letter after "H";
// Č, Ř, Š, Ž are letters of their own after C, R, S, Z; the other accents (á, ď, é, ě, í, ň, ó,
// ť, ú, ů, ý) only decide between words that are otherwise equal; letter case does not count
// (like the server collations Czech_CI_AS). Blanks and punctuation sort before digits, digits
// before letters.
//
// It is registered as the collation "czech" on every SQLite connection. Changing the order
// changes how existing indexes must be built: the data update must then run REINDEX czech.
#pragma once

#include <QString>

struct sqlite3;

namespace zelvar::knih {

// <0, 0, >0.
int czechCompare(const QString& a, const QString& b);
int czechCompareUtf8(const char* a, int aLength, const char* b, int bLength);

// Registers "czech" on a SQLite connection; false when SQLite refused.
bool registerCzechCollation(sqlite3* handle);

inline const QString kCzechCollationName = QStringLiteral("czech");

// The SQL function unicode_lower(text): the text in lower case by Unicode rules (SQLite's own
// lower() changes only the letters A-Z), so that a case-insensitive LIKE folds "Č" and "č"
// alike on every engine. NULL stays NULL. Registered on every SQLite connection.
inline const QString kLowerFunctionName = QStringLiteral("unicode_lower");
bool registerTextFunctions(sqlite3* handle);

}  // namespace zelvar::knih
