// The grid control offscreen: lazy reading of a large list, the current row kept in step with
// the cursor, sorting, swapping the record source, moving a column, the marker columns and
// the right-click hook.
#include "knih/grid/cgrid.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QHeaderView>
#include <QSignalSpy>
#include <QTest>

#include "gridfixture.h"
#include "knih/ui/fbase.h"
#include "knih/ui/windowfactory.h"

namespace zelvar::testing {
namespace {

// Builds a data column bound to an alias-qualified field. Without a caption the name takes its
// place, so field("Column1", "fakvyst.doklad") is headed "Column1".
GridColumn field(const QString& name, const QString& source, const QString& caption = {}) {
    GridColumn c;
    c.name = name;
    c.controlSource = source;
    c.caption = caption.isEmpty() ? name : caption;
    return c;
}

// Unlike field(), this leaves controlSource empty: the cells stay blank until one of the grid's
// marker calls succeeds in filling the column.
GridColumn marker(const QString& name, const QString& caption) {
    GridColumn c;
    c.name = name;
    c.caption = caption;
    c.width = 20;
    return c;
}

// Handling an event can post further ones, for instance a layout request after a show or a scroll,
// so the queue is emptied several times before a test looks at the result.
void settle() {
    for (int i = 0; i < 3; ++i) QCoreApplication::processEvents();
}

// Reads the display text, so values arrive formatted as the user sees them: the number 8 is
// compared as "8,00".
QString cell(const CGrid& g, int row, int column) {
    return g.cursorModel()->index(row, column).data().toString();
}

// A list window as far as sorting needs one.
class FakeOwner : public GridOwner {
public:
    QString order;
    std::vector<OrderColumn> orderColumns;
    int selgrids = 0;
    int activations = 0;
    bool shown = true;
    // May stay null. Then selgrid only counts the call, which is enough for the tests that give
    // the grid an owner but do not follow its refresh.
    CGrid* grid = nullptr;

    QString selorder() const override { return order; }
    void setSelorder(const QString& o) override { order = o; }
    void setOrderColumn(const OrderColumn& c) override { orderColumns.push_back(c); }
    // Plays the window's requery with a plain refresh: the call is counted, but no new SELECT runs
    // and the rows of the grid's cursor stay as they were selected.
    void selgrid() override {
        ++selgrids;
        if (grid) grid->refresh();
    }
    bool visible() const override { return shown; }
    void activate() override { ++activations; }
};

class GridTest : public GridCompanyTest {
protected:
    // The hooks are not members of a grid, so they outlast it, and the tests' lambdas capture
    // locals by reference. One left installed would be called with dangling references by a later
    // test.
    void TearDown() override {
        setAskNumber({});
        setShortmenuHook({});
    }

    // A grid of the invoices with the columns doklad, nazev, celkem.
    void invoiceColumns(CGrid& g, const QString& source) {
        // The data set comes first because the alias given to setRecordSource is looked up in it.
        // Columns may also be added after the binding, as the sorting test does with its fourth
        // one.
        g.setDataSet(&set);
        g.addColumn(field("Column1", source + ".doklad", "Doklad"));
        g.addColumn(field("Column2", source + ".nazev", "Název"));
        g.addColumn(field("Column3", source + ".celkem", "Celkem"));
        g.setRecordSource(source);
    }
};

TEST_F(GridTest, AHundredThousandRowListOpensOnItsFirstPagesOnly) {
    Cursor& c = manyInvoices(100000);
    CGrid grid;
    invoiceColumns(grid, "fakvyst");
    // A fixed size bounds how many rows are visible, and so how many pages painting can ask for.
    // With the platform's default size the limits below would depend on the machine.
    grid.resize(500, 300);
    grid.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&grid));
    settle();
    const CursorModel& m = *grid.cursorModel();
    // The full length is known at once although few rows have been read, so the scroll bar covers
    // the whole list from the start.
    EXPECT_EQ(m.rowCount(), 100000);
    EXPECT_GT(m.rowsFetched(), 0);
    EXPECT_LE(m.rowsFetched(), 2 * CursorModel::kPageSize);
    EXPECT_EQ(grid.currentIndex().row(), 0);

    // Scrolling moves only the view, whereas Ctrl+End below also moves the current row and with it
    // the cursor. Both must reach the end without reading the rows between.
    grid.scrollToBottom();
    settle();
    EXPECT_LE(m.rowsFetched(), 4 * CursorModel::kPageSize);
    QTest::keyClick(&grid, Qt::Key_End, Qt::ControlModifier);
    settle();
    // Model rows count from zero and the invoice numbers from one, so row 99999 holds FV100000.
    EXPECT_EQ(grid.currentIndex().row(), 99999);
    EXPECT_EQ(c.text("doklad"), "FV100000");
    EXPECT_EQ(cell(grid, 99999, 0), "FV100000");
    EXPECT_LE(m.rowsFetched(), 4 * CursorModel::kPageSize);
}

TEST_F(GridTest, TheCurrentRowFollowsTheCursorAndTheCursorTheGrid) {
    Cursor& c = manyInvoices(5);
    CGrid grid;
    invoiceColumns(grid, "fakvyst");
    // Attached after the binding but before the show, so the count of one after the first Down
    // also proves that opening the grid reports no move.
    QSignalSpy moved(&grid, &CGrid::currentRecordChanged);
    grid.show();
    settle();
    ASSERT_EQ(grid.currentIndex().row(), 0);

    QTest::keyClick(&grid, Qt::Key_Down);
    EXPECT_EQ(c.text("doklad"), "FV000002");
    ASSERT_EQ(moved.count(), 1);
    // The signal carries the cursor's record number, not the row index in the grid.
    EXPECT_EQ(moved.at(0).at(0).toLongLong(), c.recno());
    QTest::keyClick(&grid, Qt::Key_Right);  // another column of the same row
    EXPECT_EQ(moved.count(), 1);

    struct Step {
        const char* name;
        std::function<void()> move;
        int row;  // -1: no current row
    };
    // The steps build on each other with one cursor of FV000001 to FV000005. The last row is index
    // 4 and FV000003 is index 2; stepping past the end leaves no current row; the filter keeps
    // FV000004 and FV000005, and the first of them is row 0.
    const Step steps[] = {
        {"last", [&] { c.last(); }, 4},
        {"goTo", [&] { c.seek({QStringLiteral("FV000003")}, "doklad"); }, 2},
        {"past the end", [&] { c.last(), c.next(); }, -1},
        {"a filter", [&] { c.setFilter("doklad > ?", {QStringLiteral("FV000003")}); }, 0},
    };
    for (const Step& s : steps) {
        s.move();
        // The moves were made on the cursor behind the grid's back; refresh is where the grid
        // takes the position over.
        grid.refresh();
        EXPECT_EQ(grid.currentIndex().isValid() ? grid.currentIndex().row() : -1, s.row) << s.name;
    }
    EXPECT_EQ(grid.cursorModel()->rowCount(), 2);
    EXPECT_EQ(moved.count(), 1);  // the grid following the cursor moves nothing back

    // A row the code appended: the grid shows it when it gets the focus.
    ASSERT_FALSE(c.setFilter(""));
    // These calls return an error, so false means success. The filter had to be lifted first: with
    // it still on, only FV000004 to FV000006 would pass and the count below would be 3, not 6.
    ASSERT_FALSE(c.appendRow({{"doklad", QStringLiteral("FV000006")}}));
    // Sent directly because real focus depends on the window system activating the window.
    // sendEvent returns after the event is handled, so no settle is needed.
    QFocusEvent in(QEvent::FocusIn);
    QApplication::sendEvent(&grid, &in);
    EXPECT_EQ(grid.cursorModel()->rowCount(), 6);
    EXPECT_EQ(grid.currentIndex().row(), 5);
    EXPECT_EQ(cell(grid, 5, 0), "FV000006");
}

TEST_F(GridTest, ChangecolumnorderMovesTheActiveColumnToTheTypedPosition) {
    manyInvoices(3);
    struct Case {
        // Empty when the user cancels the question, which must leave the column where it is.
        std::optional<Decimal> answer;
        int position;  // of the active column afterwards
    };
    // The answer is limited to the twelve positions: 99 becomes 12 and -4 becomes 1. Zero is the
    // exception, as it counts like a cancelled question and keeps position 3 instead of becoming
    // 1.
    const Case cases[] = {{Decimal(99), 12}, {Decimal(0), 3},  {std::nullopt, 3}, {Decimal(3), 3},
                          {Decimal(1), 1},   {Decimal(-4), 1}, {Decimal(7), 7}};
    for (const Case& k : cases) {
        std::vector<NumberQuestion> asked;
        // Replaced in each round, because it refers to that round's case and its own list of
        // questions.
        setAskNumber([&](const NumberQuestion& q) {
            asked.push_back(q);
            return k.answer;
        });
        // A new grid for each case, so every move starts from the order 1 to 12 and not from the
        // result of the previous one.
        CGrid grid;
        grid.setDataSet(&set);
        for (int i = 1; i <= 12; ++i)
            grid.addColumn(field(QStringLiteral("Column%1").arg(i), "fakvyst.doklad"));
        grid.setRecordSource("fakvyst");
        grid.setCurrentIndex(grid.cursorModel()->index(1, 2));  // display position 3
        grid.changecolumnorder();

        ASSERT_EQ(asked.size(), 1u);
        EXPECT_EQ(asked[0].defaultValue, Decimal(3));
        EXPECT_EQ(asked[0].format, "N");
        EXPECT_EQ(asked[0].inputMask, "99");
        EXPECT_EQ(asked[0].prompt, "Zadejte nové pořadí sloupce");
        EXPECT_EQ(asked[0].caption, "Změna pořadí sloupce");
        // columnOrder takes the column's fixed index from zero and returns its display position
        // from one, so index 2 starts at position 3.
        EXPECT_EQ(grid.columnOrder(2), k.position);
        // The others keep their order and fill the positions left.
        std::vector<int> others;
        // Moving the column from 3 to 7 must leave the others at 1 to 6 and 8 to 12. Ascending
        // order shows none overtook another, and the search afterwards shows none shares the new
        // position.
        for (int i = 0; i < 12; ++i)
            if (i != 2) others.push_back(grid.columnOrder(i));
        EXPECT_TRUE(std::is_sorted(others.begin(), others.end()));
        EXPECT_EQ(std::find(others.begin(), others.end(), k.position), others.end());
        // Only the display position changes. The index in the model stays 2, so the moved column
        // is still the active one, on the same row.
        EXPECT_EQ(grid.currentIndex().column(), 2);
        EXPECT_EQ(grid.currentIndex().row(), 1);
    }
}

TEST_F(GridTest, ChangecolumnorderWithoutAnActiveColumnAsksNothing) {
    int asked = 0;
    setAskNumber([&](const NumberQuestion&) {
        ++asked;
        return std::optional<Decimal>(Decimal(1));
    });
    CGrid grid;
    // With an empty table there is no current index and therefore no active column, although the
    // three columns exist. The question must not appear in that case.
    invoiceColumns(grid, "fakvyst");  // no rows
    grid.changecolumnorder();
    EXPECT_EQ(asked, 0);
}

TEST_F(GridTest, SortcolumnSetsTheListsOrderAndMarksTheHeaderBold) {
    Cursor& table = manyInvoices(4);
    // The grid shows this query result while the index tags belong to the table below it, so the
    // test watches the order of both the table and the window.
    ASSERT_TRUE(set.select("SELECT doklad, nazev, celkem FROM fakvyst", {}, "c_fakvyst"));
    FakeOwner owner;
    CGrid grid;
    owner.grid = &grid;
    grid.setOwner(&owner);
    invoiceColumns(grid, "c_fakvyst");
    // The same condition in two forms: SQL text with a placeholder for the ORDER BY, and a
    // function that computes the cell from the row. The 2 in controlValues fills the placeholder,
    // so the two must be kept in agreement.
    GridColumn due = field("Column4", "(CASE WHEN c_fakvyst.celkem > ? THEN 1 ELSE 0 END)");
    due.controlValues = {Decimal(2)};
    due.expression = [](const GridRow& r) { return Value(r.number("celkem") > Decimal(2)); };
    grid.addColumn(due);

    struct Case {
        int column;
        const char* tag;
        const char* order;
        const char* tableOrder;
        const char* selorder;
        // Cumulative over the rounds, as the owner is shared: it rises to 1 with the computed
        // column and must not rise again.
        size_t orderColumns;  // setOrderColumn calls so far
    };
    // A tag orders the table, and an empty one clears that order again. The window gets the field
    // under its table name, so c_fakvyst.nazev becomes fakvyst.nazev. A computed column is passed
    // through setOrderColumn and sorted as p_OrderColumn, while an explicit order such as
    // "Rok,Mesic" is handed over unchanged.
    const Case cases[] = {
        {0, "doklad", "", "doklad", "fakvyst.doklad", 0},
        {1, "", "", "", "fakvyst.nazev", 0},
        {3, "", "", "", "p_OrderColumn", 1},
        {1, "nazev", "", "nazev", "fakvyst.nazev", 1},  // the order column stays
        {2, "", "Rok,Mesic", "", "Rok,Mesic", 1},
    };
    int sorts = 0;
    for (const Case& k : cases) {
        grid.sortcolumn(k.column, k.tag, k.order);
        ++sorts;
        EXPECT_EQ(table.order(), k.tableOrder) << k.column;
        EXPECT_EQ(owner.order, k.selorder) << k.column;
        EXPECT_EQ(owner.orderColumns.size(), k.orderColumns) << k.column;
        EXPECT_EQ(owner.selgrids, sorts);
        EXPECT_EQ(owner.activations, sorts);
        EXPECT_EQ(grid.currentIndex().column(), k.column);
        // Checks every header and not just the sorted one, since the bold of the previous sort has
        // to be taken back.
        for (int i = 0; i < grid.columnCount(); ++i) {
            const QFont f =
                grid.cursorModel()->headerData(i, Qt::Horizontal, Qt::FontRole).value<QFont>();
            EXPECT_EQ(f.bold(), i == k.column) << k.column << " header " << i;
        }
    }
    ASSERT_EQ(owner.orderColumns.size(), 1u);
    // The alias is replaced by the table name because the expression goes into a SELECT over
    // fakvyst, where c_fakvyst is unknown. The placeholder's value has to travel with it.
    EXPECT_EQ(owner.orderColumns[0].expression, "(CASE WHEN fakvyst.celkem > ? THEN 1 ELSE 0 END)");
    EXPECT_EQ(owner.orderColumns[0].values, QList<Value>{Decimal(2)});

    // A tag the table lacks: said once, nothing rebuilt.
    grid.sortcolumn(0, "neni");
    // The counter was not raised for this call, so equality means the missing tag stopped the sort
    // before the window was asked to requery.
    EXPECT_EQ(owner.selgrids, sorts);
    EXPECT_EQ(fakes.messages->texts(), QStringList{"Index nenalezen: neni"});
}

TEST_F(GridTest, AHeaderDoubleClickSortsAPlainGridByTheTableItself) {
    manyInvoices(5);  // names count down
    CGrid grid;
    invoiceColumns(grid, "fakvyst");
    // This grid has no owner, so the sort has to work on the table's own order. The names run
    // against the numbers, so ascending nazev puts FV000005 first and FV000001 last.
    grid.updateColumn(1, [](GridColumn& c) {
        c.sortOnHeader = true;
        c.sortTag = QStringLiteral("nazev");
    });
    grid.updateColumn(0, [](GridColumn& c) { c.sortOnHeader = true; });
    grid.resize(400, 200);
    grid.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&grid));
    QHeaderView* header = grid.horizontalHeader();
    auto doubleClick = [&](int section) {
        // The events go to the header's viewport, which is the widget that receives mouse input in
        // a Qt scroll area. The middle of the section is hit because a double click near its edge
        // would concern the resize handle instead.
        QTest::mouseDClick(
            header->viewport(), Qt::LeftButton, {},
            QPoint(header->sectionViewportPosition(section) + header->sectionSize(section) / 2,
                   header->height() / 2));
        settle();
    };
    doubleClick(1);
    EXPECT_EQ(cell(grid, 0, 0), "FV000005");
    EXPECT_EQ(cell(grid, 4, 0), "FV000001");
    doubleClick(0);  // no tag: the physical order
    EXPECT_EQ(cell(grid, 0, 0), "FV000001");
    EXPECT_TRUE(
        grid.cursorModel()->headerData(0, Qt::Horizontal, Qt::FontRole).value<QFont>().bold());
}

TEST_F(GridTest, ChangerecordsourceRebindsEveryColumnToTheNewAlias) {
    manyInvoices(5);
    CGrid grid;
    invoiceColumns(grid, "fakvyst");
    // Here the alias stands inside an expression, not as a plain prefix, and must be rewritten
    // there too. The function reads the field by name from the row and so works with either
    // source.
    GridColumn twice = field("Column4", "(fakvyst.celkem * 2)");
    twice.expression = [](const GridRow& r) { return Value(r.number("celkem") * Decimal(2)); };
    grid.addColumn(twice);
    // Keeps FV000004 and FV000005, so the row count and the first cell tell at once which source
    // is bound.
    ASSERT_TRUE(set.select("SELECT doklad, nazev, celkem FROM fakvyst WHERE doklad >= ?",
                           {QStringLiteral("FV000004")}, "c_fakvyst"));
    auto sources = [&] {
        QStringList out;
        for (int i = 0; i < grid.columnCount(); ++i) out << grid.column(i).controlSource;
        return out;
    };
    struct Step {
        const char* source;
        const char* recordSource;
        QStringList sources;
        int rows;
        const char* first;
    };
    // The last step returns to the table, so the rewriting is proved in both directions and after
    // an earlier rewrite.
    const Step steps[] = {
        {"c_fakvyst",
         "c_fakvyst",
         {"c_fakvyst.doklad", "c_fakvyst.nazev", "c_fakvyst.celkem", "(c_fakvyst.celkem * 2)"},
         2,
         "FV000004"},
        {"C_FAKVYST",
         "c_fakvyst",  // the same alias in other letters: nothing changes
         {"c_fakvyst.doklad", "c_fakvyst.nazev", "c_fakvyst.celkem", "(c_fakvyst.celkem * 2)"},
         2,
         "FV000004"},
        {"fakvyst",
         "fakvyst",
         {"fakvyst.doklad", "fakvyst.nazev", "fakvyst.celkem", "(fakvyst.celkem * 2)"},
         5,
         "FV000001"},
    };
    for (const Step& s : steps) {
        grid.changerecordsource(s.source);
        EXPECT_EQ(grid.recordSource(), s.recordSource) << s.source;
        EXPECT_EQ(sources(), s.sources) << s.source;
        EXPECT_EQ(grid.cursorModel()->rowCount(), s.rows) << s.source;
        EXPECT_EQ(cell(grid, 0, 0), s.first) << s.source;
        // The total equals the invoice's number here: the first row of the query is invoice 4,
        // which gives 8,00, and the first of the table is invoice 1, which gives 2,00.
        EXPECT_EQ(cell(grid, 0, 3), s.rows == 2 ? "8,00" : "2,00") << s.source;
    }
}

TEST_F(GridTest, ACursorRebuiltUnderTheSameAliasIsBoundAgainOnRefresh) {
    manyInvoices(5);
    ASSERT_TRUE(set.select("SELECT doklad FROM fakvyst", {}, "c_fakvyst"));
    CGrid grid;
    grid.setDataSet(&set);
    grid.addColumn(field("Column1", "c_fakvyst.doklad"));
    grid.setRecordSource("c_fakvyst");
    ASSERT_EQ(grid.cursorModel()->rowCount(), 5);
    // Selecting into an alias in use replaces its cursor. The model must notice this and hold null
    // until the next refresh, not keep a pointer to the destroyed one.
    ASSERT_TRUE(set.select("SELECT doklad FROM fakvyst WHERE doklad > ?",
                           {QStringLiteral("FV000003")}, "c_fakvyst"));
    EXPECT_EQ(grid.cursorModel()->cursor(), nullptr);  // the old one is gone
    // The grid remembers the alias, not just the cursor, so refresh can look it up again and find
    // the two rows FV000004 and FV000005.
    grid.refresh();
    EXPECT_EQ(grid.cursorModel()->rowCount(), 2);
    EXPECT_EQ(cell(grid, 0, 0), "FV000004");
}

TEST_F(GridTest, TheDocumentMarkerShowsDAndIsRebuiltOnEveryCall) {
    manyInvoices(3);
    // A document is tied to its invoice by table name and key, so this one marks only the second
    // row.
    rows("dokumenty", "qvrs", {{{"tabulka", "fakvyst"}, {"klic", "FV000002"}}});
    FakeOwner owner;
    CGrid grid;
    grid.setOwner(&owner);
    invoiceColumns(grid, "fakvyst");
    const int d = grid.addColumn(marker(kColumnDokument, "D"));
    auto marks = [&] {
        QStringList out;
        for (int r = 0; r < 3; ++r) out << cell(grid, r, d);
        return out;
    };
    grid.cursorsvazanedokumenty();
    EXPECT_EQ(grid.column(d).tag, "SELECT");
    EXPECT_EQ(marks(), QStringList({"", "D", ""}));

    // Added after the marker was built. A call that kept the earlier result because the tag is
    // already set would miss it.
    rows("dokumenty", "qvrs", {{{"tabulka", "fakvyst"}, {"klic", "FV000001"}}});
    grid.cursorsvazanedokumenty();
    EXPECT_EQ(marks(), QStringList({"D", "D", ""}));

    // Sorting by the marker orders by its expression; the expression is one the store runs.
    grid.sortcolumn(d);
    EXPECT_EQ(owner.order, "p_OrderColumn");
    ASSERT_EQ(owner.orderColumns.size(), 1u);
    const OrderColumn& oc = owner.orderColumns[0];
    // Runs the order column in a real SELECT, as a list window would. Unmarked rows come first,
    // hence FV000003, and doklad settles the tie between the two marked ones.
    ASSERT_TRUE(set.select(
        "SELECT doklad, " + oc.selfield() + " FROM fakvyst ORDER BY p_OrderColumn, doklad",
        oc.values, "c_sorted"));
    Cursor& sorted = set.cursor("c_sorted");
    QStringList order;
    for (sorted.first(); !sorted.atEnd(); sorted.next()) order << sorted.text("doklad");
    EXPECT_EQ(order, QStringList({"FV000003", "FV000001", "FV000002"}));
}

TEST_F(GridTest, AMarkerThatFailsStaysEmptyAndIsNotTriedAgain) {
    rows("strediska", "qvrs", {{{"kod", "S1"}}, {{"kod", "S2"}}});
    CGrid grid;
    grid.setDataSet(&set);
    grid.addColumn(field("Column1", "strediska.kod"));
    const int d = grid.addColumn(marker(kColumnDokument, "D"));
    grid.setRecordSource("strediska");
    for (int call = 0; call < 2; ++call) {
        grid.cursorsvazanedokumenty();
        // The tag is set although no marker cursor was opened: it records that the attempt was
        // made.
        EXPECT_EQ(grid.column(d).tag, "SELECT");
        EXPECT_FALSE(set.isOpen(kSelectDokumenty));
        EXPECT_EQ(cell(grid, 0, d), "");
    }
    // One notice for two calls shows that the second returned before starting the work again.
    EXPECT_EQ(fakes.messages->noticeTexts(),
              QStringList{"Připravuji seznam svázaných dokumentů..."});

    // A list without marker columns is not touched by either marker.
    CGrid plain;
    plain.setDataSet(&set);
    plain.addColumn(field("Column1", "strediska.kod"));
    plain.setRecordSource("strediska");
    plain.cursorsvazanedokumenty();
    plain.cursorexterniterminal(kCloudSynchronizace);
    // Still the single notice of the first grid, so neither call on the plain one announced
    // anything.
    EXPECT_EQ(fakes.messages->notices.size(), 1u);
    EXPECT_FALSE(set.isOpen(kSelectExterniTerminal));
}

// The exchange window of portable terminals, as far as the marker uses it.
class FakeTerminal : public FBase {
public:
    // The list of modes is borrowed from the test and must outlive the window; the status is
    // copied.
    FakeTerminal(QWidget* parent, QString status, QStringList* modes)
        : FBase(QStringLiteral("prenosnyterminal"), parent), status_(status), modes_(modes) {}

protected:
    // Records the mode it was opened with and answers by setting a property on the object passed
    // as the second argument, which is where the marker reads the outcome. Without such an object
    // there is nobody to answer.
    bool init(const WindowRequest& r) override {
        *modes_ << r.arg(0);
        if (r.args.size() > 1 && r.args[1].object) r.args[1].object->setProperty("status", status_);
        release();
        return true;
    }

private:
    QString status_;
    QStringList* modes_;
};

TEST_F(GridTest, TheTerminalMarkerSynchronisesFirstWhenAskedTo) {
    Cursor& fa = manyInvoices(2);
    fa.first();
    // The link is the invoice's guid, not its number. The cursor therefore has to stand on the
    // first invoice before guid() is read, and only row 0 can show the mark.
    rows("esdoklady", "qvrsk", {{{"doklad_guid", fa.guid()}, {"status", "H"}}});
    struct Case {
        const char* status;
        QStringList texts;
        const char* tag;
        QStringList marks;
    };
    // When synchronising fails, the user is told, the tag stays empty and no mark appears, even
    // though a matching record exists. On success the cell shows the record's status.
    const Case cases[] = {
        {"FAIL", {"Synchronizace stavu dokladů se nezdařila."}, "", {"", ""}},
        {"OK", {}, "SELECT", {"H", ""}},
    };
    for (const Case& k : cases) {
        QStringList modes;
        WindowFactory::instance().registerWindow("PrenosnyTerminal", [&](QWidget* p) {
            return new FakeTerminal(p, QString::fromUtf8(k.status), &modes);
        });
        // Messages collect over the rounds, so the one from the failed case would otherwise be
        // counted against the successful one.
        fakes.messages->boxes.clear();
        CGrid grid;
        invoiceColumns(grid, "fakvyst");
        GridColumn h = marker(kColumnExterniTerminal, "H");
        h.toolTip = kTextTerminalTooltip;
        const int col = grid.addColumn(h);
        grid.cursorexterniterminal(kCloudSynchronizace);
        // The factory is shared by the whole process and the creator refers to this round's
        // locals, so it has to go before they do.
        WindowFactory::instance().unregisterWindow("PrenosnyTerminal");
        EXPECT_EQ(modes, QStringList{"IMPORT_EXPEDICE"}) << k.status;
        EXPECT_EQ(fakes.messages->texts(), k.texts) << k.status;
        if (!fakes.messages->boxes.empty()) {
            EXPECT_EQ(fakes.messages->boxes[0].request.title, "Upozornění");
        }
        EXPECT_EQ(grid.column(col).tag, k.tag) << k.status;
        EXPECT_EQ(QStringList({cell(grid, 0, col), cell(grid, 1, col)}), k.marks) << k.status;
        // The hint belongs to the column, so it is there in both cases, including the one where
        // the cell itself stayed empty.
        EXPECT_EQ(grid.cursorModel()->index(0, col).data(Qt::ToolTipRole).toString(),
                  "Dvojklik myši aktualizuje stav expedice");
    }
}

TEST_F(GridTest, TheWindowsHooksSeeRightClicksAndKeysFirst) {
    Cursor& c = manyInvoices(3);
    std::vector<QPoint> opened;
    setShortmenuHook([&](CGrid&, const QPoint& at) { opened.push_back(at); });
    CGrid grid;
    invoiceColumns(grid, "fakvyst");
    grid.resize(400, 200);
    grid.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&grid));
    // The position is taken only after the window is exposed, when the rows have been laid out,
    // and is relative to the viewport that receives the clicks.
    const QPoint third = grid.visualRect(grid.cursorModel()->index(2, 1)).center();
    QTest::mouseClick(grid.viewport(), Qt::RightButton, {}, third);
    EXPECT_EQ(opened.size(), 1u);
    // The right click reaches the hook but leaves the cursor on the first invoice, unlike the left
    // click on the same spot below.
    EXPECT_EQ(c.text("doklad"), "FV000001");
    QTest::mouseClick(grid.viewport(), Qt::LeftButton, {}, third);
    EXPECT_EQ(opened.size(), 1u);
    EXPECT_EQ(c.text("doklad"), "FV000003");

    QList<int> keys;
    // A true result means the key is used up and the grid must not act on it. From FV000003, Up
    // goes through to the grid and reaches FV000002; Down is taken and the cursor stays there, yet
    // both keys were seen.
    grid.setKeyHandler([&](QKeyEvent* e) {
        keys << e->key();
        return e->key() == Qt::Key_Down;  // the window takes Down, leaves Up to the grid
    });
    QTest::keyClick(&grid, Qt::Key_Up);
    EXPECT_EQ(c.text("doklad"), "FV000002");
    QTest::keyClick(&grid, Qt::Key_Down);
    EXPECT_EQ(c.text("doklad"), "FV000002");
    EXPECT_EQ(keys, QList<int>({Qt::Key_Up, Qt::Key_Down}));
}

TEST_F(GridTest, ColumnsShowTheirValuesInTheirOwnLook) {
    rows("fakvyst", "qvrj",
         {{{"doklad", "FV1"},
           {"celkem", Decimal::fromString("1234.5")},
           {"dat_vyst", Date(2024, 1, 15)},
           {"uhrazeno", true}}});
    CGrid grid;
    grid.setDataSet(&set);
    QFont mono(QStringLiteral("Courier New"), 9);
    GridColumn doklad = field("Column1", "fakvyst.doklad", "Doklad");
    doklad.width = 90;
    doklad.font = mono;
    doklad.toolTip = QStringLiteral("Číslo dokladu");
    grid.addColumn(doklad);
    grid.addColumn(field("Column2", "fakvyst.celkem", "Celkem"));
    grid.addColumn(field("Column3", "fakvyst.dat_vyst", "Datum"));
    grid.addColumn(field("Column4", "fakvyst.uhrazeno", "Uhrazeno"));
    // The table has no such field. The column must show an empty cell and not disturb the others.
    grid.addColumn(field("Column5", "fakvyst.neni", "Nic"));
    grid.setRecordSource("fakvyst");
    grid.setGridRowHeight(18);
    const CursorModel& m = *grid.cursorModel();
    EXPECT_EQ(m.headerData(0, Qt::Horizontal).toString(), "Doklad");
    EXPECT_EQ(grid.horizontalHeader()->sectionSize(0), 90);
    EXPECT_EQ(m.index(0, 0).data(Qt::FontRole).value<QFont>().family(), mono.family());
    EXPECT_EQ(m.index(0, 0).data(Qt::ToolTipRole).toString(), "Číslo dokladu");
    EXPECT_EQ(m.index(0, 1).data().toString(), "1234,50");
    // Masked, because the alignment may also carry a vertical flag that does not matter here.
    EXPECT_EQ(m.index(0, 1).data(Qt::TextAlignmentRole).value<Qt::Alignment>() & Qt::AlignRight,
              Qt::AlignRight);
    EXPECT_EQ(m.index(0, 2).data().toString(), "15.01.2024");
    // A logical value is shown as a check box, so it is read from the check state and not from the
    // text.
    EXPECT_EQ(m.index(0, 3).data(Qt::CheckStateRole).toInt(), int(Qt::Checked));
    EXPECT_EQ(m.index(0, 4).data().toString(), "");
    EXPECT_EQ(grid.rowHeight(0), 18);
    EXPECT_TRUE(grid.isReadOnly());
    // No test code asked for read-only: this is how a new grid starts.
    for (int i = 0; i < m.columnCount(); ++i)
        EXPECT_FALSE(m.index(0, i).flags() & Qt::ItemIsEditable) << i;
}

TEST_F(GridTest, AnEditableGridWritesIntoTheCursorsBuffer) {
    Cursor& c = manyInvoices(2);
    CGrid grid;
    invoiceColumns(grid, "fakvyst");
    // The column's own setting outranks the grid's, so this one stays closed after
    // setReadOnly(false) below.
    grid.updateColumn(0, [](GridColumn& col) { col.readOnly = true; });
    grid.setReadOnly(false);
    CursorModel& m = *grid.cursorModel();
    EXPECT_FALSE(m.index(1, 0).flags() & Qt::ItemIsEditable);
    ASSERT_TRUE(m.index(1, 1).flags() & Qt::ItemIsEditable);
    // setData refuses by itself and does not rely on the view having looked at the flags.
    EXPECT_FALSE(m.setData(m.index(1, 0), QStringLiteral("X")));
    EXPECT_TRUE(m.setData(m.index(1, 1), QStringLiteral("Nový název")));
    // Writing to a row first moves the cursor there, as the buffer belongs to the cursor's current
    // record. The new name waits in it, which is why rowChanged is true.
    EXPECT_EQ(c.text("doklad"), "FV000002");
    EXPECT_EQ(c.text("nazev"), "Nový název");
    EXPECT_TRUE(c.rowChanged());
    EXPECT_EQ(m.index(1, 1).data().toString(), "Nový název");
    // Typed numbers use the decimal comma, and "12,5" is stored as 12.5. Text that is no number is
    // refused with a message and the old value stays.
    EXPECT_TRUE(m.setData(m.index(0, 2), QStringLiteral("12,5")));
    EXPECT_EQ(c.number("celkem"), Decimal::fromString("12.5"));
    EXPECT_FALSE(m.setData(m.index(0, 2), QStringLiteral("dvanáct")));
    EXPECT_EQ(fakes.messages->texts(), QStringList{"Datový typ neodpovídá položce celkem"});
    EXPECT_EQ(c.number("celkem"), Decimal::fromString("12.5"));
}

TEST_F(GridTest, AServerViewsNextBatchIsFetchedWhenTheGridReachesItsEnd) {
    Result<Cursor*> made = set.createCursor(
        TableDef(QStringLiteral("c_davka"), QString()).c(QStringLiteral("doklad"), 10));
    ASSERT_TRUE(made);
    Cursor& c = *made.value();
    int fetched = 0;
    // As a view's batch does: rows appended, the position kept.
    auto append = [&](int n) {
        const qint64 here = c.recno();
        // The names continue across batches, as fetched is raised only after the loop: the first
        // batch gives D0 to D99, the next starts at D100, and row 249 ends up as D249.
        for (int i = 0; i < n; ++i)
            EXPECT_FALSE(c.appendRow({{"doklad", QStringLiteral("D%1").arg(fetched + i)}}));
        fetched += n;
        // An empty cursor has no record to return to, as with the very first batch.
        if (here > 0) c.goTo(here);
    };
    append(100);
    c.first();
    int calls = 0;
    bool failing = false;
    // The first function says whether more rows are waiting, the second appends a batch and
    // returns its size. With 250 rows in all, the batches are 100, 100 and 50.
    BatchSource batches{[&] { return fetched < 250; },
                        [&]() -> Result<qint64> {
                            // Counted before the failure is returned, so failed attempts show up
                            // in the total as well.
                            ++calls;
                            if (failing) return DbError::failed(QStringLiteral("spojení"));
                            const int n = std::min(100, 250 - fetched);
                            append(n);
                            return qint64(n);
                        }};
    CGrid grid;
    grid.setDataSet(&set);
    grid.addColumn(field("Column1", "c_davka.doklad"));
    grid.setRecordSource("c_davka", batches);
    grid.resize(300, 200);
    grid.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&grid));
    settle();
    EXPECT_EQ(grid.cursorModel()->rowCount(), 100);
    // Going to the top first makes each scroll to the bottom a real movement. The third round
    // finds nothing left, so the count stays at 250 and the number of calls at two.
    for (int expected : {200, 250, 250}) {
        grid.scrollToTop();
        settle();
        grid.scrollToBottom();
        settle();
        EXPECT_EQ(grid.cursorModel()->rowCount(), expected);
    }
    EXPECT_EQ(calls, 2);
    EXPECT_EQ(cell(grid, 249, 0), "D249");

    // A failed batch stops the fetching until the grid is refreshed.
    c.first();
    grid.refresh();
    fetched = 100;  // pretend the server has more
    failing = true;
    for (int i = 0; i < 3; ++i) {
        grid.scrollToTop();
        settle();
        grid.scrollToBottom();
        settle();
    }
    // Three rounds reached the end but only the first one asked: two earlier calls plus one failed
    // one. The error stays readable in the model afterwards.
    EXPECT_EQ(calls, 3);
    EXPECT_EQ(grid.cursorModel()->fetchError().message, "spojení");
}

}  // namespace
}  // namespace zelvar::testing
