// A Store is one database connection: a QSqlDatabase, its Dialect, prepared statements, and
// the transactions on it (nested levels become savepoints; `Transaction` commits or rolls back
// when its scope ends). SqliteStore (sqlitestore.h) is the embedded store; server mode adds an
// ODBC store in knih/data/server.
//
// For the server-mode helper:
//  - Subclass Store for ODBC; the base class works through QSqlQuery already (prepare, exec,
//    transactions through the Dialect's statements). Override `prepare` only if you need to,
//    and `classify` goes through your Dialect.
//  - Cursors never hold server rows themselves: a server view is a Cursor over a cache table
//    named `viewName()` in the DataSet's local work store (SQLite), filled by your requery code
//    through `Cursor::reload(...)`, which writes changed rows back through the server Store by
//    `guid` with the original values of the changed columns (dialect().nullSafeEqual). So the
//    server Store needs: prepare/exec with bound values, rowsAffected, insert yielding `id`,
//    transactions, and the Dialect. DataSet asks for server stores through setServerStores().
//  - `sql_databasename` (SQL Server database names from `SQLnastaveni`) is yours, in
//    knih/data/server; this layer never builds a connect string.
//  - Values are bound with dialect().toDb(value, column) before they reach a Statement.
#pragma once

#include <QHash>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QString>
#include <QVariant>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

#include "knih/core/value.h"
#include "knih/data/dialect.h"
#include "knih/data/error.h"

namespace zelvar::knih {

// Where a result column comes from, when the engine knows it.
struct ColumnOrigin {
    QString table;
    QString column;
};

// One prepared statement. Markers are positional `?`, bound from 0.
class Statement {
public:
    virtual ~Statement() = default;
    virtual void bind(int position, const QVariant& value) = 0;
    // Runs it; a SELECT is then positioned before its first row.
    virtual bool exec() = 0;
    virtual bool next() = 0;
    virtual QVariant value(int column) const = 0;
    virtual int columnCount() const = 0;
    virtual QString columnName(int column) const = 0;
    virtual std::optional<ColumnOrigin> columnOrigin(int column) const { return std::nullopt; }
    // The engine's own type of a result column (numeric(14,2) -> N 14,2) when it knows it;
    // used to type select results that have no origin column.
    virtual std::optional<ColumnDef> columnDef(int column) const { return std::nullopt; }
    virtual qint64 rowsAffected() const = 0;
    virtual QVariant lastInsertId() const = 0;
    virtual DbError error() const = 0;
    // Ends a SELECT early so the statement can run again (and frees its read lock).
    virtual void finish() = 0;
};

// A statement through Qt's driver. A store whose driver tells more about a failure than
// QSqlQuery::lastError passes a reader of the failed query's error.
class QueryStatement : public Statement {
public:
    using ErrorReader = QSqlError (*)(const QSqlQuery&);
    QueryStatement(QSqlDatabase db, const Dialect& dialect, const QString& sql,
                   ErrorReader reader = nullptr);
    bool prepare();
    void bind(int position, const QVariant& value) override { query_.bindValue(position, value); }
    bool exec() override;
    bool next() override { return query_.next(); }
    QVariant value(int column) const override { return query_.value(column); }
    int columnCount() const override;
    QString columnName(int column) const override;
    qint64 rowsAffected() const override { return query_.numRowsAffected(); }
    QVariant lastInsertId() const override { return query_.lastInsertId(); }
    DbError error() const override { return error_; }
    void finish() override { query_.finish(); }

private:
    DbError failure() const;

    QSqlQuery query_;
    const Dialect& dialect_;
    QString sql_;
    ErrorReader reader_;
    DbError error_;
};

class Store {
public:
    Store(QSqlDatabase database, std::unique_ptr<Dialect> dialect);
    virtual ~Store();
    Store(const Store&) = delete;
    Store& operator=(const Store&) = delete;

    const Dialect& dialect() const { return *dialect_; }
    QSqlDatabase& database() { return db_; }
    bool isOpen() const { return db_.isOpen(); }

    // A new prepared statement; null with `error` set when it does not prepare.
    virtual std::unique_ptr<Statement> prepare(const QString& sql, DbError* error = nullptr);
    // A prepared statement kept for reuse by the row operations (cursors); owned by the store.
    Statement* cached(const QString& sql, DbError* error = nullptr);

    // Runs one statement with values already converted by the dialect; the affected rows.
    Result<qint64> exec(const QString& sql, const QList<QVariant>& values = {});
    // The same with program values converted by their own type (no column known).
    Result<qint64> execValues(const QString& sql, const QList<Value>& values);
    // First column of the first row (null QVariant when no row).
    Result<QVariant> scalar(const QString& sql, const QList<QVariant>& values = {});

    // Transactions. Prefer the Transaction guard below.
    DbError begin();
    DbError commit();
    void rollback();
    int depth() const { return static_cast<int>(levels_.size()); }
    // Runs `undo` when the transaction level open now (or an outer one) rolls back, so objects
    // that took a write as done can restore their state; dropped when the outermost commits.
    // Without an open transaction nothing is registered.
    void onRollback(std::function<void()> undo);

    // Table and column names as the engine has them (lower case); for the schema update.
    virtual QStringList tables();
    virtual QStringList columns(const QString& table);

    // Maps a driver error through the dialect.
    DbError classify(const QSqlError& error, const QString& statement) const {
        return dialect_->classify(error, statement);
    }

protected:
    std::unique_ptr<Statement> prepareQuery(const QString& sql, DbError* error,
                                            QueryStatement::ErrorReader reader);
    // Runs a transaction statement (BEGIN, COMMIT, SAVEPOINT ...).
    virtual DbError execControl(const QString& sql);
    // Drops the cached statements (before the connection closes).
    void dropStatements() { cache_.clear(); }

    QSqlDatabase db_;
    std::unique_ptr<Dialect> dialect_;

private:
    struct Level {
        QString savepoint;  // empty for the outermost
        std::vector<std::function<void()>> undo;
    };
    std::vector<Level> levels_;
    int savepointCounter_ = 0;
    QHash<QString, std::shared_ptr<Statement>> cache_;
    friend class Transaction;
};

// Scope guard: begins (or nests) in the constructor, rolls back in the destructor unless
// commit() succeeded.
//   Transaction t(store);
//   if (!t) return t.error();
//   ... writes ...
//   return t.commit();
class Transaction {
public:
    explicit Transaction(Store& store);
    ~Transaction();
    Transaction(const Transaction&) = delete;
    Transaction& operator=(const Transaction&) = delete;

    explicit operator bool() const { return active_; }
    const DbError& error() const { return error_; }
    DbError commit();
    void rollback();

private:
    Store& store_;
    bool active_ = false;
    DbError error_;
};

// Server stores for SQL mode, installed by the server library at start: the store of the
// system database (kind System) or of company `agenda` (kind Company; empty agenda = the open
// company `gs_firma`). Returns null when there is no connection.
using ServerStoreFactory =
    std::function<std::shared_ptr<Store>(DatabaseKind kind, const QString& agenda)>;
void setServerStores(ServerStoreFactory factory);
std::shared_ptr<Store> serverStore(DatabaseKind kind, const QString& agenda = {});

}  // namespace zelvar::knih
