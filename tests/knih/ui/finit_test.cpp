/*
 * Checks how a window and its controls are scaled by a zoom factor, how the grid of a list window
 * is restyled at start, and how closing a list makes the window beneath it requery. The zoom tests
 * place controls at known positions, call resizezelvar and compare exact pixels. Others go through
 * start(), which applies the zoom held in the shared application state before it calls the
 * window's own init. Windows are created with new and left to the fixture, which deletes those
 * still open.
 */
#include "knih/ui/finit.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QFrame>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QStandardItemModel>
#include <QTabWidget>
#include <QTableView>

#include "fakes.h"
#include "knih/ui/fbase.h"
#include "printers.h"

namespace zelvar::knih {
namespace {

// Answering true here is what makes start() restyle the grid; a plain FBase leaves it alone.
class ListWindow : public FBase {
public:
    using FBase::FBase;
    bool isListWindow() const override { return true; }
};

QFont fontOf(double points) {
    QFont f;
    f.setPointSizeF(points);
    return f;
}

// A window laid out like the system's: absolute geometry, a text box, a page frame with a
// container on its page, and a container standing on the window.
struct Layout {
    // The font size is a parameter because it decides how much of the zoom factor is applied.
    // Every control gets a parent and is deleted with the window, so the pointers kept here must
    // not be used after that.
    explicit Layout(FBase* w, double fontSize) : window(w) {
        w->setFont(fontOf(fontSize));
        w->resize(500, 300);
        text = new QLineEdit(w);
        text->setObjectName(QStringLiteral("TxtCislo"));
        text->setGeometry(10, 20, 100, 30);
        pages = new QTabWidget(w);
        pages->setObjectName(QStringLiteral("Pgfrm1"));
        pages->setGeometry(0, 60, 400, 400);
        auto* page = new QWidget;
        pages->addTab(page, QStringLiteral("Strana 1"));
        // Coordinates on the page count from the page, not from the window, so they scale on their
        // own: 10 becomes 12 at 1.2 wherever the frame stands.
        onPage = new QLineEdit(page);
        onPage->setGeometry(10, 10, 50, 20);
        pageBox = new QFrame(page);
        pageBox->setGeometry(100, 100, 200, 100);
        inPageBox = new QLabel(pageBox);
        inPageBox->setGeometry(10, 10, 50, 20);
        // The counterpart of pageBox, with a label at the same place inside. The two show that the
        // contents of a container are scaled on a page but not directly on the window.
        windowBox = new QFrame(w);
        windowBox->setGeometry(0, 0, 100, 50);
        inWindowBox = new QLabel(windowBox);
        inWindowBox->setGeometry(10, 10, 50, 20);
    }
    FBase* window;
    QLineEdit* text;
    QTabWidget* pages;
    QLineEdit* onPage;
    QFrame* pageBox;
    QLabel* inPageBox;
    QFrame* windowBox;
    QLabel* inWindowBox;
};

class FinitTest : public ::testing::Test {
protected:
    FinitTest() { appState().declared = true; }
    ~FinitTest() override {
        // Runs before the fakes member is destroyed, so the windows are torn down while the fakes
        // are still in place. A window left over would still be listed as open in the next test.
        for (FBase* w : FBase::openWindows()) delete w;
    }
    testing::ScopedFakes fakes;
};

TEST_F(FinitTest, ZoomOfAWindowAtFontEight) {
    auto* w = new FBase(QStringLiteral("faktury"));
    Layout l(w, 8);
    w->Finit.resizezelvar(1.2);
    EXPECT_EQ(w->size(), QSize(600, 360));
    EXPECT_EQ(w->Finit.p_width, 600);
    EXPECT_EQ(w->Finit.p_height, 360);
    EXPECT_DOUBLE_EQ(w->font().pointSizeF(), 9.6);
    EXPECT_EQ(l.text->geometry(), QRect(12, 24, 120, 36));
    EXPECT_DOUBLE_EQ(l.text->font().pointSizeF(), 9.6);
    EXPECT_EQ(l.pages->geometry(), QRect(0, 72, 480, 476));  // 480 - (1.2 - 1) × 20
    EXPECT_EQ(l.onPage->geometry(), QRect(12, 12, 60, 24));
    EXPECT_EQ(l.pageBox->geometry(), QRect(120, 120, 240, 120));
    EXPECT_EQ(l.inPageBox->geometry(), QRect(12, 12, 60, 24));  // one level into containers
    EXPECT_EQ(l.windowBox->geometry(), QRect(0, 0, 120, 60));
    EXPECT_EQ(l.inWindowBox->geometry(), QRect(10, 10, 50, 20));  // contents stay
}

TEST_F(FinitTest, ZoomOfAWindowAtFontNineUsesLessOfTheFactor) {
    auto* w = new FBase(QStringLiteral("adresy"));
    Layout l(w, 9);
    w->setMinimumSize(250, 100);
    // At font 9 the extra 20 % shrinks to 6.8 %, and the results are rounded to whole pixels: the
    // height 300 gives 320.4 and becomes 320, the minimum height 100 gives 106.8 and becomes 107.
    w->Finit.resizezelvar(1.2);  // scales by 1.068
    EXPECT_EQ(w->size(), QSize(534, 320));
    EXPECT_EQ(w->minimumSize(), QSize(267, 107));
    EXPECT_NEAR(w->font().pointSizeF(), 9.612, 1e-9);
    EXPECT_EQ(l.text->geometry(), QRect(11, 21, 107, 32));
}

TEST_F(FinitTest, ExcludedWindowsKeepTheirSize) {
    // The first three windows get nothing but their name, while the last is also given a
    // background picture. The factor of 1.5 is large enough that no rounding could hide a change.
    for (const char* name : {"zelvar", "zelvarpar", "sklmprodejdisplej", "obrazek"}) {
        auto* w = new FBase(QString::fromLatin1(name));
        Layout l(w, 8);
        if (QLatin1String(name) == QLatin1String("obrazek"))
            w->backgroundPicture = QStringLiteral("bitm/pozadi.png");
        w->Finit.resizezelvar(1.5);
        EXPECT_EQ(w->size(), QSize(500, 300)) << name;
        // The page frame is checked separately because its height is computed by a rule of its
        // own.
        EXPECT_EQ(l.pages->height(), 400) << name;
        EXPECT_DOUBLE_EQ(w->font().pointSizeF(), 8) << name;
    }
}

TEST_F(FinitTest, AFixedWindowIsFixedAgainAtItsNewSize) {
    auto* w = new FBase(QStringLiteral("dialog"));
    w->setFont(fontOf(8));
    w->setFixedSize(200, 100);
    // A fixed size in Qt is a minimum equal to the maximum, and a resize is clamped to both. The
    // limits must therefore grow with the window, from 200 × 100 to 300 × 150, or it would stay at
    // its old size.
    w->Finit.resizezelvar(1.5);
    EXPECT_EQ(w->minimumSize(), QSize(300, 150));
    EXPECT_EQ(w->maximumSize(), QSize(300, 150));
}

TEST_F(FinitTest, InitScalesByTheMainWindowsZoomBeforeTheWindowsOwnInit) {
    struct Sized : FBase {
        using FBase::FBase;
        // Starts as an invalid size of -1 × -1, so the comparisons below also prove that init was
        // called.
        QSize seen;
        // Records the size at the moment of the call. Were the zoom applied after init, this would
        // still be 500 × 300.
        bool init(const WindowRequest&) override {
            seen = size();
            return true;
        }
    };
    appState().zelvar.p_zvetsenizelvar = 1.2;
    auto* w = new Sized(QStringLiteral("faktury"));
    w->setFont(fontOf(8));
    w->resize(500, 300);
    ASSERT_TRUE(w->start());
    EXPECT_EQ(w->seen, QSize(600, 360));
    EXPECT_EQ(w->Finit.p_width, 600);

    // A factor of 1 must leave the size untouched. It also leaves the shared state neutral for
    // later tests that call start() and expect unscaled sizes.
    appState().zelvar.p_zvetsenizelvar = 1.0;
    auto* plain = new Sized(QStringLiteral("adresy"));
    plain->setFont(fontOf(8));
    plain->resize(500, 300);
    plain->start();
    EXPECT_EQ(plain->seen, QSize(500, 300));
}

TEST_F(FinitTest, ListGridAtFontNineIsShownAtEightThenZoomed) {
    auto* w = new ListWindow(QStringLiteral("stredisk"));
    w->setFont(fontOf(8));
    auto* grid = new QTableView(w);
    grid->setObjectName(QStringLiteral("Grid1"));
    grid->setFont(fontOf(9));
    // setModel does not take ownership, so the grid is made the model's parent. The header has no
    // sections until the model is set, so the column widths can be given only after that.
    auto* model = new QStandardItemModel(3, 2, grid);
    grid->setModel(model);
    grid->horizontalHeader()->resizeSection(0, 100);
    grid->horizontalHeader()->resizeSection(1, 50);
    grid->verticalHeader()->setDefaultSectionSize(20);
    ASSERT_TRUE(w->start());
    // The window's own font is 8, so the restyled grid matches it and the zoom below applies in
    // full: 8 × 1.2 = 9.6 points, columns 100 and 50 become 120 and 60, rows 20 become 24.
    EXPECT_DOUBLE_EQ(grid->font().pointSizeF(), 8);
    EXPECT_DOUBLE_EQ(grid->horizontalHeader()->font().pointSizeF(), 8);
    EXPECT_EQ(grid->horizontalHeader()->defaultAlignment(), Qt::AlignCenter);
    EXPECT_EQ(grid->editTriggers(), QAbstractItemView::NoEditTriggers);
    EXPECT_EQ(grid->palette().color(QPalette::HighlightedText), QColor(Qt::black));

    w->Finit.resizezelvar(1.2);
    EXPECT_DOUBLE_EQ(grid->font().pointSizeF(), 9.6);
    EXPECT_DOUBLE_EQ(grid->horizontalHeader()->font().pointSizeF(), 9.6);
    EXPECT_EQ(grid->horizontalHeader()->sectionSize(0), 120);
    EXPECT_EQ(grid->horizontalHeader()->sectionSize(1), 60);
    EXPECT_EQ(grid->verticalHeader()->defaultSectionSize(), 24);
}

TEST_F(FinitTest, GridOfAnotherFontOrOfAPlainWindowKeepsItsStyle) {
    // Each pass lacks one of the two conditions for restyling: first a list window whose grid is
    // at font 10, then a plain window whose grid is at 9.
    for (bool list : {true, false}) {
        FBase* w = list ? new ListWindow(QStringLiteral("a")) : new FBase(QStringLiteral("b"));
        auto* grid = new QTableView(w);
        grid->setObjectName(QStringLiteral("Grid1"));
        grid->setFont(fontOf(list ? 10 : 9));
        grid->setModel(new QStandardItemModel(1, 1, grid));
        w->start();
        EXPECT_DOUBLE_EQ(grid->font().pointSizeF(), list ? 10 : 9);
        EXPECT_NE(grid->editTriggers(), QAbstractItemView::NoEditTriggers);
    }
}

TEST_F(FinitTest, AClosingListLetsTheWindowBeneathRefreshItsView) {
    // Notes the aliases it is asked to requery instead of running a query, so the test can read
    // which refreshes took place and in what order.
    struct Win : FBase {
        Win(const QString& n, bool l) : FBase(n), list(l) {}
        bool list;
        QStringList requeried;
        bool isListWindow() const override { return list; }
        bool hasPrivateDataSession() const override { return true; }
        QString gridRecordSource() const override { return QStringLiteral("c_") + windowName(); }
        void sql_requery(const QString& alias) override { requeried << alias; }
    };
    appState().g_sqlverze = true;
    auto* edit = new Win(QStringLiteral("fakturye"), false);
    edit->show();
    // Activation is sent by hand, so the order does not depend on the window system: the edit
    // window first, then the picker, which makes the edit window the one beneath when the picker
    // closes.
    QEvent activate(QEvent::WindowActivate);
    QApplication::sendEvent(edit, &activate);
    auto* picker = new Win(QStringLiteral("stredisk"), true);
    picker->show();
    QApplication::sendEvent(picker, &activate);
    picker->close();
    // The alias passed on is the name of the list that closed, not the edit window's own record
    // source, which would be c_fakturye.
    EXPECT_EQ(edit->requeried, QStringList{"stredisk"});

    // This list is exempt from the refresh by its name, so closing it must add nothing.
    auto* exempt = new Win(QStringLiteral("adresy"), true);
    exempt->show();
    QApplication::sendEvent(exempt, &activate);
    exempt->close();
    // The entry is in capitals and the window name in small letters, so the match has to ignore
    // case.
    edit->p_sqlnorequerylist = QStringList{QStringLiteral("STREDISK")};
    auto* kept = new Win(QStringLiteral("stredisk"), true);
    kept->show();
    QApplication::sendEvent(kept, &activate);
    kept->close();
    // Still the single entry from the first picker: neither the exempt list nor the one on the
    // window's skip list has added another.
    EXPECT_EQ(edit->requeried, QStringList{"stredisk"});
}

}  // namespace
}  // namespace zelvar::knih
