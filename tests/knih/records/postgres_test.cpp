// The record services in SQL mode against the PostgreSQL server of the test command
// (scripts/pgtest.sh): two workstations are two connections to one company database, each
// test in a schema of its own. Skipped when ZELVAR_PG_PORT is not set.
#include <gtest/gtest.h>

#include <QCoreApplication>

#include "fixture.h"
#include "knih/core/guid.h"
#include "knih/data/server/odbcstore.h"
#include "pgserver.h"
#include "knih/settings/hooks.h"

namespace zelvar::testing {
namespace {

// Each test works with two Store connections to one schema, mine and theirs, and a hook that hands
// out the one serving points to. Rows are inserted through mine, a view is opened in the host
// window and edited through Qvrappf, and the outcome is read through theirs, which sees only what
// was committed. Pointing serving at theirs before another DataSet is opened turns that set into
// the second workstation. The hook and the connections are shared by the whole fixture and are
// taken down after each test.
QString s(const char* utf8) { return QString::fromUtf8(utf8); }

class RecordsOnPostgres : public RecordsTest {
protected:
    // A skip leaves before the base class has set anything up, yet TearDown still runs, so it has
    // to cope with an empty theirs and a schema that was not opened.
    void SetUp() override {
        if (!pgConfigured()) GTEST_SKIP() << kNoPgServer;
        RecordsTest::SetUp();
        std::vector<const TableDef*> tables;
        // The definitions come from appSchema(), which the base SetUp has just filled. Only these
        // four tables are passed on to the server's schema.
        for (const char* t : {"adresy", "fakprij", "cisrady", "parametry"})
            tables.push_back(appSchema().find(s(t)));
        QString failed = pg.open(QStringLiteral("r"), tables);
        ASSERT_TRUE(failed.isEmpty()) << failed.toStdString();
        mine = pg.server;
        theirs = pg.another(&failed);
        ASSERT_TRUE(theirs) << failed.toStdString();
        serving = mine;
        // The lambda reads serving at each call, not now, so a test can switch connections later
        // by assigning the member.
        setServerStores([this](DatabaseKind, const QString&) { return serving; });
        appState().g_sqlverze = true;
        appState().g_sqlmindate = QDate(1900, 1, 1);
    }
    // The hook goes first because it captures this fixture, which is about to be destroyed.
    void TearDown() override {
        setServerStores({});
        settingsHooks() = saved;
        theirs.reset();
        pg.close();
    }
    // Bypasses cursors and their buffers. Column names and bound values grow in step, so the n-th
    // value belongs to the n-th column; the guid has to be supplied here because no cursor
    // generates it.
    void insert(Store& st, const QString& table, const RecordValues& values) {
        const TableDef* t = appSchema().find(table);
        QStringList cols{kGuidColumn};
        QList<QVariant> bound{generateGuid()};
        for (const auto& [name, v] : values) {
            cols << name;
            bound << st.dialect().toDb(v, t->findColumn(name));
        }
        auto r = st.exec(st.dialect().insert(*t, cols), bound);
        ASSERT_TRUE(r) << r.error().message.toStdString() << r.error().detail.toStdString();
    }
    // Trimming removes padding blanks, so expected values are written without them. A failed query
    // is recorded as a test failure and gives an empty text.
    QString scalar(const QString& sql) {
        auto v = theirs->scalar(sql);
        EXPECT_TRUE(v) << v.error().message.toStdString();
        return v ? v.value().toString().trimmed() : QString();
    }
    // Selecting matters as much as opening: apprec and tableupdate take no table name and work on
    // the selected one.
    Cursor& view(TestHost& host, const QString& table) {
        auto c = host.set.use(table);
        EXPECT_TRUE(c) << c.error().message.toStdString() << c.error().detail.toStdString();
        host.select(table);
        return *c.value();
    }

    PgTestSchema pg;
    std::shared_ptr<Store> mine, theirs, serving;
    SettingsHooks saved = settingsHooks();
};

// The unique key is enforced by the server, and its error has to come back as the message of that
// table. The refused record stays changed in the buffer, ready for correction.
TEST_F(RecordsOnPostgres, TheServersUniqueKeysGiveTheTablesMessages) {
    const struct {
        const char* table;
        const char* field;
        const char* taken;
        const char* message;
    } cases[] = {
        {"adresy", "ico", "12345678", "Nelze uložit duplicitní IČ."},
        {"fakprij", "doklad", "FP10000001", "Nelze uložit duplicitní číslo dokladu."},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.table);
        fakes.messages->boxes.clear();
        insert(*mine, s(c.table), {{c.field, s(c.taken)}});
        TestHost host;
        Qvrappf appf(host);
        Cursor& t = view(host, s(c.table));
        ASSERT_FALSE(appf.apprec());
        ASSERT_FALSE(t.set(s(c.field), s(c.taken)));
        EXPECT_FALSE(appf.tableupdate());
        EXPECT_EQ(fakes.messages->texts(), QStringList{s(c.message)});
        EXPECT_EQ(fakes.messages->boxes[0].request.title, s("Upozornění"));
        EXPECT_TRUE(t.rowChanged());
        EXPECT_EQ(scalar(s("SELECT COUNT(*) FROM ") + s(c.table)), "1");
    }
}

TEST_F(RecordsOnPostgres, AConflictWithAnotherConnectionOverwritesThatRowOnlyOnYes) {
    // Both rows exist before the view is opened, so the window holds the old "Alfa" when the other
    // connection changes it.
    insert(*mine, s("adresy"), {{"ico", s("11111111")}, {"nazev", s("Alfa")}});
    insert(*mine, s("adresy"), {{"ico", s("22222222")}, {"nazev", s("Beta")}});
    TestHost host;
    Qvrappf appf(host);
    Cursor& a = view(host, s("adresy"));
    // From here a newly opened DataSet gets the second connection.
    serving = theirs;
    DataSet other;
    Cursor& b = *other.use(s("adresy")).value();
    ASSERT_TRUE(b.locate([](const Cursor& c) { return c.text("ico") == "11111111"; }));
    ASSERT_FALSE(b.set(s("nazev"), s("Alfa jejich")));
    ASSERT_TRUE(b.commit().ok());

    // Two rows are edited, and the cursor ends on 11111111, the row in conflict and the one to be
    // saved.
    ASSERT_TRUE(a.locate([](const Cursor& c) { return c.text("ico") == "22222222"; }));
    ASSERT_FALSE(a.set(s("mesto"), s("Praha")));
    ASSERT_TRUE(a.locate([](const Cursor& c) { return c.text("ico") == "11111111"; }));
    ASSERT_FALSE(a.set(s("nazev"), s("Alfa moje")));
    // One answer for each tableupdate below: the first save is refused, the second overwrites.
    fakes.messages->answers = {Answer::No, Answer::Yes};
    EXPECT_FALSE(appf.tableupdate());
    EXPECT_EQ(scalar(s("SELECT nazev FROM adresy WHERE ico = '11111111'")), s("Alfa jejich"));
    EXPECT_EQ(a.text(s("nazev")), s("Alfa moje"));
    EXPECT_TRUE(appf.tableupdate());
    EXPECT_EQ(fakes.messages->texts(),
              (QStringList{s("Záznam byl modifikován jiným uživatelem. Přepsat?"),
                           s("Záznam byl modifikován jiným uživatelem. Přepsat?")}));
    EXPECT_EQ(scalar(s("SELECT nazev FROM adresy WHERE ico = '11111111'")), s("Alfa moje"));
    // "Praha" is still only in the buffer: Yes applied to the current row and did not carry the
    // other edit along.
    EXPECT_EQ(scalar(s("SELECT mesto FROM adresy WHERE ico = '22222222'")), "");
}

TEST_F(RecordsOnPostgres, ReverseupdatedrecordComparesAndSetsTheSeriesOnTheServer) {
    // A series row holds the number to be issued next. FP10000123 is series FP1 with number
    // 0000123, so 0000124 directly follows it and is set back; FP2 already stands at 0000125 and
    // stays.
    insert(*mine, s("cisrady"), {{"rada", s("FP1")}, {"cislo", s("0000124")}});
    insert(*mine, s("cisrady"), {{"rada", s("FP2")}, {"cislo", s("0000125")}});
    TestHost host;
    Qvrappf appf(host);
    Cursor& fa = view(host, s("fakprij"));
    for (const char* doklad : {"FP10000123", "FP20000123"}) {
        ASSERT_FALSE(appf.apprec());
        ASSERT_FALSE(fa.set(s("doklad"), s(doklad)));
        ASSERT_TRUE(appf.tableupdate());
        EXPECT_FALSE(appf.reverseupdatedrecord(s("fakprij"), true));
        EXPECT_EQ(fa.text(s("doklad")), s(doklad));
        // A negative record number marks a record that is not in the table: the saved row was
        // removed but its values were kept as a new one.
        EXPECT_LT(fa.recno(), 0);
        // Drops that new record, so the next round starts with nothing pending.
        fa.revert();
    }
    EXPECT_EQ(scalar(s("SELECT COUNT(*) FROM fakprij")), "0");
    EXPECT_EQ(scalar(s("SELECT string_agg(rada || '=' || cislo, ';' ORDER BY rada) FROM cisrady")),
              s("FP1=0000123;FP2=0000125"));
}

TEST_F(RecordsOnPostgres, TheParametryStoreOfSqlModeWritesTheServerTable) {
    const auto store = installParametryStore();
    store->save(s("PC01"), s("faktury"), "<a/>");
    store->save(s("PC01"), s("faktury"), "<b/>");
    store->save(s("pc01"), s("faktury"), "<c/>");
    EXPECT_EQ(store->load(s("PC01"), s("faktury")), QByteArray("<b/>"));
    EXPECT_EQ(store->load(s("pc01"), s("faktury")), QByteArray("<c/>"));
    // No row is stored for the empty user name, and the rows of the other users do not stand in
    // for it.
    EXPECT_EQ(store->load(s(""), s("faktury")), std::nullopt);
    EXPECT_EQ(scalar(s("SELECT COUNT(*) FROM parametry")), "2");
}

}  // namespace
}  // namespace zelvar::testing
