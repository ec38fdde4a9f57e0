/*
 * Makes names for files and plain text from Czech text; the functions are independent and keep no
 * state between calls.
 */
#include "knih/docxml/helpers.h"

#include <sodium.h>

#include <QDir>
#include <QFileInfo>

namespace zelvar::knih {

QString localtempfile() {
    static const char kAlphabet[] = "0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZ";
    // If libsodium cannot start, the result is an empty path, which callers have to check.
    if (sodium_init() < 0) return {};
    const QDir temp(QDir::tempPath());
    for (;;) {
        QString name = QStringLiteral("_");
        for (int i = 0; i < 9; ++i)
            name += QLatin1Char(kAlphabet[randombytes_uniform(sizeof(kAlphabet) - 1)]);
        const QString path = temp.filePath(name);
        // Callers add their own extension, so a taken stem with any extension counts.
        if (!QFileInfo::exists(path) && temp.entryList({name + QStringLiteral(".*")}).isEmpty())
            return path;
    }
}

QString removediacritics(const QString& text) {
    static const QString kFrom = QStringLiteral("áčďěéíňóřšťúůýžÁČĎĚÉÍŇÓŘŠŤÚŮÝŽ");
    // Both strings must stay aligned: "ř" at index 8 maps to "r" at index 8.
    static const QString kTo = QStringLiteral("acdeeinorstuuyzACDEEINORSTUUYZ");
    QString out = text;
    for (QChar& c : out) {
        const qsizetype i = kFrom.indexOf(c);
        if (i >= 0) c = kTo.at(i);
    }
    return out;
}

QString documentFileName(const QString& text) {
    QString out = text.trimmed();
    for (QChar& c : out) {
        const char16_t u = c.unicode();
        if (u < 0x20 || u == 0x7F || QStringView(u"/\\<>:\"|?*").contains(c)) c = u'_';
    }
    // The trim above comes first, so " .. " also ends as "__".
    if (out == QLatin1String(".") || out == QLatin1String("..")) out.fill(u'_');
    return out;
}

}  // namespace zelvar::knih
