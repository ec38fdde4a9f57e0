/*
 * Runs the shell's file copy on a faked program folder and a faked per-user folder, then judges it
 * by what lies on disk. The pattern cases write their sources, make one copy and compare the whole
 * listing of the target folder and the content of the copies. A further test covers overwriting
 * and the modification time. The interrupted cases install a write hook that makes the copy fail
 * part-way. That hook stays installed between calls, so a test that sets it has to clear it again.
 */
#include "shell/dllcopyfile.h"

#include <gtest/gtest.h>

#include "fakes.h"
#include "helpers.h"

namespace zelvar::testing {
namespace {

using shell::DllCopyFile;
using shell::dllCopyFiles;

struct PatternCase {
    const char* title;
    QStringList sources;  // files created under the program folder
    QString source;
    QString destination;   // "<local>" stands for the per-user folder
    QString destFolder;    // where the copies are expected
    QStringList expected;  // names found there afterwards, with the content of their source
};

// GoogleTest finds this by argument-dependent lookup, so it has to stay in the namespace of
// PatternCase. Without it a failing case would be printed as raw bytes.
void PrintTo(const PatternCase& c, std::ostream* os) { *os << c.title; }

class DllCopyFilePatterns : public ::testing::TestWithParam<PatternCase> {};

TEST_P(DllCopyFilePatterns, CopiesUnderTheExpectedNames) {
    ScopedFakes fakes;
    const PatternCase& c = GetParam();
    // The content names the source's own path, for example "obsah Data/5/Faktury.001", so a copy
    // can be traced back to a source after it has been renamed.
    for (const QString& s : c.sources) fakes.writeFile(s, "obsah " + s.toUtf8());
    const QString local = fakes.environment->localData;
    QString dest = c.destination;
    dest.replace(QStringLiteral("<local>"), local);

    // The judgement rests on the folder alone, which lets the case without a match run through the
    // same steps as the others.
    DllCopyFile(c.source, dest);

    const QString folder = QString(c.destFolder)
                               .replace(QStringLiteral("<local>"), local)
                               .replace(QStringLiteral("<program>"), fakes.programDir());
    // The whole sorted list is compared, so an extra file fails the case just as a missing one
    // does. A folder that does not exist also lists as empty, so the case without a match holds
    // whether or not Y was created.
    EXPECT_EQ(entriesOf(folder), c.expected) << c.title;
    for (const QString& name : c.expected) {
        // Each copy carries the content of the source whose lower-cased stem it bears.
        bool found = false;
        for (const QString& s : c.sources) {
            if (readAll(QDir(folder).filePath(name)) == "obsah " + s.toUtf8()) found = true;
        }
        EXPECT_TRUE(found) << c.title << ": " << name.toStdString();
    }
}

INSTANTIATE_TEST_SUITE_P(
    Cases, DllCopyFilePatterns,
    ::testing::Values(PatternCase{"settings files renamed to the destination extension",
                                  {"Data/5/Faktury.001", "Data/5/Sklad.002"},
                                  "Data/5/*.001",
                                  "<local>/Data/5/*.mem",
                                  "<local>/Data/5",
                                  {"faktury.mem"}},
                      PatternCase{"backslashes separate folders as well",
                                  {"Data/5/Faktury.001"},
                                  "Data\\5\\*.001",
                                  "<local>\\Data\\5\\*.mem",
                                  "<local>/Data/5",
                                  {"faktury.mem"}},
                      PatternCase{"*.* keeps the names in lower case",
                                  {"X/Faktury.001", "X/README.TXT"},
                                  "X/*.*",
                                  "Y/*.*",
                                  "<program>/Y",
                                  {"faktury.001", "readme.txt"}},
                      PatternCase{"one file and a named destination",
                                  {"Data/Zelvar.cfg"},
                                  "Data/Zelvar.cfg",
                                  "Y/Kopie.CFG",
                                  "<program>/Y",
                                  {"Kopie.CFG"}},
                      PatternCase{"a missing three-level destination is created",
                                  {"Data/a.txt"},
                                  "Data/a.txt",
                                  "A/B/C/*.*",
                                  "<program>/A/B/C",
                                  {"a.txt"}},
                      PatternCase{"nothing matches: nothing copied",
                                  {"Data/a.txt"},
                                  "Data/*.001",
                                  "Y/*.*",
                                  "<program>/Y",
                                  {}}));

TEST(DllCopyFile, KeepsTheSourceModificationTimeAndOverwrites) {
    ScopedFakes fakes;
    fakes.writeFile("Data/a.txt", "nové");
    // The old content is longer than the new one, so bytes left over from an overwrite without
    // truncation would show in the comparison.
    fakes.writeFile("Y/a.txt", "staré a delší");
    // A moment well in the past, so a copy that merely received the current time cannot pass.
    const QDateTime stamp(QDate(2023, 5, 1), QTime(8, 30, 15));
    setModified(fakes.path("Data/a.txt"), stamp);

    const shell::CopyOutcome o = dllCopyFiles("Data/a.txt", "Y/a.txt");

    EXPECT_TRUE(o.ok());
    EXPECT_EQ(readAll(fakes.path("Y/a.txt")), QByteArray("nové"));
    EXPECT_EQ(QFileInfo(fakes.path("Y/a.txt")).lastModified(), stamp);
    // Hidden files are listed too, so a temporary file left beside the copy would be noticed.
    EXPECT_EQ(entriesOf(fakes.path("Y")), QStringList{"a.txt"});
}

struct InterruptCase {
    const char* title;
    bool targetExisted;
};

void PrintTo(const InterruptCase& c, std::ostream* os) { *os << c.title; }

class DllCopyFileInterrupted : public ::testing::TestWithParam<InterruptCase> {};

TEST_P(DllCopyFileInterrupted, NeverLeavesAFileUnderTheFinalName) {
    ScopedFakes fakes;
    // Large enough to need more than one block: the checks below want the failure after more than
    // 0 and fewer than 307200 bytes.
    const QByteArray big(300 * 1024, 'z');
    fakes.writeFile("zelvar", big);
    if (GetParam().targetExisted) fakes.writeFile("local/zelvar", "předchozí úplná kopie");
    // Stays at -1 if the hook is not called, and then the first check below fails.
    qint64 failedAt = -1;
    shell::setCopyWriteHook([&](const QString&, qint64 written) {
        failedAt = written;
        return false;  // the disk fills up after the first block
    });

    const shell::CopyOutcome o = dllCopyFiles(fakes.path("zelvar"), fakes.path("local/zelvar"));
    // The hook holds a reference to a local variable of this test and would make later copies
    // fail, so it goes as soon as the copy has returned.
    shell::setCopyWriteHook({});

    EXPECT_GT(failedAt, 0);
    EXPECT_LT(failedAt, big.size());
    EXPECT_FALSE(o.ok());
    if (GetParam().targetExisted) {
        // The earlier copy has to survive byte for byte, which rules out writing straight into the
        // target file.
        EXPECT_EQ(readAll(fakes.path("local/zelvar")), QByteArray("předchozí úplná kopie"));
        EXPECT_EQ(entriesOf(fakes.path("local")), QStringList{"zelvar"});
    } else {
        EXPECT_FALSE(QFileInfo::exists(fakes.path("local/zelvar")));
        EXPECT_TRUE(entriesOf(fakes.path("local")).isEmpty());  // no temporary left either
    }
}

INSTANTIATE_TEST_SUITE_P(Cases, DllCopyFileInterrupted,
                         ::testing::Values(InterruptCase{"no earlier copy", false},
                                           InterruptCase{"an earlier copy stays whole", true}));

}  // namespace
}  // namespace zelvar::testing
