// Conditions as data: what a list shows (`selfilter`, `selrelation`), what a picker in "SEZNAM"
// mode is limited by and what a filter window or a print passes on is one structured value, a
// tree of conditions on named columns with their bound values:
//
//   Condition::all({Condition::range("dat_vyst", Date(2024, 1, 1), Date(2024, 1, 31)),
//                   Condition::contains("nazev", "novák").negated(),
//                   Condition::inSelect("ico", "adresy", "ico",
//                                       Condition::prefix("psc", "602"))})
//
// The same value is evaluated on a cursor's row in memory (matcher.h), compiled to an SQL
// condition with bound values for SQLite, SQL Server and PostgreSQL (sqlcondition.h), kept in
// settings files (toValue / fromValue), and told in Czech for captions and report headings
// (describe; the filter-dialog helpers are in filterdialog.h). No condition is ever SQL text
// built from typed values.
//
// Meaning of the operators (the same in memory and on every engine):
//  - Text equals / ranges compare in Czech order: letter case does not count, accents do
//    ("Ch" after "H"). Prefix, contains and wildcard (`*` any run, `?` one character, both
//    only in `wildcard`) compare character by character, ignoring letter case; `%`, `_`, `[`,
//    `'` and every other character of a value match only themselves. A wildcard pattern
//    covers the whole text. Bound texts lose trailing blanks, as stored texts do.
//  - Numbers compare exactly (a bound finer than the column's decimals admits just the stored
//    values the comparison is true for: in N(14,2) "from 12.345" is "from 12.35", "equals
//    12.345" holds for no row); dates by day; date-times to the second; logicals by value.
//  - A range bound that is null, an empty text or an empty date leaves that end open. An
//    empty date is never inside a range nor equal to a date; `equals` with an empty date (or
//    a null value) is `empty`. Empty means: text "", number 0, logical false, empty date.
//  - `inSelect`: the column's value is among the key column's values of the rows of another
//    table that meet the inner condition (texts in Czech equality); an empty date key
//    matches nothing.
//  - `all` of nothing is true, `any` of nothing is false; `negated()` turns any node around.
//    A default-built Condition is "no condition".
#pragma once

#include <QJsonObject>
#include <QString>
#include <QStringList>
#include <optional>
#include <vector>

#include "knih/core/value.h"

namespace zelvar::knih {

enum class ConditionOp {
    All,       // "and" group
    Any,       // "or" group
    Equals,    // column = value
    Range,     // from <= column <= to, either end open (Od / Do)
    Prefix,    // text begins with
    Contains,  // text contains
    Wildcard,  // text matches a pattern of `*` and `?`
    Empty,     // column holds the empty value of its type
    NotEmpty,
    InSelect,  // column IN (SELECT key FROM table WHERE inner)
};

class Condition {
public:
    Condition() = default;  // no condition: every row

    static Condition equals(const QString& field, const Value& value);
    static Condition range(const QString& field, const Value& from, const Value& to);
    static Condition prefix(const QString& field, const QString& text);
    static Condition contains(const QString& field, const QString& text);
    static Condition wildcard(const QString& field, const QString& pattern);
    static Condition empty(const QString& field);
    static Condition notEmpty(const QString& field);
    static Condition inSelect(const QString& field, const QString& table, const QString& key,
                              const Condition& where);
    static Condition inSelect(const QString& field, const QString& table, const QString& key);
    static Condition all(std::vector<Condition> items);
    static Condition any(std::vector<Condition> items);

    // Copies with the negation switched / a caption label ("Datum") instead of the field name.
    Condition negated(bool on = true) const;
    Condition labelled(const QString& label) const;
    // Adds an item to an "and" group (a leaf becomes the first item of a new group).
    Condition& operator&=(const Condition& other);

    ConditionOp op() const { return op_; }
    bool isNegated() const { return negated_; }
    // True for "no condition" (an empty "and" group, not negated).
    bool isNone() const { return op_ == ConditionOp::All && items_.empty() && !negated_; }
    const QString& field() const { return field_; }  // lower case
    const QString& label() const { return label_; }
    const Value& value() const { return from_; }  // equals, prefix, contains, wildcard
    const Value& from() const { return from_; }
    const Value& to() const { return to_; }
    const QString& table() const { return table_; }  // inSelect
    const QString& key() const { return key_; }
    const Condition& where() const;  // inSelect's inner condition
    const std::vector<Condition>& items() const { return items_; }

    bool operator==(const Condition& other) const;

private:
    ConditionOp op_ = ConditionOp::All;
    bool negated_ = false;
    QString field_;
    QString label_;
    Value from_;
    Value to_;
    QString table_;
    QString key_;
    std::vector<Condition> items_;  // groups; inSelect keeps its inner condition as items_[0]
};

// Readable Czech text for captions and report headings: "Datum: 01.01.2024 až 31.01.2024",
// "Datum (negace): 15.01.2024", "Text: \"Novák\"", "Sklad: \"01\" až \"05\"", "Cena: od 100,00".
// A top-level "and" group gives one line per item (joined by "\n"); nested groups are written
// in parentheses with " a " / " nebo ". "No condition" gives "".
QString describe(const Condition& condition);

// Settings form: the condition as JSON text in a text Value, which settings files and
// `WindowSettings` keep like any other variable; fromValue gives nullopt for a text that is not
// a condition written by toValue (the caller then falls back to no condition).
Value toValue(const Condition& condition);
std::optional<Condition> fromValue(const Value& value);
QJsonObject toJson(const Condition& condition);
std::optional<Condition> fromJson(const QJsonObject& object);

}  // namespace zelvar::knih
