/*
 * Checks the masks that limit what can be typed, and the box width worked out from a mask. Text
 * masks are applied to the whole typed text and give back either the text to keep or nothing.
 * Number masks are first parsed into digit counts, and the text being typed is then held against
 * those counts. Date texts have a check of their own without a mask.
 */
#include "knih/controls/logic/inputmask.h"

#include <gtest/gtest.h>

#include "../printers.h"

namespace zelvar::knih {
namespace {

TEST(TextMaskTest, EachPositionTakesWhatItAllows) {
    struct Case {
        const char* mask;
        const char* typed;
        std::optional<QString> kept;
    } cases[] = {
        {"!!!9999999", "fvx 123456", std::nullopt},  // a blank is no digit
        {"!!!9999999", "fvx1234567", QStringLiteral("FVX1234567")},
        {"!!!9999999", "fvx12345678", std::nullopt},  // one character too many
        {"!!!9999999", "fvxa", std::nullopt},
        {"99.99.9999", "0102", QStringLiteral("01.02")},  // the literal is put in
        {"99.99.9999", "01.02.2024", QStringLiteral("01.02.2024")},
        {"AAN", "ab7", QStringLiteral("ab7")},
        {"AAN", "a7", std::nullopt},
        {"###", "-1 ", QStringLiteral("-1 ")},
        {"XX", "ž%", QStringLiteral("ž%")},
        {"XX", "", QString()},
    };
    // No result means the text is refused, which differs from the empty text that an empty input
    // gives. In the table, ! turns fvx into FVX, N accepts the 7 that A refuses, and 0102 gains
    // its dot to become 01.02.
    for (const Case& c : cases)
        EXPECT_EQ(applyTextMask(QString::fromUtf8(c.mask), QString::fromUtf8(c.typed)), c.kept)
            << c.mask << " / " << c.typed;
}

TEST(TextMaskTest, SixtyXTakeSixtyCharacters) {
    const QString mask(60, u'X');
    EXPECT_TRUE(applyTextMask(mask, QString(60, u'a')));
    EXPECT_FALSE(applyTextMask(mask, QString(61, u'a')));
}

TEST(NumberMaskTest, DigitsBeforeAndAfterThePoint) {
    struct Case {
        const char* mask;
        int whole, places;
    } cases[] = {{"9999999999.99", 10, 2}, {"99%", 2, 0}, {"999 999,99", 8, 0}, {"#.###", 1, 3}};
    // Only a point separates the decimals in a mask. In "999 999,99" the blank and the comma count
    // for nothing, which leaves 3 + 3 + 2 = 8 whole digits and no decimals.
    for (const Case& c : cases) {
        const auto m = numberMask(QString::fromLatin1(c.mask));
        ASSERT_TRUE(m) << c.mask;
        EXPECT_EQ(m->integerDigits, c.whole) << c.mask;
        EXPECT_EQ(m->decimals, c.places) << c.mask;
    }
    // A mask without digit positions is no number mask.
    EXPECT_FALSE(numberMask(QString()));
    EXPECT_FALSE(numberMask(QStringLiteral("XXX")));
}

TEST(NumberMaskTest, TextBeingTypedFitsTheMask) {
    // The check runs on unfinished input, so an empty text and a lone minus must pass. The typed
    // text may use comma or point and blanks between digits: "1,234" fails because it has three
    // decimals where the mask has two, not because of the comma. Without a mask no digit limit
    // applies.
    const auto amount = numberMask(QStringLiteral("9999999999.99"));
    const auto percent = numberMask(QStringLiteral("99%"));
    struct Case {
        std::optional<NumberMask> mask;
        const char* typed;
        bool fits;
    } cases[] = {
        {amount, "", true},
        {amount, "-", true},
        {amount, "1234,5", true},
        {amount, "1 234.56", true},
        {amount, "1,234", false},
        {amount, "1,2,3", false},
        {amount, "12345678901", false},
        {amount, "12a", false},
        {amount, "1-", false},
        {percent, "15", true},
        {percent, "150", false},
        {percent, "1,5", false},
        {std::nullopt, "123456789012,5", true},
    };
    for (const Case& c : cases)
        EXPECT_EQ(numberTextFits(QString::fromLatin1(c.typed), c.mask), c.fits) << c.typed;
}

TEST(DateTextTest, DigitsAndDots) {
    EXPECT_TRUE(dateTextFits(QStringLiteral("15.01.2024")));
    EXPECT_TRUE(dateTextFits(QString()));
    // Digits and dots alone are not enough: this text is one character longer than a full date.
    EXPECT_FALSE(dateTextFits(QStringLiteral("15.01.20245")));
    EXPECT_FALSE(dateTextFits(QStringLiteral("15/01")));
}

TEST(MaskedBoxWidthTest, SixPixelsACharacterPlusFifteenTimesTheZoom) {
    EXPECT_EQ(maskedBoxWidth(QString(60, u'X'), 1.0), 375);
    EXPECT_EQ(maskedBoxWidth(QStringLiteral("99%"), 1.0), 33);
    // The zoom applies to the whole sum: (3 * 6 + 15) * 1.5 = 49.5, which rounds up to 50.
    EXPECT_EQ(maskedBoxWidth(QStringLiteral("99%"), 1.5), 50);  // 49.5 rounded
}

}  // namespace
}  // namespace zelvar::knih
