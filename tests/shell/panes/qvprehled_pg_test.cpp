// The overview's aggregate queries and the API settings' query on a real PostgreSQL server in
// SQL mode (scripts/pgtest.sh starts one); each test works in a schema of its own.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QFile>
#include <QRandomGenerator>

#include "fakes.h"
#include "knih/core/guid.h"
#include "knih/data/dataset.h"
#include "knih/data/server/odbcstore.h"
#include "knih/records/parametrystore.h"
#include "knih/secrets/secretstore.h"
#include "overviewfixture.h"
#include "pgserver.h"
#include "shell/panes/apidefinice.h"
#include "shell/panes/qvprehled.h"

namespace zelvar::shell::panes {
namespace {

using knih::Date;
using knih::Decimal;
using knih::Value;

// Fixture that runs the panes' queries through one server connection. SetUp opens it, creates the
// schema and points the server stores at it; TearDown detaches the stores and drops the schema.
// Without ZELVAR_PG_PORT the tests are skipped.
class PanesOnPostgres : public ::testing::Test {
protected:
    void SetUp() override {
        if (qEnvironmentVariableIsEmpty("ZELVAR_PG_PORT"))
            GTEST_SKIP() << "ZELVAR_PG_PORT is not set: no PostgreSQL server for the "
                            "server-mode tests (eval \"$(scripts/pgtest.sh start)\" starts one)";
        // Both declarations come before the table loop below, which looks each name up in
        // appSchema() and dereferences the result at once.
        declareFixtureTables();
        knih::declareRecordsTables(knih::appSchema());
        knih::AppState& st = knih::appState();
        st.g_sqlverze = true;
        st.g_sqlmindate = QDate(1900, 1, 1);
        st.g_typuc = QStringLiteral("P");
        st.g_localappdatapath = fakes.path(QStringLiteral("local"));
        auto s = knih::OdbcStore::open(knih::pgSettings(), qEnvironmentVariable("ZELVAR_PG_DB"));
        ASSERT_TRUE(s) << s.error().message.toStdString();
        server = s.value();
        // Process id and random number, as in p4711_52, keep test processes sharing a server out
        // of each other's tables; the leading letter makes the name valid without quotes.
        schema = QStringLiteral("p%1_%2")
                     .arg(QCoreApplication::applicationPid())
                     .arg(QRandomGenerator::global()->bounded(1000000));
        ASSERT_TRUE(server->exec(QStringLiteral("CREATE SCHEMA ") + schema).ok());
        // search_path belongs to the session, so the unqualified table names resolve to this
        // schema on this connection. That is why the store factory below hands out the same one.
        ASSERT_TRUE(server->exec(QStringLiteral("SET search_path TO ") + schema).ok());
        for (const char* name : {"fakvyst", "fakvuhra", "sezbank", "banka", "ucdenik", "ukoly",
                                 "dankalendar", "parametry"})
            for (const QString& sql :
                 server->dialect().createTable(*knih::appSchema().find(QString::fromLatin1(name))))
                ASSERT_TRUE(server->exec(sql).ok()) << sql.toStdString();
        // Whatever database kind or name is asked for, the caller gets the fixture's connection.
        // The lambda holds this, so TearDown has to replace it before the fixture is gone.
        knih::setServerStores(
            [this](knih::DatabaseKind, const QString&) -> std::shared_ptr<knih::Store> {
                return server;
            });
        // The overview needs its page template in the Data folder of the fakes; without it run()
        // returns with written false.
        QFile t(QStringLiteral(ZELVAR_PANES_TEMPLATE));
        ASSERT_TRUE(t.open(QIODevice::ReadOnly));
        fakes.writeFile(QStringLiteral("Data/InitOst/přehled.htm"), t.readAll());
    }
    // googletest calls TearDown after a skip or a failed assertion in SetUp too, hence the test
    // for a null server. Open transactions are rolled back first, because PostgreSQL refuses
    // further commands in a failed one and an uncommitted DROP would be lost.
    void TearDown() override {
        knih::setServerStores({});
        if (server) {
            while (server->depth() > 0) server->rollback();
            EXPECT_TRUE(
                server->exec(QStringLiteral("DROP SCHEMA ") + schema + QStringLiteral(" CASCADE"))
                    .ok());
        }
    }
    // Adds the GUID column itself, then builds names and values in step, since they are matched by
    // position. The dialect converts each value with its column's definition. A failed assertion
    // ends only this helper, not the calling test.
    void insert(const QString& table, const QList<std::pair<QString, Value>>& fields) {
        const knih::TableDef& t = *knih::appSchema().find(table);
        QStringList cols{knih::kGuidColumn};
        QList<QVariant> values{knih::generateGuid()};
        for (const auto& [name, value] : fields) {
            cols << name;
            values << server->dialect().toDb(value, t.findColumn(name));
        }
        const auto r = server->exec(server->dialect().insert(t, cols), values);
        ASSERT_TRUE(r.ok()) << r.error().detail.toStdString();
    }
    // The date of the fake clock, not the machine's, so rows placed relative to it keep their
    // distance from the overview's own today.
    QDate today() const { return fakes.clock->current.date(); }

    testing::ScopedFakes fakes;
    std::shared_ptr<knih::OdbcStore> server;
    QString schema;
};

// FV1 is marked as paid in full, yet its payment is dated tomorrow, so 1000 is still outstanding,
// and overdue since it was due yesterday. The bank shows 100 + 0.50 = 100.50; the 700 entry counts
// as revenue through 602000 in ducet.
TEST_F(PanesOnPostgres, OverviewFiguresOnTheServer) {
    insert(QStringLiteral("fakvyst"), {{"doklad", QStringLiteral("FV1")},
                                       {"druh", QStringLiteral("F")},
                                       {"dat_vyst", Date(today())},
                                       {"dat_splat", Date(today().addDays(-1))},
                                       {"celkem", Decimal(1000)},
                                       {"uhrazeno", Decimal(1000)}});
    insert(QStringLiteral("fakvuhra"), {{"symbol", QStringLiteral("FV1")},
                                        {"cena", Decimal(1000)},
                                        {"dat_uhrady", Date(today().addDays(1))}});
    insert(
        QStringLiteral("sezbank"),
        {{"cislo", Decimal(1)}, {"nazev", QStringLiteral("Hlavní")}, {"pocatstav", Decimal(100)}});
    insert(QStringLiteral("banka"),
           {{"banka", Decimal(1)}, {"celkem", Decimal::fromString("0.5")}});
    insert(QStringLiteral("ucdenik"), {{"mucet", QStringLiteral("311000")},
                                       {"ducet", QStringLiteral("602000")},
                                       {"cena", Decimal(700)},
                                       {"dat_zapisu", Date(today())}});
    insert(QStringLiteral("ukoly"), {{"stav", QStringLiteral("N")},
                                     {"zahajeni", Date(today())},
                                     {"predmet", QStringLiteral("<b>úkol</b>")}});
    insert(QStringLiteral("dankalendar"),
           {{"datum", Date(today().addDays(14))}, {"nazev", QStringLiteral("DPH")}});
    OverviewSources sources;
    // Nothing is restricted: every agenda is visible, no book limit applies and puparametr returns
    // the default it is given.
    sources.canSee = [](const QString&) { return true; };
    sources.bookLimit = [](const QString&) { return std::optional<Decimal>(); };
    sources.identity = [] { return CompanyIdentity{}; };
    sources.puparametr = [](const QString&, const QString& d) { return d; };
    knih::DataSet set;
    Qvprehled q(set, sources);
    OverviewRequest r;
    r.station = QStringLiteral("PC01");
    const OverviewResult page = q.run(r);
    ASSERT_TRUE(page.written);
    EXPECT_TRUE(
        page.html.contains(QStringLiteral("<b>Pohledávky</b> k dnešnímu dni <b>1 000,00 Kč</b>, z "
                                          "toho po splatnosti <b>1 000,00 Kč</b>")));
    EXPECT_TRUE(page.html.contains(QStringLiteral("<b>Stav bankovních účtů</b> <b>100,50 Kč</b>")));
    EXPECT_TRUE(page.html.contains(QStringLiteral("<b>Výnosy</b> dnes <b>700,00 Kč</b>")));
    EXPECT_TRUE(page.html.contains(QStringLiteral("&lt;b&gt;úkol&lt;/b&gt;")));
    EXPECT_TRUE(page.html.contains(QStringLiteral(" DPH</b>")));
}

// The station is passed with trailing spaces and still finds the PC01 row. The APIWFLOW row
// belongs to PC02, so Wflow stays empty for PC01.
TEST_F(PanesOnPostgres, ApiSettingsOnTheServer) {
    // The row stores the sealed text; the checks below get the plain one back through reveal().
    const QString secret = knih::SecretStore::instance().seal(QStringLiteral("heslo1"));
    insert(QStringLiteral("parametry"),
           {{"username", QStringLiteral("PC01")},
            {"modul", QStringLiteral("APIREDQUE")},
            {"parameters", QStringLiteral("<p><aktivace>2</aktivace><uzivatel>u1</uzivatel>"
                                          "<heslo>%1</heslo></p>")
                               .arg(secret)}});
    insert(QStringLiteral("parametry"),
           {{"username", QStringLiteral("PC02")},
            {"modul", QStringLiteral("APIWFLOW")},
            {"parameters", QStringLiteral("<p><aktivace>2</aktivace></p>")}});
    knih::DataSet set;
    const ApiSettings api = apidefinice(set, QStringLiteral("PC01           "));
    EXPECT_TRUE(api.WorkFlow);
    ASSERT_TRUE(api.Redque);
    EXPECT_EQ(api.Redque->Uzivatel, QStringLiteral("u1"));
    EXPECT_EQ(api.Redque->Heslo.reveal(), QStringLiteral("heslo1"));
    EXPECT_FALSE(api.Wflow);
}

}  // namespace
}  // namespace zelvar::shell::panes
