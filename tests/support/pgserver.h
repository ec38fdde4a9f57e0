// The throw-away PostgreSQL server that the test command starts (scripts/pgtest.sh exports
// ZELVAR_PG_*); server-mode tests connect with these settings and skip when the port is unset.
//
//   PgTestSchema pg;
//   if (!pgConfigured()) GTEST_SKIP() << kNoPgServer;
//   const QString failed = pg.open("acc", {appSchema().find("pristupy")});
//   ASSERT_TRUE(failed.isEmpty()) << failed.toStdString();
//   pg.serveAll();          // SQL mode: every server store the program asks for is this one
#pragma once

#include <QCoreApplication>
#include <QDate>
#include <QRandomGenerator>
#include <QString>
#include <memory>
#include <vector>

#include "knih/core/appstate.h"
#include "knih/data/schemaupdate.h"
#include "knih/data/server/odbcstore.h"

namespace zelvar::knih {

inline OdbcSettings pgSettings() {
    OdbcSettings s;
    s.server = ServerKind::PostgreSql;
    s.driver = qEnvironmentVariable("ZELVAR_PG_ODBC_DRIVER");
    s.host = qEnvironmentVariable("ZELVAR_PG_HOST", QStringLiteral("127.0.0.1"));
    s.port = qEnvironmentVariable("ZELVAR_PG_PORT").toInt();
    s.user = qEnvironmentVariable("ZELVAR_PG_USER");
    return s;
}

inline bool pgConfigured() { return !qEnvironmentVariableIsEmpty("ZELVAR_PG_PORT"); }
inline constexpr const char* kNoPgServer =
    "ZELVAR_PG_PORT is not set: no PostgreSQL server for the server-mode tests "
    "(eval \"$(scripts/pgtest.sh start)\" starts one)";

// One test's own schema on the test server: a unique name from `prefix`, made the connection's
// search path, holding the given tables; dropped with everything in it when the object goes,
// and the program back in local mode when it was served.
class PgTestSchema {
public:
    PgTestSchema() = default;
    PgTestSchema(const PgTestSchema&) = delete;
    PgTestSchema& operator=(const PgTestSchema&) = delete;
    ~PgTestSchema() { close(); }

    // Empty when the schema is ready, else why it is not.
    QString open(const QString& prefix, const std::vector<const TableDef*>& tables = {}) {
        auto s = OdbcStore::open(pgSettings(), qEnvironmentVariable("ZELVAR_PG_DB"));
        if (!s) return s.error().message;
        server = s.value();
        schema = prefix + QStringLiteral("%1_%2")
                              .arg(QCoreApplication::applicationPid())
                              .arg(QRandomGenerator::global()->bounded(1000000));
        if (!server->exec(QStringLiteral("CREATE SCHEMA ") + schema) ||
            !server->exec(QStringLiteral("SET search_path TO ") + schema)) {
            server.reset();
            return QStringLiteral("CREATE SCHEMA ") + schema;
        }
        if (DbError e = updateSchema(*server, tables)) return e.message + u' ' + e.detail;
        return {};
    }

    // A second connection into the same schema, as another workstation has one; null (with
    // the reason in `failed`) when it cannot be opened.
    std::shared_ptr<OdbcStore> another(QString* failed = nullptr) const {
        auto s = OdbcStore::open(pgSettings(), qEnvironmentVariable("ZELVAR_PG_DB"));
        if (!s || !s.value()->exec(QStringLiteral("SET search_path TO ") + schema)) {
            if (failed) *failed = s ? QStringLiteral("SET search_path") : s.error().message;
            return nullptr;
        }
        return s.value();
    }

    // SQL mode over this schema.
    void serveAll() {
        appState().g_sqlverze = true;
        appState().g_sqlmindate = QDate(1900, 1, 1);
        std::shared_ptr<OdbcStore> s = server;
        setServerStores([s](DatabaseKind, const QString&) -> std::shared_ptr<Store> { return s; });
        served_ = true;
    }

    void close() {
        if (served_) {
            setServerStores({});
            appState().g_sqlverze = false;
            served_ = false;
        }
        if (!server) return;
        while (server->depth() > 0) server->rollback();
        server->exec(QStringLiteral("DROP SCHEMA ") + schema + QStringLiteral(" CASCADE"));
        server.reset();
    }

    std::shared_ptr<OdbcStore> server;
    QString schema;

private:
    bool served_ = false;
};

}  // namespace zelvar::knih
