// The list window's rules that need no widget (library zelvar_knih_formslogic):
//   - the list result set `c_<alias>` (`selgrid`): every column of the table, `recno` (the
//     table row it was taken from) and the extra columns `selfields`, for the rows meeting
//     `selrelation` and `selfilter` (conditions as data, compiled with bound values) in the
//     order `selorder`, with Czech collation when the main window asks for it;
//   - where the list lands after a rebuild, and the soft seek of a table list;
//   - positioning the table on the list row before it is opened, copied or deleted
//     (`selgotable`), which tells its caller whether it reached that very row;
//   - the buttons an access level enables, the resize arithmetic and the picked row as an
//     object or as XML.
#pragma once

#include <QList>
#include <QRect>
#include <QSize>
#include <QString>
#include <QStringList>
#include <QVariantMap>
#include <optional>
#include <vector>

#include "knih/conditions/condition.h"
#include "knih/core/value.h"
#include "knih/data/cursor.h"
#include "knih/data/dataset.h"
#include "knih/data/error.h"
#include "knih/data/schema.h"

namespace zelvar::knih {

// --- Texts of the list window ----------------------------------------------------------------

inline const QString kTextNedohledal = QStringLiteral(
    "Program nedohledal aktuální doklad. Zkuste zavřít a znovu otevřít evidenci a zopakovat "
    "funkci.");
inline const QString kTitleNedohledal = QStringLiteral("Upozornění");
// "Zápis nenalezen" followed by eight blanks.
inline const QString kTextZapisNenalezen = QStringLiteral("Zápis nenalezen        ");
inline const QString kTextPripravujiSeznam =
    QStringLiteral("Čekejte, prosím, připravuji seznam...");
inline const QString kTextVymazatDotaz = QStringLiteral("Vymazat aktuální záznam ?");
// Local tables above this many rows show the waiting notice while the list is built.
inline constexpr qint64 kWaitRecordCount = 10000;
// The column of the result set carrying the table row's record number.
inline const QString kRecnoColumn = QStringLiteral("recno");
// The action of selgrid that puts the list on its last row.
inline const QString kGoBottom = QStringLiteral("GO_BOTTOM");
// The base Filtr button's marker: as a new list has it, and as the button sets it again.
inline const QString kGridFiltrInitial = QStringLiteral(".T.=.T.");
inline const QString kGridFiltrReset = QStringLiteral(".T. = .T.");
// The characters (in upper case) that start the incremental search from the grid.
inline const QString kSearchCharacters =
    QStringLiteral(" ._-AÁBCČDĎEĚÉFGHIÍJKLMNŇOÓPQRŘSŠTŤUÚŮVWXYÝZŽ0123456789");
// Work cursors of a multi-row selection in progress.
inline const QStringList kSelectionCursors{
    QStringLiteral("c_grppreno"), QStringLiteral("c_grpprenos"), QStringLiteral("c_seznamselect")};
// The base window's work cursor of the rows marked in "PRENOS" mode, and its key column.
inline const QString kPrenosCursor = QStringLiteral("c_grpprenos");
inline const QString kPrenosKey = QStringLiteral("klic");

// --- The list result set -------------------------------------------------------------------

// One extra column of the result set: an expression of the program's own over the table's
// alias ("fakvyst.celkem - fakvyst.uhrazeno"), never text typed by a user; its values bound.
struct SelField {
    QString expression;
    QString name;  // the result column ("p_ordercolumn")
    QList<Value> values = {};
    // The column's type; without one the column holds the expression's value as text.
    std::optional<ColumnDef> type = std::nullopt;
};

// What the list shows of its table.
struct ListQuery {
    Condition selrelation;
    Condition selfilter;
    QString selorder;  // an ORDER BY of the program's own over the table's alias
    std::vector<SelField> selfields;
    bool czechCollate = false;  // the main window's p_czechcollate
};

// True when the list shows the table itself: no filter, no relation, no extra columns and an
// index order in force.
bool showsTable(const ListQuery& query, const Cursor& table);

// The declaration of the result set `name` over `table`.
TableDef listCursorDef(const TableDef& table, const QString& name,
                       const std::vector<SelField>& selfields);

// `selorder` with every term compared in Czech order (COLLATE of the dialect before its
// ASC / DESC); a term that names a collation of its own is kept.
QString czechOrder(const QString& selorder, const Dialect& dialect);

// Builds (replacing) the result set "c_" + table's alias in `set`, positioned before its
// first row; the number of rows. The rows are those of the table's store that meet both
// conditions (the table's buffered changes are not among them: lists rebuild after saves).
Result<qint64> buildListCursor(DataSet& set, Cursor& table, const ListQuery& query);

// --- Positions -----------------------------------------------------------------------------

// The rebuilt result set goes to the row at `position` (1-based) when it carries `recno`,
// else to the row that carries it; no such row leaves the list without a current row
// (false).
bool landOnRecno(Cursor& list, qint64 position, qint64 recno);

// The values of the table's index key on its current row (empty without an order).
QList<Value> indexKey(const Cursor& table);
// Key order of an index: <0, 0, >0 (texts in the index's collation; a descending index
// turned around).
int compareKeys(const QList<Value>& a, const QList<Value>& b, const IndexDef& index,
                const TableDef& table);
// Moves the table to the first row whose key in the current order is the key or the next
// higher one; false (at the end) when every key is lower. Reads a few rows, not all.
bool seekNear(Cursor& table, const QList<Value>& key);

// --- selgotable ----------------------------------------------------------------------------

enum class SelGoStatus {
    Ok,        // the table stands on the list row's record
    NoRow,     // the list has no current row: nothing happened
    NotFound,  // the record is gone (deleted meanwhile) or is another one: the user was told
};

struct SelGoResult {
    SelGoStatus status = SelGoStatus::Ok;
    bool ok() const { return status == SelGoStatus::Ok; }
};

struct SelGoOptions {
    bool sqlMode = false;
    // SQL mode: the SQL empty date (g_sqlmindate), blanked in the row before it is edited.
    Date sqlEmptyDate = {};
};

// Positions `table` on the record of the list's current row. `list` is the result set the
// list shows, or null when the list shows the table itself. A record that is not there (or
// carries another guid, or without guids another `doklad`) shows kTextNedohledal and leaves
// the table where it was; the caller must then stop. A table list with an index order keeps
// the row's key in `selkeyvalue`. Rows are read again (from the server in SQL mode; a failure
// to read is ignored there), so a row another workstation deleted is found gone.
SelGoResult positionTable(Cursor* list, Cursor& table, QList<Value>& selkeyvalue,
                          const SelGoOptions& options = {});

// True when the table's current row no longer exists (deleted here and saved, or gone).
bool currentRowGone(Cursor& table);

// --- Buttons by access level ---------------------------------------------------------------

// The enabled state of each button an access level sets (nullopt: the button keeps its
// state), and whether Opravit reads "Zobrazit".
struct AccessButtons {
    std::optional<bool> vybrat, opravit, vymazat, kopirovat, tisk, pridat, ostatni;
    bool zobrazit = false;
};
AccessButtons accessButtons(const QString& level, bool hasRow);

// --- Resizing ------------------------------------------------------------------------------

struct ControlBox {
    QString name;
    QRect rect;
    bool visible = true;
};

struct ResizeInput {
    QSize previous;  // the size before (Finit's)
    QSize current;
    QRect grid;
    QRect cobox1;
    std::optional<QRect> cobHledej;    // when visible
    std::vector<ControlBox> controls;  // every other control of the window
    QSize minimum;                     // the minimum size so far
};

struct ResizeOutput {
    std::vector<ControlBox> moved;  // the controls that move, with their new place
    QRect grid;
    std::optional<QRect> cobHledej;
    QSize minimum;
};

ResizeOutput resizeList(const ResizeInput& in);

// --- The picked row ------------------------------------------------------------------------

// The fields of `fields` (the listed table's declaration) on the current row of `row` (the
// table or its result set), each as a QVariant holding its Value.
QVariantMap rowObject(const Cursor& row, const TableDef& fields);
// The same row as XML: an element named after the table with one element per field (dates
// yyyy-mm-dd, numbers with a decimal point, logicals true/false).
QString rowXml(const Cursor& row, const TableDef& fields);

}  // namespace zelvar::knih
