// Server mode against a real PostgreSQL server over ODBC (scripts/pgtest.sh starts one and
// exports ZELVAR_PG_*). Each test works in a schema of its own, dropped at its end.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QRandomGenerator>

#include "fakes.h"
#include "knih/core/guid.h"
#include "knih/data/dataset.h"
#include "knih/data/schemaupdate.h"
#include "knih/data/server/databasename.h"
#include "knih/data/server/odbcstore.h"
#include "pgserver.h"
#include "knih/data/server/postgresdialect.h"
#include "knih/data/server/serverview.h"
#include "knih/data/sqlcommand.h"
#include "knih/data/sqlitestore.h"
#include "knih/settings/variables.h"

namespace zelvar::knih {
namespace {

using Fields = QList<std::pair<QString, Value>>;

// Runs the store layer against a live PostgreSQL server, from single statements up to views, data
// sets and connections per company. Table definitions are built here and turned into SQL by the
// dialect of the store in use, so the same definition and rows can go to SQLite and to the server.
// The fixture opens a test schema on the server and a work store in memory, and view() joins the
// two in a ServerView. Typical tests create a table, insert rows, requery a view, work through its
// cursor and then check the result with plain SQL on the server. Some also set global state, such
// as the provider of server stores, and take it back at the end.
TableDef fakvyst() {
    return TableDef(QStringLiteral("fakvyst"), QStringLiteral("qvrj"))
        .c(QStringLiteral("doklad"), 10, RefKind::Document)
        .c(QStringLiteral("ico"), 12, RefKind::Partner)
        .d(QStringLiteral("dat_vyst"))
        .n(QStringLiteral("celkem"), 14, 2)
        .index(QStringLiteral("doklad"), {QStringLiteral("doklad")}, true);
}

TableDef sklkarty() {
    return TableDef(QStringLiteral("sklkarty"), QStringLiteral("qvrsk"))
        .c(QStringLiteral("sklad"), 10)
        .c(QStringLiteral("klic"), 20, RefKind::Catalog)
        .c(QStringLiteral("nazev"), 30)
        .index(QStringLiteral("skladklic"), {QStringLiteral("sklad"), QStringLiteral("klic")},
               true);
}

TableDef adresy() {
    return TableDef(QStringLiteral("adresy"), QStringLiteral("qvrs"))
        .c(QStringLiteral("ico"), 12)
        .c(QStringLiteral("firma"), 40)
        .index(QStringLiteral("firma"), {QStringLiteral("firma")});
}

::testing::AssertionResult ran(Store& store, const QString& sql,
                               const QList<QVariant>& values = {}) {
    // On failure the statement is printed with both the message and the detail of the error, so a
    // failed helper call can be understood without a debugger.
    auto r = store.exec(sql, values);
    if (r) return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure()
           << sql.toStdString() << ": " << r.error().message.toStdString() << " "
           << r.error().detail.toStdString();
}

::testing::AssertionResult created(Store& store, const TableDef& table) {
    // A table may need several statements, for instance for its indexes. The first failure ends
    // the loop and is returned with its SQL.
    for (const QString& sql : store.dialect().createTable(table)) {
        auto r = ran(store, sql);
        if (!r) return r;
    }
    return ::testing::AssertionSuccess();
}

// One row with a new guid, each value converted for its column by the store's dialect.
::testing::AssertionResult inserted(Store& store, const TableDef& table, const Fields& fields) {
    // Names and values grow in step, since the insert binds by position: {"doklad", "FV001"} gives
    // the columns guid, doklad and two values. Columns not listed are left to the defaults of the
    // table.
    QStringList cols{kGuidColumn};
    QList<QVariant> values{generateGuid()};
    for (const auto& [name, value] : fields) {
        cols << name;
        values << store.dialect().toDb(value, table.findColumn(name));
    }
    return ran(store, store.dialect().insert(table, cols), values);
}

// A failed query gives -1, which no real row count can equal, so the comparison in the test fails
// too.
qint64 count(Store& store, const QString& table) {
    auto r = store.scalar(QStringLiteral("SELECT COUNT(*) FROM ") + table);
    return r ? r.value().toLongLong() : -1;
}

// Walks the rows in the cursor's current order and moves its position, so a caller must seek again
// before it reads a particular row. A cursor without rows gives an empty list.
QStringList column(Cursor& c, const QString& field) {
    QStringList out;
    for (bool ok = c.first(); ok; ok = c.next()) out << c.text(field);
    return out;
}

// Each test gets its own fixture object with a fresh schema and work store. Without a configured
// server SetUp skips, and the test body does not run. GoogleTest still calls TearDown after a skip
// or a failed SetUp, so pg.close() is also reached when nothing was opened.
class Postgres : public ::testing::Test {
protected:
    void SetUp() override {
        if (!pgConfigured()) GTEST_SKIP() << kNoPgServer;
        appState().g_sqlverze = true;
        appState().g_sqlmindate = QDate(1900, 1, 1);
        const QString failed = pg.open(QStringLiteral("t"));
        ASSERT_TRUE(failed.isEmpty()) << failed.toStdString();
        server = pg.server;
        auto w = SqliteStore::openMemory();
        ASSERT_TRUE(w) << w.error().message.toStdString();
        work = w.value();
    }
    void TearDown() override { pg.close(); }

    // ASSERT macros cannot be used in a function that returns a value, so a failure is recorded
    // with EXPECT and null is returned. Callers have to stop on null themselves. Two views of one
    // table in the same test need different aliases, because both live in the one work store.
    std::shared_ptr<ServerView> view(const TableDef& table, const QString& alias = {}) {
        auto v = ServerView::open(work, server, table, alias);
        EXPECT_TRUE(v) << v.error().message.toStdString() << v.error().detail.toStdString();
        return v ? v.value() : nullptr;
    }

    // Members are destroyed in reverse order: the fixture drops its references to work and server
    // before pg and fakes go.
    testing::ScopedFakes fakes;
    PgTestSchema pg;
    std::shared_ptr<OdbcStore> server;
    std::shared_ptr<SqliteStore> work;
};

TEST_F(Postgres, TheSchemaUpdateAddsWhatIsMissingAndNothingTwice) {
    TableDef t = fakvyst();
    ASSERT_FALSE(updateSchema(*server, {&t}));
    ASSERT_TRUE(inserted(*server, t, {{"doklad", "FV001"}}));
    // The definition grows only after its table exists on the server with one row, so the next
    // update has to alter the table rather than create it.
    t.d("dat_splat").n("uhrazeno", 14, 2).index("ico_datum", {"ico", "dat_vyst"});
    // The second run meets a complete table. It must succeed too, although adding the same column
    // or index again would be an error in PostgreSQL.
    for (int run = 0; run < 2; ++run) {
        const DbError e = updateSchema(*server, {&t});
        ASSERT_FALSE(e) << e.message.toStdString() << e.detail.toStdString();
    }
    // New columns go to the end, behind those the table already had; id and guid come first
    // without being declared in fakvyst().
    EXPECT_EQ(server->columns("fakvyst"), (QStringList{"id", "guid", "doklad", "ico", "dat_vyst",
                                                       "celkem", "dat_splat", "uhrazeno"}));
    auto v = view(t);
    ASSERT_TRUE(v);
    ASSERT_TRUE(v->requery());
    // FV001 was inserted before these columns existed, so the values read here are what the update
    // gave to old rows: an empty date and zero.
    EXPECT_TRUE(v->cursor().date("dat_splat").isEmpty());
    EXPECT_EQ(v->cursor().number("uhrazeno"), Decimal(0));
    // The index name is the table name joined with the tag. The query is limited to the current
    // schema because pg_indexes lists those of other schemas in the database too.
    auto indexes = server->scalar(
        "SELECT COUNT(*) FROM pg_indexes WHERE schemaname = current_schema() AND "
        "indexname = 'fakvyst_ico_datum'");
    EXPECT_EQ(indexes.value().toLongLong(), 1);
}

TEST_F(Postgres, TheSameStatementWithBoundValuesGivesTheSameRowsAsSqlite) {
    const TableDef t = fakvyst();
    auto sqlite = SqliteStore::openMemory().value();
    const std::vector<Fields> rows = {
        {{"doklad", "FV001"},
         {"ico", "25701234"},
         {"dat_vyst", Date(2024, 1, 15)},
         {"celkem", Decimal::fromString("1210.50")}},
        {{"doklad", "FV002"},
         {"ico", "25701234"},
         {"dat_vyst", Date(2024, 2, 1)},
         {"celkem", Decimal::fromString("99.99")}},
        {{"doklad", "FV003"},
         {"ico", "25701234"},
         {"dat_vyst", Date()},
         {"celkem", Decimal::fromString("5")}},
        {{"doklad", "FV004"},
         {"ico", "11111111"},
         {"dat_vyst", Date(2024, 3, 1)},
         {"celkem", Decimal::fromString("7.10")}},
        {{"doklad", "FV005"},
         {"ico", "25701234"},
         {"dat_vyst", Date(2023, 12, 31)},
         {"celkem", Decimal::fromString("300")}},
    };
    // Both stores are filled through the same helpers, so a difference in the results can only
    // come from the dialects, the drivers or the databases.
    for (Store* store : {static_cast<Store*>(sqlite.get()), static_cast<Store*>(server.get())}) {
        ASSERT_TRUE(created(*store, t));
        for (const Fields& r : rows) ASSERT_TRUE(inserted(*store, t, r));
    }

    const QString sql = QStringLiteral(
        "SELECT doklad, dat_vyst, celkem FROM fakvyst WHERE ico = ? AND dat_vyst >= ? "
        "AND celkem >= ? ORDER BY doklad");
    const Fields params = {
        {"ico", "25701234"}, {"dat_vyst", Date(2024, 1, 1)}, {"celkem", Decimal::fromString("50")}};
    auto rowsOf = [&](Store& store) {
        QStringList out;
        DbError err;
        auto s = store.prepare(sql, &err);
        EXPECT_TRUE(s) << err.message.toStdString();
        if (!s) return out;
        // Each parameter is converted for the column it is compared with; the position in params
        // must match the order of the question marks in the SQL.
        for (int i = 0; i < params.size(); ++i)
            s->bind(i, store.dialect().toDb(params[i].second, t.findColumn(params[i].first)));
        EXPECT_TRUE(s->exec()) << s->error().message.toStdString();
        while (s->next()) {
            // Back through the dialect before comparing, because the two drivers may deliver dates
            // and numbers in different forms.
            const Value doklad = store.dialect().fromDb(s->value(0), *t.findColumn("doklad"));
            const Value date = store.dialect().fromDb(s->value(1), *t.findColumn("dat_vyst"));
            const Value celkem = store.dialect().fromDb(s->value(2), *t.findColumn("celkem"));
            out << textOf(doklad) + u'|' + dateOf(date).toIso() + u'|' +
                       numberOf(celkem).toString();
        }
        return out;
    };
    // FV001 and FV002 meet all three conditions. FV003 has an empty date and an amount of 5, FV004
    // belongs to another ico, and FV005 is dated 2023-12-31, one day before the limit.
    const QStringList expected = {"FV001|2024-01-15|1210.50", "FV002|2024-02-01|99.99"};
    EXPECT_EQ(rowsOf(*sqlite), expected);
    EXPECT_EQ(rowsOf(*server), expected);
}

TEST_F(Postgres, AffectedRowsAreTheDriversCountInOneTransaction) {
    const TableDef t = fakvyst();
    ASSERT_TRUE(created(*server, t));
    {
        Transaction fill(*server);
        ASSERT_TRUE(fill);
        // Numbers are padded to three digits, FV000 to FV249, which the LIKE pattern in the cases
        // below relies on.
        for (int i = 0; i < 250; ++i) {
            ASSERT_TRUE(inserted(*server, t,
                                 {{"doklad", QStringLiteral("FV%1").arg(i, 3, 10, QChar('0'))},
                                  {"ico", "25701234"},
                                  {"celkem", Decimal(10)}}));
        }
        ASSERT_FALSE(fill.commit());
    }
    struct Case {
        const char* sql;
        QList<QVariant> values;
        qint64 affected;
        bool commit;
        qint64 rowsAfter;
        const char* sumAfter;
    };
    // The cases build on each other, so their order matters. 250 rows of 10 make 2500.00. FV00%
    // matches FV000 to FV009, and raising those ten rows from 10 to 20 adds 100, giving 2600.00.
    // The first DELETE is undone, so the second one again finds 250 rows.
    const Case cases[] = {
        {"UPDATE fakvyst SET celkem = ? WHERE doklad = ?",
         {"1.00", "NENI"},
         0,
         true,
         250,
         "2500.00"},
        {"UPDATE fakvyst SET celkem = ? WHERE doklad LIKE ?",
         {"20.00", "FV00%"},
         10,
         true,
         250,
         "2600.00"},
        // Rolled back: the driver's own transaction, so nothing of it stays.
        {"DELETE FROM fakvyst WHERE ico = ?", {"25701234"}, 250, false, 250, "2600.00"},
        {"DELETE FROM fakvyst WHERE ico = ?", {"25701234"}, 250, true, 0, "0"},
    };
    for (const Case& c : cases) {
        Transaction tx(*server);
        ASSERT_TRUE(tx);
        auto n = server->exec(QString::fromLatin1(c.sql), c.values);
        ASSERT_TRUE(n) << n.error().message.toStdString();
        EXPECT_EQ(n.value(), c.affected) << c.sql;
        if (c.commit)
            EXPECT_FALSE(tx.commit());
        else
            tx.rollback();
        EXPECT_EQ(count(*server, "fakvyst"), c.rowsAfter) << c.sql;
        // SUM over no rows is NULL; COALESCE turns it into the integer 0, which is why the last
        // case expects "0" and not "0.00".
        auto sum = server->scalar(QStringLiteral("SELECT COALESCE(SUM(celkem), 0) FROM fakvyst"));
        EXPECT_EQ(sum.value().toString(), c.sumAfter) << c.sql;
    }

    // A nested level is a savepoint: its rollback keeps what the outer level wrote.
    {
        Transaction outer(*server);
        ASSERT_TRUE(inserted(*server, t, {{"doklad", "FV900"}}));
        {
            Transaction inner(*server);
            ASSERT_TRUE(inner);
            ASSERT_TRUE(inserted(*server, t, {{"doklad", "FV901"}}));
            inner.rollback();
        }
        ASSERT_FALSE(outer.commit());
    }
    // The last case above left the table empty, so FV900 is the only row if the inner insert was
    // undone and the outer one kept.
    auto left = server->scalar(QStringLiteral("SELECT string_agg(doklad, ',') FROM fakvyst"));
    EXPECT_EQ(left.value().toString(), "FV900");
}

TEST_F(Postgres, SeekOfAStockCardLeavesOnlyThatCardAndAMissKeepsTheRows) {
    // KAT-0002 is stored in two warehouses on purpose: the catalogue key alone does not identify a
    // card, so a seek that ignored the warehouse part could land on the wrong one.
    const TableDef t = sklkarty();
    ASSERT_TRUE(created(*server, t));
    ASSERT_TRUE(
        inserted(*server, t, {{"sklad", "HLAVNI"}, {"klic", "KAT-0001"}, {"nazev", "Šroub"}}));
    ASSERT_TRUE(
        inserted(*server, t, {{"sklad", "HLAVNI"}, {"klic", "KAT-0002"}, {"nazev", "Matice"}}));
    ASSERT_TRUE(
        inserted(*server, t, {{"sklad", "VEDLEJSI"}, {"klic", "KAT-0002"}, {"nazev", "Podložka"}}));
    auto v = view(t);
    ASSERT_TRUE(v);
    ASSERT_TRUE(v->requery());
    ASSERT_EQ(v->cursor().count(), 3);

    // A miss on the full view keeps every row.
    EXPECT_FALSE(v->seek(QStringLiteral("HLAVNI    KAT-9999"), "skladklic"));
    EXPECT_EQ(v->cursor().count(), 3);

    struct Case {
        const char* key;  // ten characters of the warehouse, then the catalogue key
        bool found;
        const char* nazev;  // the one card the view then holds (or still holds)
    };
    // One view runs through all the cases. The first leaves it with the VEDLEJSI card alone, so
    // the card of the second has to come from outside the rows it holds. The two misses then still
    // show Matice from the second case. In the last one both warehouse and key exist, just not
    // together.
    const Case cases[] = {
        {"VEDLEJSI  KAT-0002", true, "Podložka"},
        {"HLAVNI    KAT-0002", true, "Matice"},
        {"HLAVNI    KAT-9999", false, "Matice"},
        {"VEDLEJSI  KAT-0001", false, "Matice"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(v->seek(QString::fromUtf8(c.key), "skladklic"), c.found) << c.key;
        // A key that is not found is an ordinary result: seek() returns false and sets no error.
        EXPECT_FALSE(v->lastError()) << v->lastError().message.toStdString();
        ASSERT_EQ(v->cursor().count(), 1) << c.key;
        v->cursor().first();
        EXPECT_EQ(v->cursor().text("nazev"), QString::fromUtf8(c.nazev)) << c.key;
        EXPECT_FALSE(v->canFetchMore());
    }
}

// The same through the window's data set: sql_seek over the view `use` opened.
TEST_F(Postgres, SqlSeekInTheDataSetOfAWindow) {
    const TableDef t = sklkarty();
    ASSERT_TRUE(created(*server, t));
    ASSERT_TRUE(
        inserted(*server, t, {{"sklad", "HLAVNI"}, {"klic", "KAT-0002"}, {"nazev", "Matice"}}));
    ASSERT_TRUE(
        inserted(*server, t, {{"sklad", "VEDLEJSI"}, {"klic", "KAT-0002"}, {"nazev", "Podložka"}}));
    appSchema().add(t);
    // Returns the fixture's store whatever database kind or company is asked for. The lambda keeps
    // a pointer to this fixture, so it has to be taken out again before the fixture is destroyed;
    // the data set using it goes first, at the end of the inner block.
    setServerStores(
        [this](DatabaseKind, const QString&) -> std::shared_ptr<Store> { return server; });
    {
        DataSet set;
        ASSERT_TRUE(set.use("sklkarty"));
        Cursor& c = set.cursor("sklkarty");
        EXPECT_EQ(c.count(), 2);
        EXPECT_FALSE(sql_seek(set, QStringLiteral("HLAVNI    KAT-9999"), "sklkarty", "skladklic"));
        EXPECT_EQ(c.count(), 2);
        EXPECT_TRUE(sql_seek(set, QStringLiteral("VEDLEJSI  KAT-0002"), "sklkarty", "skladklic"));
        ASSERT_EQ(c.count(), 1);
        c.first();
        EXPECT_EQ(c.text("nazev"), QString::fromUtf8("Podložka"));
        // The view now holds one card, and a miss must leave it there just as the earlier miss
        // left both rows.
        EXPECT_FALSE(sql_seek(set, QStringLiteral("HLAVNI    KAT-9999"), "sklkarty", "skladklic"));
        EXPECT_EQ(c.count(), 1);
    }
    setServerStores({});
}

TEST_F(Postgres, EmptyDateIsStoredAs1900AndReadBackEmpty) {
    const TableDef t = fakvyst();
    ASSERT_TRUE(created(*server, t));
    auto v = view(t);
    ASSERT_TRUE(v);
    ASSERT_TRUE(v->requery());
    Cursor& c = v->cursor();
    // Both new rows wait in the cursor until the single commit below, which writes them together.
    ASSERT_FALSE(c.append());
    c.set("doklad", QStringLiteral("FV001"));
    c.set("dat_vyst", Date());
    ASSERT_FALSE(c.append());
    c.set("doklad", QStringLiteral("FV002"));
    c.set("dat_vyst", Date(2024, 1, 15));
    const CommitResult saved = c.commit();
    ASSERT_TRUE(saved.ok()) << saved.error.message.toStdString()
                            << saved.error.detail.toStdString();

    // Formatted by the server itself, so the text shows the stored date before any conversion by
    // the dialect.
    auto stored = server->scalar(
        QStringLiteral("SELECT string_agg(to_char(dat_vyst, 'YYYY-MM-DD'), ',' ORDER BY doklad) "
                       "FROM fakvyst"));
    ASSERT_TRUE(stored);
    EXPECT_EQ(stored.value().toString(), "1900-01-01,2024-01-15");

    // Fetches the rows again, so the dates checked below come from the server and not from what
    // was set in the cursor.
    ASSERT_TRUE(v->requery());
    ASSERT_EQ(c.count(), 2);
    ASSERT_TRUE(c.seek({QStringLiteral("FV001")}, "doklad"));
    EXPECT_TRUE(c.date("dat_vyst").isEmpty());
    EXPECT_TRUE(emptydate(c.date("dat_vyst")));
    ASSERT_TRUE(c.seek({QStringLiteral("FV002")}, "doklad"));
    EXPECT_EQ(c.date("dat_vyst"), Date(2024, 1, 15));
    EXPECT_FALSE(emptydate(c.date("dat_vyst")));

    // A condition bound with an empty date finds the empty ones.
    auto empties = server->scalar(QStringLiteral("SELECT COUNT(*) FROM fakvyst WHERE dat_vyst = ?"),
                                  {server->dialect().toDb(Date(), nullptr)});
    // The empty date was converted with no column given (nullptr) and still has to become the
    // stored 1900-01-01, which matches FV001 alone.
    EXPECT_EQ(empties.value().toLongLong(), 1);
}

TEST_F(Postgres, CzechOrderOnTheServerAndInTheServerModeList) {
    const TableDef t = adresy();
    ASSERT_TRUE(created(*server, t));
    for (const char* firma :
         {"Hora", "Šťastný", "Chalupa", "Cyril", "Svoboda", "Čech", "Zeman", "Adam"})
        ASSERT_TRUE(inserted(*server, t, {{"firma", QString::fromUtf8(firma)}}));
    // Czech order puts Č after C, Š after S and the letter Ch after H, so Chalupa follows Hora.
    // Comparing bytes would put Chalupa before Cyril, and Čech and Šťastný behind Zeman.
    const QStringList expected = {"Adam",    "Cyril",   "Čech",    "Hora",
                                  "Chalupa", "Svoboda", "Šťastný", "Zeman"};

    QStringList ordered;
    auto s = server->prepare(QStringLiteral("SELECT firma FROM adresy ORDER BY ") +
                             server->dialect().orderBy(t, *t.findIndex("firma")));
    ASSERT_TRUE(s);
    ASSERT_TRUE(s->exec());
    while (s->next()) ordered << s->value(0).toString();
    EXPECT_EQ(ordered, expected);

    auto v = view(t);
    ASSERT_TRUE(v);
    ASSERT_TRUE(v->requery());
    // The order is set after the rows were fetched, with no new query, and must agree with the
    // ORDER BY result above.
    ASSERT_FALSE(v->cursor().setOrder("firma"));
    EXPECT_EQ(column(v->cursor(), "firma"), expected);
}

TEST_F(Postgres, ViewsFetchInBatchesKeepingBufferedChanges) {
    const TableDef t = fakvyst();
    ASSERT_TRUE(created(*server, t));
    {
        Transaction fill(*server);
        for (int i = 0; i < 250; ++i)
            ASSERT_TRUE(inserted(*server, t,
                                 {{"doklad", QStringLiteral("FV%1").arg(i, 3, 10, QChar('0'))},
                                  {"celkem", Decimal(1)}}));
        ASSERT_FALSE(fill.commit());
    }
    auto v = view(t);
    ASSERT_TRUE(v);
    Cursor& c = v->cursor();
    // The first batch is 100 of the 250 rows, and requery() returns the number of rows it loaded.
    ASSERT_EQ(v->requery().value(), 100);
    EXPECT_TRUE(v->canFetchMore());
    ASSERT_TRUE(c.seek({QStringLiteral("FV007")}, "doklad"));
    // Left uncommitted on purpose: the change must survive the fetches that follow.
    ASSERT_FALSE(c.set("celkem", Decimal(7)));

    struct Step {
        qint64 added;
        qint64 count;
        bool more;
    };
    // 250 rows come as 100, 100 and 50. The short batch shows that the end is reached, and one
    // more fetch adds nothing and is no error.
    for (const Step& step : {Step{100, 200, true}, Step{50, 250, false}, Step{0, 250, false}}) {
        auto n = v->fetchMore();
        ASSERT_TRUE(n) << n.error().message.toStdString();
        EXPECT_EQ(n.value(), step.added);
        EXPECT_EQ(c.count(), step.count);
        EXPECT_EQ(v->canFetchMore(), step.more);
    }
    // The count alone would not reveal a row fetched twice in place of another; 250 distinct
    // numbers do.
    QStringList doklady = column(c, "doklad");
    doklady.removeDuplicates();
    EXPECT_EQ(doklady.size(), 250);
    ASSERT_TRUE(c.seek({QStringLiteral("FV007")}, "doklad"));
    EXPECT_EQ(c.number("celkem"), Decimal(7));
    ASSERT_TRUE(c.commit().ok());
    auto written = server->scalar(QStringLiteral("SELECT celkem FROM fakvyst WHERE doklad = ?"),
                                  {QStringLiteral("FV007")});
    EXPECT_EQ(written.value().toString(), "7.00");

    // A parameter restriction admitting exactly one batch, then FETCH_SIZE_FULL.
    ASSERT_EQ(v->requery(ViewParameters().set(ViewParam::Doklad, "FV1")).value(), 100);
    // FV1 admits FV100 to FV199, exactly one full batch, so the view cannot yet tell that nothing
    // follows. It takes an empty fetch to settle that.
    EXPECT_TRUE(v->canFetchMore());
    EXPECT_EQ(v->fetchMore().value(), 0);
    EXPECT_FALSE(v->canFetchMore());
    // With everything fetched at once there is no later batch. requery() without parameters also
    // drops the FV1 restriction, hence 250 rows again.
    v->setFetchAll(true);
    EXPECT_EQ(v->requery().value(), 250);
    EXPECT_FALSE(v->canFetchMore());
}

TEST_F(Postgres, ViewParametersRestrictTheRowsOnTheServer) {
    const TableDef t = fakvyst();
    ASSERT_TRUE(created(*server, t));
    const std::vector<Fields> rows = {
        {{"doklad", "FV_01"}, {"ico", "25701234"}, {"dat_vyst", Date(2024, 1, 10)}},
        {{"doklad", "FVX01"}, {"ico", "25701234"}, {"dat_vyst", Date(2024, 2, 10)}},
        {{"doklad", "FV202"}, {"ico", "11111111"}, {"dat_vyst", Date()}},
        {{"doklad", "FV203"}, {"ico", "25709999"}, {"dat_vyst", Date(2024, 3, 1)}},
    };
    for (const Fields& r : rows) ASSERT_TRUE(inserted(*server, t, r));
    struct Case {
        ViewParameters params;
        QStringList doklady;
    };
    using P = ViewParam;
    // Text parameters match by prefix: "2570" finds 25701234 and 25709999. The date is a lower
    // limit, so 2024-02-01 drops FV_01 of 10 January and also FV202 with its empty date. Several
    // parameters must all hold. A parameter without a value matches no row instead of being
    // ignored.
    const Case cases[] = {
        {ViewParameters(), {"FV_01", "FVX01", "FV202", "FV203"}},
        {ViewParameters().set(P::Doklad, "FV_"), {"FV_01"}},  // "_" is no wildcard
        {ViewParameters().set(P::Doklad, "FV2"), {"FV202", "FV203"}},
        {ViewParameters().set(P::ICO, "2570"), {"FV_01", "FVX01", "FV203"}},
        {ViewParameters().set(P::Datum, Date(2024, 2, 1)), {"FVX01", "FV203"}},
        {ViewParameters().set(P::ICO, "2570").set(P::Datum, Date(2024, 2, 1)), {"FVX01", "FV203"}},
        {ViewParameters().set(P::Doklad, Value{}), {}},  // switched on without a value
    };
    auto v = view(t);
    ASSERT_TRUE(v);
    ASSERT_FALSE(v->cursor().setOrder("doklad"));
    for (const Case& c : cases) {
        // The same view is used for every case, so each requery has to replace the previous
        // restriction completely.
        auto n = v->requery(c.params);
        ASSERT_TRUE(n) << n.error().message.toStdString() << n.error().detail.toStdString();
        QStringList got = column(v->cursor(), "doklad");
        QStringList want = c.doklady;
        // Sorting both lists the same way makes the comparison about which rows came, not about
        // where a collation places "_".
        got.sort();
        want.sort();
        EXPECT_EQ(got, want) << c.doklady.join(',').toStdString();
    }
}

TEST_F(Postgres, WriteBackDetectsChangesOfOthersAndDuplicateKeys) {
    const TableDef t = fakvyst();
    ASSERT_TRUE(created(*server, t));
    ASSERT_TRUE(inserted(*server, t, {{"doklad", "FV001"}, {"celkem", Decimal(100)}}));
    auto a = view(t, "fakvyst");
    auto b = view(t, "fakvyst_fakturye");
    ASSERT_TRUE(a && b);
    ASSERT_TRUE(a->requery());
    // Both views have now read 100 as the amount, like two windows open on the same document.
    ASSERT_TRUE(b->requery());
    a->cursor().first();
    b->cursor().first();
    a->cursor().set("celkem", Decimal(150));
    ASSERT_TRUE(a->cursor().commit().ok());
    b->cursor().set("celkem", Decimal(120));
    const CommitResult second = b->cursor().commit();
    // The stored amount is already 150 while b read 100, so its 120 is refused and the value
    // written by a stays.
    EXPECT_EQ(second.status, CommitStatus::Conflict);
    auto stored = server->scalar(QStringLiteral("SELECT celkem FROM fakvyst"));
    EXPECT_EQ(stored.value().toString(), "150.00");

    // A second card with the same document number: the unique index refuses it.
    a->cursor().append();
    a->cursor().set("doklad", QStringLiteral("FV001"));
    EXPECT_EQ(a->cursor().commit().status, CommitStatus::Duplicate);
    auto again = server->exec(QStringLiteral("INSERT INTO fakvyst (guid, doklad) VALUES (?, ?)"),
                              {generateGuid(), QStringLiteral("FV001")});
    ASSERT_FALSE(again);
    // The guid is new, so the document number is what collides. The store classifies the error by
    // itself, also for plain SQL outside a view.
    EXPECT_EQ(again.error().kind, ErrorKind::Duplicate);
    auto missing = server->exec(QStringLiteral("SELECT * FROM neni"));
    ASSERT_FALSE(missing);
    EXPECT_EQ(missing.error().kind, ErrorKind::NotFound);
}

TEST_F(Postgres, AnotherCompanysStoreConnectsToItsOwnDatabase) {
    // A database belongs to the whole server, not to the test schema, so a random stem keeps
    // parallel or aborted runs from meeting under one name.
    const QString stem = QStringLiteral("zt%1").arg(QRandomGenerator::global()->bounded(1000000));
    VariableSet vars;
    vars.set(QStringLiteral("pm_databaze"), Value(stem));
    // Has to be written before sql_databasename() is called, because the stem is read from this
    // file.
    vars.write(fakes.path(QStringLiteral("Data/SQLnastaveni.mem")));
    const QString company3 = sql_databasename(3);
    ASSERT_EQ(company3, stem + "_Agenda3");
    // PostgreSQL folds unquoted names to lower case, so without the quotes "_Agenda3" would become
    // "_agenda3" and the connection would not find it. CREATE DATABASE is also refused inside a
    // transaction.
    ASSERT_TRUE(ran(*server, QStringLiteral("CREATE DATABASE \"") + company3 + u'"'));

    auto connections = std::make_shared<ServerConnections>(pgSettings());
    ServerConnections::install(connections);
    // Company 1 is the open one, so a store for company 3 shows that the argument decides and not
    // the global state.
    appState().gs_firma = QStringLiteral("1");
    auto store = serverStore(DatabaseKind::Company, QStringLiteral("3"));
    ASSERT_TRUE(store) << connections->lastError().message.toStdString();
    EXPECT_EQ(store->scalar(QStringLiteral("SELECT current_database()")).value().toString(),
              company3);
    // The open company (1) and the system database do not exist on this server.
    EXPECT_FALSE(serverStore(DatabaseKind::Company));
    EXPECT_FALSE(serverStore(DatabaseKind::System));
    EXPECT_EQ(connections->lastError().kind, ErrorKind::Connection);

    // PostgreSQL refuses to drop a database that still has sessions. The store is released and the
    // connections closed first, and the drop runs over the fixture's own connection to another
    // database.
    store.reset();
    connections->disconnect();
    ServerConnections::install(nullptr);
    EXPECT_TRUE(ran(*server, QStringLiteral("DROP DATABASE \"") + company3 + u'"'));
}

}  // namespace
}  // namespace zelvar::knih
