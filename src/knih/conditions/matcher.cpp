/*
 * Evaluates a condition tree against a cursor's current row in memory. ConditionMatcher::create
 * resolves the condition against the table and schema, then build copies the result into a tree of
 * Nodes, reading the other table of each inSelect once and keeping its keys sorted. After that,
 * matches only walks the tree: evaluate handles groups and negation, and leaf compares one column.
 * Both the key sort and the leaf tests go through compareValues, which keeps the lookup consistent
 * with equality.
 */
#include "knih/conditions/matcher.h"

#include <algorithm>

#include "knih/conditions/resolved.h"
#include "knih/data/collation.h"

namespace zelvar::knih {

using conditions::Resolved;

// One condition with its column definition and bounds already resolved, so matching a row needs no
// schema lookup. `items` is filled for groups only; an inSelect keeps `keys` instead of its inner
// condition.
struct ConditionMatcher::Node {
    ConditionOp op = ConditionOp::All;
    bool negated = false;
    ColumnDef column;
    Value from;
    Value to;
    QString pattern;
    std::vector<Node> items;
    std::vector<Value> keys;  // inSelect: the key values, sorted by `column`'s comparison
};

namespace {

using Node = ConditionMatcher::Node;

// Declared ahead because build already evaluates inner conditions while it collects keys.
bool evaluate(const Node& n, const Cursor& row);

bool isDateColumn(const ColumnDef& c) {
    return c.type == ColumnType::Date || c.type == ColumnType::DateTime;
}

bool isEmptyValue(const ColumnDef& c, const Value& v) {
    switch (c.type) {
        case ColumnType::Char:
        case ColumnType::Memo:
            return textOf(v).isEmpty();
        case ColumnType::Numeric:
        case ColumnType::Integer:
            return numberOf(v).isZero();
        case ColumnType::Logical:
            return !logicalOf(v);
        case ColumnType::Date:
            return dateOf(v).isEmpty();
        case ColumnType::DateTime: {
            const auto* t = std::get_if<QDateTime>(&v);
            // A value that holds no date-time at all counts as empty, just like an invalid one.
            return !t || !t->isValid();
        }
    }
    return true;
}

template <class T>
int order(const T& a, const T& b) {
    // Needs only operator<, so one helper serves numbers, dates and the logicals cast to 0 and 1.
    return a < b ? -1 : (b < a ? 1 : 0);
}

// <0, 0, >0 as the engines compare values of the column.
int compareValues(const ColumnDef& c, const Value& a, const Value& b) {
    switch (c.type) {
        case ColumnType::Char:
        case ColumnType::Memo:
            return czechCompare(textOf(a), textOf(b));
        case ColumnType::Numeric:
        case ColumnType::Integer:
            return order(numberOf(a), numberOf(b));
        case ColumnType::Logical:
            return order(int(logicalOf(a)), int(logicalOf(b)));
        case ColumnType::Date:
            return order(dateOf(a), dateOf(b));
        case ColumnType::DateTime: {
            const auto* x = std::get_if<QDateTime>(&a);
            const auto* y = std::get_if<QDateTime>(&b);
            return order(x ? *x : QDateTime(), y ? *y : QDateTime());
        }
    }
    return 0;
}

// Builds the tree depth first and stops at the first error, so a caller gets either a complete
// tree or none.
Result<Node> build(const Resolved& r, const ConditionMatcher::TableSource& source) {
    Node n;
    n.op = r.op;
    n.negated = r.negated;
    n.column = r.column;
    n.from = r.from;
    n.to = r.to;
    n.pattern = r.pattern;
    if (r.op == ConditionOp::All || r.op == ConditionOp::Any) {
        for (const Resolved& item : r.items) {
            auto sub = build(item, source);
            if (!sub) return sub.error();
            n.items.push_back(std::move(sub.value()));
        }
        return n;
    }
    if (r.op != ConditionOp::InSelect) return n;

    if (!source)
        return DbError::failed(QStringLiteral("Podmínka nad tabulkou ") + r.table->name() +
                               QStringLiteral(" nemá zdroj dat"));
    // The inner condition is built before this table is opened, so a nested inSelect has finished
    // reading its own table by the time this scan starts.
    auto inner = build(r.items.front(), source);
    if (!inner) return inner.error();
    auto opened = source(r.table->name());
    if (!opened) return opened.error();
    Cursor* other = opened.value();
    if (!other) return DbError::notFound(QStringLiteral("Tabulka nenalezena: ") + r.table->name());
    const Node& where = inner.value();
    // The scan moves the source's cursor through the whole table. The keys are a snapshot: rows
    // changed later do not affect a matcher already built.
    for (bool ok = other->first(); ok && !other->atEnd(); ok = other->next()) {
        if (!evaluate(where, *other)) continue;
        const Value key = other->value(r.key.name);
        // Only empty date keys are dropped. An empty text or a 0 stays among the keys and can
        // match a row holding the same.
        if (isDateColumn(r.key) && isEmptyValue(r.key, key)) continue;
        n.keys.push_back(key);
    }
    // The loop also ends when reading fails; without this check a partial key list would pass for
    // the full one.
    if (other->lastError()) return other->lastError();
    const ColumnDef& c = r.column;
    // Sorted by the tested column's comparison, not the key column's, because the binary search in
    // leaf uses that same order. Duplicate keys are kept and do no harm to a membership test.
    std::sort(n.keys.begin(), n.keys.end(),
              [&c](const Value& a, const Value& b) { return compareValues(c, a, b) < 0; });
    return n;
}

bool leaf(const Node& n, const Cursor& row) {
    const ColumnDef& c = n.column;
    const Value v = row.value(c.name);
    switch (n.op) {
        case ConditionOp::Equals:
            // An empty date is unequal to everything here, so the negated condition holds for such
            // a row.
            if (isDateColumn(c) && isEmptyValue(c, v)) return false;
            return compareValues(c, n.from, v) == 0;
        case ConditionOp::Range:
            // With both ends open even an empty date passes, so this test must precede the next
            // one.
            if (isNull(n.from) && isNull(n.to)) return true;
            if (isDateColumn(c) && isEmptyValue(c, v)) return false;
            // Both ends are inclusive. For 10 to 20, a value of 20 compares as 0 with the upper
            // end and passes, while 21 gives 1 and fails; a range from 20 to 10 admits nothing.
            if (!isNull(n.from) && compareValues(c, n.from, v) > 0) return false;
            if (!isNull(n.to) && compareValues(c, v, n.to) > 0) return false;
            return true;
        case ConditionOp::Prefix:
        case ConditionOp::Contains:
        case ConditionOp::Wildcard:
            // Prefix, contains and wildcard share one test, as the difference between them lies in
            // the pattern. Only the row's text is folded here; the pattern is used as resolved.
            return conditions::likeMatches(conditions::foldCase(textOf(v)), n.pattern);
        case ConditionOp::Empty:
            return isEmptyValue(c, v);
        case ConditionOp::NotEmpty:
            return !isEmptyValue(c, v);
        case ConditionOp::InSelect:
            if (isDateColumn(c) && isEmptyValue(c, v)) return false;
            return std::binary_search(
                n.keys.begin(), n.keys.end(), v,
                [&c](const Value& a, const Value& b) { return compareValues(c, a, b) < 0; });
        case ConditionOp::All:
        case ConditionOp::Any:
            break;
    }
    return false;
}

bool evaluate(const Node& n, const Cursor& row) {
    bool result;
    if (n.op == ConditionOp::All) {
        // Stops at the first item that fails. An empty group gives true here and false in the "or"
        // branch below.
        result = std::all_of(n.items.begin(), n.items.end(),
                             [&row](const Node& item) { return evaluate(item, row); });
    } else if (n.op == ConditionOp::Any) {
        result = std::any_of(n.items.begin(), n.items.end(),
                             [&row](const Node& item) { return evaluate(item, row); });
    } else {
        result = leaf(n, row);
    }
    // Applied last, to groups and leaves alike: a negated range of 10 to 20 admits 21, and a
    // negated empty "and" group admits no row.
    return n.negated ? !result : result;
}

}  // namespace

// The default Node is an empty "and" group, so a matcher without a condition accepts every row.
ConditionMatcher::ConditionMatcher() : root_(std::make_shared<Node>()) {}

Result<ConditionMatcher> ConditionMatcher::create(const Condition& condition, const TableDef& table,
                                                  const TableSource& source, const Schema& schema) {
    ConditionMatcher m;
    // Returns before resolving, so "no condition" cannot fail on the table or schema.
    if (condition.isNone()) return m;
    auto resolved = conditions::resolve(condition, table, schema);
    if (!resolved) return resolved.error();
    auto root = build(resolved.value(), source);
    if (!root) return root.error();
    m.root_ = std::make_shared<const Node>(std::move(root.value()));
    return m;
}

bool ConditionMatcher::matches(const Cursor& row) const { return evaluate(*root_, row); }

Result<bool> matches(const Condition& condition, const Cursor& row, const Schema& schema) {
    // Passes no table source, so a condition containing inSelect ends in an error. The tree is
    // rebuilt on each call; for many rows, create one ConditionMatcher and reuse it.
    auto m = ConditionMatcher::create(condition, row.table(), {}, schema);
    if (!m) return m.error();
    return m.value().matches(row);
}

}  // namespace zelvar::knih
