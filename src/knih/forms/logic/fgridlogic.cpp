/*
 * Fills a list's result set from its table, finds the way between the two, and works out button
 * states, window geometry and row export. buildListCursor compiles the query's conditions with
 * bound values, declares the result through listCursorDef and copies the rows, each with its
 * source row's id in kRecnoColumn. That number leads back: landOnRecno finds a list row by it and
 * positionTable moves the table to it. When the table is shown directly, its index key serves
 * instead: positionTable saves it through indexKey, and seekNear finds that key or the next one.
 */
#include "knih/forms/logic/fgridlogic.h"

#include <QRegularExpression>
#include <QXmlStreamWriter>
#include <algorithm>

#include "knih/conditions/sqlcondition.h"
#include "knih/core/services.h"
#include "knih/data/collation.h"

namespace zelvar::knih {

namespace {

// Splits an ORDER BY list at its top-level commas (not inside parentheses or quotes).
QStringList orderTerms(const QString& order) {
    QStringList terms;
    QString term;
    int depth = 0;
    // Holds the character that ends the quoted part, null outside one. A doubled quote inside a
    // text closes and reopens it at once, so a comma after it still counts as quoted.
    QChar quote;
    for (const QChar c : order) {
        if (!quote.isNull()) {
            if (c == quote) quote = QChar();
        } else if (c == u'\'' || c == u'"' || c == u'[') {
            quote = c == u'[' ? QChar(u']') : c;
        } else if (c == u'(') {
            ++depth;
        } else if (c == u')') {
            --depth;
        } else if (c == u',' && depth == 0) {
            terms << term.trimmed();
            term.clear();
            continue;
        }
        term += c;
    }
    if (!term.trimmed().isEmpty()) terms << term.trimmed();
    return terms;
}

QString joined(const QStringList& parts) { return parts.join(QStringLiteral(", ")); }

// ((a) AND (b)) of the parts that are not empty.
QString joinConditions(const QStringList& parts) {
    QStringList present;
    for (const QString& p : parts)
        if (!p.isEmpty()) present << QLatin1Char('(') + p + QLatin1Char(')');
    // Each part stands in its own parentheses, so an OR inside one cannot reach across the AND.
    // When no part is left the result is empty, and buildListCursor then writes no WHERE.
    return present.join(QStringLiteral(" AND "));
}

// A text column is compared as text in the given collation, whatever the values hold. Otherwise
// the type of a picks the comparison, and texts then go by Czech order without regard to
// collation. A null in a equals another null and sorts below the rest.
int compareValue(const Value& a, const Value& b, const ColumnDef* column, Collation collation) {
    if (column && column->isText()) {
        const QString x = textOf(a), y = textOf(b);
        if (collation == Collation::Czech) return czechCompare(x, y);
        return x < y ? -1 : (x > y ? 1 : 0);
    }
    switch (typeOf(a)) {
        case ValueType::Number: {
            const auto o = numberOf(a) <=> numberOf(b);
            return o < 0 ? -1 : (o > 0 ? 1 : 0);
        }
        case ValueType::Date: {
            const auto o = dateOf(a) <=> dateOf(b);
            return o < 0 ? -1 : (o > 0 ? 1 : 0);
        }
        case ValueType::DateTime: {
            const QDateTime x = std::get<QDateTime>(a);
            const QDateTime y =
                typeOf(b) == ValueType::DateTime ? std::get<QDateTime>(b) : QDateTime();
            return x < y ? -1 : (y < x ? 1 : 0);
        }
        case ValueType::Logical:
            return int(logicalOf(a)) - int(logicalOf(b));
        case ValueType::Text:
            return czechCompare(textOf(a), textOf(b));
        case ValueType::Null:
            return isNull(b) ? 0 : -1;
    }
    return 0;
}

// Takes the key from fetched row data, so seekNear can probe a row without moving the cursor. A
// column that the table or the row lacks still gets a null, which keeps each value at the position
// of its index column.
QList<Value> keyOfRow(const Cursor::RowData& row, const IndexDef& index, const TableDef& table) {
    QList<Value> key;
    for (const QString& c : index.columns) {
        const int i = table.columnIndex(c);
        key << (i >= 0 && size_t(i) < row.values.size() ? row.values[size_t(i)] : Value());
    }
    return key;
}

QString xmlText(const Value& v) {
    switch (typeOf(v)) {
        case ValueType::Null:
            return {};
        case ValueType::Text:
            return textOf(v);
        case ValueType::Number:
            return numberOf(v).toString();
        case ValueType::Date:
            return dateOf(v).toIso();
        case ValueType::DateTime: {
            const QDateTime t = std::get<QDateTime>(v);
            return t.isValid() ? t.toString(QStringLiteral("yyyy-MM-ddTHH:mm:ss")) : QString();
        }
        case ValueType::Logical:
            return logicalOf(v) ? QStringLiteral("true") : QStringLiteral("false");
    }
    return {};
}

SelGoResult notFound() {
    messages().info(kTextNedohledal, kTitleNedohledal);
    return {SelGoStatus::NotFound};
}

// Reads the current row again; false when it is gone. A failure to read is not "gone": in
// SQL mode it is ignored, locally the row is taken as it was read last.
bool rowStillThere(Cursor& table) {
    // Zero means no current row and counts as gone, a negative number is accepted without a read,
    // and only a positive one is refreshed and looked up. The answer comes from goTo, not from the
    // outcome of refresh.
    const qint64 recno = table.recno();
    if (recno <= 0) return recno < 0;  // a row appended and not saved yet is there
    table.refresh();
    return table.goTo(recno);
}

// The list row and the table row are the same record.
bool sameRecord(const Cursor& list, const Cursor& table) {
    // The guids decide as soon as both sides have one. Otherwise the trimmed doklad texts are
    // compared, and when a side has no such column either, nothing contradicts the match and the
    // row is accepted.
    const QString a = list.guid().trimmed(), b = table.guid().trimmed();
    if (!a.isEmpty() && !b.isEmpty()) return a == b;
    const QString doklad = QStringLiteral("doklad");
    if (list.hasField(doklad) && table.hasField(doklad))
        return list.text(doklad).trimmed() == table.text(doklad).trimmed();
    return true;
}

void blankSqlEmptyDates(Cursor& table, const Date& sqlEmpty) {
    if (sqlEmpty.isEmpty()) return;
    // The row is committed once, after the date columns have been gone through, and only if one
    // was blanked, so an ordinary row is not written.
    bool changed = false;
    for (const ColumnDef& c : table.table().columns()) {
        if (c.type != ColumnType::Date) continue;
        if (table.date(c.name) == sqlEmpty) {
            table.set(c.name, Date());
            changed = true;
        }
    }
    if (changed) table.commitRow();
}

}  // namespace

bool showsTable(const ListQuery& query, const Cursor& table) {
    return query.selfilter.isNone() && query.selrelation.isNone() && query.selfields.empty() &&
           !table.order().isEmpty();
}

TableDef listCursorDef(const TableDef& table, const QString& name,
                       const std::vector<SelField>& selfields) {
    TableDef def(name, QString());
    for (const ColumnDef& c : table.columns()) {
        ColumnDef copy = c;
        copy.ref = RefKind::None;
        def.column(copy);
    }
    def.i(kRecnoColumn);
    for (const SelField& f : selfields) {
        if (def.findColumn(f.name)) continue;
        ColumnDef c = f.type ? *f.type : ColumnDef{f.name.toLower(), ColumnType::Memo};
        c.name = f.name.toLower();
        c.ref = RefKind::None;
        def.column(c);
    }
    def.index(kRecnoColumn, {kRecnoColumn}, false, Collation::Machine);
    return def;
}

QString czechOrder(const QString& selorder, const Dialect& dialect) {
    static const QRegularExpression direction(QStringLiteral("\\s+(ASC|DESC)\\s*$"),
                                              QRegularExpression::CaseInsensitiveOption);
    static const QRegularExpression collate(QStringLiteral("\\bCOLLATE\\b"),
                                            QRegularExpression::CaseInsensitiveOption);
    QStringList out;
    for (QString term : orderTerms(selorder)) {
        if (collate.match(term).hasMatch()) {
            out << term;
            continue;
        }
        // The direction is cut off first because COLLATE belongs before it: "nazev desc" is split
        // into "nazev" and " DESC", and the dialect's collation goes between them.
        QString dir;
        const auto m = direction.match(term);
        if (m.hasMatch()) {
            dir = QLatin1Char(' ') + m.captured(1).toUpper();
            term.truncate(m.capturedStart());
        }
        out << term + dialect.collate(Collation::Czech) + dir;
    }
    return joined(out);
}

Result<qint64> buildListCursor(DataSet& set, Cursor& table, const ListQuery& query) {
    const TableDef& def = table.table();
    const QString name = QStringLiteral("c_") + table.alias();
    Store& source = table.store();
    const Dialect& d = source.dialect();

    // Kept in the order in which the statement uses the values: extra columns in the SELECT list
    // first, then selrelation, then selfilter. A new bound part has to add its values at the
    // matching place.
    QList<QVariant> values;
    QStringList select{d.quote(kGuidColumn)};
    QStringList into{d.quote(kGuidColumn)};
    for (const ColumnDef& c : def.columns()) {
        select << d.quote(c.name);
        into << d.quote(c.name);
    }
    select << d.quote(kIdColumn) + QStringLiteral(" AS ") + d.quote(kRecnoColumn);
    into << d.quote(kRecnoColumn);
    const TableDef resultDef = listCursorDef(def, name, query.selfields);
    for (const SelField& f : query.selfields) {
        if (def.findColumn(f.name)) continue;
        select << QLatin1Char('(') + f.expression + QStringLiteral(") AS ") +
                      d.quote(f.name.toLower());
        into << d.quote(f.name.toLower());
        for (const Value& v : f.values) values << d.toDb(v, nullptr);
    }

    QStringList where;
    for (const Condition* c : {&query.selrelation, &query.selfilter}) {
        auto sql = toSql(*c, d, def);
        // Conditions are compiled before createCursor is called, so one that cannot be compiled
        // returns with the present list untouched.
        if (!sql) return sql.error();
        where << sql.value().sql;
        values << boundValues(sql.value(), d);
    }
    // The table under its alias, so expressions of the program name its columns by it.
    QString statement = QStringLiteral("SELECT ") + joined(select) + QStringLiteral(" FROM ") +
                        table.storedName() + QStringLiteral(" AS ") + d.quote(table.alias());
    const QString condition = joinConditions(where);
    if (!condition.isEmpty()) statement += QStringLiteral(" WHERE ") + condition;
    const QString order = query.selorder.trimmed();
    if (!order.isEmpty())
        statement +=
            QStringLiteral(" ORDER BY ") + (query.czechCollate ? czechOrder(order, d) : order);
    else
        statement += QStringLiteral(" ORDER BY ") + d.quote(kIdColumn);

    auto made = set.createCursor(resultDef);
    if (!made) return made.error();
    Cursor& result = *made.value();
    if (&result.store() == &source) {
        // One statement in the engine; the rows get record numbers in the order selected.
        const QString insert = QStringLiteral("INSERT INTO ") + result.storedName() +
                               QStringLiteral(" (") + joined(into) + QStringLiteral(") ") +
                               statement;
        auto n = source.exec(insert, values);
        if (!n) {
            set.close(name);
            return n.error();
        }
        // The rows were inserted by SQL past the cursor, which has to query again to see them.
        if (DbError e = result.requery()) return e;
        result.first();
        return n.value();
    }
    // The table lives in another database: the rows are copied over.
    auto n = result.reload(source, statement, values);
    if (!n) {
        set.close(name);
        return n.error();
    }
    result.first();
    return n.value();
}

bool landOnRecno(Cursor& list, qint64 position, qint64 recno) {
    // The old place is tried first with a single row read. position counts from 1 and rowsAt from
    // 0, so position 3 reads offset 2, and the row is accepted only if it carries recno. A zero
    // recno skips both searches.
    if (recno != 0 && position >= 1 && position <= list.count()) {
        const auto rows = list.rowsAt(position - 1, 1);
        const int field = list.table().columnIndex(kRecnoColumn);
        if (!rows.empty() && field >= 0 &&
            numberOf(rows.front().values[size_t(field)]) == Decimal(int64_t(recno)))
            return list.goTo(rows.front().recno);
    }
    if (recno != 0) {
        if (const auto at = list.lookup({Decimal(int64_t(recno))}, kRecnoColumn))
            return list.goTo(*at);
    }
    // No row carries it: past the last row.
    list.last();
    list.next();
    return false;
}

QList<Value> indexKey(const Cursor& table) {
    QList<Value> key;
    const IndexDef* index = table.table().findIndex(table.order());
    if (!index) return key;
    for (const QString& c : index->columns) key << table.value(c);
    return key;
}

int compareKeys(const QList<Value>& a, const QList<Value>& b, const IndexDef& index,
                const TableDef& table) {
    // Only the common length is compared, so a shorter key equals a longer one that begins with
    // it: ("A") and ("A", 5) give 0.
    const int n = int(std::min(a.size(), b.size()));
    for (int k = 0; k < n; ++k) {
        const ColumnDef* c =
            k < index.columns.size() ? table.findColumn(index.columns[k]) : nullptr;
        const int r = compareValue(a[k], b[k], c, index.collation);
        if (r != 0) return index.descending ? -r : r;
    }
    return 0;
}

bool seekNear(Cursor& table, const QList<Value>& key) {
    if (key.isEmpty()) return false;
    if (table.seek(key)) return true;
    const IndexDef* index = table.table().findIndex(table.order());
    if (!index) return false;
    // The first position whose key is not below the key: rows in the index order.
    qint64 low = 0, high = table.count();
    // Binary search for the lower bound. With keys 10, 20, 30, 40 and the key 25, mid 2 holds 30
    // and high becomes 2, then mid 1 holds 20 and low becomes 2; the loop ends at offset 2, the
    // row with 30.
    while (low < high) {
        const qint64 mid = low + (high - low) / 2;
        const auto rows = table.rowsAt(mid, 1);
        // When count promises more rows than can be read, an empty read cuts the range from above,
        // so the loop still ends.
        if (rows.empty()) {
            high = mid;
            continue;
        }
        if (compareKeys(keyOfRow(rows.front(), *index, table.table()), key, *index, table.table()) <
            0)
            low = mid + 1;
        else
            high = mid;
    }
    const auto rows = table.rowsAt(low, 1);
    if (rows.empty()) {
        table.last();
        table.next();
        return false;
    }
    return table.goTo(rows.front().recno);
}

SelGoResult positionTable(Cursor* list, Cursor& table, QList<Value>& selkeyvalue,
                          const SelGoOptions& options) {
    if (list) {
        if (list->atEnd() || list->recno() == 0) return {SelGoStatus::NoRow};
        // The number comes from the field, not from list->recno(), which numbers the result set's
        // own rows.
        const qint64 recno = numberOf(list->value(kRecnoColumn)).toInt64();
        const qint64 here = table.recno();
        if (recno == 0 || !table.goTo(recno)) return notFound();
        // The row is read again before the comparison, so the guid tested is the present one. By
        // now the table has left its former row, which is why a mismatch takes it back to here.
        if (!rowStillThere(table) || !sameRecord(*list, table)) {
            if (here != 0) table.goTo(here);
            return notFound();
        }
    } else {
        if (table.atEnd() || table.recno() == 0) return {SelGoStatus::NoRow};
        // The key is saved before the row is read again, so even when the row turns out to be gone
        // the caller has a key with which seekNear can find its neighbour.
        if (!table.order().isEmpty()) selkeyvalue = indexKey(table);
        if (!rowStillThere(table)) return notFound();
    }
    if (options.sqlMode && table.kind() == Cursor::Kind::View)
        blankSqlEmptyDates(table, options.sqlEmptyDate);
    return {};
}

bool currentRowGone(Cursor& table) {
    const qint64 recno = table.recno();
    if (recno == 0) return false;
    return !table.goTo(recno);
}

AccessButtons accessButtons(const QString& level, bool hasRow) {
    AccessButtons b;
    // Blanks and letter case in the level do not matter, and a level not listed below is treated
    // as having no restriction.
    const QString l = level.trimmed().toLower();
    if (l == QLatin1String("bezmodifikace")) {
        b.vymazat = b.kopirovat = b.pridat = b.ostatni = false;
        b.vybrat = b.opravit = b.tisk = hasRow;
        b.zobrazit = true;
    } else if (l == QLatin1String("bezopravy")) {
        b.vymazat = b.opravit = b.ostatni = false;
        b.vybrat = b.tisk = hasRow;
    } else if (l == QLatin1String("beztisku")) {
        b.tisk = false;
        b.vybrat = b.opravit = b.vymazat = b.kopirovat = hasRow;
    } else {
        b.vybrat = b.opravit = b.vymazat = b.kopirovat = b.tisk = hasRow;
    }
    return b;
}

ResizeOutput resizeList(const ResizeInput& in) {
    ResizeOutput out;
    // QRect::right() is left + width - 1, so one more is the first pixel beside the box: left 10
    // and width 100 give an anchor of 110.
    const int anchor = in.cobHledej ? in.cobHledej->right() + 1 : in.cobox1.right() + 1;
    auto rightOfAnchor = [&](const ControlBox& c) {
        return c.visible && c.rect.width() > 0 && c.rect.left() >= anchor;
    };
    int minWidth = in.minimum.width();
    if (in.cobHledej) {
        minWidth = std::max(minWidth, in.grid.left() + 300);
    } else {
        // A control keeps its distance from the right window edge, so the window must stay wide
        // enough to leave it 10 pixels beside the anchor. With anchor 300, previous width 800 and
        // a control at 600 the minimum is 300 + 200 + 10 = 510, where the control stands at 310.
        for (const ControlBox& c : in.controls)
            if (rightOfAnchor(c))
                minWidth = std::max(minWidth, anchor + (in.previous.width() - c.rect.left()) + 10);
    }
    out.minimum = QSize(minWidth, std::max(in.minimum.height(), in.grid.top() + 68));
    const int dw = in.current.width() - in.previous.width();
    const int dh = in.current.height() - in.previous.height();
    for (const ControlBox& c : in.controls) {
        if (!rightOfAnchor(c)) continue;
        out.moved.push_back({c.name, c.rect.translated(dw, 0), c.visible});
    }
    out.grid = in.grid.adjusted(0, 0, dw, dh);
    if (in.cobHledej) out.cobHledej = in.cobHledej->adjusted(0, 0, dw, 0);
    return out;
}

QVariantMap rowObject(const Cursor& row, const TableDef& fields) {
    // QVariantMap sorts by key, so the order of the declaration is lost here; rowXml keeps it.
    QVariantMap out;
    for (const ColumnDef& c : fields.columns())
        out.insert(c.name, QVariant::fromValue(row.value(c.name)));
    return out;
}

QString rowXml(const Cursor& row, const TableDef& fields) {
    QString text;
    QXmlStreamWriter w(&text);
    w.writeStartDocument();
    w.writeStartElement(fields.name());
    for (const ColumnDef& c : fields.columns())
        w.writeTextElement(c.name, xmlText(row.value(c.name)));
    w.writeEndElement();
    w.writeEndDocument();
    return text;
}

}  // namespace zelvar::knih
