/*
 * Converts values to and from the text stored in XML, and whole documents to and from pugixml
 * trees. The date functions share one pattern language, so a text written by formatDate can be
 * read by parseDate with the same pattern. Unreadable values come back empty or zero, while
 * parseXml returns false with a reason. No state is kept between calls.
 */
#include "knih/xml/xmlconvert.h"

namespace zelvar::knih::xmlconvert {

QString formatDate(const Date& date, const QString& pattern) {
    if (date.isEmpty()) return {};
    QString out = pattern;
    // Digits cannot form another token, so the order of the replacements does not matter. With
    // "DD.MM.RRRR", 5 January 2024 becomes "05.01.2024".
    out.replace(QLatin1String("RRRR"),
                QStringLiteral("%1").arg(date.year(), 4, 10, QLatin1Char('0')));
    out.replace(QLatin1String("MM"),
                QStringLiteral("%1").arg(date.month(), 2, 10, QLatin1Char('0')));
    out.replace(QLatin1String("DD"), QStringLiteral("%1").arg(date.day(), 2, 10, QLatin1Char('0')));
    return out;
}

Date parseDate(const QString& text, const QString& pattern) {
    const QString t = text.trimmed();
    // A token's position in the pattern is also its position in the text: in "DD.MM.RRRR" the year
    // is read from index 6, four characters long.
    auto field = [&](const QString& token) -> std::optional<int> {
        const qsizetype at = pattern.indexOf(token);
        if (at < 0 || at + token.size() > t.size()) return std::nullopt;
        bool ok = false;
        const int v = t.mid(at, token.size()).toInt(&ok);
        return ok ? std::optional<int>(v) : std::nullopt;
    };
    // The equal length rejects a date followed by a time: 19 characters do not fit a pattern of
    // 10.
    if (t.size() != pattern.size()) return {};
    const auto y = field(QStringLiteral("RRRR"));
    const auto m = field(QStringLiteral("MM"));
    const auto d = field(QStringLiteral("DD"));
    // A pattern that lacks one of the three tokens therefore cannot produce a date.
    if (!y || !m || !d) return {};
    const QDate q(*y, *m, *d);
    return q.isValid() ? Date(q) : Date();
}

QString logicalWord(const QString& pair, bool value) {
    const qsizetype slash = pair.indexOf(QLatin1Char('/'));
    // A pair without a slash is the word for true alone, and false is then empty.
    if (slash < 0) return value ? pair : QString();
    return value ? pair.left(slash) : pair.mid(slash + 1);
}

QString plainNumber(const Decimal& value) {
    QString s = value.toString();
    // Zeros are cut only after a decimal point, so 1500 stays whole. "12.500" becomes "12.5", and
    // "3.00" shrinks to "3." and then to "3".
    if (s.contains(QLatin1Char('.'))) {
        while (s.endsWith(QLatin1Char('0'))) s.chop(1);
        if (s.endsWith(QLatin1Char('.'))) s.chop(1);
    }
    // A negative zero such as "-0.00" has been cut to "-0" by now.
    if (s == QLatin1String("-0")) s = QStringLiteral("0");
    return s;
}

Decimal parseNumber(const QString& text) {
    try {
        // Unreadable and overflowing text both give zero, so the caller cannot tell them from a
        // written zero.
        return Decimal::parse(text.trimmed()).value_or(Decimal());
    } catch (const DecimalOverflow&) {
        return Decimal();
    }
}

QString xmlSafe(const QString& text) {
    QString out;
    out.reserve(text.size());
    for (QChar c : text) {
        const ushort u = c.unicode();
        // Forbidden characters are dropped without a substitute, so the text may become shorter.
        if (u < 0x20 && u != 0x09 && u != 0x0A && u != 0x0D) continue;
        if (u == 0xFFFE || u == 0xFFFF) continue;
        out.append(c);
    }
    return out;
}

}  // namespace zelvar::knih::xmlconvert

#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <sstream>

#include "knih/core/cp1250.h"

namespace zelvar::knih::xmlconvert {

bool parseXml(pugi::xml_document& doc, const QString& path, const QString& text, QString* reason) {
    // Emptied first, so a missing file also leaves no old content in doc.
    doc.reset();
    QByteArray bytes;
    pugi::xml_encoding encoding = pugi::encoding_utf8;
    if (!text.isEmpty()) {
        bytes = text.toUtf8();
    } else {
        QFile file(path);
        if (path.isEmpty() || !QFileInfo(path).isFile() || !file.open(QIODevice::ReadOnly)) {
            if (reason) *reason = QStringLiteral("Soubor nebyl nalezen: ") + path;
            return false;
        }
        bytes = file.readAll();
        static const QRegularExpression decl(
            QStringLiteral("^\\s*<\\?xml[^>]*encoding\\s*=\\s*[\"'](windows-1250|cp1250)[\"']"),
            QRegularExpression::CaseInsensitiveOption);
        if (decl.match(QString::fromLatin1(bytes.left(200))).hasMatch()) {
            bytes = fromCp1250(bytes).toUtf8();
            bytes.replace("windows-1250", "UTF-8");
            bytes.replace("WINDOWS-1250", "UTF-8");
        } else {
            encoding = pugi::encoding_auto;
        }
    }
    // The default flags discard comments and the declaration; both are requested so that serialize
    // can write them back.
    const pugi::xml_parse_result r = doc.load_buffer(
        bytes.constData(), size_t(bytes.size()),
        pugi::parse_default | pugi::parse_comments | pugi::parse_declaration, encoding);
    if (!r) {
        // The parser counts from zero, the message from one: offset 0 is shown as 1.
        if (reason)
            *reason = QString::fromUtf8(r.description()) +
                      QStringLiteral(" (znak %1)").arg(qint64(r.offset) + 1);
        // pugixml keeps the part parsed before the error, which is discarded here.
        doc.reset();
        return false;
    }
    // After a true result callers can rely on a root element being present.
    if (!doc.document_element()) {
        if (reason) *reason = QStringLiteral("Dokument nemá kořenový element.");
        doc.reset();
        return false;
    }
    return true;
}

QString serialize(const pugi::xml_node& node) {
    std::ostringstream out;
    // Unlike xml_document::save, print adds no declaration, so one appears only when the tree
    // holds it.
    node.print(out, "\t", pugi::format_default, pugi::encoding_utf8);
    return QString::fromUtf8(out.str());
}

}  // namespace zelvar::knih::xmlconvert
