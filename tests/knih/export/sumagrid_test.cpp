/*
 * Checks the summary of a list: sumagridFigures counts the rows and adds up the numeric columns,
 * sumagridText turns the figures into lines, and sumagrid shows them in a message box. Number
 * formatting is tested first and by itself, since the text depends on it.
 */
#include "knih/export/sumagrid.h"

#include "fixture.h"

namespace zelvar::testing {
namespace {

// Whole numbers show no decimals, others two to four: 0.1 gives 0,10 and 1.23456 is rounded to
// 1,2346. The width is limited, so 99 999 999 999 fits, but one more digit or a minus sign turns
// it into asterisks.
TEST(SumagridNumber, ShowsTheFewestPlacesThatAreExact) {
    const struct {
        const char* value;
        const char* shown;
    } cases[] = {
        {"1234.5", "1 234,50"},
        {"0.125", "0,125"},
        {"5", "5"},
        {"1234.00", "1 234"},
        {"-1234567", "-1 234 567"},
        {"0.1", "0,10"},
        {"1.23456", "1,2346"},
        {"-0.00005", "-0,0001"},
        {"99999999999", "99 999 999 999"},
        {"100000000000", "**************"},
        {"-99999999999", "**************"},
        {"123456789012.5", "*****************"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(sumagridNumber(dec(c.value)), QString::fromUtf8(c.shown)) << c.value;
}

using SumagridTest = ExportCompanyTest;

TEST_F(SumagridTest, CountAndSumsOfTheNumericColumns) {
    Cursor& list = invoices();
    ListColumn twice = field("Dvojnásobek", "celkem * 2", 4);
    twice.expression = [](const Cursor::RowData& r, const TableDef& t) {
        return Value(numberOf(rowValue(r, t, QStringLiteral("celkem"))) * Decimal(2));
    };
    // Left out of the sums although its expression returns a number; its source contains quoted
    // text.
    ListColumn quoted = field("Text", "iif(celkem > 0, \"A\", \"B\")", 5);
    quoted.expression = [](const Cursor::RowData&, const TableDef&) { return Value(Decimal(1)); };
    const std::vector<ListColumn> columns{
        field(" Celkem ", "seznam.celkem", 2), field("Doklad", "doklad", 1),  twice, quoted,
        field("Řádek", "celkem", 6),           field("ČÍSELNÍK", "celkem", 7)};
    const auto figures = sumagridFigures(list, columns);
    // The count, Celkem and Dvojnásobek. The last two columns read the numeric `celkem` too, but
    // are left out by their captions.
    ASSERT_EQ(figures.size(), 3u);
    EXPECT_EQ(figures[1].name, QStringLiteral("Celkem"));
    // Twice 1224.25, the sum of the three invoices.
    EXPECT_EQ(figures[2].value, dec("2448.50"));
    sumagrid(list, columns);
    ASSERT_EQ(fakes.messages->boxes.size(), 1u);
    EXPECT_EQ(fakes.messages->boxes[0].request.text,
              QStringLiteral("Počet položek: 3\nCelkem: 1 224,25\nDvojnásobek: 2 448,50"));
    EXPECT_EQ(fakes.messages->boxes[0].request.title, QStringLiteral(" Sumarizace položek"));
}

TEST_F(SumagridTest, ZeroSumsShowOnlyTheCountAndAnEmptyListNothing) {
    // 5 and -5 cancel out, so the column's line is dropped while the count stays.
    Cursor& list = rows(QStringLiteral("seznam"), QStringLiteral("qvrj"),
                        {{{"doklad", QStringLiteral("A")}, {"celkem", dec("5")}},
                         {{"doklad", QStringLiteral("B")}, {"celkem", dec("-5")}}});
    const std::vector<ListColumn> columns{field("Celkem", "celkem", 1)};
    EXPECT_EQ(sumagridText(sumagridFigures(list, columns)), QStringLiteral("Počet položek: 2"));

    // The filter matches no row, which gives a message of its own in place of a count of zero.
    ASSERT_FALSE(list.setFilter(QStringLiteral("doklad = ?"), {QStringLiteral("Z")}));
    EXPECT_EQ(sumagridText(sumagridFigures(list, columns)),
              QStringLiteral("Nejsou položky k sumarizaci"));
}

}  // namespace
}  // namespace zelvar::testing
