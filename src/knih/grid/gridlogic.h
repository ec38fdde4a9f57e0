// The rules of the grid control `cgrid` that need no widget: record-source names, what sorting
// by a column sets on the owning list, the arithmetic of moving a column, and the question
// that asks for the new position (an injectable function until the value-input dialog exists).
#pragma once

#include <QList>
#include <QString>
#include <functional>
#include <optional>
#include <vector>

#include "knih/core/decimal.h"
#include "knih/core/value.h"

namespace zelvar::knih {

// --- Record sources -----------------------------------------------------------------------

// The table behind a record source: the source without a leading "c_" (any case), so
// "c_fakvyst" and "fakvyst" both give "fakvyst" and "uc_odpisy" stays itself.
QString sourceAlias(const QString& recordSource);
// The list's working cursor of a table: "c_" + alias.
QString workCursorName(const QString& alias);
// `text` with every occurrence of the name `from` (any case, as a whole name: not inside a
// longer identifier) replaced by `to`. "c_fakvyst.doklad" with fakvyst -> c_fakvyst is left
// alone; "fakvyst.doklad" becomes "c_fakvyst.doklad".
QString replaceName(const QString& text, const QString& from, const QString& to);
// The field a control source names when it is a plain field of `recordSource`
// ("c_fakvyst.doklad" or "doklad" -> "doklad"); empty for an expression or another alias.
QString controlField(const QString& controlSource, const QString& recordSource);

// --- Sorting by a column (sortcolumn) -------------------------------------------------------

// The extra column of the list's working cursor that an expression column is sorted by.
inline const QString kOrderColumn = QStringLiteral("p_OrderColumn");

struct OrderColumn {
    QString expression;   // over the table's alias ("fakvyst.celkem - fakvyst.uhrazeno")
    QList<Value> values;  // its bound values
    // The form of an extra-column list entry: "<expression> as p_OrderColumn".
    QString selfield() const { return expression + QStringLiteral(" as ") + kOrderColumn; }
};

// What sorting by a column sets.
struct SortPlan {
    QString alias;  // the source table
    QString tag;    // its index order; empty = physical order
    QString selorder;
    std::optional<OrderColumn> orderColumn;  // set for an expression column
};

// `controlSource` is the column's field or expression over `recordSource`, `values` the
// expression's bound values; `tag` an index tag of the table or empty; `order` an explicit
// ORDER BY or empty. An explicit order is used unchanged; an expression (it has an opening
// parenthesis, or `expression` says so) becomes the order column and the order
// "p_OrderColumn"; a field is the order itself. The working cursor's name becomes the alias.
SortPlan planSort(const QString& recordSource, const QString& controlSource,
                  const QList<Value>& values, bool expression, const QString& tag,
                  const QString& order);

// The list window that owns a grid, as sorting needs it. The list window implements it.
class GridOwner {
public:
    virtual ~GridOwner() = default;
    virtual QString selorder() const = 0;
    virtual void setSelorder(const QString& order) = 0;
    // Sorting by an expression column: the list's extra columns get the order column
    // `p_OrderColumn` (replacing an earlier one) and keep their other columns.
    virtual void setOrderColumn(const OrderColumn& column) = 0;
    // Rebuilds the list in the new order, keeping the current row.
    virtual void selgrid() = 0;
    virtual bool visible() const = 0;
    virtual void activate() = 0;
};

// --- Moving a column (changecolumnorder) ----------------------------------------------------

inline const QString kColumnOrderPrompt = QStringLiteral("Zadejte nové pořadí sloupce");
inline const QString kColumnOrderCaption = QStringLiteral("Změna pořadí sloupce");

// A question for one number, as the value-input dialog asks it.
struct NumberQuestion {
    Decimal defaultValue;
    QString format;     // "N"
    QString inputMask;  // "99"
    QString prompt;
    QString caption;
};
// The answer: nullopt when cancelled or left empty.
using AskNumber = std::function<std::optional<Decimal>(const NumberQuestion&)>;
// The process-wide question; the value-input dialog installs itself here, tests install a
// script. Empty: the grid asks with a plain Qt dialog.
void setAskNumber(AskNumber ask);
const AskNumber& askNumber();

// The question for moving the column at display position `position` of `columnCount`.
NumberQuestion columnOrderQuestion(int position, int columnCount);
// The target position for an answer: nullopt when it changes nothing (cancelled, empty, 0,
// or the old position); otherwise the answer held within 1 .. columnCount.
std::optional<int> columnOrderTarget(const std::optional<Decimal>& answer, int position,
                                     int columnCount);
// `order[i]` is the display position (1-based) of column i. Moves the column standing at
// `from` to `to` one step at a time, the neighbour taking the freed place each step: the
// columns between shift by one. Returns the new positions.
std::vector<int> moveColumn(std::vector<int> order, int from, int to);

}  // namespace zelvar::knih
