// The throw-away PostgreSQL server that the test command starts (scripts/pgtest.sh exports
// ZELVAR_PG_*); server-mode tests connect with these settings and skip when the port is unset.
#pragma once

#include <QString>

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

}  // namespace zelvar::knih
