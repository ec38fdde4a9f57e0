// A condition checked against the tables it names, shared by the matcher and the SQL
// compiler so that both apply the same meaning: columns found (with their types), bounds
// converted to the column's type and put at its decimals exactly (a lower bound rounded up,
// an upper bound down, an `equals` the column cannot hold true for no row), open range ends
// dropped, `equals` with an empty value turned into `empty`, and the LIKE pattern of prefix,
// contains and wildcard built once (lower case, `!` escaping `!`, `%`, `_` and `[`).
#pragma once

#include <QString>
#include <vector>

#include "knih/conditions/condition.h"
#include "knih/data/error.h"
#include "knih/data/schema.h"

namespace zelvar::knih::conditions {

inline constexpr QChar kLikeEscape = u'!';

struct Resolved {
    ConditionOp op = ConditionOp::All;
    bool negated = false;
    ColumnDef column;                 // leaves
    Value from;                       // equals / range from; null = open
    Value to;                         // range to; null = open
    QString pattern;                  // prefix, contains, wildcard: the LIKE pattern
    const TableDef* table = nullptr;  // inSelect: the other table and its key column
    ColumnDef key;
    std::vector<Resolved> items;  // groups; inSelect: items[0] is the inner condition
};

Result<Resolved> resolve(const Condition& condition, const TableDef& table, const Schema& schema);

// The text in the case every engine compares LIKE patterns in.
QString foldCase(const QString& text);
// LIKE with `%`, `_` and the escape `!`, on texts already folded; by code point.
bool likeMatches(const QString& foldedText, const QString& pattern);

}  // namespace zelvar::knih::conditions
