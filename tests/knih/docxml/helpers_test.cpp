// The temporary file names and the two text helpers.
#include "knih/docxml/helpers.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QRegularExpression>

#include "fixture.h"

namespace zelvar::knih {
namespace {

// Checks three free functions by their results alone, without the fixture. The two text functions
// are compared with fixed pairs, while the temporary name changes from call to call and is checked
// by its form, its folder and the absence of repeats.
TEST(Removediacritics, ReplacesTheThirtyCzechLettersAndNothingElse) {
    EXPECT_EQ(removediacritics(QStringLiteral("áčďěéíňóřšťúůýž")),
              QStringLiteral("acdeeinorstuuyz"));
    EXPECT_EQ(removediacritics(QStringLiteral("ÁČĎĚÉÍŇÓŘŠŤÚŮÝŽ")),
              QStringLiteral("ACDEEINORSTUUYZ"));
    // Only the á changes: accented letters outside the Czech alphabet, ß and the euro sign stay as
    // they are.
    EXPECT_EQ(removediacritics(QStringLiteral("Tiskárna HP Ĺ ä ö ü ß € ľ")),
              QStringLiteral("Tiskarna HP Ĺ ä ö ü ß € ľ"));
    EXPECT_EQ(removediacritics(QString()), QString());
}

TEST(Localtempfile, GivesANewTenCharacterNameInTheTemporaryFolder) {
    const QRegularExpression form(QStringLiteral("^_[A-Z0-9]{9}$"));
    QStringList seen;
    for (int i = 0; i < 50; ++i) {
        const QString path = localtempfile();
        const QFileInfo info(path);
        // Both sides are made absolute, so a trailing separator in the temporary path makes no
        // difference.
        EXPECT_EQ(info.absolutePath(), QFileInfo(QDir::tempPath()).absoluteFilePath());
        EXPECT_TRUE(form.match(info.fileName()).hasMatch()) << path.toStdString();
        // The function only gives a name; creating the file is left to the caller.
        EXPECT_FALSE(QFile::exists(path));
        EXPECT_FALSE(seen.contains(path));
        seen << path;
    }
}

TEST(DocumentFileName, KeepsANameInItsFolder) {
    struct Case {
        const char* text;
        const char* name;
    };
    // Outer spaces go and each forbidden character becomes one underscore. Dots stay within a
    // longer name, but a name of dots alone is replaced, since "." and ".." mean folders.
    const Case cases[] = {
        {" FV24001 ", "FV24001"},
        {"FV/2024/1", "FV_2024_1"},
        {"..\\..\\win", ".._.._win"},
        {"../../etc", ".._.._etc"},
        {"..", "__"},
        {".", "_"},
        {"a:b*c?d\"e<f>g|h", "a_b_c_d_e_f_g_h"},
        {"tab\there", "tab_here"},
        {"Faktura číslo 7", "Faktura číslo 7"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(documentFileName(QString::fromUtf8(c.text)), QString::fromUtf8(c.name));
    }
}

}  // namespace
}  // namespace zelvar::knih
