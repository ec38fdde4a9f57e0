// The list window's rules without a window: the result set with its bound conditions, extra
// columns and Czech order, the soft seek of a table list, selgotable's checks, the buttons by
// access level and the resize arithmetic.
#include "knih/forms/logic/fgridlogic.h"

#include <gtest/gtest.h>

#include "../ui/printers.h"
#include "knih/data/sqlitedialect.h"
#include "samplelist.h"

namespace zelvar::testing {
namespace {

class FGridLogicTest : public ListFixture {
protected:
    // Opens the sample table in `set` under the given order and returns its cursor. The order
    // decides which column a later seek() reads its key against: with the default, `ico`.
    Cursor& table(const QString& order = QStringLiteral("ico")) {
        QList<DataEntry> e{{kSampleTable, QStringLiteral("qvrs"), kSampleTable, order}};
        EXPECT_FALSE(set.open(e, QStringLiteral("test")));
        return set.cursor(kSampleTable);
    }
    // Walks the cursor from the first row to the end, so it leaves the position changed; an empty
    // cursor gives an empty list.
    static QStringList column(Cursor& c, const QString& field) {
        QStringList out;
        for (bool on = c.first(); on; on = c.next()) out << c.text(field);
        return out;
    }
    // Holds the table and also the result set, which buildListCursor() files here as
    // `c_testadresy`. Being a member, it keeps the returned cursor references usable for the whole
    // test.
    DataSet set;
};

TEST_F(FGridLogicTest, ResultSetHoldsTheRowsTheirRecordNumbersAndTheExtraColumns) {
    fivePartners();
    // The two names differ only in the last character. Were % taken as a wildcard, the filter
    // below would match both and the count would be 2 instead of 1.
    rows({{"60", "O'Neil 100%", "Zlín"}, {"61", "O'Neil 100x", "Zlín"}});
    Cursor& t = table();
    ListQuery q;
    // Relation and filter apply together: the relation picks the town, the filter then narrows the
    // names, ignoring case.
    q.selrelation = Condition::equals("mesto", "Zlín");
    q.selfilter = Condition::contains("nazev", "o'neil 100%");  // every character as itself
    q.selfields = {{"length(testadresy.nazev) + ?",
                    "delka",
                    {Decimal(1000)},
                    ColumnDef{"delka", ColumnType::Numeric, 6, 0}}};
    const auto n = buildListCursor(set, t, q);
    ASSERT_TRUE(n) << n.error().message.toStdString();
    EXPECT_EQ(n.value(), 1);
    Cursor& r = set.cursor("c_testadresy");
    ASSERT_TRUE(r.first());
    EXPECT_EQ(r.text("ico"), "60");
    // The name "O'Neil 100%" has 11 characters, and the bound 1000 takes the place of the question
    // mark: 11 + 1000 = 1011.
    EXPECT_EQ(r.number("delka"), Decimal(1011));
    // Moves the table to the same partner, so that record number and guid of the list row can be
    // compared with the real record.
    ASSERT_TRUE(t.seek({QStringLiteral("60")}));
    EXPECT_EQ(r.number(kRecnoColumn), Decimal(int64_t(t.recno())));
    EXPECT_EQ(r.guid(), t.guid());

    // Built again: replaced, not added to.
    q.selfilter = Condition();
    // Only the filter is gone, the relation to Zlín still holds, so the other O'Neil joins the
    // first. The cursor is fetched again by name because the old one has been replaced.
    ASSERT_TRUE(buildListCursor(set, t, q));
    EXPECT_EQ(column(set.cursor("c_testadresy"), "ico"), (QStringList{"60", "61"}));
}

TEST_F(FGridLogicTest, ResultSetOrderWithAndWithoutCzechCollation) {
    fivePartners();
    Cursor& t = table();
    struct Case {
        const char* order;
        bool czech;
        QStringList names;
    };
    // In Czech, Ch is a letter of its own between H and I, so Chalupa follows Hora; without the
    // collation it sorts under C, before Dvořák. The later cases put a table prefix, a direction
    // and a second term through the same path.
    const std::vector<Case> cases{
        {"", false, {"Adam", "Hora", "Chalupa", "Dvořák", "Novák"}},  // record numbers
        {"nazev", false, {"Adam", "Chalupa", "Dvořák", "Hora", "Novák"}},
        {"nazev", true, {"Adam", "Dvořák", "Hora", "Chalupa", "Novák"}},
        {"testadresy.nazev DESC", true, {"Novák", "Chalupa", "Hora", "Dvořák", "Adam"}},
        {"mesto, nazev desc", true, {"Chalupa", "Adam", "Dvořák", "Novák", "Hora"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.order) + (c.czech ? " czech" : ""));
        ListQuery q;
        // Matches the five partners alike, so the cases differ in order only.
        q.selrelation = Condition::notEmpty("ico");
        q.selorder = QString::fromUtf8(c.order);
        q.czechCollate = c.czech;
        ASSERT_TRUE(buildListCursor(set, t, q));
        EXPECT_EQ(column(set.cursor("c_testadresy"), "nazev"), c.names);
    }
}

// The collation goes behind the expression and before the direction. A comma inside parentheses,
// as in substr(nazev, 1, 3), does not end a term, a lower-case asc comes back as ASC, and a term
// with a COLLATE of its own is left alone.
TEST_F(FGridLogicTest, CzechOrderCollatesEveryTerm) {
    SqliteDialect d;
    const std::vector<std::pair<QString, QString>> cases{
        {"nazev", "nazev COLLATE czech"},
        {"nazev DESC, ico", "nazev COLLATE czech DESC, ico COLLATE czech"},
        {"substr(nazev, 1, 3) asc", "substr(nazev, 1, 3) COLLATE czech ASC"},
        {"nazev COLLATE BINARY", "nazev COLLATE BINARY"},
    };
    for (const auto& [order, expected] : cases) EXPECT_EQ(czechOrder(order, d), expected);
}

// An empty query over an ordered table can be shown straight from the table. One filter, one extra
// column or a missing order is enough to need a result set instead.
TEST_F(FGridLogicTest, ShowsTheTableOnlyWithoutLimitsAndWithAnIndexOrder) {
    fivePartners();
    Cursor& t = table();
    EXPECT_TRUE(showsTable({}, t));
    ListQuery filtered;
    filtered.selfilter = Condition::empty("mesto");
    EXPECT_FALSE(showsTable(filtered, t));
    ListQuery fields;
    fields.selfields = {{"1", "jedna"}};
    EXPECT_FALSE(showsTable(fields, t));
    // Takes the order away from the cursor, so it comes last: the checks above need the table
    // ordered by `ico`.
    ASSERT_FALSE(t.setOrder(QString()));
    EXPECT_FALSE(showsTable({}, t));
}

TEST_F(FGridLogicTest, SeekNearFindsTheKeyOrTheNextHigherOne) {
    fivePartners();
    struct Case {
        const char* order;
        const char* key;
        const char* found;  // nazev, "" at the end
    };
    // Key 35 lies between 30 and 40 and lands on Dvořák, 05 is below the first key and lands on
    // Adam, and 99 is above the last and finds nothing. Hz comes after Hora, and the next name is
    // Chalupa because Ch sorts after H. The lower-case dvořák still meets its record.
    const std::vector<Case> cases{
        {"ico", "30", "Chalupa"}, {"ico", "35", "Dvořák"},       {"ico", "05", "Adam"},
        {"ico", "99", ""},        {"nazev", "Hz", "Chalupa"},  // H < Ch < I
        {"nazev", "I", "Novák"},  {"nazev", "dvořák", "Dvořák"},
    };
    Cursor& t = table();
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.order) + " " + c.key);
        // Set before the seek, since the key is compared in the current order.
        ASSERT_FALSE(t.setOrder(QString::fromLatin1(c.order)));
        // Compares the result with whether a name is expected: an empty `found` means the seek
        // reports false and stands at the end, where `nazev` reads as empty.
        EXPECT_EQ(seekNear(t, {QString::fromUtf8(c.key)}), *c.found != 0);
        EXPECT_EQ(t.text("nazev"), QString::fromUtf8(c.found));
    }
}

TEST_F(FGridLogicTest, PositionTableRefusesAnotherRecord) {
    fivePartners();
    Cursor& t = table();
    ListQuery q;
    q.selfilter = Condition::notEmpty("ico");
    ASSERT_TRUE(buildListCursor(set, t, q));
    Cursor& list = set.cursor("c_testadresy");
    // Only the list moves to partner 20; the table gets there through positionTable(), which the
    // next checks confirm.
    ASSERT_TRUE(list.locate([](const Cursor& r) { return r.text("ico") == "20"; }));
    QList<Value> key;
    EXPECT_TRUE(positionTable(&list, t, key).ok());
    EXPECT_EQ(t.text("ico"), "20");
    EXPECT_TRUE(fakes.messages->boxes.empty());

    // The list row's record number names another record: the table stays where it was.
    ASSERT_TRUE(t.seek({QStringLiteral("10")}));
    // The number of a real but different record, partner 10. The table then moves on to partner
    // 40, so a wrong move would show.
    const qint64 other = t.recno();
    ASSERT_TRUE(t.seek({QStringLiteral("40")}));
    // Two ways to miss: a number that belongs to another partner, and one far beyond the few rows
    // here. The list row itself is still partner 20.
    for (const qint64 recno : {other, qint64(999)}) {
        SCOPED_TRACE(recno);
        // Emptied for each pass, so that the texts and boxes[0] below belong to this one.
        fakes.messages->boxes.clear();
        ASSERT_FALSE(list.set(kRecnoColumn, Decimal(int64_t(recno))));
        EXPECT_EQ(positionTable(&list, t, key).status, SelGoStatus::NotFound);
        EXPECT_EQ(fakes.messages->texts(), QStringList{kTextNedohledal});
        EXPECT_EQ(fakes.messages->boxes[0].request.title, "Upozornění");
        EXPECT_EQ(t.text("ico"), "40");
    }
}

// A level may switch a button on, switch it off or have no say, and the last must stay distinct
// from off. Without a current row, the buttons from Vybrat to Tisk are off at the levels tried
// here, while Přidat and Ostatní depend on the level alone. An empty level acts like `plny`.
TEST(AccessButtonsTest, LevelsAndCurrentRow) {
    struct Case {
        const char* level;
        bool row;
        // Vybrat, Opravit, Vymazat, Kopírovat, Tisk, Přidat, Ostatní: 1 on, 0 off, -1 kept.
        std::array<int, 7> states;
        bool zobrazit;
    };
    const std::vector<Case> cases{
        {"plny", true, {1, 1, 1, 1, 1, -1, -1}, false},
        {"plny", false, {0, 0, 0, 0, 0, -1, -1}, false},
        {"", true, {1, 1, 1, 1, 1, -1, -1}, false},
        {"jenzauctovani", true, {1, 1, 1, 1, 1, -1, -1}, false},
        {"bezmodifikace", true, {1, 1, 0, 0, 1, 0, 0}, true},
        {"bezmodifikace", false, {0, 0, 0, 0, 0, 0, 0}, true},
        {"bezopravy", true, {1, 0, 0, -1, 1, -1, 0}, false},
        {"beztisku", true, {1, 1, 1, 1, 0, -1, -1}, false},
        {"beztisku", false, {0, 0, 0, 0, 0, -1, -1}, false},
    };
    // An unset optional becomes -1, which lets the seven answers be compared as one array.
    auto state = [](const std::optional<bool>& b) { return b ? int(*b) : -1; };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.level) + (c.row ? " row" : " no row"));
        const AccessButtons b = accessButtons(QString::fromLatin1(c.level), c.row);
        const std::array<int, 7> got{state(b.vybrat),    state(b.opravit), state(b.vymazat),
                                     state(b.kopirovat), state(b.tisk),    state(b.pridat),
                                     state(b.ostatni)};
        EXPECT_EQ(got, c.states);
        EXPECT_EQ(b.zobrazit, c.zobrazit);
    }
}

// The window goes from 800 x 520 to 700 x 600, a change of -100 across and +80 down. Controls
// shift by the change in width, while the grid and the search box keep their corner and take the
// change in their size.
TEST(ResizeListTest, IncrementalSearchGrowsWithTheWindow) {
    ResizeInput in;
    in.previous = QSize(800, 520);
    in.current = QSize(700, 600);
    in.grid = QRect(8, 40, 676, 472);
    in.cobox1 = QRect(188, 8, 174, 24);
    in.cobHledej = QRect(8, 8, 354, 24);
    // Only the control flagged true is moved. Vybrat has the same left edge as Zpět and is still
    // absent from the output.
    in.controls = {{"Zpět", QRect(692, 8, 100, 26), true},
                   {"Vybrat", QRect(692, 38, 100, 26), false},
                   {"Txtbox1", QRect(8, 8, 150, 24), false}};
    const ResizeOutput out = resizeList(in);
    ASSERT_EQ(out.moved.size(), 1u);
    EXPECT_EQ(out.moved[0].name, "Zpět");
    // 692 - 100 = 592; the size and the top stay. The grid below becomes 676 - 100 = 576 wide and
    // 472 + 80 = 552 high, and the search box 354 - 100 = 254 wide.
    EXPECT_EQ(out.moved[0].rect, QRect(592, 8, 100, 26));
    EXPECT_EQ(out.grid, QRect(8, 40, 576, 552));
    EXPECT_EQ(out.cobHledej, QRect(8, 8, 254, 24));
    EXPECT_EQ(out.minimum, QSize(308, 108));
    // The minimum never shrinks.
    in.minimum = QSize(500, 300);
    // The same input asks for 308 x 108, which is smaller both ways than the 500 x 300 already
    // held, so the held size comes back.
    EXPECT_EQ(resizeList(in).minimum, QSize(500, 300));
}

}  // namespace
}  // namespace zelvar::testing
