/*
 * Checks typed text against a box's mask and derives the box width from it. Text masks go through
 * applyTextMask, which also rewrites the text; the number and date checks only accept or refuse.
 * No state is kept between calls, so each check needs the whole text typed so far.
 */
#include "knih/controls/logic/inputmask.h"

#include <cmath>

namespace zelvar::knih {

namespace {

bool fits(QChar maskChar, QChar c) {
    switch (maskChar.unicode()) {
        case '9':
            return c.isDigit();
        case '#':
            return c.isDigit() || c == u' ' || c == u'+' || c == u'-';
        // Both take every character; the upper case for `!` is applied in applyTextMask.
        case 'X':
        case '!':
            return true;
        case 'A':
            return c.isLetter();
        case 'N':
            return c.isLetterOrNumber();
        default:
            return false;
    }
}

bool isGroupBlank(QChar c) { return c == u' ' || c == QChar(0x00A0); }

}  // namespace

bool isMaskPlaceholder(QChar m) {
    return m == u'9' || m == u'#' || m == u'X' || m == u'!' || m == u'A' || m == u'N';
}

// With mask "99-99" both "1234" and "12-34" give "12-34". Typing "12" gives just "12", as a
// literal is added only when a further character arrives.
std::optional<QString> applyTextMask(const QString& mask, const QString& typed) {
    QString out;
    qsizetype j = 0;
    for (const QChar c : typed) {
        // Literal positions before the next placeholder: the typed literal itself is taken,
        // otherwise the literal is put in and the character goes to the next placeholder.
        bool taken = false;
        while (j < mask.size() && !isMaskPlaceholder(mask.at(j))) {
            out += mask.at(j++);
            if (c == out.back()) {
                taken = true;
                break;
            }
        }
        if (taken) continue;
        // The size test must come first, since mask.at may not be called past the end. One
        // character too many refuses the whole text.
        if (j >= mask.size() || !fits(mask.at(j), c)) return std::nullopt;
        out += mask.at(j) == u'!' ? c.toUpper() : c;
        ++j;
    }
    return out;
}

std::optional<NumberMask> numberMask(const QString& mask) {
    NumberMask m;
    bool afterPoint = false;
    for (const QChar c : mask) {
        // "9,999.99" gives 4 integer digits and 2 decimals; the comma counts for nothing.
        if (c == u'.') {
            afterPoint = true;
        } else if (c == u'9' || c == u'#') {
            (afterPoint ? m.decimals : m.integerDigits)++;
        }
    }
    if (m.integerDigits + m.decimals == 0) return std::nullopt;
    return m;
}

bool numberTextFits(const QString& typed, const std::optional<NumberMask>& mask) {
    int whole = 0;
    int places = 0;
    bool separator = false;
    for (qsizetype i = 0; i < typed.size(); ++i) {
        const QChar c = typed.at(i);
        if (c == u'-') {
            // The minus may stand only once and before the first digit or separator; blanks may
            // precede it.
            if (whole > 0 || separator || typed.left(i).contains(u'-')) return false;
            continue;
        }
        if (isGroupBlank(c)) {
            if (separator) return false;
            continue;
        }
        if (c == u',' || c == u'.') {
            // A mask without decimals refuses the separator itself, so "5," does not fit "999".
            if (separator || (mask && mask->decimals == 0)) return false;
            separator = true;
            continue;
        }
        if (!c.isDigit()) return false;
        (separator ? places : whole)++;
    }
    // Leading zeros count towards these limits too.
    if (!mask) return whole <= 15 && places <= 18;
    return whole <= mask->integerDigits && places <= mask->decimals;
}

bool dateTextFits(const QString& typed) {
    // Only length and characters are checked, so "99.99.9999" passes here.
    if (typed.size() > 10) return false;
    for (const QChar c : typed)
        if (!c.isDigit() && c != u'.') return false;
    return true;
}

int maskedBoxWidth(const QString& mask, double zoom) {
    // Mask "99%" at zoom 1.5 gives (3 * 6 + 15) * 1.5 = 49.5, rounded to 50.
    return static_cast<int>(std::lround((mask.size() * 6 + 15) * zoom));
}

}  // namespace zelvar::knih
