// The workstation gate in SQL mode against the PostgreSQL server of the test command: the
// agenda texts, the lock taken with the table locked, a missing row written. Each test works
// in a schema of its own, dropped at its end; without ZELVAR_PG_PORT the tests skip.
#include <gtest/gtest.h>

#include <QCoreApplication>

#include "admin/users/stationservice.h"
#include "admin/users/stationtables.h"
#include "fakes.h"
#include "knih/data/schemaupdate.h"
#include "knih/data/server/odbcstore.h"
#include "pgserver.h"

namespace zelvar::testing {
namespace {

class SqlModeStations : public ::testing::Test {
protected:
    void SetUp() override {
        if (!pgConfigured()) GTEST_SKIP() << kNoPgServer;
        if (!appSchema().find(QStringLiteral("stanice"))) admin::declareStationTables(appSchema());
        // open() hands back an error text, so an empty string is the success case.
        const QString failed =
            pg.open(QStringLiteral("sta"), {appSchema().find(QStringLiteral("stanice"))});
        ASSERT_TRUE(failed.isEmpty()) << failed.toStdString();
        server = pg.server;
        pg.serveAll();
    }
    // googletest calls TearDown after a skipped or failed SetUp too, so pg.close() is also reached
    // when pg.open() never ran.
    void TearDown() override {
        pg.close();
        admin::releaseLivenessMark();
    }
    static admin::StationOutcome run(const char* action, const char* station, const char* company) {
        return admin::StationGate(QString::fromLatin1(action), QString::fromLatin1(station),
                                  QString::fromLatin1(company), false)
            .attempt();
    }

    // Members are destroyed in reverse order: the store handle and the schema go before the fakes.
    // The shared pointer keeps its store alive past pg.close(), until the fixture itself is gone.
    ScopedFakes fakes;
    PgTestSchema pg;
    std::shared_ptr<OdbcStore> server;
};

TEST_F(SqlModeStations, AgendaTextsAndLocks) {
    ASSERT_FALSE(run("start", "PC-A", "2").refusal);  // no row yet: written
    ASSERT_FALSE(run("start", "PC-B", "2").refusal);
    auto refused = run("setzamek", "PC-A", "2");
    ASSERT_TRUE(refused.refusal);
    EXPECT_EQ(refused.refusal->reason, admin::kTextAgendaSpustena);
    EXPECT_EQ(refused.refusal->blocker, QStringLiteral("PC-B"));

    // A second start moves PC-B from company 2 to 3 with no "end" between, which frees company 2
    // for PC-A's lock.
    ASSERT_FALSE(run("start", "PC-B", "3").refusal);
    ASSERT_FALSE(run("setzamek", "PC-A", "2").refusal);
    refused = run("start", "PC-B", "2");
    ASSERT_TRUE(refused.refusal);
    EXPECT_EQ(refused.refusal->reason, admin::kTextAgendaZamcena);
    // The lock covers company 2 alone, so the station just refused there still gets into 3.
    EXPECT_FALSE(run("start", "PC-B", "3").refusal);

    // "end" is asked without a company: it sets firma back to 0, empties zamek and stamps dat_end,
    // but the row itself stays, hence two rows below.
    EXPECT_FALSE(run("end", "PC-A", "").refusal);
    const admin::StationList list = admin::readStations();
    ASSERT_FALSE(list.error) << list.error.detail.toStdString();
    ASSERT_EQ(list.rows.size(), 2);
    EXPECT_EQ(list.rows[0].jmeno, QStringLiteral("PC-A"));
    EXPECT_EQ(list.rows[0].firma, 0);
    EXPECT_EQ(list.rows[0].zamek, QString());
    EXPECT_EQ(list.rows[0].dat_end, fakes.clock->current);
    EXPECT_EQ(list.rows[1].firma, 3);
}

TEST_F(SqlModeStations, AFailingQueryRefuses) {
    // A missing table is not a missing row: nothing can be written in its place, so the lock is
    // refused, while "end" still goes through.
    ASSERT_TRUE(server->exec(QStringLiteral("DROP TABLE stanice")));
    const auto out = run("setzamek", "PC-A", "2");
    ASSERT_TRUE(out.refusal);
    EXPECT_EQ(out.refusal->reason, admin::kTextStatusFailed);
    EXPECT_FALSE(run("end", "PC-A", "").refusal);
}

}  // namespace
}  // namespace zelvar::testing
