/*
 * Checks the renumbering of rows against stored data. Rows are filled in through one cursor,
 * renumberRows() runs on its DataSet, and stored() reads the result through another connection, so
 * only committed numbers count. A table of cases covers the order, the condition and the choice
 * between numbering from 1 and reusing the numbers held; separate tests cover a second connection,
 * a refused write, buffered changes, the cursor position and bad requests. The last two tests need
 * no data and check the caption, the bar width and the splitting of the order text.
 */
#include "knih/menus/renumber.h"

#include "fixture.h"
#include "knih/conditions/condition.h"

namespace zelvar::testing {
namespace {

using knih::Condition;

// Filled by position in the cases below. An empty condition takes in all rows.
struct RenumberCase {
    const char* name;
    std::vector<BookRow> rows;
    const char* order;
    Condition condition;
    // When true, the numbers the chosen rows already hold are sorted and dealt out again; when
    // false, the rows are numbered from 1.
    bool keep;
    std::map<QString, int> expected;
    // Counts the rows whose number really changed, not the rows visited.
    int written;
};

class RenumberRows : public BookTest, public ::testing::WithParamInterface<RenumberCase> {};

TEST_P(RenumberRows, GivesTheNumbersInTheWantedOrder) {
    const RenumberCase& tc = GetParam();
    DataSet set;
    Cursor& c = open(set);
    fill(c, tc.rows);
    auto done = renumberRows(
        set, {QStringLiteral("pokladna"), QString::fromUtf8(tc.order), tc.condition, tc.keep});
    // An ASSERT, because value() is read next and exists only on success.
    ASSERT_TRUE(done) << done.error().message.toStdString();
    EXPECT_EQ(done.value().written, tc.written);
    EXPECT_EQ(stored(), tc.expected);
}

// The dates ascend from d1 to d3, while the cases using them give the first row the latest date,
// so the stored order never passes for the sorted one.
const Date d1(2024, 3, 1), d2(2024, 3, 2), d3(2024, 3, 3);
const Condition book1 = Condition::equals(QStringLiteral("pokladna"), Decimal(1));

// With kept numbers, A 5, B 2, C 9 hold 2, 5 and 9; by document these go to A, B and C, and as C
// already has 9 only two rows are written. The duplicates 4, 4, 1 sort to 1, 4, 4, so B keeps its
// 4. By date and row, B and C share the first day and take 1 and 2, D gets 3 and A gets 4. In the
// filtered case book 1 holds 1 and 3, so B takes 1, A takes 3 and book 2 is left alone.
INSTANTIATE_TEST_SUITE_P(
    Cases, RenumberRows,
    ::testing::Values(
        RenumberCase{"KeepNumbersHandsTheHeldNumbersOutInOrder",
                     {{1, "A", 5}, {1, "B", 2}, {1, "C", 9}},
                     "doklad",
                     {},
                     true,
                     {{"A", 2}, {"B", 5}, {"C", 9}},
                     2},
        RenumberCase{"ConditionOfCashBookOneLeavesBookTwoUntouched",
                     {{1, "P1", 7}, {2, "Q1", 4}, {1, "P2", 3}, {2, "Q2", 8}},
                     "radek",
                     book1,
                     false,
                     {{"P1", 2}, {"P2", 1}, {"Q1", 4}, {"Q2", 8}},
                     2},
        RenumberCase{"RowsAlreadyNumberedAreNotWritten",
                     {{1, "A", 1}, {1, "B", 2}, {1, "C", 3}},
                     "radek",
                     {},
                     false,
                     {{"A", 1}, {"B", 2}, {"C", 3}},
                     0},
        RenumberCase{"NoRowMeetsTheCondition", {{2, "A", 9}}, "radek", book1, false, {{"A", 9}}, 0},
        RenumberCase{"KeepNumbersKeepsDuplicates",
                     {{1, "A", 4}, {1, "B", 4}, {1, "C", 1}},
                     "doklad",
                     {},
                     true,
                     {{"A", 1}, {"B", 4}, {"C", 4}},
                     2},
        RenumberCase{"OrderByDateThenRow",
                     {{1, "A", 1, d3}, {1, "B", 2, d1}, {1, "C", 3, d1}, {1, "D", 4, d2}},
                     "dat_vyst, radek",
                     {},
                     false,
                     {{"A", 4}, {"B", 1}, {"C", 2}, {"D", 3}},
                     4},
        RenumberCase{"FilteredSortByDateStaysAmongItsOwnNumbers",
                     {{1, "A", 1, d3}, {2, "X", 2, d1}, {1, "B", 3, d1}, {2, "Y", 4, d2}},
                     "dat_vyst,radek",
                     book1,
                     true,
                     {{"A", 3}, {"B", 1}, {"X", 2}, {"Y", 4}},
                     2}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(BookTest, ConcurrentEditOfAnotherFieldSurvives) {
    DataSet mine;
    Cursor& c = open(mine);
    fill(c, {{1, "A", 30}, {1, "B", 10}, {1, "C", 20}});
    c.first();  // both connections have read the rows

    DataSet theirs;
    Cursor& t = open(theirs);
    ASSERT_TRUE(t.locate([](const Cursor& r) { return r.text(QStringLiteral("doklad")) == "A"; }));
    // Committed after `mine` has read its rows, so its copy of this text is out of date. Writing
    // whole rows back would wipe the change out; only the number may be written.
    ASSERT_FALSE(t.set(QStringLiteral("text"), QStringLiteral("Změna jiné stanice")));
    ASSERT_TRUE(t.commit().ok());

    auto done = renumberRows(mine, {QStringLiteral("pokladna"), QStringLiteral("radek")});
    ASSERT_TRUE(done) << done.error().message.toStdString();
    EXPECT_EQ(done.value().written, 3);
    // The old numbers 10, 20 and 30 belong to B, C and A, which become 1, 2 and 3.
    EXPECT_EQ(stored(), (std::map<QString, int>{{"A", 3}, {"B", 1}, {"C", 2}}));

    // This cursor still holds the rows as it read them before the renumbering, so it must read
    // again.
    t.requery();
    ASSERT_TRUE(t.locate([](const Cursor& r) { return r.text(QStringLiteral("doklad")) == "A"; }));
    EXPECT_EQ(t.text(QStringLiteral("text")), QStringLiteral("Změna jiné stanice"));
}

TEST_F(BookTest, ConcurrentChangeOfTheNumberIsOverwrittenInTheSameRun) {
    DataSet mine;
    Cursor& c = open(mine);
    fill(c, {{1, "A", 30}, {1, "B", 10}, {1, "C", 20}});
    c.first();

    DataSet theirs;
    Cursor& t = open(theirs);
    ASSERT_TRUE(t.locate([](const Cursor& r) { return r.text(QStringLiteral("doklad")) == "B"; }));
    // Changes the very field being renumbered, behind the back of `mine`, which still knows B as
    // 10.
    ASSERT_FALSE(t.set(QStringLiteral("radek"), Decimal(77)));
    ASSERT_FALSE(t.set(QStringLiteral("text"), QStringLiteral("jejich")));
    ASSERT_TRUE(t.commit().ok());

    auto done = renumberRows(mine, {QStringLiteral("pokladna"), QStringLiteral("radek")});
    ASSERT_TRUE(done) << done.error().message.toStdString();
    // The order follows the values `mine` had read: B comes first with its 10. Sorted by the new
    // 77, the result would have been C 1, A 2, B 3. The other connection's number is lost, but its
    // text is kept.
    EXPECT_EQ(stored(), (std::map<QString, int>{{"A", 3}, {"B", 1}, {"C", 2}}));
    t.requery();
    ASSERT_TRUE(t.locate([](const Cursor& r) { return r.text(QStringLiteral("doklad")) == "B"; }));
    EXPECT_EQ(t.text(QStringLiteral("text")), QStringLiteral("jejich"));
}

TEST_F(BookTest, AWriteRefusedHalfWayWritesNoRowAtAll) {
    DataSet mine;
    Cursor& c = open(mine);
    fill(c, {{1, "A", 30}, {1, "B", 10}, {1, "C", 20}});
    // The file refuses a new number for C: the numbers of A and B must not stay written.
    ASSERT_TRUE(c.store()
                    .exec(QStringLiteral("CREATE TRIGGER zastav BEFORE UPDATE OF radek ON pokladna "
                                         "WHEN NEW.doklad = 'C' BEGIN "
                                         "SELECT RAISE(ABORT, 'zamčeno'); END"))
                    .ok());
    auto done = renumberRows(mine, {QStringLiteral("pokladna"), QStringLiteral("radek")});
    ASSERT_FALSE(done);
    // The message raised by the trigger has to reach the caller inside the error.
    EXPECT_TRUE(done.error().message.contains(QStringLiteral("zamčeno")))
        << done.error().message.toStdString();
    EXPECT_EQ(stored(), (std::map<QString, int>{{"A", 30}, {"B", 10}, {"C", 20}}));
    // The failed numbers must not stay in the buffer either, or a later commit of the same cursor
    // would try to write them again.
    EXPECT_FALSE(c.hasChanges());
}

TEST_F(BookTest, OthersBufferedRowsStayBuffered) {
    DataSet set;
    Cursor& c = open(set);
    fill(c, {{1, "A", 2}, {1, "B", 1}, {2, "Q", 5}});
    ASSERT_TRUE(c.locate([](const Cursor& r) { return r.text(QStringLiteral("doklad")) == "Q"; }));
    // Left uncommitted on purpose, on a row of book 2 that the condition does not select.
    ASSERT_FALSE(c.set(QStringLiteral("text"), QStringLiteral("rozepsáno")));
    auto done = renumberRows(set, {QStringLiteral("pokladna"), QStringLiteral("doklad"), book1});
    ASSERT_TRUE(done);
    // The renumbering commits only its own rows, so the unfinished edit is still pending and the
    // cursor returns to the row it stood on.
    EXPECT_TRUE(c.hasChanges());
    EXPECT_EQ(c.text(QStringLiteral("doklad")), QStringLiteral("Q"));  // back on its record
    EXPECT_EQ(c.text(QStringLiteral("text")), QStringLiteral("rozepsáno"));
    EXPECT_EQ(stored(), (std::map<QString, int>{{"A", 1}, {"B", 2}, {"Q", 5}}));
}

TEST_F(BookTest, PastTheEndItIsLeftOnTheLastRowProcessed) {
    DataSet set;
    Cursor& c = open(set);
    // C is stored before B, so ending on C shows that the last row in the wanted order counts, not
    // the last one in the table.
    fill(c, {{1, "A", 2}, {1, "C", 1}, {1, "B", 3}});
    c.last();
    c.next();
    // With no current record there is no place to return to, which is the case tested here.
    ASSERT_TRUE(c.atEnd());
    ASSERT_TRUE(renumberRows(set, {QStringLiteral("pokladna"), QStringLiteral("doklad")}));
    EXPECT_EQ(c.text(QStringLiteral("doklad")), QStringLiteral("C"));
}

// The three requests name a table that is not open, an order whose second field is unknown, and a
// condition on an unknown field. Each must fail before any number is changed, in the buffer or in
// the store.
TEST_F(BookTest, BadRequestsWriteNothing) {
    DataSet set;
    Cursor& c = open(set);
    fill(c, {{1, "A", 2}, {1, "B", 1}});
    struct Bad {
        RenumberRequest request;
    } cases[] = {
        {{QStringLiteral("neotevreno"), QStringLiteral("radek")}},
        {{QStringLiteral("pokladna"), QStringLiteral("doklad,neznamy")}},
        {{QStringLiteral("pokladna"), QStringLiteral("doklad"),
          Condition::equals(QStringLiteral("neznamy"), Decimal(1))}},
    };
    for (const Bad& b : cases) {
        auto done = renumberRows(set, b.request);
        EXPECT_FALSE(done) << b.request.order.toStdString();
    }
    EXPECT_FALSE(c.hasChanges());
    EXPECT_EQ(stored(), (std::map<QString, int>{{"A", 2}, {"B", 1}}));
}

// The caption rounds to the nearest percent, with halves going up: 1 of 8 is 12.5 and shows 13,
// and 1 of 200 shows 1. The number is padded to three characters so that the caption keeps its
// length.
TEST(RenumberCaption, PercentRightAlignedInThreeCharacters) {
    struct Case {
        int k, n;
        const char* caption;
        int bar;
    } cases[] = {
        {1, 3, "Čísluji seznam  33%", 100},  {3, 3, "Čísluji seznam 100%", 300},
        {1, 8, "Čísluji seznam  13%", 37},   {1, 200, "Čísluji seznam   1%", 1},
        {1, 1000, "Čísluji seznam   0%", 0}, {2, 3, "Čísluji seznam  67%", 200},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(renumberCaption(c.k, c.n), QString::fromUtf8(c.caption)) << c.k << "/" << c.n;
        // Of the width 306 the full bar uses 300, and fractions are cut off, not rounded: 1 of 8
        // gives 37.5 and so 37, while the caption of the same step goes up to 13%.
        EXPECT_EQ(renumberBarWidth(c.k, c.n, 306), c.bar) << c.k << "/" << c.n;
    }
}

// Fields are cut at commas, trimmed and lower-cased. An empty text gives an empty list, not a list
// with one empty field.
TEST(RenumberOrder, FieldsOfTheOrderText) {
    EXPECT_EQ(renumberOrderFields(QStringLiteral("dat_vyst, Druh ,radek")),
              (QStringList{"dat_vyst", "druh", "radek"}));
    EXPECT_TRUE(renumberOrderFields(QString()).isEmpty());
}

}  // namespace
}  // namespace zelvar::testing
