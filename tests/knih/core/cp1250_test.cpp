/*
 * Checks the conversion between QString and Windows-1250 bytes in both directions. Single letters
 * are compared against fixed byte values, so an error that cancels out in a round trip still
 * shows. Whole texts and the full byte range are then sent through both functions, and the last
 * test covers characters that have no byte in the code page.
 */
#include "knih/core/cp1250.h"

#include <gtest/gtest.h>

#include "printers.h"

namespace zelvar::knih {
namespace {

TEST(Cp1250, EncodesCzechAndSlovakLettersToTheirBytes) {
    struct Case {
        const char* letter;
        unsigned char byte;
    };
    const Case cases[] = {
        {"ř", 0xF8}, {"Ř", 0xD8}, {"š", 0x9A}, {"Š", 0x8A},      {"ž", 0x9E}, {"Ž", 0x8E},
        {"ť", 0x9D}, {"Ť", 0x8D}, {"č", 0xE8}, {"Č", 0xC8},      {"ě", 0xEC}, {"Ě", 0xCC},
        {"ď", 0xEF}, {"Ď", 0xCF}, {"ň", 0xF2}, {"Ň", 0xD2},      {"ů", 0xF9}, {"Ů", 0xD9},
        {"á", 0xE1}, {"é", 0xE9}, {"í", 0xED}, {"ó", 0xF3},      {"ú", 0xFA}, {"ý", 0xFD},
        {"Á", 0xC1}, {"É", 0xC9}, {"Í", 0xCD}, {"Ó", 0xD3},      {"Ú", 0xDA}, {"Ý", 0xDD},
        {"ľ", 0xBE}, {"Ľ", 0xBC}, {"ĺ", 0xE5}, {"Ĺ", 0xC5},      {"ŕ", 0xE0}, {"Ŕ", 0xC0},
        {"ô", 0xF4}, {"Ô", 0xD4}, {"ä", 0xE4}, {"Ä", 0xC4},      {"€", 0x80}, {"„", 0x84},
        {"“", 0x93}, {"–", 0x96}, {"§", 0xA7}, {"\u00A0", 0xA0},
    };
    // The trace names the letter in a failure, since the loop reports the same source line for all
    // the cases.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.letter);
        const QString letter = QString::fromUtf8(c.letter);
        // The cast to char keeps the bit pattern even where plain char is signed: 0xF8 may become
        // -8 but is still the same byte.
        EXPECT_EQ(toCp1250(letter), QByteArray(1, char(c.byte)));
        EXPECT_EQ(fromCp1250(QByteArray(1, char(c.byte))), letter);
    }
}

TEST(Cp1250, RoundTripsCzechText) {
    const QString text = QString::fromUtf8("Příliš žluťoučký kůň úpěl ďábelské ódy");
    const QByteArray bytes = toCp1250(text);
    // The sizes agree because each letter here is one precomposed UTF-16 unit and becomes one
    // byte.
    EXPECT_EQ(bytes.size(), text.size());
    EXPECT_EQ(bytes.toHex(' '),
              "50 f8 ed 6c 69 9a 20 9e 6c 75 9d 6f 75 e8 6b fd 20 6b f9 f2 20 fa 70 ec 6c 20 ef e1 "
              "62 65 6c 73 6b e9 20 f3 64 79");
    EXPECT_EQ(fromCp1250(bytes), text);
    const QString alphabet = QString::fromUtf8(
        "aábcčdďeéěfghiíjklĺľmnňoóôpqrŕřsštťuúůvwxyýzž"
        "AÁBCČDĎEÉĚFGHIÍJKLĹĽMNŇOÓÔPQRŔŘSŠTŤUÚŮVWXYÝZŽäÄ0123456789");
    EXPECT_EQ(fromCp1250(toCp1250(alphabet)), alphabet);
}

TEST(Cp1250, EveryDefinedByteRoundTrips) {
    for (int b = 0; b < 256; ++b) {
        const QByteArray one(1, char(b));
        const QString decoded = fromCp1250(one);
        ASSERT_EQ(decoded.size(), 1);
        // These five bytes have no character assigned, so they decode to U+FFFD and cannot be
        // encoded back to the byte they came from.
        if (b == 0x81 || b == 0x83 || b == 0x88 || b == 0x90 || b == 0x98) {
            EXPECT_EQ(decoded[0], QChar(QChar::ReplacementCharacter)) << b;
        } else {
            EXPECT_EQ(toCp1250(decoded), one) << b;
        }
    }
}

TEST(Cp1250, CharactersTheCodePageLacksBecomeQuestionMarks) {
    EXPECT_EQ(toCp1250(QString::fromUtf8("Müller")), QByteArray("M\xFCller"));
    // The literal is split because a hex escape takes in all the hex digits that follow: "\xF3d"
    // would be read as one escape, 0xF3D.
    EXPECT_EQ(toCp1250(QString::fromUtf8("Łódź")), QByteArray("\xA3\xF3"
                                                              "d\x9F"));
    EXPECT_EQ(toCp1250(QString::fromUtf8("Ægir ñ 日本")), QByteArray("?gir ? ??"));
    // A character outside the basic plane is one "?", not two.
    EXPECT_EQ(toCp1250(QString::fromUtf8("a😀b")), QByteArray("a?b"));
    EXPECT_EQ(toCp1250(QString()), QByteArray());
}

}  // namespace
}  // namespace zelvar::knih
