// The embedded store: one SQLite file through Qt's driver, with the Czech collation, the lock
// retries and the journal settings every connection needs. A company's tables of all its
// databases live in one file (Data/<n>/agenda.db), so a document save spanning several of them
// is one transaction; the system database is Data/qvrsys.db, attached to company connections.
//
// Journal: rollback journal with synchronous=FULL by default, which is safe for several
// workstations on a shared folder whose file server honours locks; WAL (faster, but only for a
// data folder on the local disk) when Data/zelvar.cfg says SQLITE_WAL=ON.
//
// Locks: a connection waiting for another's lock tries again for kLockRetries pauses of
// kLockPauseMs (testing the lock every kLockPollMs within a pause, through the injectable
// clock), then the operation fails with "Záznam používá jiný uživatel - Počkejte na uvolnění
// záznamu" (DbError::locked).
#pragma once

#include <QDateTime>
#include <memory>
#include <vector>

#include "knih/data/sqlitedialect.h"
#include "knih/data/store.h"

struct sqlite3;

namespace zelvar::knih {

constexpr int kLockRetries = 5;
constexpr int kLockPauseMs = 600;
constexpr int kLockPollMs = 5;

struct SqliteOptions {
    bool wal = false;       // WAL journal instead of the rollback journal
    bool readOnly = false;  // intrastat, qvrostatni
    bool create = false;    // create the file when it is missing (else NotFound)
};

// SQLITE_WAL=ON in <dataDir>/zelvar.cfg (a line KEY=VALUE, any case).
bool sqliteWalFromConfig(const QString& dataDir);

class SqliteStore : public Store {
public:
    static Result<std::shared_ptr<SqliteStore>> open(const QString& path,
                                                     const SqliteOptions& options = {});
    // A private in-memory database (work store of a DataSet in SQL mode, tests).
    static Result<std::shared_ptr<SqliteStore>> openMemory();
    ~SqliteStore() override;

    sqlite3* handle() const { return handle_; }
    const QString& path() const { return path_; }

    // Attaches another file under `schema` ("qvrsys"); nothing when it does not exist.
    DbError attach(const QString& path, const QString& schema, bool readOnly);
    bool isAttached(const QString& schema) const;

    std::unique_ptr<Statement> prepare(const QString& sql, DbError* error = nullptr) override;
    // Prepares and reports which (table, column) pairs the statement reads.
    std::unique_ptr<Statement> prepareReading(const QString& sql, std::vector<ColumnOrigin>* reads,
                                              DbError* error = nullptr);
    // Runs statements without values (DDL, pragmas).
    DbError execScript(const QString& sql);

    QStringList tables() override;
    QStringList columns(const QString& table) override;

protected:
    DbError execControl(const QString& sql) override;

private:
    SqliteStore(QSqlDatabase db, QString connectionName, QString path);
    DbError setUp(const SqliteOptions& options);
    static int busyHandler(void* self, int count);

    QString connectionName_;
    QString path_;
    sqlite3* handle_ = nullptr;
    QDateTime waitStart_;
    QStringList attached_;
};

}  // namespace zelvar::knih
