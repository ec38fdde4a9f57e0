// The columns of a list as a list window hands them to the list export and the column totals:
// header, field or expression, display format and input mask, display position. Also the rules
// that turn them into the export result set `c_Export`: which columns are exported, what value
// each exports and the name each column gets.
#pragma once

#include <QList>
#include <QString>
#include <QStringList>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

#include "knih/data/cursor.h"
#include "knih/data/error.h"

namespace zelvar::knih {

class DataSet;

// What an expression column shows for one row of the list source (rows as
// `Cursor::rowsAt` gives them).
using ListExpression = std::function<Value(const Cursor::RowData&, const TableDef&)>;

// One column of a list's grid.
struct ListColumn {
    QString caption;  // header text
    // A field of the list source ("c_fakvyst.doklad" or "doklad"), or the text of the
    // expression the column shows ("fakvyst.celkem - fakvyst.uhrazeno", "mline(poznamka, 1)").
    QString controlSource;
    ListExpression expression;  // null for a field column
    QString format;             // display format of the column's box ("", "Z", "!", ...)
    QString inputMask;          // input mask of the column's box ("999 999.99", ...)
    int position = 0;           // display position, 1-based
    // For a column that shows the first line of a memo: the memo field, exported whole. Found
    // in `controlSource` ("mline(poznamka, 1)") when left empty.
    QString memoField;

    bool isExpression() const { return bool(expression); }
};

// The columns in display order (by `position`, then as given).
std::vector<ListColumn> inDisplayOrder(std::vector<ListColumn> columns);

// A field of a row: "doklad" or "alias.doklad", also `id` and `guid`; null when unknown.
Value rowValue(const Cursor::RowData& row, const TableDef& table, const QString& field);
// The field a control source names when it is a plain field ("c_fakvyst.doklad" -> "doklad"
// when the source has it); empty for an expression.
QString plainField(const QString& controlSource, const TableDef& table);
// The value the column shows for a row.
Value columnValue(const ListColumn& column, const Cursor::RowData& row, const TableDef& table);

// The export name of a header: blanks and dots become "_", the characters -,/\():;%+§ are
// dropped, then "__" becomes "_" and "_" before a comma is dropped. "Cena s DPH (Kč)" gives
// "Cena_s_DPH_Kč".
QString exportColumnName(const QString& caption);

// Whether a column is exported: not when its expression is empty, contains "recno(" or
// "max(", or refers to the window itself (`thisform`), except its warehouse field `TxtSklad`
// and `p_zaokrvykaz`.
bool isExportable(const ListColumn& column);

// How a column's value goes into `c_Export`.
enum class ExportRule {
    Value,    // the expression itself (a memo's first line: the whole memo)
    Rounded,  // a number mask of 9s and dots: rounded to the mask's decimals
    Text,     // the display text through the format and the mask
    Ico,      // the partner list's registration number through 99999999/99
};
ExportRule exportRule(const ListColumn& column, const QString& windowName);
// Decimals of a mask of 9s and dots: positions after its last dot, 0 without a dot; nullopt
// when the mask holds anything else.
std::optional<int> maskDecimals(const QString& inputMask);

// A value as a box with the display format and input mask shows it. Number masks: 9 and #
// digit positions, "." the decimal point (shown as the decimal comma), "," groups thousands
// (shown as a blank), others literal; a number that does not fit shows asterisks. Text masks:
// 9 # X ! A N take one character each, others are put in. Formats: "!" upper case, "Z" blank
// for zero, "L" leading zeros, "T" trimmed. Without a mask: numbers at their scale with the
// decimal comma, dates dd.mm.yyyy, logical values "Ano"/"Ne".
QString transformValue(const Value& value, const QString& format, const QString& inputMask);

// --- The export result set ---

inline const QString kExportCursor = QStringLiteral("c_Export");

// What `export` writes: a cursor and the names of its columns as the files show them (the
// data layer keeps column names in lower case; empty names: the cursor's).
struct ExportSource {
    Cursor* cursor = nullptr;
    QStringList names;
    QString displayName(int column) const;
};

// The exported columns: for the first `count` display positions the exportable columns.
std::vector<ListColumn> exportedColumns(const std::vector<ListColumn>& columns, int count);

struct ExportBuild {
    QString windowName;  // the list's window ("adresy" exports the IČO through its mask)
    // The journals: the partner of a row's document, added as `Firma` (50 characters) when
    // every column is exported.
    std::function<QString(const Cursor::RowData&, const TableDef&)> firma;
    bool allColumns = false;
};

// Builds (replacing) `c_Export` in `set` from every row of `source` in its current order, one
// column per exported column, named after its header (a name already taken, `id` or `guid`
// gets "_2", "_3" ...). The names as the files show them come back in the source.
Result<ExportSource> buildExportCursor(DataSet& set, const Cursor& source,
                                       const std::vector<ListColumn>& exported,
                                       const ExportBuild& options = {});

}  // namespace zelvar::knih
