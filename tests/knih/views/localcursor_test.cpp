// Sub-queries over local cursors: which parts of a condition are sub-queries, the parse
// errors, and how their local rows travel to the server (bound XML lists, never SQL text).
#include "knih/views/localcursor.h"

#include <gtest/gtest.h>

#include "fixture.h"
#include "knih/data/server/postgresdialect.h"
#include "knih/data/server/tsqldialect.h"

namespace zelvar::knih {
namespace {

using testing::localCursor;
using testing::ScopedFakes;

// Quoted text and names in square brackets are skipped, so parentheses and question marks in them
// mean nothing. A doubled quote, as in 'a''b', does not end its constant.
TEST(ParseSubqueries, FindsSubqueriesOutsideStringConstantsOnly) {
    // `markers` counts the question marks that stand for a value, those inside sub-queries
    // included. The one in front of a cursor name, as in ?c_a, is not among them.
    struct Case {
        const char* condition;
        int subqueries;
        int markers;
    };
    const Case cases[] = {
        {"symbol IN (SELECT doklad FROM ?c_vyber)", 1, 0},
        // "(", ")" and " from ?" inside a constant of any kind are text.
        {"nazev = '(x FROM ?c_a)'", 0, 0},
        {"nazev = \"a ) b\" AND symbol IN (SELECT doklad FROM ?c_a)", 1, 0},
        {"poznamka LIKE '% from ?c_a%'", 0, 0},
        {"[sloupec (] = ?", 0, 1},
        {"nazev = 'a''b ( from ?c'", 0, 0},
        // Parentheses inside the sub-query stay inside it; its marker goes to its local run.
        {"symbol IN (SELECT doklad FROM ?c_a WHERE (druh = 'P' OR druh = ?)) AND ico = ?", 1, 2},
        {"symbol IN (SELECT doklad FROM ?c_a) OR ico IN (SELECT ico FROM ?C_B WHERE x = ?)", 2, 1},
        // A sub-query inside another one belongs to the outer one's local run.
        {"symbol IN (SELECT doklad FROM ?c_a WHERE ico IN (SELECT ico FROM ?c_b))", 1, 0},
        {"doklad = ? AND ico = ?", 0, 2},
    };
    for (const Case& c : cases) {
        const ConditionParse p = parseSubqueries(QString::fromUtf8(c.condition));
        EXPECT_TRUE(p.ok()) << c.condition << ": " << p.error.toStdString();
        EXPECT_EQ(int(p.subqueries.size()), c.subqueries) << c.condition;
        EXPECT_EQ(int(p.markers.size()), c.markers) << c.condition;
    }
    const QString two = "a IN (SELECT x FROM ?c_a) AND b IN (SELECT y FROM ?c_b)";
    // `open` and `close` are the positions of the two parentheses themselves, hence the + 1 for
    // the length. For the first sub-query they are 5 and 24, which makes 20 characters.
    const ConditionParse p = parseSubqueries(two);
    ASSERT_EQ(p.subqueries.size(), 2u);
    EXPECT_EQ(two.mid(p.subqueries[0].open, p.subqueries[0].close - p.subqueries[0].open + 1),
              "(SELECT x FROM ?c_a)");
    EXPECT_EQ(two.mid(p.subqueries[1].open, p.subqueries[1].close - p.subqueries[1].open + 1),
              "(SELECT y FROM ?c_b)");
}

TEST(ParseSubqueries, ErrorsNameWhatIsMissingWithAnExcerpt) {
    struct Case {
        const char* condition;
        const char* error;
    };
    // For an unfinished constant the excerpt starts five characters before its opening quote, so
    // "nazev = 'Nov" is shown from "ev = 'Nov". If nothing follows the quote there is no excerpt.
    const Case cases[] = {
        {"nazev = '", "Textová konstanta není ukončena"},
        {"nazev = \"", "Textová konstanta není ukončena"},
        {"ico = ? AND nazev = 'Nov", "Textová konstanta není ukončena (ev = 'Nov...)"},
        {"x IN (SELECT a FROM ?c_a",
         "nenalezena koncová ) poddotazu\n........x IN (SELECT a FROM ?c_a........"},
        {"doklad FROM ?c_a)",
         "nenalezena počáteční ( poddotazu\n...........doklad FROM ?c_a)............"},
        {"x IN (  FROM ?c_a)",
         "neplatná definice ( SELECT ... FROM, poddotazu\n...........x IN (  FROM "
         "?c_a)..........."},
        {"x IN (SELECT a FROM ? )",
         "neplatná definice FROM ... ), poddotazu\n........x IN (SELECT a FROM ? )........."},
    };
    for (const Case& c : cases) {
        const ConditionParse p = parseSubqueries(QString::fromUtf8(c.condition));
        EXPECT_EQ(p.error, QString::fromUtf8(c.error)) << c.condition;
        // A failed parse yields no sub-queries at all, so a caller cannot go on with half of a
        // condition.
        EXPECT_TRUE(p.subqueries.empty());
    }
}

// The cursors live in `set`, as a window's would, and the condition is rewritten for one of the
// two dialects. Nothing is sent to a server: the tests read the SQL text and the list of values
// that would go with it.
class Shipping : public ::testing::Test {
protected:
    void SetUp() override {
        testing::declareViewTestTables();
        appState().g_sqlverze = true;
        // FV1 stands here twice to show that the list carries the rows as they are; the DISTINCT
        // in the declaration removes duplicates on the server.
        localCursor(set, "c_a", {"doklad"}, {{"FV1"}, {"FV2"}, {"FV1"}});
        // "A&B<" holds characters that XML has to escape.
        localCursor(set, "c_b", {"ico"}, {{"123"}, {"X"}, {"A&B<"}});
    }
    // Declared ahead of the set, so the fakes are still in place when the set and its cursors are
    // destroyed.
    ScopedFakes fakes;
    DataSet set;
    PostgresDialect pg;
    TsqlDialect tsql;
};

TEST_F(Shipping, TwoSubqueriesGiveTwoBoundListsAndNoRowAsText) {
    const QString condition =
        "symbol IN (SELECT doklad FROM ?c_a) AND ico IN (SELECT ico FROM ?c_b WHERE ico <> ?) "
        "AND celkem > ?";
    // Values belong to the markers in the order of the text. "X" goes to the marker inside the
    // second sub-query and is used up locally, where it removes the row X; 5 belongs to the outer
    // condition and travels on.
    auto shipped = sql_requerylocalcursor(set, pg, condition, {QString("X"), Decimal(5)});
    ASSERT_TRUE(shipped);
    EXPECT_TRUE(fakes.messages->boxes.empty());
    // Each sub-query is replaced where it stood by a read from its own numbered list, and the text
    // around it is unchanged.
    EXPECT_EQ(shipped->condition,
              "symbol IN (SELECT \"fv\" FROM zv_sub1) AND ico IN (SELECT \"fv\" FROM zv_sub2) "
              "AND celkem > ?");
    ASSERT_EQ(shipped->declarations.size(), 2);
    // The list is read by position, *[1], under the fixed name fv, so the local column name does
    // not enter the SQL. The 20 in varchar(20) is the width of the local field. The declaration
    // has one marker, for the whole XML text.
    EXPECT_EQ(shipped->declarations[0],
              "zv_sub1 (\"fv\") AS (SELECT DISTINCT x.\"fv\" COLLATE \"cs-CZ-x-icu\" FROM "
              "XMLTABLE('/root/r' PASSING CAST(? AS xml) COLUMNS \"fv\" varchar(20) PATH '*[1]') "
              "AS x)");
    EXPECT_TRUE(shipped->with().startsWith("WITH zv_sub1 (\"fv\") AS ("));
    // The local rows travel as values: each list once, in the order of the sub-queries, then
    // the condition's own value; the sub-query's value stayed local.
    ASSERT_EQ(shipped->values.size(), 3);
    EXPECT_EQ(textOf(shipped->values[0]),
              "<root><r><doklad>FV1</doklad></r><r><doklad>FV2</doklad></r>"
              "<r><doklad>FV1</doklad></r></root>");
    EXPECT_EQ(textOf(shipped->values[1]),
              "<root><r><ico>123</ico></r><r><ico>A&amp;B&lt;</ico></r></root>");
    EXPECT_EQ(numberOf(shipped->values[2]), Decimal(5));
    for (const QString& d : shipped->declarations) EXPECT_FALSE(d.contains("FV1"));
    EXPECT_FALSE(shipped->condition.contains("A&B"));
}

TEST_F(Shipping, TheSqlServerFormReadsTheSameList) {
    auto shipped = sql_requerylocalcursor(set, tsql, "symbol IN (SELECT doklad FROM ?c_a)");
    ASSERT_TRUE(shipped);
    ASSERT_EQ(shipped->declarations.size(), 1);
    // An empty element has no text node, so value() gives NULL for it; ISNULL turns that back into
    // the empty text that the local row held.
    EXPECT_EQ(shipped->declarations[0],
              "zv_sub1 ([fv]) AS (SELECT DISTINCT ISNULL(n.r.value('(*[1]/text())[1]', "
              "'nvarchar(20)'), '') COLLATE Czech_CI_AS FROM (SELECT CAST(? AS xml) AS x) AS s "
              "CROSS APPLY s.x.nodes('/root/r') AS n(r))");
    EXPECT_EQ(shipped->condition, "symbol IN (SELECT [fv] FROM zv_sub1)");
}

TEST_F(Shipping, AConstantInsideASubqueryStaysInItsLocalRun) {
    // No values are passed: the question marks inside both constants are text, and neither one may
    // ask for a value or name a cursor.
    auto shipped = sql_requerylocalcursor(
        set, pg, "symbol IN (SELECT doklad FROM ?c_a WHERE doklad <> ' from ?x') AND x = '(?)'");
    ASSERT_TRUE(shipped);
    EXPECT_EQ(shipped->condition, "symbol IN (SELECT \"fv\" FROM zv_sub1) AND x = '(?)'");
    // The only value is the list itself, already filtered by the local condition.
    ASSERT_EQ(shipped->values.size(), 1);
    EXPECT_TRUE(textOf(shipped->values[0]).contains("<doklad>FV2</doklad>"));
}

TEST_F(Shipping, ServerFormsOfTheLocalColumnTypes) {
    TableDef def("c_typy", QString());
    def.d("datum").n("castka", 14, 2).l("hotove");
    auto c = set.createCursor(def);
    ASSERT_TRUE(c);
    // The first row leaves its date empty. The second one leaves out hotove, which then travels as
    // 0.
    ASSERT_FALSE(c.value()->appendRow(
        {{"datum", Date()}, {"castka", Decimal::fromString("12.50")}, {"hotove", true}}));
    ASSERT_FALSE(c.value()->appendRow({{"datum", Date(2024, 1, 15)}, {"castka", Decimal(-3)}}));
    struct Case {
        const char* column;
        const char* xml;
        const char* type;  // in the declaration for PostgreSQL
    };
    // The local field decides the server type: n(14, 2) is declared as numeric(13,2), and its
    // values are written with two decimals, so -3 becomes -3.00.
    const Case cases[] = {
        // An empty date is the server's empty date, so it meets the stored empty dates.
        {"datum", "<root><r><datum>1900-01-01</datum></r><r><datum>2024-01-15</datum></r></root>",
         "date"},
        {"castka", "<root><r><castka>12.50</castka></r><r><castka>-3.00</castka></r></root>",
         "numeric(13,2)"},
        {"hotove", "<root><r><hotove>1</hotove></r><r><hotove>0</hotove></r></root>", "boolean"},
    };
    for (const Case& k : cases) {
        const QString condition =
            QString("x IN (SELECT %1 FROM ?c_typy)").arg(QString::fromLatin1(k.column));
        auto shipped = sql_requerylocalcursor(set, pg, condition);
        ASSERT_TRUE(shipped) << k.column;
        EXPECT_EQ(textOf(shipped->values[0]), QString::fromLatin1(k.xml));
        EXPECT_TRUE(shipped->declarations[0].contains(
            QString("\"fv\" %1 PATH").arg(QString::fromLatin1(k.type))))
            << shipped->declarations[0].toStdString();
        // A collation belongs to text only, so these three types must come without one.
        EXPECT_FALSE(shipped->declarations[0].contains("COLLATE")) << k.column;
    }
}

TEST_F(Shipping, AConditionThatDoesNotParseIsShownAndNothingIsShipped) {
    auto shipped = sql_requerylocalcursor(set, pg, "x IN (SELECT a FROM ?c_a");
    EXPECT_FALSE(shipped);
    ASSERT_EQ(fakes.messages->boxes.size(), 1u);
    const MessageRequest& m = fakes.messages->boxes[0].request;
    // The message is built from a fixed opening, the parse error with its excerpt, a blank line
    // and the whole condition.
    EXPECT_EQ(m.text,
              "Chyba rozkladu podmínky SQL dotazu: nenalezena koncová ) poddotazu\n"
              "........x IN (SELECT a FROM ?c_a........\n\nx IN (SELECT a FROM ?c_a");
    EXPECT_EQ(m.title, "Upozornění");
    EXPECT_EQ(m.icon, MessageIcon::Exclamation);

    // Cleared so that the count below is that of the second call alone.
    fakes.messages->boxes.clear();
    // The first sub-query is complete here, but the open constant after it still stops the whole
    // condition.
    EXPECT_FALSE(sql_requerylocalcursor(set, pg, "x IN (SELECT a FROM ?c_a) AND nazev = '"));
    ASSERT_EQ(fakes.messages->boxes.size(), 1u);
    EXPECT_TRUE(fakes.messages->boxes[0].request.text.startsWith(
        "Chyba rozkladu podmínky SQL dotazu: Textová konstanta není ukončena\n\n"));
}

TEST_F(Shipping, ASubqueryThatCannotRunLocallyGoesToTheErrorHandler) {
    // The condition parses, but no cursor c_neni exists, so the failure comes from the local run.
    // It arrives as a notice and not as a message box, and quotes the sub-query without the
    // question mark before the cursor name.
    auto shipped = sql_requerylocalcursor(set, pg, "symbol IN (SELECT doklad FROM ?c_neni)");
    EXPECT_FALSE(shipped);
    EXPECT_TRUE(fakes.messages->noticeTexts().contains(
        "Hlášení systému č.: 1098  Nepodařilo se vytvořit seznam hodnot poddotazu "
        "'SELECT doklad FROM c_neni'"))
        << fakes.messages->noticeTexts().join('|').toStdString();
}

TEST_F(Shipping, AnEmptyLocalListSelectsNothing) {
    localCursor(set, "c_prazdny", {"doklad"}, {});
    auto shipped = sql_requerylocalcursor(set, pg, "symbol IN (SELECT doklad FROM ?c_prazdny)");
    ASSERT_TRUE(shipped);
    // The list is bound even without rows. A root without r elements gives the server no rows, so
    // the IN matches nothing and the condition needs no special form.
    EXPECT_EQ(textOf(shipped->values[0]), "<root></root>");
}

}  // namespace
}  // namespace zelvar::knih
