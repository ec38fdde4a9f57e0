// Writers of the export file formats. Each writes every row of the source's cursor in its
// current order, the columns named as the source names them, into a temporary file beside the
// target that replaces the target only when the whole file was written, so a failed export
// never leaves half a file. Each returns an empty text on success, else the reason (for the
// log; the user sees the export's own message).
//   csv   RFC 4180: the names in the first line, fields holding a comma, a quote or a line
//         break quoted with doubled quotes, lines ending CR LF; Windows-1250; numbers with a
//         decimal point, dates dd.mm.yyyy, logical values true/false
//   txt   a text listing: two blanks and the company, two blanks and the export name, a heading
//         line of the column names, one line per row, every column at its full width and one
//         blank between; display forms (decimal comma, dd.mm.yyyy); Windows-1250, CR LF
//   htm   the same listing in an HTML page in Windows-1250, every text escaped
//   xml   one element per row named after the cursor, one child per column, no schema,
//         Windows-1250 (characters the code page lacks as character references)
//   dbf   a dBase III table (Windows-1250, language driver 0xC8); memo columns in the
//         companion .dbt file
//   xlsx  an Office Open XML workbook (libxlsxwriter) with one sheet; a memo column holds the
//         first line of each memo, the column as wide as the longest first line
#pragma once

#include <QString>
#include <optional>

#include "knih/export/listcolumns.h"

namespace zelvar::knih {

enum class ExportFormat { Xlsx, Htm, Dbf, Txt, Xml, Csv };

// By the file's extension (any letter case); nullopt for any other.
std::optional<ExportFormat> exportFormat(const QString& extension);

// What the text listings show above the rows.
struct ListingTitle {
    QString company;     // the company's name
    QString exportName;  // the export name
};

QString writeCsv(const ExportSource& source, const QString& path);
QString writeTxt(const ExportSource& source, const QString& path, const ListingTitle& title);
QString writeHtm(const ExportSource& source, const QString& path, const ListingTitle& title);
QString writeXml(const ExportSource& source, const QString& path);
QString writeDbf(const ExportSource& source, const QString& path);
// `sheet`: the sheet's name (cut to what a sheet name may hold; "Export" when nothing is left).
QString writeXlsx(const ExportSource& source, const QString& path, const QString& sheet);

// The companion memo file of a dBase table ("seznam.dbf" -> "seznam.dbt").
QString dbtPath(const QString& dbfPath);

// Sizes of the table format, which the free-space test estimates by: the width of each field
// in a record, the record length (the field widths plus one for the deletion mark) and the
// header (32 bytes, 32 per field, one terminating byte).
int fieldWidth(const ColumnDef& column);
int recordLength(const TableDef& table);
int headerSize(const TableDef& table);
// Header size plus record length times the rows plus one byte.
qint64 estimatedSize(const Cursor& cursor);

// The htm listing's font size: 3 for a record length under 120, else 2.
int htmFontSize(const TableDef& table);

}  // namespace zelvar::knih
