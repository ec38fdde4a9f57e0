// Input masks of text boxes. Mask characters: 9 a digit, # a digit, blank or sign, X any
// character, ! any character turned to upper case, A a letter, N a letter or digit; in a number
// mask "." marks the decimal point and "," groups thousands; every other character is a
// literal that stands in its place ("99%", "!!!9999999", "9999999999.99"). A mask also sets the
// width of the box.
#pragma once

#include <QString>
#include <optional>

namespace zelvar::knih {

// Characters a text box without a mask takes.
inline constexpr int kTextBoxDefaultLength = 11;

bool isMaskPlaceholder(QChar maskChar);

// The text typed into a box with a text mask as the box keeps it: one character per mask
// position, each fitting its position, literal positions holding their literal (put in when
// the user types past them), "!" positions in upper case. Nullopt when the text does not fit.
std::optional<QString> applyTextMask(const QString& mask, const QString& typed);

// The digit positions of a number mask before and after the decimal point.
struct NumberMask {
    int integerDigits = 0;
    int decimals = 0;
};
// Nullopt for an empty mask or one without a digit position.
std::optional<NumberMask> numberMask(const QString& mask);

// Whether the text being typed can still become a number that fits the mask (any number when
// there is no mask): an optional minus, digits grouped by blanks, one decimal comma or point.
bool numberTextFits(const QString& typed, const std::optional<NumberMask>& mask);

// The text of a date being typed: digits and dots, at most ten characters.
bool dateTextFits(const QString& typed);

// Width of a box with the mask: (length × 6 + 15) × the zoom factor, in pixels.
int maskedBoxWidth(const QString& mask, double zoom);

}  // namespace zelvar::knih
