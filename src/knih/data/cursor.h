// A Cursor is one open table of a DataSet under an alias: a declared table of the company file
// (local mode), a server view (SQL mode: its rows cached locally, changes written back to the
// server by `guid`), or a temporary cursor `c_...` with declared fields (also every select
// result). The same calls work on all three:
//   position    first/last/next/prev/goTo(recno)/atEnd/atBegin, recno(), count()
//   values      value("castka"), text(), number(), date(), logical(); set("castka", v)
//   order/seek  setOrder("doklad"); seek({doklad}) (a miss leaves the cursor at the end);
//               lookup({key}, "tag") finds without moving; locate(predicate)
//   changes     append() (new guid), remove(), commit() -> Ok/Conflict/Duplicate/Locked/Failed,
//               revert(), refresh() of the current row
//   grid models rowsAt(position, n), positionOf(recno): rows by position, without moving
//
// Tables and views are buffered (optimistic): changes stay in the cursor until commit(), which
// writes every changed row in one transaction, each by its key with the original values of its
// changed columns in the condition; a row someone else changed meanwhile is a Conflict and
// nothing is written. overwrite(recno) then writes that one row by key only. Temporary cursors
// are not buffered: each change goes to their table at once.
//
// For the server-mode helper: a view is `openView(work, server, table, alias)`; fill it with
// `reload(server, sql, values)` (the result's columns are matched by name; `id` and `guid`
// must be among them) or empty it with `clear()`. Commits then write back through `server`.
#pragma once

#include <QList>
#include <QString>
#include <functional>
#include <memory>
#include <optional>

#include "knih/core/value.h"
#include "knih/data/error.h"
#include "knih/data/schema.h"
#include "knih/data/store.h"

namespace zelvar::knih {

enum class CommitStatus { Ok, Conflict, Duplicate, Locked, Failed };

struct CommitResult {
    CommitStatus status = CommitStatus::Ok;
    DbError error;
    qint64 recno = 0;  // the row that failed
    bool ok() const { return status == CommitStatus::Ok; }
    static CommitResult from(const DbError& error, qint64 recno);
};

class Cursor {
public:
    enum class Kind { Table, View, Temporary };

    // A declared table of `store`; `schemaName` when the table is in an attached database.
    static Result<std::shared_ptr<Cursor>> openTable(std::shared_ptr<Store> store,
                                                     const TableDef& table, const QString& alias,
                                                     const QString& schemaName = {});
    // A new (or emptied and re-declared) temporary cursor named `fields.name()` in `work`.
    static Result<std::shared_ptr<Cursor>> createTemporary(std::shared_ptr<Store> work,
                                                           const TableDef& fields);
    // A view of `table`: rows cached in `work` under the alias, written back to `server`.
    static Result<std::shared_ptr<Cursor>> openView(std::shared_ptr<Store> work,
                                                    std::shared_ptr<Store> server,
                                                    const TableDef& table, const QString& alias);
    // A temporary cursor over a table that already exists in `work` (select results).
    static std::shared_ptr<Cursor> adoptTemporary(std::shared_ptr<Store> work,
                                                  const TableDef& fields,
                                                  std::vector<bool> untyped);
    ~Cursor();
    Cursor(const Cursor&) = delete;
    Cursor& operator=(const Cursor&) = delete;

    Kind kind() const;
    const QString& alias() const;
    const TableDef& table() const;
    Store& store() const;  // where the rows are (the company file or the work store)
    // The rows' table in `store()` as a statement there names it: "fakvyst", "sys"."pristupy",
    // temp."c_fakvyst" (a temporary cursor or a view's cache).
    const QString& storedName() const;

    // Position. Deleted rows are skipped.
    bool first();
    bool last();
    bool next();
    bool prev();
    bool goTo(qint64 recno);  // false (and no move) when there is no such row
    bool atEnd() const;
    bool atBegin() const;
    // Set when a move stopped at the end because a row could not be read (a lock held past
    // the retries); empty after a move that read what it needed.
    const DbError& lastError() const;
    qint64 recno() const;  // record number; negative for an appended row not saved yet; 0 at end
    qint64 count() const;  // rows not deleted

    // Values of the current row, buffered changes included. At the end or beginning: the
    // empty value of the column's type. Unknown names give a null Value.
    Value value(const QString& field) const;
    QString text(const QString& field) const { return textOf(value(field)); }
    Decimal number(const QString& field) const { return numberOf(value(field)); }
    Date date(const QString& field) const { return dateOf(value(field)); }
    bool logical(const QString& field) const { return logicalOf(value(field)); }
    QString guid() const;
    // The value as it was read, before the buffered change.
    Value oldValue(const QString& field) const;
    bool hasField(const QString& field) const;

    // REPLACE: into the buffer (tables, views) or the table (temporary cursors). Text is kept
    // without trailing blanks and cut to the column's width; numbers are rounded to the
    // column's decimals; a number too wide is refused when the row is saved.
    DbError set(const QString& field, const Value& value);

    // Order by an index tag ("" = record number) and seek in it. A key may give fewer values
    // than the tag has columns (the leading ones). A miss moves to the end.
    DbError setOrder(const QString& tag);
    QString order() const;
    bool seek(const QList<Value>& key);
    bool seek(const QList<Value>& key, const QString& tag);  // sets the order first
    // Finds the first row of the key in `tag` (or the current order) without moving.
    std::optional<qint64> lookup(const QList<Value>& key, const QString& tag = {}) const;
    // From the first row: moves to the first row for which the predicate holds, else the end.
    bool locate(const std::function<bool(const Cursor&)>& predicate);
    // From the row after the current one (CONTINUE).
    bool locateNext(const std::function<bool(const Cursor&)>& predicate);
    // Only rows meeting an SQL condition on the stored columns (values bound); "" = all.
    DbError setFilter(const QString& condition, const QList<Value>& values = {});

    // Changes.
    DbError append();  // APPEND BLANK: a new current row with empty values and a new guid
    // Appends a row with values at once (fields by name).
    DbError appendRow(const QList<std::pair<QString, Value>>& values);
    DbError remove();  // deletes the current row
    bool hasChanges() const;
    bool rowChanged() const;   // the current row has buffered changes
    CommitResult commit();     // every buffered row, one transaction
    CommitResult commitRow();  // the current row only
    // After a Conflict on `recno`: writes that row's changes by key only.
    CommitResult overwrite(qint64 recno);
    void revert();
    void revertRow();
    // Reads the current row again; buffered changes are kept, their original values renewed.
    DbError refresh();
    // Reads the rows and the order again (others' appends and deletions appear).
    DbError requery();

    // Rows by position in the current order, for grid models; nothing moves. A position counts
    // the rows navigation visits: 0 .. count() - 1 (deleted rows skipped).
    struct RowData {
        qint64 recno = 0;
        QString guid;
        // In table().columns() order, buffered changes included; empty when the row could
        // not be read just now (a lock held past the retries).
        std::vector<Value> values;
    };
    // Up to `n` rows from `position` on, fewer at the end; reads only those rows. A row found
    // gone meanwhile is left out (count() then is one less).
    std::vector<RowData> rowsAt(qint64 position, int n) const;
    // The position of row `recno`; -1 when it is not among the rows navigation visits.
    qint64 positionOf(qint64 recno) const;

    // Views and temporary cursors: replaces all rows with the result of `sql` on `source`
    // (columns by name); buffered changes are dropped. Returns the number of rows.
    // With `keepIfEmpty` an empty result leaves the rows as they were.
    Result<qint64> reload(Store& source, const QString& sql, const QList<QVariant>& values = {},
                          bool keepIfEmpty = false);
    DbError clear();

    // For DataSet / DocumentSet: writing the buffered rows inside a transaction the caller
    // holds; the cursor takes them as saved, and restores its buffers when that transaction
    // rolls back.
    CommitResult writePending(const std::vector<qint64>* only = nullptr);
    // The stores a commit writes to (the server first for views).
    std::vector<Store*> writeStores() const;

    // Creates (replacing) the work table `name` of a temporary cursor or view cache with the
    // fields and indexes of `fields`; `untyped` marks result columns of unknown type.
    static DbError createWorkTable(Store& work, const TableDef& fields, const QString& name,
                                   bool autoId, const std::vector<bool>& untyped = {});
    // Adds an index to a temporary cursor (the index clause of a select) and orders by it.
    DbError addIndex(const IndexDef& index);

private:
    struct Impl;
    explicit Cursor(std::shared_ptr<Impl> impl);
    std::shared_ptr<Impl> d;
};

// Commits `cursor`; on a Conflict asks "Záznam byl modifikován jiným uživatelem. Přepsat?"
// and on Yes overwrites only the conflicting row.
CommitResult commitAskingOverwrite(Cursor& cursor);

}  // namespace zelvar::knih
