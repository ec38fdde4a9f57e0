/*
 * Stateless conversions between program values and the text or byte forms used in XML, URLs, JSON
 * and files. Unusable input is answered with an empty text, zero or false, or is passed through as
 * far as possible; no function reports an error. The two URL encoders share percentEncoded and
 * differ only in the characters they keep, while getxmlvari relies on decodeEntities for its
 * result. Windows-1250 is the byte form behind both the percent codes and the Central European
 * branch of the JSON decoder.
 */
#include "knih/services/texthelpers.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QRegularExpression>
#include <pugixml.hpp>
#include <sstream>

#include "knih/core/cp1250.h"

namespace zelvar::knih {

namespace {

// Allows ASCII names only, a narrower set than XML itself. The check matters because pugixml
// escapes attribute values but writes names as given.
bool isXmlName(const QString& name) {
    static const QRegularExpression re(QStringLiteral("^[A-Za-z_][A-Za-z0-9._:-]*$"));
    return re.match(name).hasMatch();
}

QString percentEncoded(const QString& text, bool (*keep)(char16_t)) {
    QString out;
    for (const QChar ch : text) {
        if (keep(ch.unicode())) {
            out += ch;
            continue;
        }
        // The cast to unsigned char keeps bytes above 7F from turning negative where char is
        // signed: "č" is the byte E8 and gives "%E8". In "%%1" the first percent sign is literal
        // and %1 is the placeholder.
        for (const char b : toCp1250(QString(ch)))
            out += QStringLiteral("%%1")
                       .arg(static_cast<unsigned char>(b), 2, 16, QLatin1Char('0'))
                       .toUpper();
    }
    return out;
}

QString decodeEntities(const QString& text) {
    QString out;
    out.reserve(text.size());
    for (qsizetype i = 0; i < text.size(); ++i) {
        if (text.at(i) != QLatin1Char('&')) {
            out += text.at(i);
            continue;
        }
        const qsizetype end = text.indexOf(QLatin1Char(';'), i);
        // At most nine characters may stand between "&" and ";", enough for the longest code
        // point, "&#x10FFFF;".
        if (end < 0 || end - i > 10) {
            out += text.at(i);
            continue;
        }
        const QString entity = text.mid(i + 1, end - i - 1);
        QString decoded;
        if (entity == QLatin1String("amp"))
            decoded = QStringLiteral("&");
        else if (entity == QLatin1String("quot"))
            decoded = QStringLiteral("\"");
        else if (entity == QLatin1String("apos"))
            decoded = QStringLiteral("'");
        else if (entity == QLatin1String("lt"))
            decoded = QStringLiteral("<");
        else if (entity == QLatin1String("gt"))
            decoded = QStringLiteral(">");
        else if (entity.startsWith(QLatin1Char('#'))) {
            bool ok = false;
            // Decimal and hexadecimal references are both read: "&#269;" and "&#x10D;" each give
            // "č".
            const uint code = entity.startsWith(QLatin1String("#x"), Qt::CaseInsensitive)
                                  ? entity.mid(2).toUInt(&ok, 16)
                                  : entity.mid(1).toUInt(&ok, 10);
            if (ok && code > 0 && code <= 0x10FFFF)
                decoded = QString::fromUcs4(reinterpret_cast<const char32_t*>(&code), 1);
        }
        // Only the ampersand is copied and the scan goes on right behind it, so an entity further
        // along is still found: "&x &lt;" becomes "&x <".
        if (decoded.isEmpty()) {
            out += text.at(i);
            continue;
        }
        out += decoded;
        // Continues after the semicolon, so decoded text is not decoded twice: "&amp;lt;" gives
        // "&lt;", not "<".
        i = end;
    }
    return out;
}

bool isHex(QChar c) {
    return (c >= QLatin1Char('0') && c <= QLatin1Char('9')) ||
           (c >= QLatin1Char('a') && c <= QLatin1Char('f')) ||
           (c >= QLatin1Char('A') && c <= QLatin1Char('F'));
}

}  // namespace

QString xmlvalue(const QString& name, const Value& value) {
    const QString attr = name.trimmed();
    if (!isXmlName(attr) || isEmptyValue(value)) return {};
    QString text;
    switch (typeOf(value)) {
        case ValueType::Text:
            text = std::get<QString>(value);
            text.remove(QLatin1Char('\'')).remove(QLatin1Char('"'));
            // Control characters have no place in XML 1.0, not even as references.
            text.removeIf([](QChar c) {
                return c.unicode() < 0x20 && c != QLatin1Char('\t') && c != QLatin1Char('\n') &&
                       c != QLatin1Char('\r');
            });
            text = text.trimmed();
            // A text of nothing but quotes or control characters becomes empty only here, after
            // the removals.
            if (text.isEmpty()) return {};
            break;
        case ValueType::Number:
            text = std::get<Decimal>(value).round(0).toString();
            break;
        case ValueType::Date:
            text = std::get<Date>(value).toIso();
            break;
        default:
            return {};
    }
    // pugixml writes the attribute with its value escaped for a double-quoted attribute.
    pugi::xml_document doc;
    // The element `a` is a throwaway carrier, cut off again below.
    pugi::xml_node node = doc.append_child("a");
    node.append_attribute(attr.toUtf8().constData()).set_value(text.toUtf8().constData());
    std::ostringstream out;
    node.print(out, "", pugi::format_raw);
    const QString written = QString::fromStdString(out.str());  // <a name="value"/>
    // The first blank stands before the attribute name and the last quote closes the value. In <a
    // castka="13"/> they are at 2 and 13, so the 11 characters castka="13" are taken.
    const qsizetype from = written.indexOf(QLatin1Char(' '));
    const qsizetype to = written.lastIndexOf(QLatin1Char('"'));
    if (from < 0 || to <= from) return {};
    return QLatin1Char(' ') + written.mid(from + 1, to - from);
}

QString getxmlvari(const QString& name, const QString& xml, const QString& attributes) {
    if (name.trimmed().isEmpty()) return {};
    // The start tag is searched as literal text, so `attributes` must match the whole attribute
    // list with its spacing and order; a tag with further attributes is not found.
    const QString start = QLatin1Char('<') + name.trimmed() +
                          (attributes.isEmpty() ? QString() : QLatin1Char(' ') + attributes) +
                          QLatin1Char('>');
    const QString end = QStringLiteral("</") + name.trimmed() + QLatin1Char('>');
    const qsizetype s = xml.indexOf(start, 0, Qt::CaseInsensitive);
    if (s < 0) return {};
    // The first end tag behind the start tag closes the content, even when elements of the same
    // name are nested.
    const qsizetype e = xml.indexOf(end, s + start.size(), Qt::CaseInsensitive);
    if (e < 0) return {};
    return decodeEntities(xml.mid(s + start.size(), e - s - start.size()));
}

QString scriptkonverze(const QString& text) {
    return percentEncoded(text, [](char16_t c) {
        return (c >= 48 && c <= 90) || (c >= 97 && c <= 122) || c == u'&';
    });
}

QString urlencode(const QString& text) {
    return percentEncoded(text, [](char16_t c) {
        // Slash, colon and percent sign are not kept: "a/b" gives "a%2Fb", and text already
        // encoded is encoded again, "%20" to "%2520".
        return (c >= u'0' && c <= u'9') || (c >= u'A' && c <= u'Z') || (c >= u'a' && c <= u'z') ||
               c == u'-' || c == u'_' || c == u'.' || c == u'~' || c == u'?' || c == u'&' ||
               c == u'=';
    });
}

QString dechex(int number) {
    if (number < 0 || number > 255) return {};
    return QStringLiteral("%1").arg(number, 2, 16, QLatin1Char('0'));
}

QByteArray num2dword(qint64 number) {
    // Going through unsigned types keeps the low 32 bits for negative numbers too. 258 gives the
    // bytes 02 01 00 00.
    const quint32 v = static_cast<quint32>(static_cast<quint64>(number) & 0xFFFFFFFFull);
    QByteArray out(4, '\0');
    for (int i = 0; i < 4; ++i) out[i] = static_cast<char>((v >> (8 * i)) & 0xFF);
    return out;
}

quint32 ping_buf2dword(const QByteArray& bytes) {
    if (bytes.size() < 4) return 0;
    quint32 v = 0;
    // Starts with the highest byte, at index 3, and shifts it up: 02 01 00 00 gives 258 again.
    // Bytes beyond the fourth are ignored.
    for (int i = 3; i >= 0; --i) v = (v << 8) | static_cast<unsigned char>(bytes.at(i));
    return v;
}

bool mailkontrola(const QString& address) {
    const qsizetype at = address.indexOf(QLatin1Char('@'));
    const qsizetype dot = address.lastIndexOf(QLatin1Char('.'));
    if (at < 0 || dot < 0) return false;
    const QString local = address.left(at);
    const QString extension = address.mid(dot + 1);
    const qsizetype domainLength = address.size() - local.size() - extension.size() - 2;
    if (local.isEmpty() || extension.isEmpty() || domainLength <= 0) return false;
    if (local.startsWith(QLatin1Char('.'))) return false;
    const QString domain = address.mid(at + 1, domainLength);
    // "@" is not in the set, so a second one in the domain or extension is refused.
    static const QString allowed = QStringLiteral(".!#$%&'*+/=?^_{|}~-`");
    for (const QString& part : {local, domain, extension})
        for (const QChar ch : part.toUpper()) {
            const char16_t c = ch.unicode();
            if ((c >= u'A' && c <= u'Z') || (c >= u'0' && c <= u'9') || allowed.contains(ch))
                continue;
            return false;
        }
    return true;
}

QString konvertvalidstring(const QString& text, const QString& mode) {
    QString allowed = QStringLiteral(
        "aábcčdďeěéfghiíjklmnňoópqrřsštťuúůvwxyýzžAÁBCČDĎEĚÉFGHIÍJKLMNŇOÓPQRŘSŠTŤUÚŮVWXYÝZŽ");
    const QString m = mode.trimmed().toUpper();
    // FILENAME must be the whole mode, while PLUS_DIGITS may be part of a longer one; other modes
    // keep letters only. "Kč 5" stays whole as a file name and becomes "Kč" for a column name.
    if (m == QLatin1String("FILENAME"))
        allowed += QStringLiteral("0123456789-_. ");
    else if (m.contains(QLatin1String("PLUS_DIGITS")))
        allowed += QStringLiteral("0123456789");
    QString out;
    for (const QChar ch : text)
        if (allowed.contains(ch)) out += ch;
    return out;
}

QString lftocrlfconvert(const QString& text) {
    QString out;
    out.reserve(text.size());
    for (qsizetype i = 0; i < text.size(); ++i) {
        // Looks back in the input, not the output, so in a run of bare line feeds each gets its
        // own carriage return, and existing pairs stay as they are.
        if (text.at(i) == QLatin1Char('\n') && (i == 0 || text.at(i - 1) != QLatin1Char('\r')))
            out += QLatin1Char('\r');
        out += text.at(i);
    }
    return out;
}

QString jsontoccp(const QString& text, int locale) {
    QString decoded;
    // A whole JSON string body goes through the JSON parser, every escape decoded.
    const QByteArray wrapped = "[\"" + text.toUtf8() + "\"]";
    QJsonParseError error{};
    const QJsonDocument doc = QJsonDocument::fromJson(wrapped, &error);
    // The size check catches text with bare quotes that splits the array: a","b parses as two
    // strings and goes to the fallback instead.
    if (error.error == QJsonParseError::NoError && doc.isArray() && doc.array().size() == 1 &&
        doc.array().at(0).isString()) {
        decoded = doc.array().at(0).toString();
    } else {
        for (qsizetype i = 0; i < text.size();) {
            if (text.at(i) == QLatin1Char('\\') && i + 6 <= text.size() &&
                text.at(i + 1) == QLatin1Char('u') && isHex(text.at(i + 2)) &&
                isHex(text.at(i + 3)) && isHex(text.at(i + 4)) && isHex(text.at(i + 5))) {
                // Each escape gives one UTF-16 unit, so a surrogate pair written as two escapes
                // joins into one character.
                decoded += QChar(char16_t(text.mid(i + 2, 4).toUShort(nullptr, 16)));
                i += 6;
            } else {
                decoded += text.at(i);
                ++i;
            }
        }
    }
    // Central European locales (Czech, Slovak, Polish, Hungarian, Slovene, Croatian ...).
    switch (locale) {
        case 1029:
        case 1051:
        case 1045:
        case 1038:
        case 1060:
        case 1050:
        case 1052:
        case 1048:
            return fromCp1250(toCp1250(decoded));
        default: {
            QString out;
            // Compared unit by unit: "é" stays, "č" becomes "?", and a character stored as a
            // surrogate pair becomes two question marks.
            for (const QChar ch : decoded) out += ch.unicode() < 256 ? ch : QLatin1Char('?');
            return out;
        }
    }
}

}  // namespace zelvar::knih
