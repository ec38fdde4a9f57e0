// The server store: one ODBC connection through Qt's QODBC driver to a SQL Server or PostgreSQL
// database, with its dialect. Transactions go through the driver (auto-commit off and on
// again), savepoints through the dialect's statements; failed statements carry the ODBC
// SQLSTATE and native error number to the dialect, which maps them to DbError.
//
// `ServerConnections` hands out the stores of SQL mode: the system database and one database
// per company, named by `sql_databasename`, so another company's store is a connection of its
// own to its own database (no connect string is ever rewritten).
#pragma once

#include <QMap>
#include <QString>
#include <memory>

#include "knih/data/store.h"

namespace zelvar::knih {

enum class ServerKind { SqlServer, PostgreSql };

// How to reach the server. The password lives only in memory; it goes into the connect string
// handed to the driver and nowhere else (no log, no message, no stored definition).
struct OdbcSettings {
    ServerKind server = ServerKind::SqlServer;
    QString driver;  // ODBC driver name ("ODBC Driver 18 for SQL Server") or the library path
    QString host;    // server name; SQL Server: also "name\instance"
    int port = 0;    // 0 = the driver's default
    QString user;    // empty with `trusted`
    QString password;
    bool trusted = false;  // SQL Server: Windows authentication
};

// DSN-less connect string for `database`. Values that need it are enclosed in braces, so no
// value can add an attribute of its own.
QString odbcConnectString(const OdbcSettings& settings, const QString& database);

class OdbcStore : public Store {
public:
    // Opens a connection to `database`; the error (kind Connection) when the driver refuses.
    static Result<std::shared_ptr<OdbcStore>> open(const OdbcSettings& settings,
                                                   const QString& database);
    ~OdbcStore() override;

    const QString& databaseName() const { return database_; }

    std::unique_ptr<Statement> prepare(const QString& sql, DbError* error = nullptr) override;
    // Tables and columns of the connection's current schema, lower case.
    QStringList tables() override;
    QStringList columns(const QString& table) override;

protected:
    DbError execControl(const QString& sql) override;

private:
    OdbcStore(QSqlDatabase db, std::unique_ptr<Dialect> dialect, QString database);
    QString database_;
};

// The dialect of a server kind.
std::unique_ptr<Dialect> serverDialect(ServerKind kind);

// Stores of SQL mode, one connection per database, opened on first use and kept.
class ServerConnections {
public:
    explicit ServerConnections(OdbcSettings settings) : settings_(std::move(settings)) {}

    // System kinds (qvrsys, intrastat, qvrostatni) share the system database; a company
    // store reads company `agenda` (empty: the open company `gs_firma`). Null when the
    // connection cannot be opened; `lastError()` then tells why.
    std::shared_ptr<Store> store(DatabaseKind kind, const QString& agenda = {});
    const DbError& lastError() const { return lastError_; }
    // Closes every connection (a company switch or the end of SQL mode).
    void disconnect() { stores_.clear(); }

    // Installs this object as the data layer's source of server stores.
    static void install(std::shared_ptr<ServerConnections> connections);

private:
    OdbcSettings settings_;
    QMap<QString, std::shared_ptr<Store>> stores_;  // by database name
    DbError lastError_;
};

}  // namespace zelvar::knih
