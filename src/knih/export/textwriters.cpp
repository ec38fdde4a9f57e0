// The text formats of the export: csv, the txt and htm listings and xml.
#include <QRegularExpression>
#include <algorithm>

#include "knih/core/cp1250.h"
#include "knih/export/writers.h"
#include "knih/export/writerutil.h"

namespace zelvar::knih {

using exportwriter::firstLine;
using exportwriter::forEachRow;
using exportwriter::inCp1250;
using exportwriter::OutputFile;

namespace {

const QByteArray kCrLf = QByteArrayLiteral("\r\n");

// The value must hold a QDateTime, otherwise std::get throws; callers check typeOf first. An
// invalid time gives an empty text.
QString dateTimeText(const Value& v, const QString& pattern) {
    const QDateTime t = std::get<QDateTime>(v);
    return t.isValid() ? t.toString(pattern) : QString();
}

// Characters the code page lacks become character references (&#8364; style) in htm and xml.
QString escapeMarkup(const QString& text, bool keepCr) {
    QString out;
    out.reserve(text.size());
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text.at(i);
        const char16_t u = c.unicode();
        if (c.isSurrogate()) {
            // A character beyond the basic plane is one reference; a lone half is dropped.
            if (c.isHighSurrogate() && i + 1 < text.size() && text.at(i + 1).isLowSurrogate()) {
                // Both halves make one number: U+1F600 is stored as two QChars and becomes
                // &#128512;.
                out += QStringLiteral("&#%1;").arg(QChar::surrogateToUcs4(c, text.at(i + 1)));
                // Steps over the low half just consumed; the loop would otherwise visit it again.
                ++i;
            }
        } else if (u == u'&')
            out += QLatin1String("&amp;");
        else if (u == u'<')
            out += QLatin1String("&lt;");
        else if (u == u'>')
            out += QLatin1String("&gt;");
        else if (u == u'"')
            out += QLatin1String("&quot;");
        else if (u == u'\r' && keepCr)
            out += QLatin1String("&#13;");
        else if (u < 0x20 && u != u'\t' && u != u'\n' && u != u'\r')
            continue;  // not allowed in XML
        else if (!inCp1250(c))
            out += QStringLiteral("&#%1;").arg(int(u));
        else
            out += c;
    }
    return out;
}

// --- csv ---

QString csvField(const Value& v, const ColumnDef& column) {
    // Gives the bare value; quoting is left to csvQuoted, so text may still hold commas or line
    // breaks here. Null and an empty text both end up as an empty field.
    switch (typeOf(v)) {
        case ValueType::Null:
            return {};
        case ValueType::Text:
            return textOf(v);
        case ValueType::Number:
            return numberOf(v).withScale(column.decimals).toString();
        case ValueType::Date:
            return dateOf(v).toText();
        case ValueType::DateTime:
            return dateTimeText(v, QStringLiteral("dd.MM.yyyy hh:mm:ss"));
        case ValueType::Logical:
            return logicalOf(v) ? QStringLiteral("true") : QStringLiteral("false");
    }
    return {};
}

QString csvQuoted(const QString& field) {
    const bool quote = field.contains(u',') || field.contains(u'"') || field.contains(u'\r') ||
                       field.contains(u'\n');
    if (!quote) return field;
    QString s = field;
    // Inner quotes are doubled before the outer pair is added, or the outer pair would be doubled
    // too. The field a"b becomes "a""b".
    s.replace(QLatin1String("\""), QLatin1String("\"\""));
    return u'"' + s + u'"';
}

// --- txt / htm listing ---

QString displayText(const Value& v, const ColumnDef& column) {
    switch (typeOf(v)) {
        case ValueType::Null:
            return {};
        case ValueType::Text:
            // A listing row is one line of output, so a memo contributes just its first line.
            return column.type == ColumnType::Memo ? firstLine(textOf(v)) : textOf(v);
        case ValueType::Number:
            return numberOf(v).format(column.decimals, false);
        case ValueType::Date:
            return dateOf(v).toText();
        case ValueType::DateTime:
            return dateTimeText(v, QStringLiteral("dd.MM.yyyy hh:mm:ss"));
        case ValueType::Logical:
            return logicalOf(v) ? QStringLiteral("Ano") : QStringLiteral("Ne");
    }
    return {};
}

// Layout of the listing, one entry per table column in both vectors, under the column's index.
struct Listing {
    std::vector<int> widths;
    std::vector<bool> right;
};

// Goes over all rows before a line is written, because a late row can still widen a column. Each
// width is the largest of the heading, the declared width for Char and Numeric columns, and the
// longest displayed value. A heading of 6 characters over a Char column of width 20 gives 20.
Listing measure(const ExportSource& source) {
    const auto& cols = source.cursor->table().columns();
    Listing l;
    for (size_t i = 0; i < cols.size(); ++i) {
        const ColumnDef& c = cols[i];
        int w = int(source.displayName(int(i)).size());
        if (c.type == ColumnType::Char || c.type == ColumnType::Numeric) w = std::max(w, c.width);
        // Room for dd.mm.yyyy, even when no row holds a date.
        if (c.type == ColumnType::Date) w = std::max(w, 10);
        l.widths.push_back(w);
        l.right.push_back(c.isNumber());
    }
    forEachRow(*source.cursor, [&](const Cursor::RowData& r) {
        // A row may carry fewer values than the table has columns; the missing ones do not affect
        // the width.
        for (size_t i = 0; i < cols.size() && i < r.values.size(); ++i)
            l.widths[i] = std::max(l.widths[i], int(displayText(r.values[i], cols[i]).size()));
        return true;
    });
    return l;
}

// Pads but does not cut: a text longer than the width would push the rest of the line to the
// right. The widths from measure prevent that, as they come from the same displayText.
QString cell(const QString& text, int width, bool right) {
    return right ? text.rightJustified(width, u' ') : text.leftJustified(width, u' ');
}

// Writes the listing lines through `line` (the text of one line, without its end).
void listing(const ExportSource& source, const ListingTitle& title,
             const std::function<void(const QString&)>& line) {
    // Shared by the txt and htm writers, which differ in what they do with a finished line. The
    // cursor is read twice, once by measure and once for output, so its rows must not change in
    // between.
    const auto& cols = source.cursor->table().columns();
    const Listing l = measure(source);
    line(QStringLiteral("  ") + title.company);
    line(QStringLiteral("  ") + title.exportName);
    QStringList heading;
    for (size_t i = 0; i < cols.size(); ++i)
        heading << cell(source.displayName(int(i)), l.widths[i], false);
    line(heading.join(u' '));
    forEachRow(*source.cursor, [&](const Cursor::RowData& r) {
        QStringList cells;
        for (size_t i = 0; i < cols.size(); ++i) {
            // A value missing from a short row is replaced by a default Value, so the row still
            // has a cell for each column and stays aligned.
            const Value v = i < r.values.size() ? r.values[i] : Value();
            cells << cell(displayText(v, cols[i]), l.widths[i], l.right[i]);
        }
        line(cells.join(u' '));
        return true;
    });
}

// --- xml ---

// A name as an XML element may carry it: letters, digits, "_", "-", "."; others become "_",
// and a name not beginning with a letter or "_" gets a leading "_".
QString xmlName(const QString& name) {
    // Example: "1. částka" first becomes "1._částka" and then, as it begins with a digit,
    // "_1._částka". Different names can end up the same, since every replaced character turns into
    // "_".
    QString out;
    for (const QChar c : name)
        out += c.isLetterOrNumber() || c == u'_' || c == u'-' || c == u'.' ? c : u'_';
    // The test for empty comes first because at(0) needs at least one character; an empty name
    // becomes "_".
    if (out.isEmpty() || !(out.at(0).isLetter() || out.at(0) == u'_')) out.prepend(u'_');
    return out;
}

// Text is the one kind that goes through escapeMarkup; the number, date and logical forms contain
// no markup characters. Dates use the ISO form here, unlike in csv and the listings.
QString xmlValue(const Value& v, const ColumnDef& column) {
    switch (typeOf(v)) {
        case ValueType::Null:
            return {};
        case ValueType::Text:
            // Carriage returns are kept as references because an XML parser turns a literal CR or
            // CR LF into a plain LF.
            return escapeMarkup(textOf(v), true);
        case ValueType::Number:
            return numberOf(v).withScale(column.decimals).toString();
        case ValueType::Date:
            return dateOf(v).toIso();
        case ValueType::DateTime:
            return dateTimeText(v, QStringLiteral("yyyy-MM-ddThh:mm:ss"));
        case ValueType::Logical:
            return logicalOf(v) ? QStringLiteral("true") : QStringLiteral("false");
    }
    return {};
}

}  // namespace

// Expects the extension without its dot: "CSV" is recognised, ".csv" is not.
std::optional<ExportFormat> exportFormat(const QString& extension) {
    const QString e = extension.toLower();
    if (e == QLatin1String("xlsx")) return ExportFormat::Xlsx;
    if (e == QLatin1String("htm")) return ExportFormat::Htm;
    if (e == QLatin1String("dbf")) return ExportFormat::Dbf;
    if (e == QLatin1String("txt")) return ExportFormat::Txt;
    if (e == QLatin1String("xml")) return ExportFormat::Xml;
    if (e == QLatin1String("csv")) return ExportFormat::Csv;
    return std::nullopt;
}

// The limit itself belongs to the smaller font: 119 gives 3, 120 gives 2.
int htmFontSize(const TableDef& table) { return recordLength(table) < 120 ? 3 : 2; }

// Like the other writers here, it returns the reason at once if the file can't be opened, and
// otherwise the result of commit. The return value must be checked, as it is the one sign of
// failure given to the caller.
QString writeCsv(const ExportSource& source, const QString& path) {
    OutputFile out(path);
    if (!out.open()) return out.openError();
    const auto& cols = source.cursor->table().columns();
    QStringList names;
    // Column names pass through the same quoting as values, so a name with a comma still counts as
    // one field.
    for (size_t i = 0; i < cols.size(); ++i) names << csvQuoted(source.displayName(int(i)));
    out.write(toCp1250(names.join(u',')) + kCrLf);
    forEachRow(*source.cursor, [&](const Cursor::RowData& r) {
        QStringList fields;
        for (size_t i = 0; i < cols.size(); ++i)
            fields << csvQuoted(csvField(i < r.values.size() ? r.values[i] : Value(), cols[i]));
        out.write(toCp1250(fields.join(u',')) + kCrLf);
        return true;
    });
    return out.commit();
}

QString writeTxt(const ExportSource& source, const QString& path, const ListingTitle& title) {
    OutputFile out(path);
    if (!out.open()) return out.openError();
    // Each line is converted and ended here; listing hands over lines without an end.
    listing(source, title, [&](const QString& line) { out.write(toCp1250(line) + kCrLf); });
    return out.commit();
}

QString writeHtm(const ExportSource& source, const QString& path, const ListingTitle& title) {
    OutputFile out(path);
    if (!out.open()) return out.openError();
    // Conversion to the code page comes last, after escapeMarkup has turned the characters it
    // lacks into references. Converting earlier would lose them.
    auto put = [&](const QString& line) { out.write(toCp1250(line) + kCrLf); };
    put(QStringLiteral("<TITLE>ZELVAR - Účetní a evidenční systém</TITLE>"));
    put(QStringLiteral(
        "<META HTTP-EQUIV=\"Content-Type\" CONTENT=\"text/html; charset=windows-1250\">"));
    put(QStringLiteral("<FONT SIZE=\"%1\">").arg(htmFontSize(source.cursor->table())));
    put(QStringLiteral("<PRE>"));
    // Escaping follows the padding, so widths count what the reader sees: "&" takes one place in
    // the column although the file holds "&amp;". Inside PRE the blanks then keep the columns
    // aligned.
    listing(source, title, [&](const QString& line) { put(escapeMarkup(line, false)); });
    put(QStringLiteral("</PRE>"));
    put(QStringLiteral("</FONT SIZE>"));
    return out.commit();
}

QString writeXml(const ExportSource& source, const QString& path) {
    OutputFile out(path);
    if (!out.open()) return out.openError();
    const auto& cols = source.cursor->table().columns();
    QStringList names;
    // Built once, as the names are needed twice for each value in every row. They have the same
    // order as cols.
    for (size_t i = 0; i < cols.size(); ++i) names << xmlName(source.displayName(int(i)));
    // An alias equal to the lower-case form of kExportCursor is written in the constant's own
    // spelling; any other alias is used as it is. Both pass through xmlName to be valid as an
    // element name.
    const QString row = xmlName(
        source.cursor->alias() == kExportCursor.toLower() ? kExportCursor : source.cursor->alias());
    auto put = [&](const QString& line) { out.write(toCp1250(line) + kCrLf); };
    put(QStringLiteral("<?xml version=\"1.0\" encoding=\"windows-1250\" standalone=\"yes\"?>"));
    put(QStringLiteral("<data>"));
    forEachRow(*source.cursor, [&](const Cursor::RowData& r) {
        put(QStringLiteral("  <") + row + u'>');
        for (size_t i = 0; i < cols.size(); ++i) {
            // Already escaped by xmlValue, so it must not be escaped again. Null or empty text
            // leaves an element with nothing between its tags, so each row still has all its
            // children.
            const QString v = xmlValue(i < r.values.size() ? r.values[i] : Value(), cols[i]);
            put(QStringLiteral("    <") + names[int(i)] + u'>' + v + QStringLiteral("</") +
                names[int(i)] + u'>');
        }
        put(QStringLiteral("  </") + row + u'>');
        return true;
    });
    put(QStringLiteral("</data>"));
    return out.commit();
}

}  // namespace zelvar::knih
