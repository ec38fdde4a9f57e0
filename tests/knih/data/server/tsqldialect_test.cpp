// The SQL Server dialect as the text it sends: DDL, TOP, the view statements with their
// bound values, empty dates as 1900-01-01, and the mapping of its error numbers.
#include "knih/data/server/tsqldialect.h"

#include <gtest/gtest.h>

#include <QSqlError>

#include "knih/data/server/odbcstore.h"
#include "knih/data/server/serverview.h"

namespace zelvar::knih {
namespace {

// Pins the exact SQL text and bound values that TsqlDialect, ViewDefinition and odbcConnectString
// produce; the tests here open no store. Small TableDef and ColumnDef values go to a fresh dialect
// and whole strings are compared, so a change in spacing, quoting or clause order fails. fakvyst()
// supplies the table for the DDL, insert and paging tests, while viewCases() feeds the
// parameterised ViewWhere test. A view takes the dialect as an argument and returns SQL together
// with its values, so the order of the values has to follow the order of the question marks.
TableDef fakvyst() {
    return TableDef(QStringLiteral("fakvyst"), QStringLiteral("qvrj"))
        .c(QStringLiteral("doklad"), 10, RefKind::Document)
        .c(QStringLiteral("ico"), 12, RefKind::Partner)
        .d(QStringLiteral("dat_vyst"))
        .n(QStringLiteral("celkem"), 14, 2)
        .index(QStringLiteral("doklad"), {QStringLiteral("doklad")}, true);
}

TEST(TsqlDialect, CreatesTheTableWithItsIdentityGuidAndIndexes) {
    TsqlDialect d;
    const QStringList ddl = d.createTable(fakvyst());
    // The order of the list is part of the contract: the table comes first because the index
    // statements name it, then the unique guid index, the declared index and the index for the
    // reference. Each statement tests for its object first, so running the list again on a
    // finished database does nothing. doklad is a reference as well, but it gets no second index
    // beside the declared one.
    const QStringList expected = {
        "IF OBJECT_ID(N'fakvyst', N'U') IS NULL CREATE TABLE [fakvyst] ("
        "[id] int IDENTITY(1,1) NOT NULL PRIMARY KEY, [guid] char(36) NOT NULL, "
        "[doklad] nvarchar(10) COLLATE Czech_CI_AS NOT NULL DEFAULT N'', "
        "[ico] nvarchar(12) COLLATE Czech_CI_AS NOT NULL DEFAULT N'', "
        "[dat_vyst] date NOT NULL DEFAULT '19000101', "
        "[celkem] numeric(13,2) NOT NULL DEFAULT 0)",
        "IF NOT EXISTS (SELECT 1 FROM sys.indexes WHERE name = N'fakvyst_guid' AND object_id = "
        "OBJECT_ID(N'fakvyst')) CREATE UNIQUE INDEX [fakvyst_guid] ON [fakvyst] ([guid])",
        "IF NOT EXISTS (SELECT 1 FROM sys.indexes WHERE name = N'fakvyst_doklad' AND object_id = "
        "OBJECT_ID(N'fakvyst')) CREATE UNIQUE INDEX [fakvyst_doklad] ON [fakvyst] ([doklad])",
        // The partner reference is indexed although no declared index starts with it.
        "IF NOT EXISTS (SELECT 1 FROM sys.indexes WHERE name = N'fakvyst_ico' AND object_id = "
        "OBJECT_ID(N'fakvyst')) CREATE INDEX [fakvyst_ico] ON [fakvyst] ([ico])",
    };
    EXPECT_EQ(ddl, expected);
}

TEST(TsqlDialect, ColumnClausesByType) {
    struct Case {
        ColumnDef column;
        const char* clause;
    };
    // The width of a numeric column counts the decimal point, while the precision on the server
    // counts digits. So 5,2 becomes numeric(4,2), but 6,0 stays numeric(6,0) because there is no
    // point to subtract.
    const Case cases[] = {
        {{"nazev", ColumnType::Char, 30},
         "[nazev] nvarchar(30) COLLATE Czech_CI_AS NOT NULL DEFAULT N''"},
        {{"cena", ColumnType::Numeric, 5, 2}, "[cena] numeric(4,2) NOT NULL DEFAULT 0"},
        {{"pocet", ColumnType::Numeric, 6, 0}, "[pocet] numeric(6,0) NOT NULL DEFAULT 0"},
        {{"datum", ColumnType::Date}, "[datum] date NOT NULL DEFAULT '19000101'"},
        {{"zmena", ColumnType::DateTime}, "[zmena] datetime NOT NULL DEFAULT '19000101 00:00:00'"},
        {{"platce", ColumnType::Logical}, "[platce] bit NOT NULL DEFAULT 0"},
        {{"pozn", ColumnType::Memo},
         "[pozn] nvarchar(max) COLLATE Czech_CI_AS NOT NULL DEFAULT N''"},
        {{"poradi", ColumnType::Integer}, "[poradi] int NOT NULL DEFAULT 0"},
    };
    TsqlDialect d;
    for (const Case& c : cases) EXPECT_EQ(d.columnClause(c.column), c.clause) << c.clause;
    // COL_LENGTH yields NULL for a column that does not exist, which makes the ALTER repeatable.
    // The default is needed too: SQL Server refuses to add a NOT NULL column to a table with rows
    // unless it knows what to fill in.
    EXPECT_EQ(d.addColumn(fakvyst(), {"uhrazeno", ColumnType::Numeric, 14, 2}),
              QStringList{"IF COL_LENGTH(N'fakvyst', N'uhrazeno') IS NULL ALTER TABLE [fakvyst] "
                          "ADD [uhrazeno] numeric(13,2) NOT NULL DEFAULT 0"});
}

TEST(TsqlDialect, LimitsWithTopAndReturnsTheNewIdThroughOutput) {
    TsqlDialect d;
    EXPECT_EQ(d.selectLimited("[doklad]", "[fakvyst]", "[ico] = ?", "[doklad]", 1),
              "SELECT TOP (1) [doklad] FROM [fakvyst] WHERE [ico] = ? ORDER BY [doklad]");
    // A limit of -1 leaves TOP out, and an empty condition or order drops its whole keyword, so no
    // dangling WHERE or ORDER BY remains.
    EXPECT_EQ(d.selectLimited("*", "[fakvyst]", {}, {}, -1), "SELECT * FROM [fakvyst]");
    // OUTPUT has to stand between the column list and VALUES. It hands back the identity value in
    // the same round trip, and id itself is missing from the column list because the server
    // assigns it.
    EXPECT_EQ(d.insert(fakvyst(), {"guid", "doklad"}),
              "INSERT INTO [fakvyst] ([guid], [doklad]) OUTPUT INSERTED.[id] VALUES (?, ?)");
    // The id is appended as a tie-breaker so that rows with equal keys keep a fixed order. Both
    // fakvyst() temporaries live until the end of the full expression, so what findIndex yields
    // can still be used inside the call.
    EXPECT_EQ(d.orderBy(fakvyst(), *fakvyst().findIndex("doklad")),
              "[doklad] COLLATE Czech_CI_AS, [id]");
    // The comparison holds two question marks for one value, so the caller must bind that value
    // twice. nullSafeMarkers() reports this number, and the two have to change together.
    EXPECT_EQ(d.nullSafeEqual("[ico]"), "([ico] = ? OR ([ico] IS NULL AND ? IS NULL))");
    EXPECT_EQ(d.nullSafeMarkers(), 2);
    EXPECT_EQ(d.savepoint("sp1"), "SAVE TRANSACTION sp1");
    EXPECT_EQ(d.rollbackToSavepoint("sp1"), "ROLLBACK TRANSACTION sp1");
    // T-SQL has no statement that releases a savepoint, so the text is empty and a caller has to
    // be ready to send nothing.
    EXPECT_TRUE(d.releaseSavepoint("sp1").isEmpty());
    // Only the closing bracket ends a quoted name, so it is the character that gets doubled: a]b
    // becomes [a]]b].
    EXPECT_EQ(d.quote("a]b"), "[a]]b]");
}

TEST(TsqlDialect, EmptyDatesAreSentAs1900AndReadBackEmpty) {
    TsqlDialect d;
    const ColumnDef date{"dat_vyst", ColumnType::Date};
    const ColumnDef stamp{"zmena", ColumnType::DateTime};
    // The date columns are created NOT NULL, so an empty date needs a real value. An invalid Date
    // and a Value holding nothing both become the column default, 1900-01-01.
    EXPECT_EQ(d.toDb(Date(), &date).toDate().toString(Qt::ISODate), "1900-01-01");
    EXPECT_EQ(d.toDb(Value{}, &date).toDate().toString(Qt::ISODate), "1900-01-01");
    EXPECT_EQ(d.toDb(QDateTime(), &stamp).toDateTime().toString(Qt::ISODate),
              "1900-01-01T00:00:00");
    EXPECT_EQ(d.toDb(Date(2024, 1, 15), &date).toDate().toString(Qt::ISODate), "2024-01-15");
    // Free SQL binds an empty date the same way, so "dat_uhr = ?" finds the empty ones.
    EXPECT_EQ(d.toDb(Date(), nullptr).toDate().toString(Qt::ISODate), "1900-01-01");

    // The way back accepts a QDate, a QDateTime at midnight and NULL for a date column, and each
    // of them reads as the empty date. Other days pass through unchanged.
    EXPECT_TRUE(dateOf(d.fromDb(QDate(1900, 1, 1), date)).isEmpty());
    EXPECT_TRUE(dateOf(d.fromDb(QDateTime(QDate(1900, 1, 1), QTime(0, 0)), date)).isEmpty());
    EXPECT_TRUE(dateOf(d.fromDb(QVariant(), date)).isEmpty());
    EXPECT_EQ(dateOf(d.fromDb(QDate(2024, 1, 15), date)), Date(2024, 1, 15));
    // A DateTime column must yield the QDateTime alternative even when it is empty, because
    // std::get throws if the variant holds another type. Emptiness shows as an invalid QDateTime.
    EXPECT_FALSE(
        std::get<QDateTime>(d.fromDb(QDateTime(QDate(1900, 1, 1), QTime(0, 0)), stamp)).isValid());
    // Without a column definition the result still has to be a Date, and the 1900 rule still
    // applies to it.
    EXPECT_TRUE(std::holds_alternative<Date>(d.fromDbUntyped(QDate(1900, 1, 1))));
    EXPECT_TRUE(dateOf(d.fromDbUntyped(QDate(1900, 1, 1))).isEmpty());
}

TEST(TsqlDialect, NumbersAndTextsTravelExactly) {
    TsqlDialect d;
    // With width 14 and two decimals, one place goes to the point and 11 digits remain before it.
    // The value 123456789012 has 12, which is why it serves as the overflow example below.
    const ColumnDef celkem{"celkem", ColumnType::Numeric, 14, 2};
    EXPECT_EQ(d.toDb(Decimal::fromString("1234.5"), &celkem).toString(), "1234.50");
    // The third decimal is rounded half up: 0.125 becomes 0.13, where rounding to the even digit
    // would give 0.12.
    EXPECT_EQ(d.toDb(Decimal::fromString("0.125"), &celkem).toString(), "0.13");
    // Too wide for N(14,2): sent as it is, so the server refuses it instead of storing 0.
    EXPECT_EQ(d.toDb(Decimal::fromString("123456789012"), &celkem).toString(), "123456789012");
    EXPECT_EQ(numberOf(d.fromDb(QStringLiteral("1234.50"), celkem)), Decimal::fromString("1234.5"));
    // The scale comes from the column: 1234.50 equals 1234.5 as a value and still carries two
    // decimals.
    EXPECT_EQ(numberOf(d.fromDb(QStringLiteral("1234.50"), celkem)).scale(), 2);
    const ColumnDef doklad{"doklad", ColumnType::Char, 10};
    // Padding to the column width is cut off on reading, so the ten characters of "FV001     "
    // compare equal to the plain code.
    EXPECT_EQ(textOf(d.fromDb(QStringLiteral("FV001     "), doklad)), "FV001");
    // An empty text is sent as '' (text columns are NOT NULL), not as NULL.
    const QVariant empty = d.toDb(Value{}, &doklad);
    EXPECT_TRUE(empty.toString().isEmpty());
    // Qt tells a null QString from an empty one, and a null would be bound as NULL. The text
    // therefore has to be empty but not null, and the line above alone would not show the
    // difference.
    EXPECT_FALSE(empty.toString().isNull());
}

TEST(TsqlDialect, MapsServerErrorsToTheirKinds) {
    struct Case {
        const char* code;  // SQLSTATE/native as the ODBC store reports it
        ErrorKind kind;
    };
    // The code holds two parts and both matter. 08001/0 has the native number 0, so there the
    // SQLSTATE has to tell that the connection failed, while 23000 comes with two different
    // numbers for a duplicate. 42000/102 shows the fallback to Failed.
    const Case cases[] = {
        {"23000/2627", ErrorKind::Duplicate},   {"23000/2601", ErrorKind::Duplicate},
        {"40001/1205", ErrorKind::Locked},      {"HY000/1222", ErrorKind::Locked},
        {"22003/8115", ErrorKind::Overflow},    {"42S02/208", ErrorKind::NotFound},
        {"08S01/10054", ErrorKind::Connection}, {"08001/0", ErrorKind::Connection},
        {"42000/102", ErrorKind::Failed},
    };
    TsqlDialect d;
    for (const Case& c : cases) {
        // StatementError is passed for all cases, even the connection ones, so the kind has to
        // come from the code string and not from the error type of Qt.
        const QSqlError e("QODBC", "server text", QSqlError::StatementError, c.code);
        const DbError r = d.classify(e, "UPDATE [x] SET [a] = ?");
        EXPECT_EQ(r.kind, c.kind) << c.code;
        EXPECT_TRUE(r.detail.contains("UPDATE [x]")) << c.code;
    }
}

TEST(TsqlDialect, ConnectStringKeepsEveryValueInsideItsAttribute) {
    OdbcSettings s;
    s.server = ServerKind::SqlServer;
    s.driver = "ODBC Driver 18 for SQL Server";
    s.host = ".\\SQLEXPRESS";
    s.user = "ucetni";
    // The semicolon would end the attribute and the brace would end a quoted value. The expected
    // text therefore wraps the password in braces and doubles the inner one: {a;b}}c}.
    s.password = "a;b}c";
    EXPECT_EQ(odbcConnectString(s, "zelvar_Agenda3"),
              "DRIVER={ODBC Driver 18 for SQL Server};SERVER=.\\SQLEXPRESS;"
              "DATABASE=zelvar_Agenda3;UID=ucetni;PWD={a;b}}c};");
    // User and password stay set here, yet both disappear from the string: Trusted_Connection
    // replaces UID and PWD. The port is appended to the server after a comma, since SQL Server
    // takes no separate port attribute.
    s.trusted = true;
    s.port = 1433;
    EXPECT_EQ(odbcConnectString(s, "zelvar"),
              "DRIVER={ODBC Driver 18 for SQL Server};SERVER=.\\SQLEXPRESS,1433;"
              "DATABASE=zelvar;Trusted_Connection=yes;");
    OdbcSettings pg;
    pg.server = ServerKind::PostgreSql;
    pg.driver = "/usr/lib/x86_64-linux-gnu/odbc/psqlodbcw.so";
    pg.host = "127.0.0.1";
    pg.port = 5432;
    pg.user = "zelvar";
    // PostgreSQL gets its port as an attribute of its own. The database name contains a semicolon,
    // so it is put in braces and stays one value instead of starting a second DRIVER attribute.
    EXPECT_EQ(odbcConnectString(pg, "x;DRIVER=evil"),
              "DRIVER={/usr/lib/x86_64-linux-gnu/odbc/psqlodbcw.so};SERVER=127.0.0.1;PORT=5432;"
              "DATABASE={x;DRIVER=evil};Protocol=7.4-0;UID=zelvar;");
}

// --- views -------------------------------------------------------------------------------

struct ViewCase {
    // Describes the case for the reader. The generated test name uses the index instead, since the
    // spaces and colons in these texts are not allowed in a gtest name.
    const char* name;
    TableDef table;
    ViewParameters params;
    const char* where;   // the WHERE the view sends
    // In the order of the question marks in where. Dates are written in ISO form so that one list
    // can hold texts and dates.
    QStringList values;  // the bound values as text
};

// Builds a table with columns in the order given, which is also the order a view selects them in.
// The second TableDef argument is the same for all tables made here; the cases differ by name and
// columns.
TableDef withColumns(const char* name, std::initializer_list<ColumnDef> columns) {
    TableDef t(QString::fromLatin1(name), QStringLiteral("qvrj"));
    for (const auto& c : columns) t.column(c);
    return t;
}

const ColumnDef kDoklad{"doklad", ColumnType::Char, 10};
const ColumnDef kSymbol{"symbol", ColumnType::Char, 10};
const ColumnDef kIco{"ico", ColumnType::Char, 12};
const ColumnDef kDatVyst{"dat_vyst", ColumnType::Date};

// The name of the table decides which column a parameter restricts: Doklad means doklad in fakvyst
// but symbol in fvpoloz, although fvpoloz has a doklad column too. The relace parameter is
// compared with = for the books and the stock tables, but as a prefix for ucdenik, akce, mzdy1 and
// mneprit.
std::vector<ViewCase> viewCases() {
    using P = ViewParam;
    // Conditions follow the order of the table's rules, not of the set() calls: the stock
    // movements set Klic first, yet the date leads. banka ignores ICO even though it has the
    // column. For mneprit, style 112 gives yyyymmdd and char(6) cuts it to yyyymm, so 202403 finds
    // the whole of March. In the wildcard case %, _, [ and ! each get a ! in front before the
    // closing % is added.
    return {
        {"all pairs off: every row", withColumns("fakvyst", {kDoklad, kIco, kDatVyst}), {}, "", {}},
        {"document list",
         withColumns("fakvyst", {kDoklad, kIco, kDatVyst}),
         ViewParameters()
             .set(P::Doklad, "FV24")
             .set(P::ICO, "2570")
             .set(P::Datum, Date(2024, 1, 1)),
         "[doklad] LIKE ? ESCAPE '!' AND [ico] LIKE ? ESCAPE '!' AND [dat_vyst] >= ?",
         {"FV24%", "2570%", "2024-01-01"}},
        {"a pair the table has no restriction for is ignored",
         withColumns("objprij", {kDoklad, kIco, kDatVyst}),
         ViewParameters().set(P::Klic, "X").set(P::ICO, "1"),
         "[ico] LIKE ? ESCAPE '!'",
         {"1%"}},
        {"cash book equals p_relace",
         withColumns("pokladna", {kDoklad, kDatVyst, {"pokladna", ColumnType::Char, 3}, kIco}),
         ViewParameters().set(P::relace, "01 ").set(P::ICO, "123"),
         "[pokladna] = ? AND [ico] LIKE ? ESCAPE '!'",
         {"01", "123%"}},
        {"bank book",
         withColumns("banka", {kDoklad, kDatVyst, {"banka", ColumnType::Char, 3}, kIco}),
         ViewParameters().set(P::relace, "KB").set(P::ICO, "9"),
         "[banka] = ?",
         {"KB"}},
        {"internal book",
         withColumns("interni", {kDoklad, kDatVyst, {"denik", ColumnType::Char, 3}}),
         ViewParameters().set(P::relace, "ID"),
         "[denik] = ?",
         {"ID"}},
        {"items by symbol",
         withColumns("fvpoloz", {kSymbol, kDoklad}),
         ViewParameters().set(P::Doklad, "FV001"),
         "[symbol] LIKE ? ESCAPE '!'",
         {"FV001%"}},
        {"stock movements",
         withColumns("sklpohyb", {kSymbol,
                                  {"dat_pohybu", ColumnType::Date},
                                  {"klic", ColumnType::Char, 20},
                                  {"sklad", ColumnType::Char, 10}}),
         ViewParameters()
             .set(P::Klic, "K1")
             .set(P::relace, "HLAVNI")
             .set(P::Datum, Date(2024, 2, 1)),
         "[dat_pohybu] >= ? AND [klic] LIKE ? ESCAPE '!' AND [sklad] = ?",
         {"2024-02-01", "K1%", "HLAVNI"}},
        {"stock cards",
         withColumns("sklkarty", {{"sklad", ColumnType::Char, 10}, {"klic", ColumnType::Char, 20}}),
         ViewParameters().set(P::relace, "HLAVNI").set(P::Klic, "K"),
         "[sklad] = ? AND [klic] LIKE ? ESCAPE '!'",
         {"HLAVNI", "K%"}},
        {"catalogue",
         withColumns("katalog", {{"skupina", ColumnType::Char, 10},
                                 {"klic", ColumnType::Char, 20},
                                 {"kod", ColumnType::Char, 20}}),
         ViewParameters().set(P::Skupina, "A").set(P::Klic, "B").set(P::Kod, "C"),
         "[skupina] LIKE ? ESCAPE '!' AND [klic] LIKE ? ESCAPE '!' AND [kod] LIKE ? ESCAPE '!'",
         {"A%", "B%", "C%"}},
        {"partners",
         withColumns("adresy", {kIco}),
         ViewParameters().set(P::ICO, "25701234"),
         "[ico] LIKE ? ESCAPE '!'",
         {"25701234%"}},
        {"journal: symbol begins with p_relace",
         withColumns("ucdenik", {kDoklad, kSymbol}),
         ViewParameters().set(P::relace, "FV"),
         "[symbol] LIKE ? ESCAPE '!'",
         {"FV%"}},
        {"audit log",
         withColumns("akce", {kDoklad, {"os_cislo", ColumnType::Char, 10}}),
         ViewParameters().set(P::relace, "12"),
         "[os_cislo] LIKE ? ESCAPE '!'",
         {"12%"}},
        {"payroll",
         withColumns("mzdy1",
                     {{"os_cislo", ColumnType::Char, 10}, {"obdobi", ColumnType::Char, 6}}),
         ViewParameters().set(P::OsCislo, "12").set(P::relace, "2024"),
         "[os_cislo] = ? AND [obdobi] LIKE ? ESCAPE '!'",
         {"12", "2024%"}},
        {"absences by month of od",
         withColumns("mneprit", {{"os_cislo", ColumnType::Char, 10}, {"od", ColumnType::Date}}),
         ViewParameters().set(P::OsCislo, "7").set(P::relace, "202403"),
         "[os_cislo] = ? AND CONVERT(char(6), [od], 112) LIKE ? ESCAPE '!'",
         {"7", "202403%"}},
        {"wildcards of a value match themselves",
         withColumns("adresy", {kIco}),
         ViewParameters().set(P::ICO, "5%_[!"),
         "[ico] LIKE ? ESCAPE '!'",
         {"5!%!_![!!%"}},
        {"tables without restrictions",
         withColumns("firmy", {kIco}),
         ViewParameters().set(P::ICO, "1"),
         "",
         {}},
    };
}

// Empty on purpose: it only ties the ViewCase parameter type to the test below.
class ViewWhere : public ::testing::TestWithParam<ViewCase> {};

TEST_P(ViewWhere, RestrictsAsTheTableOfPairsSays) {
    const ViewCase& c = GetParam();
    TsqlDialect d;
    // The condition comes back without the WHERE keyword, and an empty text means that no
    // restriction applies.
    const BoundSql w = ViewDefinition(c.table).where(d, c.params);
    EXPECT_EQ(w.sql, QString::fromLatin1(c.where));
    QStringList values;
    for (const QVariant& v : w.values)
        values << (v.typeId() == QMetaType::QDate ? v.toDate().toString(Qt::ISODate)
                                                  : v.toString());
    EXPECT_EQ(values, c.values);
}

// The names become case0, case1 and so on, so inserting a case in the middle of viewCases()
// renames those after it.
INSTANTIATE_TEST_SUITE_P(Tables, ViewWhere, ::testing::ValuesIn(viewCases()),
                         [](const auto& info) { return "case" + std::to_string(info.index); });

TEST(TsqlView, SelectsEveryColumnInBatchesContinuingAfterTheLastRow) {
    TsqlDialect d;
    const ViewDefinition view(fakvyst());
    EXPECT_EQ(view.name(), "qvrj_fakvyst");
    const BoundSql first = view.select(d, ViewParameters().set(ViewParam::Doklad, "FV"), 100);
    EXPECT_EQ(first.sql,
              "SELECT TOP (100) [id], [guid], [doklad], [ico], [dat_vyst], [celkem] FROM [fakvyst] "
              "WHERE [doklad] LIKE ? ESCAPE '!' ORDER BY [id]");
    // A batch continues from the key of the last row read instead of an offset: after id 250 the
    // next one asks for larger ids. The braces make a list with the single value 250. The caller's
    // condition is put in parentheses so that joining it with AND cannot change its meaning.
    const BoundSql next =
        view.select(d, ViewParameters().set(ViewParam::Doklad, "FV"), 100, QList<QVariant>{250});
    EXPECT_EQ(next.sql,
              "SELECT TOP (100) [id], [guid], [doklad], [ico], [dat_vyst], [celkem] FROM [fakvyst] "
              "WHERE ([doklad] LIKE ? ESCAPE '!') AND ([id] > ?) ORDER BY [id]");
    // The restriction's value precedes the continuation value, matching the order of the two
    // conditions.
    EXPECT_EQ(next.values, (QList<QVariant>{"FV%", 250}));

    // pdkody is ordered by its code, so a batch continues after (kod, id).
    const TableDef pdkody = withColumns("pdkody", {{"kod", ColumnType::Char, 10}});
    // The sort column may repeat, so the code alone cannot mark the position. After (A1, 7) the
    // batch takes larger codes, or code A1 with an id above 7. The code is therefore bound twice,
    // and rows sharing a code are neither skipped nor read again when a batch ends between them.
    const BoundSql codes = ViewDefinition(pdkody).select(d, {}, 100, QList<QVariant>{"A1", 7});
    EXPECT_EQ(codes.sql,
              "SELECT TOP (100) [id], [guid], [kod] FROM [pdkody] WHERE ([kod] > ? OR ([kod] = ? "
              "AND [id] > ?)) ORDER BY [kod] COLLATE Czech_CI_AS, [id]");
    EXPECT_EQ(codes.values, (QList<QVariant>{"A1", "A1", 7}));
}

TEST(TsqlView, SeekSelectsTheFirstRowOfTheKey) {
    struct Case {
        TableDef table;
        QString key;
        QString tag;
        const char* sql;
        QStringList values;
    };
    // The widths matter for the seek: a compound key is cut by them. With sklad at 10 characters,
    // "HLAVNI    KAT-0002" splits into HLAVNI, with its padding removed, and KAT-0002.
    const TableDef sklkarty = withColumns("sklkarty", {{"sklad", ColumnType::Char, 10},
                                                       {"klic", ColumnType::Char, 20},
                                                       {"nazev", ColumnType::Char, 30}});
    const TableDef ucdenik = withColumns("ucdenik", {kDoklad, kSymbol});
    // The tag picks the compared columns, and ORDER BY id with TOP (1) makes the result definite
    // when several rows share the key. The last case has a tag that the table does not know: it
    // yields empty SQL and no values, so a caller has to check for that before sending it.
    const Case cases[] = {
        {sklkarty,
         "HLAVNI    KAT-0002",
         "skladklic",
         "SELECT TOP (1) [id], [guid], [sklad], [klic], [nazev] FROM [sklkarty] WHERE [sklad] = ? "
         "AND [klic] = ? ORDER BY [id]",
         {"HLAVNI", "KAT-0002"}},
        {ucdenik,
         "FV001",
         "doklad",
         "SELECT TOP (1) [id], [guid], [doklad], [symbol] FROM [ucdenik] WHERE [doklad] = ? "
         "ORDER BY [id]",
         {"FV001"}},
        {sklkarty,
         "Šroub",
         "nazev",
         "SELECT TOP (1) [id], [guid], [sklad], [klic], [nazev] FROM [sklkarty] WHERE [nazev] = ? "
         "ORDER BY [id]",
         {"Šroub"}},
        {sklkarty, "x", "neni", "", {}},
    };
    TsqlDialect d;
    for (const Case& c : cases) {
        const BoundSql s = ViewDefinition(c.table).seek(d, c.key, c.tag);
        EXPECT_EQ(s.sql, QString::fromLatin1(c.sql)) << c.tag.toStdString();
        QStringList values;
        for (const QVariant& v : s.values) values << v.toString();
        EXPECT_EQ(values, c.values) << c.tag.toStdString();
    }
}

}  // namespace
}  // namespace zelvar::knih
