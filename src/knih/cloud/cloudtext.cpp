/*
 * Builds and filters the short strings the cloud calls need and collects strings from JSON
 * answers. No state is kept between calls apart from constant character lists. A name found in a
 * download header ends in the same character filter that callers can use for any path part, and a
 * null value from parseJson can go straight into jsonStrings, which then gives an empty list.
 */
#include "knih/cloud/cloudtext.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRandomGenerator>

namespace zelvar::knih::cloud {

QString randomQueryText() {
    static const char kChars[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";
    QString out = QStringLiteral("_");
    // sizeof also counts the terminating zero, hence the minus one; bounded() excludes its limit,
    // so the index runs from 0 to 35.
    for (int i = 0; i < 9; ++i)
        out += QLatin1Char(kChars[QRandomGenerator::global()->bounded(int(sizeof kChars - 1))]);
    return out;
}

QString withRandom(const QString& url) {
    return url + (url.contains(QLatin1Char('?')) ? QLatin1Char('&') : QLatin1Char('?')) +
           QStringLiteral("random=") + randomQueryText();
}

QString safePathComponent(const QString& name) {
    static const QString kLetters = QStringLiteral(
        "aábcčdďeěéfghiíjklmnňoópqrřsštťuúůvwxyýzž"
        "AÁBCČDĎEĚÉFGHIÍJKLMNŇOÓPQRŘSŠTŤUÚŮVWXYÝZŽ");
    QString out;
    for (const QChar ch : name) {
        if (ch == QLatin1Char(' ') || ch == QLatin1Char('.') || ch == QLatin1Char(',') ||
            ch == QLatin1Char('_') || ch == QLatin1Char('-') ||
            (ch >= QLatin1Char('0') && ch <= QLatin1Char('9')) || kLetters.contains(ch))
            out += ch;
    }
    // Trimming follows the filter because dropped characters can leave blanks at the ends, and
    // precedes the dots test so that " .. " is seen as ".." and becomes empty.
    out = out.trimmed();
    bool dotsOnly = true;
    for (const QChar ch : out) dotsOnly = dotsOnly && ch == QLatin1Char('.');
    return dotsOnly ? QString() : out;
}

QString contentDispositionFileName(const QByteArray& header) {
    const QString text = QString::fromUtf8(header);
    const qsizetype at = text.indexOf(QStringLiteral("filename="), 0, Qt::CaseInsensitive);
    if (at < 0) return {};
    const qsizetype start = at + 9;
    const qsizetype end = text.indexOf(QLatin1Char(';'), start);
    if (end < 0) return {};
    QString name = text.mid(start, end - start).trimmed();
    name.remove(QLatin1Char('"'));
    // The folders are cut off before the filter runs, since the filter would drop only the slashes
    // and turn "a/b.pdf" into "ab.pdf". Whichever slash comes last decides; with neither, both
    // searches give -1 and the name stays whole.
    const qsizetype slash =
        std::max(name.lastIndexOf(QLatin1Char('/')), name.lastIndexOf(QLatin1Char('\\')));
    if (slash >= 0) name = name.mid(slash + 1);
    return safePathComponent(name);
}

namespace {

void collect(const QJsonValue& value, const QString& key, bool anyCase, QStringList& out) {
    if (value.isArray()) {
        for (const QJsonValue& v : value.toArray()) collect(v, key, anyCase, out);
    } else if (value.isObject()) {
        const QJsonObject o = value.toObject();
        for (auto it = o.begin(); it != o.end(); ++it) {
            const bool match =
                anyCase ? it.key().compare(key, Qt::CaseInsensitive) == 0 : it.key() == key;
            // A matching key with a non-string value is still searched inside: {"id":{"id":"7"}}
            // gives "7", while {"id":7} gives nothing.
            if (match && it.value().isString())
                out << it.value().toString();
            else
                collect(it.value(), key, anyCase, out);
        }
    }
}

}  // namespace

QStringList jsonStrings(const QJsonValue& value, const QString& key, bool anyCase) {
    QStringList out;
    collect(value, key, anyCase, out);
    return out;
}

QJsonValue parseJson(const QByteArray& body) {
    QJsonParseError error;
    const QJsonDocument doc = QJsonDocument::fromJson(body, &error);
    if (error.error != QJsonParseError::NoError) return QJsonValue();
    if (doc.isArray()) return doc.array();
    if (doc.isObject()) return doc.object();
    return QJsonValue();
}

}  // namespace zelvar::knih::cloud
