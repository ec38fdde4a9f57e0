// The views of SQL mode. A table's view (`qvrj_fakvyst` for `fakvyst` of `qvrj`) selects every
// column of the server table: `id` as the server assigned it and `guid`, the key by which
// changed rows are written back. Its rows live in a Cursor of kind View (cached in the
// DataSet's work store, written back to the server with the original values of the changed
// columns); this class fills that cursor from the server:
//
//   - `requery(params)` runs the view's query with a set of view parameters: the restrictions
//     whose switch is on (viewparams.h), every value bound. The view then holds the first
//     batch (100 rows); `fetchMore()` appends the next batch, as a grid model does when it
//     scrolls to the end, so a window opens on a large table at once. Tables without an index
//     and views switched to `setFetchAll(true)` take all rows at once.
//   - `seek(key, tag)` is `sql_seek` of SQL mode: the first server row meeting the key's
//     condition replaces the view's rows; a miss (or a failure) leaves them as they were.
//
// Batches follow the view's order (`id`, or `kod` then `id` for `pdkody`) and each continues
// after the last row of the previous one, so rows inserted or deleted by others meanwhile
// neither repeat nor shift a batch.
#pragma once

#include <QList>
#include <QString>
#include <QVariant>
#include <memory>
#include <optional>
#include <vector>

#include "knih/data/cursor.h"
#include "knih/data/server/viewparams.h"
#include "knih/data/store.h"

namespace zelvar::knih {

class ServerDialect;

inline constexpr int kViewFetchSize = 100;

// A statement with its bound values.
struct BoundSql {
    QString sql;
    QList<QVariant> values;
};

// The condition of `sql_seek` for a table and tag: pairs of column and key part.
//   sklkarty / skladklic: `sklad` = the key's first characters (as many as `sklad` is wide),
//                         `klic` = the characters after them (at most as many as `klic` is wide)
//   ucdenik / doklad:     `doklad` = key
//   any other:            the column named like the tag = key
// Key parts lose trailing blanks, as stored texts do. Empty when the tag names no column.
std::vector<std::pair<QString, Value>> seekCondition(const TableDef& table, const Value& key,
                                                     const QString& tag);

// The statements of a table's view on a server dialect.
class ViewDefinition {
public:
    explicit ViewDefinition(const TableDef& table) : table_(table) {}

    const TableDef& table() const { return table_; }
    QString name() const { return table_.viewName(); }
    // `id`, `guid` and every declared column, quoted, in table order.
    QString columnList(const Dialect& dialect) const;
    // The view's order: viewOrder() columns, then `id`.
    QStringList orderColumns() const;
    QString orderBy(const Dialect& dialect) const;
    // The restrictions switched on in `params`, joined by AND; empty when none is on. A
    // restriction on a column the table does not declare is left out.
    BoundSql where(const ServerDialect& dialect, const ViewParameters& params) const;
    // One batch: at most `limit` rows (-1: all) after the row whose order values are `after`
    // (none: from the first row).
    BoundSql select(const ServerDialect& dialect, const ViewParameters& params, int limit,
                    const std::optional<QList<QVariant>>& after = std::nullopt) const;
    // The first row meeting the seek condition (TOP 1 / LIMIT 1).
    // Empty sql when the tag names no column.
    BoundSql seek(const ServerDialect& dialect, const Value& key, const QString& tag) const;

private:
    TableDef table_;
};

class ServerView {
public:
    // A new view of `table` under `alias` (the table's name when empty), cached in `work`.
    static Result<std::shared_ptr<ServerView>> open(std::shared_ptr<Store> work,
                                                    std::shared_ptr<Store> server,
                                                    const TableDef& table,
                                                    const QString& alias = {});
    // Over a view cursor the data set opened already.
    ServerView(std::shared_ptr<Cursor> view, std::shared_ptr<Store> server);

    Cursor& cursor() const { return *view_; }
    std::shared_ptr<Cursor> cursorPtr() const { return view_; }
    const ViewDefinition& definition() const { return definition_; }

    // Re-runs the view's query: its rows are replaced by the first batch of the rows that
    // `params` admit (all rows with a fresh set). Buffered changes are dropped.
    Result<qint64> requery(const ViewParameters& params = {});
    // More rows of the last query wait on the server.
    bool canFetchMore() const { return more_; }
    // Appends the next batch; buffered changes and the position are kept. The rows added.
    Result<qint64> fetchMore();
    // Fetches what is left.
    Result<qint64> fetchAll();
    // FETCH_SIZE_FULL: from now on every query takes all rows at once.
    void setFetchAll(bool all) { fetchAll_ = all; }
    int batchSize() const;

    // `sql_seek` in SQL mode. True when the row exists: the view then holds that row alone,
    // positioned on it. False on a miss or a failure (`lastError()`): the view keeps its rows.
    bool seek(const Value& key, const QString& tag);
    const DbError& lastError() const { return lastError_; }

private:
    const ServerDialect* serverDialect() const;
    enum class Load {
        Replace,         // the result replaces the view's rows (also when it is empty)
        ReplaceIfFound,  // the same, but an empty result leaves the view's rows
        Append,          // the result is appended
    };
    // Runs `query` on the server and puts its rows into the view's cache; the cache changes
    // only once the rows have arrived. The rows added.
    Result<qint64> load(const BoundSql& query, Load mode);

    std::shared_ptr<Cursor> view_;
    std::shared_ptr<Store> server_;
    ViewDefinition definition_;
    ViewParameters params_;
    std::optional<QList<QVariant>> last_;  // order values of the last row fetched
    bool more_ = false;
    bool fetchAll_ = false;
    DbError lastError_;
};

}  // namespace zelvar::knih
