/*
 * Drives Strom through defstrom, whose first argument says what to do. The word define builds the
 * nodes from the company's letters and flags and clears the selection, node selects a key and
 * reports its desktop, and click acts on the selected node. They have to come in that order,
 * because node accepts just the keys of the last build and click relies on the stored selection.
 * Results are read from the node list, the reported desktops, the help topics and the log of the
 * fake windows.
 */
#include "shell/desktop/strom.h"

#include <gtest/gtest.h>

#include <QFile>

#include "desktopfakes.h"
#include "fakes.h"

namespace zelvar::testing {
namespace {

using shell::desktop::CompanyContext;
using shell::desktop::DesktopHooks;
using shell::desktop::Strom;

// The letters a company gets when the installation holds every agenda (both groups).
const QString kEveryAgenda = QStringLiteral("JFSZ1234567OKGCAIMV9");
// Gives the letters for one accounting type. J keeps the full string, P swaps the leading J for a
// P, and another type such as N gets neither: the result then starts with FSZ.
QString lettersFor(const QString& typuc) {
    if (typuc == QLatin1String("J")) return kEveryAgenda;
    QString l = kEveryAgenda;
    l.remove(QLatin1Char('J'));
    if (typuc == QLatin1String("P")) return QLatin1Char('P') + l;
    return l;
}

// The company is read through a callback, so a change to it takes effect at the next define
// without a new Strom. Reported desktops and help topics are collected in the two lists.
struct TreeFixture {
    FakeDesktopWindows windows;
    CompanyContext company;
    QStringList desktops;
    std::vector<QString> help;
    Strom strom{
        windows,
        DesktopHooks{[this] { return company; }, [this](const QString& t) { help.push_back(t); }},
        [this](const QString& d) { desktops << d; }};

    // Builds the tree first, so the answer fits the present company; an earlier selection is lost
    // by this.
    QStringList topLevel() {
        strom.defstrom(QStringLiteral("define"));
        QStringList out;
        for (const auto& n : strom.nodes())
            if (n.parentKey.isEmpty()) out << n.def->key;
        return out;
    }
    // Compares the key from the node's definition, such as 363. The node's own key carries an
    // underscore at the end, as in 363_. This also rebuilds the tree and clears the selection.
    bool has(const QString& key) {
        strom.defstrom(QStringLiteral("define"));
        for (const auto& n : strom.nodes())
            if (n.def->key == key) return true;
        return false;
    }
    // Selects and clicks without building, so the tree must exist already. A key that is not in it
    // leaves the selection as it was, and the click then acts on the earlier node.
    void open(const QString& key) {
        strom.defstrom(QStringLiteral("node"), key + QLatin1Char('_'));
        strom.defstrom(QStringLiteral("click"));
    }
};

TEST(Defstrom, TopLevelNodesFollowTheAccountingType) {
    struct Case {
        const char* typuc;
        QStringList top;
        bool node363;
    };
    // Branch 1 appears for J, branch 2 for P and branch 7 for N, together with node 363. The
    // remaining branches are common to all three types.
    const std::vector<Case> cases = {
        {"J", {"1", "3", "4", "5", "6", "8", "9"}, false},
        {"P", {"2", "3", "4", "5", "6", "8", "9"}, false},
        {"N", {"3", "4", "5", "6", "7", "8", "9"}, true},
    };
    for (const Case& c : cases) {
        TreeFixture f;
        f.company.letters = lettersFor(QString::fromLatin1(c.typuc));
        EXPECT_EQ(f.topLevel(), c.top) << c.typuc;
        EXPECT_EQ(f.has(QStringLiteral("363")), c.node363) << c.typuc;
    }
}

TEST(Defstrom, InstallationLettersLeaveOutBranchSixTasksAndAnnexes) {
    TreeFixture f;
    f.company.letters = QStringLiteral("JFSZOKGC");  // single-entry of "JFSZPFSZOKGC"
    // The marker is set, yet 258 is expected to be missing: the marker alone does not bring the
    // node in.
    f.company.prispevkoveMarker = true;
    EXPECT_EQ(f.topLevel(), (QStringList{"1", "3", "4", "5", "8", "9"}));
    EXPECT_FALSE(f.has(QStringLiteral("86")));
    EXPECT_FALSE(f.has(QStringLiteral("258")));
    EXPECT_TRUE(f.has(QStringLiteral("45")));
}

TEST(Defstrom, SqlModeAndTheAnnexMarkerChangeSingleNodes) {
    TreeFixture f;
    f.company.letters = lettersFor(QStringLiteral("P"));
    EXPECT_TRUE(f.has(QStringLiteral("8C2")));
    EXPECT_FALSE(f.has(QStringLiteral("258")));
    // Changing the flag is enough here, since has builds the tree again before it looks.
    f.company.prispevkoveMarker = true;
    EXPECT_TRUE(f.has(QStringLiteral("258")));
    f.company.sqlMode = true;
    EXPECT_FALSE(f.has(QStringLiteral("8C2")));
}

TEST(Defstrom, MarkerFileInTheCompanyFolderIsReadAtEachBuild) {
    ScopedFakes fakes;
    knih::appState().programDir = fakes.programDir();
    knih::appState().gs_firma = QStringLiteral("2");
    knih::appState().g_firmoduly = lettersFor(QStringLiteral("P"));
    FakeDesktopWindows windows;
    // With no hooks given, the company is taken from appState, which is why the folder, the number
    // and the letters are set there.
    Strom strom(windows, DesktopHooks{}, {});
    auto has258 = [&] {
        // The word is accepted in upper case too.
        strom.defstrom(QStringLiteral("DEFINE"));
        for (const auto& n : strom.nodes())
            if (n.def->key == QLatin1String("258")) return true;
        return false;
    };
    EXPECT_FALSE(has258());
    // An empty file is enough, as its presence is what counts. The folder 2 comes from gs_firma.
    fakes.writeFile(QStringLiteral("Data/2/LblPuvykazy_prispevkove_zakladni"), {});
    EXPECT_TRUE(has258());
    QFile::remove(fakes.path(QStringLiteral("Data/2/LblPuvykazy_prispevkove_zakladni")));
    EXPECT_FALSE(has258());
}

TEST(Defstrom, NodesHangUnderTheirParentsWithTheirImages) {
    TreeFixture f;
    f.company.letters = lettersFor(QStringLiteral("P"));
    f.strom.defstrom(QStringLiteral("define"));
    // The lookups below use at, which throws for a missing key. An absent node therefore fails the
    // test, where operator[] would add a blank entry and compare with that.
    std::map<QString, std::pair<QString, QString>> seen;  // key -> parent, image
    for (const auto& n : f.strom.nodes()) seen[n.key] = {n.parentKey, n.image};
    EXPECT_EQ(seen.at("5631_"), (std::pair<QString, QString>{"563_", "sešit"}));
    EXPECT_EQ(seen.at("25_").second, "tiskárna");
    EXPECT_EQ(seen.at("26_").second, "složka otevřená");
    EXPECT_EQ(seen.at("8C_").second, "složka");
    EXPECT_EQ(seen.at("88_").second, "dokumenty");
    EXPECT_EQ(seen.at("8_").first, "");
    EXPECT_TRUE(f.strom.p_nodekey().isEmpty());
}

TEST(Defstrom, SelectingANodeShowsItsDesktop) {
    TreeFixture f;
    f.company.letters = lettersFor(QStringLiteral("P"));
    f.strom.defstrom(QStringLiteral("define"));
    // The last two keys match no node: one is unknown and the other lacks the underscore. They
    // report no desktop and leave 252_ selected.
    for (const char* key : {"83_", "881_", "8C7_", "85_", "9_", "252_", "nonexistent_", "83"})
        f.strom.defstrom(QStringLiteral("node"), QString::fromLatin1(key));
    // seznamy stands twice because a selection is reported even when the desktop is the same as
    // before.
    EXPECT_EQ(f.desktops,
              (QStringList{"seznamy", "seznamy", "udrzba", "ostatni", "oblibene", "pucetni"}));
    EXPECT_EQ(f.strom.p_nodekey(), "252_");
    // The same company gives the same tree, with 252_ in it, yet the selection does not outlast
    // the build.
    f.strom.defstrom(QStringLiteral("define"));
    EXPECT_TRUE(f.strom.p_nodekey().isEmpty());
}

TEST(Defstrom, ClickOpensTheNodesWindowWithItsArguments) {
    TreeFixture f;
    f.company.letters = lettersFor(QStringLiteral("P"));
    f.company.firma = QStringLiteral("3");
    f.windows.keepOpen = false;
    f.strom.defstrom(QStringLiteral("define"));
    // 2 and 25 are folders and open nothing, so eight keys give six log entries. 84 and 8C3 share
    // one window and differ in the first argument; the second is made from firma, so 3 gives
    // data\3\.
    for (const char* key : {"2", "25", "81", "84", "8C3", "255", "39", "8F"}) f.open(key);
    EXPECT_EQ(
        f.windows.log,
        (QStringList{"open firmy: true", R"(open proc_zalohovani: "", "data\3\")",
                     R"(open proc_zalohovani: "OBNOVA", "data\3\")", R"(open puvykazy: "ROZVAHA")",
                     R"(open objednavky: "", "prijate")", "open FinancniAnalyzy: "}));
}

TEST(Defstrom, AnOpenWindowComesForwardUnchangedButInvoiceBooksAreTwoLists) {
    TreeFixture f;
    f.company.letters = lettersFor(QStringLiteral("P"));
    f.strom.defstrom(QStringLiteral("define"));
    f.windows.add(QStringLiteral("puvykazy"));
    // The second name tells the two lists of the faktury window apart, so this one does not count
    // as open when fakprij is asked for.
    f.windows.add(QStringLiteral("faktury"), QStringLiteral("fakvyst"));
    f.open(QStringLiteral("255"));  // Rozvaha while the statements are open in another mode
    f.open(QStringLiteral("32"));   // Faktury přijaté while only the issued list is open
    f.open(QStringLiteral("32"));
    f.open(QStringLiteral("31"));
    EXPECT_EQ(f.windows.log, (QStringList{"front puvykazy", R"(open faktury: false, "fakprij")",
                                          "front faktury fakprij", "front faktury fakvyst"}));
    EXPECT_EQ(f.windows.count(QStringLiteral("faktury")), 2);
}

TEST(Defstrom, SpecialNodesOpenNoWindow) {
    // TreeFixture has no ScopedFakes of its own, and the shell calls checked below are recorded in
    // it.
    ScopedFakes fakes;
    TreeFixture f;
    f.company.letters = lettersFor(QStringLiteral("P"));
    f.strom.defstrom(QStringLiteral("define"));
    f.open(QStringLiteral("8E"));
    f.open(QStringLiteral("8D"));  // the bank's client is not installed: its help topic
    f.company.pkkbPath = QStringLiteral("/opt/pkkb/");
    f.open(QStringLiteral("8D"));
    EXPECT_TRUE(f.windows.log.isEmpty());
    // Three clicks give two shell calls and one help topic. While pkkbPath is empty, 8D shows the
    // topic; once it is set, the program's file name is joined to it.
    ASSERT_EQ(fakes.shell->calls.size(), 2u);
    EXPECT_EQ(fakes.shell->calls[0].target, "https://www.zakonyprolidi.cz");
    EXPECT_EQ(fakes.shell->calls[1].target, "/opt/pkkb/PkKB.exe");
    EXPECT_EQ(f.help, (std::vector<QString>{"Přímý kanál KB"}));
}

TEST(Defstrom, ClickWithoutSelectionOrOnAFolderDoesNothing) {
    TreeFixture f;
    f.company.letters = lettersFor(QStringLiteral("J"));
    f.strom.defstrom(QStringLiteral("define"));
    // The build has left the selection empty, so this click has no node to act on.
    f.strom.defstrom(QStringLiteral("click"));
    f.open(QStringLiteral("15"));
    // Being unknown here, 21 leaves 15 selected, and the click goes to that folder a second time.
    // This is why one desktop is reported, not two.
    f.open(QStringLiteral("21"));  // a double-entry node is not in a single-entry tree
    EXPECT_TRUE(f.windows.log.isEmpty());
    EXPECT_EQ(f.desktops, (QStringList{"jucetni"}));
}

}  // namespace
}  // namespace zelvar::testing
