/*
 * Drives the short menu and the renumbering window without showing a popup. The runner installed
 * in SetUp receives the finished menu, records its items in `shown` and triggers the one whose
 * text equals `choose`, so a test sets `choose` before calling shortmenu() and reads the results
 * afterwards. The name and class of the calling window influence which items are enabled, and a
 * recording window takes the place of the one an item opens. The last test goes through the window
 * factory instead and renumbers rows in the tables of its parent window.
 */
#include <QApplication>
#include <QClipboard>
#include <QLineEdit>
#include <QMenu>
#include <QTest>

#include "fixture.h"
#include "knih/conditions/condition.h"
#include "knih/controls/controlhooks.h"
#include "knih/controls/qvrtext.h"
#include "knih/grid/cgrid.h"
#include "knih/menus/puradkovani.h"
#include "knih/menus/shortmenu.h"
#include "knih/ui/windowfactory.h"

namespace zelvar::testing {
namespace {

// A framework window of a chosen class with its own set of tables.
class Window : public FBase {
public:
    Window(const QString& name, const QString& cls) : FBase(name), cls_(cls) {}
    QString windowClass() const override { return cls_; }
    // Null unless a test sets it. The DataSet is only borrowed and has to outlive the window.
    DataSet* dataSession() const override { return set; }
    DataSet* set = nullptr;

private:
    QString cls_;
};

// Records the windows the menu opens.
class Recorder : public FBase {
public:
    explicit Recorder(const QString& name, QWidget* parent) : FBase(name, parent) {}
    // Static, because the recorded window releases itself at once and the test reads the list
    // afterwards; SetUp empties it.
    static inline std::vector<std::pair<QString, WindowArgs>> opened;

protected:
    // Notes the request, releases the window so that nothing stays open, and reports success to
    // the opener.
    bool init(const WindowRequest& r) override {
        opened.push_back({r.name, r.args});
        release();
        return true;
    }
};

// A copy of text and state taken before any item is triggered, so the action cannot change what
// the test sees.
struct Shown {
    QString text;
    bool enabled;
};

class MenusUiTest : public BookTest {
protected:
    void SetUp() override {
        BookTest::SetUp();
        installShortMenu();
        // The lambda captures the fixture, so TearDown must remove it before the object goes away.
        setShortMenuRunner([this](QMenu& menu, const QPoint&) -> QAction* {
            shown.clear();
            for (QAction* a : menu.actions())
                if (!a->isSeparator()) shown.push_back({a->text(), a->isEnabled()});
            // Stays null when `choose` is empty or matches no item; then the menu is only recorded
            // and nothing runs.
            QAction* pick = nullptr;
            for (QAction* a : menu.actions())
                if (!a->isSeparator() && a->text() == choose) pick = a;
            if (pick) pick->trigger();
            return pick;
        });
        Recorder::opened.clear();
        // The clipboard outlives a test, so each one begins with a known text.
        // CopyTextCopiesTheSelection then cannot pass on a value left from earlier.
        QGuiApplication::clipboard()->setText(QStringLiteral("1;Zboží"));
    }
    void TearDown() override {
        setShortMenuRunner({});
        // The two setters on these lines differ only in the case of one letter and are separate
        // functions; both hooks are cleared.
        setShortMenuHook({});
        setShortmenuHook({});
        // The factory is a single shared instance, so names registered by one test are taken out
        // before the next.
        WindowFactory::instance().unregisterWindow(QStringLiteral("ExportSQLDotaz"));
        WindowFactory::instance().unregisterWindow(QStringLiteral("puradkovani"));
    }
    // An item that is not in the menu fails the test by itself. Returning false alone would let
    // EXPECT_FALSE pass on a misspelt caption.
    bool enabled(const QString& text) const {
        for (const Shown& s : shown)
            if (s.text == text) return s.enabled;
        ADD_FAILURE() << text.toStdString();
        return false;
    }
    std::vector<Shown> shown;
    QString choose;
};

TEST_F(MenusUiTest, EditWindowGreysTheListItems) {
    Window w(QStringLiteral("fakturye"), QStringLiteral("fedit"));
    auto* shp = new Shp(&w);
    shortmenu(shp, QPoint(10, 10));
    // All ten items are present here as in the list window: what does not apply is greyed, not
    // left out.
    ASSERT_EQ(shown.size(), 10u);
    EXPECT_TRUE(enabled(QStringLiteral("&Kopírovat text")));
    for (const char* greyed :
         {"&Vložit položky z textu", "E&xport seznamu položek",
          "&Export dokladů do datových souborů", "&Import dokladů z datových souborů",
          "&Změna pořadí akuálního sloupce", "&Sumarizace", "S&QL filtr"})
        EXPECT_FALSE(enabled(QString::fromUtf8(greyed))) << greyed;
}

TEST_F(MenusUiTest, GridRightClickOpensTheMenuOfItsListWindow) {
    Window w(QStringLiteral("faktury"), QStringLiteral("fgrid"));
    auto* grid = new CGrid(&w);
    grid->setObjectName(QStringLiteral("Grid1"));
    w.resize(300, 200);
    grid->resize(300, 200);
    // The click goes to the viewport because a scrolling widget receives its mouse events there,
    // not on its frame.
    QTest::mouseClick(grid->viewport(), Qt::RightButton, {}, QPoint(20, 20));
    ASSERT_EQ(shown.size(), 10u);
    EXPECT_TRUE(enabled(QStringLiteral("E&xport seznamu položek")));
    EXPECT_TRUE(enabled(QStringLiteral("&Export dokladů do datových souborů")));
    EXPECT_TRUE(enabled(QStringLiteral("&Sumarizace")));
    EXPECT_FALSE(enabled(QStringLiteral("&Změna pořadí akuálního sloupce")));  // no column
    EXPECT_FALSE(enabled(QStringLiteral("S&QL filtr")));                       // local mode
    // No export files exist for "faktury" in this test; the next one writes them and finds the
    // item enabled.
    EXPECT_FALSE(enabled(QStringLiteral("&Uživatelský modul")));
}

TEST_F(MenusUiTest, UserModuleOpensTheModuleWindowAndRunsNothing) {
    // Written before the menu is built. The script and the program are there to prove, by the
    // empty shell record at the end, that neither is started.
    fakes.writeFile(QStringLiteral("Data/Exporty/faktury/export.sh"), "#!/bin/sh\nrm -rf /\n");
    fakes.writeFile(QStringLiteral("Data/Exporty/faktury/export.exe"), "MZ");
    WindowFactory::instance().registerWindow(QStringLiteral("ExportSQLDotaz"), [](QWidget* p) {
        return new Recorder(QStringLiteral("ExportSQLDotaz"), p);
    });
    Window w(QStringLiteral("faktury"), QStringLiteral("fgrid"));
    choose = QStringLiteral("&Uživatelský modul");
    shortmenu(new Cont(&w), QPoint());
    EXPECT_TRUE(enabled(choose));
    ASSERT_EQ(Recorder::opened.size(), 1u);
    EXPECT_EQ(Recorder::opened[0].first, QStringLiteral("ExportSQLDotaz"));
    // The module window gets the name of the calling window as its first argument.
    EXPECT_EQ(Recorder::opened[0].second.value(0).text(), QStringLiteral("faktury"));
    EXPECT_TRUE(fakes.shell->calls.empty());
}

TEST_F(MenusUiTest, CopyTextCopiesTheSelection) {
    Window w(QStringLiteral("fakturye"), QStringLiteral("fedit"));
    auto* box = new QLineEdit(QStringLiteral("Faktura 2024001"), &w);
    w.show();
    QApplication::setActiveWindow(&w);
    box->setFocus();
    // "Faktura " takes 8 characters, so a selection from 8 with length 7 covers "2024001".
    box->setSelection(8, 7);
    // Focus may arrive only once events are processed, and the menu should find the box focused
    // when it copies.
    ASSERT_TRUE(QTest::qWaitFor([&] { return QApplication::focusWidget() == box; }));
    choose = QStringLiteral("&Kopírovat text");
    shortmenu(new Shp(&w), QPoint());
    EXPECT_EQ(QGuiApplication::clipboard()->text(), QStringLiteral("2024001"));
}

TEST_F(MenusUiTest, PuradkovaniRenumbersInTheCallersTablesAndCloses) {
    registerMenusWindows();
    DataSet set;
    Cursor& c = open(set);
    fill(c, {{1, "P1", 7}, {2, "Q1", 4}, {1, "P2", 3}});
    Window list(QStringLiteral("pepokladna"), QStringLiteral("fgrid"));
    // The parent window supplies the tables, so the renumbering runs in this DataSet and not in
    // one of its own.
    list.set = &set;
    const WindowResult r = WindowFactory::instance().open(
        QStringLiteral("puradkovani"),
        {QStringLiteral("pokladna"), QStringLiteral("radek"),
         toValue(knih::Condition::equals(QStringLiteral("pokladna"), Decimal(1))), false},
        &list);
    EXPECT_TRUE(r.opened);
    // Ordered by the old numbers, book 1 has P2 (3) before P1 (7), so they become 1 and 2. Q1 is
    // in book 2 and keeps its 4.
    EXPECT_EQ(stored(), (std::map<QString, int>{{"P1", 2}, {"P2", 1}, {"Q1", 4}}));
    // Closed and waiting for deletion: its captions while it worked.
    auto* window = list.findChild<Puradkovani*>();
    ASSERT_NE(window, nullptr);
    EXPECT_TRUE(window->released());
    // Only the two rows that meet the condition count towards the progress, hence 1 of 2 and 2 of
    // 2.
    EXPECT_EQ(window->shownCaptions(), (QStringList{QStringLiteral("Čísluji seznam  50%"),
                                                    QStringLiteral("Čísluji seznam 100%")}));
    EXPECT_TRUE(fakes.messages->boxes.empty());
}

}  // namespace
}  // namespace zelvar::testing
