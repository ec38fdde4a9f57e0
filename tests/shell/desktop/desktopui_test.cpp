/*
 * Drives the desktop as a user would: clicks, key presses and pointer moves go to tiles, tree,
 * toolbar and main window, and the results are read from headings, visible tiles, open windows and
 * message texts. A fixture sets the global application state, builds the main window around two
 * host widgets and then tells the shell that a company is open; most tests start from there.
 * Answers to questions are set before the action that asks them. Modal windows hold up the caller,
 * so steps inside them are put on a timer beforehand.
 */
#include <gtest/gtest.h>

#include <QApplication>
#include <QLabel>
#include <QMainWindow>
#include <QMenu>
#include <QMenuBar>
#include <QMouseEvent>
#include <QTest>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

#include "desktopfakes.h"
#include "fakes.h"
#include "knih/controls/controlhooks.h"
#include "knih/grid/cgrid.h"
#include "knih/menus/shortmenu.h"
#include "knih/ui/fbase.h"
#include "knih/ui/stubwindow.h"
#include "knih/ui/windowfactory.h"
#include "knih/ui/windowhooks.h"
#include "shell/desktop/contbase.h"
#include "shell/desktop/desktopshell.h"
#include "shell/desktop/plochawidget.h"
#include "shell/desktop/qvrtoolapp.h"
#include "shell/desktop/stromwidget.h"

namespace zelvar::testing {
namespace {

using namespace shell::desktop;

TEST(DesktopWindowNames, EveryNodeTileToolbarAndQuitWindowIsInTheRegistry) {
    QStringList names;
    for (const NodeDef& n : nodeTable())
        if (n.action == NodeAction::Window && !n.window.isEmpty()) names << n.window;
    for (const TileDef& t : tileTable())
        if (!t.form.isEmpty()) names << t.form;
    names << "firmy"
          << "adresy"
          << "CRM"
          << "ukoly"
          << "ImportOnline"
          << "grafy"
          << "EShop"
          << "Hledat"
          << "EET"
          << "ExportExterniZarizeni"
          << "DravuneParametry"
          << "proc_zalohovani";
    for (const QString& n : names)
        EXPECT_TRUE(knih::WindowFactory::instance().isKnown(n)) << n.toStdString();
}

// The pointer moving over a widget.
void hover(QWidget* w) {
    QMouseEvent move(QEvent::MouseMove, QPointF(5, 5), w->mapToGlobal(QPointF(5, 5)), Qt::NoButton,
                     Qt::NoButton, Qt::NoModifier);
    // sendEvent delivers at once and does not take over the event, so the event can live on the
    // stack and the result can be checked right after the call. The real pointer stays where it
    // is.
    QApplication::sendEvent(w, &move);
}

// A main window with the two empty hosts of the real one.
struct ShellFixture {
    // Declared first, so the fakes are in place before the window is built and are still there
    // while it is destroyed.
    ScopedFakes fakes;
    QMainWindow window;
    QWidget* treeHost = new QWidget;
    QWidget* desktopHost = new QWidget;
    DesktopShell* shell = nullptr;

    // The letters start with P, double-entry bookkeeping, and are stored before the shell is
    // built. The window is shown and its events are processed before companyOpened, so the hosts
    // have their laid-out size by then.
    explicit ShellFixture(const QString& letters = QStringLiteral("PFSZ1234567OKGCAIMV9")) {
        knih::appState().programDir = fakes.programDir();
        knih::appState().g_firmoduly = letters;
        knih::appState().zelvar.exists = true;
        auto* central = new QWidget;
        auto* row = new QHBoxLayout(central);
        (new QVBoxLayout(treeHost))->setContentsMargins(0, 0, 0, 0);
        (new QVBoxLayout(desktopHost))->setContentsMargins(0, 0, 0, 0);
        row->addWidget(treeHost);
        row->addWidget(desktopHost, 1);
        window.setCentralWidget(central);
        window.resize(900, 600);
        shell = new DesktopShell(window, treeHost, desktopHost);
        window.show();
        QApplication::processEvents();
        shell->companyOpened();
    }
    // Windows opened through tiles are listed globally by FBase, so those left open could be
    // counted in the next test.
    ~ShellFixture() {
        for (knih::FBase* w : knih::FBase::openWindows()) w->close();
        QApplication::processEvents();
    }
    ContBase* tile(const char* name) { return shell->desktop()->tile(QString::fromLatin1(name)); }
    QStringList visibleTiles() {
        QStringList out;
        for (ContBase* t : shell->desktop()->tiles())
            if (t->isVisible()) out << t->objectName();
        return out;
    }
    int open(const char* name) {
        int n = 0;
        for (knih::FBase* w : knih::FBase::openWindows())
            n += w->windowName() == QLatin1String(name) && w->isVisible();
        return n;
    }
};

TEST(DesktopShell, DoubleEntryDesktopShowsEveryCaptionAndPicture) {
    ShellFixture f;
    f.shell->plocha().show(QStringLiteral("pucetni"));
    EXPECT_EQ(f.shell->desktop()->heading()->text(), "Podvojné účetnictví");
    EXPECT_EQ(f.visibleTiles(),
              (QStringList{"pudenik", "interni", "pokladna", "banka", "puprehled", "puknihy",
                           "purozvaha", "puvysled", "putoky", "dph", "majetek", "knihajizd"}));
    for (ContBase* t : f.shell->desktop()->tiles()) {
        EXPECT_EQ(t->label1()->text(), t->def().caption);
        EXPECT_FALSE(t->image1()->pixmap().isNull()) << t->objectName().toStdString();
        EXPECT_EQ(t->image1()->size(), QSize(32, 32));
    }
    // Rows of 65 pixels across the desktop's width.
    EXPECT_EQ(f.tile("pudenik")->pos(), QPoint(10, 10));
    // One step of 65 to the right of the first tile: 10 + 65 = 75, in the same row.
    EXPECT_EQ(f.tile("interni")->pos(), QPoint(75, 10));
}

TEST(DesktopShell, AMainWindowWithItsOwnHeadingShowsTheDesktopsHeadingThere) {
    ScopedFakes fakes;
    knih::appState().programDir = fakes.programDir();
    QMainWindow window;
    auto* central = new QWidget;
    auto* column = new QVBoxLayout(central);
    auto* heading = new QLabel(QStringLiteral("Modul"));
    // The object name is what ties this label to the desktop: its text changes with the desktop
    // shown, while the desktop's own heading stays hidden.
    heading->setObjectName(QStringLiteral("LblPlocha"));
    auto* treeHost = new QWidget;
    auto* desktopHost = new QWidget;
    new QVBoxLayout(treeHost);
    new QVBoxLayout(desktopHost);
    column->addWidget(heading);
    column->addWidget(treeHost);
    column->addWidget(desktopHost);
    window.setCentralWidget(central);
    DesktopShell* shell = installDesktop(window, treeHost, desktopHost);
    EXPECT_EQ(heading->text(), "Ostatní procedury");
    // isHidden is asked instead of isVisible, since this window is never shown and isVisible would
    // be false for any widget in it.
    EXPECT_TRUE(shell->desktop()->heading()->isHidden());
    QString built;
    // Reads the name at the moment of the callback, so it proves that p_plochaakt already holds
    // the new desktop when onDesktopBuilt runs.
    shell->onDesktopBuilt = [&] { built = shell->plocha().p_plochaakt; };
    shell->plocha().show(QStringLiteral("seznamy"));
    EXPECT_EQ(heading->text(), "Seznamy");
    EXPECT_EQ(built, "seznamy");
}

TEST(DesktopShell, WindowColourGoesToTheToolbarAndTheFramesUnlessItIsTheDesigned) {
    ShellFixture f;
    const QColor designed(191, 227, 249);
    const QColor green(200, 240, 200);
    f.shell->defibarvy(green, designed);
    EXPECT_EQ(f.shell->toolbar()->palette().color(QPalette::Window), green);
    EXPECT_EQ(f.shell->toolbar()->button("CmdKonec")->palette().color(QPalette::Button), green);
    EXPECT_EQ(f.shell->toolbar()->filler()->palette().color(QPalette::Window), green);
    EXPECT_EQ(f.shell->desktop()->area()->palette().color(QPalette::Window), green);
    EXPECT_EQ(f.window.menuBar()->palette().color(QPalette::Window), green);
    // Passing the designed colour as the window colour takes the tint away: the toolbar returns to
    // the designed colour and the desktop area stops filling its background.
    f.shell->defibarvy(designed, designed);
    EXPECT_EQ(f.shell->toolbar()->palette().color(QPalette::Window), designed);
    EXPECT_FALSE(f.shell->desktop()->area()->autoFillBackground());
}

TEST(DesktopShell, ZoomedTilesGrowOnce) {
    ShellFixture f;
    knih::appState().zelvar.p_zvetsenizelvar = 1.5;
    f.shell->plocha().show(QStringLiteral("faktury"));
    ContBase* t = f.tile("fakprij");
    ASSERT_TRUE(t);
    // The step of 65 grows with the zoom and the margin of 10 does not: 10 + 65 * 1.5 = 107.5. The
    // picture grows by the same factor, from 32 to 48.
    EXPECT_EQ(t->pos(), QPoint(108, 10));  // 107.5 rounded
    EXPECT_EQ(t->image1()->size(), QSize(48, 48));
    const QSize size = t->size();
    // Forces the desktop to be placed again; the tile must keep its size, as zooming the already
    // zoomed one would make it 1.5 times larger once more.
    f.shell->plocha().invalidate();
    f.shell->defplocha(QStringLiteral("Resize"));
    EXPECT_EQ(f.tile("fakprij")->size(), size);
    knih::appState().zelvar.p_zvetsenizelvar = 1.0;
}

TEST(DesktopShell, TreeShowsTheCompanysNodesAndSelectingSwitchesTheDesktop) {
    ShellFixture f;
    StromWidget* tree = f.shell->tree();
    EXPECT_EQ(tree->topLevelItemCount(), 7);
    EXPECT_EQ(tree->topLevelItem(0)->text(0), "Podvojné účetnictví");
    ASSERT_TRUE(tree->item("83_"));
    EXPECT_FALSE(tree->item("83_")->icon(0).isNull());
    // Making the node current is enough to switch the desktop; its window opens with Return
    // further down.
    tree->setCurrentItem(tree->item("83_"));
    EXPECT_EQ(f.shell->plocha().p_plocha, "seznamy");
    EXPECT_EQ(f.shell->desktop()->heading()->text(), "Seznamy");
    QTest::keyClick(tree, Qt::Key_Return);
    EXPECT_EQ(f.open("pristupy"), 1);
}

TEST(DesktopShell, InvoiceTilesOpenOneListPerBook) {
    ShellFixture f;
    f.shell->plocha().show(QStringLiteral("faktury"));
    QTest::mouseClick(f.tile("fakprij"), Qt::LeftButton);
    // The caption and the picture are widgets of their own, so clicks on them must reach the tile.
    // Four clicks leave two windows: the second click on each book finds its list already open.
    QTest::mouseClick(f.tile("fakvyst")->label1(), Qt::LeftButton);
    QTest::mouseClick(f.tile("fakvyst")->image1(), Qt::LeftButton);
    QTest::mouseClick(f.tile("fakprij"), Qt::LeftButton);
    EXPECT_EQ(f.open("faktury"), 2);
}

TEST(RegistryDesktopWindows, OrderListsAreToldApartByTheirBook) {
    ShellFixture f;
    RegistryDesktopWindows windows;
    activateform(windows, QStringLiteral("objednavky"), QStringLiteral("ObjPrij"),
                 {QString(), QStringLiteral("prijate")});
    // The same call again: the open window is found by its book, ObjPrij against objprij, so the
    // count stays at one. The call after it has no arguments, which stands for objvyst.
    activateform(windows, QStringLiteral("objednavky"), QStringLiteral("ObjPrij"),
                 {QString(), QStringLiteral("prijate")});
    EXPECT_EQ(f.open("objednavky"), 1);
    activateform(windows, QStringLiteral("objednavky"), QStringLiteral("objvyst"), {});
    EXPECT_EQ(f.open("objednavky"), 2);
    QStringList books;
    for (knih::FBase* w : knih::FBase::openWindows())
        if (w->isVisible()) books << RegistryDesktopWindows::listSource(*w);
    books.sort();
    EXPECT_EQ(books, (QStringList{"objprij", "objvyst"}));
}

TEST(DesktopShell, NavigationTilesSwitchTheDesktopAndTheHoverMovesTheUnderline) {
    ShellFixture f;
    f.shell->plocha().show(QStringLiteral("ostatni"));
    // The pointer goes to the picture here and to the caption next, not to the tile itself. Moving
    // to another tile or to empty space clears the underline left before.
    hover(f.tile("adresy")->image1());
    EXPECT_TRUE(f.tile("adresy")->underlined());
    hover(f.tile("grafy")->label1());
    EXPECT_FALSE(f.tile("adresy")->underlined());
    EXPECT_TRUE(f.tile("grafy")->underlined());
    hover(f.shell->desktop()->area());  // empty desktop space
    EXPECT_FALSE(f.tile("grafy")->underlined());

    QTest::mouseClick(f.tile("seznamy"), Qt::LeftButton);
    EXPECT_EQ(f.shell->desktop()->heading()->text(), "Seznamy");
    EXPECT_EQ(f.visibleTiles().first(), "ostatni");
    QApplication::processEvents();
    QTest::mouseClick(f.tile("ostatni"), Qt::LeftButton);
    EXPECT_EQ(f.shell->plocha().p_plocha, "ostatni");
    EXPECT_TRUE(f.tile("seznamy")->isVisible());
    EXPECT_TRUE(f.tile("seznamy")->isEnabled());
}

TEST(DesktopShell, ATileWithoutAPositionStaysHiddenAndEscInTheTreeAsksToQuit) {
    ShellFixture f;
    // Built by hand with the desktop area as its parent. It is declared after the fixture, so it
    // is destroyed first and leaves the parent, which would otherwise delete an object on the
    // stack.
    ContBase hidden(*findTile(QStringLiteral("sms")), f.fakes.programDir(),
                    f.shell->desktop()->area());
    EXPECT_TRUE(hidden.isHidden());
    EXPECT_EQ(hidden.label1()->text(), "SMS");

    f.fakes.messages->answers = {knih::Answer::No};
    QTest::keyClick(f.shell->tree(), Qt::Key_Escape);
    EXPECT_EQ(f.fakes.messages->texts(), (QStringList{"Opravdu si přejete ukončit program ?"}));
    EXPECT_TRUE(f.window.isVisible());
}

TEST(DesktopShell, RightClickKeepsFavouritesInTheWorkstationFile) {
    ShellFixture f;
    f.shell->plocha().show(QStringLiteral("ostatni"));
    f.fakes.messages->answers = {knih::Answer::Yes};
    QTest::mouseClick(f.tile("adresy"), Qt::RightButton);
    f.shell->plocha().show(kOblibene);
    EXPECT_EQ(f.visibleTiles(), (QStringList{"adresy"}));
    // The same right click and the same Yes now take the tile out of the favourites, so the
    // desktop is left with its empty text.
    f.fakes.messages->answers = {knih::Answer::Yes};
    QTest::mouseClick(f.tile("adresy"), Qt::RightButton);
    QApplication::processEvents();
    EXPECT_TRUE(f.visibleTiles().isEmpty());
    ASSERT_TRUE(f.shell->desktop()->emptyLabel());
    EXPECT_EQ(f.shell->desktop()->emptyLabel()->text(),
              "Tomuto zobrazení neodpovídá žádná položka");
}

// The right clicks that reach the general context menu, and the menu's items as it shows them.
struct ShortMenuRecorder {
    struct Call {
        QWidget* from;
        QPoint at;
    };
    std::vector<Call> calls;
    ShortMenuRecorder() {
        knih::setShortMenuHook([this](QWidget* from, const QPoint& at) {
            calls.push_back({from, at});
        });
    }
    // Both are global and can capture objects of one test, so neither may stay set for the next.
    ~ShortMenuRecorder() {
        knih::setShortMenuHook({});
        knih::setShortMenuRunner({});
    }
};

// A point of the desktop area where no tile stands.
QPoint emptyPoint(PlochaWidget* desktop) {
    QWidget* area = desktop->area();
    const QPoint p(area->width() - 5, area->height() - 5);
    // childAt gives null where no child widget stands; a tile in the corner would turn the click
    // into a favourites question.
    EXPECT_EQ(area->childAt(p), nullptr);
    return p;
}

TEST(DesktopShell, RightClickOnEmptySpaceOpensTheGeneralMenuNotOnATile) {
    ShellFixture f;
    f.shell->plocha().show(QStringLiteral("ostatni"));
    ShortMenuRecorder menu;
    PlochaWidget* desktop = f.shell->desktop();
    const QPoint p = emptyPoint(desktop);

    QTest::mouseClick(desktop->area(), Qt::LeftButton, {}, p);
    EXPECT_TRUE(menu.calls.empty());

    QTest::mouseClick(desktop->area(), Qt::RightButton, {}, p);
    ASSERT_EQ(menu.calls.size(), 1u);
    EXPECT_EQ(menu.calls[0].from->window(), &f.window);
    EXPECT_EQ(menu.calls[0].at, desktop->area()->mapToGlobal(p));
    EXPECT_TRUE(f.fakes.messages->texts().isEmpty());

    // A tile's right click is the favourites question only.
    f.fakes.messages->answers = {knih::Answer::No};
    QTest::mouseClick(f.tile("adresy"), Qt::RightButton);
    EXPECT_EQ(menu.calls.size(), 1u);
    EXPECT_EQ(f.fakes.messages->texts(), (QStringList{"Přidat k oblíbeným položkám?"}));

    // The heading and the empty-desktop text are empty space too.
    QTest::mouseClick(desktop->heading(), Qt::RightButton, {}, QPoint(3, 3));
    // The count runs on over the whole test: one from the area, one from the heading, and the
    // third from the empty text below.
    EXPECT_EQ(menu.calls.size(), 2u);
    f.shell->plocha().show(kOblibene);
    ASSERT_TRUE(desktop->emptyLabel());
    QTest::mouseClick(desktop->emptyLabel(), Qt::RightButton, {}, QPoint(3, 3));
    EXPECT_EQ(menu.calls.size(), 3u);
}

TEST(DesktopShell, DesktopMenuShowsTheGeneralItemsGreyedOutsideAList) {
    ShellFixture f;
    f.shell->plocha().show(QStringLiteral("ostatni"));
    ShortMenuRecorder recorder;
    knih::installShortMenu();
    std::vector<std::pair<QString, bool>> shown;
    // Takes the place of showing the menu: it notes text and state of the items and returns null,
    // as when a menu is closed without a choice, so nothing waits for input.
    knih::setShortMenuRunner([&](QMenu& menu, const QPoint&) -> QAction* {
        for (QAction* a : menu.actions())
            if (!a->isSeparator()) shown.emplace_back(a->text(), a->isEnabled());
        return nullptr;
    });
    QTest::mouseClick(f.shell->desktop()->area(), Qt::RightButton, {},
                      emptyPoint(f.shell->desktop()));
    const std::vector<std::pair<QString, bool>> expected = {
        {"&Kopírovat text", true},
        {"&Vložit položky z textu", false},
        {"E&xport seznamu položek", false},
        {"&Export dokladů do datových souborů", false},
        {"&Import dokladů z datových souborů", false},
        {"&Uživatelský modul", false},
        {"&Změna pořadí akuálního sloupce", false},
        {"Výchozí nas&tavení rozměrů a pořadí sloupců", false},
        {"&Sumarizace", false},
        {"S&QL filtr", false},
    };
    EXPECT_EQ(shown, expected);
    // setShortmenuHook is not the setShortMenuHook that the recorder clears in its destructor, so
    // this one is reset by hand.
    knih::setShortmenuHook({});
}

TEST(DesktopShell, ToolbarHasItsButtonsAndBringsTheCompanyListForward) {
    ShellFixture f(QStringLiteral("PFSZ"));
    Qvrtoolapp* bar = f.shell->toolbar();
    for (const ToolbarButton& b : toolbarButtons()) {
        QToolButton* tb = bar->button(b.name);
        ASSERT_TRUE(tb) << b.name.toStdString();
        EXPECT_EQ(tb->text(), b.caption);
        EXPECT_EQ(tb->toolTip(), b.tooltip);
        EXPECT_FALSE(tb->icon().isNull());
        EXPECT_EQ(tb->defaultAction()->isVisible(), b.shown == ButtonShown::Always)
            << b.name.toStdString();
    }
    EXPECT_FALSE(bar->isMovable());

    // Firma while the company list (a modal picker) is open: the same list comes forward.
    int during = -1;
    // The click below does not return while the modal list is open, so this is queued first and
    // runs inside the list's event loop. It clicks again, counts the lists and closes the one
    // there, which lets the outer click end; during stays -1 if it never runs.
    QTimer::singleShot(0, [&] {
        f.shell->toolbar()->button("CmdFirma")->click();
        during = f.open("firmy");
        knih::FBase::findOpen("firmy")->close();
    });
    bar->button("CmdFirma")->click();
    EXPECT_EQ(during, 1);
}

TEST(DesktopShell, QuitRefusedInAModalWindowAndEndsFromTheLists) {
    ShellFixture f;
    f.fakes.messages->answers = {knih::Answer::No};
    f.window.close();  // the close box asks; No keeps everything
    EXPECT_TRUE(f.window.isVisible());
    EXPECT_FALSE(f.shell->quit().p_konecclick);

    // Alt+F4 in a modal edit window: the question, the jobs, then the refusal.
    f.fakes.messages->answers = {knih::Answer::Yes};
    // Starts as true so that the check fails if the timer code never runs.
    bool konecclick = true;
    QTimer::singleShot(0, [&] {
        // Yes is not enough here: with the modal window open the protocol ends in the refusal and
        // p_konecclick stays false.
        knih::runQuitProtocol();
        konecclick = f.shell->quit().p_konecclick;
        knih::FBase::findOpen("uzivatel")->close();
    });
    knih::WindowFactory::instance().open(QStringLiteral("uzivatel"));
    EXPECT_FALSE(konecclick);
    // The texts add up over the test: the question from the refused close, then the question and
    // the refusal from the modal window.
    EXPECT_EQ(f.fakes.messages->texts(), (QStringList{"Opravdu si přejete ukončit program ?",
                                                      "Opravdu si přejete ukončit program ?",
                                                      "Nejprve dokončete rozpracovaný formulář."}));

    // Only lists open: the program ends; the close request then goes through.
    QTest::mouseClick(f.shell->desktop()->tile("adresy"), Qt::LeftButton);
    f.fakes.messages->answers = {knih::Answer::Yes};
    f.window.activateWindow();
    f.window.close();
    // Three texts from before plus one new question. This close sets p_konecclick, and the next
    // one finds it set and closes the window.
    EXPECT_EQ(f.fakes.messages->texts().size(), 4);
    EXPECT_TRUE(f.shell->quit().p_konecclick);
    f.window.close();
    EXPECT_FALSE(f.window.isVisible());
}

}  // namespace
}  // namespace zelvar::testing
