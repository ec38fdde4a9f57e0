// The panes' widgets offscreen: the help pane's links and history buttons, the settings window
// (zoom bounds and preview, the switches, the standard colour, "Zpět"), the About dialog, the
// news prompt and the window menu.
#include <gtest/gtest.h>

#include <QCheckBox>
#include <QComboBox>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QMenuBar>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QTest>
#include <QTextBrowser>

#include "fakes.h"
#include "knih/access/accesstables.h"
#include "knih/data/schemaupdate.h"
#include "knih/ui/windowfactory.h"
#include "shell/desktop/plocha.h"
#include "shell/panes/qvprehled.h"
#include "shell/panes/ui/helppanewidget.h"
#include "shell/panes/ui/installpanes.h"
#include "shell/panes/ui/qvoaplwindow.h"
#include "shell/panes/ui/windowmenu.h"
#include "shell/panes/ui/zelvarparwindow.h"
#include "shell/zelvarwindow.h"

namespace zelvar::shell::panes {
namespace {

using knih::appState;
using testing::ScopedFakes;

// Runs the controller with real widgets and follows one page through its three kinds of link: a
// web address, another help page and a file outside the help folder.
TEST(HelpPaneWidget, HistoryButtonsLinksAndPages) {
    ScopedFakes fakes;
    fakes.writeFile(QStringLiteral("help/html/Fakturace/Fakturace.htm"),
                    "<html><body><a href=\"http://www.example.cz/x\">web</a> "
                    "<a href=\"../Jine/Jine.htm\">jiná</a> "
                    "<a href=\"file:///etc/passwd\">ven</a></body></html>");
    fakes.writeFile(QStringLiteral("help/html/Jine/Jine.htm"), "<p>jiná stránka</p>");
    // The host widget owns the browser, the label and the buttons as their parent, so they need no
    // deletion here.
    QWidget host;
    auto* browser = new QTextBrowser(&host);
    auto* heading = new QLabel(&host);
    auto* back = new QPushButton(QStringLiteral("<"), &host);
    auto* forward = new QPushButton(QStringLiteral(">"), &host);
    QString mode = kModeNapoveda;
    HelpPaneController c(browser, heading, back, forward, mode);
    c.pane().source = {fakes.path(QStringLiteral("help")), false};
    EXPECT_FALSE(back->isEnabled());
    c.pane().update(QStringLiteral("Fakturace\\Fakturace.htm"));
    EXPECT_EQ(heading->text(), kCaptionHelp);
    EXPECT_TRUE(browser->toPlainText().contains(QStringLiteral("web")));

    // The signal is emitted directly, which spares the test from finding the link's position in
    // the text. A web link goes to the shell, not into the pane, and its http becomes https on the
    // way.
    Q_EMIT browser->anchorClicked(QUrl(QStringLiteral("http://www.example.cz/x")));
    ASSERT_EQ(fakes.shell->calls.size(), 1u);
    EXPECT_EQ(fakes.shell->calls[0].target, QStringLiteral("https://www.example.cz/x"));
    // A file link leading out of the help folder leaves the current page in place.
    Q_EMIT browser->anchorClicked(QUrl(QStringLiteral("file:///etc/passwd")));
    EXPECT_TRUE(browser->toPlainText().contains(QStringLiteral("web")));
    // The relative link is resolved against the page on display: from html/Fakturace,
    // "../Jine/Jine.htm" leads to html/Jine/Jine.htm, which still lies inside the help folder.
    Q_EMIT browser->anchorClicked(QUrl(QStringLiteral("../Jine/Jine.htm")));
    EXPECT_TRUE(browser->toPlainText().contains(QStringLiteral("jiná stránka")));

    host.show();
    browser->setFocus();
    QApplication::processEvents();
    // Focus is what enables the history buttons, and an offscreen window may not receive it by
    // itself, so the event is sent by hand as well.
    QFocusEvent in(QEvent::FocusIn);
    QApplication::sendEvent(browser, &in);
    EXPECT_TRUE(back->isEnabled());
    EXPECT_TRUE(forward->isEnabled());
}

// Its page carries the required words on the first line, so whether the page is shown depends only
// on the configuration. The counter tells a suppressed request from a failed one.
class CountingFetcher : public InfoFetcher {
public:
    int calls = 0;
    QString url;
    QByteArray get(const QString& u, int) override {
        ++calls;
        url = u;
        return "<!-- informace zelvar -->\n<p>Novinky distributora</p>";
    }
};

// The configuration file is rewritten between two calls on the same controller, so wwwInfo() has
// to read it at each call and can't keep the values from its construction.
TEST(HelpPaneWidget, InformationPageFollowsTheConfiguration) {
    ScopedFakes fakes;
    QTextBrowser browser;
    QString mode = kModeWwwInfo;
    // The heading and both buttons are null: the controller has to work with a browser alone.
    HelpPaneController c(&browser, nullptr, nullptr, nullptr, mode);
    // Shared ownership lets the test go on reading the counter after handing the fetcher to the
    // controller.
    auto fetcher = std::make_shared<CountingFetcher>();
    c.setFetcher(fetcher);
    fakes.writeFile(QStringLiteral("Data/zelvar.cfg"), "WWWINFO=OFF\n");
    EXPECT_FALSE(c.wwwInfo());
    EXPECT_EQ(fetcher->calls, 0);
    fakes.writeFile(QStringLiteral("Data/zelvar.cfg"),
                    "WWWINFO=ON\nWWWINFO_URL=https://info.example.cz\n");
    EXPECT_TRUE(c.wwwInfo());
    EXPECT_EQ(fetcher->calls, 1);
    EXPECT_TRUE(
        fetcher->url.startsWith(QStringLiteral("https://info.example.cz/info/default.asp?")));
    EXPECT_TRUE(browser.toPlainText().contains(QStringLiteral("Novinky distributora")));
}

// The settings window reaches the outside through zelvarparHost(), which is shared by the whole
// program. The fixture replaces its functions with ones that read stored and collect what the
// window writes or previews.
class ZelvarparTest : public ::testing::Test {
protected:
    void SetUp() override {
        ZelvarparHost& h = zelvarparHost();
        // Saved before the first change so that TearDown can put the original functions back. They
        // capture this, so leaving them installed would let later tests call into a destroyed
        // fixture.
        saved = h;
        h.read = [this] { return stored; };
        h.write = [this](const SaveResult& r) { written.push_back(r); };
        h.previewZoom = [this](double f) { previews.push_back(f); };
        // A fixed width keeps the tests independent of the screen they run on.
        h.screenWidth = [] { return 1600; };
        h.hubPath = [] { return QString(); };
        stored.plochaobrazek = QStringLiteral("/obr/a.jpg");
        stored.plochabarva = 0x123456;
        stored.sqlfiltergrid = true;
        stored.zvetsenizelvar = 1.2;
    }
    void TearDown() override { zelvarparHost() = saved; }
    ScopedFakes fakes;
    ZelvarparHost saved;
    ProgramSettings stored;
    std::vector<SaveResult> written;
    std::vector<double> previews;
};

// The stored factor and the spinner differ by a hundred: 1.2 is shown as 120, and 150 is previewed
// and saved as 1.5.
TEST_F(ZelvarparTest, ZoomSpinnerBoundsAndPreview) {
    ZelvarparWindow w;
    ASSERT_TRUE(w.start());
    QSpinBox* s = w.SpiZvetseniZelvar;
    EXPECT_EQ(s->minimum(), 100);
    EXPECT_EQ(s->maximum(), 200);
    EXPECT_EQ(s->singleStep(), 10);
    EXPECT_EQ(s->value(), 120);
    // Filling the window from the stored settings must not trigger a preview; only a change by the
    // user does.
    EXPECT_TRUE(previews.empty());
    // Typed values outside the bounds are refused.
    w.show();
    s->setFocus();
    s->selectAll();
    // Which number remains after refused typing isn't fixed here, just that it stays within the
    // bounds.
    QTest::keyClicks(s, QStringLiteral("250"));
    QTest::keyClick(s, Qt::Key_Enter);
    EXPECT_LE(s->value(), 200);
    s->selectAll();
    QTest::keyClicks(s, QStringLiteral("50"));
    QTest::keyClick(s, Qt::Key_Enter);
    EXPECT_GE(s->value(), 100);
    s->setValue(150);
    ASSERT_FALSE(previews.empty());
    EXPECT_DOUBLE_EQ(previews.back(), 1.5);
    // The preview takes effect at once, but nothing is written until the save button is pressed.
    EXPECT_TRUE(written.empty());
    QTest::mouseClick(w.CmdUlozit, Qt::LeftButton);
    ASSERT_EQ(written.size(), 1u);
    EXPECT_DOUBLE_EQ(written[0].settings.zvetsenizelvar, 1.5);
}

// Both switches are disabled, yet they are saved differently. The grid filter keeps its stored
// true through the save, while the terminal is unchecked and saved as false although true was
// stored.
TEST_F(ZelvarparTest, SwitchesInLocalModeWithoutTerminal) {
    appState().g_sqlverze = false;
    appState().g_firmoduly = QStringLiteral("17");
    stored.platebniterminal = true;
    ZelvarparWindow w;
    ASSERT_TRUE(w.start());
    EXPECT_FALSE(w.ChbSQLFilterGrid->isEnabled());
    EXPECT_TRUE(w.ChbSQLFilterGrid->isChecked());
    EXPECT_FALSE(w.ChbPlatebniTerminal->isEnabled());
    EXPECT_FALSE(w.ChbPlatebniTerminal->isChecked());
    // isHidden() is used because the window itself is never shown. isVisible() would be false for
    // all its widgets and prove nothing, while isHidden() is true here only if the label was
    // hidden explicitly.
    EXPECT_TRUE(w.LblPlatebniTerminalNastaveni->isHidden());
    EXPECT_EQ(w.LblPlatebniTerminalInstalace->text(), QStringLiteral("(instalace)"));
    EXPECT_EQ(w.windowTitle(), QStringLiteral("Nastavení programu"));
    w.ulozit();
    ASSERT_EQ(written.size(), 1u);
    EXPECT_TRUE(written[0].settings.sqlfiltergrid);
    EXPECT_FALSE(written[0].settings.platebniterminal);
}

TEST_F(ZelvarparTest, StandardColourAndBack) {
    {
        ZelvarparWindow w;
        ASSERT_TRUE(w.start());
        // Replaces the file dialog, which would otherwise block the test waiting for a user.
        w.choosePicture = [](const QString&) { return QStringLiteral("/obr/b.jpg"); };
        QTest::mouseClick(w.CmdObrazekPlocha, Qt::LeftButton);
        EXPECT_EQ(w.TxtPlochaObrazek->text(), QStringLiteral("/obr/b.jpg"));
        // Leaving with this button drops the chosen picture. The second window below therefore
        // starts from the stored settings again.
        QTest::mouseClick(w.CmdZpet, Qt::LeftButton);
        EXPECT_TRUE(written.empty());
    }
    ZelvarparWindow w;
    ASSERT_TRUE(w.start());
    // An invalid colour is what a cancelled dialog returns, and the window must then keep the
    // stored 0x123456.
    w.chooseColour = [](const QColor&) { return QColor(); };
    QTest::mouseClick(w.CmdPlochaBarva, Qt::LeftButton);
    EXPECT_EQ(w.colour(), 0x123456);
    QTest::mouseClick(w.CmdDefault, Qt::LeftButton);
    // The standard colour is derived from the window's palette, which differs between platforms,
    // so the expected value is computed here and not written as a number.
    const int standard = standardColour(colourNumber(w.palette().color(QPalette::Window)));
    EXPECT_EQ(w.colour(), standard);
    w.ulozit();
    ASSERT_EQ(written.size(), 1u);
    // Changes are reported separately for colour and picture, so setting one doesn't mark the
    // other as changed.
    EXPECT_TRUE(written[0].colourChanged);
    EXPECT_FALSE(written[0].pictureChanged);
    EXPECT_EQ(written[0].settings.plochabarva, standard);
}

TEST(AboutDialog, VersionLabelsAndLink) {
    ScopedFakes fakes;
    // The labels are filled when the dialog is constructed, so the version and date must be set
    // before that.
    appState().g_cisverze = QStringLiteral("2024.04");
    appState().g_datumverze = QDate(2024, 4, 17);
    Qvoapl w;
    EXPECT_EQ(w.windowTitle(), QStringLiteral("ZELVAR - účetní a evidenční systém"));
    EXPECT_EQ(w.LblCisVerze->text(), QStringLiteral("Verze číslo: 2024.04"));
    // The date label carries only day and month; the year doesn't appear in it.
    EXPECT_EQ(w.LblDatumVerze->text(), QStringLiteral("ze dne: 17.04."));
    EXPECT_EQ(w.Cmdbutt1->text(), QStringLiteral("&OK"));
    QTest::mouseClick(w.LblWeb, Qt::LeftButton);
    ASSERT_EQ(fakes.shell->calls.size(), 1u);
    EXPECT_EQ(fakes.shell->calls[0].target, QStringLiteral("https://www.morvane.cz"));
}

// Follows the news prompt through its life: a silent first run, a due date without a connection,
// and then the user's choice of when to be reminded.
TEST(NewsPromptWindow, FirstRunSilentThenEntryChoice) {
    ScopedFakes fakes;
    registerPanesWindows();
    bool online = true;
    // The check is a replaceable function held outside the test. This lambda refers to the local
    // variable online, so it must be replaced again before the test returns, which the last
    // statement does.
    Qvaktuality::connectionCheck() = [&] { return online; };
    knih::WindowFactory& f = knih::WindowFactory::instance();
    // First run: not shown, the date three months ahead stored.
    EXPECT_FALSE(f.open(QStringLiteral("qvaktuality")).opened);
    EXPECT_EQ(readNewsState(aktualityPath()).p_datumzobraz, QDate(2024, 4, 15));
    // Moves the clock to exactly the stored date, so the prompt is due. With online false it still
    // doesn't open, which leaves the missing connection as the only reason.
    fakes.clock->current = QDateTime(QDate(2024, 4, 15), QTime(9, 0));
    online = false;
    EXPECT_FALSE(f.open(QStringLiteral("qvaktuality")).opened);
    online = true;
    Qvaktuality w;
    ASSERT_TRUE(w.start());
    EXPECT_EQ(w.CobInterval->currentIndex(), 0);
    EXPECT_EQ(w.CobInterval->count(), 5);
    EXPECT_TRUE(w.EdtText->isReadOnly());
    w.CobInterval->setCurrentIndex(2);
    // setCurrentIndex() doesn't emit activated(), which Qt reserves for a choice made by the user,
    // so the test emits it itself.
    Q_EMIT w.CobInterval->activated(2);
    EXPECT_EQ(w.p_wwwadresa, kNewsAddress);
    const NewsState s = readNewsState(aktualityPath());
    // Entry 2 postpones the prompt by 14 days, from 15 to 29 April. The stored p_interval is 1,
    // one less than the index in the list.
    EXPECT_EQ(s.p_datumzobraz, QDate(2024, 4, 29));
    EXPECT_EQ(s.p_interval, 1);
    Qvaktuality::zobrazwww(w.p_wwwadresa);
    ASSERT_FALSE(fakes.shell->calls.empty());
    EXPECT_EQ(fakes.shell->calls.back().target,
              QStringLiteral("https://www.morvane.cz/aktuality/plna"));
    Qvaktuality::connectionCheck() = [] { return false; };
}

// Checks the real help folder against the desktop table, so a desktop added without its page, or a
// renamed page, fails here. A page name that helpAddress refuses gives an empty path, which
// doesn't exist either.
TEST(ShippedHelp, EveryDesktopHasItsPage) {
    const HelpSource shipped{QStringLiteral(ZELVAR_HELP_DIR), false};
    QStringList pages{kIntroPage};
    for (const desktop::DesktopDef& d : desktop::desktopTable()) pages << d.helpPage;
    for (const QString& page : pages) {
        const QUrl url = helpAddress(shipped, page);
        EXPECT_TRUE(QFile::exists(url.toLocalFile())) << page.toStdString();
    }
}

// The menus already in the bar must go: a single pad remains, and it has no items.
TEST(WindowMenu, SinglePadWithoutItems) {
    QMenuBar bar;
    bar.addMenu(QStringLiteral("Soubor"));
    bar.addMenu(QStringLiteral("Nápověda"));
    QMenu* pad = windowMenu(bar);
    ASSERT_EQ(bar.actions().size(), 1);
    EXPECT_EQ(bar.actions().first()->text(), QStringLiteral("&Window"));
    EXPECT_TRUE(pad->actions().isEmpty());
}

TEST(ApiMap, CarriesNoCredential) {
    ApiSettings api;
    api.WorkFlow = true;
    api.Wflow = ApiWflow{QStringLiteral("id1"), Credential(QStringLiteral("tajne")),
                         QStringLiteral("org"), QStringLiteral("WEB")};
    const QVariantMap m = apiMap(api);
    EXPECT_TRUE(m.value(QStringLiteral("WorkFlow")).toBool());
    const QVariantMap w = m.value(QStringLiteral("Wflow")).toMap();
    EXPECT_EQ(w.value(QStringLiteral("ID")).toString(), QStringLiteral("id1"));
    // The key itself has to be absent, not merely empty. Blocks that aren't set are left out of
    // the map in the same way.
    EXPECT_FALSE(w.contains(QStringLiteral("Secret")));
    EXPECT_FALSE(m.contains(QStringLiteral("Creditcheck")));
}

// Puts the parts together in a real main window: the panes are installed, their hooks are called,
// and the overview is opened through the window factory.
TEST(InstallPanes, OverviewGoesIntoTheMainWindowsHelpPane) {
    ScopedFakes fakes;
    appState().g_localappdatapath = fakes.path(QStringLiteral("local"));
    appState().zelvar.p_jmenostanice = QStringLiteral("PC01");
    // The real template is copied to the place where the overview looks for it, so a template that
    // no longer suits the code fails here.
    QFile t(QStringLiteral(ZELVAR_PANES_TEMPLATE));
    ASSERT_TRUE(t.open(QIODevice::ReadOnly));
    fakes.writeFile(QStringLiteral("Data/InitOst/přehled.htm"), t.readAll());
    knih::declareAccessTables(knih::appSchema());
    ASSERT_FALSE(knih::createSystem());
    ASSERT_FALSE(knih::createCompany(QStringLiteral("1")));
    ZelvarWindow w;
    HelpPaneController* c = installPanes(w);
    ASSERT_EQ(helpPaneController(), c);
    EXPECT_TRUE(static_cast<bool>(w.hooks().wwwInfo));
    ASSERT_TRUE(static_cast<bool>(w.hooks().company.apidefinice));
    // No API rows were stored, so the hook must put a map into p_api whose WorkFlow is false.
    w.hooks().company.apidefinice();
    EXPECT_FALSE(w.p_api.value(QStringLiteral("WorkFlow")).toBool());

    knih::WindowFactory& f = knih::WindowFactory::instance();
    const knih::WindowResult r = f.open(QStringLiteral("qvprehled"), {knih::WindowArg(&w), true});
    EXPECT_TRUE(r.opened);
    // The call succeeds without a window because the overview is written to a file and displayed
    // in the main window's help pane. A caller must test opened and not the window pointer.
    EXPECT_EQ(r.window, nullptr);
    EXPECT_EQ(w.helpPane()->source(),
              QUrl::fromLocalFile(overviewFilePath(QStringLiteral("PC01"))));
    EXPECT_TRUE(w.helpPane()->toPlainText().contains(QStringLiteral("Pohledávky")));
    EXPECT_EQ(w.findChild<QLabel*>(QStringLiteral("LblNapoveda"))->text(), kTitleOverview);
    // This mode is what keeps the overview in the pane over the next desktop change.
    EXPECT_EQ(w.life().p_infoplocha, kModePrehled);

    QObject caller;
    // With the third argument the result is XML handed back in a dynamic property of the caller,
    // so any QObject will do. If the property were never set, its text would be empty and the
    // check would fail.
    f.open(QStringLiteral("qvprehled"),
           {knih::WindowArg(&caller), true, QStringLiteral("TRESMONA_XML")});
    EXPECT_TRUE(caller.property("p_zelvarickyprehledxml")
                    .toString()
                    .contains(QStringLiteral("<ZelvarickyPrehled>")));
}

}  // namespace
}  // namespace zelvar::shell::panes
