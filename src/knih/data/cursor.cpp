/*
 * Walks through and edits the rows of a table, a temporary table or a local copy of server rows.
 * The row ids are read in order into a snapshot; moves shift a position in it, and contents are
 * loaded in batches as rows are visited. Tables and views buffer their changes by id until a
 * commit writes them inside a transaction, while temporary cursors write at once. Snapshot, cache,
 * buffer and the set of vanished ids describe the same rows, so code that changes one must keep
 * the others in step. Rebuilding the snapshot leaves the position alone; callers then move or
 * reposition.
 */
#include "knih/data/cursor.h"

#include <QHash>
#include <QSet>
#include <algorithm>
#include <map>

#include "knih/core/guid.h"
#include "knih/core/services.h"
#include "knih/data/binding.h"
#include "knih/data/collation.h"

namespace zelvar::knih {

namespace {

constexpr int kBatch = 32;  // rows read per statement while moving
// Above this many rows loadBatch empties the whole cache and starts again. Buffered edits are not
// affected, as they are kept in `pending`.
constexpr int kCacheLimit = 20000;

// `v` runs parallel to the columns of the table definition: v[i] belongs to columns()[i].
struct Row {
    QString guid;
    std::vector<Value> v;
};

enum class State { Modified, Appended, Deleted };

// `original` is the row as it was when buffering began, and commit compares it with the stored one
// to find changes made by others. For an appended row it stays empty, without even the elements of
// `v`, so the state must be checked before original.v is indexed.
struct Pending {
    State state = State::Modified;
    Row original;
    Row current;
    qint64 sequence = 0;  // order of appends
};

// What a field holds when nothing was entered: a typed value rather than null. A numeric column
// gets its own scale, so two decimals give 0.00.
Value emptyValue(const ColumnDef& c) {
    switch (c.type) {
        case ColumnType::Char:
        case ColumnType::Memo:
            return QString();
        case ColumnType::Numeric:
            return Decimal::fromUnscaled(0, c.decimals);
        case ColumnType::Integer:
            return Decimal(0);
        case ColumnType::Date:
            return Date();
        case ColumnType::DateTime:
            return QDateTime();
        case ColumnType::Logical:
            return false;
    }
    return Value{};
}

QString valueText(const Value& v) {
    if (auto d = std::get_if<Decimal>(&v)) return d->toString();
    if (auto s = std::get_if<QString>(&v)) return *s;
    if (auto d = std::get_if<Date>(&v)) return d->toText();
    return {};
}

DbError mismatch(const QString& field) {
    return {ErrorKind::Failed, errnum::kTypeMismatch,
            QStringLiteral("Datový typ neodpovídá položce ") + field, field};
}

// The value as the column keeps it, or an error for a value of another kind.
std::optional<Value> normalize(const ColumnDef& c, const Value& v) {
    // Null is accepted whatever the kind of column and becomes its empty value, so setting a
    // number field to null stores 0.
    if (isNull(v)) return emptyValue(c);
    switch (c.type) {
        case ColumnType::Char: {
            auto s = std::get_if<QString>(&v);
            if (!s) return std::nullopt;
            QString t = *s;
            // Cut to the width first, then trim, so that blanks uncovered by the cut go too: with
            // width 5, "abcd  ef" becomes "abcd " and then "abcd".
            if (c.width > 0 && t.size() > c.width) t.truncate(c.width);
            int n = t.size();
            while (n > 0 && t.at(n - 1) == QLatin1Char(' ')) --n;
            t.truncate(n);
            return t;
        }
        case ColumnType::Memo:
            if (!std::holds_alternative<QString>(v)) return std::nullopt;
            return v;
        case ColumnType::Numeric:
        case ColumnType::Integer: {
            auto d = std::get_if<Decimal>(&v);
            if (!d) return std::nullopt;
            // Integers take the same path with 0 places.
            const int places = c.type == ColumnType::Numeric ? c.decimals : 0;
            try {
                return d->round(places).withScale(places);
            } catch (const DecimalOverflow&) {
                return *d;  // refused when saved
            }
        }
        case ColumnType::Date:
            if (auto d = std::get_if<Date>(&v)) return *d;
            if (auto t = std::get_if<QDateTime>(&v)) return Date(t->date());
            return std::nullopt;
        case ColumnType::DateTime:
            if (auto t = std::get_if<QDateTime>(&v)) return *t;
            // A plain date becomes midnight of that day, and an empty date becomes an empty
            // date-time.
            if (auto d = std::get_if<Date>(&v))
                return d->isEmpty() ? QDateTime() : QDateTime(d->qdate(), QTime(0, 0));
            return std::nullopt;
        case ColumnType::Logical:
            if (!std::holds_alternative<bool>(v)) return std::nullopt;
            return v;
    }
    return std::nullopt;
}

// Has to agree with the comparison the database makes in lookup: under the Czech collation "Novák"
// and "NOVÁK" are the same key, while "Novak" differs by its accent.
bool keyEquals(const ColumnDef& c, const Value& a, const Value& b, Collation collation) {
    if (c.isText() && collation == Collation::Czech) return czechCompare(textOf(a), textOf(b)) == 0;
    return a == b;
}

}  // namespace

// `recno` is the row the error belongs to, or 0 when a transaction failed to begin or commit.
// Error kinds without a status of their own become Failed, with the details left in `error`.
CommitResult CommitResult::from(const DbError& error, qint64 recno) {
    CommitResult r;
    r.error = error;
    r.recno = recno;
    switch (error.kind) {
        case ErrorKind::None:
            r.status = CommitStatus::Ok;
            break;
        case ErrorKind::Conflict:
            r.status = CommitStatus::Conflict;
            break;
        case ErrorKind::Duplicate:
            r.status = CommitStatus::Duplicate;
            break;
        case ErrorKind::Locked:
            r.status = CommitStatus::Locked;
            break;
        default:
            r.status = CommitStatus::Failed;
            break;
    }
    return r;
}

// The sign of an id tells what it is: positive for a stored row, negative for an appended row not
// saved yet, 0 for no row. `ids` may also hold rows that are deleted in the buffer or listed in
// `missing`; they keep their place and moves step over them, so remove does not shift the
// positions of other rows.
struct Cursor::Impl {
    Kind kind = Kind::Table;
    std::shared_ptr<Store> store;
    std::shared_ptr<Store> target;  // views: the server
    TableDef def;
    QString alias;
    QString qname;       // the rows' table in `store`
    QString targetName;  // views: the table on the server
    // One flag per column. A column set here skips normalizing and the number check, and its
    // values are converted by the dialect without a column definition.
    std::vector<bool> untyped;
    QHash<QString, int> fieldIndex;
    mutable QHash<QString, Statement*> insertCache;  // statements owned by the stores
    QString selectList;

    // A copy of the index definition, not a pointer into `def`; lookup relies on that when it
    // tells the current order from an index found by tag.
    std::optional<IndexDef> order;
    QString filter;
    QList<Value> filterValues;

    std::vector<qint64> ids;
    bool snapshotValid = false;
    // Reverse of `ids`, built when first asked for; code that reorders or shortens `ids` must
    // clear posValid.
    QHash<qint64, int> posOf;
    bool posValid = false;
    int pos = -1;  // -1 before the first row, ids.size() at the end

    QHash<qint64, Row> cache;
    QSet<qint64> missing;  // deleted by someone else since the order was read
    std::map<qint64, Pending> pending;
    DbError readError;      // why the last move stopped early
    DbError snapshotError;  // why the order could not be read
    // Counts down, so temporary ids cannot meet the ids of stored rows; revert finds the appended
    // rows by their sign.
    qint64 nextTempId = -1;
    qint64 sequence = 0;

    const Dialect& dialect() const { return store->dialect(); }
    QString q(const QString& name) const { return dialect().quote(name); }

    // Needs `store` and `def` set. The select list is id, guid, then the columns in definition
    // order, which is the layout readRow counts on.
    void init() {
        fieldIndex.clear();
        QStringList cols{q(kIdColumn), q(kGuidColumn)};
        for (size_t i = 0; i < def.columns().size(); ++i) {
            fieldIndex.insert(def.columns()[i].name, int(i));
            cols << q(def.columns()[i].name);
        }
        selectList = cols.join(QStringLiteral(", "));
        untyped.resize(def.columns().size(), false);
    }

    // Tries the name as given, then in lower case; -1 stands for an unknown field.
    int field(const QString& name) const {
        auto it = fieldIndex.constFind(name);
        if (it != fieldIndex.constEnd()) return *it;
        it = fieldIndex.constFind(name.toLower());
        return it != fieldIndex.constEnd() ? *it : -1;
    }

    // `d` is the dialect of the store being written, which for a view may be the server's rather
    // than that of the local copy.
    QVariant toDb(int i, const Value& v, const Dialect& d) const {
        return d.toDb(v, untyped[i] ? nullptr : &def.columns()[i]);
    }
    Value fromDb(int i, const QVariant& v) const {
        if (untyped[i]) return dialect().fromDbUntyped(v);
        return dialect().fromDb(v, def.columns()[i]);
    }

    Row emptyRow() const {
        Row r;
        r.v.reserve(def.columns().size());
        for (const auto& c : def.columns()) r.v.push_back(emptyValue(c));
        return r;
    }

    Row readRow(Statement& s, int offset) const {
        Row r;
        r.guid = s.value(offset).toString();
        r.v.reserve(def.columns().size());
        for (size_t i = 0; i < def.columns().size(); ++i)
            r.v.push_back(fromDb(int(i), s.value(offset + 1 + int(i))));
        return r;
    }

    // --- order of the rows -------------------------------------------------------------

    QString orderClause() const {
        if (!order) return q(kIdColumn);
        return dialect().orderBy(def, *order);
    }

    QString whereFilter() const { return filter.isEmpty() ? QString() : filter; }

    // On an error snapshotValid stays false, so moveTo refuses to use what was read and the next
    // ensureSnapshot tries again. Filter and order see the stored values: a buffered change
    // neither moves a row nor drops it until it is saved and the snapshot is rebuilt.
    DbError buildSnapshot() {
        ids.clear();
        snapshotValid = false;
        posValid = false;
        QString sql = QStringLiteral("SELECT ") + q(kIdColumn) + QStringLiteral(" FROM ") + qname;
        if (!filter.isEmpty()) sql += QStringLiteral(" WHERE ") + filter;
        sql += QStringLiteral(" ORDER BY ") + orderClause();
        DbError err;
        Statement* s = store->cached(sql, &err);
        if (!s) return err;
        const auto values = bindValues(dialect(), filter, filterValues, {&def});
        for (int i = 0; i < values.size(); ++i) s->bind(i, values[i]);
        if (!s->exec()) return s->error();
        while (s->next()) ids.push_back(s->value(0).toLongLong());
        // next() returns false both after the last row and on a failure, so the error is asked for
        // once the loop is over.
        if (s->error()) return s->error();
        // Appended rows not saved yet follow the stored ones.
        std::vector<std::pair<qint64, qint64>> appended;
        for (const auto& [id, p] : pending)
            if (p.state == State::Appended) appended.push_back({p.sequence, id});
        // By sequence, because the map goes by id and would give -2 before -1, the later row
        // first.
        std::sort(appended.begin(), appended.end());
        for (const auto& a : appended) ids.push_back(a.second);
        snapshotValid = true;
        return {};
    }

    // The result is left in snapshotError, which moveTo passes on as readError, so callers need
    // not look at it here.
    void ensureSnapshot() {
        if (!snapshotValid) snapshotError = buildSnapshot();
    }

    // Index in `ids`, hidden rows included, or -1. The map is filled on the first question after a
    // change, which spares a search through `ids` on each call.
    int positionOf(qint64 id) {
        if (!posValid) {
            posOf.clear();
            posOf.reserve(int(ids.size()));
            for (size_t i = 0; i < ids.size(); ++i) posOf.insert(ids[i], int(i));
            posValid = true;
        }
        return posOf.value(id, -1);
    }

    // --- rows ----------------------------------------------------------------------------

    void loadBatch(int from) {
        // Clearing ends the life of pointers handed out by rowOf, so a row must be copied if it is
        // needed after another read.
        if (cache.size() > kCacheLimit) cache.clear();
        std::vector<qint64> want;
        for (int p = from; p < int(ids.size()) && int(want.size()) < kBatch; ++p) {
            const qint64 id = ids[p];
            // Unsaved, cached, vanished and buffered rows need no reading, so the batch reaches on
            // past them until it has 32 ids or the list ends.
            if (id > 0 && !cache.contains(id) && !missing.contains(id) && !pending.count(id))
                want.push_back(id);
        }
        if (want.empty()) return;
        QStringList marks;
        for (int i = 0; i < kBatch; ++i) marks << QStringLiteral("?");
        const QString sql = QStringLiteral("SELECT ") + selectList + QStringLiteral(" FROM ") +
                            qname + QStringLiteral(" WHERE ") + q(kIdColumn) +
                            QStringLiteral(" IN (") + marks.join(QLatin1Char(',')) +
                            QLatin1Char(')');
        Statement* s = store->cached(sql);
        if (!s) return;
        // The statement has 32 markers whatever the number of ids, so its text stays the same and
        // it can be reused; with 3 ids wanted, the other 29 markers get 0, the number for no row.
        for (int i = 0; i < kBatch; ++i)
            s->bind(i, QVariant(qlonglong(i < int(want.size()) ? want[i] : 0)));
        // A failure is not reported from here: rowOf finds the row still absent from the cache and
        // reads it alone through loadOne, which keeps the error.
        if (!s->exec()) return;
        QSet<qint64> found;
        while (s->next()) {
            const qint64 id = s->value(0).toLongLong();
            cache.insert(id, readRow(*s, 1));
            found.insert(id);
        }
        for (qint64 id : want)
            if (!found.contains(id)) missing.insert(id);
    }

    // Buffered values win over stored ones, also for a row deleted in the buffer. `p` is the row's
    // position, from which a batch is read so that the following rows are at hand. Null means that
    // the row is gone or could not be read, and `missing` tells which.
    const Row* rowOf(qint64 id, int p) {
        auto pit = pending.find(id);
        if (pit != pending.end()) return &pit->second.current;
        auto it = cache.constFind(id);
        if (it == cache.constEnd()) {
            if (missing.contains(id)) return nullptr;
            loadBatch(p >= 0 ? p : 0);
            if (p < 0 || !cache.contains(id)) loadOne(id);
            it = cache.constFind(id);
            if (it == cache.constEnd()) return nullptr;
        }
        return &*it;
    }

    void loadOne(qint64 id) {
        DbError e;
        auto r = fetch(id, &e);
        if (r)
            cache.insert(id, *r);
        else if (!e)
            missing.insert(id);
        else
            readError = e;  // a failed read (a lock) does not hide the row: the move stops
    }

    // The stored row; nullopt when it is gone or (with `error` set) could not be read.
    std::optional<Row> fetch(qint64 id, DbError* error = nullptr) const {
        const QString sql = QStringLiteral("SELECT ") + selectList + QStringLiteral(" FROM ") +
                            qname + QStringLiteral(" WHERE ") + q(kIdColumn) +
                            QStringLiteral(" = ?");
        DbError e;
        Statement* s = store->cached(sql, &e);
        if (!s) {
            if (error) *error = e;
            return std::nullopt;
        }
        s->bind(0, QVariant(qlonglong(id)));
        if (!s->exec()) {
            if (error) *error = s->error();
            return std::nullopt;
        }
        if (!s->next()) {
            if (error) *error = s->error();
            return std::nullopt;
        }
        // readRow copies the values before finish ends the result of the shared statement.
        Row r = readRow(*s, 1);
        s->finish();
        return r;
    }

    // Not a plain test: a row not seen before is read from the database, and that may add it to
    // `missing` or set readError. False can therefore also mean a failed read.
    bool visible(int p) {
        if (p < 0 || p >= int(ids.size())) return false;
        const qint64 id = ids[p];
        auto pit = pending.find(id);
        if (pit != pending.end()) return pit->second.state != State::Deleted;
        return rowOf(id, p) != nullptr;
    }

    // Snapshot positions that navigation skips (deleted here, or gone), ascending.
    std::vector<int> hiddenPositions() {
        std::vector<int> out;
        for (const auto& [id, p] : pending) {
            if (p.state != State::Deleted) continue;
            if (const int at = positionOf(id); at >= 0) out.push_back(at);
        }
        for (qint64 id : missing)
            if (const int at = positionOf(id); at >= 0) out.push_back(at);
        std::sort(out.begin(), out.end());
        // An id may be both deleted in the buffer and known as gone, for instance after refresh on
        // a deleted row; listed twice, it would shift the positions computed from this list.
        out.erase(std::unique(out.begin(), out.end()), out.end());
        return out;
    }

    bool onRow() const { return pos >= 0 && pos < int(ids.size()); }

    // The position can rest on a row that remove has hidden. A buffered deletion still yields its
    // values here, while a row in `missing` that is neither buffered nor cached yields null.
    const Row* currentRow() {
        if (!onRow()) return nullptr;
        return rowOf(ids[pos], pos);
    }

    qint64 currentId() const { return onRow() ? ids[pos] : 0; }

    // Looks from `p` in the direction of `step` for a visible row. With ids 10, 20, 30 and 20
    // deleted, next from 10 tries index 1, skips it and stops at index 2. Running out gives -1 at
    // the front or ids.size() at the back. A failed read also goes to the back, so loops that run
    // until atEnd finish, and lastError tells the two cases apart.
    bool moveTo(int p, int step) {
        if (!snapshotValid) {
            readError = snapshotError;
            pos = int(ids.size());
            return false;
        }
        // Cleared before the search, because a left-over error would stop the move at the first
        // hidden row.
        readError = {};
        while (p >= 0 && p < int(ids.size()) && !visible(p)) {
            if (readError) {
                pos = int(ids.size());
                return false;
            }
            p += step;
        }
        if (p < 0) {
            pos = -1;
            return false;
        }
        if (p >= int(ids.size())) {
            pos = int(ids.size());
            return false;
        }
        pos = p;
        return true;
    }

    // Returns to a row by its id after the positions have changed; if it is no longer in the
    // snapshot, the first visible row is taken.
    void reposition(qint64 id) {
        const int p = id != 0 ? positionOf(id) : -1;
        if (p >= 0)
            pos = p;
        else
            moveTo(0, 1);
    }

    // --- writing -------------------------------------------------------------------------

    DbError duplicateFor(const DbError& e, const QString& table) const {
        // SQLite names the columns in its message ("UNIQUE constraint failed: t.a, t.b"), while an
        // engine may name the index instead, so both forms are looked for and the index's own
        // message is used. An error that fits neither is passed on unchanged.
        for (const auto& x : def.allIndexes()) {
            if (!x.unique) continue;
            QStringList cols;
            for (const auto& c : x.columns) cols << table + QLatin1Char('.') + c;
            if (e.detail.contains(dialect().indexName(def, x)) ||
                e.detail.contains(cols.join(QStringLiteral(", ")))) {
                return DbError::duplicate(x.duplicateMessage, e.detail);
            }
        }
        return e;
    }

    // normalize lets a number through that cannot be rounded to the column, and this is where it
    // is refused, before a statement is sent. The first column that does not fit is reported.
    DbError checkNumbers(const Row& r, const std::vector<int>& columns) const {
        for (int i : columns) {
            const ColumnDef& c = def.columns()[i];
            if (!c.isNumber() || untyped[i]) continue;
            if (!fitNumeric(numberOf(r.v[i]), c))
                return DbError::overflow(c.name, valueText(r.v[i]));
        }
        return {};
    }

    std::vector<int> allColumns() const {
        std::vector<int> all(def.columns().size());
        for (size_t i = 0; i < all.size(); ++i) all[i] = int(i);
        return all;
    }

    // UPDATE of the changed columns by key, with the original values unless overwriting.
    Result<qint64> update(Store& s, const QString& table, const QString& keyColumn,
                          const QVariant& key, const Pending& p, const std::vector<int>& changed,
                          bool checkOriginals) const {
        // Values are collected in the order of the markers: new values, key, originals. `changed`
        // must not be empty, or SET would have nothing in it; writeOne returns before that.
        const Dialect& d = s.dialect();
        QStringList sets, conds;
        QList<QVariant> values;
        for (int i : changed) {
            sets << d.quote(def.columns()[i].name) + QStringLiteral(" = ?");
            values << toDb(i, p.current.v[i], d);
        }
        conds << d.quote(keyColumn) + QStringLiteral(" = ?");
        values << key;
        if (checkOriginals) {
            // Only the columns being written are compared, so two users who change different
            // fields of a row do not collide. Zero affected rows mean that the row is gone or that
            // one of these fields has changed.
            for (int i : changed) {
                conds << d.nullSafeEqual(d.quote(def.columns()[i].name));
                const QVariant o = toDb(i, p.original.v[i], d);
                // The dialect's comparison may need more than one marker, and the original is
                // bound that many times.
                for (int k = 0; k < d.nullSafeMarkers(); ++k) values << o;
            }
        }
        const QString sql = QStringLiteral("UPDATE ") + table + QStringLiteral(" SET ") +
                            sets.join(QStringLiteral(", ")) + QStringLiteral(" WHERE ") +
                            conds.join(QStringLiteral(" AND "));
        return run(s, sql, values);
    }

    // With checkOriginals this compares the whole row, unlike update: a change in a column since
    // the row was read keeps it from being deleted.
    Result<qint64> erase(Store& s, const QString& table, const QString& keyColumn,
                         const QVariant& key, const Pending& p, bool checkOriginals) const {
        const Dialect& d = s.dialect();
        QStringList conds{d.quote(keyColumn) + QStringLiteral(" = ?")};
        QList<QVariant> values{key};
        if (checkOriginals) {
            for (int i : allColumns()) {
                conds << d.nullSafeEqual(d.quote(def.columns()[i].name));
                const QVariant o = toDb(i, p.original.v[i], d);
                for (int k = 0; k < d.nullSafeMarkers(); ++k) values << o;
            }
        }
        const QString sql = QStringLiteral("DELETE FROM ") + table + QStringLiteral(" WHERE ") +
                            conds.join(QStringLiteral(" AND "));
        return run(s, sql, values);
    }

    // INSERT; returns the new id. `id` > 0 writes that id (the cache of a view).
    Result<qint64> insert(Store& s, const QString& table, const Row& r, qint64 id,
                          bool serverTable) const {
        const Dialect& d = s.dialect();
        // The statement is built once per table and kind of insert.
        const QString key = table + (id > 0 ? QStringLiteral("#id") : QString()) +
                            (serverTable ? QStringLiteral("#server") : QString());
        Statement* st = insertCache.value(key);
        if (!st) {
            QStringList cols;
            if (id > 0) cols << kIdColumn;
            cols << kGuidColumn;
            for (const auto& c : def.columns()) cols << c.name;
            QString sql;
            if (serverTable) {
                // The dialect builds the server's INSERT, because the way to get the new id back
                // depends on the engine; see insertYieldsId below.
                sql = d.insert(def, cols);
            } else {
                QStringList quoted, marks;
                for (const auto& c : cols) {
                    quoted << d.quote(c);
                    marks << QStringLiteral("?");
                }
                sql = QStringLiteral("INSERT INTO ") + table + QStringLiteral(" (") +
                      quoted.join(QStringLiteral(", ")) + QStringLiteral(") VALUES (") +
                      marks.join(QStringLiteral(", ")) + QLatin1Char(')');
            }
            DbError err;
            st = s.cached(sql, &err);
            if (!st) return err;
            insertCache.insert(key, st);
        }
        int at = 0;
        if (id > 0) st->bind(at++, QVariant(qlonglong(id)));
        st->bind(at++, r.guid);
        for (size_t i = 0; i < def.columns().size(); ++i) st->bind(at++, toDb(int(i), r.v[i], d));
        // qname is quoted and may carry a schema, so the plain table name is passed for matching
        // against the engine's message.
        if (!st->exec()) return duplicateFor(st->error(), table == qname ? def.name() : table);
        qint64 newId = id;
        // Without a given id, the new one is taken from the row the INSERT returns where the
        // dialect offers that, otherwise from the driver. The returned row has to be read before
        // finish.
        if (id <= 0) {
            if (serverTable && d.insertYieldsId() && st->next())
                newId = st->value(0).toLongLong();
            else
                newId = st->lastInsertId().toLongLong();
        }
        st->finish();
        return newId;
    }

    // Returns the number of affected rows; 0 is no error at this level, and writeOne is what turns
    // it into a conflict.
    Result<qint64> run(Store& s, const QString& sql, const QList<QVariant>& values) const {
        DbError err;
        Statement* st = s.cached(sql, &err);
        if (!st) return err;
        for (int i = 0; i < values.size(); ++i) st->bind(i, values[i]);
        if (!st->exec()) return duplicateFor(st->error(), unquotedName());
        const qint64 n = st->rowsAffected();
        st->finish();
        return n;
    }

    QString unquotedName() const { return kind == Kind::Table ? def.name() : alias; }

    // Compares values, not edits: a field set to something else and back again is not written, and
    // a row with no difference left is saved without an UPDATE.
    std::vector<int> changedColumns(const Pending& p) const {
        std::vector<int> out;
        for (size_t i = 0; i < p.current.v.size(); ++i)
            if (!(p.current.v[i] == p.original.v[i])) out.push_back(int(i));
        return out;
    }

    // Writes one buffered row. `newId` receives the id of an appended row.
    DbError writeOne(qint64 id, const Pending& p, bool overwrite, qint64& newId) const {
        // A view is written to the server first, found by guid, and then to its local copy, found
        // by id. The server's write decides about conflicts; the copy is written without comparing
        // originals.
        const bool view = kind == Kind::View;
        Store& primary = view ? *target : *store;
        const QString primaryName = view ? targetName : qname;
        const QString keyColumn = view ? kGuidColumn : kIdColumn;
        const QVariant key = view ? QVariant(p.original.guid) : QVariant(qlonglong(id));
        switch (p.state) {
            case State::Modified: {
                const auto changed = changedColumns(p);
                if (changed.empty()) return {};
                if (DbError e = checkNumbers(p.current, changed)) return e;
                auto r = update(primary, primaryName, keyColumn, key, p, changed, !overwrite);
                if (!r) return r.error();
                if (r.value() == 0) return DbError::conflict(def.name());
                if (view) {
                    auto c = update(*store, qname, kIdColumn, QVariant(qlonglong(id)), p, changed,
                                    false);
                    if (!c) return c.error();
                }
                return {};
            }
            case State::Deleted: {
                auto r = erase(primary, primaryName, keyColumn, key, p, !overwrite);
                if (!r) return r.error();
                if (r.value() == 0) return DbError::conflict(def.name());
                if (view) {
                    auto c = erase(*store, qname, kIdColumn, QVariant(qlonglong(id)), p, false);
                    if (!c) return c.error();
                }
                return {};
            }
            case State::Appended: {
                if (DbError e = checkNumbers(p.current, allColumns())) return e;
                // Id 0 asks the database for a new one. A view then stores its copy under the id
                // the server gave, so both keep the same number.
                auto r = insert(primary, primaryName, p.current, 0, view);
                if (!r) return r.error();
                newId = r.value();
                if (view) {
                    auto c = insert(*store, qname, p.current, newId, false);
                    if (!c) return c.error();
                }
                return {};
            }
        }
        return {};
    }

    // Works in two stages: the statements first, with the cursor's own state untouched, then the
    // change of that state. An error in the first stage leaves buffer and snapshot as they were,
    // and the caller's rollback takes back the statements already run, so the caller must hold a
    // transaction on the stores from writeStores. `only` limits the rows written, null meaning the
    // whole buffer; `overwrite` names those written without comparing originals.
    CommitResult writePending(const std::vector<qint64>* only, const QSet<qint64>& overwrite,
                              const std::weak_ptr<Impl>& self) {
        if (kind == Kind::Temporary || pending.empty()) return {};
        // Deletions and changes first, then the appends in the order they were made.
        std::vector<qint64> order;
        std::vector<std::pair<qint64, qint64>> appended;
        for (const auto& [id, p] : pending) {
            if (only && std::find(only->begin(), only->end(), id) == only->end()) continue;
            if (p.state == State::Appended)
                appended.push_back({p.sequence, id});
            else
                order.push_back(id);
        }
        std::sort(appended.begin(), appended.end());
        // With the appends last, a unique key given up by a deleted or changed row is free again
        // when a new row uses it.
        for (const auto& a : appended) order.push_back(a.second);
        if (order.empty()) return {};

        std::vector<std::pair<qint64, qint64>> newIds;
        for (qint64 id : order) {
            const Pending& p = pending.at(id);
            qint64 newId = 0;
            if (DbError e = writeOne(id, p, overwrite.contains(id), newId))
                return CommitResult::from(e, id);
            if (p.state == State::Appended) newIds.push_back({id, newId});
        }

        // Written: take the rows as saved, and be ready to undo that if the transaction
        // that holds the writes rolls back (the written buffers move into the undo).
        auto written = std::make_shared<std::map<qint64, Pending>>();
        // The old list keeps the temporary ids and the deleted rows, which the undo has to put
        // back.
        auto savedIds = std::make_shared<std::vector<qint64>>(ids);
        const qint64 current = currentId();
        QHash<qint64, qint64> remap;
        for (const auto& [tmp, real] : newIds) remap.insert(tmp, real);
        QSet<qint64> removed;
        for (qint64 id : order) {
            auto node = pending.extract(id);
            Pending& p = node.mapped();
            if (p.state == State::Deleted) {
                cache.remove(id);
                removed.insert(id);
            } else if (p.state == State::Modified) {
                // A changed row is cached with the values just written. An appended one is not
                // cached here; it is read under its new id at the next visit.
                cache.insert(id, p.current);
            }
            written->insert(std::move(node));
        }
        qint64 newCurrent = remap.value(current, current);
        // Rows keep their places instead of being sorted anew. Take ids 5, -1, 7, -2 with the
        // position on 7, which is deleted, and new ids 9 and 10: the list becomes 5, 9, 10, newPos
        // is noted as 2 just before 7 is left out, and the cursor lands on 10, the row that
        // followed. If the deleted row was the last, the cursor is at the end.
        if (!remap.isEmpty() || !removed.isEmpty()) {
            std::vector<qint64> next;
            next.reserve(ids.size());
            int newPos = -1;
            for (size_t i = 0; i < ids.size(); ++i) {
                if (int(i) == pos) newPos = int(next.size());
                if (removed.contains(ids[i])) continue;
                next.push_back(remap.value(ids[i], ids[i]));
            }
            ids = std::move(next);
            posValid = false;
            if (removed.contains(current))
                pos = newPos < 0 ? int(ids.size()) : newPos;
            else
                reposition(newCurrent);
        }
        // For a view the undo is registered with both stores. The shared flag lets it run once; a
        // second run would restore from a map and a list already moved away.
        auto done = std::make_shared<bool>(false);
        auto undo = [self, written, savedIds, current, done]() {
            if (*done) return;
            *done = true;
            // Only a weak reference is held, so a cursor closed before the rollback is skipped
            // rather than kept alive.
            auto d = self.lock();
            if (!d) return;
            for (auto& [id, p] : *written) d->pending[id] = std::move(p);
            d->ids = std::move(*savedIds);
            // The cache may hold values that were just rolled back, so rows are read anew.
            d->cache.clear();
            d->posValid = false;
            d->reposition(current);
        };
        store->onRollback(undo);
        if (target) target->onRollback(undo);
        return {};
    }

    // --- unbuffered changes of temporary cursors -----------------------------------------

    DbError writeTemporary(qint64 id, int i, const Value& v) {
        const QString sql = QStringLiteral("UPDATE ") + qname + QStringLiteral(" SET ") +
                            q(def.columns()[i].name) + QStringLiteral(" = ? WHERE ") +
                            q(kIdColumn) + QStringLiteral(" = ?");
        auto r = run(*store, sql, {toDb(i, v, dialect()), QVariant(qlonglong(id))});
        if (!r) return r.error();
        return {};
    }
};

// ----------------------------------------------------------------------------------------

Cursor::Cursor(std::shared_ptr<Impl> impl) : d(std::move(impl)) {}
Cursor::~Cursor() = default;

// `store` and `def` are set first, since q() and init() read them. A table whose ids cannot be
// read gives an error instead of a cursor; an empty table gives a cursor standing at the end.
Result<std::shared_ptr<Cursor>> Cursor::openTable(std::shared_ptr<Store> store,
                                                  const TableDef& table, const QString& alias,
                                                  const QString& schemaName) {
    auto impl = std::make_shared<Impl>();
    impl->kind = Kind::Table;
    impl->store = std::move(store);
    impl->def = table;
    impl->alias = alias.isEmpty() ? table.name() : alias.toLower();
    impl->qname = schemaName.isEmpty()
                      ? impl->q(table.name())
                      : impl->q(schemaName) + QLatin1Char('.') + impl->q(table.name());
    impl->init();
    if (DbError e = impl->buildSnapshot()) return e;
    impl->moveTo(0, 1);
    return std::shared_ptr<Cursor>(new Cursor(impl));
}

namespace {

QString temporaryDdl(const Dialect& d, const TableDef& t, const QString& name, bool autoId,
                     const std::vector<bool>& untyped) {
    QStringList cols;
    // AUTOINCREMENT keeps SQLite from giving out the id of a deleted row again. remove leaves such
    // ids in `missing`, so a reused one would hide the new row. Without autoId the ids are
    // expected from outside, as with a view.
    cols << d.quote(kIdColumn) + (autoId ? QStringLiteral(" INTEGER PRIMARY KEY AUTOINCREMENT")
                                         : QStringLiteral(" INTEGER PRIMARY KEY"));
    cols << d.quote(kGuidColumn) + QStringLiteral(" TEXT NOT NULL DEFAULT ''");
    for (size_t i = 0; i < t.columns().size(); ++i) {
        const ColumnDef& c = t.columns()[i];
        if (i < untyped.size() && untyped[i]) {
            cols << d.quote(c.name);  // no type: values kept as they come
            continue;
        }
        QString s = d.quote(c.name) + QLatin1Char(' ') + d.columnType(c);
        // Text, number and logical columns cannot be null and default to empty or zero; date
        // columns may be null.
        if (c.isText())
            s += QStringLiteral(" NOT NULL DEFAULT ''");
        else if (c.isNumber() || c.type == ColumnType::Logical)
            s += QStringLiteral(" NOT NULL DEFAULT 0");
        cols << s;
    }
    return QStringLiteral("CREATE TEMP TABLE ") + d.quote(name) + QStringLiteral(" (") +
           cols.join(QStringLiteral(", ")) + QLatin1Char(')');
}

}  // namespace

DbError Cursor::createWorkTable(Store& s, const TableDef& t, const QString& name, bool autoId,
                                const std::vector<bool>& untyped) {
    const Dialect& d = s.dialect();
    // A work table left under the same name is replaced; the prefix temp. keeps the DROP away from
    // a permanent table of that name.
    if (auto r = s.exec(QStringLiteral("DROP TABLE IF EXISTS temp.") + d.quote(name)); !r)
        return r.error();
    if (auto r = s.exec(temporaryDdl(d, t, name, autoId, untyped)); !r) return r.error();
    // Indexes are created from a definition that bears the work table's name, as `t` may be called
    // otherwise when an alias is used.
    TableDef named(name, t.stem());
    for (const auto& c : t.columns()) named.column(c);
    for (const auto& x : t.allIndexes()) {
        named.index(x);
        if (auto r = s.exec(d.createIndex(named, x)); !r) return r.error();
    }
    return {};
}

// The definition gets the index only after the database has created it, so a refused index leaves
// the cursor with its former indexes and order. On success the cursor switches to the new order.
DbError Cursor::addIndex(const IndexDef& index) {
    TableDef named(d->alias, d->def.stem());
    for (const auto& c : d->def.columns()) named.column(c);
    if (auto r = d->store->exec(d->dialect().createIndex(named, index)); !r) return r.error();
    d->def.index(index);
    return setOrder(index.tag);
}

Result<std::shared_ptr<Cursor>> Cursor::createTemporary(std::shared_ptr<Store> work,
                                                        const TableDef& fields) {
    if (DbError e = createWorkTable(*work, fields, fields.name(), true)) return e;
    return adoptTemporary(std::move(work), fields, {});
}

// Takes over a table that already exists in the temp schema under the name of `fields`. `untyped`
// is either empty, for typed columns throughout, or has one flag per column, since it is indexed
// without a check. If the ids cannot be read, the cursor is returned all the same and its next
// move tries again.
std::shared_ptr<Cursor> Cursor::adoptTemporary(std::shared_ptr<Store> work, const TableDef& fields,
                                               std::vector<bool> untyped) {
    auto impl = std::make_shared<Impl>();
    impl->kind = Kind::Temporary;
    impl->store = std::move(work);
    impl->def = fields;
    impl->alias = fields.name();
    impl->qname = QStringLiteral("temp.") + impl->q(fields.name());
    impl->init();
    if (!untyped.empty()) impl->untyped = std::move(untyped);
    impl->buildSnapshot();
    impl->moveTo(0, 1);
    return std::shared_ptr<Cursor>(new Cursor(impl));
}

// The work table is new and empty, so the cursor has no rows until reload fills it or rows are
// appended.
Result<std::shared_ptr<Cursor>> Cursor::openView(std::shared_ptr<Store> work,
                                                 std::shared_ptr<Store> server,
                                                 const TableDef& table, const QString& alias) {
    const QString name = alias.isEmpty() ? table.name() : alias.toLower();
    if (DbError e = createWorkTable(*work, table, name, false)) return e;
    auto impl = std::make_shared<Impl>();
    impl->kind = Kind::View;
    impl->store = std::move(work);
    impl->target = std::move(server);
    impl->def = table;
    impl->alias = name;
    impl->qname = QStringLiteral("temp.") + impl->q(name);
    impl->targetName = impl->target->dialect().quote(table.name());
    impl->init();
    impl->buildSnapshot();
    impl->moveTo(0, 1);
    return std::shared_ptr<Cursor>(new Cursor(impl));
}

Cursor::Kind Cursor::kind() const { return d->kind; }
const QString& Cursor::alias() const { return d->alias; }
const TableDef& Cursor::table() const { return d->def; }
Store& Cursor::store() const { return *d->store; }
const QString& Cursor::storedName() const { return d->qname; }

bool Cursor::first() {
    d->ensureSnapshot();
    return d->moveTo(0, 1);
}

bool Cursor::last() {
    d->ensureSnapshot();
    const bool ok = d->moveTo(int(d->ids.size()) - 1, -1);
    // A backward search that finds nothing ends at -1; here it is turned into the end, so an empty
    // cursor answers atEnd after last as it does after first.
    if (!ok) d->pos = int(d->ids.size());
    return ok;
}

bool Cursor::next() {
    d->ensureSnapshot();
    if (d->pos >= int(d->ids.size())) return false;
    return d->moveTo(d->pos + 1, 1);
}

// From the end this reaches the last visible row. From the first one it goes to -1 and returns
// false, and next leads from there back to the first.
bool Cursor::prev() {
    d->ensureSnapshot();
    if (d->pos < 0) return false;
    return d->moveTo(std::min(d->pos, int(d->ids.size())) - 1, -1);
}

bool Cursor::goTo(qint64 recno) {
    d->ensureSnapshot();
    int p = d->positionOf(recno);
    // The row is looked up in the table before the snapshot is rebuilt, so an unknown number costs
    // one read. If the filter leaves the row out, the new snapshot lacks it too and the result is
    // false.
    if (p < 0 && recno > 0 && d->fetch(recno)) {
        // Appended by someone else since the order was read.
        d->buildSnapshot();
        p = d->positionOf(recno);
    }
    if (p < 0 || !d->visible(p)) return false;
    d->pos = p;
    return true;
}

// `position` counts visible rows from 0, and the cursor does not move. Rows are returned as
// copies, because a later read in the loop may clear the cache.
std::vector<Cursor::RowData> Cursor::rowsAt(qint64 position, int n) const {
    d->ensureSnapshot();
    std::vector<RowData> out;
    if (position < 0 || n <= 0) return out;
    const std::vector<int> hidden = d->hiddenPositions();
    // The snapshot index of the position: every hidden index at or before it pushes it on.
    qint64 p = position;
    // With hidden indexes 1 and 3, position 2 starts at p = 2, moves to 3 for the first and to 4
    // for the second; index 4 is the third visible row, after 0 and 2.
    size_t h = 0;
    while (h < hidden.size() && hidden[h] <= p) {
        ++p;
        ++h;
    }
    const qint64 size = qint64(d->ids.size());
    const DbError moveError = d->readError;  // reading here is no move
    for (; p < size && int(out.size()) < n; ++p) {
        if (h < hidden.size() && hidden[h] == p) {
            ++h;
            continue;
        }
        const qint64 id = d->ids[p];
        if (const Row* r = d->rowOf(id, int(p)))
            out.push_back({id, r->guid, r->v});
        else if (!d->missing.contains(id))
            out.push_back({id, QString(), {}});  // could not be read now
    }
    d->readError = moveError;
    return out;
}

// The inverse of rowsAt: the hidden indexes before p are subtracted, so with 1 and 3 hidden, index
// 4 gives 4 - 2 = 2. A hidden or unknown row gives -1.
qint64 Cursor::positionOf(qint64 recno) const {
    d->ensureSnapshot();
    const int p = d->positionOf(recno);
    if (p < 0) return -1;
    const std::vector<int> hidden = d->hiddenPositions();
    const auto at = std::lower_bound(hidden.begin(), hidden.end(), p);
    if (at != hidden.end() && *at == p) return -1;
    return p - qint64(at - hidden.begin());
}

bool Cursor::atEnd() const { return d->pos >= int(d->ids.size()); }
const DbError& Cursor::lastError() const { return d->readError; }
bool Cursor::atBegin() const { return d->pos < 0; }
qint64 Cursor::recno() const { return d->currentId(); }

// Rows deleted by others are counted until a read discovers them, so the number can fall while the
// cursor moves.
qint64 Cursor::count() const {
    qint64 n = qint64(d->ids.size());
    for (const auto& [id, p] : d->pending)
        if (p.state == State::Deleted) --n;
    for (qint64 id : d->missing)
        if (d->positionOf(id) >= 0) --n;
    return n;
}

Value Cursor::value(const QString& field) const {
    const int i = d->field(field);
    // The id and guid are no fields of the definition but can be asked for by name. Null means an
    // unknown field, whereas a known field without a row under the cursor gives its empty value.
    if (i < 0) {
        if (field.compare(kIdColumn, Qt::CaseInsensitive) == 0)
            return Decimal(static_cast<int64_t>(recno()));
        if (field.compare(kGuidColumn, Qt::CaseInsensitive) == 0) return guid();
        return Value{};
    }
    const Row* r = d->currentRow();
    if (!r) return emptyValue(d->def.columns()[i]);
    return r->v[i];
}

QString Cursor::guid() const {
    const Row* r = d->currentRow();
    return r ? r->guid : QString();
}

// The value before the buffered changes. An appended row has no original, so its fields count as
// empty; an untouched row gives its present value.
Value Cursor::oldValue(const QString& field) const {
    const int i = d->field(field);
    if (i < 0 || !d->onRow()) return value(field);
    auto it = d->pending.find(d->currentId());
    if (it != d->pending.end() && it->second.state != State::Appended)
        return it->second.original.v[i];
    if (it != d->pending.end()) return emptyValue(d->def.columns()[i]);
    return value(field);
}

bool Cursor::hasField(const QString& field) const { return d->field(field) >= 0; }

DbError Cursor::set(const QString& field, const Value& value) {
    const int i = d->field(field);
    if (i < 0) return DbError::notFound(QStringLiteral("Položka nenalezena: ") + field);
    if (!d->onRow() || !d->currentRow())
        return DbError::failed(QStringLiteral("Konec tabulky ") + d->alias);
    const ColumnDef& c = d->def.columns()[i];
    Value v = value;
    if (!d->untyped[i]) {
        auto n = normalize(c, value);
        if (!n) return mismatch(c.name);
        v = *n;
    }
    const qint64 id = d->currentId();
    // Written at once, so the range of a number is checked here; buffered rows are checked when
    // they are saved. The cache follows only after the write has succeeded.
    if (d->kind == Kind::Temporary) {
        if (!d->untyped[i] && c.isNumber() && !fitNumeric(numberOf(v), c))
            return DbError::overflow(c.name, valueText(v));
        if (DbError e = d->writeTemporary(id, i, v)) return e;
        if (auto it = d->cache.find(id); it != d->cache.end()) it->v[i] = v;
        return {};
    }
    auto it = d->pending.find(id);
    if (it == d->pending.end()) {
        // Buffering starts: the row as stored now is the original.
        DbError e;
        // Read anew instead of taken from the cache, so in a table the changes others made before
        // this edit do not count as a conflict later. For a view this reads the local copy, and
        // the comparison with the server happens at commit.
        auto fresh = d->fetch(id, &e);
        if (!fresh) {
            if (e) return e;
            d->missing.insert(id);  // deleted by someone else meanwhile
            return DbError::conflict(d->def.name());
        }
        d->cache.insert(id, *fresh);
        Pending p;
        p.state = State::Modified;
        p.original = *fresh;
        p.current = *fresh;
        it = d->pending.emplace(id, std::move(p)).first;
    }
    it->second.current.v[i] = v;
    return {};
}

// An empty tag means order by id; an unknown one is refused and the old order kept. The id is
// noted before the rebuild, so the cursor can find its row at the new position.
DbError Cursor::setOrder(const QString& tag) {
    if (tag.isEmpty()) {
        d->order.reset();
    } else {
        const IndexDef* x = d->def.findIndex(tag);
        if (!x)
            return DbError::notFound(QStringLiteral("Index nenalezen: ") + tag,
                                     errnum::kTagNotFound);
        d->order = *x;
    }
    const qint64 current = d->currentId();
    if (DbError e = d->buildSnapshot()) return e;
    d->reposition(current);
    return {};
}

QString Cursor::order() const { return d->order ? d->order->tag : QString(); }

// Finds the first matching row without moving the cursor, by the index named in `tag` or else by
// the current order. Stored rows are searched in SQL and buffered ones in memory, because the
// database does not know their new values yet. With an index over (a, b, c) a key of two values
// matches on a and b; an empty key or one with too many values finds nothing.
std::optional<qint64> Cursor::lookup(const QList<Value>& key, const QString& tag) const {
    const IndexDef* x = nullptr;
    if (!tag.isEmpty())
        x = d->def.findIndex(tag);
    else if (d->order)
        x = &*d->order;
    if (!x || key.isEmpty() || key.size() > x->columns.size()) return std::nullopt;
    const Dialect& dl = d->dialect();
    std::vector<int> cols;
    QStringList conds;
    QList<QVariant> values;
    for (int k = 0; k < key.size(); ++k) {
        const int i = d->field(x->columns[k]);
        if (i < 0) return std::nullopt;
        cols.push_back(i);
        const ColumnDef& c = d->def.columns()[i];
        conds << d->q(c.name) + QStringLiteral(" = ?") +
                     (c.isText() ? dl.collate(x->collation) : QString());
        auto n = d->untyped[i] ? std::optional<Value>(key[k]) : normalize(c, key[k]);
        values << d->toDb(i, n ? *n : key[k], dl);
    }
    QString where = conds.join(QStringLiteral(" AND "));
    QList<QVariant> all = values;
    if (!d->filter.isEmpty()) {
        where = QLatin1Char('(') + where + QStringLiteral(") AND (") + d->filter + QLatin1Char(')');
        // Key values are bound first, then those of the filter, in the order of the markers in
        // `where`.
        all << bindValues(dl, d->filter, d->filterValues, {&d->def});
    }
    const QString sql = QStringLiteral("SELECT ") + d->q(kIdColumn) + QStringLiteral(" FROM ") +
                        d->qname + QStringLiteral(" WHERE ") + where +
                        QStringLiteral(" ORDER BY ") + dl.orderBy(d->def, *x);
    auto matches = [&](const Row& r) {
        for (int k = 0; k < int(cols.size()); ++k) {
            const int i = cols[k];
            auto n = d->untyped[i] ? std::optional<Value>(key[k])
                                   : normalize(d->def.columns()[i], key[k]);
            if (!n || !keyEquals(d->def.columns()[i], r.v[i], *n, x->collation)) return false;
        }
        return true;
    };
    std::optional<qint64> found;
    Statement* s = d->store->cached(sql);
    if (s) {
        for (int i = 0; i < all.size(); ++i) s->bind(i, all[i]);
        if (s->exec()) {
            while (s->next()) {
                const qint64 id = s->value(0).toLongLong();
                // The statement saw the stored values. A row deleted in the buffer, or changed so
                // that its key no longer fits, is passed over and the next match is tried.
                auto p = d->pending.find(id);
                if (p != d->pending.end() &&
                    (p->second.state == State::Deleted || !matches(p->second.current)))
                    continue;
                found = id;
                break;
            }
            s->finish();
        }
    }
    // Buffered rows whose new key matches.
    for (const auto& [id, p] : d->pending) {
        // This adds rows the statement could not find: appended ones, and those whose key was
        // changed to the one sought. The filter is not applied to them.
        if (p.state == State::Deleted || !matches(p.current)) continue;
        if (found && *found == id) continue;
        if (!found) {
            found = id;
            continue;
        }
        // Keep the one earlier in the current order when both are in it.
        Impl& m = *d;
        // Positions settle it only when the search goes by the current order; with a tag, `x` does
        // not point at the order's copy, so the row found first stays.
        const int a = m.positionOf(id), b = m.positionOf(*found);
        if (a >= 0 && (b < 0 || a < b) && x == (d->order ? &*d->order : nullptr)) found = id;
    }
    return found;
}

// Without an order there is no key to search by. A failed search puts the position at the end, so
// atEnd gives the same answer as the result.
bool Cursor::seek(const QList<Value>& key) {
    d->ensureSnapshot();
    if (!d->order) {
        d->pos = int(d->ids.size());
        return false;
    }
    const auto id = lookup(key);
    if (!id) {
        d->pos = int(d->ids.size());
        return false;
    }
    int p = d->positionOf(*id);
    // The row matched in the table but is not in the snapshot, as when someone added it after the
    // ids were read, so they are read once more.
    if (p < 0) {
        d->buildSnapshot();
        p = d->positionOf(*id);
    }
    if (p < 0) {
        d->pos = int(d->ids.size());
        return false;
    }
    d->pos = p;
    return true;
}

bool Cursor::seek(const QList<Value>& key, const QString& tag) {
    if (order().compare(tag, Qt::CaseInsensitive) != 0) {
        // A DbError is true when it holds an error, so this branch is the failure. An order that
        // is already right is not set again, since that would rebuild the snapshot.
        if (setOrder(tag)) {
            d->pos = int(d->ids.size());
            return false;
        }
    }
    return seek(key);
}

// Tests row by row from the start, with the cursor standing on the row that the predicate sees;
// without a match it stops at the end. A failed read looks the same, and lastError tells.
bool Cursor::locate(const std::function<bool(const Cursor&)>& predicate) {
    for (first(); !atEnd(); next())
        if (predicate(*this)) return true;
    return false;
}

// Starts behind the current row, so repeated calls after locate walk through the further matches.
bool Cursor::locateNext(const std::function<bool(const Cursor&)>& predicate) {
    while (next())
        if (predicate(*this)) return true;
    return false;
}

// The condition goes into the SQL as written, its values through the markers. If the ids cannot be
// read with it, the former filter is put back and the snapshot rebuilt; on success the cursor goes
// to the first visible row.
DbError Cursor::setFilter(const QString& condition, const QList<Value>& values) {
    const QString oldFilter = d->filter;
    const QList<Value> oldValues = d->filterValues;
    d->filter = condition.trimmed();
    d->filterValues = values;
    if (DbError e = d->buildSnapshot()) {
        d->filter = oldFilter;
        d->filterValues = oldValues;
        d->buildSnapshot();
        return e;
    }
    d->moveTo(0, 1);
    return {};
}

DbError Cursor::append() {
    d->ensureSnapshot();
    Row r = d->emptyRow();
    r.guid = generateGuid();
    if (r.guid.isEmpty()) return DbError::failed(QStringLiteral("Nelze vytvořit GUID"));
    // A temporary row is inserted at once with empty fields and has its real id from the start;
    // otherwise the row waits in the buffer under a negative id until it is saved.
    if (d->kind == Kind::Temporary) {
        auto id = d->insert(*d->store, d->qname, r, 0, false);
        if (!id) return id.error();
        d->cache.insert(id.value(), r);
        d->ids.push_back(id.value());
    } else {
        const qint64 id = d->nextTempId--;
        Pending p;
        p.state = State::Appended;
        p.current = std::move(r);
        p.sequence = ++d->sequence;
        d->pending.emplace(id, std::move(p));
        d->ids.push_back(id);
    }
    // The map is extended rather than rebuilt, since the new row goes to the back whatever the
    // order and filter say.
    if (d->posValid) d->posOf.insert(d->ids.back(), int(d->ids.size()) - 1);
    d->pos = int(d->ids.size()) - 1;
    return {};
}

DbError Cursor::appendRow(const QList<std::pair<QString, Value>>& values) {
    if (d->kind == Kind::Temporary) {
        // One INSERT with the values, so unique keys are checked on the whole row.
        Row r = d->emptyRow();
        r.guid = generateGuid();
        for (const auto& [name, v] : values) {
            const int i = d->field(name);
            if (i < 0) return DbError::notFound(QStringLiteral("Položka nenalezena: ") + name);
            if (d->untyped[i]) {
                r.v[i] = v;
                continue;
            }
            auto n = normalize(d->def.columns()[i], v);
            if (!n) return mismatch(d->def.columns()[i].name);
            r.v[i] = *n;
        }
        // The checks come before the INSERT, so a refused value leaves no row behind.
        if (DbError e = d->checkNumbers(r, d->allColumns())) return e;
        d->ensureSnapshot();
        auto id = d->insert(*d->store, d->qname, r, 0, false);
        if (!id) return id.error();
        d->cache.insert(id.value(), r);
        d->ids.push_back(id.value());
        if (d->posValid) d->posOf.insert(id.value(), int(d->ids.size()) - 1);
        d->pos = int(d->ids.size()) - 1;
        return {};
    }
    // In the buffer the row exists before its fields are set; an error from set leaves it there
    // with the values set so far, and revertRow takes it out again.
    if (DbError e = append()) return e;
    for (const auto& [name, v] : values)
        if (DbError e = set(name, v)) return e;
    return {};
}

DbError Cursor::remove() {
    if (!d->onRow() || !d->currentRow())
        return DbError::failed(QStringLiteral("Konec tabulky ") + d->alias);
    const qint64 id = d->currentId();
    if (d->kind == Kind::Temporary) {
        auto r = d->run(*d->store,
                        QStringLiteral("DELETE FROM ") + d->qname + QStringLiteral(" WHERE ") +
                            d->q(kIdColumn) + QStringLiteral(" = ?"),
                        {QVariant(qlonglong(id))});
        if (!r) return r.error();
        // The id stays in the snapshot and `missing` hides it, so the other rows keep their
        // positions and next goes on from here.
        d->missing.insert(id);
        d->cache.remove(id);
        return {};
    }
    auto it = d->pending.find(id);
    if (it != d->pending.end() && it->second.state == State::Appended) {
        d->pending.erase(it);
        d->missing.insert(id);
        return {};
    }
    if (it == d->pending.end()) {
        const Row* r = d->currentRow();
        Pending p;
        // The row as it was last read, not read anew: if someone has changed it since, the
        // comparison at commit finds that.
        p.original = *r;
        p.current = *r;
        it = d->pending.emplace(id, std::move(p)).first;
    }
    // A row already changed keeps its first original, so the deletion is checked against what was
    // stored, not against the edits.
    it->second.state = State::Deleted;
    return {};
}

bool Cursor::hasChanges() const { return !d->pending.empty(); }

bool Cursor::rowChanged() const { return d->pending.count(d->currentId()) > 0; }

// For callers that hold the transactions themselves, on the stores that writeStores names. The
// undo registered inside restores the buffer if they roll back.
CommitResult Cursor::writePending(const std::vector<qint64>* only) {
    return d->writePending(only, {}, d);
}

// The server comes first, and commitIn begins and commits in this order.
std::vector<Store*> Cursor::writeStores() const {
    std::vector<Store*> out;
    if (d->target) out.push_back(d->target.get());
    out.push_back(d->store.get());
    return out;
}

namespace {

CommitResult commitIn(const std::vector<Store*>& stores,
                      const std::function<CommitResult()>& write) {
    std::vector<std::unique_ptr<Transaction>> ts;
    for (Store* s : stores) {
        ts.push_back(std::make_unique<Transaction>(*s));
        if (!*ts.back()) return CommitResult::from(ts.back()->error(), 0);
    }
    CommitResult r = write();
    if (!r.ok()) return r;  // the guards roll back, in reverse order
    // The rows count as saved by now; should a commit fail, the undo that writePending registered
    // with the stores is what brings the buffer back.
    for (auto& t : ts)
        if (DbError e = t->commit()) return CommitResult::from(e, 0);
    return r;
}

}  // namespace

// Takes the whole buffer as one unit: the first row that fails is reported in recno, and the
// buffer stays as it was.
CommitResult Cursor::commit() {
    if (d->pending.empty()) return {};
    return commitIn(writeStores(), [&] { return d->writePending(nullptr, {}, d); });
}

CommitResult Cursor::commitRow() {
    const qint64 id = d->currentId();
    if (!d->pending.count(id)) return {};
    const std::vector<qint64> only{id};
    return commitIn(writeStores(), [&] { return d->writePending(&only, {}, d); });
}

// With the originals left out the statement matches by key alone, so a conflict now means that the
// row no longer exists.
CommitResult Cursor::overwrite(qint64 recno) {
    if (!d->pending.count(recno)) return {};
    const std::vector<qint64> only{recno};
    QSet<qint64> force{recno};
    return commitIn(writeStores(), [&] { return d->writePending(&only, force, d); });
}

// Emptying the buffer makes deleted rows visible again and uncovers the stored values. Appended
// rows must also leave the snapshot, and a cursor that stood on one goes to the first visible row.
void Cursor::revert() {
    const qint64 current = d->currentId();
    const bool hadAppends = std::any_of(d->pending.begin(), d->pending.end(), [](const auto& e) {
        return e.second.state == State::Appended;
    });
    d->pending.clear();
    if (hadAppends) {
        d->ids.erase(std::remove_if(d->ids.begin(), d->ids.end(), [](qint64 x) { return x < 0; }),
                     d->ids.end());
        d->posValid = false;
    }
    if (current < 0)
        d->moveTo(0, 1);
    else
        d->reposition(current);
}

void Cursor::revertRow() {
    const qint64 id = d->currentId();
    auto it = d->pending.find(id);
    if (it == d->pending.end()) return;
    const bool appended = it->second.state == State::Appended;
    d->pending.erase(it);
    if (appended) {
        d->ids.erase(std::remove(d->ids.begin(), d->ids.end(), id), d->ids.end());
        d->posValid = false;
        // The position now shows the row that followed, or the end if there was none.
        d->pos = std::min(d->pos, int(d->ids.size()));
    }
}

DbError Cursor::refresh() {
    const qint64 id = d->currentId();
    // An unsaved row has no stored state to read, and 0 is no row.
    if (id <= 0) return {};
    std::optional<Row> fresh;
    if (d->kind == Kind::View) {
        // From the server, by guid; the cache row follows.
        const Row* r = d->currentRow();
        if (!r) return {};
        QStringList cols{d->target->dialect().quote(kGuidColumn)};
        for (const auto& c : d->def.columns()) cols << d->target->dialect().quote(c.name);
        const QString select = QStringLiteral("SELECT ") + cols.join(QStringLiteral(", ")) +
                               QStringLiteral(" FROM ") + d->targetName +
                               QStringLiteral(" WHERE ") + d->target->dialect().quote(kGuidColumn) +
                               QStringLiteral(" = ?");
        DbError err;
        auto s = d->target->prepare(select, &err);
        if (!s) return err;
        s->bind(0, r->guid);
        if (!s->exec()) return s->error();
        if (s->next()) {
            Row x;
            x.guid = s->value(0).toString();
            for (size_t i = 0; i < d->def.columns().size(); ++i) {
                const Value v =
                    d->untyped[i]
                        ? d->target->dialect().fromDbUntyped(s->value(int(i) + 1))
                        : d->target->dialect().fromDb(s->value(int(i) + 1), d->def.columns()[i]);
                x.v.push_back(v);
            }
            fresh = x;
        }
        s->finish();
        if (fresh) {
            // Pending serves here only to carry the values to update: the columns are all written
            // to the local copy, and with checkOriginals off `original` is not compared.
            Pending p;
            p.current = *fresh;
            p.original = d->cache.value(id, *fresh);
            std::vector<int> all = d->allColumns();
            auto u =
                d->update(*d->store, d->qname, kIdColumn, QVariant(qlonglong(id)), p, all, false);
            if (!u) return u.error();
        }
    } else {
        DbError e;
        fresh = d->fetch(id, &e);
        if (e) return e;
    }
    if (!fresh) {
        // The position stays where it is. A buffered change of the row is kept too, and saving it
        // then reports a conflict.
        d->missing.insert(id);
        d->cache.remove(id);
        return {};
    }
    auto it = d->pending.find(id);
    if (it != d->pending.end() && it->second.state != State::Appended) {
        // Fields the user has not changed take the fresh value, the others keep the edit. With
        // original (A, 1), current (B, 1) and fresh (C, 2), current becomes (B, 2) and original
        // (C, 2), so the next commit writes only the first field and compares it with C.
        Pending& p = it->second;
        for (size_t i = 0; i < p.current.v.size(); ++i)
            if (p.current.v[i] == p.original.v[i]) p.current.v[i] = fresh->v[i];
        p.original = *fresh;
    }
    d->cache.insert(id, *fresh);
    return {};
}

// Reads order and rows again while the buffer stays, unsaved rows included. For a view this means
// the local copy; the server is asked by refresh or reload.
DbError Cursor::requery() {
    const qint64 current = d->currentId();
    d->cache.clear();
    d->missing.clear();
    if (DbError e = d->buildSnapshot()) return e;
    d->reposition(current);
    return {};
}

// Replaces the contents of a temporary cursor or a view by the result of a query. The query is
// executed before the old rows are deleted, so one that is refused changes nothing.
Result<qint64> Cursor::reload(Store& source, const QString& sql, const QList<QVariant>& values,
                              bool keepIfEmpty) {
    if (d->kind == Kind::Table)
        return DbError::failed(QStringLiteral("Tabulku nelze naplnit dotazem: ") + d->alias);
    DbError err;
    auto s = source.prepare(sql, &err);
    if (!s) return err;
    for (int i = 0; i < values.size(); ++i) s->bind(i, values[i]);
    if (!s->exec()) return s->error();
    // Result columns by name.
    int idCol = -1, guidCol = -1;
    std::vector<std::pair<int, int>> map;  // result column -> field
    // Matched by name, so the order of the result does not matter: a column without a field is
    // ignored, and a field without a column stays empty.
    for (int c = 0; c < s->columnCount(); ++c) {
        const QString name = s->columnName(c).toLower();
        if (name == kIdColumn)
            idCol = c;
        else if (name == kGuidColumn)
            guidCol = c;
        else if (const int f = d->field(name); f >= 0)
            map.push_back({c, f});
    }
    Transaction t(*d->store);
    if (!t) return t.error();
    if (auto r = d->store->exec(QStringLiteral("DELETE FROM ") + d->qname); !r) return r.error();
    const Dialect& from = source.dialect();
    qint64 n = 0;
    while (s->next()) {
        Row r = d->emptyRow();
        if (guidCol >= 0) r.guid = s->value(guidCol).toString().trimmed();
        for (const auto& [c, f] : map) {
            // Values are read by the dialect of the source; insert then writes them by that of the
            // local store.
            r.v[f] = d->untyped[f] ? from.fromDbUntyped(s->value(c))
                                   : from.fromDb(s->value(c), d->def.columns()[f]);
        }
        // Without an id column 0 is passed and the local table gives out the ids.
        const qint64 id = idCol >= 0 ? s->value(idCol).toLongLong() : 0;
        auto ins = d->insert(*d->store, d->qname, r, id, false);
        if (!ins) return ins.error();
        ++n;
    }
    // A result that broke off must not pass for a complete one, so the error is checked before the
    // commit.
    if (s->error()) return s->error();
    if (n == 0 && keepIfEmpty) return qint64(0);  // the guard rolls the emptying back
    if (DbError e = t.commit()) return e;
    // The cursor's state is dropped only now that the new rows are committed; unsaved changes go
    // with it.
    d->pending.clear();
    d->cache.clear();
    d->missing.clear();
    d->buildSnapshot();
    d->moveTo(0, 1);
    return n;
}

DbError Cursor::clear() {
    if (d->kind == Kind::Table)
        return DbError::failed(QStringLiteral("Tabulku nelze vyprázdnit: ") + d->alias);
    if (auto r = d->store->exec(QStringLiteral("DELETE FROM ") + d->qname); !r) return r.error();
    d->pending.clear();
    d->cache.clear();
    d->missing.clear();
    d->buildSnapshot();
    // `ids` is empty now, so 0 is the end position.
    d->pos = 0;
    return {};
}

// A failed commit saves nothing, so after a Yes the row in conflict is saved by itself and the
// rest is tried again. If rows 3 and 8 conflict, Yes to 3 writes it; No to 8 then returns the
// conflict for 8, while 3 stays written and the other rows stay in the buffer.
CommitResult commitAskingOverwrite(Cursor& cursor) {
    CommitResult r = cursor.commit();
    while (r.status == CommitStatus::Conflict) {
        MessageRequest q;
        q.text = kTextOverwriteQuestion;
        q.title = kTitleQuestion;
        q.icon = MessageIcon::Question;
        q.buttons = Buttons::YesNo;
        q.defaultButton = 2;
        if (messages().messageBox(q) != Answer::Yes) return r;
        CommitResult o = cursor.overwrite(r.recno);
        // Another conflict here means the row is gone, so the result is returned; asking again
        // could not help.
        if (!o.ok()) return o;
        r = cursor.commit();
    }
    return r;
}

}  // namespace zelvar::knih
