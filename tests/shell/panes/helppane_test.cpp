// Help page addressing, the choice of the help folder, the information page and the pane's
// modes over a desktop change.
#include "shell/panes/helppane.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QTcpServer>

#include "fakes.h"

namespace zelvar::shell::panes {
namespace {

using knih::appState;
using testing::ScopedFakes;

// The flat name is "html_" plus the path with each backslash turned into an underscore, blanks
// dropped and .htm made .html. "Jeste nez zacneme\Jeste nez zacneme.htm" thus becomes
// "html_Jestenezzacneme_Jestenezzacneme.html".
TEST(HelpAddress, FlattenedPageNames) {
    const struct {
        const char* page;
        const char* flat;
    } cases[] = {
        {"Fakturace\\Fakturace.htm", "html_Fakturace_Fakturace.html"},
        {"Mzdy a personalistika\\Mzdy a personalistika.htm",
         "html_Mzdyapersonalistika_Mzdyapersonalistika.html"},
        {"Jeste nez zacneme\\Jeste nez zacneme.htm", "html_Jestenezzacneme_Jestenezzacneme.html"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(flatHelpPage(QString::fromUtf8(c.page)), QString::fromUtf8(c.flat)) << c.page;
}

// A nested source keeps the page name, with slashes for backslashes, below its html folder. A flat
// source looks for the flattened name directly in the folder.
TEST(HelpAddress, PagesStayInsideTheHelpFolder) {
    const HelpSource nested{QStringLiteral("/opt/zelvar/help"), false};
    const HelpSource flat{QStringLiteral("/opt/zelvar/Zelvar help"), true};
    EXPECT_EQ(helpAddress(nested, QStringLiteral("Fakturace\\Fakturace.htm")).toLocalFile(),
              QStringLiteral("/opt/zelvar/help/html/Fakturace/Fakturace.htm"));
    EXPECT_EQ(helpAddress(flat, QStringLiteral("Fakturace\\Fakturace.htm")).toLocalFile(),
              QStringLiteral("/opt/zelvar/Zelvar help/html_Fakturace_Fakturace.html"));
    // Steps to a parent folder, absolute paths, drive letters and blank names all give an empty
    // URL, so a caller recognises a refused page by isEmpty().
    for (const char* bad : {"..\\..\\etc\\passwd", "/etc/passwd", "c:\\x.htm", "", "  "})
        EXPECT_TRUE(helpAddress(nested, QString::fromUtf8(bad)).isEmpty()) << bad;
}

// Stands in for the two places help can come from. fakes.writeFile puts files below program(), and
// local() doesn't exist until something is copied there.
class HelpSourceTest : public ::testing::Test {
protected:
    ScopedFakes fakes;
    QString program() const { return fakes.programDir(); }
    QString local() const { return fakes.path(QStringLiteral("local")); }
};

// Both layouts are present and the disk isn't local, yet the result stays in the program folder:
// the flat folder wins before any copying is considered.
TEST_F(HelpSourceTest, FlatFolderIsPreferred) {
    fakes.writeFile(QStringLiteral("Zelvar help/html_Fakturace_Fakturace.html"), "x");
    fakes.writeFile(QStringLiteral("help/html/Fakturace/Fakturace.htm"), "x");
    const HelpSource s = defhelpzdroj(program(), local(), false);
    EXPECT_TRUE(s.flat);
    EXPECT_EQ(s.p_helpzdroj, QDir(program()).filePath(QStringLiteral("Zelvar help")));
}

// The last argument, false, says that the program folder isn't on a local disk, which is what
// triggers the copy and moves p_helpzdroj to the local folder.
TEST_F(HelpSourceTest, NetworkFolderIsCopiedToTheLocalFolderOnce) {
    fakes.writeFile(QStringLiteral("help/html/Fakturace/Fakturace.htm"), "nova");
    HelpSource s = defhelpzdroj(program(), local(), false);
    const QString copy =
        QDir(local()).filePath(QStringLiteral("help/html/Fakturace/Fakturace.htm"));
    EXPECT_EQ(s.p_helpzdroj, QDir(local()).filePath(QStringLiteral("help")));
    ASSERT_TRUE(QFile::exists(copy));
    // A local copy newer than the shared folder stays as it is.
    QFile f(copy);
    // Rewriting the copy gives it a later time than the shared file and a different content, so
    // the read below shows whether the second call overwrote it.
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("vlastni");
    f.close();
    s = defhelpzdroj(program(), local(), false);
    QFile r(copy);
    ASSERT_TRUE(r.open(QIODevice::ReadOnly));
    EXPECT_EQ(r.readAll(), QByteArray("vlastni"));
}

// With the last argument true the files are used where they are. The missing local folder proves
// that nothing was copied, not merely that the copy went unused.
TEST_F(HelpSourceTest, LocalDiskUsesTheProgramFolder) {
    fakes.writeFile(QStringLiteral("help/html/Fakturace/Fakturace.htm"), "x");
    const HelpSource s = defhelpzdroj(program(), local(), true);
    EXPECT_FALSE(s.flat);
    EXPECT_EQ(s.p_helpzdroj, QDir(program()).filePath(QStringLiteral("help")));
    EXPECT_FALSE(QDir(QDir(local()).filePath(QStringLiteral("help"))).exists());
}

// Returns a prepared answer and records each address and time limit, so tests can check what was
// asked as well as what came back.
class FakeFetcher : public InfoFetcher {
public:
    QByteArray answer;
    QStringList urls;
    QList<int> phases;
    QByteArray get(const QString& url, int phaseMs) override {
        urls << url;
        phases << phaseMs;
        return answer;
    }
};

// The answer would pass the first-line rule, so the page stays hidden because of OFF alone. The
// empty list shows that the server wasn't even contacted.
TEST(InfoPage, OffNeverAsks) {
    FakeFetcher f;
    f.answer = "Informace ZELVAR\n<p>x</p>";
    EXPECT_FALSE(www_info(f, QStringLiteral("OFF"), kInfoServer, QStringLiteral("2024.1"),
                          QDate(2024, 4, 17), QStringLiteral("ABC"))
                     .shown);
    EXPECT_TRUE(f.urls.isEmpty());
}

// A page counts only if its first line contains "informace zelvar" in any case. The second body
// has the words on its second line and is rejected, as are an empty answer and an error text.
TEST(InfoPage, RequestAndFirstLineRule) {
    const struct {
        const char* body;
        bool shown;
    } cases[] = {
        {"<!-- Informace Zelvar 2024 -->\n<p>Novinky</p>", true},
        {"<p>Novinky</p>\n<!-- informace zelvar -->", false},
        {"", false},
        {"Chyba serveru", false},
    };
    for (const auto& c : cases) {
        FakeFetcher f;
        f.answer = c.body;
        const InfoPage page =
            www_info(f, QStringLiteral("ON"), QStringLiteral("https://info.example"),
                     QStringLiteral("2024.1"), QDate(2024, 4, 17), QStringLiteral("A&B"));
        EXPECT_EQ(page.shown, c.shown) << c.body;
        // Exactly one request is made whatever comes back, so a bad answer isn't retried. Stopping
        // here also protects the index into urls below.
        ASSERT_EQ(f.urls.size(), 1);
        EXPECT_EQ(f.phases.value(0), 100);
        // The date is written day first, 17 April 2024 as 17.04.2024, and the ampersand in "A&B"
        // is escaped as %26. Unescaped, it would end the moduly value after "A".
        EXPECT_EQ(f.urls[0], QStringLiteral("https://info.example/info/default.asp?verze=2024.1&"
                                            "ze_dne=17.04.2024&moduly=A%26B"));
        if (c.shown) EXPECT_TRUE(page.html.contains(QStringLiteral("Novinky")));
    }
}

TEST(InfoPage, CurlFetcherSpeaksOnlyHttpsAndGivesUpQuickly) {
    CurlInfoFetcher fetcher;
    QTcpServer silent;  // accepts the connection and never answers
    ASSERT_TRUE(silent.listen(QHostAddress::LocalHost));
    // A plain http address gives an empty answer, the same result a caller gets for any other
    // failure.
    EXPECT_TRUE(fetcher.get(QStringLiteral("http://127.0.0.1:%1/").arg(silent.serverPort()), 100)
                    .isEmpty());
    QElapsedTimer t;
    t.start();
    EXPECT_TRUE(
        fetcher
            .get(QStringLiteral("https://127.0.0.1:%1/info/default.asp").arg(silent.serverPort()),
                 100)
            .isEmpty());
    // The server never answers the TLS handshake, so only the time limit can end the call. The
    // limit of 100 ms is per phase and machines can be slow, hence the wide margin.
    EXPECT_LT(t.elapsed(), 2000);
}

// Drives HelpPane without widgets: the host callbacks write into the members below, and tests set
// mode directly to put the pane into the state they need.
class HelpPaneTest : public ::testing::Test {
protected:
    void SetUp() override {
        appState().g_localappdatapath = fakes.path(QStringLiteral("local"));
        pane.source = {QStringLiteral("/opt/help"), false};
        pane.station = QStringLiteral("PC01           ");
    }
    HelpPaneHost host() {
        HelpPaneHost h;
        h.navigate = [this](const QUrl& u) { shown << u.toLocalFile(); };
        h.setHeading = [this](const QString& t) { heading = t; };
        // Counts the attempts and reports the outcome the test chose. True means the information
        // page was shown and occupies the pane.
        h.wwwInfo = [this] {
            ++infoTries;
            return infoAnswer;
        };
        return h;
    }
    ScopedFakes fakes;
    QString mode = kModeNezzacneme;
    QStringList shown;
    QString heading;
    int infoTries = 0;
    bool infoAnswer = true;
    // Must stay the last member. It takes mode by reference and its callbacks write to the other
    // members, so those have to be constructed before it and destroyed after it.
    HelpPane pane{mode, host()};
};

// The fixture starts in kModeNezzacneme, where the requested page is passed over for the
// introduction. p_napoveda then holds the page really shown, not the one asked for.
TEST_F(HelpPaneTest, FirstBuildShowsTheIntroductoryPage) {
    pane.update(QStringLiteral("Fakturace\\Fakturace.htm"));
    EXPECT_EQ(shown, QStringList{
                         QStringLiteral("/opt/help/html/Jeste nez zacneme/Jeste nez zacneme.htm")});
    EXPECT_EQ(heading, kCaptionHelp);
    EXPECT_EQ(pane.p_napoveda, kIntroPage);
}

TEST_F(HelpPaneTest, OverviewThenInformationPageThenHelp) {
    // The company opened without users showed the overview; the first activation asked for
    // the information page at the next desktop change.
    mode = kModeWwwInfo;
    // The information page succeeds, so this change navigates nowhere and only moves the mode on.
    // The second change finds NAPOVEDA, doesn't ask again and shows the help.
    pane.update(QStringLiteral("Fakturace\\Fakturace.htm"));
    EXPECT_EQ(infoTries, 1);
    EXPECT_TRUE(shown.isEmpty());
    EXPECT_EQ(mode, kModeNapoveda);
    pane.update(QStringLiteral("Fakturace\\Fakturace.htm"));
    EXPECT_EQ(infoTries, 1);
    EXPECT_EQ(shown, QStringList{QStringLiteral("/opt/help/html/Fakturace/Fakturace.htm")});
}

TEST_F(HelpPaneTest, FailedInformationPageShowsTheHelpAtOnce) {
    mode = kModeWwwInfo;
    infoAnswer = false;
    // When the information page can't be shown, the same call falls through to the help, so the
    // pane isn't left empty. The mode moves on here too.
    pane.update(QStringLiteral("Fakturace\\Fakturace.htm"));
    EXPECT_EQ(shown.size(), 1);
    EXPECT_EQ(mode, kModeNapoveda);
}

TEST_F(HelpPaneTest, HelpAfterTheOverviewRemovesTheOverviewFile) {
    // The path lies under the local folder that SetUp puts into the application state, so it can
    // be computed only after that.
    const QString file = overviewFilePath(pane.station);
    EXPECT_TRUE(file.startsWith(fakes.path(QStringLiteral("local/temp/"))));
    QDir().mkpath(QFileInfo(file).absolutePath());
    QFile f(file);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.close();
    // Shown with the button (with messages): the mode stays NAPOVEDA.
    mode = kModeNapoveda;
    // Showing help in NAPOVEDA mode deletes the overview file left in the temp folder.
    pane.update(QStringLiteral("Mzdy a personalistika\\Mzdy a personalistika.htm"));
    EXPECT_FALSE(QFile::exists(file));
    EXPECT_EQ(shown.size(), 1);
    // An automatic overview ("PREHLED") stays until the first change after it.
    mode = kModePrehled;
    // The count stays at one because this change is used up by leaving PREHLED: the overview
    // remains visible and the mode becomes NAPOVEDA.
    pane.update(QStringLiteral("Fakturace\\Fakturace.htm"));
    EXPECT_EQ(shown.size(), 1);
    EXPECT_EQ(mode, kModeNapoveda);
}

}  // namespace
}  // namespace zelvar::shell::panes
