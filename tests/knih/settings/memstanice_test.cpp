/*
 * Checks how the path of a settings file is worked out and how a user's local copy of such files
 * is started. The Memstanice cases cover the naming rules without a local session. LocalCopy sets
 * up a session and real files, where the first request for a workstation file in the company
 * folder copies that station's files and later requests use the copy. The last test covers
 * plainCopyFile, the copy routine with wildcards.
 */
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>

#include "fakes.h"
#include "fakewindow.h"
#include "knih/settings/windowsettings.h"

namespace zelvar::testing {
namespace {

// An empty name, extension or path stands for the default: the window's name, the workstation's
// extension and the company's folder under Data.
struct MemstaniceCase {
    const char* label;
    const char* window;
    const char* name;
    const char* extension;
    const char* path;
    const char* workstation;  // p_memstanice of the main window; null: no main window
    const char* expected;     // relative to the program folder
};

// Test names show the case's label.
void PrintTo(const MemstaniceCase& c, std::ostream* os) { *os << c.label; }

class Memstanice : public ::testing::TestWithParam<MemstaniceCase> {};

TEST_P(Memstanice, NamesTheFile) {
    ScopedFakes fakes;
    const MemstaniceCase& c = GetParam();
    // The company number gives the default folder, Data/5, in the expected paths.
    appState().gs_firma = QStringLiteral("5");
    // With a null workstation the main window is left as ScopedFakes sets it up, and the extension
    // falls back to .001.
    if (c.workstation) {
        appState().zelvar.exists = true;
        appState().zelvar.p_memstanice = QString::fromUtf8(c.workstation);
    }
    FakeContainer window(QString::fromUtf8(c.window));
    WindowSettings settings(window.name(), &window, nullptr);
    EXPECT_EQ(settings.memstanice(QString::fromUtf8(c.name), QString::fromUtf8(c.extension),
                                  QString::fromUtf8(c.path)),
              fakes.path(QString::fromUtf8(c.expected)));
}

// A window's name is put in lower case, but a given name keeps its case. Separators and colons are
// removed and dots stay, so ../../etc\passwd becomes ....etcpasswd inside the company folder. A
// name starting with firmy goes to Data even when the path says Data/5.
INSTANTIATE_TEST_SUITE_P(
    Rules, Memstanice,
    ::testing::Values(
        MemstaniceCase{"windowNameLowerCase", "Faktury", "", "", "", ".002", "Data/5/faktury.002"},
        MemstaniceCase{"noMainWindow", "faktury", "", "", "", nullptr, "Data/5/faktury.001"},
        MemstaniceCase{"givenName", "faktury", "Uzivatel", "", "", ".002", "Data/5/Uzivatel.002"},
        MemstaniceCase{"variableFileExtension", "faktury", "", "mem", "", ".002",
                       "Data/5/faktury.mem"},
        MemstaniceCase{"unsafeCharactersDropped", "faktury", "Faktury/2024: přehled", "", "",
                       ".002", "Data/5/Faktury2024 přehled.002"},
        MemstaniceCase{"noFolderEscape", "faktury", "../../etc\\passwd", "", "", ".002",
                       "Data/5/....etcpasswd.002"},
        MemstaniceCase{"firmyWindowInData", "firmyf", "", "", "", ".003", "Data/firmyf.003"},
        MemstaniceCase{"firmyNameOverridesPath", "faktury", "FirmySeznam", "mem", "Data/5", ".003",
                       "Data/FirmySeznam.mem"},
        MemstaniceCase{"systemFolderAnyCase", "faktury", "export", "", "data", ".002",
                       "Data/export.002"},
        MemstaniceCase{"backslashedFolder", "faktury", "x", "", "Data\\5\\sub", ".002",
                       "Data/5/sub/x.002"},
        MemstaniceCase{"otherProgramFolder", "faktury", "x", "mem", "sestavy", ".002",
                       "sestavy/x.mem"}),
    [](const auto& info) { return std::string(info.param.label); });

// The per-user local copy keeps this workstation's files in its own folder.
class LocalCopy : public ::testing::Test {
protected:
    void SetUp() override {
        saved_ = settingsHooks();
        settingsHooks() = SettingsHooks{};
        appState().gs_firma = QStringLiteral("1");
        // The session and the local path below switch on the local copy. The Memstanice cases set
        // neither of them.
        appState().g_oapplocalsession = LocalSession{};
        appState().g_localappdatapath = fakes.path(QStringLiteral("local/Morvane/Zelvar"));
        appState().zelvar.exists = true;
        appState().zelvar.p_memstanice = QStringLiteral(".002");
        // The blanks around the name are there on purpose: the log line expected later has PC02
        // without them.
        appState().zelvar.p_jmenostanice = QStringLiteral("  PC02 ");
        // Of these four files only the two with .002 belong to this workstation. The .001 file of
        // another station and the company's .mem file must not reach the local folder.
        fakes.writeFile(QStringLiteral("Data/1/Faktury.002"), "f");
        fakes.writeFile(QStringLiteral("Data/1/adresy.002"), "a");
        fakes.writeFile(QStringLiteral("Data/1/adresy.001"), "jina stanice");
        fakes.writeFile(QStringLiteral("Data/1/cenik.mem"), "firemni");
    }
    void TearDown() override { settingsHooks() = saved_; }

    QString local(const QString& relative) const {
        return appState().g_localappdatapath + u'/' + relative;
    }
    // Gives an empty array when there is no log, so a test can check for no log and for its
    // content in the same way.
    QByteArray retryLog() const {
        QFile f(fakes.path(QStringLiteral("Error_Retry.log")));
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }

    ScopedFakes fakes;
    FakeContainer window{QStringLiteral("Faktury")};
    WindowSettings settings{QStringLiteral("Faktury"), &window, nullptr};

private:
    SettingsHooks saved_;
};

TEST_F(LocalCopy, FirstUseCopiesThisWorkstationsFilesOnce) {
    // Locally the extension is .mem instead of .002, since the folder serves one user alone.
    // Faktury.002 becomes faktury.mem.
    EXPECT_EQ(settings.memstanice(), local(QStringLiteral("Data/1/faktury.mem")));
    EXPECT_EQ(QDir(local(QStringLiteral("Data/1"))).entryList(QDir::Files),
              (QStringList{QStringLiteral("adresy.mem"), QStringLiteral("faktury.mem")}));
    EXPECT_TRUE(retryLog().isEmpty()) << "no trace, no log";

    // From then on the local files are used alone.
    QFile::remove(local(QStringLiteral("Data/1/adresy.mem")));
    EXPECT_EQ(settings.memstanice(QStringLiteral("Adresy")),
              local(QStringLiteral("Data/1/adresy.mem")));
    EXPECT_FALSE(QFile::exists(local(QStringLiteral("Data/1/adresy.mem"))));
}

TEST_F(LocalCopy, TheCopyGoesThroughTheInstalledCopyAndIsTraced) {
    std::vector<std::pair<QString, QString>> copies;
    settingsHooks().copyFile = [&](const QString& from, const QString& to) {
        // Only notes the call and copies nothing. The second memstanice() must therefore skip the
        // copy for another reason than finding copied files.
        copies.emplace_back(from, to);
    };
    // This trace setting makes the copy write its log line. The test before leaves it alone and
    // expects no log.
    appState().zelvar.p_errorlog = QStringLiteral("ProgramStart");

    settings.memstanice();
    settings.memstanice();
    const QString localCompany = local(QStringLiteral("Data/1"));
    ASSERT_EQ(copies.size(), 1u);
    // The whole set goes in one call with wildcards, which also changes the extension from .002 to
    // .mem.
    EXPECT_EQ(copies[0].first, fakes.path(QStringLiteral("Data/1/*.002")));
    EXPECT_EQ(copies[0].second, localCompany + QStringLiteral("/*.mem"));
    EXPECT_EQ(QString::fromUtf8(retryLog()),
              QStringLiteral("15.01.2024 10:00:00, PC02/klient, MemStanice chybí "
                             "LocalAppDataPath: ") +
                  localCompany + QStringLiteral("\r\n"));
}

// Asking for the .mem extension means the company's shared file, so it stays in the program
// folder. Workstation files in Data move to the local folder, while those in other program folders
// such as sestavy stay shared and keep .002.
TEST_F(LocalCopy, CompanyFilesAndOtherFoldersStayShared) {
    EXPECT_EQ(settings.memstanice(QStringLiteral("cenik"), QStringLiteral("mem")),
              fakes.path(QStringLiteral("Data/1/cenik.mem")));
    EXPECT_EQ(settings.memstanice(QStringLiteral("export"), {}, QStringLiteral("Data")),
              local(QStringLiteral("Data/export.mem")));
    EXPECT_EQ(settings.memstanice(QStringLiteral("firmyf")),
              local(QStringLiteral("Data/firmyf.mem")));
    EXPECT_EQ(settings.memstanice(QStringLiteral("x"), {}, QStringLiteral("sestavy")),
              fakes.path(QStringLiteral("sestavy/x.002")));
    EXPECT_FALSE(QDir(local(QStringLiteral("Data/1"))).exists())
        << "only the company's workstation files start the copy";
}

TEST(PlainCopyFile, FollowsTheProgramsCopyRules) {
    ScopedFakes fakes;
    fakes.writeFile(QStringLiteral("Data/5/Faktury.001"), "f");
    fakes.writeFile(QStringLiteral("Data/5/Adresy.001"), "a");
    fakes.writeFile(QStringLiteral("a/b/c/old.txt"), "stare");

    // The target folders do not exist yet and are made. The star takes the source's base name and
    // the result is in lower case, so Faktury.001 copied to *.mem gives faktury.mem.
    plainCopyFile(fakes.path(QStringLiteral("Data/5/Faktury.001")),
                  fakes.path(QStringLiteral("x/y/z/*.mem")));
    EXPECT_TRUE(QFile::exists(fakes.path(QStringLiteral("x/y/z/faktury.mem"))));
    // With *.* both the name and the extension come from each source file, again in lower case.
    plainCopyFile(fakes.path(QStringLiteral("Data/5/*.001")), fakes.path(QStringLiteral("X/*.*")));
    EXPECT_EQ(QDir(fakes.path(QStringLiteral("X"))).entryList(QDir::Files),
              (QStringList{QStringLiteral("adresy.001"), QStringLiteral("faktury.001")}));
    // The target already exists with other content and must be overwritten, as the read below
    // shows.
    plainCopyFile(fakes.path(QStringLiteral("Data/5/Adresy.001")),
                  fakes.path(QStringLiteral("a/b/c/old.txt")));
    QFile copied(fakes.path(QStringLiteral("a/b/c/old.txt")));
    ASSERT_TRUE(copied.open(QIODevice::ReadOnly));
    EXPECT_EQ(copied.readAll(), "a");
}

}  // namespace
}  // namespace zelvar::testing
