// Two programs asking for the lock of one company at the same moment: exactly one gets it,
// the other is refused. With the system file and on the server; runs alone (SERIAL).
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QProcess>
#include <QRandomGenerator>
#include <QThread>

#include "admin/users/stationservice.h"
#include "knih/data/schemaupdate.h"
#include "knih/data/server/odbcstore.h"
#include "pgserver.h"
#include "usersfixture.h"

namespace zelvar::testing {
namespace {

class StationRace : public UsersTest {
protected:
    void TearDown() override {
        setServerStores({});
        if (server) {
            while (server->depth() > 0) server->rollback();
            EXPECT_TRUE(
                server->exec(QStringLiteral("DROP SCHEMA ") + schema + QStringLiteral(" CASCADE")));
        }
    }

    // Eight rounds of two processes; `schema` empty: the system file.
    void race() {
        const QStringList loserTexts{admin::kTextFirmaSpustena,  admin::kTextProgramSpusten,
                                     admin::kTextProgramZamcen,  admin::kTextFirmaZamcena,
                                     admin::kTextAgendaSpustena, admin::kTextAgendaZamcena};
        for (int round = 0; round < 8; ++round) {
            SCOPED_TRACE(round);
            QFile::remove(fakes.path("go"));
            // Both registered and running nowhere.
            ASSERT_TRUE(admin::registerStation("PC-A"));
            ASSERT_TRUE(admin::registerStation("PC-B"));
            EXPECT_FALSE(admin::stanicetest("end", "PC-A"));
            EXPECT_FALSE(admin::stanicetest("end", "PC-B"));

            QProcess a, b;
            // B asks for the company lock too, or for the program lock in odd rounds.
            QStringList aArgs{fakes.programDir(), "setzamek", "PC-A", "2"};
            QStringList bArgs{fakes.programDir(), "setzamek", "PC-B", round % 2 ? "0" : "2"};
            if (!schema.isEmpty()) {
                aArgs << schema;
                bArgs << schema;
            }
            a.start(QStringLiteral(ZELVAR_STATION_RACE), aArgs);
            b.start(QStringLiteral(ZELVAR_STATION_RACE), bArgs);
            ASSERT_TRUE(a.waitForStarted());
            ASSERT_TRUE(b.waitForStarted());
            QThread::msleep(schema.isEmpty() ? 150 : 600);
            fakes.writeFile(QStringLiteral("go"), "1");
            ASSERT_TRUE(a.waitForFinished(20000));
            ASSERT_TRUE(b.waitForFinished(20000));
            const QString ra = QString::fromUtf8(a.readAllStandardOutput()).trimmed();
            const QString rb = QString::fromUtf8(b.readAllStandardOutput()).trimmed();
            EXPECT_EQ(int(ra == QLatin1String("WON")) + int(rb == QLatin1String("WON")), 1)
                << ra.toStdString() << " / " << rb.toStdString();
            const QString loser = ra == QLatin1String("WON") ? rb : ra;
            EXPECT_TRUE(loserTexts.contains(loser)) << loser.toStdString();
        }
    }

    std::shared_ptr<OdbcStore> server;
    QString schema;
};

TEST_F(StationRace, ExactlyOneOfTwoProcessesGetsTheLockInTheSystemFile) { race(); }

TEST_F(StationRace, ExactlyOneOfTwoProcessesGetsTheLockOnTheServer) {
    if (qEnvironmentVariableIsEmpty("ZELVAR_PG_PORT"))
        GTEST_SKIP() << "ZELVAR_PG_PORT is not set: no PostgreSQL server for the server-mode "
                        "tests (eval \"$(scripts/pgtest.sh start)\" starts one)";
    auto s = OdbcStore::open(pgSettings(), qEnvironmentVariable("ZELVAR_PG_DB"));
    ASSERT_TRUE(s) << s.error().message.toStdString();
    server = s.value();
    schema = QStringLiteral("race%1_%2")
                 .arg(QCoreApplication::applicationPid())
                 .arg(QRandomGenerator::global()->bounded(1000000));
    ASSERT_TRUE(server->exec(QStringLiteral("CREATE SCHEMA ") + schema));
    ASSERT_TRUE(server->exec(QStringLiteral("SET search_path TO ") + schema));
    ASSERT_FALSE(updateSchema(*server, {appSchema().find(QStringLiteral("stanice"))}));
    appState().g_sqlverze = true;
    appState().g_sqlmindate = QDate(1900, 1, 1);
    setServerStores(
        [this](DatabaseKind, const QString&) -> std::shared_ptr<Store> { return server; });
    race();
}

}  // namespace
}  // namespace zelvar::testing
