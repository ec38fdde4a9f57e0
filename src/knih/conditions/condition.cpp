/*
 * Builds conditions as value trees, words them in Czech and turns them into JSON text and back. A
 * leaf holds a lower-cased field with up to two values, a group holds its members in items_, and a
 * sub-select keeps its inner condition in that same vector. Wording walks the tree through
 * inlineText, which leafText and groupText call again for nested parts. For storage, toValue wraps
 * toJson and fromValue wraps fromJson; reading goes through the public builders, so their rules
 * apply to stored conditions too, and one part that does not fit makes the whole result empty.
 */
#include "knih/conditions/condition.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonValue>

#include "knih/core/text.h"

namespace zelvar::knih {

namespace {

const QString kNegationMarker = QStringLiteral(" (negace)");

// --- description ---------------------------------------------------------------------------

QString valueText(const Value& v) {
    switch (typeOf(v)) {
        case ValueType::Null:
            return {};
        case ValueType::Text:
            return u'"' + rtrimmed(std::get<QString>(v)) + u'"';
        case ValueType::Number: {
            const Decimal& d = std::get<Decimal>(v);
            // The number is shown with as many decimals as it carries itself, not with those of
            // the field it is compared with.
            return d.format(d.scale());
        }
        case ValueType::Date:
            return std::get<Date>(v).toText();
        case ValueType::DateTime: {
            const QDateTime& t = std::get<QDateTime>(v);
            return t.isValid() ? t.toString(QStringLiteral("dd.MM.yyyy hh:mm:ss")) : QString();
        }
        case ValueType::Logical:
            return std::get<bool>(v) ? QStringLiteral("ano") : QStringLiteral("ne");
    }
    return {};
}

// A range end left open: null, an empty text or an empty date.
bool isOpenEnd(const Value& v) {
    switch (typeOf(v)) {
        case ValueType::Null:
            return true;
        case ValueType::Text:
            return rtrimmed(std::get<QString>(v)).isEmpty();
        case ValueType::Date:
            return std::get<Date>(v).isEmpty();
        case ValueType::DateTime:
            return !std::get<QDateTime>(v).isValid();
        // Numbers and logical values are real bounds whatever they hold, so a range from 0 is not
        // taken as open.
        default:
            return false;
    }
}

// Compares two bounds as the description shows them: trailing blanks of texts do not count, so "A"
// and "A  " are one bound. Other types, and values of different types, use plain equality.
bool sameBound(const Value& a, const Value& b) {
    if (typeOf(a) == ValueType::Text && typeOf(b) == ValueType::Text)
        return rtrimmed(std::get<QString>(a)) == rtrimmed(std::get<QString>(b));
    return a == b;
}

// Words a range by its open ends: null and "C" give: do "C"; "A" and null give: od "A"; "A" and
// "C" give: "A" až "C". Two equal bounds shrink to the single value. The open ends must be sorted
// out first, because valueText gives an empty string for null.
QString rangeText(const Value& from, const Value& to) {
    const bool openFrom = isOpenEnd(from), openTo = isOpenEnd(to);
    if (openFrom && openTo) return {};
    if (openTo) return QStringLiteral("od ") + valueText(from);
    if (openFrom) return QStringLiteral("do ") + valueText(to);
    if (sameBound(from, to)) return valueText(from);
    return valueText(from) + QStringLiteral(" až ") + valueText(to);
}

QString inlineText(const Condition& c);

QString leafText(const Condition& c) {
    QString body;
    switch (c.op()) {
        case ConditionOp::Equals:
        case ConditionOp::Prefix:
        case ConditionOp::Contains:
        case ConditionOp::Wildcard:
            body = valueText(c.value());
            break;
        case ConditionOp::Range:
            body = rangeText(c.from(), c.to());
            // A range open at both ends restricts nothing, so the whole leaf is empty; groupText
            // and describe then leave it out instead of showing a bare label.
            if (body.isEmpty()) return {};
            break;
        case ConditionOp::Empty:
            body = QStringLiteral("prázdné");
            break;
        case ConditionOp::NotEmpty:
            body = QStringLiteral("neprázdné");
            break;
        case ConditionOp::InSelect:
            // Without an inner condition the table name stands in the parentheses, otherwise the
            // wording of that condition, which may itself be a group or another sub-select.
            body = u'(' + (c.where().isNone() ? c.table() : inlineText(c.where())) + u')';
            break;
        case ConditionOp::All:
        case ConditionOp::Any:
            return {};
    }
    // The field name stands in for a missing label. A negated prefix "Ab" labelled Firma reads:
    // Firma (negace): "Ab".
    const QString label = c.label().isEmpty() ? c.field() : c.label();
    return label + (c.isNegated() ? kNegationMarker : QString()) + QStringLiteral(": ") + body;
}

// Joins the members that have a wording; the group's own label is not used. Members x and y of an
// "any" group give "(x nebo y)", a single remaining member stays without parentheses, and a
// negated group gets them even around one member, so that the reach of the negation is visible.
QString groupText(const Condition& c) {
    QStringList parts;
    for (const Condition& item : c.items()) {
        const QString t = inlineText(item);
        if (!t.isEmpty()) parts << t;
    }
    if (parts.isEmpty()) return {};
    const QString joined =
        parts.join(c.op() == ConditionOp::All ? QStringLiteral(" a ") : QStringLiteral(" nebo "));
    if (c.isNegated()) return QStringLiteral("negace (") + joined + u')';
    return parts.size() > 1 ? u'(' + joined + u')' : joined;
}

QString inlineText(const Condition& c) {
    if (c.op() == ConditionOp::All || c.op() == ConditionOp::Any) return groupText(c);
    return leafText(c);
}

// --- settings form -------------------------------------------------------------------------

struct OpName {
    ConditionOp op;
    const char* name;
};
// These names go into stored conditions and are matched exactly on reading, so renaming one makes
// conditions saved under the old name unreadable. Both lookups search by content, so the order of
// the entries is free, but a new operation needs its entry here to be stored and read back.
constexpr OpName kOpNames[] = {
    {ConditionOp::All, "all"},           {ConditionOp::Any, "any"},
    {ConditionOp::Equals, "equals"},     {ConditionOp::Range, "range"},
    {ConditionOp::Prefix, "prefix"},     {ConditionOp::Contains, "contains"},
    {ConditionOp::Wildcard, "wildcard"}, {ConditionOp::Empty, "empty"},
    {ConditionOp::NotEmpty, "notempty"}, {ConditionOp::InSelect, "in"},
};

QString opName(ConditionOp op) {
    for (const auto& o : kOpNames)
        if (o.op == op) return QLatin1String(o.name);
    return {};
}

std::optional<ConditionOp> opOf(const QString& name) {
    for (const auto& o : kOpNames)
        if (name == QLatin1String(o.name)) return o.op;
    return std::nullopt;
}

// Writes a value as an object with one key that names its type, for example {"C":"abc"} or
// {"L":true}, so that a text "1" and a number 1 stay distinct. Null becomes JSON null. Numbers
// travel as text and so never pass through a floating-point JSON number.
QJsonValue encodeValue(const Value& v) {
    QJsonObject o;
    switch (typeOf(v)) {
        case ValueType::Null:
            return QJsonValue::Null;
        case ValueType::Text:
            o[QStringLiteral("C")] = std::get<QString>(v);
            break;
        case ValueType::Number:
            o[QStringLiteral("N")] = std::get<Decimal>(v).toString();
            break;
        case ValueType::Date:
            o[QStringLiteral("D")] = std::get<Date>(v).toIso();
            break;
        case ValueType::DateTime: {
            const QDateTime& t = std::get<QDateTime>(v);
            // An invalid time is stored as an empty text, which decodeValue turns back into an
            // invalid time. The format ends at whole seconds, so milliseconds are not kept.
            o[QStringLiteral("T")] =
                t.isValid() ? t.toString(QStringLiteral("yyyy-MM-ddTHH:mm:ss")) : QString();
            break;
        }
        case ValueType::Logical:
            o[QStringLiteral("L")] = std::get<bool>(v);
            break;
    }
    return o;
}

std::optional<Value> decodeValue(const QJsonValue& j) {
    // A missing key counts as null like an explicit one; fromJson relies on this when it reads
    // "from" and "to" for operations that do not store them.
    if (j.isNull() || j.isUndefined()) return Value{};
    if (!j.isObject()) return std::nullopt;
    const QJsonObject o = j.toObject();
    // Exactly one key is accepted, since with two the type of the value would be ambiguous.
    if (o.size() != 1) return std::nullopt;
    const QString type = o.begin().key();
    const QJsonValue v = o.begin().value();
    if (type == QLatin1String("L")) {
        if (!v.isBool()) return std::nullopt;
        return Value{v.toBool()};
    }
    if (!v.isString()) return std::nullopt;
    const QString s = v.toString();
    if (type == QLatin1String("C")) return Value{s};
    if (type == QLatin1String("N")) {
        auto d = Decimal::parse(s);
        if (!d) return std::nullopt;
        return Value{*d};
    }
    if (type == QLatin1String("D")) {
        // An empty text is the stored form of an empty date and has to be caught before parsing,
        // which would reject it as invalid.
        if (s.isEmpty()) return Value{Date()};
        const QDate d = QDate::fromString(s, Qt::ISODate);
        if (!d.isValid()) return std::nullopt;
        return Value{Date(d)};
    }
    if (type == QLatin1String("T")) {
        if (s.isEmpty()) return Value{QDateTime()};
        const QDateTime t = QDateTime::fromString(s, QStringLiteral("yyyy-MM-ddTHH:mm:ss"));
        if (!t.isValid()) return std::nullopt;
        return Value{t};
    }
    return std::nullopt;
}

}  // namespace

// --- building ------------------------------------------------------------------------------

Condition Condition::equals(const QString& field, const Value& value) {
    // The other leaf builders start from this one, so the lower-casing of the field name here
    // holds for them as well.
    Condition c;
    c.op_ = ConditionOp::Equals;
    c.field_ = field.toLower();
    c.from_ = value;
    return c;
}

Condition Condition::range(const QString& field, const Value& from, const Value& to) {
    // from_ doubles as the single value of the other operations, so only the upper end has to be
    // added.
    Condition c = equals(field, from);
    c.op_ = ConditionOp::Range;
    c.to_ = to;
    return c;
}

Condition Condition::prefix(const QString& field, const QString& text) {
    Condition c = equals(field, text);
    c.op_ = ConditionOp::Prefix;
    return c;
}

Condition Condition::contains(const QString& field, const QString& text) {
    Condition c = equals(field, text);
    c.op_ = ConditionOp::Contains;
    return c;
}

Condition Condition::wildcard(const QString& field, const QString& pattern) {
    Condition c = equals(field, pattern);
    c.op_ = ConditionOp::Wildcard;
    return c;
}

Condition Condition::empty(const QString& field) {
    Condition c = equals(field, {});
    c.op_ = ConditionOp::Empty;
    return c;
}

Condition Condition::notEmpty(const QString& field) {
    Condition c = equals(field, {});
    c.op_ = ConditionOp::NotEmpty;
    return c;
}

Condition Condition::inSelect(const QString& field, const QString& table, const QString& key,
                              const Condition& where) {
    Condition c = equals(field, {});
    c.op_ = ConditionOp::InSelect;
    c.table_ = table.toLower();
    c.key_ = key.toLower();
    // The inner condition is stored even when it is an empty one, so a sub-select from this
    // builder has exactly one entry in items_, and both overloads yield equal conditions.
    c.items_.push_back(where);
    return c;
}

Condition Condition::inSelect(const QString& field, const QString& table, const QString& key) {
    return inSelect(field, table, key, Condition());
}

Condition Condition::all(std::vector<Condition> items) {
    // op_ is not set here: the function relies on a default Condition being an "all" group, and
    // any() then overrides the operation.
    Condition c;
    c.items_ = std::move(items);
    return c;
}

Condition Condition::any(std::vector<Condition> items) {
    Condition c = all(std::move(items));
    c.op_ = ConditionOp::Any;
    return c;
}

Condition Condition::negated(bool on) const {
    // Works on a copy and sets the flag rather than flipping it, so negated(true) applied twice is
    // still negated and negated(false) removes the negation.
    Condition c = *this;
    c.negated_ = on;
    return c;
}

Condition Condition::labelled(const QString& label) const {
    Condition c = *this;
    c.label_ = label;
    return c;
}

Condition& Condition::operator&=(const Condition& other) {
    // Empty conditions are settled first, so joining one changes nothing and joining to one takes
    // over the other side without a needless group around it.
    if (other.isNone()) return *this;
    if (isNone()) return *this = other;
    // Only a plain "all" group can take another member directly. Anything else is first wrapped as
    // the sole member of a new group: adding c to a negated (a and b) must give not (a and b) and
    // c, whereas pushing c inside would negate it as well.
    if (op_ != ConditionOp::All || negated_) *this = all({*this});
    items_.push_back(other);
    return *this;
}

const Condition& Condition::where() const {
    // The static empty condition gives the returned reference something to refer to for other
    // operations. For a sub-select the reference points into items_, so it must not outlive this
    // condition or a change to it.
    static const Condition none;
    return op_ == ConditionOp::InSelect && !items_.empty() ? items_.front() : none;
}

bool Condition::operator==(const Condition& o) const {
    // The label takes part in the comparison, so two conditions that select the same rows but are
    // labelled differently are not equal.
    return op_ == o.op_ && negated_ == o.negated_ && field_ == o.field_ && label_ == o.label_ &&
           from_ == o.from_ && to_ == o.to_ && table_ == o.table_ && key_ == o.key_ &&
           items_ == o.items_;
}

// --- description ---------------------------------------------------------------------------

QString describe(const Condition& condition) {
    // A plain "all" group at the top gets one line per member, without the joining " a ". A
    // negated one must go through inlineText instead, because separate lines could not show that
    // the negation covers them together.
    if (condition.op() == ConditionOp::All && !condition.isNegated()) {
        QStringList lines;
        for (const Condition& item : condition.items()) {
            const QString t = inlineText(item);
            if (!t.isEmpty()) lines << t;
        }
        return lines.join(u'\n');
    }
    return inlineText(condition);
}

// --- settings form -------------------------------------------------------------------------

QJsonObject toJson(const Condition& c) {
    QJsonObject o;
    o[QStringLiteral("op")] = opName(c.op());
    // The negation and the label are written only when set; fromJson reads their absence as false
    // and as an empty label.
    if (c.isNegated()) o[QStringLiteral("not")] = true;
    if (!c.label().isEmpty()) o[QStringLiteral("label")] = c.label();
    switch (c.op()) {
        case ConditionOp::All:
        case ConditionOp::Any: {
            QJsonArray items;
            for (const Condition& item : c.items()) items.append(toJson(item));
            o[QStringLiteral("items")] = items;
            // Groups return here because they have no field; the remaining operations leave the
            // switch and get theirs below.
            return o;
        }
        case ConditionOp::InSelect:
            o[QStringLiteral("table")] = c.table();
            o[QStringLiteral("key")] = c.key();
            // An empty inner condition is left out, and fromJson fills the gap with a default
            // Condition, so the pair agrees.
            if (!c.where().isNone()) o[QStringLiteral("where")] = toJson(c.where());
            break;
        case ConditionOp::Range:
            o[QStringLiteral("to")] = encodeValue(c.to());
            // A range also needs its lower end, which is stored under the same key as the single
            // value of the other operations.
            [[fallthrough]];
        case ConditionOp::Equals:
        case ConditionOp::Prefix:
        case ConditionOp::Contains:
        case ConditionOp::Wildcard:
            o[QStringLiteral("from")] = encodeValue(c.from());
            break;
        case ConditionOp::Empty:
        case ConditionOp::NotEmpty:
            break;
    }
    o[QStringLiteral("field")] = c.field();
    return o;
}

std::optional<Condition> fromJson(const QJsonObject& o) {
    // A missing or non-text "op" reads as an empty string, which matches no known name and is
    // refused like an unknown operation.
    const auto op = opOf(o.value(QStringLiteral("op")).toString());
    if (!op) return std::nullopt;
    const bool negated = o.value(QStringLiteral("not")).toBool(false);
    const QString label = o.value(QStringLiteral("label")).toString();
    // The builders know nothing of negation and label, so each successful branch passes through
    // here to get both back.
    auto finish = [&](const Condition& c) { return c.negated(negated).labelled(label); };
    if (*op == ConditionOp::All || *op == ConditionOp::Any) {
        const QJsonValue items = o.value(QStringLiteral("items"));
        if (!items.isArray()) return std::nullopt;
        std::vector<Condition> list;
        for (const QJsonValue& item : items.toArray()) {
            if (!item.isObject()) return std::nullopt;
            auto c = fromJson(item.toObject());
            // One unreadable member rejects the whole group, because dropping it silently would
            // change which rows the condition selects.
            if (!c) return std::nullopt;
            list.push_back(std::move(*c));
        }
        return finish(*op == ConditionOp::All ? Condition::all(std::move(list))
                                              : Condition::any(std::move(list)));
    }
    const QString field = o.value(QStringLiteral("field")).toString();
    if (field.isEmpty()) return std::nullopt;
    // Both ends are decoded for each leaf, whatever its operation. An absent one becomes null,
    // which a range treats as an open end, but a malformed one rejects the condition even where
    // its operation would not use it.
    const auto from = decodeValue(o.value(QStringLiteral("from")));
    const auto to = decodeValue(o.value(QStringLiteral("to")));
    if (!from || !to) return std::nullopt;
    // Prefix, contains and wildcard take a QString, so a null or a number stored under "from"
    // makes them unreadable, while equals accepts any type.
    auto text = [&]() -> std::optional<QString> {
        if (typeOf(*from) != ValueType::Text) return std::nullopt;
        return std::get<QString>(*from);
    };
    switch (*op) {
        case ConditionOp::Equals:
            return finish(Condition::equals(field, *from));
        case ConditionOp::Range:
            return finish(Condition::range(field, *from, *to));
        case ConditionOp::Prefix:
        case ConditionOp::Contains:
        case ConditionOp::Wildcard: {
            const auto t = text();
            if (!t) return std::nullopt;
            if (*op == ConditionOp::Prefix) return finish(Condition::prefix(field, *t));
            if (*op == ConditionOp::Contains) return finish(Condition::contains(field, *t));
            return finish(Condition::wildcard(field, *t));
        }
        case ConditionOp::Empty:
            return finish(Condition::empty(field));
        case ConditionOp::NotEmpty:
            return finish(Condition::notEmpty(field));
        case ConditionOp::InSelect: {
            const QString table = o.value(QStringLiteral("table")).toString();
            const QString key = o.value(QStringLiteral("key")).toString();
            if (table.isEmpty() || key.isEmpty()) return std::nullopt;
            Condition where;
            const QJsonValue w = o.value(QStringLiteral("where"));
            // Only an absent key means no inner condition. A key that is present but null or not
            // an object is refused, so damaged data does not widen the selection to the whole
            // table.
            if (!w.isUndefined()) {
                if (!w.isObject()) return std::nullopt;
                auto inner = fromJson(w.toObject());
                if (!inner) return std::nullopt;
                where = std::move(*inner);
            }
            return finish(Condition::inSelect(field, table, key, where));
        }
        // Groups were returned above; the cases stand here to keep the switch complete.
        case ConditionOp::All:
        case ConditionOp::Any:
            break;
    }
    return std::nullopt;
}

Value toValue(const Condition& condition) {
    return Value{
        QString::fromUtf8(QJsonDocument(toJson(condition)).toJson(QJsonDocument::Compact))};
}

std::optional<Condition> fromValue(const Value& value) {
    // A null value is not read as an empty condition but gives no result, so the caller can tell
    // nothing stored from a stored condition without restrictions.
    if (typeOf(value) != ValueType::Text) return std::nullopt;
    QJsonParseError error;
    const QJsonDocument doc = QJsonDocument::fromJson(std::get<QString>(value).toUtf8(), &error);
    if (error.error != QJsonParseError::NoError || !doc.isObject()) return std::nullopt;
    return fromJson(doc.object());
}

}  // namespace zelvar::knih
