/*
 * Checks the rules that dialogs use before they are shown: the value an input box starts with, how
 * far its window grows, the date kind and date a report opens with, and the caption and size of a
 * memo window. The functions are called directly with plain values and share no state.
 */
#include "knih/controls/logic/dialogrules.h"

#include <gtest/gtest.h>

#include "../printers.h"

namespace zelvar::knih {
namespace {

TEST(InputInitialValueTest, KeepsTheTypeOfTheValue) {
    struct Case {
        Value given;
        Value box;
    } cases[] = {
        {QStringLiteral("FV"), QStringLiteral("FV")},
        {QString(), QString()},
        {Decimal(0), Decimal(0)},
        {Date(), Date()},
        {Date(2024, 2, 1), Date(2024, 2, 1)},
        {false, QString()},
        {Value{}, QString()},
    };
    // An empty date stays a date and zero stays a number, because the box works in the type it is
    // given; a logical or missing value becomes empty text.
    for (const Case& c : cases) EXPECT_EQ(inputInitialValue(c.given), c.box);
}

TEST(InputGrowthTest, WindowByBothButtonsByHalfBoxByTheLabel) {
    // The window grows by both amounts, 40 + 294 = 334, the buttons move by half of that, 167, and
    // the box follows the first amount alone.
    const InputGrowth g = inputGrowth(40, 294);
    EXPECT_EQ(g.window, 334);
    EXPECT_EQ(g.buttons, 167);
    EXPECT_EQ(g.box, 40);
    EXPECT_EQ(inputGrowth(0, -48).window, -48);  // a short mask narrows the box
}

TEST(ReportDateTest, KindsAndOpeningDate) {
    EXPECT_EQ(reportDateKinds(),
              (QStringList{QStringLiteral("Datum vystavení"), QStringLiteral("Datum zaúčtování"),
                           QStringLiteral("Datum UZP")}));
    EXPECT_EQ(reportDateKind(Decimal(3)), 3);
    // Only a known kind is kept: 4 lies past the three kinds, so it falls back to the first, as a
    // missing value does.
    EXPECT_EQ(reportDateKind(Decimal(4)), 1);
    EXPECT_EQ(reportDateKind(Value{}), 1);
    const Date today(2024, 1, 15);
    EXPECT_EQ(reportDateAtOpening(Date(2023, 12, 31), today), Date(2023, 12, 31));
    EXPECT_EQ(reportDateAtOpening(Date(), today), today);
    EXPECT_EQ(reportDateAtOpening(false, today), today);
}

TEST(SsmemoTest, CaptionAndLargeWindow) {
    EXPECT_EQ(ssmemoCaption(QString()), QStringLiteral("Text - poznámka"));
    EXPECT_EQ(ssmemoCaption(QStringLiteral("Text - záhlaví")), QStringLiteral("Text - záhlaví"));
    EXPECT_TRUE(ssmemoLarge(QStringLiteral("GDPR (k informaci)")));
    EXPECT_FALSE(ssmemoLarge(QStringLiteral("Text - poznámka")));
}

}  // namespace
}  // namespace zelvar::knih
