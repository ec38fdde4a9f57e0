/*
 * Checks that the company register lists by number, finds companies and supplies the first one
 * when it is empty. Rows pass through the database between separate objects, so what is compared
 * is what was stored.
 */
#include "fixture.h"

namespace zelvar::testing {
namespace {

using admin::CompanyRegister;

TEST_F(CompaniesTest, RegisterListsByNumberAndFindsTheCurrentCompany) {
    firmy({{5, QStringLiteral("Pět")}, {1, QStringLiteral("Jedna")}, {3, QStringLiteral("Tři")}});
    appState().gs_firma = QStringLiteral("3");
    CompanyRegister reg;
    const auto rows = reg.companies();
    ASSERT_EQ(rows.size(), 3u);
    EXPECT_EQ(rows[0].cislo, 1);
    EXPECT_EQ(rows[2].cislo, 5);
    ASSERT_TRUE(reg.current());
    EXPECT_EQ(reg.current()->nazev, QStringLiteral("Tři"));
    EXPECT_FALSE(reg.find(4));
}

TEST_F(CompaniesTest, EmptyRegisterGetsCompanyOneOnce) {
    CompanyRegister reg;
    auto added = reg.ensureFirstCompany();
    ASSERT_TRUE(added);
    EXPECT_TRUE(added.value());
    // The first call reports true for a row added; the second finds it and must report false,
    // leaving one row.
    EXPECT_FALSE(reg.ensureFirstCompany().value());
    const auto rows = stored();
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_EQ(rows[0].cislo, 1);
    EXPECT_EQ(rows[0].nazev, QStringLiteral("ZELVAR"));
    EXPECT_EQ(rows[0].typuc, QStringLiteral("J"));
    EXPECT_EQ(rows[0].guid.size(), 36);
}

}  // namespace
}  // namespace zelvar::testing
