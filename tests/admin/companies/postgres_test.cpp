// The company register in SQL mode against the PostgreSQL server of the test command: the
// register is a table of the system database reached through views; a new company is marked
// for its database to be built at the first opening, a copy and a deletion ask the SQL setup
// to copy or drop the company database. Each test in a schema of its own; skipped when
// ZELVAR_PG_PORT is not set.
#include <QCoreApplication>
#include <QRandomGenerator>

#include "admin/companies/firmyelogic.h"
#include "admin/companies/firmylogic.h"
#include "fakehooks.h"
#include "fixture.h"
#include "knih/core/guid.h"
#include "knih/data/server/odbcstore.h"
#include "pgserver.h"

namespace zelvar::testing {
namespace {

using namespace zelvar::admin;

// Holds two connections: mine is the one the program works through, theirs stands for another
// workstation and sees only what mine has committed.
class CompaniesOnPostgres : public CompaniesTest {
protected:
    void SetUp() override {
        // The skip leaves SetUp before anything is created. GoogleTest still runs TearDown, which
        // therefore has to cope with an empty mine.
        if (qEnvironmentVariableIsEmpty("ZELVAR_PG_PORT"))
            GTEST_SKIP() << "ZELVAR_PG_PORT is not set: no PostgreSQL server for the "
                            "server-mode tests (eval \"$(scripts/pgtest.sh start)\" starts one)";
        CompaniesTest::SetUp();
        // Process number and random number keep parallel runs apart; process 4242 with 17 gives
        // f4242_17.
        schema = QStringLiteral("f%1_%2")
                     .arg(QCoreApplication::applicationPid())
                     .arg(QRandomGenerator::global()->bounded(1000000));
        // This connection goes first because it creates the schema that the other one merely
        // selects.
        mine = connect(true);
        theirs = connect(false);
        ASSERT_TRUE(mine && theirs);
        ASSERT_FALSE(updateSchema(*mine, {appSchema().find(QStringLiteral("firmy"))}));
        // The same connection is handed out whatever database is asked for, so all tables are
        // looked for in the one test schema. The base SetUp has already made its local databases
        // by now, and SQL mode goes on only after this.
        setServerStores([this](DatabaseKind, const QString&) { return mine; });
        appState().g_sqlverze = true;
        appState().g_sqlmindate = QDate(1900, 1, 1);
        for (const auto& [cislo, nazev] :
             std::vector<std::pair<int, const char*>>{{1, "ZELVAR"}, {2, "Agro"}, {5, "Pět"}})
            insert(cislo, QString::fromUtf8(nazev));
    }
    void TearDown() override {
        // The lambda holds a pointer to this fixture, so it must go before the object does. Open
        // transactions are then rolled back level by level, so that the schema is not dropped
        // inside one that never commits.
        setServerStores({});
        appState().g_sqlverze = false;
        if (!mine) return;
        while (mine->depth() > 0) mine->rollback();
        EXPECT_TRUE(mine->exec(QStringLiteral("DROP SCHEMA ") + schema + " CASCADE"));
    }

    // Returns null on failure after recording it; an ASSERT is not possible in a function that
    // returns a value, so SetUp checks both pointers. The search path lets table names without a
    // schema find the test's own tables.
    std::shared_ptr<Store> connect(bool create) {
        auto c = OdbcStore::open(pgSettings(), qEnvironmentVariable("ZELVAR_PG_DB"));
        EXPECT_TRUE(c) << c.error().message.toStdString();
        if (!c) return nullptr;
        if (create) EXPECT_TRUE(c.value()->exec(QStringLiteral("CREATE SCHEMA ") + schema));
        EXPECT_TRUE(c.value()->exec(QStringLiteral("SET search_path TO ") + schema));
        return c.value();
    }
    // Puts the row into the table directly, past the register under test, with a GUID of its own
    // and the number converted to the form its column stores.
    void insert(int cislo, const QString& nazev) {
        const TableDef* t = appSchema().find(QStringLiteral("firmy"));
        auto r = mine->exec(
            mine->dialect().insert(*t, {kGuidColumn, QStringLiteral("cislo"),
                                        QStringLiteral("nazev"), QStringLiteral("typuc")}),
            {generateGuid(),
             mine->dialect().toDb(Value(Decimal(cislo)), t->findColumn(QStringLiteral("cislo"))),
             nazev, QStringLiteral("J")});
        ASSERT_TRUE(r) << r.error().message.toStdString();
    }
    // Asks through the other connection, so an uncommitted change does not show. Padding spaces
    // are trimmed, and a failed query is recorded and gives an empty string.
    QString scalar(const QString& sql) {
        auto v = theirs->scalar(sql);
        EXPECT_TRUE(v) << v.error().message.toStdString();
        return v ? v.value().toString().trimmed() : QString();
    }

    QString schema;
    std::shared_ptr<Store> mine, theirs;
    FakeCompanyHooks hooks;
};

TEST_F(CompaniesOnPostgres, RegisterAndSwitchThroughTheServer) {
    CompanyRegister reg;
    FirmyLogic logic(reg, FirmyMode::Select, hooks);
    const auto shown = logic.shownRows({});
    ASSERT_EQ(shown.size(), 3u);
    EXPECT_EQ(shown[2].nazev, QStringLiteral("Pět"));
    // The list is ordered by number, so index 1 is company 2.
    EXPECT_EQ(logic.vybrat(shown[1].id), Choice::Switched);
    EXPECT_EQ(appState().gs_firma, QStringLiteral("2"));
    EXPECT_FALSE(logic.obnovaOffered());
}

TEST_F(CompaniesOnPostgres, FlagsAreWrittenColumnByColumn) {
    CompanyRegister reg;
    FirmyLogic logic(reg, FirmyMode::Select, hooks);
    const auto shown = logic.shownRows({});
    // The other workstation renames company 5 after the list was read. Setting the flags must
    // write only the flag column; writing back whole rows would restore the old name "Pět".
    ASSERT_TRUE(theirs->exec(QStringLiteral("UPDATE firmy SET nazev = 'Jinak' WHERE cislo = 5")));
    fakes.messages->answers = {Answer::Yes};
    EXPECT_EQ(logic.nastavitZalohovani(shown, true), 3);
    EXPECT_EQ(scalar(QStringLiteral("SELECT COUNT(*) FROM firmy WHERE zalohovat")),
              QStringLiteral("3"));
    EXPECT_EQ(scalar(QStringLiteral("SELECT nazev FROM firmy WHERE cislo = 5")),
              QStringLiteral("Jinak"));
}

TEST_F(CompaniesOnPostgres, NewCompanyIsMarkedForItsDatabaseAndCopyAndDeleteAskTheSetup) {
    CompanyRegister reg;
    {
        FirmyeLogic e(reg, FirmyeAction::New, 0, hooks);
        ASSERT_FALSE(e.open(reg.find(1)->id));
        // Opened from company 1, the form offers 3, because 2 is taken.
        EXPECT_EQ(e.cislo, 3);
        e.nazev = QStringLiteral("Nová");
        ASSERT_TRUE(e.ulozit());
    }
    EXPECT_EQ(scalar(QStringLiteral("SELECT lblupdate FROM firmy WHERE cislo = 3")),
              QStringLiteral("1"));
    EXPECT_TRUE(exists(QStringLiteral("Data/3/LblPuvykazy_PlnyRozsah_2018")));
    // A file in the folder of company 5 shows that a copy brings the folder's contents along,
    // besides asking for the database.
    touch(QStringLiteral("Data/5/uzivatel.mem"), "x");
    {
        FirmyeLogic e(reg, FirmyeAction::Cop, 0, hooks);
        ASSERT_FALSE(e.open(reg.find(5)->id));
        ASSERT_TRUE(e.ulozit());
    }
    // The copy of company 5 gets number 6, although 4 is free as well. The fake only records the
    // request, so no database is really copied here.
    EXPECT_TRUE(hooks.calls.contains(QStringLiteral("sql COPY_DATABASE_AGENDA5_TO_AGENDA6")));
    EXPECT_TRUE(exists(QStringLiteral("Data/6/uzivatel.mem")));
    // Two answers for the deletion. After it the drop has been requested, and both the register
    // row and the folder are gone.
    fakes.messages->answers = {Answer::Yes, Answer::Yes};
    EXPECT_TRUE(vymazatFirmu(reg, reg.find(6)->id, hooks));
    EXPECT_TRUE(hooks.calls.contains(QStringLiteral("sql DROP_DATABASE_AGENDA6")));
    EXPECT_EQ(scalar(QStringLiteral("SELECT COUNT(*) FROM firmy WHERE cislo = 6")),
              QStringLiteral("0"));
    EXPECT_FALSE(exists(QStringLiteral("Data/6")));
}

}  // namespace
}  // namespace zelvar::testing
