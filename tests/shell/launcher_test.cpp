/*
 * Checks the start through a local copy: the launcher compares the program with its copy in the
 * per-user folder, refreshes the copy where needed and starts it. LauncherFolder prepares both
 * sides with fixed times, and the faked shell records what would have been started. The tests then
 * look at the copied files, the recorded call and the outcome together.
 */
#include "shell/launcher.h"

#include <gtest/gtest.h>

#include "fakes.h"
#include "helpers.h"
#include "knih/core/appstate.h"
#include "shell/dllcopyfile.h"

namespace zelvar::testing {
namespace {

using shell::LauncherKind;
using shell::runLauncher;

// A fixed time for the program file, so that local copies can be dated exactly against it.
const QDateTime kBuild(QDate(2024, 4, 17), QTime(9, 15, 0));

// A program folder with the running program, and the per-user folder of the local copy.
struct LauncherFolder {
    ScopedFakes fakes;
    QString local;

    explicit LauncherFolder(const QByteArray& program = "program 2024/01") {
        fakes.writeFile("zelvar", program);
        setModified(fakes.path("zelvar"), kBuild);
        local = QDir(fakes.environment->localData).filePath("Morvane/Zelvar");
        // The local folder is handed over through the application state, so it has to be set
        // before runLauncher is called.
        knih::appState().g_localappdatapath = local;
    }
    QString localCopy() const { return QDir(local).filePath("zelvar"); }
    void writeLocal(const QByteArray& content, const QDateTime& modified) {
        QDir().mkpath(local);
        QFile f(localCopy());
        f.open(QIODevice::WriteOnly);
        f.write(content);
        // Closed before the time is set, because data flushed at a later close would change the
        // modification time again.
        f.close();
        setModified(localCopy(), modified);
    }
};

struct RefreshCase {
    const char* title;
    bool localExists;
    QByteArray localContent;
    int secondsOff;  // the local copy's time against the program's
    bool copied;
};

void PrintTo(const RefreshCase& c, std::ostream* os) { *os << c.title; }

class LauncherRefresh : public ::testing::TestWithParam<RefreshCase> {};

TEST_P(LauncherRefresh, CopiesOnlyWhenSizeDateOrTimeDiffer) {
    const RefreshCase& c = GetParam();
    LauncherFolder f;
    // With 3600 seconds off, the copy is dated 10:15 against the program's 9:15, and that alone is
    // enough for a refresh.
    if (c.localExists) f.writeLocal(c.localContent, kBuild.addSecs(c.secondsOff));

    const shell::LauncherOutcome o = runLauncher(LauncherKind::InProcess);

    EXPECT_EQ(o.versionDifference, c.copied) << c.title;
    // Without a refresh the copy has to keep its own content, which shows that it was not silently
    // overwritten.
    EXPECT_EQ(readAll(f.localCopy()), c.copied ? QByteArray("program 2024/01") : c.localContent)
        << c.title;
    ASSERT_EQ(f.fakes.shell->calls.size(), 1u);
    const FakeShell::Call& call = f.fakes.shell->calls[0];
    EXPECT_EQ(call.kind, "run");
    EXPECT_EQ(call.target, f.localCopy());
    // The argument tells the started copy whether it has just been refreshed.
    EXPECT_EQ(call.arguments,
              QStringList{c.copied ? "LOCAL_SESSION_VERSIONDIFFERENCE" : "LOCAL_SESSION"});
    EXPECT_EQ(call.folder, f.fakes.programDir());  // the copy works in the shared folder
    EXPECT_FALSE(knih::appState().g_oapplocalsession.has_value());
}

// "PROGRAM 2024/01" has the same 15 bytes and the same time as the program, so it is left alone
// although the content differs: size and time decide, not the content. The longer text with an
// equal time is replaced because of its size.
INSTANTIATE_TEST_SUITE_P(
    Cases, LauncherRefresh,
    ::testing::Values(RefreshCase{"no local copy yet", false, {}, 0, true},
                      RefreshCase{"same size, date and time, other content", true,
                                  "PROGRAM 2024/01", 0, false},
                      RefreshCase{"other time only", true, "program 2024/01", 3600, true},
                      RefreshCase{"other size", true, "program 2023/12 starý", 0, true}));

TEST(Launcher, ARefreshedCopyIsNotCopiedAgainAtTheNextStart) {
    LauncherFolder f;
    EXPECT_TRUE(runLauncher(LauncherKind::InProcess).versionDifference);
    // The copy has to take over the program's modification time. With the time of copying instead,
    // the keys would differ and the next start would copy again.
    EXPECT_EQ(shell::comparisonKey(f.localCopy()), shell::comparisonKey(f.fakes.path("zelvar")));
    EXPECT_FALSE(runLauncher(LauncherKind::InProcess).versionDifference);
}

TEST(Launcher, CopiesLibrariesAndTheEetFolder) {
    LauncherFolder f;
    f.fakes.writeFile("libZelvarTisk.so", "lib");
    f.fakes.writeFile("EET/Uctenka.docx", "doc");
    f.fakes.writeFile("EET/libeet.so", "eet");
    f.fakes.writeFile("EET/poznamka.txt", "není knihovna");
    runLauncher(LauncherKind::Shell);
    // File names arrive in lower case, while the EET folder keeps its spelling. The text file in
    // EET is not taken along.
    EXPECT_EQ(readAll(QDir(f.local).filePath("libzelvartisk.so")), QByteArray("lib"));
    EXPECT_EQ(entriesOf(QDir(f.local).filePath("EET")), (QStringList{"libeet.so", "uctenka.docx"}));
    ASSERT_EQ(f.fakes.shell->calls.size(), 1u);
    // The Shell kind goes through "start", where InProcess goes through "run"; both work in the
    // program folder.
    EXPECT_EQ(f.fakes.shell->calls[0].kind, "start");
    EXPECT_EQ(f.fakes.shell->calls[0].folder, f.fakes.programDir());
}

TEST(Launcher, NeverStartsAHalfCopiedProgram) {
    struct Case {
        const char* title;
        bool earlierCopy;
    };
    for (const Case& c : {Case{"no earlier copy", false}, Case{"an earlier copy", true}}) {
        LauncherFolder f("program 2024/01 v plné délce");
        if (c.earlierCopy) f.writeLocal("program 2023/12", kBuild.addDays(-100));
        // Fails a copy at its first reported write, so the refresh cannot complete in either case.
        shell::setCopyWriteHook([](const QString&, qint64) { return false; });
        const shell::LauncherOutcome o = runLauncher(LauncherKind::InProcess);
        shell::setCopyWriteHook({});
        // A failed refresh does not prevent the start if an older complete copy exists; without
        // one, nothing is started.
        EXPECT_EQ(o.started, c.earlierCopy) << c.title;
        if (c.earlierCopy) {
            // What is started is the earlier copy, whole.
            EXPECT_EQ(readAll(f.localCopy()), QByteArray("program 2023/12"));
        } else {
            EXPECT_TRUE(f.fakes.shell->calls.empty());
            EXPECT_FALSE(QFileInfo::exists(f.localCopy()));
        }
    }
}

TEST(LocalAppDataPath, TheInstanceMarkerNamesTheLastFolder) {
    struct Case {
        const char* marker;  // nullptr: no marker file
        const char* last;
    };
    // The first line of the marker counts, with surrounding blanks removed, so "  Pobocka2  "
    // gives Pobocka2. A missing marker, a blank line and a name that climbs out of the folder all
    // fall back to Zelvar.
    const Case cases[] = {{nullptr, "Zelvar"},
                          {"  Pobocka2  \ndalší řádek\n", "Pobocka2"},
                          {"../../etc\n", "Zelvar"},
                          {"\n", "Zelvar"}};
    for (const Case& c : cases) {
        ScopedFakes fakes;
        if (c.marker) fakes.writeFile("Data/AppLocalSessionInstance", c.marker);
        EXPECT_EQ(shell::localAppDataPath(),
                  QDir(fakes.environment->localData).filePath(QString("Morvane/") + c.last));
    }
}

}  // namespace
}  // namespace zelvar::testing
