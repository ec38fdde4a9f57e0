/*
 * Turns cursor rows into records of name and text pairs, keeps them in order of arrival, and
 * serializes them to Windows-1250 bytes. Values become text when a record is built, so later
 * changes to the cursor do not reach the XML. Serialization goes through UTF-8 first and recodes
 * the finished markup afterwards. The file writer at the end also serves callers that bring their
 * own bytes.
 */
#include "knih/docxml/documentxml.h"

#include <QDir>
#include <QFileInfo>
#include <QSaveFile>
#include <pugixml.hpp>
#include <sstream>

#include "knih/core/cp1250.h"

namespace zelvar::knih {

namespace {

// Windows-1250 bytes of the serialized text; characters the code page lacks (and would turn
// into "?") become decimal character references, and so does a carriage return, which a
// reader would otherwise fold into the line feed of a memo's line breaks. Markup is ASCII
// and its own line breaks are line feeds, so a reference only ever stands in text.
QByteArray toCp1250WithReferences(const QString& text) {
    QByteArray out;
    out.reserve(text.size());
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text.at(i);
        if (c == u'\r') {
            out += "&#13;";
            continue;
        }
        if (c.unicode() < 0x80) {
            out += char(c.unicode());
            continue;
        }
        // A character outside the basic plane takes two QChars and must give one reference: D83D
        // DE00 becomes "&#128512;". The extra increment skips the second half.
        if (c.isHighSurrogate() && i + 1 < text.size() && text.at(i + 1).isLowSurrogate()) {
            const char32_t code = QChar::surrogateToUcs4(c, text.at(i + 1));
            out += "&#" + QByteArray::number(uint(code)) + ';';
            ++i;
            continue;
        }
        const QByteArray encoded = toCp1250(QString(c));
        // A real question mark has already left through the ASCII branch, so "?" here means the
        // code page lacks the character; "α" becomes "&#945;".
        if (encoded == "?")
            out += "&#" + QByteArray::number(uint(c.unicode())) + ';';
        else
            out += encoded;
    }
    return out;
}

}  // namespace

QString documentXmlText(const Value& value, const ColumnDef* column) {
    switch (typeOf(value)) {
        case ValueType::Null:
            return {};
        case ValueType::Text:
            return std::get<QString>(value);
        case ValueType::Number: {
            const Decimal& d = std::get<Decimal>(value);
            // A numeric column fixes the decimals, so 12.5 in a column with two is written
            // "12.50".
            if (column && column->type == ColumnType::Numeric)
                return d.withScale(column->decimals).toString();
            return d.toString();
        }
        case ValueType::Date:
            return std::get<Date>(value).toIso();
        case ValueType::DateTime: {
            const QDateTime& t = std::get<QDateTime>(value);
            return t.isValid() ? t.toString(QStringLiteral("yyyy-MM-ddTHH:mm:ss")) : QString();
        }
        case ValueType::Logical:
            return std::get<bool>(value) ? QStringLiteral("true") : QStringLiteral("false");
    }
    return {};
}

DbError fileWriteError(const QString& path) {
    return DbError::failed(kTextFileWriteFailed, QDir::toNativeSeparators(path));
}

DocumentXml::Record DocumentXml::currentRow(const Cursor& cursor, bool withGuid) {
    Record out;
    for (const ColumnDef& c : cursor.table().columns())
        out.push_back({c.name.toLower(), documentXmlText(cursor.value(c.name), &c)});
    if (withGuid) out.push_back({kGuidColumn, cursor.guid()});
    return out;
}

// Fields are paired with columns by position, unlike currentRow, which reads by name.
DocumentXml::Record DocumentXml::row(const TableDef& table, const Cursor::RowData& data,
                                     bool withGuid) {
    Record out;
    const auto& columns = table.columns();
    for (size_t i = 0; i < columns.size(); ++i) {
        // A row shorter than the table still yields an element for each column, filled from a
        // default Value.
        const Value v = i < data.values.size() ? data.values[i] : Value();
        out.push_back({columns[i].name.toLower(), documentXmlText(v, &columns[i])});
    }
    if (withGuid) out.push_back({kGuidColumn, data.guid});
    return out;
}

void DocumentXml::add(const QString& element, Record fields) {
    records_.emplace_back(element, std::move(fields));
}

int DocumentXml::count(const QString& element) const {
    int n = 0;
    for (const auto& r : records_)
        if (r.first == element) ++n;
    return n;
}

QByteArray DocumentXml::toBytes() const {
    pugi::xml_document doc;
    pugi::xml_node root = doc.append_child(kDocumentXmlRoot.toUtf8().constData());
    for (const auto& [element, fields] : records_) {
        pugi::xml_node row = root.append_child(element.toUtf8().constData());
        for (const Field& f : fields) {
            pugi::xml_node e = row.append_child(f.name.toUtf8().constData());
            // An empty text leaves the element in place without content, so the column stays
            // visible to a reader.
            if (!f.text.isEmpty()) e.text().set(f.text.toUtf8().constData());
        }
    }
    std::ostringstream body;
    // pugixml's own declaration is suppressed because the one added below names windows-1250.
    // References are inserted after this step; set as node text, their "&" would be escaped to
    // "&amp;".
    doc.save(body, "\t", pugi::format_default | pugi::format_no_declaration, pugi::encoding_utf8);
    const std::string utf8 = body.str();
    return QByteArray("<?xml version=\"1.0\" encoding=\"windows-1250\"?>\n") +
           toCp1250WithReferences(QString::fromUtf8(utf8.data(), qsizetype(utf8.size())));
}

DbError DocumentXml::save(const QString& path) const {
    return writeFileAtomically(path, toBytes());
}

// QSaveFile writes to a temporary file and commit() renames it over the target. After a failed
// open, a short write or a failed commit the old file is still there, and the temporary one is
// discarded with the object.
DbError writeFileAtomically(const QString& path, const QByteArray& bytes) {
    const QFileInfo info(path);
    if (!QDir().mkpath(info.absolutePath())) return fileWriteError(path);
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size() || !file.commit())
        return fileWriteError(path);
    return {};
}

}  // namespace zelvar::knih
