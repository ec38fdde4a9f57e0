// sql_command, select into cursors, sql_seek and emptydate.
#include "knih/data/sqlcommand.h"

#include <gtest/gtest.h>

#include "fixture.h"
#include "knih/data/sqlitestore.h"

namespace zelvar::testing {
namespace {

// Runs sql_command, DataSet::select and sql_seek on SQLite databases and checks row counts, cursor
// contents and user messages. The fixtures fill tables through a cursor and commit, and the
// statements then go through the same DataSet. A select leaves its rows in a named cursor,
// c_SQLSelect by default, and returns their number; a failure returns -1 and fills the DbError
// passed last. One seek test puts a second SQLite file in place of the server and switches
// g_sqlverze on, the flag that also changes what emptydate accepts.
class SqlCommandTest : public CompanyTest {
protected:
    void SetUp() override {
        CompanyTest::SetUp();
        // 300 journal rows: documents D000..D299, three accounts, amounts n.05.
        Cursor& c = openTable(set, "ucdenik", "qvrpu");
        // Document numbers fall while the rows are added, so insertion order and document order
        // differ and a missing sort is noticed. Row 0 is D299, account 311, amount 0.05, 1
        // January; row 299 is D000, account 313, amount 299.05.
        for (int i = 0; i < 300; ++i) {
            ASSERT_FALSE(c.appendRow(
                {{"doklad", QStringLiteral("D%1").arg(299 - i, 3, 10, QLatin1Char('0'))},
                 {"ucet", QStringLiteral("%1").arg(311 + i % 3)},
                 {"castka", Decimal::fromString(QStringLiteral("%1.05").arg(i))},
                 {"dat_uc", Date(2024, 1, 1 + i % 28)}}));
        }
        // The statements under test read the table, so the appended rows have to be written before
        // a test body starts.
        ASSERT_TRUE(c.commit().ok());
    }
    DataSet set;
};

TEST_F(SqlCommandTest, UpdateMatchingNothingReturnsZeroAndChangesNothing) {
    DbError e;
    EXPECT_EQ(sql_command(set, "UPDATE ucdenik SET ucet = ? WHERE doklad = ?",
                          {QStringLiteral("999"), QStringLiteral("XXX")}, {}, &e),
              0);
    // Zero matching rows is a normal result, kept apart from -1, and leaves the error unset.
    EXPECT_FALSE(e);
    EXPECT_EQ(set.work().scalar("SELECT count(*) FROM ucdenik WHERE ucet = '999'").value().toInt(),
              0);
}

TEST_F(SqlCommandTest, DeleteReturnsTheRowsItRemovedInOneTransaction) {
    // The bound is compared as text, which works because the numbers are padded to three digits:
    // D050 to D299 are 250 rows.
    EXPECT_EQ(sql_command(set, "DELETE FROM ucdenik WHERE doklad >= ?", {QStringLiteral("D050")}),
              250);
    EXPECT_EQ(set.work().scalar("SELECT count(*) FROM ucdenik").value().toInt(), 50);
    EXPECT_EQ(set.cursor("ucdenik").count(), 50);  // the open cursor reads the table again
    EXPECT_EQ(fakes.messages->noticeTexts().last(), "Odstraňuji data z databáze \"ucdenik\"...");
}

TEST_F(SqlCommandTest, AFailingUpdateChangesNothing) {
    // The second row's change breaks the unique index of fakvyst.
    Cursor& f = openTable(set, "fakvyst", "qvrj");
    ASSERT_FALSE(f.appendRow({{"doklad", QStringLiteral("A")}}));
    ASSERT_FALSE(f.appendRow({{"doklad", QStringLiteral("B")}}));
    ASSERT_TRUE(f.commit().ok());
    DbError e;
    // Setting both rows to A collides on the second one. The whole statement has to be undone, so
    // the count of rows with nazev 'x' below must be 0 and not 1.
    EXPECT_EQ(sql_command(set, "UPDATE fakvyst SET doklad = 'A', nazev = 'x'", {}, {}, &e), -1);
    EXPECT_EQ(e.kind, ErrorKind::Duplicate);
    EXPECT_EQ(set.work().scalar("SELECT count(*) FROM fakvyst WHERE nazev = 'x'").value().toInt(),
              0);
    EXPECT_TRUE(fakes.messages->boxes.empty());  // local mode: the error goes to the caller
}

TEST_F(SqlCommandTest, SelectWithAnIndexClauseReturnsItsRowsOrderedByTheTag) {
    SqlOptions o;
    o.cursor = "c_doklady";
    // The part before TAG is the indexed expression, the part after it the name under which
    // order() reports it.
    o.index = "doklad TAG doklad";
    EXPECT_EQ(sql_command(set, "SELECT doklad, castka FROM ucdenik WHERE ucet = ?",
                          {QStringLiteral("311")}, o),
              100);
    Cursor& c = set.cursor("c_doklady");
    EXPECT_EQ(c.order(), "doklad");
    ASSERT_TRUE(c.first());
    // Account 311 belongs to rows divisible by three. Row 297 is D002 and row 294 is D005, so the
    // tag order starts with the rows that were added last.
    EXPECT_EQ(c.text("doklad"), "D002");
    c.next();
    EXPECT_EQ(c.text("doklad"), "D005");
    EXPECT_TRUE(c.seek({QStringLiteral("D299")}));
    EXPECT_EQ(c.number("castka"), Decimal::fromString("0.05"));
    EXPECT_EQ(fakes.messages->noticeTexts().first(), "Načítám ucdenik...");
}

TEST_F(SqlCommandTest, BoundNumbersAndDatesMeetTheirColumns) {
    struct Case {
        const char* where;
        QList<Value> values;
        int rows;
    };
    // The counts follow from the fill loop. Amounts from 290 up are 290.05 to 299.05, ten rows.
    // Above 296.05 only row 298 has account 312. Days repeat every 28 rows, so 300 rows hold 1 and
    // 2 January 11 times each and 28 January 10 times. The padded document number must still find
    // D007.
    const Case cases[] = {
        {"castka = ?", {Decimal::fromString("10.05")}, 1},
        {"castka >= ?", {Decimal::fromString("290")}, 10},
        {"castka > ? AND ucet = ?", {Decimal::fromString("296.05"), QStringLiteral("312")}, 1},
        {"dat_uc = ?", {Date(2024, 1, 28)}, 10},
        {"dat_uc <= ?", {Date(2024, 1, 2)}, 22},
        {"doklad = ?", {QStringLiteral("D007   ")}, 1},
        {"COALESCE(dat_uc, ?) = ?", {Date(2024, 1, 1), Date(2024, 1, 1)}, 11},
    };
    for (const Case& k : cases) {
        EXPECT_EQ(
            sql_command(set, QStringLiteral("SELECT * FROM ucdenik WHERE ") + k.where, k.values),
            k.rows)
            << k.where;
    }
}

TEST_F(SqlCommandTest, SumsBySqlAreExactAtTheColumnsDecimals) {
    // 100 amounts of n.05 per account: the sum of 0.05 a hundred times is exactly 5.00.
    ASSERT_EQ(sql_command(set,
                          "SELECT ucet, SUM(castka) AS castka, COUNT(*) AS pocet "
                          "FROM ucdenik GROUP BY ucet ORDER BY ucet"),
              3);
    Cursor& c = set.cursor("c_SQLSelect");
    c.first();
    EXPECT_EQ(c.text("ucet"), "311");
    EXPECT_EQ(c.number("castka"), Decimal::fromString("14855.00"));  // 0+3+...+297 + 100*0.05
    // The sum is named like the column it adds up and so takes over its two decimals. A new name
    // such as celkem has no column to copy from, hence the definition passed to select below.
    EXPECT_EQ(c.number("castka").scale(), 2);
    EXPECT_EQ(c.number("pocet"), Decimal(100));
    // A name of its own: declared by the caller.
    ASSERT_EQ(set.select("SELECT SUM(castka) AS celkem FROM ucdenik", {}, "c_x",
                         {{"celkem", ColumnType::Numeric, 14, 2}})
                  .value(),
              1);
    // 0 to 299 add up to 44850, and 300 times 0.05 adds 15.
    EXPECT_EQ(set.cursor("c_x").number("celkem"), Decimal::fromString("44865.00"));
}

TEST_F(SqlCommandTest, SelectReplacesACursorOfTheSameNameEvenWhenItReadsIt) {
    ASSERT_EQ(
        sql_command(set, "SELECT doklad FROM ucdenik WHERE ucet = '311'", {}, {.cursor = "c_a"}),
        100);
    // The statement reads c_a and replaces it at once, so the old rows must stay readable until
    // the new ones are collected. Below D010 account 311 has D002, D005 and D008.
    ASSERT_EQ(
        sql_command(set, "SELECT doklad FROM c_a WHERE doklad < 'D010'", {}, {.cursor = "c_a"}), 3);
    EXPECT_EQ(set.cursor("c_a").count(), 3);
}

TEST_F(SqlCommandTest, OtherStatementsNeedSqlMode) {
    DbError e;
    // In local mode an INSERT is not carried out: the caller gets -1 and the user sees the message
    // about the server connection.
    EXPECT_EQ(sql_command(set, "INSERT INTO ucdenik (doklad) VALUES ('X')", {}, {}, &e), -1);
    EXPECT_EQ(fakes.messages->texts(), QStringList{"Připojení k SQL serveru se nezdařilo..."});
}

// Two stock cards share the key K1 in different warehouses, so a seek that ignored the warehouse
// would find the wrong name.
class SeekTest : public CompanyTest {
protected:
    void SetUp() override {
        CompanyTest::SetUp();
        Cursor& k = openTable(set, "sklkarty", "qvrsk");
        ASSERT_FALSE(k.appendRow({{"sklad", QStringLiteral("HLAVNI")},
                                  {"klic", QStringLiteral("K1")},
                                  {"nazev", QStringLiteral("šroub")}}));
        ASSERT_FALSE(k.appendRow({{"sklad", QStringLiteral("VEDLEJSI")},
                                  {"klic", QStringLiteral("K1")},
                                  {"nazev", QStringLiteral("matka")}}));
        ASSERT_TRUE(k.commit().ok());
    }
    DataSet set;
};

TEST_F(SeekTest, SklkartyByWarehouseAndCatalogKey) {
    // The key is one string with the warehouse padded to its 10 characters: VEDLEJSI needs two
    // spaces, HLAVNI four. With a wrong padding the split falls in the wrong place.
    EXPECT_TRUE(sql_seek(set, QStringLiteral("VEDLEJSI  K1"), "sklkarty", "skladklic"));
    EXPECT_EQ(set.cursor("sklkarty").text("nazev"), "matka");
    EXPECT_TRUE(sql_seek(set, QStringLiteral("HLAVNI    K1"), "sklkarty", "skladklic"));
    EXPECT_EQ(set.cursor("sklkarty").text("nazev"), "šroub");
    EXPECT_FALSE(sql_seek(set, QStringLiteral("HLAVNI    K2"), "sklkarty", "skladklic"));
    // A local miss moves the cursor to the end, unlike the view in the next test, which keeps its
    // row.
    EXPECT_TRUE(set.cursor("sklkarty").atEnd());
}

TEST_F(SeekTest, InSqlModeTheViewHoldsTheFoundCardAndAMissKeepsItsRows) {
    SqliteOptions o;
    o.create = true;
    auto server = SqliteStore::open(fakes.path("server.db"), o).value();
    ASSERT_FALSE(updateSchema(*server, appSchema().tables()));
    ASSERT_TRUE(server->exec("ATTACH DATABASE ? AS company", {fakes.path("Data/12/agenda.db")}));
    // SELECT * copies by position, so both sklkarty tables need the same columns in the same
    // order. The cards were committed in SetUp, which makes them visible to this second
    // connection.
    ASSERT_TRUE(server->exec("INSERT INTO sklkarty SELECT * FROM company.sklkarty"));
    // The lambda refers to the local variable server, so it has to be removed again before the
    // test returns; the last line does that.
    setServerStores([&](DatabaseKind, const QString&) { return server; });
    appState().g_sqlverze = true;
    DataSet views;
    ASSERT_TRUE(views.use("sklkarty"));
    EXPECT_EQ(views.cursor("sklkarty").count(), 2);
    EXPECT_TRUE(sql_seek(views, QStringLiteral("VEDLEJSI  K1"), "sklkarty", "skladklic"));
    // A successful seek in this mode reloads the view with the found card alone, which is why the
    // count falls from 2 to 1.
    EXPECT_EQ(views.cursor("sklkarty").count(), 1);
    EXPECT_EQ(views.cursor("sklkarty").text("nazev"), "matka");
    EXPECT_FALSE(sql_seek(views, QStringLiteral("HLAVNI    K9"), "sklkarty", "skladklic"));
    EXPECT_EQ(views.cursor("sklkarty").count(), 1);
    EXPECT_EQ(views.cursor("sklkarty").text("nazev"), "matka");
    setServerStores({});
}

TEST(EmptyDate, ServerZeroDateCountsOnlyInSqlMode) {
    ScopedFakes f;
    // The day the server stores for an empty date. In local mode it is an ordinary date, so only
    // the flag decides whether it counts as empty.
    const Date zero(1900, 1, 1);
    EXPECT_TRUE(emptydate(Date()));
    EXPECT_FALSE(emptydate(zero));
    appState().g_sqlverze = true;
    EXPECT_TRUE(emptydate(Date()));
    EXPECT_TRUE(emptydate(zero));
    EXPECT_FALSE(emptydate(Date(2024, 1, 1)));
}

}  // namespace
}  // namespace zelvar::testing
