// Reading a cursor's rows by position, as the grid's model does: deleted and vanished rows are
// skipped, buffered values are shown, and the current row never moves.
#include <gtest/gtest.h>

#include "gridfixture.h"

namespace zelvar::testing {
namespace {

// A row that comes back without values is listed as "?", so an unread or vanished row shows up in
// the comparison instead of being indexed past its end.
QStringList doklady(const std::vector<Cursor::RowData>& rows, const Cursor& c) {
    const int i = c.table().columnIndex(QStringLiteral("doklad"));
    QStringList out;
    for (const auto& r : rows)
        out << (r.values.empty() ? QStringLiteral("?") : textOf(r.values[i]));
    return out;
}

class CursorRowsTest : public GridCompanyTest {};

TEST_F(CursorRowsTest, PositionsSkipDeletedRowsAndNothingMoves) {
    Cursor& c = manyInvoices(10);
    ASSERT_TRUE(c.seek({QStringLiteral("FV000003")}, "doklad"));
    // The row number of FV000003 is the anchor for the row numbers used below: third - 2 is
    // FV000001 and third + 5 is FV000008.
    const qint64 third = c.recno();
    ASSERT_FALSE(c.remove());
    ASSERT_TRUE(c.seek({QStringLiteral("FV000007")}, "doklad"));
    ASSERT_FALSE(c.remove());
    ASSERT_TRUE(c.seek({QStringLiteral("FV000005")}, "doklad"));
    ASSERT_FALSE(c.set("doklad", QStringLiteral("FV000005X")));
    ASSERT_FALSE(c.append());
    ASSERT_FALSE(c.set("doklad", QStringLiteral("NOVY")));
    const qint64 appended = c.recno();
    ASSERT_TRUE(c.goTo(third + 1));  // FV000004
    const qint64 here = c.recno();
    // Ten invoices less the two removed plus the one appended; the removals and the append count
    // although nothing has been committed.
    EXPECT_EQ(c.count(), 9);

    struct Case {
        qint64 position;
        int n;
        QStringList rows;
    };
    // Positions start at 0 and count visible rows only, so position 2 is FV000004, the row after
    // the removed FV000003. A count running past the end gives the rows there are. Position 9, one
    // past the last row, and -1 give an empty list, not an error.
    const Case cases[] = {
        {0,
         20,
         {"FV000001", "FV000002", "FV000004", "FV000005X", "FV000006", "FV000008", "FV000009",
          "FV000010", "NOVY"}},
        {2, 2, {"FV000004", "FV000005X"}},
        {5, 1, {"FV000008"}},
        {8, 5, {"NOVY"}},
        {9, 5, {}},
        {-1, 5, {}},
    };
    for (const Case& k : cases)
        EXPECT_EQ(doklady(c.rowsAt(k.position, k.n), c), k.rows) << k.position;
    EXPECT_EQ(c.recno(), here);

    // The opposite direction, from row number to position. third + 5 is FV000008, with 1, 2, 4, 5X
    // and 6 before it, hence 5. A removed row and an unknown row number both give -1.
    const std::pair<qint64, qint64> positions[] = {{third - 2, 0}, {third, -1},   {third + 1, 2},
                                                   {third + 5, 5}, {appended, 8}, {999, -1}};
    for (const auto& [recno, position] : positions) EXPECT_EQ(c.positionOf(recno), position);
    EXPECT_EQ(c.recno(), here);
    EXPECT_EQ(c.text("doklad"), "FV000004");
}

TEST_F(CursorRowsTest, ARowDeletedElsewhereIsLeftOutOnceItIsRead) {
    Cursor& c = manyInvoices(100);  // the cursor has read its first batch only
    DataSet other;
    QList<DataEntry> e{{"fakvyst", "qvrj", "fakvyst", ""}};
    ASSERT_FALSE(other.open(e, "jinde"));
    // The delete goes through a second DataSet, so the cursor under test is not told and still
    // counts the row.
    ASSERT_EQ(sql_command(other, "DELETE FROM fakvyst WHERE doklad = ?", {"FV000080"}), 1);
    EXPECT_EQ(c.count(), 100);  // not known yet
    // FV000080 lies inside the range asked for. Its gap is filled by reading one row further, so
    // ten rows still come back, ending with FV000086 rather than FV000085.
    const auto rows = c.rowsAt(75, 10);
    EXPECT_EQ(doklady(rows, c),
              QStringList({"FV000076", "FV000077", "FV000078", "FV000079", "FV000081", "FV000082",
                           "FV000083", "FV000084", "FV000085", "FV000086"}));
    EXPECT_EQ(c.count(), 99);
    // rows[4] is FV000081. It stood at position 80 and moves to 79 once the row before it is known
    // to be gone.
    EXPECT_EQ(c.positionOf(rows[4].recno), 79);
}

}  // namespace
}  // namespace zelvar::testing
