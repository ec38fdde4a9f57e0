/*
 * Checks the sums that enlarge windows: which windows are left alone, which factor a window gets
 * from its font size, and how pixel sizes and font sizes follow from that factor. Pixel results
 * are whole numbers, while font sizes keep their fraction.
 */
#include "knih/ui/logic/zoom.h"

#include <gtest/gtest.h>

#include "../printers.h"

namespace zelvar::knih {
namespace {

struct FactorCase {
    double factor;
    double fontSize;
    double expected;
};

class ZoomFactorTest : public ::testing::TestWithParam<FactorCase> {};

// At font size 9 the factor is multiplied by 0.89, so 1.2 becomes 1.068 and 1.5 becomes 1.335;
// sizes 8 and 10 keep it whole. The tolerance is there because such products are not exact in
// binary.
TEST_P(ZoomFactorTest, WindowsAtFontNineGrowLess) {
    const FactorCase& c = GetParam();
    EXPECT_NEAR(zoomFactorForWindow(c.factor, c.fontSize), c.expected, 1e-12);
}

INSTANTIATE_TEST_SUITE_P(Cases, ZoomFactorTest,
                         ::testing::Values(FactorCase{1.2, 9, 1.068}, FactorCase{1.2, 8, 1.2},
                                           FactorCase{1.5, 9, 1.335}, FactorCase{1.2, 10, 1.2}));

// Names match whole and in any case, so zelvarparx is still zoomed. A picture is excluded whatever
// its window is called.
TEST(ZoomTest, MainWindowItsSettingsCustomerDisplayAndPicturesKeepTheirSize) {
    struct Case {
        const char* name;
        bool picture;
        bool excluded;
    } cases[] = {
        {"zelvar", false, true}, {"ZELVARPAR", false, true}, {"sklmprodejdisplej", false, true},
        {"faktury", true, true}, {"faktury", false, false},  {"zelvarparx", false, false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(zoomExcluded(QString::fromLatin1(c.name), c.picture), c.excluded) << c.name;
}

// The deduction counts from factor 1: 400 × 1.2 - 20 × 0.2 = 476, and at 1.0 nothing is taken off.
TEST(ZoomTest, PageFrameLosesTwentyPixelsPerUnitOfFactor) {
    EXPECT_EQ(zoomPageFrameHeight(400, 1.2), 476);
    EXPECT_EQ(zoomPageFrameHeight(400, 1.0), 400);
    EXPECT_EQ(zoomPageFrameHeight(400, 1.068), 426);  // 427.2 - 1.36
    EXPECT_EQ(zoomPageFrameHeight(300, 2.0), 580);
}

TEST(ZoomTest, PixelsRoundToNearest) {
    EXPECT_EQ(zoomPixels(500, 1.068), 534);
    EXPECT_EQ(zoomPixels(300, 1.068), 320);  // 320.4
    EXPECT_EQ(zoomPixels(25, 1.1), 28);      // 27.5 rounds up
    EXPECT_DOUBLE_EQ(zoomFontSize(8, 1.2), 9.6);
}

}  // namespace
}  // namespace zelvar::knih
