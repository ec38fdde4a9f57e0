/*
 * Rewrites a condition whose sub-queries read local cursors so that a server without those cursors
 * can run it. sql_requerylocalcursor drives the work: parseSubqueries locates the sub-queries and
 * parameter markers on a copy with masked constants, localList runs a sub-query in the local
 * database, and localListXml packs its values into one XML parameter.
 * sql_requerylocalcursoraddheader writes the WITH declaration that unpacks this parameter on the
 * server. The sub-query's text is then replaced by a SELECT from that declaration, and the values
 * are put in the order of their markers. Positions are character offsets into the original
 * condition throughout.
 */
#include "knih/views/localcursor.h"

#include <QRegularExpression>
#include <algorithm>

#include "knih/core/services.h"
#include "knih/data/binding.h"
#include "knih/data/dialect.h"
#include "knih/data/server/serverdialect.h"
#include "knih/data/sqlitestore.h"
#include "knih/views/errorreport.h"

namespace zelvar::knih {

namespace {

// Searched in the lower-cased condition, so it must stay in lower case, and kFromCursorLength must
// equal its length. The `?` is its last character and stands directly before the cursor's name.
const QString kFromCursor = QStringLiteral(" from ?");
constexpr int kFromCursorLength = 7;

// FoxPro's PADC with dots: the text centred in `width` characters.
QString centred(const QString& text, int width) {
    // An odd remainder goes to the right: "abc" in 6 characters gives ".abc..". Text longer than
    // the width is returned whole.
    const int pad = std::max(0, width - int(text.size()));
    const int left = pad / 2;
    return QString(left, QLatin1Char('.')) + text + QString(pad - left, QLatin1Char('.'));
}

// The excerpt of a sub-query error: 34 characters from 17 before its " from ?", centred in 40.
QString excerpt(const QString& condition, int from) {
    return centred(condition.mid(std::max(0, from - 17), 34), 40);
}

QString subqueryError(const char* text, const QString& condition, int from) {
    return QString::fromUtf8(text) + QLatin1Char('\n') + excerpt(condition, from);
}

// Removes blanks only; tabs and line breaks stay, unlike with trimmed().
QString rtrimmed(const QString& s) {
    qsizetype n = s.size();
    while (n > 0 && s.at(n - 1) == QLatin1Char(' ')) --n;
    return s.left(n);
}

// Quotes need no escape, because the text is only placed between tags, never in an attribute.
QString xmlEscaped(const QString& text) {
    QString out;
    out.reserve(text.size());
    for (const QChar c : text) {
        switch (c.unicode()) {
            case '&':
                out += QStringLiteral("&amp;");
                break;
            case '<':
                out += QStringLiteral("&lt;");
                break;
            case '>':
                out += QStringLiteral("&gt;");
                break;
            default:
                // XML 1.0 cannot carry the other control characters at all.
                if (c.unicode() < 0x20 && c != u'\t' && c != u'\n' && c != u'\r') break;
                out += c;
        }
    }
    return out;
}

// The text of a value as the server reads it; nullopt for null (no element).
std::optional<QString> xmlValue(const Value& v, const ColumnDef& column) {
    switch (typeOf(v)) {
        case ValueType::Null:
            return std::nullopt;
        case ValueType::Text:
            // Trailing blanks of a Char column are padding and are dropped; those of other text
            // are content and are kept.
            return column.type == ColumnType::Char ? rtrimmed(std::get<QString>(v))
                                                   : std::get<QString>(v);
        case ValueType::Number:
            return std::get<Decimal>(v).toString();
        case ValueType::Date: {
            const Date d = std::get<Date>(v);
            // An empty date is not null: it travels as the server's empty date, so its row keeps
            // an element.
            return d.isEmpty() ? kServerEmptyDate.toString(Qt::ISODate) : d.toIso();
        }
        case ValueType::DateTime: {
            const QDateTime& t = std::get<QDateTime>(v);
            return t.isValid()
                       ? t.toString(QStringLiteral("yyyy-MM-ddTHH:mm:ss"))
                       : kServerEmptyDate.toString(Qt::ISODate) + QStringLiteral("T00:00:00");
        }
        case ValueType::Logical:
            return std::get<bool>(v) ? QStringLiteral("1") : QStringLiteral("0");
    }
    return std::nullopt;
}

// The declaration of a column of unknown type from its values.
ColumnDef inferColumn(const QString& name, const QList<Value>& values) {
    // Memo is the answer whenever the values do not settle a type: no values, only nulls, texts,
    // or a mixture of kinds.
    ColumnDef c{name, ColumnType::Memo};
    std::optional<ValueType> kind;
    int places = 0;
    for (const Value& v : values) {
        if (isNull(v)) continue;
        if (kind && *kind != typeOf(v)) return {name, ColumnType::Memo};
        kind = typeOf(v);
        // The widest scale wins, so that no value loses decimals: 1.5 and 2.25 give two places.
        if (auto d = std::get_if<Decimal>(&v)) places = std::max(places, d->scale());
    }
    if (!kind) return c;
    switch (*kind) {
        case ValueType::Number:
            return {name, ColumnType::Numeric, 32, places};
        case ValueType::Date:
            return {name, ColumnType::Date};
        case ValueType::DateTime:
            return {name, ColumnType::DateTime};
        case ValueType::Logical:
            return {name, ColumnType::Logical};
        default:
            return c;
    }
}

// A computed column may have a name such as "count(*)", which is no valid XML element name. The
// replacement does no harm, since the server reads the first child of a row whatever it is called.
QString elementName(const QString& column) {
    static const QRegularExpression name(QStringLiteral("^[a-z_][a-z0-9_]*$"));
    return name.match(column).hasMatch() ? column : QStringLiteral("fv");
}

void showParseError(const QString& error, const QString& condition) {
    MessageRequest m;
    m.text = kTextParseFailed + error + QStringLiteral("\n\n") + condition;
    m.title = QStringLiteral("Upozornění");
    m.icon = MessageIcon::Exclamation;
    messages().messageBox(m);
}

}  // namespace

// Overwrites every quoted constant, delimiters included, with underscores, so that brackets and
// question marks inside it are not taken for syntax. The length does not change: a = 'x?' becomes
// a = ____, and positions found in the mask hold for the condition too.
std::optional<QString> maskConstants(const QString& condition, QString* error) {
    QString masked = condition;
    int from = 0;
    for (;;) {
        int open = -1;
        for (int i = from; i < masked.size(); ++i) {
            const QChar c = masked.at(i);
            if (c == u'"' || c == u'\'' || c == u'[') {
                open = i;
                break;
            }
        }
        if (open < 0) return masked;
        if (open == masked.size() - 1) {
            if (error) *error = kTextConstantOpen;
            return std::nullopt;
        }
        const QChar opener = masked.at(open);
        const QChar closer = opener == u'[' ? QChar(u']') : opener;
        // Only the matching closer ends a constant, so an apostrophe inside [ ] is plain content.
        // A doubled quote as in 'it''s' is read as two adjacent constants, which masks the same
        // characters.
        const int close = int(masked.indexOf(closer, open + 1));
        if (close < 0) {
            if (error)
                *error = kTextConstantOpen + QStringLiteral(" (") +
                         condition.mid(std::max(0, open - 5), 32) + QStringLiteral("...)");
            return std::nullopt;
        }
        for (int i = open; i <= close; ++i) masked[i] = u'_';
        // The search goes on after the closer, so a closing quote is never taken for the next
        // opener.
        from = close + 1;
    }
}

ConditionParse parseSubqueries(const QString& condition) {
    ConditionParse out;
    const std::optional<QString> masked = maskConstants(condition, &out.error);
    if (!masked) return out;
    const QString& m = *masked;
    const QString lower = m.toLower();

    std::vector<Subquery> all;
    std::vector<int>& cursorMarks = out.cursors;
    for (int k = int(lower.indexOf(kFromCursor)); k >= 0;
         k = int(lower.indexOf(kFromCursor, k + kFromCursorLength))) {
        // Remembers the `?` itself, so that it is not counted as a parameter later. In id IN
        // (SELECT a FROM ?c WHERE f(x) = 1) the match starts at 15 and the mark is at 21.
        cursorMarks.push_back(k + kFromCursorLength - 1);
        // The nearest "(" before it with as many "(" as ")" in between.
        int open = -1;
        // Walking backwards, a ")" opens a nested pair and its "(" closes it; the first "(" met at
        // depth 0 belongs to the sub-query. In the example above that is position 6.
        for (int p = k - 1, depth = 0; p >= 0; --p) {
            if (m.at(p) == u')') {
                ++depth;
            } else if (m.at(p) == u'(') {
                if (depth == 0) {
                    open = p;
                    break;
                }
                --depth;
            }
        }
        if (open < 0) {
            out.error = subqueryError("nenalezena počáteční ( poddotazu", condition, k);
            return out;
        }
        if (m.mid(open + 1, k - open - 1).trimmed().isEmpty()) {
            out.error =
                subqueryError("neplatná definice ( SELECT ... FROM, poddotazu", condition, k);
            return out;
        }
        int close = -1;
        // The same walk forwards: the brackets of f(x) cancel out and the last ")" ends the
        // sub-query.
        for (int p = k + kFromCursorLength, depth = 0; p < m.size(); ++p) {
            if (m.at(p) == u'(') {
                ++depth;
            } else if (m.at(p) == u')') {
                if (depth == 0) {
                    close = p;
                    break;
                }
                --depth;
            }
        }
        if (close < 0) {
            out.error = subqueryError("nenalezena koncová ) poddotazu", condition, k);
            return out;
        }
        // Nothing after the `?` means that the cursor's name is missing.
        if (m.mid(k + kFromCursorLength, close - k - kFromCursorLength).trimmed().isEmpty()) {
            out.error = subqueryError("neplatná definice FROM ... ), poddotazu", condition, k);
            return out;
        }
        all.push_back({open, k, close});
    }
    for (const Subquery& s : all) {
        // A sub-query nested in another one is dropped, because the outer one runs locally as a
        // whole with the nested one in its text. The nested cursor's mark stays in `cursors`, so
        // its `?` is still removed.
        const bool inside = std::any_of(all.begin(), all.end(), [&](const Subquery& o) {
            return &o != &s && o.open < s.open && s.close < o.close;
        });
        if (!inside) out.subqueries.push_back(s);
    }
    // The remaining question marks are the real parameters. They are collected from left to right,
    // so marker i takes value i.
    for (int i = 0; i < m.size(); ++i) {
        if (m.at(i) == u'?' &&
            std::find(cursorMarks.begin(), cursorMarks.end(), i) == cursorMarks.end())
            out.markers.push_back(i);
    }
    return out;
}

Result<LocalList> localList(DataSet& set, const QString& select, const QList<Value>& values) {
    // The sub-query can run only in an SQLite work database; any other store ends here with an
    // error.
    auto* store = dynamic_cast<SqliteStore*>(&set.work());
    if (!store) return DbError::failed(QStringLiteral("Místní databáze není otevřena"));
    std::vector<ColumnOrigin> reads;
    DbError err;
    auto st = store->prepareReading(select, &reads, &err);
    if (!st) return err;
    std::vector<const TableDef*> tables;
    // Collects the known tables the statement reads, each once, as the context in which bindValues
    // converts the parameters.
    for (const ColumnOrigin& r : reads)
        if (const TableDef* t = set.findDef(r.table);
            t && std::find(tables.begin(), tables.end(), t) == tables.end())
            tables.push_back(t);
    const QList<QVariant> bound = bindValues(store->dialect(), select, values, tables);
    for (int i = 0; i < bound.size(); ++i) st->bind(i, bound[i]);
    if (!st->exec()) return st->error();
    if (st->columnCount() < 1) return DbError::failed(QStringLiteral("Dotaz nevrací sloupec"));

    LocalList out;
    const QString name = st->columnName(0).toLower();
    const ColumnDef* typed = nullptr;
    // A result column that comes straight from a known table takes that table's declaration; an
    // expression has no origin and leaves `typed` null.
    if (auto o = st->columnOrigin(0))
        if (const TableDef* t = set.findDef(o->table)) typed = t->findColumn(o->column);
    const Dialect& d = store->dialect();
    while (st->next())
        out.values << (typed ? d.fromDb(st->value(0), *typed) : d.fromDbUntyped(st->value(0)));
    // The loop also stops on a failure, so the error is checked before the values are used as a
    // complete list.
    if (DbError e = st->error()) return e;
    st->finish();
    if (typed) {
        out.column = *typed;
        out.column.name = name;
        // The list is a detached copy: it keeps the column's type but not its reference.
        out.column.ref = RefKind::None;
    } else {
        // The type can be inferred only now, as it depends on all the values read.
        out.column = inferColumn(name, out.values);
    }
    return out;
}

// A null keeps its row but gets no element: 1 and null in column id give
// <root><r><id>1</id></r><r></r></root>.
QString localListXml(const LocalList& list) {
    const QString element = elementName(list.column.name);
    const QString open = u'<' + element + u'>';
    const QString close = QStringLiteral("</") + element + u'>';
    QString xml = QStringLiteral("<root>");
    for (const Value& v : list.values) {
        xml += QStringLiteral("<r>");
        if (auto text = xmlValue(v, list.column)) xml += open + xmlEscaped(*text) + close;
        xml += QStringLiteral("</r>");
    }
    xml += QStringLiteral("</root>");
    return xml;
}

// Builds one entry of the WITH list, with a single `?` that takes the XML text. Every server gets
// the same column name fv, so the rewritten sub-query does not depend on the original column.
// DISTINCT is enough because the list serves only as a set of values.
QString sql_requerylocalcursoraddheader(const Dialect& server, const QString& name,
                                        const ColumnDef& column) {
    const QString type = server.columnType(column);
    const bool text = column.isText();
    // Text gets the Czech collation explicitly; other types take none.
    const QString collate = text ? server.collate(Collation::Czech) : QString();
    const QString fv = server.quote(QStringLiteral("fv"));
    QString value;
    QString from;
    if (server.name() == QLatin1String("tsql")) {
        // The first element of each row; an empty element is an empty text.
        value = QStringLiteral("n.r.value('(*[1]/text())[1]', '") + type + QStringLiteral("')");
        // text() finds nothing in an empty element, so without ISNULL an empty text would arrive
        // as NULL.
        if (text) value = QStringLiteral("ISNULL(") + value + QStringLiteral(", '')");
        from = QStringLiteral(
            "(SELECT CAST(? AS xml) AS x) AS s CROSS APPLY s.x.nodes('/root/r') AS n(r)");
    } else {
        // XMLTABLE names and types the column itself, and the path '*[1]' again takes the first
        // child by position.
        value = QStringLiteral("x.") + fv;
        from = QStringLiteral("XMLTABLE('/root/r' PASSING CAST(? AS xml) COLUMNS ") + fv + u' ' +
               type + QStringLiteral(" PATH '*[1]') AS x");
    }
    return name + QStringLiteral(" (") + fv + QStringLiteral(") AS (SELECT DISTINCT ") + value +
           collate + QStringLiteral(" FROM ") + from + u')';
}

// The trailing blank lets the statement follow directly; without sub-queries the result is empty
// and the statement stays as it is.
QString ShippedCondition::with() const {
    if (declarations.isEmpty()) return {};
    return QStringLiteral("WITH ") + declarations.join(QStringLiteral(", ")) + u' ';
}

// An empty result means that the user has already seen the parse error or that the error handler
// has been told; the caller only has to stop.
std::optional<ShippedCondition> sql_requerylocalcursor(DataSet& set, const Dialect& server,
                                                       const QString& condition,
                                                       const QList<Value>& values) {
    const ConditionParse parse = parseSubqueries(condition);
    if (!parse.ok()) {
        showParseError(parse.error, condition);
        return std::nullopt;
    }
    // Which values belong to which sub-query, and which to the server.
    std::vector<QList<Value>> local(parse.subqueries.size());
    QList<Value> outer;
    for (size_t i = 0; i < parse.markers.size(); ++i) {
        const int at = parse.markers[i];
        // A marker without a value gets null, and surplus values are ignored.
        const Value v = int(i) < values.size() ? values[int(i)] : Value{};
        bool placed = false;
        for (size_t s = 0; s < parse.subqueries.size(); ++s) {
            // Markers and brackets are positions in the same text, so a marker strictly between
            // the two brackets belongs to that sub-query.
            if (parse.subqueries[s].open < at && at < parse.subqueries[s].close) {
                local[s] << v;
                placed = true;
                break;
            }
        }
        if (!placed) outer << v;
    }

    ShippedCondition out;
    QList<Value> lists;
    QString text = condition;
    std::vector<QString> names(parse.subqueries.size());
    for (size_t s = 0; s < parse.subqueries.size(); ++s)
        names[s] = QStringLiteral("zv_sub%1").arg(s + 1);
    for (size_t s = 0; s < parse.subqueries.size(); ++s) {
        const Subquery& q = parse.subqueries[s];
        // The local statement: the sub-query without the `?` of its cursor names.
        QString select;
        const QString inner = condition.mid(q.open + 1, q.close - q.open - 1);
        int copied = 0;
        for (const int at : parse.cursors) {
            if (at <= q.open || at >= q.close) continue;
            // `inner` starts one character after the bracket, so the `?` at `at` has index at -
            // q.open - 1 in it. With the bracket at 6 and the mark at 21, characters 0 to 13 are
            // copied and copying resumes at 15, with the cursor's name.
            select += inner.mid(copied, at - q.open - 1 - copied);
            copied = at - q.open;
        }
        select += inner.mid(copied);
        select = select.trimmed();
        auto list = localList(set, select, local[s]);
        if (!list) {
            reportToErrorHandler(
                QStringLiteral("Nepodařilo se vytvořit seznam hodnot poddotazu '") + select + u'\'',
                QStringLiteral("sql_requerylocalcursor"));
            return std::nullopt;
        }
        // The declaration and its XML value are added together, so the two lists stay in step.
        out.declarations << sql_requerylocalcursoraddheader(server, names[s], list.value().column);
        lists << Value(localListXml(list.value()));
    }
    // From the last sub-query to the first, so the earlier positions stay valid.
    for (size_t s = parse.subqueries.size(); s-- > 0;) {
        const Subquery& q = parse.subqueries[s];
        // Only the text between the brackets is replaced, so the example becomes id IN (SELECT fv
        // FROM zv_sub1), with fv quoted as the server requires.
        text.replace(q.open + 1, q.close - q.open - 1,
                     QStringLiteral("SELECT ") + server.quote(QStringLiteral("fv")) +
                         QStringLiteral(" FROM ") + names[s]);
    }
    out.condition = text;
    // The WITH clause stands before the condition, so its markers come first in the statement and
    // the XML lists must precede the outer values. Two sub-queries and one outer parameter give
    // list 1, list 2, parameter.
    out.values = lists + outer;
    return out;
}

}  // namespace zelvar::knih
