/*
 * Runs the data layer over ODBC connections. ServerConnections turns a database kind and company
 * into a database name, then reuses the open store kept under that name or opens a new one from a
 * connect string. Each store owns one uniquely named Qt connection and a dialect chosen by server
 * kind. Statements are prepared with a hook that puts the SQLSTATE and native number into a failed
 * statement's error, for the dialect to classify. Transaction control goes through execControl,
 * which hands begin, commit and rollback to the driver.
 */
#include "knih/data/server/odbcstore.h"

#include <sql.h>
#include <sqlext.h>

#include <QAtomicInt>
#include <QSqlDriver>
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QSqlResult>
#include <QStringList>

#include "knih/core/appstate.h"
#include "knih/data/server/databasename.h"
#include "knih/data/server/postgresdialect.h"
#include "knih/data/server/serverdialect.h"
#include "knih/data/server/tsqldialect.h"

namespace zelvar::knih {

namespace {

// An attribute value of a connect string: in braces (closing braces doubled) when it holds a
// character that would end or open an attribute.
QString attribute(const QString& value, bool alwaysBraced = false) {
    // Outer blanks also call for braces, so that they stay part of the value. For example `a;b}`
    // becomes `{a;b}}}`, while `abc` is returned bare.
    const bool needs = alwaysBraced || value.contains(QLatin1Char(';')) ||
                       value.contains(QLatin1Char('{')) || value.contains(QLatin1Char('}')) ||
                       value.contains(QLatin1Char('=')) || value != value.trimmed();
    if (!needs) return value;
    QString v = value;
    v.replace(QLatin1Char('}'), QStringLiteral("}}"));
    return QLatin1Char('{') + v + QLatin1Char('}');
}

QString newConnectionName() {
    // Qt finds connections by name, and adding a name already in use replaces the older
    // connection. The atomic counter gives each one its own number, starting with zelvar_odbc_1,
    // even when several threads open stores.
    static QAtomicInt counter;
    return QStringLiteral("zelvar_odbc_%1").arg(counter.fetchAndAddRelaxed(1) + 1);
}

// The SQLSTATE and native number of the statement's first diagnostic record, which the driver
// keeps until the next call on the statement.
QString diagnostics(const QSqlQuery& query) {
    const QSqlResult* result = query.result();
    if (!result) return {};
    const QVariant h = result->handle();
    // The variant's type depends on the Qt driver, so it must be known to hold a raw pointer
    // before its data is read as a statement handle.
    if (!h.isValid() || qstrcmp(h.typeName(), "void*") != 0) return {};
    SQLHANDLE handle = *static_cast<const SQLHANDLE*>(h.constData());
    if (!handle) return {};
    SQLCHAR state[SQL_SQLSTATE_SIZE + 1] = {};
    SQLINTEGER native = 0;
    SQLSMALLINT length = 0;
    // Only the state and native number are wanted. A message cut to this small buffer gives
    // SQL_SUCCESS_WITH_INFO, which SQL_SUCCEEDED accepts, and both codes are still filled in.
    SQLCHAR message[8];
    const SQLRETURN r =
        SQLGetDiagRec(SQL_HANDLE_STMT, handle, 1, state, &native, message, sizeof message, &length);
    if (!SQL_SUCCEEDED(r)) return {};
    return formatOdbcErrorCode(QString::fromLatin1(reinterpret_cast<const char*>(state)),
                               static_cast<int>(native));
}

// The error of a failed statement with the ODBC codes in nativeErrorCode.
QSqlError withDiagnostics(const QSqlQuery& query) {
    // The codes travel as one string such as `23505/1`, which ServerDialect::classify splits
    // again. If no diagnostic record can be read, Qt's error is passed on unchanged.
    const QSqlError e = query.lastError();
    const QString code = diagnostics(query);
    if (code.isEmpty()) return e;
    return QSqlError(e.driverText(), e.databaseText(), e.type(), code);
}

QString currentSchema(ServerKind kind) {
    return kind == ServerKind::SqlServer ? QStringLiteral("SCHEMA_NAME()")
                                         : QStringLiteral("current_schema()");
}

}  // namespace

QString odbcConnectString(const OdbcSettings& s, const QString& database) {
    QStringList parts;
    parts << QStringLiteral("DRIVER=") + attribute(s.driver, true);
    if (s.server == ServerKind::SqlServer) {
        // SQL Server takes the port inside the server value, as in `host,1433`, whereas the
        // PostgreSQL driver has a PORT attribute of its own.
        QString server = s.host;
        if (s.port > 0) server += QLatin1Char(',') + QString::number(s.port);
        parts << QStringLiteral("SERVER=") + attribute(server);
    } else {
        parts << QStringLiteral("SERVER=") + attribute(s.host);
        if (s.port > 0) parts << QStringLiteral("PORT=") + QString::number(s.port);
    }
    parts << QStringLiteral("DATABASE=") + attribute(database);
    // psqlodbc's own statement rollback wraps every statement in a savepoint of its own and
    // releases it afterwards, which also releases a savepoint the statement made; the store
    // keeps the transactions itself (a failure rolls back to its savepoint or the whole).
    if (s.server == ServerKind::PostgreSql) parts << QStringLiteral("Protocol=7.4-0");
    // The `trusted` flag counts only for SQL Server; with PostgreSQL the user name is sent
    // whatever the flag says.
    if (s.server == ServerKind::SqlServer && s.trusted) {
        parts << QStringLiteral("Trusted_Connection=yes");
    } else {
        parts << QStringLiteral("UID=") + attribute(s.user);
        if (!s.password.isEmpty()) parts << QStringLiteral("PWD=") + attribute(s.password, true);
    }
    return parts.join(QLatin1Char(';')) + QLatin1Char(';');
}

std::unique_ptr<Dialect> serverDialect(ServerKind kind) {
    if (kind == ServerKind::SqlServer) return std::make_unique<TsqlDialect>();
    return std::make_unique<PostgresDialect>();
}

OdbcStore::OdbcStore(QSqlDatabase db, std::unique_ptr<Dialect> dialect, QString database)
    : Store(std::move(db), std::move(dialect)), database_(std::move(database)) {}

OdbcStore::~OdbcStore() {
    while (depth() > 0) rollback();
    // The order matters: Qt expects no query or QSqlDatabase handle to be left on a connection
    // when it is removed. The statements therefore go first, the name is saved while the handle
    // still knows it, and the member is reset before removeDatabase.
    dropStatements();
    const QString name = db_.connectionName();
    db_.close();
    db_ = QSqlDatabase();
    QSqlDatabase::removeDatabase(name);
}

Result<std::shared_ptr<OdbcStore>> OdbcStore::open(const OdbcSettings& settings,
                                                   const QString& database) {
    const QString name = newConnectionName();
    QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QODBC"), name);
    if (!db.isValid()) {
        QSqlDatabase::removeDatabase(name);
        return DbError{ErrorKind::Connection, errnum::kConnectionLost,
                       QStringLiteral("Ovladač ODBC není k dispozici."), QStringLiteral("QODBC")};
    }
    db.setDatabaseName(odbcConnectString(settings, database));
    // High precision makes the driver return exact numerics as text, which ServerDialect::fromDb
    // parses into a Decimal without passing through a double.
    db.setNumericalPrecisionPolicy(QSql::HighPrecision);
    auto dialect = serverDialect(settings.server);
    if (!db.open()) {
        // The driver's text names the server and database, never the password.
        const QSqlError e = db.lastError();
        // The local handle has to let go of the connection before its name is removed.
        db = QSqlDatabase();
        QSqlDatabase::removeDatabase(name);
        return DbError{ErrorKind::Connection, errnum::kConnectionLost, e.text(),
                       settings.host + QLatin1Char('/') + database};
    }
    // The constructor is private and so out of reach of make_shared, hence the plain new.
    return std::shared_ptr<OdbcStore>(new OdbcStore(db, std::move(dialect), database));
}

std::unique_ptr<Statement> OdbcStore::prepare(const QString& sql, DbError* error) {
    return prepareQuery(sql, error, withDiagnostics);
}

DbError OdbcStore::execControl(const QString& sql) {
    // The outermost transaction is the driver's (auto-commit off until it ends); statements
    // such as BEGIN would be invisible to the ODBC driver's own transaction state.
    const Dialect& d = dialect();
    // Control statements are recognised by equality with the dialect's own strings, so a caller
    // must pass those unchanged. Anything else, such as a savepoint statement, runs as ordinary
    // SQL further down.
    if (sql == d.beginTransaction()) {
        if (db_.transaction()) return {};
        return classify(db_.lastError(), sql);
    }
    if (sql == d.commitTransaction()) {
        if (db_.commit()) return {};
        return classify(db_.lastError(), sql);
    }
    if (sql == d.rollbackTransaction()) {
        if (db_.rollback()) return {};
        return classify(db_.lastError(), sql);
    }
    DbError err;
    auto s = prepare(sql, &err);
    if (!s) return err;
    if (!s->exec()) return s->error();
    s->finish();
    return {};
}

QStringList OdbcStore::tables() {
    // The store keeps no server kind, so it is recovered from the dialect's name; a name other
    // than `tsql` counts as PostgreSQL.
    const ServerKind kind =
        dialect().name() == QLatin1String("tsql") ? ServerKind::SqlServer : ServerKind::PostgreSql;
    QStringList out;
    // information_schema.tables lists views as well as base tables, so both are returned. Names
    // are lowered to match the lower-case names of the declarations, with which updateSchema
    // compares them.
    auto s = prepare(QStringLiteral("SELECT table_name FROM information_schema.tables "
                                    "WHERE table_schema = ") +
                     currentSchema(kind));
    // A failed query gives an empty list, just as an empty schema does.
    if (!s || !s->exec()) return out;
    while (s->next()) out << s->value(0).toString().toLower();
    return out;
}

QStringList OdbcStore::columns(const QString& table) {
    const ServerKind kind =
        dialect().name() == QLatin1String("tsql") ? ServerKind::SqlServer : ServerKind::PostgreSql;
    QStringList out;
    // Both sides of the name comparison are lowered, so the lookup does not depend on the case the
    // server stores. The result follows the order of the columns in the table.
    auto s = prepare(QStringLiteral("SELECT column_name FROM information_schema.columns "
                                    "WHERE table_schema = ") +
                     currentSchema(kind) +
                     QStringLiteral(" AND lower(table_name) = ? ORDER BY ordinal_position"));
    if (!s) return out;
    s->bind(0, table.toLower());
    if (!s->exec()) return out;
    while (s->next()) out << s->value(0).toString().toLower();
    return out;
}

std::shared_ptr<Store> ServerConnections::store(DatabaseKind kind, const QString& agenda) {
    QString name;
    if (kind == DatabaseKind::Company) {
        // gs_firma is read on each call, so after a company switch the same call leads to the new
        // company's database.
        name = sql_databasename(agenda.isEmpty() ? appState().gs_firma : agenda);
    } else {
        name = sql_databasename();
    }
    if (name.isEmpty()) {
        // Without a database name the driver would pick the login's default database.
        lastError_ = DbError{ErrorKind::Connection, errnum::kConnectionLost,
                             QStringLiteral("Není nastaven název databáze SQL serveru."),
                             QStringLiteral("SQLnastaveni")};
        return nullptr;
    }
    if (auto it = stores_.constFind(name); it != stores_.constEnd()) {
        // A store that has been closed is not handed out again: a new connection is opened and
        // takes its place in the map. Callers that still hold the old shared pointer keep the old
        // object alive.
        if (it.value()->isOpen()) return it.value();
    }
    auto opened = OdbcStore::open(settings_, name);
    if (!opened) {
        lastError_ = opened.error();
        return nullptr;
    }
    // lastError() has meaning only after a null result, because returning a kept store above does
    // not clear it.
    lastError_ = {};
    stores_.insert(name, opened.value());
    return opened.value();
}

void ServerConnections::install(std::shared_ptr<ServerConnections> connections) {
    if (!connections) {
        setServerStores({});
        return;
    }
    // The captured shared pointer keeps the connections object alive as long as the installed
    // function exists. Installing null puts an empty function in its place.
    setServerStores([connections](DatabaseKind kind, const QString& agenda) {
        return connections->store(kind, agenda);
    });
}

}  // namespace zelvar::knih
