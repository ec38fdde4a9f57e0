/*
 * Turns a condition tree into Resolved nodes with the columns looked up and the bounds in the
 * column's own type and precision. `resolve` walks the tree recursively and the first error ends
 * it. For a leaf, `convert` brings each bound to the column's type, through `numberBound` or
 * `secondBound` where precision matters, and `likePattern` prepares text searches. `likeMatches`
 * applies such a pattern to a text in memory and depends on the same folding and escape that
 * `likePattern` used.
 */
#include "knih/conditions/resolved.h"

#include <algorithm>
#include <optional>

#include "knih/core/text.h"

namespace zelvar::knih::conditions {

namespace {

DbError unknownField(const QString& table, const QString& field) {
    return DbError::notFound(QStringLiteral("Položka nenalezena: ") + table + u'.' + field);
}

DbError mismatch(const QString& field, const QString& what) {
    return {
        ErrorKind::Failed, errnum::kTypeMismatch,
        QStringLiteral("Hodnota neodpovídá typu položky ") + field + QStringLiteral(": ") + what,
        field};
}

// 10^n at `places` decimals.
Decimal power10(int n, int places) {
    __int128 m = 1;
    for (int i = 0; i < n + places; ++i) m *= 10;
    return Decimal::fromUnscaled(m, places);
}

// How a bound meets the column's stored values: as the lowest or highest value admitted, or
// as a value to equal.
enum class Side { Lower, Upper, Exact };

// A number bound at the column's decimals, exactly: a lower bound rounds up, an upper bound
// down (stored values are whole multiples of the last place, so `v >= 12.345` is `v >= 12.35`),
// and nullopt for a value to equal that the column cannot hold. A bound beyond what the column
// can hold moves to just beyond that: every stored value compares with it as with the
// original, and the engine's integer never overflows.
std::optional<Decimal> numberBound(const ColumnDef& c, const Decimal& value, Side side) {
    const int places = c.type == ColumnType::Numeric ? c.decimals : 0;
    // Eighteen digits in all, decimals included, keep the unscaled value within a 64-bit integer,
    // whose largest value is about 9.2 * 10^18.
    int digits = 18 - places;
    // The width counts the decimal point as well: width 8 with 2 decimals leaves 8 - 3 = 5 digits
    // before the point, so the limit below is 100000.00, just above the largest value that fits,
    // 99999.99.
    if (c.type == ColumnType::Numeric && c.width > 0)
        digits = std::min(digits, c.width - (c.decimals > 0 ? c.decimals + 1 : 0));
    digits = std::max(digits, 0);
    const Decimal unit = Decimal::fromUnscaled(1, places);
    Decimal d = value.round(places, RoundMode::Down).withScale(places);
    // Something was cut off. Both directions are tested because rounding may land on either side
    // of the value: as a lower bound -12.345 ends at -12.34, as an upper bound at -12.35.
    if (d != value) {
        if (side == Side::Exact) return std::nullopt;
        if (side == Side::Lower && d < value) d += unit;
        if (side == Side::Upper && d > value) d -= unit;
    }
    // A value to equal is clamped too and is not reported as nullopt: with width 5 and no
    // decimals, 123456 becomes 100000, which still has more digits than the column holds.
    const Decimal limit = power10(digits, places);
    if (d > limit) return limit;
    if (d < -limit) return -limit;
    return d;
}

// A date-time bound to the second, as stored.
QDateTime secondBound(const QDateTime& t, Side side, bool* exact) {
    const QTime time = t.time();
    QDateTime d(t.date(), QTime(time.hour(), time.minute(), time.second()));
    // 10:00:00.250 becomes 10:00:01 as a lower bound and 10:00:00 as an upper one, which admit the
    // same whole seconds as the original. For a value to equal, the cleared flag is what counts.
    if (time.msec() != 0) {
        *exact = false;
        if (side == Side::Lower) d = d.addSecs(1);
    }
    return d;
}

// The value converted for the column (a date bound of a date-time column is the day's first
// or, as an upper bound, last second). A blank text stands for the empty value; `fits` turns
// false for a value to equal that the column cannot hold.
Result<Value> convert(const ColumnDef& c, const Value& v, Side side, bool* fits) {
    *fits = true;
    if (isNull(v)) return Value{};
    const ValueType t = typeOf(v);
    const QString text = t == ValueType::Text ? std::get<QString>(v) : QString();
    switch (c.type) {
        case ColumnType::Char:
        case ColumnType::Memo:
            if (t != ValueType::Text) return mismatch(c.name, QStringLiteral("text"));
            return Value{rtrimmed(text)};
        case ColumnType::Numeric:
        case ColumnType::Integer: {
            Decimal d;
            if (t == ValueType::Number) {
                d = std::get<Decimal>(v);
            } else {
                if (t != ValueType::Text) return mismatch(c.name, QStringLiteral("číslo"));
                // A blank text gives null, not zero, so a blank range end stays open while a typed
                // 0 remains a bound.
                if (text.trimmed().isEmpty()) return Value{};
                const auto p = Decimal::parse(text);
                if (!p) return mismatch(c.name, text);
                d = *p;
            }
            const auto b = numberBound(c, d, side);
            if (!b) {
                *fits = false;
                return Value{d};
            }
            return Value{*b};
        }
        case ColumnType::Date: {
            if (t == ValueType::Date) return v;
            if (t == ValueType::DateTime) return Value{Date(std::get<QDateTime>(v).date())};
            if (t != ValueType::Text) return mismatch(c.name, QStringLiteral("datum"));
            const auto d = Date::parse(text);
            if (!d) return mismatch(c.name, text);
            return Value{*d};
        }
        case ColumnType::DateTime: {
            if (t == ValueType::DateTime) {
                const QDateTime& dt = std::get<QDateTime>(v);
                if (!dt.isValid()) return Value{QDateTime()};
                return Value{secondBound(dt, side, fits)};
            }
            Date d;
            if (t == ValueType::Date) {
                d = std::get<Date>(v);
            } else if (t == ValueType::Text) {
                const auto p = Date::parse(text);
                if (!p) return mismatch(c.name, text);
                d = *p;
            } else {
                return mismatch(c.name, QStringLiteral("datum"));
            }
            if (d.isEmpty()) return Value{QDateTime()};
            return Value{
                QDateTime(d.qdate(), side == Side::Upper ? QTime(23, 59, 59) : QTime(0, 0))};
        }
        case ColumnType::Logical:
            if (t == ValueType::Logical) return v;
            if (t == ValueType::Number) return Value{!std::get<Decimal>(v).isZero()};
            return mismatch(c.name, QStringLiteral("logická hodnota"));
    }
    return Value{};
}

// An empty bound: null, "", an empty date or date-time.
bool isEmptyBound(const Value& v) {
    switch (typeOf(v)) {
        case ValueType::Null:
            return true;
        case ValueType::Text:
            return std::get<QString>(v).isEmpty();
        case ValueType::Date:
            return std::get<Date>(v).isEmpty();
        case ValueType::DateTime:
            return !std::get<QDateTime>(v).isValid();
        default:
            return false;
    }
}

// Puts the escape before each character that LIKE would interpret, the escape itself included:
// `a_b!` becomes `a!_b!!`. `[` is on the list because SQL Server opens a character set with it.
QString escaped(const QString& text) {
    QString out;
    out.reserve(text.size() + 2);
    for (const QChar c : text) {
        if (c == kLikeEscape || c == u'%' || c == u'_' || c == u'[') out += kLikeEscape;
        out += c;
    }
    return out;
}

// Trailing blanks go before the `%` is added, so "Nov " as a prefix gives `nov%` and does not
// demand a blank after the name. An empty prefix gives `%`, which matches every text.
QString likePattern(ConditionOp op, const QString& text) {
    const QString folded = foldCase(rtrimmed(text));
    switch (op) {
        case ConditionOp::Prefix:
            return escaped(folded) + u'%';
        case ConditionOp::Contains:
            return u'%' + escaped(folded) + u'%';
        default: {
            QString out;
            for (const QChar c : folded) {
                if (c == u'*')
                    out += u'%';
                else if (c == u'?')
                    out += u'_';
                else
                    out += escaped(QString(c));
            }
            return out;
        }
    }
}

// Tells whether two columns can be compared as stored, without conversion. Numbers need equal
// decimals because a scaled integer means different amounts otherwise: 12.5 is 125 at one decimal
// and 1250 at two. A date column and a date-time column do not match.
bool sameKeyType(const ColumnDef& a, const ColumnDef& b) {
    if (a.isText() && b.isText()) return true;
    if (a.isNumber() && b.isNumber()) {
        const int pa = a.type == ColumnType::Numeric ? a.decimals : 0;
        const int pb = b.type == ColumnType::Numeric ? b.decimals : 0;
        return pa == pb;
    }
    return a.type == b.type;
}

}  // namespace

QString foldCase(const QString& text) { return text.toLower(); }

// Splits the pattern into tokens, then walks text and tokens together. With `n%k` on "novak" the
// `%` first stands for nothing, then grows over o, v and a until `k` fits.
bool likeMatches(const QString& foldedText, const QString& pattern) {
    enum Kind { Literal, One, Any };
    struct Token {
        Kind kind;
        char32_t cp;
    };
    std::vector<Token> tokens;
    const QList<uint> p = pattern.toUcs4();
    for (qsizetype i = 0; i < p.size(); ++i) {
        if (p[i] == kLikeEscape.unicode() && i + 1 < p.size())
            tokens.push_back({Literal, p[++i]});
        else if (p[i] == u'%')
            tokens.push_back({Any, 0});
        else if (p[i] == u'_')
            tokens.push_back({One, 0});
        else
            tokens.push_back({Literal, p[i]});
    }
    const QList<uint> s = foldedText.toUcs4();
    // Greedy match with backtracking to the last `%`.
    size_t t = 0, star = SIZE_MAX;
    qsizetype i = 0, mark = 0;
    while (i < s.size()) {
        if (t < tokens.size() &&
            (tokens[t].kind == One || (tokens[t].kind == Literal && tokens[t].cp == s[i]))) {
            ++t;
            ++i;
        } else if (t < tokens.size() && tokens[t].kind == Any) {
            star = t++;
            mark = i;
        } else if (star != SIZE_MAX) {
            // Lets the last `%` take one more character and retries the tokens after it. This also
            // happens when the tokens run out too early: `n%k` on "nkk" first matches the middle
            // k, then retries and ends on the last one.
            t = star + 1;
            i = ++mark;
        } else {
            return false;
        }
    }
    while (t < tokens.size() && tokens[t].kind == Any) ++t;
    // The text is used up; a token other than `%` still waiting means no match, as with `nov_` on
    // "nov".
    return t == tokens.size();
}

Result<Resolved> resolve(const Condition& c, const TableDef& table, const Schema& schema) {
    Resolved r;
    r.op = c.op();
    r.negated = c.isNegated();
    if (c.op() == ConditionOp::All || c.op() == ConditionOp::Any) {
        for (const Condition& item : c.items()) {
            auto sub = resolve(item, table, schema);
            if (!sub) return sub.error();
            r.items.push_back(std::move(sub.value()));
        }
        return r;
    }
    const ColumnDef* column = table.findColumn(c.field());
    if (!column) return unknownField(table.name(), c.field());
    r.column = *column;
    switch (c.op()) {
        case ConditionOp::Equals: {
            // An empty date must not take this path: both ends of the range would be dropped as
            // open and the condition would hold for every row, not just for those with an empty
            // date.
            if (column->type == ColumnType::DateTime && typeOf(c.value()) == ValueType::Date &&
                !std::get<Date>(c.value()).isEmpty()) {
                // A day of a date-time column: from its first to its last second.
                Condition day = Condition::range(c.field(), c.value(), c.value());
                return resolve(day.negated(c.isNegated()), table, schema);
            }
            bool fits = true;
            auto v = convert(*column, c.value(), Side::Exact, &fits);
            if (!v) return v.error();
            // A group of alternatives with no items is false; `negated` is kept, so the negated
            // condition holds for every row.
            if (!fits) {
                // No stored value can equal it: a condition that holds for no row.
                r.op = ConditionOp::Any;
            } else if (isEmptyBound(v.value())) {
                r.op = ConditionOp::Empty;
            } else {
                r.from = v.value();
            }
            return r;
        }
        case ConditionOp::Range: {
            // `fits` is not looked at for a range: a bound moved to the nearest storable value
            // still admits the same rows.
            bool fits = true;
            auto from = convert(*column, c.from(), Side::Lower, &fits);
            if (!from) return from.error();
            auto to = convert(*column, c.to(), Side::Upper, &fits);
            if (!to) return to.error();
            // An end left null is open; with both ends empty the range holds for every row, rows
            // with an empty column included.
            if (!isEmptyBound(from.value())) r.from = from.value();
            if (!isEmptyBound(to.value())) r.to = to.value();
            return r;
        }
        case ConditionOp::Prefix:
        case ConditionOp::Contains:
        case ConditionOp::Wildcard:
            if (!column->isText()) return mismatch(column->name, QStringLiteral("hledání v textu"));
            if (typeOf(c.value()) != ValueType::Text && !isNull(c.value()))
                return mismatch(column->name, QStringLiteral("text"));
            r.pattern = likePattern(c.op(), textOf(c.value()));
            return r;
        case ConditionOp::Empty:
        case ConditionOp::NotEmpty:
            return r;
        case ConditionOp::InSelect: {
            // Only a pointer to the other table is kept, so that table must outlive the result.
            r.table = schema.find(c.table());
            if (!r.table)
                return DbError::notFound(QStringLiteral("Tabulka nenalezena: ") + c.table());
            const ColumnDef* key = r.table->findColumn(c.key());
            if (!key) return unknownField(r.table->name(), c.key());
            if (!sameKeyType(*column, *key))
                return mismatch(column->name, r.table->name() + u'.' + key->name);
            r.key = *key;
            auto inner = resolve(c.where(), *r.table, schema);
            if (!inner) return inner.error();
            r.items.push_back(std::move(inner.value()));
            return r;
        }
        case ConditionOp::All:
        case ConditionOp::Any:
            break;
    }
    return r;
}

}  // namespace zelvar::knih::conditions
