// A condition evaluated in memory on the current row of a cursor, with the same meaning as its
// SQL form (condition.h): Czech order for texts, exact Decimal and Date comparisons, empty
// dates as the data layer reads them (empty in the program whatever the engine stores).
//
//   auto m = ConditionMatcher::create(c, fa.table(), openOther);
//   if (!m) return m.error();
//   fa.locate([&](const Cursor& row) { return m.value().matches(row); });
//
// The cursor's own buffered changes count (the SQL form sees the stored rows). A sub-select
// reads its table once, when the matcher is made, through `TableSource`.
#pragma once

#include <functional>
#include <memory>

#include "knih/conditions/condition.h"
#include "knih/data/cursor.h"
#include "knih/data/error.h"
#include "knih/data/schema.h"

namespace zelvar::knih {

class ConditionMatcher {
public:
    // A cursor over another table, read from its first row to its end: give one of the
    // matcher's own (DataSet::use under a spare alias), not a window's current cursor.
    using TableSource = std::function<Result<Cursor*>(const QString& table)>;

    ConditionMatcher();  // no condition: every row matches
    // Fails for an unknown table or field, a value of another type than its field, a
    // sub-select without a source or one whose table cannot be read.
    static Result<ConditionMatcher> create(const Condition& condition, const TableDef& table,
                                           const TableSource& source = {},
                                           const Schema& schema = appSchema());

    bool matches(const Cursor& row) const;

    struct Node;

private:
    std::shared_ptr<const Node> root_;
};

// One row, one condition without sub-selects (for a single check; a matcher for a loop).
Result<bool> matches(const Condition& condition, const Cursor& row,
                     const Schema& schema = appSchema());

}  // namespace zelvar::knih
