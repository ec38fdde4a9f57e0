// The program's own document XML: the file in which a document leaves the program for another
// installation (the export of a list's current document), for the XML archive of saved
// documents and for the web service the archive posts to. One file holds one document: below
// the root stand row elements named after their records (`c_zahlavi`, `c_polozky`,
// `c_reversecharge`, `c_dodavatel`, `c_firma`), each with one child element per column in
// column order. Values are written in one form everywhere: dates year-month-day, logical
// values "true"/"false", numbers with a decimal point, no grouping, at their column's
// decimals. The file is in Windows-1250, as its declaration says; a character the code page
// lacks is written as a character reference, so no text is lost.
//
//   DocumentXml xml;
//   xml.add(kRecordZahlavi, DocumentXml::currentRow(set.cursor("fakvyst")));
//   if (DbError e = xml.save(path)) ...
#pragma once

#include <QByteArray>
#include <QString>
#include <vector>

#include "knih/core/value.h"
#include "knih/data/cursor.h"
#include "knih/data/error.h"
#include "knih/data/schema.h"

namespace zelvar::knih {

// Names of the row elements.
inline const QString kRecordZahlavi = QStringLiteral("c_zahlavi");
inline const QString kRecordPolozky = QStringLiteral("c_polozky");
inline const QString kRecordReverseCharge = QStringLiteral("c_reversecharge");
inline const QString kRecordDodavatel = QStringLiteral("c_dodavatel");
inline const QString kRecordFirma = QStringLiteral("c_firma");
// The root element; readers find the rows by their names and ignore it.
inline const QString kDocumentXmlRoot = QStringLiteral("doklad");

// A value as the document XML writes it. `column` gives the decimals of a number (without it
// the number keeps its own scale). Null values and empty dates give the empty text.
QString documentXmlText(const Value& value, const ColumnDef* column = nullptr);

// A failure to create the folder or write the file, for the global error handler; the
// detail names the file.
inline const QString kTextFileWriteFailed = QStringLiteral(
    "Zápis do souboru se nezdařil. Zkontrolujte zda není soubor otevřen a cesta je platná.");
DbError fileWriteError(const QString& path);

class DocumentXml {
public:
    struct Field {
        QString name;  // element name, lower case
        QString text;  // as documentXmlText wrote it
    };
    using Record = std::vector<Field>;

    // The current row of `cursor`: every declared column in order (buffered changes
    // included), then `guid` when `withGuid`.
    static Record currentRow(const Cursor& cursor, bool withGuid = false);
    // A row read by Cursor::rowsAt, its values in `table`'s column order.
    static Record row(const TableDef& table, const Cursor::RowData& data, bool withGuid = false);

    // Appends a row element; rows stay in the order they were added.
    void add(const QString& element, Record fields);
    int count(const QString& element) const;
    const std::vector<std::pair<QString, Record>>& records() const { return records_; }

    // The whole file: the declaration naming windows-1250, then the root with the rows.
    QByteArray toBytes() const;
    // Writes the file whole or not at all (a temporary file renamed over it), creating its
    // folder when missing.
    DbError save(const QString& path) const;

private:
    std::vector<std::pair<QString, Record>> records_;
};

// Writes bytes to `path` whole or not at all, creating the folder when missing.
DbError writeFileAtomically(const QString& path, const QByteArray& bytes);

}  // namespace zelvar::knih
