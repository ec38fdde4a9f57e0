/*
 * Builds the SQL that reads a table's rows from the server and copies the rows into a cursor kept
 * in the local work store. ViewDefinition only composes statements: where() feeds select(), and
 * every `?` in the text has its value at the same position in BoundSql::values. ServerView sends
 * these statements through load(), which reads the whole answer first and then changes the cache
 * in one transaction. Paging rests on three shared fields: requery() sets params_ and clears
 * last_, load() records the last row's order values in last_, and more_ tells fetchMore() whether
 * to go on. So requery() has to come before fetchMore() or fetchAll().
 */
#include "knih/data/server/serverview.h"

#include "knih/core/text.h"
#include "knih/data/server/serverdialect.h"

namespace zelvar::knih {

namespace {

// The text of a parameter value (keys, document numbers, periods).
QString valueText(const Value& v) {
    // Values of other kinds, null among them, give empty text.
    switch (typeOf(v)) {
        case ValueType::Text:
            return std::get<QString>(v);
        case ValueType::Number:
            return std::get<Decimal>(v).toString();
        case ValueType::Date:
            return std::get<Date>(v).toIso();
        default:
            return {};
    }
}

// A parameter value as the column holds it: a date given as text is parsed, a number given to
// a text column becomes its text.
Value asColumnValue(const Value& v, const ColumnDef& column) {
    // Text that does not parse as a date becomes a default Date instead of an error, so the
    // condition is still built and bound.
    if (column.type == ColumnType::Date) {
        if (auto s = std::get_if<QString>(&v)) return Date::parse(*s).value_or(Date());
        return v;
    }
    if (column.isText() && typeOf(v) != ValueType::Text) return valueText(v);
    return v;
}

// A null that keeps the QString type, for parameters that are compared as text. An SQL comparison
// with null is not true for any row, so a restriction switched on with a null value admits none.
QVariant nullText() { return QVariant(QMetaType(QMetaType::QString)); }

}  // namespace

std::vector<std::pair<QString, Value>> seekCondition(const TableDef& table, const Value& key,
                                                     const QString& tag) {
    const QString t = tag.toLower();
    // The one compound tag: the key is cut by position at the declared width of `sklad`. With
    // `sklad` 3 wide, the key "01 ABC" gives sklad = "01" and klic = "ABC". The key must therefore
    // arrive with its first part padded to full width; "01ABC" would be cut into "01A" and "BC".
    if (table.name() == QLatin1String("sklkarty") && t == QLatin1String("skladklic")) {
        const ColumnDef* sklad = table.findColumn(QStringLiteral("sklad"));
        const ColumnDef* klic = table.findColumn(QStringLiteral("klic"));
        if (!sklad || !klic) return {};
        const QString k = valueText(key);
        return {{sklad->name, rtrimmed(k.left(sklad->width))},
                {klic->name, rtrimmed(k.mid(sklad->width, klic->width))}};
    }
    const ColumnDef* column = table.findColumn(t);
    if (!column) return {};
    Value v = asColumnValue(key, *column);
    // Only Char columns are trimmed; the key "A12  " is sought as "A12". Values for other column
    // types are passed on as asColumnValue() left them.
    if (column->type == ColumnType::Char) v = rtrimmed(textOf(v));
    return {{column->name, v}};
}

// load() reads the result by position: `id` at 0, `guid` at 1, declared column i at i + 2. A
// change of the order here has to be made there too.
QString ViewDefinition::columnList(const Dialect& d) const {
    QStringList cols{d.quote(kIdColumn), d.quote(kGuidColumn)};
    for (const auto& c : table_.columns()) cols << d.quote(c.name);
    return cols.join(QStringLiteral(", "));
}

// The closing `id` is unique, which makes the order total. Without it, rows with equal leading
// values could be skipped or repeated where one batch ends and the next begins.
QStringList ViewDefinition::orderColumns() const {
    QStringList out;
    for (const QString& c : viewOrder(table_.name()))
        if (table_.findColumn(c)) out << c;
    out << kIdColumn;
    return out;
}

QString ViewDefinition::orderBy(const Dialect& d) const {
    QStringList parts;
    for (const QString& name : orderColumns()) {
        QString part = d.quote(name);
        const ColumnDef* c = table_.findColumn(name);
        // Text is sorted by Czech rules whatever the column's own collation; numbers and dates
        // take no collation clause.
        if (c && c->isText()) part += d.collate(Collation::Czech);
        parts << part;
    }
    return parts.join(QStringLiteral(", "));
}

// Each case adds one condition and one value together, and a skipped restriction adds neither, so
// placeholders and values stay in step.
BoundSql ViewDefinition::where(const ServerDialect& d, const ViewParameters& params) const {
    BoundSql out;
    QStringList conds;
    for (const ViewRestriction& r : viewRestrictions(table_.name())) {
        if (!params.isOn(r.param)) continue;
        const ColumnDef* column = table_.findColumn(r.column);
        if (!column) continue;
        const Value& v = params.value(r.param);
        const QString col = d.quote(column->name);
        switch (r.match) {
            case ViewMatch::BeginsWith:
                conds << d.beginsWith(col);
                out.values << (isNull(v) ? nullText() : QVariant(d.likePrefix(valueText(v))));
                break;
            case ViewMatch::Equals:
                conds << col + QStringLiteral(" = ?");
                out.values << (isNull(v) ? QVariant() : d.toDb(asColumnValue(v, *column), column));
                break;
            case ViewMatch::OnOrAfter:
                conds << col + QStringLiteral(" >= ?");
                out.values << (isNull(v) ? QVariant() : d.toDb(asColumnValue(v, *column), column));
                break;
            // The date is compared as six digits from the left, so "2024" admits the whole year
            // and "202403" only March 2024.
            case ViewMatch::YearMonthBeginsWith:
                conds << d.beginsWith(d.yearMonthText(col));
                out.values << (isNull(v) ? nullText() : QVariant(d.likePrefix(valueText(v))));
                break;
        }
    }
    out.sql = conds.join(QStringLiteral(" AND "));
    return out;
}

BoundSql ViewDefinition::select(const ServerDialect& d, const ViewParameters& params, int limit,
                                const std::optional<QList<QVariant>>& after) const {
    // The values of the restrictions come first in w.values, and their condition also comes first
    // in conds. The paging values must be appended after them, because binding goes by position.
    BoundSql w = where(d, params);
    QStringList conds;
    if (!w.sql.isEmpty()) conds << w.sql;
    if (after) {
        // (o1 > ?) OR (o1 = ? AND o2 > ?) OR ...: strictly after the last row in the order.
        const QStringList order = orderColumns();
        QStringList alternatives;
        // For the order kod, id and a last row with kod "5" and id 12 this gives ([kod] > ? OR
        // ([kod] = ? AND [id] > ?)) in T-SQL quoting, with the values "5", "5", 12. With `id`
        // alone it is just [id] > ?.
        for (int i = 0; i < order.size(); ++i) {
            QStringList parts;
            for (int j = 0; j < i; ++j) {
                parts << d.quote(order[j]) + QStringLiteral(" = ?");
                w.values << after->value(j);
            }
            parts << d.quote(order[i]) + QStringLiteral(" > ?");
            w.values << after->value(i);
            alternatives << (parts.size() == 1
                                 ? parts.first()
                                 : QLatin1Char('(') + parts.join(QStringLiteral(" AND ")) +
                                       QLatin1Char(')'));
        }
        conds << (alternatives.size() == 1
                      ? alternatives.first()
                      : QLatin1Char('(') + alternatives.join(QStringLiteral(" OR ")) +
                            QLatin1Char(')'));
    }
    // Parentheses are needed only when restrictions and paging are joined; a single condition
    // stands as it is.
    if (conds.size() > 1) {
        for (QString& c : conds)
            if (!c.startsWith(QLatin1Char('('))) c = QLatin1Char('(') + c + QLatin1Char(')');
    }
    BoundSql out;
    out.sql = d.selectLimited(columnList(d), d.quote(table_.name()),
                              conds.join(QStringLiteral(" AND ")), orderBy(d), limit);
    out.values = w.values;
    return out;
}

// If several rows meet the condition, the order by `id` makes the one with the lowest id the
// result, the same one on each call.
BoundSql ViewDefinition::seek(const ServerDialect& d, const Value& key, const QString& tag) const {
    BoundSql out;
    const auto condition = seekCondition(table_, key, tag);
    if (condition.empty()) return out;
    QStringList conds;
    for (const auto& [name, value] : condition) {
        conds << d.quote(name) + QStringLiteral(" = ?");
        out.values << d.toDb(value, table_.findColumn(name));
    }
    out.sql = d.selectLimited(columnList(d), d.quote(table_.name()),
                              conds.join(QStringLiteral(" AND ")), d.quote(kIdColumn), 1);
    return out;
}

Result<std::shared_ptr<ServerView>> ServerView::open(std::shared_ptr<Store> work,
                                                     std::shared_ptr<Store> server,
                                                     const TableDef& table, const QString& alias) {
    // `server` is copied here and moved only in the last line, since the new ServerView needs it
    // as well.
    auto view = Cursor::openView(std::move(work), server, table, alias);
    if (!view) return view.error();
    return std::make_shared<ServerView>(view.value(), std::move(server));
}

// definition_ reads view_, not the parameter `view`, which has been moved from by then. This
// relies on view_ being declared before definition_ in the class.
ServerView::ServerView(std::shared_ptr<Cursor> view, std::shared_ptr<Store> server)
    : view_(std::move(view)), server_(std::move(server)), definition_(view_->table()) {}

// Null when the store's dialect is not a server dialect; requery(), fetchMore() and seek() each
// turn that into an error.
const ServerDialect* ServerView::serverDialect() const {
    return dynamic_cast<const ServerDialect*>(&server_->dialect());
}

// -1 means no limit. It is asked anew for each query, so setFetchAll(true) between two batches
// makes the next fetchMore() take all remaining rows.
int ServerView::batchSize() const {
    if (fetchAll_ || definition_.table().allIndexes().empty()) return -1;
    return kViewFetchSize;
}

Result<qint64> ServerView::requery(const ViewParameters& params) {
    const ServerDialect* d = serverDialect();
    if (!d) return DbError::failed(QStringLiteral("Pohled nemá spojení s SQL serverem."));
    params_ = params;
    // The paging state is dropped before the query runs. If the query fails, fetchMore() then
    // returns 0 instead of continuing the old result with the new parameters.
    last_.reset();
    more_ = false;
    const int limit = batchSize();
    auto n = load(definition_.select(*d, params_, limit), Load::Replace);
    // A full batch only suggests that more rows exist. With exactly 100 rows on the server more_
    // becomes true, and the next fetchMore() gets 0 rows and clears it. Without a limit more_
    // stays false.
    if (n) more_ = limit >= 0 && n.value() == limit;
    return n;
}

Result<qint64> ServerView::fetchMore() {
    if (!more_) return qint64(0);
    const ServerDialect* d = serverDialect();
    if (!d) return DbError::failed(QStringLiteral("Pohled nemá spojení s SQL serverem."));
    const int limit = batchSize();
    auto n = load(definition_.select(*d, params_, limit, last_), Load::Append);
    // After an error more_ stays true, so the call can be repeated.
    if (n) more_ = limit >= 0 && n.value() == limit;
    return n;
}

// Ends with the first batch that is not full. On an error the batches appended before it stay in
// the view, though their count is not returned.
Result<qint64> ServerView::fetchAll() {
    qint64 total = 0;
    while (more_) {
        auto n = fetchMore();
        if (!n) return n;
        total += n.value();
    }
    return total;
}

// False with an empty lastError() is a plain miss; false with an error set is a failure or a tag
// that names no column.
bool ServerView::seek(const Value& key, const QString& tag) {
    lastError_ = {};
    const ServerDialect* d = serverDialect();
    if (!d) {
        lastError_ = DbError::failed(QStringLiteral("Pohled nemá spojení s SQL serverem."));
        return false;
    }
    const BoundSql query = definition_.seek(*d, key, tag);
    if (query.sql.isEmpty()) {
        lastError_ = DbError::notFound(tag, errnum::kTagNotFound);
        return false;
    }
    auto n = load(query, Load::ReplaceIfFound);
    if (!n) {
        lastError_ = n.error();
        return false;
    }
    // On a miss more_ and last_ are left alone too, so paging through the earlier result can go
    // on.
    if (n.value() == 0) return false;
    // The view now holds one sought row, not a batch of the query, so there is nothing for
    // fetchMore() to continue.
    more_ = false;
    last_.reset();
    view_->first();
    return true;
}

Result<qint64> ServerView::load(const BoundSql& query, Load mode) {
    const Dialect& from = server_->dialect();
    const TableDef& def = definition_.table();
    const auto& columns = def.columns();

    // The rows first: nothing of the view changes until the server has answered.
    DbError err;
    auto s = server_->prepare(query.sql, &err);
    if (!s) return err;
    for (int i = 0; i < query.values.size(); ++i) s->bind(i, query.values[i]);
    if (!s->exec()) return s->error();
    struct Fetched {
        qint64 id;
        QString guid;
        std::vector<Value> values;
    };
    std::vector<Fetched> rows;
    while (s->next()) {
        Fetched f;
        f.id = s->value(0).toLongLong();
        // The column is char(36) in T-SQL, which pads shorter values with blanks.
        f.guid = s->value(1).toString().trimmed();
        f.values.reserve(columns.size());
        for (size_t i = 0; i < columns.size(); ++i)
            f.values.push_back(from.fromDb(s->value(int(i) + 2), columns[i]));
        rows.push_back(std::move(f));
    }
    // The loop also ends when next() fails, so the error is checked before the rows count as
    // complete.
    if (DbError e = s->error()) return e;
    s->finish();
    // An empty result clears the view only in Replace mode; here neither the cache nor last_ has
    // been touched.
    if (rows.empty() && mode != Load::Replace) return qint64(0);
    const bool replace = mode != Load::Append;

    // Into the view's cache in the work store, skipping rows it holds already (rows this
    // workstation appended and saved meanwhile). One transaction: a failure leaves the cache
    // as it was.
    Store& work = view_->store();
    const Dialect& to = work.dialect();
    const QString cache = QStringLiteral("temp.") + to.quote(view_->alias());
    QStringList names{to.quote(kIdColumn), to.quote(kGuidColumn)};
    QStringList marks{QStringLiteral("?"), QStringLiteral("?")};
    for (const auto& c : columns) {
        names << to.quote(c.name);
        marks << QStringLiteral("?");
    }
    // The values are selected rather than listed, because only a SELECT can carry the WHERE. `id`
    // is bound twice, first as a value and last for the check, making two more parameters than
    // declared columns, plus one.
    const QString insert =
        QStringLiteral("INSERT INTO ") + cache + QStringLiteral(" (") +
        names.join(QStringLiteral(", ")) + QStringLiteral(") SELECT ") +
        marks.join(QStringLiteral(", ")) + QStringLiteral(" WHERE NOT EXISTS (SELECT 1 FROM ") +
        cache + QStringLiteral(" WHERE ") + to.quote(kIdColumn) + QStringLiteral(" = ?)");
    {
        Transaction t(work);
        if (!t) return t.error();
        // Rolls back first and then has the cursor read the cache again, so that it shows the
        // restored rows.
        auto failed = [&](const DbError& e) {
            t.rollback();
            view_->requery();
            return e;
        };
        // Clearing inside the transaction lets a failed insert bring the old rows back.
        if (replace) {
            if (DbError e = view_->clear()) return failed(e);
        }
        Statement* ins = work.cached(insert, &err);
        if (!ins) return failed(err);
        for (const Fetched& f : rows) {
            int k = 0;
            ins->bind(k++, QVariant(qlonglong(f.id)));
            ins->bind(k++, f.guid);
            for (size_t i = 0; i < columns.size(); ++i)
                ins->bind(k++, to.toDb(f.values[i], &columns[i]));
            ins->bind(k++, QVariant(qlonglong(f.id)));
            if (!ins->exec()) return failed(ins->error());
            ins->finish();
        }
        if (DbError e = t.commit()) return failed(e);
    }

    if (!rows.empty()) {
        // Order values of the last row, as the next batch binds them.
        const Fetched& lastRow = rows.back();
        QList<QVariant> order;
        for (const QString& name : definition_.orderColumns()) {
            if (name == kIdColumn) {
                order << QVariant(qlonglong(lastRow.id));
            } else {
                const int i = def.columnIndex(name);
                // The server's dialect converts the value, not the work store's, because it will
                // be bound in a server query.
                order << from.toDb(lastRow.values[size_t(i)], &columns[size_t(i)]);
            }
        }
        last_ = order;
    }
    if (DbError e = view_->requery()) return e;
    if (replace) view_->first();
    // Counts the rows the server delivered, including those the insert skipped. requery() and
    // fetchMore() compare this number with the limit, and a count of inserted rows could make a
    // full batch look like the last one.
    return qint64(rows.size());
}

}  // namespace zelvar::knih
