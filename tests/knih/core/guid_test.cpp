/*
 * Checks the shape and distinctness of generated GUIDs and the strictness of the text check that
 * recognises them. Generated text must satisfy both an independent pattern and isGuidText, so the
 * two functions have to agree.
 */
#include "knih/core/guid.h"

#include <gtest/gtest.h>

#include <QRegularExpression>
#include <QSet>

#include "printers.h"

namespace zelvar::knih {
namespace {

TEST(Guid, IsUpperCaseRandomUuidText) {
    // Version 4 (random) and the RFC 4122 variant.
    const QRegularExpression form(
        QStringLiteral("^[0-9A-F]{8}-[0-9A-F]{4}-4[0-9A-F]{3}-[89AB][0-9A-F]{3}-[0-9A-F]{12}$"));
    // A repeated GUID would leave the set smaller than the number of rounds.
    QSet<QString> seen;
    for (int i = 0; i < 2000; ++i) {
        const QString g = generateGuid();
        ASSERT_TRUE(form.match(g).hasMatch()) << g.toStdString();
        ASSERT_TRUE(isGuidText(g));
        seen.insert(g);
    }
    EXPECT_EQ(seen.size(), 2000);
}

TEST(Guid, RecognisesGuidText) {
    struct Case {
        const char* text;
        bool valid;
    };
    // Lower case is accepted although the generator writes upper case. Braces, absent hyphens, a
    // wrong length and non-hexadecimal letters are refused.
    const Case cases[] = {
        {"3F2504E0-4F89-41D3-9A0C-0305E82C3301", true},
        {"3f2504e0-4f89-41d3-9a0c-0305e82c3301", true},
        {"{3F2504E0-4F89-41D3-9A0C-0305E82C3301}", false},
        {"3F2504E04F8941D39A0C0305E82C3301", false},
        {"3F2504E0-4F89-41D3-9A0C-0305E82C330", false},
        {"3F2504E0-4F89-41D3-9A0C-0305E82C33011", false},
        {"3F2504E0-4F89-41D3-9A0C+0305E82C3301", false},
        {"3G2504E0-4F89-41D3-9A0C-0305E82C3301", false},
        {"", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(isGuidText(QString::fromUtf8(c.text)), c.valid);
    }
}

}  // namespace
}  // namespace zelvar::knih
