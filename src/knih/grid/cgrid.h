// The grid control `cgrid` (library zelvar_knih_grid): a table view over a lazily reading
// model of a cursor of the window's set, with the grid's own operations:
//   sortcolumn          sort the owning list by a column (bold header marks the sort column)
//   changerecordsource  swap the record source, the columns following it
//   changecolumnorder   move the active column to the position the user types
//   cursorsvazanedokumenty, cursorexterniterminal   the "D" and "H" marker columns
//   right click         the shared context menu (`shortmenu`, through a hook)
// The cursor's current row and the grid's current row are kept in step: moving in the grid
// moves the cursor; code that moved the cursor calls `refresh()` (the grid also follows the
// cursor when it gets the focus or is shown). Defaults: no delete mark, read-only.
#pragma once

#include <QTableView>
#include <functional>
#include <memory>

#include "knih/grid/cursormodel.h"
#include "knih/grid/gridlogic.h"
#include "knih/grid/markers.h"

namespace zelvar::knih {

class DataSet;
class CGrid;

// The shared context menu of a window, opened by a right click at `globalPos`.
using ShortmenuHook = std::function<void(CGrid& grid, const QPoint& globalPos)>;
void setShortmenuHook(ShortmenuHook hook);

class CGrid : public QTableView {
    Q_OBJECT

public:
    explicit CGrid(QWidget* parent = nullptr);
    ~CGrid() override;

    // The window's set of open tables, the record sources' home.
    void setDataSet(DataSet* set) { set_ = set; }
    DataSet* dataSet() const { return set_; }
    // The list window that owns the grid (sorting sets its order); null for a plain grid.
    void setOwner(GridOwner* owner) { owner_ = owner; }
    GridOwner* owner() const { return owner_; }

    // RecordSource: an alias of the set ("fakvyst", "c_fakvyst"); empty clears the grid.
    // `batches` for a server view: where its next batch comes from.
    void setRecordSource(const QString& alias, BatchSource batches = {});
    // The same for a cursor that is not in the set (a server view kept by its own holder).
    void setRecordSource(const QString& alias, const std::shared_ptr<Cursor>& cursor,
                         BatchSource batches = {});
    const QString& recordSource() const { return recordSource_; }

    // Columns.
    int addColumn(const GridColumn& column);
    int columnCount() const { return model_->columnCount(); }
    const GridColumn& column(int i) const { return model_->column(i); }
    int columnIndex(const QString& name) const { return model_->columnIndex(name); }
    void updateColumn(int i, const std::function<void(GridColumn&)>& change);
    // ColumnOrder: the display position of column i, 1-based.
    int columnOrder(int i) const;
    void setColumnOrder(int i, int position);
    // The active column (logical index), -1 when the grid has none.
    int activeColumn() const;

    void setReadOnly(bool readOnly);
    bool isReadOnly() const { return readOnly_; }
    // RowHeight of every row.
    void setGridRowHeight(int pixels);
    int gridRowHeight() const;

    // Refresh: reads the rows again and puts the grid's current row on the cursor's; a cursor
    // the list replaced under the same alias is bound again.
    void refresh();
    // Only the current row: follows the cursor.
    void syncToCursor();

    // --- Operations of cgrid ---
    // Sorts the owning list by column `column` with an index tag or an explicit order.
    void sortcolumn(int column, const QString& tag = {}, const QString& order = {});
    // Makes `newsource` the record source; every column's control source follows.
    void changerecordsource(const QString& newsource);
    // Asks for the active column's new position and moves it there.
    void changecolumnorder();
    // Builds or refreshes the "D" marker column (each activation of the list).
    void cursorsvazanedokumenty();
    // Builds or refreshes the "H" marker column; `action` empty or "CLOUD_SYNCHRONIZACE", which
    // first opens `PrenosnyTerminal` with "IMPORT_EXPEDICE" and a response object whose
    // property `status` the window sets ("FAIL" stops with a message).
    void cursorexterniterminal(const QString& action = {});

    // Keys: a handler that returns true takes the key before the grid does (the list's
    // mykeybgrid).
    void setKeyHandler(std::function<bool(QKeyEvent*)> handler) {
        keyHandler_ = std::move(handler);
    }

    CursorModel* cursorModel() const { return model_; }

Q_SIGNALS:
    // The current row moved to another record (the cursor followed).
    void currentRecordChanged(qint64 recno);

protected:
    void mousePressEvent(QMouseEvent* e) override;
    void keyPressEvent(QKeyEvent* e) override;
    void focusInEvent(QFocusEvent* e) override;
    void showEvent(QShowEvent* e) override;

private:
    std::shared_ptr<Cursor> sourceCursor() const;
    void bindRecordSource();
    void onCurrentChanged(const QModelIndex& current, const QModelIndex& previous);
    void onHeaderDoubleClicked(int section);
    void setCurrentRow(int row, int column);
    bool buildMarkerColumn(const QString& columnName, const MarkerQuery& query);

    CursorModel* model_;
    DataSet* set_ = nullptr;
    GridOwner* owner_ = nullptr;
    QString recordSource_;
    BatchSource batches_;
    std::weak_ptr<Cursor> given_;  // a cursor bound by its holder, not found in the set
    bool readOnly_ = true;
    bool following_ = false;  // the grid is being put on the cursor's row
    std::function<bool(QKeyEvent*)> keyHandler_;
};

}  // namespace zelvar::knih
