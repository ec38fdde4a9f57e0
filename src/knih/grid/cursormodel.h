// The item model of a grid over a Cursor. It reads rows lazily: the row count is the cursor's
// (the order of a table is known without reading its rows), and the values are read in pages
// of `kPageSize` rows at the positions the view asks for, so a list of 100,000 rows opens on
// its first page. Over a server view, whose cursor holds only the batches fetched so far, the
// model also asks for the next batch (`canFetchMore`/`fetchMore`) when the view scrolls to
// its end. Nothing the model does moves the cursor, except writing an edited cell, which
// happens on the cursor's current row.
//
// The model holds the cursor weakly: a cursor the list closes or replaces (a rebuilt `c_...`)
// shows an empty grid until the grid binds its record source again.
#pragma once

#include <QAbstractTableModel>
#include <QFont>
#include <QHash>
#include <QList>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

#include "knih/data/cursor.h"

namespace zelvar::knih {

// One row of the record source as an expression column sees it.
class GridRow {
public:
    GridRow(const Cursor::RowData& row, const TableDef& table) : row_(row), table_(table) {}
    qint64 recno() const { return row_.recno; }
    QString guid() const { return row_.guid; }
    // "doklad" or "alias.doklad"; `id` and `guid` too; a null Value for an unknown field.
    Value value(const QString& field) const;
    QString text(const QString& field) const { return textOf(value(field)); }
    Decimal number(const QString& field) const { return numberOf(value(field)); }

private:
    const Cursor::RowData& row_;
    const TableDef& table_;
};

using ColumnExpression = std::function<Value(const GridRow&)>;

// A column of the grid.
struct GridColumn {
    QString name;     // "Column1", "ColumnDokument"
    QString caption;  // header text
    // A field of the record source ("c_fakvyst.doklad" or "doklad"), or the text of an
    // expression over it (an SQL expression, used when the list is sorted by the column).
    QString controlSource;
    QList<Value> controlValues;   // the expression's bound values
    ColumnExpression expression;  // what an expression column shows
    int width = 75;
    std::optional<QFont> font;
    bool readOnly = false;
    QString toolTip;  // of the cells
    QString tag;      // free for the window (the marker columns keep their state here)
    // Double-click on the header sorts by the column (sortcolumn) with this tag and order.
    bool sortOnHeader = false;
    QString sortTag;
    QString sortOrder;

    bool isExpression() const { return bool(expression); }
};

// Where the rows beyond the cursor's come from (the next batch of a server view).
struct BatchSource {
    std::function<bool()> canFetchMore;
    std::function<Result<qint64>()> fetchMore;  // the rows added
    explicit operator bool() const { return bool(canFetchMore) && bool(fetchMore); }
};

class CursorModel : public QAbstractTableModel {
    Q_OBJECT

public:
    static constexpr int kPageSize = 64;
    static constexpr int kPageLimit = 64;  // pages kept; the oldest go first

    explicit CursorModel(QObject* parent = nullptr);

    // Binds the rows of `cursor` (null: none) and, for a server view, its batches.
    void setCursor(const std::shared_ptr<Cursor>& cursor, BatchSource batches = {});
    std::shared_ptr<Cursor> cursor() const { return cursor_.lock(); }
    // The record source the field columns are bound to ("c_fakvyst").
    void setRecordSource(const QString& alias) { recordSource_ = alias; }
    const QString& recordSource() const { return recordSource_; }

    // Columns.
    int addColumn(const GridColumn& column);
    void clearColumns();
    const GridColumn& column(int i) const { return columns_.at(i); }
    int columnIndex(const QString& name) const;  // -1 when none
    // Changes a column (its binding, header or look); the rows show it at once.
    void updateColumn(int i, const std::function<void(GridColumn&)>& change);
    const std::vector<GridColumn>& columns() const { return columns_; }
    // The header shown in bold (the sort column); -1 for none.
    void setBoldColumn(int i);
    int boldColumn() const { return boldColumn_; }
    // The grid's ReadOnly: no cell can be edited.
    void setReadOnly(bool readOnly) { readOnly_ = readOnly; }

    // Reads the cursor again: its row count and every page (after its rows changed).
    void reload();
    // Row by position and back; -1 / 0 when there is none.
    qint64 recnoAt(int row);
    int rowOf(qint64 recno) const;
    // Rows read from the cursor since the model was made (tests, benchmarks).
    qint64 rowsFetched() const { return rowsFetched_; }
    // The last failure of fetching a batch; fetching stops until the next reload.
    const DbError& fetchError() const { return fetchError_; }

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation,
                        int role = Qt::DisplayRole) const override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;
    bool setData(const QModelIndex& index, const QVariant& value, int role = Qt::EditRole) override;
    bool canFetchMore(const QModelIndex& parent) const override;
    void fetchMore(const QModelIndex& parent) override;

Q_SIGNALS:
    // The rows changed under the view (a batch arrived, a row was found gone): the grid puts
    // its current row back on the cursor's.
    void rowsReread();

private:
    struct Page {
        std::vector<qint64> recnos;
        std::vector<std::vector<Value>> cells;  // per row, per column
        quint64 used = 0;
    };
    const Page* page(int row) const;
    Value cellValue(const Cursor::RowData& row, const TableDef& table, int column) const;
    void dropPages();
    void scheduleReread() const;
    void bindColumn(int i);
    void setRowCount(int rows);
    void allChanged();

    std::weak_ptr<Cursor> cursor_;
    BatchSource batches_;
    QString recordSource_;
    std::vector<GridColumn> columns_;
    std::vector<int> fields_;  // per column: the cursor's field, -1 for an expression
    int rows_ = 0;
    int boldColumn_ = -1;
    bool readOnly_ = true;
    mutable QHash<int, Page> pages_;
    mutable quint64 useCounter_ = 0;
    mutable qint64 rowsFetched_ = 0;
    mutable bool rereadPending_ = false;
    DbError fetchError_;
};

}  // namespace zelvar::knih
