// Two programs asking for the lock of one company at the same moment: exactly one gets it,
// the other is refused. With the system file and on the server; runs alone (SERIAL).
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QProcess>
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
    void TearDown() override { pg.close(); }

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

    PgTestSchema pg;
    QString schema;
};

TEST_F(StationRace, ExactlyOneOfTwoProcessesGetsTheLockInTheSystemFile) { race(); }

TEST_F(StationRace, ExactlyOneOfTwoProcessesGetsTheLockOnTheServer) {
    if (!pgConfigured()) GTEST_SKIP() << kNoPgServer;
    const QString failed = pg.open(QStringLiteral("race"), {appSchema().find(QStringLiteral("stanice"))});
    ASSERT_TRUE(failed.isEmpty()) << failed.toStdString();
    schema = pg.schema;
    pg.serveAll();
    race();
}

}  // namespace
}  // namespace zelvar::testing
