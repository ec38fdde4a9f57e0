/*
 * Keeps a table view and a cursor on the same record and runs the grid's operations over that
 * link. A move in the view reaches the cursor through onCurrentChanged; a move of the cursor
 * reaches the view through syncToCursor, which raises following_ so that the two don't answer each
 * other. sourceCursor decides which cursor is meant, bindRecordSource hands it to the model, and
 * refresh binds again when the model holds a different one. Marker columns get an expression that
 * looks up each row's mark in the set.
 */
#include "knih/grid/cgrid.h"

#include <QFocusEvent>
#include <QHeaderView>
#include <QInputDialog>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QObject>
#include <QTimer>

#include "knih/core/appstate.h"
#include "knih/core/services.h"
#include "knih/data/dataset.h"
#include "knih/ui/windowfactory.h"

namespace zelvar::knih {

namespace {

// One hook shared by all grids and created on first use, so it can be set before a grid exists.
ShortmenuHook& shortmenuHook() {
    static ShortmenuHook hook;
    return hook;
}

// The question when no value-input dialog is installed.
std::optional<Decimal> askWithDialog(QWidget* parent, const NumberQuestion& q) {
    bool ok = false;
    // One power of ten per mask character: a mask of two characters makes highest 100, so the
    // dialog accepts 0 to 99.
    int highest = 1;
    for (int i = 0; i < q.inputMask.size(); ++i) highest *= 10;
    const int value = QInputDialog::getInt(parent, q.caption, q.prompt,
                                           int(q.defaultValue.toInt64()), 0, highest - 1, 1, &ok);
    if (!ok) return std::nullopt;
    return Decimal(value);
}

const QString kPrenosnyTerminal = QStringLiteral("PrenosnyTerminal");
const QString kImportExpedice = QStringLiteral("IMPORT_EXPEDICE");

}  // namespace

void setShortmenuHook(ShortmenuHook hook) { shortmenuHook() = std::move(hook); }

CGrid::CGrid(QWidget* parent) : QTableView(parent), model_(new CursorModel(this)) {
    setModel(model_);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setSelectionMode(QAbstractItemView::SingleSelection);
    setSelectionBehavior(QAbstractItemView::SelectItems);
    verticalHeader()->hide();
    verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    horizontalHeader()->setSectionsMovable(true);
    horizontalHeader()->setSectionResizeMode(QHeaderView::Interactive);
    horizontalHeader()->setHighlightSections(false);
    // Has to follow setModel, which gives the view a new selection model; a connection made
    // earlier would watch the old one.
    connect(selectionModel(), &QItemSelectionModel::currentChanged, this, &CGrid::onCurrentChanged);
    connect(horizontalHeader(), &QHeaderView::sectionDoubleClicked, this,
            &CGrid::onHeaderDoubleClicked);
    // Queued, so the refresh runs after the model's own call, such as fetchMore, has returned.
    connect(model_, &CursorModel::rowsReread, this, &CGrid::refresh, Qt::QueuedConnection);
}

CGrid::~CGrid() = default;

void CGrid::setRecordSource(const QString& alias, BatchSource batches) {
    recordSource_ = alias.trimmed();
    batches_ = std::move(batches);
    // Forgets a cursor handed over earlier; otherwise sourceCursor would prefer it to the new
    // alias.
    given_.reset();
    bindRecordSource();
    syncToCursor();
}

void CGrid::setRecordSource(const QString& alias, const std::shared_ptr<Cursor>& cursor,
                            BatchSource batches) {
    recordSource_ = alias.trimmed();
    batches_ = std::move(batches);
    given_ = cursor;
    bindRecordSource();
    syncToCursor();
}

std::shared_ptr<Cursor> CGrid::sourceCursor() const {
    // A cursor handed over by its holder wins over the alias. The grid holds it weakly, so once
    // the holder lets it go the lookup falls back to the set.
    if (!given_.expired()) return given_.lock();
    if (set_ && !recordSource_.isEmpty()) return set_->cursorPtr(recordSource_);
    return nullptr;
}

void CGrid::bindRecordSource() {
    const std::shared_ptr<Cursor> c = sourceCursor();
    model_->setRecordSource(recordSource_);
    // Without a cursor the model gets no batches, but batches_ keeps them for a later refresh that
    // finds the cursor.
    model_->setCursor(c, c ? batches_ : BatchSource{});
}

int CGrid::addColumn(const GridColumn& column) {
    const int i = model_->addColumn(column);
    horizontalHeader()->resizeSection(i, column.width);
    return i;
}

void CGrid::updateColumn(int i, const std::function<void(GridColumn&)>& change) {
    if (i < 0 || i >= columnCount()) return;
    const int width = column(i).width;
    model_->updateColumn(i, change);
    // Resized only when the stored width changed, so updating another property keeps a width the
    // user dragged.
    if (column(i).width != width) horizontalHeader()->resizeSection(i, column(i).width);
}

int CGrid::columnOrder(int i) const { return horizontalHeader()->visualIndex(i) + 1; }

void CGrid::setColumnOrder(int i, int position) {
    if (i < 0 || i >= columnCount() || position < 1 || position > columnCount()) return;
    // Positions count from 1 and visual indexes from 0: position 3 is visual index 2.
    horizontalHeader()->moveSection(horizontalHeader()->visualIndex(i), position - 1);
}

int CGrid::activeColumn() const {
    const QModelIndex current = currentIndex();
    return current.isValid() ? current.column() : -1;
}

void CGrid::setReadOnly(bool readOnly) {
    readOnly_ = readOnly;
    model_->setReadOnly(readOnly);
    setEditTriggers(readOnly
                        ? QAbstractItemView::NoEditTriggers
                        : QAbstractItemView::DoubleClicked | QAbstractItemView::EditKeyPressed |
                              QAbstractItemView::AnyKeyPressed);
}

void CGrid::setGridRowHeight(int pixels) {
    // Lowers the minimum when the wanted height is below it and never raises it: with a minimum of
    // 20, a height of 16 makes it 16, while 30 leaves it at 20.
    verticalHeader()->setMinimumSectionSize(
        std::min(pixels, verticalHeader()->minimumSectionSize()));
    verticalHeader()->setDefaultSectionSize(pixels);
}

int CGrid::gridRowHeight() const { return verticalHeader()->defaultSectionSize(); }

void CGrid::refresh() {
    // A new cursor needs binding, not just a reload, because the columns' field numbers were
    // looked up in the old cursor's table.
    if (model_->cursor() != sourceCursor())
        bindRecordSource();
    else
        model_->reload();
    syncToCursor();
}

void CGrid::setCurrentRow(int row, int column) {
    if (row < 0 || column < 0) return;
    const QModelIndex at = model_->index(row, column);
    selectionModel()->setCurrentIndex(at, QItemSelectionModel::ClearAndSelect);
    scrollTo(at);
}

void CGrid::syncToCursor() {
    const auto c = model_->cursor();
    if (!c) return;
    // While this is set, onCurrentChanged ignores the change, which came from the cursor and must
    // not be sent back to it.
    following_ = true;
    const int row = model_->rowOf(c->recno());
    int col = activeColumn();
    // With no active column yet, takes the leftmost one on screen, which need not be column 0 once
    // columns have been moved.
    if (col < 0) col = horizontalHeader()->logicalIndex(0);
    if (row >= 0 && col >= 0) {
        // Left alone when the row already matches, so following the cursor does not scroll the
        // view needlessly.
        if (currentIndex().row() != row) setCurrentRow(row, col);
    } else {
        // The cursor is past its rows: the list has no current row.
        selectionModel()->clear();
    }
    following_ = false;
}

void CGrid::onCurrentChanged(const QModelIndex& current, const QModelIndex& previous) {
    if (following_ || !current.isValid()) return;
    // A step along the same row changes only the column, so the cursor stays and no signal goes
    // out.
    if (previous.isValid() && previous.row() == current.row()) return;
    const auto c = model_->cursor();
    const qint64 recno = model_->recnoAt(current.row());
    if (!c || recno == 0) return;
    // A cursor already on the record isn't moved, but the signal is still sent. If goTo fails, no
    // signal is sent.
    if (c->recno() != recno && !c->goTo(recno)) return;
    Q_EMIT currentRecordChanged(recno);
}

void CGrid::onHeaderDoubleClicked(int section) {
    if (section < 0 || section >= columnCount()) return;
    const GridColumn& col = column(section);
    if (col.sortOnHeader) sortcolumn(section, col.sortTag, col.sortOrder);
}

void CGrid::mousePressEvent(QMouseEvent* e) {
    if (e->button() == Qt::RightButton) {
        // The base class doesn't see a right press, so the current cell stays as it was. The event
        // is accepted even when no hook is set.
        if (shortmenuHook()) shortmenuHook()(*this, e->globalPosition().toPoint());
        e->accept();
        return;
    }
    QTableView::mousePressEvent(e);
}

void CGrid::keyPressEvent(QKeyEvent* e) {
    if (keyHandler_ && keyHandler_(e)) {
        e->accept();
        return;
    }
    QTableView::keyPressEvent(e);
}

void CGrid::focusInEvent(QFocusEvent* e) {
    const auto c = model_->cursor();
    // A different count means that rows came or went since the last read, so the pages are read
    // again. With equal counts it is enough to follow the current row.
    if (c && c->count() != model_->rowCount())
        refresh();
    else
        syncToCursor();
    QTableView::focusInEvent(e);
}

void CGrid::showEvent(QShowEvent* e) {
    QTableView::showEvent(e);
    syncToCursor();
}

// --- sortcolumn --------------------------------------------------------------------------

void CGrid::sortcolumn(int column, const QString& tag, const QString& order) {
    if (column < 0 || column >= columnCount()) return;
    const GridColumn col = this->column(column);
    const SortPlan plan = planSort(recordSource_, col.controlSource, col.controlValues,
                                   col.isExpression(), tag, order);
    if (set_) {
        if (Cursor* table = set_->find(plan.alias)) {
            // The index is switched before anything else, so a failure leaves the owner's order
            // and the bold header as they were.
            if (DbError e = table->setOrder(plan.tag)) {
                messages().info(e.message);
                return;
            }
        }
    }
    if (owner_) {
        if (plan.orderColumn) owner_->setOrderColumn(*plan.orderColumn);
        owner_->setSelorder(plan.selorder);
    }
    model_->setBoldColumn(column);
    if (owner_)
        owner_->selgrid();
    else
        refresh();
    // With an owner, its visibility decides, not the grid's own; a hidden list is sorted without
    // taking the focus.
    const bool shown = owner_ ? owner_->visible() : isVisible();
    if (shown) {
        if (owner_) owner_->activate();
        setFocus();
        // Comes after setFocus, because gaining the focus may itself move the current row to the
        // cursor's. Row 0 stands in when there is no current row.
        setCurrentRow(std::max(currentIndex().row(), 0), column);
    }
}

// --- changerecordsource ----------------------------------------------------------------------

void CGrid::changerecordsource(const QString& newsource) {
    const QString source = newsource.trimmed();
    // The same alias in another letter case is no change, and the batches and a handed-over cursor
    // are then kept.
    if (source.compare(recordSource_, Qt::CaseInsensitive) == 0) return;
    const QString old = recordSource_;
    std::vector<QString> sources;
    for (int i = 0; i < columnCount(); ++i) sources.push_back(column(i).controlSource);
    recordSource_ = source;
    model_->setRecordSource(source);
    for (int i = 0; i < columnCount(); ++i) {
        const QString moved = replaceName(sources[i], old, source);
        model_->updateColumn(i, [&](GridColumn& c) { c.controlSource = moved; });
    }
    // Both belong to the old source. With them gone, the new cursor is looked up in the set by its
    // alias.
    batches_ = {};
    given_.reset();
    // Runs after the control sources are rewritten, so the model looks up every column's field in
    // the new table.
    bindRecordSource();
    syncToCursor();
}

// --- changecolumnorder -----------------------------------------------------------------------

void CGrid::changecolumnorder() {
    const int active = activeColumn();
    if (active < 0) return;
    const int count = columnCount();
    const int old = columnOrder(active);
    const NumberQuestion question = columnOrderQuestion(old, count);
    const std::optional<Decimal> answer =
        askNumber() ? askNumber()(question) : askWithDialog(this, question);
    const auto target = columnOrderTarget(answer, old, count);
    if (!target) return;
    // Holds the display position of each column, indexed by logical column.
    std::vector<int> order(count);
    for (int i = 0; i < count; ++i) order[i] = columnOrder(i);
    order = moveColumn(order, old, *target);
    // Works from left to right, so a move only shifts sections right of the positions already
    // settled. If A, B, C are to get positions 3, 1, 2, B goes to 1 (B, A, C), then C to 2 (B, C,
    // A), and A already stands at 3.
    for (int position = 1; position <= count; ++position) {
        for (int i = 0; i < count; ++i)
            if (order[i] == position) setColumnOrder(i, position);
    }
    setFocus();
    setCurrentRow(std::max(currentIndex().row(), 0), active);
}

// --- marker columns --------------------------------------------------------------------------

bool CGrid::buildMarkerColumn(const QString& columnName, const MarkerQuery& query) {
    // Precondition: set_ is not null; both callers check it.
    const int i = columnIndex(columnName);
    // Emptied before the build, so a repaint meanwhile can't run the old expression. If the build
    // fails, the column stays blank but tagged, and the callers pass that tag to markerState next
    // time.
    updateColumn(i, [](GridColumn& c) {
        c.tag = kMarkerTag;
        c.controlSource.clear();
        c.controlValues.clear();
        c.expression = nullptr;
    });
    if (!buildMarker(*set_, query)) return false;
    DataSet* set = set_;
    updateColumn(i, [&](GridColumn& c) {
        c.controlSource = query.orderExpression;
        c.controlValues = query.orderValues;
        // Runs later, whenever the model reads a page, so it holds its own copy of query. The set
        // is held by pointer and must outlive the expression.
        c.expression = [set, query](const GridRow& row) -> Value {
            return markOf(*set, query, row.value(query.rowField));
        };
    });
    return true;
}

namespace {

// The table behind the record source: its declared name when the set has it open.
QString headerTable(const DataSet& set, const QString& recordSource) {
    const QString alias = sourceAlias(recordSource);
    if (const Cursor* c = set.find(alias)) return c->table().name();
    return alias;
}

}  // namespace

void CGrid::cursorsvazanedokumenty() {
    const int i = columnIndex(kColumnDokument);
    if (i < 0 || !set_) return;
    // Stops here while markerState reports a failure, so the next activation doesn't start the
    // build again.
    if (markerState(column(i).tag, set_->isOpen(kSelectDokumenty)) == MarkerState::Failed) return;
    buildMarkerColumn(kColumnDokument,
                      dokumentyMarker(headerTable(*set_, recordSource_), recordSource_));
}

void CGrid::cursorexterniterminal(const QString& action) {
    const int i = columnIndex(kColumnExterniTerminal);
    if (i < 0 || !set_) return;
    if (markerState(column(i).tag, set_->isOpen(kSelectExterniTerminal)) == MarkerState::Failed)
        return;
    if (action.trimmed().compare(kCloudSynchronizace, Qt::CaseInsensitive) == 0) {
        QObject response;
        WindowFactory::instance().open(
            kPrenosnyTerminal, {WindowArg(kImportExpedice), WindowArg(&response)}, window());
        // Read as soon as open returns, so the window must have set the property by then. Any
        // status but FAIL, even a missing one, goes on to build the column.
        if (response.property("status").toString().compare(QStringLiteral("FAIL"),
                                                           Qt::CaseInsensitive) == 0) {
            messages().info(kTextSynchronizaceFailed, kTitleSynchronizaceFailed);
            return;
        }
    }
    buildMarkerColumn(
        kColumnExterniTerminal,
        terminalMarker(headerTable(*set_, recordSource_), recordSource_, !appState().g_sqlverze));
}

}  // namespace zelvar::knih
