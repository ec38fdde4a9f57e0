// Grid layout memory: the initial layout recorded at the first opening, the question before a
// changed layout is stored, the stored layout applied at the next opening, "RESET", "REINIT"
// and "INIT"; first over a window stand-in, then over a real window with its grid.
#include "knih/forms/logic/gridlayout.h"

#include <gtest/gtest.h>

#include <QFileInfo>
#include <QGuiApplication>
#include <QHeaderView>
#include <QScreen>
#include <QStandardItemModel>
#include <QTableView>
#include <algorithm>

#include "fakes.h"
#include "knih/forms/gridlayout.h"
#include "knih/settings/variables.h"
#include "knih/ui/fbase.h"

namespace zelvar::testing {
namespace {

// A window of 600 × 400 with a grid of three columns, whose positions move like dragged
// headers.
class FakeWindow : public GridLayoutTarget {
public:
    explicit FakeWindow(QString folder) : folder_(std::move(folder)) {}

    int h = 400;
    int w = 600;
    std::vector<int> widths{75, 100, 50};
    std::vector<int> visual{0, 1, 2};  // column at each display position
    int relayouts = 0;

    QString windowName() const override { return QStringLiteral("PuDenik"); }
    QString layoutFile(const QString& name) const override {
        // The name arrives in the form the layout is stored under, so for this window the full
        // path ends in pudenikgrid.001, the file that `file()` of the fixture looks for.
        return folder_ + u'/' + name + QStringLiteral(".001");
    }
    int height() const override { return h; }
    int width() const override { return w; }
    void setHeight(int v) override { h = v; }
    void setWidth(int v) override { w = v; }
    int columnCount() const override { return static_cast<int>(widths.size()); }
    int columnWidth(int c) const override { return widths[c]; }
    // Turns the display list around: finds where the column stands and counts from 1. With
    // `visual` {2, 0, 1}, column 0 gives 2, column 1 gives 3 and column 2 gives 1.
    int columnOrder(int c) const override {
        return static_cast<int>(std::find(visual.begin(), visual.end(), c) - visual.begin()) + 1;
    }
    void setColumnWidth(int c, int v) override { widths[c] = v; }
    // The column is taken out first, so `position` counts from 1 among the places that remain.
    // Moving column 2 to position 1 takes {0, 1, 2} through {0, 1} to {2, 0, 1}. The column must
    // exist and the position must lie between 1 and the column count, or the iterators leave the
    // vector.
    void setColumnOrder(int c, int position) override {
        visual.erase(std::find(visual.begin(), visual.end(), c));
        visual.insert(visual.begin() + (position - 1), c);
    }
    // The count lets a test tell a layout that was applied from one that was merely read.
    void relayout() override { ++relayouts; }

    std::vector<int> orders() const {
        std::vector<int> out;
        for (int c = 0; c < columnCount(); ++c) out.push_back(columnOrder(c));
        return out;
    }

private:
    QString folder_;
};

class GridLayoutTest : public ::testing::Test {
protected:
    // Each call gives a new window with the designed sizes. The folder is shared, so the layout
    // file is what carries a layout from one window to the next.
    FakeWindow window() { return FakeWindow(fakes.programDir()); }
    QString file() const { return fakes.path(QStringLiteral("pudenikgrid.001")); }
    // Records the first layout, changes it by `change` and closes answering `answer`.
    void storeChanged(const std::function<void(FakeWindow&)>& change, Answer answer) {
        FakeWindow first = window();
        QVariantList init;
        restoregrid(first, init);
        // The change has to follow `restoregrid`, which records the window as it stands. A change
        // made earlier would itself become the initial layout, and closing would find no
        // difference.
        change(first);
        // The answer must be waiting before `savegrid` runs, because the question is asked inside
        // that call. The assignment also drops an answer left unused by an earlier close that
        // asked nothing.
        fakes.messages->answers = {answer};
        savegrid(first, init);
    }

    ScopedFakes fakes;
};

TEST_F(GridLayoutTest, TheFirstOpeningRecordsTheDesignedLayout) {
    FakeWindow w = window();
    QVariantList init;
    restoregrid(w, init);
    const auto layout = GridLayout::fromProperties(init);
    ASSERT_TRUE(layout);
    // Each column is a pair of width and display position, the position counted from 1.
    EXPECT_EQ(*layout,
              (GridLayout{QStringLiteral("pudenikgrid"), 400, 600, {{75, 1}, {100, 2}, {50, 3}}}));
    // No layout file exists yet, so the window is left as designed and no relayout is needed.
    EXPECT_EQ(w.relayouts, 0);
    // The first name wins over the second, is put in lower case and gets "grid" appended.
    EXPECT_EQ(layoutSettingName(QStringLiteral("PuDenikP"), QStringLiteral("pudenik")),
              QStringLiteral("pudenikpgrid"));
}

struct CloseCase {
    const char* what;
    std::function<void(FakeWindow&)> change;
    bool asks;
};

class GridLayoutCloseTest : public GridLayoutTest,
                            public ::testing::WithParamInterface<CloseCase> {};

TEST_P(GridLayoutCloseTest, AChangedLayoutIsStoredOnlyAfterYes) {
    const CloseCase& c = GetParam();
    // The order matters. "No" must leave no file behind, so the second pass starts clean; with
    // "Yes" first, the stored file would still exist when the answer "No" is checked.
    for (const Answer answer : {Answer::No, Answer::Yes}) {
        fakes.messages->boxes.clear();
        storeChanged(c.change, answer);
        if (!c.asks) {
            EXPECT_TRUE(fakes.messages->boxes.empty()) << c.what;
            EXPECT_FALSE(QFileInfo::exists(file())) << c.what;
            continue;
        }
        ASSERT_EQ(fakes.messages->boxes.size(), 1u) << c.what;
        // One question is asked however many parts of the layout differ, and it is the same text
        // for a changed window size as for a changed column.
        const MessageRequest& q = fakes.messages->boxes[0].request;
        EXPECT_EQ(q.text, QStringLiteral("Uložit změny v nastavení sloupců seznamu položek?\n\n"
                                         "Výchozí nastavení vrátíte zpět pravým tlačítkem myši - "
                                         "volba \"Výchozí nastavení\"."));
        EXPECT_EQ(q.title, QStringLiteral(" Dotaz"));
        EXPECT_EQ(q.buttons, Buttons::YesNo);
        EXPECT_EQ(q.icon, MessageIcon::Question);
        EXPECT_EQ(QFileInfo::exists(file()), answer == Answer::Yes) << c.what;
    }
}

// Each case changes one property, so a comparison that skipped height, width, column width or
// order fails under its own name. The last case moves the third column to the front, which shifts
// the positions of all three.
INSTANTIATE_TEST_SUITE_P(
    Changes, GridLayoutCloseTest,
    ::testing::Values(CloseCase{"nothing", [](FakeWindow&) {}, false},
                      CloseCase{"height", [](FakeWindow& w) { w.h = 500; }, true},
                      CloseCase{"width", [](FakeWindow& w) { w.w = 800; }, true},
                      CloseCase{"column width", [](FakeWindow& w) { w.widths[1] = 140; }, true},
                      CloseCase{"column order", [](FakeWindow& w) { w.setColumnOrder(2, 1); },
                                true}));

TEST_F(GridLayoutTest, TheStoredLayoutIsAppliedAtTheNextOpening) {
    storeChanged(
        [](FakeWindow& w) {
            w.h = 520;
            w.w = 900;
            w.widths = {80, 140, 60};
            w.setColumnOrder(2, 1);  // display: 2, 0, 1
        },
        Answer::Yes);

    FakeWindow again = window();
    QVariantList init;
    restoregrid(again, init);
    EXPECT_EQ(again.h, 520);
    EXPECT_EQ(again.w, 900);
    EXPECT_EQ(again.widths, (std::vector<int>{80, 140, 60}));
    // The display order 2, 0, 1 read per column: column 0 stands second, column 1 third and column
    // 2 first.
    EXPECT_EQ(again.orders(), (std::vector<int>{2, 3, 1}));
    EXPECT_EQ(again.relayouts, 1);
    // The designed layout stays the initial one.
    EXPECT_EQ(GridLayout::fromProperties(init)->width, 600);

    // Closing it unchanged asks nothing.
    fakes.messages->boxes.clear();
    // The window is 900 wide and the initial layout says 600, yet nothing is asked. Once a layout
    // is stored, the comparison at closing is with the stored one, not with the initial one.
    savegrid(again, init);
    EXPECT_TRUE(fakes.messages->boxes.empty());
}

TEST_F(GridLayoutTest, EmptyAndSurplusStoredElementsKeepTheInitialLayout) {
    VariableSet stored;
    VariableArray columns;
    columns.rows = 4;  // one column more than the grid has
    columns.columns = 2;
    // The elements run row by row as width and position: (90, empty), (false, 1), (empty, empty),
    // (33, 2). An empty value and false both mean "not stored". Column 0 thus gets width 90,
    // column 1 moves to position 1, column 2 stays as it was and the fourth row is ignored.
    columns.elements = {Decimal(90), Value{}, Value{false}, Decimal(1),
                        Value{},     Value{}, Decimal(33),  Decimal(2)};
    stored.set(QStringLiteral("p_column"), columns);
    // This is the width of the whole window, despite its name. No height is stored, so the height
    // stays at 400.
    stored.set(QStringLiteral("p_columnwidth"), Value{Decimal(700)});
    stored.write(file());

    FakeWindow w = window();
    QVariantList init;
    restoregrid(w, init);
    EXPECT_EQ(w.h, 400);
    EXPECT_EQ(w.w, 700);
    EXPECT_EQ(w.widths, (std::vector<int>{90, 100, 50}));
    // Moving column 1 to the front displays 1, 0, 2, which pushes column 0 to second place without
    // a stored position of its own.
    EXPECT_EQ(w.orders(), (std::vector<int>{2, 1, 3}));
}

TEST_F(GridLayoutTest, ResetDeletesTheFileAndRestoresTheDesignedLayout) {
    storeChanged([](FakeWindow& w) { w.w = 900, w.widths[0] = 10, w.setColumnOrder(2, 1); },
                 Answer::Yes);
    FakeWindow w = window();
    QVariantList init;
    restoregrid(w, init);
    ASSERT_EQ(w.w, 900);

    // The action is recognised in lower case as well. The values come back from `init`, which
    // still holds the layout recorded before the stored one was applied.
    restoregrid(w, init, {}, QStringLiteral("reset"));
    EXPECT_FALSE(QFileInfo::exists(file()));
    EXPECT_EQ(w.w, 600);
    EXPECT_EQ(w.widths, (std::vector<int>{75, 100, 50}));
    EXPECT_EQ(w.orders(), (std::vector<int>{1, 2, 3}));
    // One relayout for the stored layout at opening and one for the reset.
    EXPECT_EQ(w.relayouts, 2);

    fakes.messages->boxes.clear();
    savegrid(w, init);
    EXPECT_TRUE(fakes.messages->boxes.empty());
    EXPECT_FALSE(QFileInfo::exists(file()));
}

TEST_F(GridLayoutTest, InitRecordsANewInitialLayoutOrReplacesTheStoredOneSilently) {
    FakeWindow w = window();
    QVariantList init;
    restoregrid(w, init);
    w.setColumnOrder(0, 3);  // the window's parameters rearranged the columns
    // Without a stored file, "INIT" rewrites `init` from the window and creates no file.
    savegrid(w, init, QStringLiteral("INIT"));
    EXPECT_FALSE(QFileInfo::exists(file()));
    EXPECT_EQ(GridLayout::fromProperties(init)->columns[0].order, 3);
    savegrid(w, init);  // that is now the initial layout: nothing to ask
    EXPECT_TRUE(fakes.messages->boxes.empty());

    // A second window of the same name writes the file, so the next "INIT" on `w` meets a stored
    // layout and takes the other branch.
    storeChanged([](FakeWindow& x) { x.w = 900; }, Answer::Yes);
    ASSERT_TRUE(QFileInfo::exists(file()));
    w.w = 640;
    fakes.messages->boxes.clear();
    // With a file present the window's layout goes into the file, without a question. The reopened
    // window proves it by coming up 640 wide instead of the 900 stored before.
    savegrid(w, init, QStringLiteral("init"));
    EXPECT_TRUE(fakes.messages->boxes.empty());
    FakeWindow reopened = window();
    QVariantList again;
    restoregrid(reopened, again);
    EXPECT_EQ(reopened.w, 640);
}

TEST_F(GridLayoutTest, ReinitSwitchesToTheLayoutOfAnotherName) {
    VariableSet stored;
    stored.set(QStringLiteral("p_columnwidth"), Value{Decimal(1000)});
    stored.write(fakes.path(QStringLiteral("pudenikpgrid.001")));
    FakeWindow w = window();
    QVariantList init;
    restoregrid(w, init);
    w.w = 750;
    // The unsaved 750 is given up: the layout stored under the other name sets the width to 1000,
    // and `init` takes over that name, so later calls with `init` refer to the other file.
    restoregrid(w, init, QStringLiteral("PuDenikP"), QStringLiteral("REINIT"));
    EXPECT_EQ(w.w, 1000);
    EXPECT_EQ(GridLayout::fromProperties(init)->name, QStringLiteral("pudenikpgrid"));
    restoregrid(w, init, QStringLiteral("PuDenikX"), QStringLiteral("REINIT"));
    // The width falls back to the 600 recorded at the first opening, neither to the 750 set by
    // hand nor to the 1000 of the previous name.
    EXPECT_EQ(w.w, 600);  // no layout of that name: the initial one
}

TEST_F(GridLayoutTest, NothingHappensBeforeTheInitialLayoutIsRecorded) {
    FakeWindow w = window();
    QVariantList init;
    w.w = 900;
    // An empty `init` means that no layout was recorded, so there is nothing to compare with. Both
    // calls return without a question, without touching the window and without filling `init`.
    savegrid(w, init);
    restoregrid(w, init, {}, QStringLiteral("RESET"));
    EXPECT_TRUE(fakes.messages->boxes.empty());
    EXPECT_EQ(w.w, 900);
    EXPECT_TRUE(init.isEmpty());
}

// --- Over a real window ---

class ListWindow : public FBase {
public:
    ListWindow() : FBase(QStringLiteral("pudenik")) {
        resize(600, 400);
        model.setColumnCount(3);
        model.setRowCount(2);
        Grid1 = new QTableView(this);
        Grid1->setObjectName(QStringLiteral("Grid1"));
        Grid1->setModel(&model);
        Grid1->setGeometry(10, 40, 580, 350);
        // The designed widths are 70, 80 and 90, which is why column 1 is expected at 80 after the
        // reset.
        for (int c = 0; c < 3; ++c) Grid1->setColumnWidth(c, 70 + 10 * c);
    }
    QStandardItemModel model;
    QTableView* Grid1;
    // Qt counts visual positions from 0 while the layout counts them from 1.
    int order(int column) const { return Grid1->horizontalHeader()->visualIndex(column) + 1; }
};

TEST_F(GridLayoutTest, AListWindowAsksKeepsAndResetsItsLayout) {
    {
        // The inner block destroys the first window before the second one opens, so the layout can
        // reach the second only through the file.
        ListWindow w;
        knih::restoregrid(w);
        w.resize(800, 500);
        w.Grid1->setColumnWidth(1, 150);
        // `moveSection` takes visual positions, not column numbers. Nothing has been moved yet, so
        // position 2 is still column 2, and it ends up first.
        w.Grid1->horizontalHeader()->moveSection(2, 0);
        fakes.messages->answers = {Answer::Yes};
        knih::savegrid(w);
        EXPECT_EQ(fakes.messages->boxes.size(), 1u);
        EXPECT_TRUE(QFileInfo::exists(w.memstanice(QStringLiteral("pudenikgrid"))));
    }
    ListWindow w;
    knih::restoregrid(w);
    EXPECT_EQ(w.size(), QSize(800, 500));
    EXPECT_EQ(w.Grid1->columnWidth(1), 150);
    EXPECT_EQ(w.order(2), 1);
    const QRect screen = QGuiApplication::primaryScreen()->availableGeometry();
    // Integer division by ten leaves room for rounding in the centring: 955 and 959 both give 95.
    EXPECT_EQ(w.frameGeometry().center().x() / 10, screen.center().x() / 10);

    fakes.messages->boxes.clear();
    knih::savegrid(w);
    EXPECT_TRUE(fakes.messages->boxes.empty());

    knih::restoregrid(w, {}, QStringLiteral("RESET"));
    EXPECT_FALSE(QFileInfo::exists(w.memstanice(QStringLiteral("pudenikgrid"))));
    EXPECT_EQ(w.size(), QSize(600, 400));
    EXPECT_EQ(w.Grid1->columnWidth(1), 80);
    EXPECT_EQ(w.order(2), 3);
}

}  // namespace
}  // namespace zelvar::testing
