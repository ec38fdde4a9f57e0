// Text rules of the cloud links: the random query value, safe names of stored files, the file
// name of a download and strings read from JSON answers.
#include "knih/cloud/cloudtext.h"

#include <gtest/gtest.h>

#include <QJsonDocument>
#include <QRegularExpression>

using namespace zelvar::knih::cloud;

// Runs the text helpers of the cloud links on fixed inputs. The two name helpers are table-driven
// and share one row type, while the random value and the JSON reading have plain tests. The
// PrintTo overloads stand in the global namespace beside QString and NameCase, so GoogleTest finds
// them by argument-dependent lookup and a failure shows readable text.
inline void PrintTo(const QString& s, std::ostream* os) { *os << '"' << s.toStdString() << '"'; }

TEST(CloudText, RandomValueIsFreshAndJoinsTheQueryRightly) {
    const QRegularExpression form(QStringLiteral("^_[A-Z0-9]{9}$"));
    const QString a = randomQueryText();
    EXPECT_TRUE(form.match(a).hasMatch()) << a.toStdString();
    // Nine places of 36 characters give about 10^14 values, so two equal results in a row mean a
    // repeating generator, not chance.
    EXPECT_NE(a, randomQueryText());
    EXPECT_TRUE(QRegularExpression(QStringLiteral("^https://x/a\\?random=_[A-Z0-9]{9}$"))
                    .match(withRandom(QStringLiteral("https://x/a")))
                    .hasMatch());
    // An address that already has a query must be extended with &, since a second question mark
    // would become part of the value of exclude.
    EXPECT_TRUE(
        QRegularExpression(QStringLiteral("^https://x/a\\?exclude=false&random=_[A-Z0-9]{9}$"))
            .match(withRandom(QStringLiteral("https://x/a?exclude=false")))
            .hasMatch());
}

struct NameCase {
    const char* input;
    const char* expected;
};
inline void PrintTo(const NameCase& c, std::ostream* os) { *os << c.input; }

class SafePathComponent : public ::testing::TestWithParam<NameCase> {};

TEST_P(SafePathComponent, KeepsOnlyCharactersThatCannotLeaveTheFolder) {
    EXPECT_EQ(safePathComponent(QString::fromUtf8(GetParam().input)),
              QString::fromUtf8(GetParam().expected));
}

// Forbidden characters are dropped, not replaced: "A/B:" becomes "AB". Dots may stay inside a
// name, but a name of nothing but dots and blanks becomes empty. Not every letter passes: Č and Ď
// stay, ü goes.
INSTANTIATE_TEST_SUITE_P(
    Names, SafePathComponent,
    ::testing::Values(NameCase{"Zelvar s.r.o.", "Zelvar s.r.o."},
                      NameCase{"Firma A/B: Čížek, Ďáblice", "Firma AB Čížek, Ďáblice"},
                      NameCase{"..\\..\\zelvar", "....zelvar"}, NameCase{"..", ""},
                      NameCase{" . ", ""}, NameCase{"\"faktura 1.pdf\"", "faktura 1.pdf"},
                      NameCase{"Müller<>|*?", "Mller"}));

class ContentDisposition : public ::testing::TestWithParam<NameCase> {};

TEST_P(ContentDisposition, NameUpToTheSemicolonAndOnlyItsLastPart) {
    EXPECT_EQ(contentDispositionFileName(QByteArray(GetParam().input)),
              QString::fromUtf8(GetParam().expected));
}

// The name counts only when a semicolon closes it, so "filename=faktura.pdf" at the end of the
// header gives an empty result. Both slash and backslash separate path parts.
INSTANTIATE_TEST_SUITE_P(
    Headers, ContentDisposition,
    ::testing::Values(NameCase{"attachment; filename=\"faktura 7.pdf\"; size=10", "faktura 7.pdf"},
                      NameCase{"attachment; filename=..\\..\\zelvar; x=1", "zelvar"},
                      NameCase{"attachment; filename=/etc/passwd;", "passwd"},
                      NameCase{"attachment; filename=faktura.pdf", ""},
                      NameCase{"attachment; filename=..;", ""}, NameCase{"inline", ""}));

TEST(CloudText, JsonStringsAtAnyDepthInArrayOrder) {
    const auto doc = parseJson(
        R"([{"name":"a","value":"první"},{"value":12},{"inner":{"value":"druhá"}},{"Value":"x"}])");
    // The number 12 under the same key is skipped, not turned into text. The third argument makes
    // the key match in any letter case, which adds "x" from "Value".
    EXPECT_EQ(jsonStrings(doc, QStringLiteral("value")), (QStringList{"první", "druhá"}));
    EXPECT_EQ(jsonStrings(doc, QStringLiteral("value"), true),
              (QStringList{"první", "druhá", "x"}));
    EXPECT_TRUE(parseJson("\"access_token\":\"x\"").isNull());
    EXPECT_TRUE(parseJson("").isNull());
}
