/*
 * Checks how the Data folder comes into being at a first start, each time in temporary folders
 * that vanish with the test. Templates are written, ensureDataFolder is called, and its return
 * value is compared with what then lies on disk: true where it built the folder, false where one
 * was already there.
 */
#include "shell/firststart.h"

#include <gtest/gtest.h>

#include <QTemporaryDir>

#include "helpers.h"

namespace zelvar::testing {
namespace {

void writeFile(const QString& path, const QByteArray& content) {
    // QFile does not create missing folders, so the parent path has to exist before the file is
    // opened.
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile f(path);
    f.open(QIODevice::WriteOnly);
    f.write(content);
}

TEST(FirstStart, BuildsDataFromTheTemplates) {
    QTemporaryDir program, templates;
    writeFile(templates.filePath("InitSys/zelvar.cfg"), "ERROR_LOG=OFF\n");
    writeFile(templates.filePath("Init/Parametry.xml"), "<p/>");

    EXPECT_TRUE(shell::ensureDataFolder(program.path(), templates.path()));

    const QDir data(program.filePath("Data"));
    // The content of InitSys is expected twice, directly in Data and again in Data/InitSys, while
    // the content of Init lands in Data/1.
    EXPECT_EQ(readAll(data.filePath("zelvar.cfg")), QByteArray("ERROR_LOG=OFF\n"));
    EXPECT_EQ(readAll(data.filePath("InitSys/zelvar.cfg")), QByteArray("ERROR_LOG=OFF\n"));
    EXPECT_EQ(entriesOf(data.filePath("1")), QStringList{"Parametry.xml"});
    // Nothing of the building is left beside Data.
    EXPECT_EQ(
        QDir(program.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
        QStringList{"Data"});
}

TEST(FirstStart, LeavesAnExistingDataFolderAlone) {
    QTemporaryDir program, templates;
    writeFile(program.filePath("Data/zelvar.cfg"), "vlastní");
    writeFile(templates.filePath("InitSys/zelvar.cfg"), "šablona");
    EXPECT_FALSE(shell::ensureDataFolder(program.path(), templates.path()));
    EXPECT_EQ(readAll(program.filePath("Data/zelvar.cfg")), QByteArray("vlastní"));
    // An existing folder is not even completed: the missing subfolder 1 stays missing.
    EXPECT_FALSE(QFileInfo::exists(program.filePath("Data/1")));
}

TEST(FirstStart, WithoutTemplatesCreatesTheEmptyFolders) {
    QTemporaryDir program;
    // The template path does not exist here, and the call still reports success.
    EXPECT_TRUE(shell::ensureDataFolder(program.path(), program.filePath("chybi")));
    EXPECT_TRUE(QFileInfo(program.filePath("Data/1")).isDir());
}

TEST(FirstStart, TheShippedTemplatesGiveAConfiguration) {
    QTemporaryDir program;
    EXPECT_TRUE(shell::ensureDataFolder(program.path(), QStringLiteral(ZELVAR_TEMPLATES_DIR)));
    // Looks only for the setting's name, so the shipped value may change without breaking the
    // test.
    EXPECT_TRUE(readAll(program.filePath("Data/zelvar.cfg")).contains("ERROR_LOG="));
}

}  // namespace
}  // namespace zelvar::testing
