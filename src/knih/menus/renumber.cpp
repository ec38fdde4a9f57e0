/*
 * Gives the chosen rows of an open cursor new numbers and writes them together. renumberRows first
 * checks the alias and the fields, then copies the matching rows out of the cursor, sorts the
 * copies and sets the changed numbers in the cursor's buffer. Only then does it open transactions
 * and write, so an earlier error needs no rollback in the database. The caller's record position
 * is noted before the scan and restored at the end. The caption and bar functions are pure
 * arithmetic for the progress display.
 */
#include "knih/menus/renumber.h"

#include <algorithm>
#include <cmath>
#include <set>

#include "knih/conditions/matcher.h"
#include "knih/data/collation.h"
#include "knih/data/cursor.h"
#include "knih/data/dataset.h"
#include "knih/data/store.h"

namespace zelvar::knih {

namespace {

int compareValues(const Value& a, const Value& b) {
    // Values of different types are ordered by their place in the variant, so a column with some
    // nulls still sorts consistently.
    if (a.index() != b.index()) return int(a.index()) - int(b.index());
    switch (typeOf(a)) {
        case ValueType::Null:
            return 0;
        case ValueType::Text:
            return czechCompare(textOf(a), textOf(b));
        case ValueType::Number: {
            const auto c = numberOf(a) <=> numberOf(b);
            return c < 0 ? -1 : (c > 0 ? 1 : 0);
        }
        case ValueType::Date: {
            const auto c = dateOf(a) <=> dateOf(b);
            return c < 0 ? -1 : (c > 0 ? 1 : 0);
        }
        case ValueType::DateTime: {
            const QDateTime x = std::get<QDateTime>(a), y = std::get<QDateTime>(b);
            return x < y ? -1 : (y < x ? 1 : 0);
        }
        case ValueType::Logical:
            return int(logicalOf(a)) - int(logicalOf(b));
    }
    return 0;
}

// A copy taken during the scan, so that sorting and later changes to the cursor cannot alter the
// keys, even when radek is itself an order field.
struct Row {
    qint64 recno = 0;
    Decimal radek;
    std::vector<Value> key;
};

// Closes the cursors a sub-select of the condition opened.
class SubSelectSources {
public:
    explicit SubSelectSources(DataSet& set) : set_(set) {}
    ~SubSelectSources() {
        for (const QString& alias : opened_) set_.close(alias);
    }
    Result<Cursor*> open(const QString& table) {
        // The prefix gives the sub-select a cursor of its own, so reading it does not move one the
        // caller has open on the same table. A cursor found under this name is reused, and only
        // those opened here are closed.
        const QString alias = QStringLiteral("c_puradkovani_") + table.toLower();
        if (Cursor* c = set_.find(alias)) return c;
        auto c = set_.use(table, alias);
        if (c) opened_.push_back(alias);
        return c;
    }

private:
    DataSet& set_;
    QStringList opened_;
};

}  // namespace

QStringList renumberOrderFields(const QString& order) {
    QStringList out;
    for (const QString& part : order.split(QLatin1Char(','), Qt::SkipEmptyParts)) {
        // Trimming catches parts that hold just blanks: "Dat_vyst, ,DRUH" gives dat_vyst and druh.
        const QString f = part.trimmed().toLower();
        if (!f.isEmpty()) out << f;
    }
    return out;
}

QString renumberCaption(int k, int n) {
    // Row 2 of 3 is 66.67, shown as " 67%"; without rows it is 0 and nothing is divided.
    const int percent = n <= 0 ? 0 : int(std::lround(double(k) * 100.0 / double(n)));
    return QStringLiteral("Čísluji seznam ") + QStringLiteral("%1").arg(percent, 3) +
           QStringLiteral("%");
}

int renumberBarWidth(int k, int n, int frameWidth) {
    if (n <= 0 || frameWidth <= 6) return 0;
    // The 64-bit product cannot overflow for large tables. With a 306 pixel frame, row 2 of 7
    // gives 600 / 7 = 85.
    return int((qint64(k) * (frameWidth - 6)) / n);
}

Result<RenumberOutcome> renumberRows(DataSet& set, const RenumberRequest& request,
                                     const RenumberProgress& progress) {
    Cursor* found = set.find(request.alias);
    if (!found) return DbError::notFound(request.alias);
    Cursor& cursor = *found;
    const ColumnDef* radek = cursor.table().findColumn(kRenumberField);
    if (!radek || !radek->isNumber()) return DbError::notFound(kRenumberField);
    const QStringList fields = renumberOrderFields(request.order);
    for (const QString& f : fields)
        if (!cursor.hasField(f)) return DbError::notFound(f);

    // Declared before the matcher, so it is destroyed after it and the sub-select cursors stay
    // open as long as the matcher exists.
    SubSelectSources sources(set);
    auto matcher =
        ConditionMatcher::create(request.condition, cursor.table(),
                                 [&](const QString& table) { return sources.open(table); });
    if (!matcher) return matcher.error();

    const qint64 before = cursor.recno();
    const bool pastEnd = cursor.atEnd();

    // The rows that meet the condition, in the wanted order (ties in record order).
    std::vector<Row> rows;
    for (bool ok = cursor.first(); ok && !cursor.atEnd(); ok = cursor.next()) {
        if (!matcher.value().matches(cursor)) continue;
        Row row{cursor.recno(), cursor.number(kRenumberField), {}};
        for (const QString& f : fields) row.key.push_back(cursor.value(f));
        rows.push_back(std::move(row));
    }
    // The loop also ends when reading fails; without this test a partial list would be numbered as
    // if complete.
    if (DbError e = cursor.lastError()) return e;
    std::stable_sort(rows.begin(), rows.end(), [](const Row& a, const Row& b) {
        // Without order fields the keys are empty, no row sorts before another, and the stable
        // sort keeps record order.
        for (size_t i = 0; i < a.key.size(); ++i)
            if (int c = compareValues(a.key[i], b.key[i])) return c < 0;
        return false;
    });
    std::vector<Decimal> numbers;
    // Rows holding 7, 2 and 5 in the new order get 2, 5 and 7; gaps and duplicates among the
    // numbers remain.
    if (request.keepNumbers) {
        for (const Row& r : rows) numbers.push_back(r.radek);
        std::sort(numbers.begin(), numbers.end());
    }

    RenumberOutcome outcome;
    outcome.rows = int(rows.size());
    std::vector<qint64> changed;
    const int n = int(rows.size());
    for (int k = 1; k <= n; ++k) {
        if (progress) progress(k, n);
        const Row& row = rows[size_t(k - 1)];
        const Decimal wanted = request.keepNumbers ? numbers[size_t(k - 1)] : Decimal(k);
        // Numbers 1, 3, 4 become 1, 2, 3, and only the last two rows are touched.
        if (row.radek == wanted) continue;
        if (!cursor.goTo(row.recno)) return DbError::conflict(cursor.table().name());
        if (DbError e = cursor.set(kRenumberField, wanted)) {
            // Undoes this row and those changed before it, so no half-finished numbering waits in
            // the buffer for a later save.
            cursor.revertRow();
            for (qint64 id : changed)
                if (cursor.goTo(id)) cursor.revertRow();
            return e;
        }
        changed.push_back(row.recno);
    }

    if (!changed.empty()) {
        // One transaction over the stores the cursor writes to; a row whose number another
        // workstation changed meanwhile is written by its key alone, in a savepoint of its own.
        std::vector<std::unique_ptr<Transaction>> guards;
        // The outer transactions, one for each store, hold everything the loop below writes until
        // the final commit.
        DbError failure;
        for (Store* s : cursor.writeStores()) {
            guards.push_back(std::make_unique<Transaction>(*s));
            if (!*guards.back()) {
                failure = guards.back()->error();
                break;
            }
        }
        std::vector<qint64> pending = changed;
        // Tries the pending rows together. On a conflict the inner transactions end with their
        // block and undo that attempt, the conflicting row is overwritten alone, and the rest is
        // tried again. With 4, 9 and 12 pending and a conflict on 9, the next pass writes 4 and
        // 12.
        while (!failure && !pending.empty()) {
            CommitResult r;
            {
                std::vector<std::unique_ptr<Transaction>> attempt;
                for (Store* s : cursor.writeStores())
                    attempt.push_back(std::make_unique<Transaction>(*s));
                r = cursor.writePending(&pending);
                if (r.ok()) {
                    for (auto& t : attempt)
                        if (DbError e = t->commit()) {
                            failure = e;
                            break;
                        }
                    pending.clear();
                    break;
                }
            }
            // Any other failure, or a conflict that names no row, cannot be settled by overwriting
            // and ends the work.
            if (r.status != CommitStatus::Conflict || r.recno == 0) {
                failure = r.error;
                break;
            }
            CommitResult o = cursor.overwrite(r.recno);
            if (!o.ok()) {
                failure = o.error;
                break;
            }
            pending.erase(std::remove(pending.begin(), pending.end(), r.recno), pending.end());
        }
        if (!failure)
            for (auto& t : guards)
                if (DbError e = t->commit()) {
                    failure = e;
                    break;
                }
        if (failure) {
            guards.clear();  // rolls back; the cursor takes the written rows back as buffered
            for (qint64 id : changed)
                if (cursor.goTo(id)) cursor.revertRow();
            if (before > 0) cursor.goTo(before);
            return failure;
        }
        outcome.written = int(changed.size());
    }

    if (pastEnd) {
        // This is the last row in the new order, which need not be the last record of the table.
        if (n > 0) cursor.goTo(rows.back().recno);
    } else if (before > 0) {
        cursor.goTo(before);
    }
    return outcome;
}

}  // namespace zelvar::knih
