/*
 * Keeps the characters of a name that pass a fixed list, and cuts trailing blanks from a text.
 */
#include "knih/core/text.h"

namespace zelvar::knih {

namespace {

const QString& czechLetters() {
    static const QString letters = QStringLiteral("áčďéěíňóřšťúůýžÁČĎÉĚÍŇÓŘŠŤÚŮÝŽ");
    return letters;
}

bool allowed(QChar c) {
    const char16_t u = c.unicode();
    if ((u >= 'a' && u <= 'z') || (u >= 'A' && u <= 'Z') || (u >= '0' && u <= '9')) return true;
    if (u == ' ' || u == '.' || u == '_' || u == '-') return true;
    return czechLetters().contains(c);
}

}  // namespace

QString validfilename(const QString& name) {
    // Composed form first, so that a letter written as base + accent counts as that letter.
    const QString composed = name.normalized(QString::NormalizationForm_C);
    QString out;
    out.reserve(composed.size());
    for (QChar c : composed)
        if (allowed(c)) out += c;
    return out;
}

QString rtrimmed(const QString& text) {
    qsizetype n = text.size();
    while (n > 0 && text.at(n - 1) == QLatin1Char(' ')) --n;
    // A text without padding is returned as it is; "ab  " stops n at 2 and gives "ab", and a text
    // of blanks alone gives an empty one.
    return n == text.size() ? text : text.left(n);
}

}  // namespace zelvar::knih
