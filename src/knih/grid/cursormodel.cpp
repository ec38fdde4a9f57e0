/*
 * Serves a cursor's rows to a Qt view in pages, so only the parts looked at are read. A cell
 * request passes through data to page, which reads a block of rows, works out all their cells and
 * keeps a limited number of blocks. rows_ is the count the view has been told; when the cursor
 * turns out to differ, scheduleReread has rowsReread emitted, and the listener is expected to call
 * reload or setCursor. Edits go through setData and fromEditor into the cursor's current row.
 */
#include "knih/grid/cursormodel.h"

#include <QTimer>
#include <algorithm>

#include "knih/core/services.h"
#include "knih/grid/gridlogic.h"

namespace zelvar::knih {

namespace {

QString displayText(const Value& v, const ColumnDef* column) {
    switch (typeOf(v)) {
        case ValueType::Text:
            return textOf(v);
        case ValueType::Number: {
            const Decimal d = numberOf(v);
            // A Numeric column with two decimals gives 2 places, a column of another type 0, and a
            // value without a column, such as an expression's, its own scale.
            const int places = column && column->type == ColumnType::Numeric ? column->decimals
                               : column                                      ? 0
                                                                             : d.scale();
            return d.format(places, false);
        }
        case ValueType::Date:
            return dateOf(v).toText();
        case ValueType::DateTime: {
            const QDateTime t = std::get<QDateTime>(v);
            return t.isValid() ? t.toString(QStringLiteral("dd.MM.yyyy hh:mm:ss")) : QString();
        }
        // No text, because data shows a logical value as a check box.
        case ValueType::Logical:
        case ValueType::Null:
            return {};
    }
    return {};
}

// What an editor typed, as the column keeps it; nullopt when it does not read as one.
std::optional<Value> fromEditor(const QVariant& v, const ColumnDef& c) {
    switch (c.type) {
        case ColumnType::Char:
        case ColumnType::Memo:
            return Value(v.toString());
        case ColumnType::Numeric:
        case ColumnType::Integer: {
            const QString t = v.toString().trimmed();
            // A cleared cell is stored as zero, not as null.
            if (t.isEmpty()) return Value(Decimal(0));
            // A number too big for Decimal ends like unreadable text: the catch falls through to
            // nullopt.
            try {
                if (auto d = Decimal::parse(t)) return Value(*d);
            } catch (const DecimalOverflow&) {
            }
            return std::nullopt;
        }
        case ColumnType::Date:
            if (v.typeId() == QMetaType::QDate) return Value(Date(v.toDate()));
            if (auto d = Date::parse(v.toString())) return Value(*d);
            return std::nullopt;
        case ColumnType::DateTime:
            if (v.typeId() == QMetaType::QDateTime) return Value(v.toDateTime());
            return std::nullopt;
        case ColumnType::Logical:
            // An int is taken as a check state, where only Qt::Checked means true; other types are
            // converted by toBool.
            if (v.typeId() == QMetaType::Int) return Value(v.toInt() == Qt::Checked);
            return Value(v.toBool());
    }
    return std::nullopt;
}

}  // namespace

Value GridRow::value(const QString& field) const {
    QString name = field.trimmed();
    // Drops everything up to the last dot, so "fakvyst.cislo" looks up "cislo" whatever the alias
    // is.
    if (const int dot = name.lastIndexOf(QLatin1Char('.')); dot >= 0) name = name.mid(dot + 1);
    if (name.compare(kIdColumn, Qt::CaseInsensitive) == 0)
        return Decimal(static_cast<int64_t>(row_.recno));
    if (name.compare(kGuidColumn, Qt::CaseInsensitive) == 0) return row_.guid;
    const int i = table_.columnIndex(name);
    // Also covers a row that could not be read, whose values are empty.
    if (i < 0 || i >= int(row_.values.size())) return Value{};
    return row_.values[i];
}

CursorModel::CursorModel(QObject* parent) : QAbstractTableModel(parent) {}

void CursorModel::setCursor(const std::shared_ptr<Cursor>& cursor, BatchSource batches) {
    cursor_ = cursor;
    batches_ = std::move(batches);
    fetchError_ = {};
    rereadPending_ = false;
    // Old pages and field numbers have to go before setRowCount, since the view may ask for cells
    // as soon as it hears of new rows.
    dropPages();
    for (size_t i = 0; i < columns_.size(); ++i) bindColumn(int(i));
    setRowCount(cursor ? int(cursor->count()) : 0);
    allChanged();
}

void CursorModel::bindColumn(int i) {
    const auto c = cursor();
    const GridColumn& col = columns_[i];
    const QString f = controlField(col.controlSource, recordSource_);
    // -1 marks a column without a field, such as an expression or any column while there is no
    // cursor. flags then allows no edit.
    fields_[i] = c && !col.isExpression() && !f.isEmpty() ? c->table().columnIndex(f) : -1;
}

// Rows come and go by insertion and removal, never by a reset, so the header keeps the
// widths and the order the user gave the columns.
void CursorModel::setRowCount(int rows) {
    // Changes are reported at the end: growing from 10 to 13 inserts rows 10 to 12, shrinking from
    // 10 to 7 removes rows 7 to 9.
    if (rows > rows_) {
        beginInsertRows({}, rows_, rows - 1);
        rows_ = rows;
        endInsertRows();
    } else if (rows < rows_) {
        beginRemoveRows({}, rows, rows_ - 1);
        rows_ = rows;
        endRemoveRows();
    }
}

// Needed after setRowCount, which tells the view only about rows at the end; the rows that stay
// may now show other records.
void CursorModel::allChanged() {
    if (rows_ > 0 && !columns_.empty())
        Q_EMIT dataChanged(index(0, 0), index(rows_ - 1, int(columns_.size()) - 1));
}

int CursorModel::addColumn(const GridColumn& column) {
    const int at = int(columns_.size());
    beginInsertColumns({}, at, at);
    columns_.push_back(column);
    // fields_ must stay as long as columns_; bindColumn replaces the -1 below. Pages are dropped
    // because their rows have no cell for the new column.
    fields_.push_back(-1);
    dropPages();
    endInsertColumns();
    bindColumn(at);
    return at;
}

void CursorModel::clearColumns() {
    beginResetModel();
    columns_.clear();
    fields_.clear();
    boldColumn_ = -1;
    dropPages();
    endResetModel();
}

int CursorModel::columnIndex(const QString& name) const {
    for (size_t i = 0; i < columns_.size(); ++i)
        if (columns_[i].name.compare(name, Qt::CaseInsensitive) == 0) return int(i);
    return -1;
}

void CursorModel::updateColumn(int i, const std::function<void(GridColumn&)>& change) {
    if (i < 0 || i >= int(columns_.size())) return;
    change(columns_[i]);
    bindColumn(i);
    // A page holds the cells of all columns together, so one changed column costs every page.
    dropPages();
    if (rows_ > 0) Q_EMIT dataChanged(index(0, i), index(rows_ - 1, i));
    Q_EMIT headerDataChanged(Qt::Horizontal, i, i);
}

void CursorModel::setBoldColumn(int i) {
    boldColumn_ = i;
    // Announces the whole header, since the column that was bold before must be redrawn too.
    if (!columns_.empty()) Q_EMIT headerDataChanged(Qt::Horizontal, 0, int(columns_.size()) - 1);
}

void CursorModel::reload() {
    const auto c = cursor();
    // A timer already waiting then does nothing. Clearing fetchError_ lets canFetchMore ask for
    // batches again after a failure.
    rereadPending_ = false;
    fetchError_ = {};
    dropPages();
    setRowCount(c ? int(c->count()) : 0);
    allChanged();
}

void CursorModel::dropPages() { pages_.clear(); }

// Called while the view is reading cells, when rows must not be inserted or removed, so the signal
// waits for the event loop. The flag turns many calls into one signal, and self as the timer's
// context cancels it if the model is destroyed first.
void CursorModel::scheduleReread() const {
    if (rereadPending_) return;
    rereadPending_ = true;
    auto* self = const_cast<CursorModel*>(this);
    QTimer::singleShot(0, self, [self] {
        if (!self->rereadPending_) return;
        self->rereadPending_ = false;
        Q_EMIT self->rowsReread();
    });
}

Value CursorModel::cellValue(const Cursor::RowData& row, const TableDef& table, int i) const {
    const GridColumn& col = columns_[i];
    // Tested before the expression, which therefore never runs on an unreadable row.
    if (row.values.empty()) return Value{};  // not readable now
    if (col.isExpression()) return col.expression(GridRow(row, table));
    const int f = fields_[i];
    return f >= 0 && f < int(row.values.size()) ? row.values[f] : Value{};
}

const CursorModel::Page* CursorModel::page(int row) const {
    if (row < 0 || row >= rows_) return nullptr;
    // If kPageSize were 50, row 120 would be on page 2, which starts at row 100; with 130 rows in
    // all, that page would want only 30.
    const int number = row / kPageSize;
    auto it = pages_.find(number);
    if (it != pages_.end()) {
        it->used = ++useCounter_;
        return &*it;
    }
    const auto c = cursor();
    if (!c) {
        scheduleReread();  // the list closed or replaced the cursor
        return nullptr;
    }
    if (pages_.size() >= kPageLimit) {
        // Makes room before the new page goes in, so the cache stays within kPageLimit. The lowest
        // use number belongs to the page untouched for longest.
        auto oldest =
            std::min_element(pages_.begin(), pages_.end(),
                             [](const Page& a, const Page& b) { return a.used < b.used; });
        pages_.erase(oldest);
    }
    const int from = number * kPageSize;
    const int wanted = std::min(kPageSize, rows_ - from);
    const auto rows = c->rowsAt(from, wanted);
    rowsFetched_ += qint64(rows.size());
    Page p;
    p.used = ++useCounter_;
    p.recnos.reserve(rows.size());
    p.cells.reserve(rows.size());
    const TableDef& table = c->table();
    for (const auto& r : rows) {
        p.recnos.push_back(r.recno);
        std::vector<Value> cells;
        cells.reserve(columns_.size());
        // Expressions are worked out here too, so repainting a cached page doesn't run them again.
        for (int i = 0; i < int(columns_.size()); ++i) cells.push_back(cellValue(r, table, i));
        p.cells.push_back(std::move(cells));
    }
    // Rows found gone meanwhile: the count changed under the view.
    if (int(rows.size()) < wanted || c->count() != rows_) scheduleReread();
    // The pointer holds only until pages_ changes; a later call for another row may evict this
    // page.
    return &*pages_.insert(number, std::move(p));
}

qint64 CursorModel::recnoAt(int row) {
    const Page* p = page(row);
    const int at = row % kPageSize;
    // 0 stands for no record: the row is out of range, its page came back short or the cursor is
    // gone.
    return p && at < int(p->recnos.size()) ? p->recnos[at] : 0;
}

int CursorModel::rowOf(qint64 recno) const {
    const auto c = cursor();
    if (!c || recno == 0) return -1;
    const qint64 p = c->positionOf(recno);
    // A record beyond the rows the view knows of gives -1, as if it had not been found.
    return p >= 0 && p < rows_ ? int(p) : -1;
}

int CursorModel::rowCount(const QModelIndex& parent) const { return parent.isValid() ? 0 : rows_; }

int CursorModel::columnCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : int(columns_.size());
}

QVariant CursorModel::data(const QModelIndex& index, int role) const {
    if (!index.isValid() || index.column() >= int(columns_.size())) return {};
    const GridColumn& col = columns_[index.column()];
    // Fonts, tooltips and unhandled roles are answered here, before page, so they never cause a
    // read.
    switch (role) {
        case Qt::FontRole:
            return col.font ? QVariant(*col.font) : QVariant();
        case Qt::ToolTipRole:
            return col.toolTip.isEmpty() ? QVariant() : QVariant(col.toolTip);
        case Qt::DisplayRole:
        case Qt::EditRole:
        case Qt::CheckStateRole:
        case Qt::TextAlignmentRole:
            break;
        default:
            return {};
    }
    const Page* p = page(index.row());
    const int at = index.row() % kPageSize;
    if (!p || at >= int(p->cells.size())) return {};
    const Value& v = p->cells[at][index.column()];
    const auto c = cursor();
    const int f = fields_[index.column()];
    // Stays null for a column without a field, and displayText then uses the number's own scale.
    const ColumnDef* def = c && f >= 0 ? &c->table().columns()[f] : nullptr;
    switch (role) {
        case Qt::CheckStateRole:
            if (typeOf(v) != ValueType::Logical) return {};
            return logicalOf(v) ? Qt::Checked : Qt::Unchecked;
        case Qt::TextAlignmentRole:
            if (typeOf(v) == ValueType::Number)
                return QVariant::fromValue(Qt::AlignRight | Qt::AlignVCenter);
            return QVariant::fromValue(Qt::AlignLeft | Qt::AlignVCenter);
        default:
            return displayText(v, def);
    }
}

QVariant CursorModel::headerData(int section, Qt::Orientation orientation, int role) const {
    if (orientation != Qt::Horizontal || section < 0 || section >= int(columns_.size()))
        return QAbstractTableModel::headerData(section, orientation, role);
    if (role == Qt::DisplayRole) return columns_[section].caption;
    if (role == Qt::FontRole) {
        QFont f = columns_[section].font.value_or(QFont());
        // Set either way, so a column whose own font is bold still appears plain unless it is the
        // marked one.
        f.setBold(section == boldColumn_);
        return f;
    }
    return {};
}

Qt::ItemFlags CursorModel::flags(const QModelIndex& index) const {
    if (!index.isValid()) return Qt::NoItemFlags;
    Qt::ItemFlags f = Qt::ItemIsEnabled | Qt::ItemIsSelectable;
    const int i = index.column();
    // A column without a field has nowhere to write to, so it can't be edited even when the grid
    // is writable.
    if (!readOnly_ && !columns_[i].readOnly && fields_[i] >= 0) {
        const auto c = cursor();
        if (c && c->table().columns()[fields_[i]].type == ColumnType::Logical)
            f |= Qt::ItemIsUserCheckable;
        else
            f |= Qt::ItemIsEditable;
    }
    return f;
}

bool CursorModel::setData(const QModelIndex& index, const QVariant& value, int role) {
    if (!index.isValid() || !(flags(index) & (Qt::ItemIsEditable | Qt::ItemIsUserCheckable)))
        return false;
    if (role != Qt::EditRole && role != Qt::CheckStateRole) return false;
    const auto c = cursor();
    const qint64 recno = recnoAt(index.row());
    if (!c || recno == 0) return false;
    // set takes no row and writes where the cursor stands, so the cursor moves to the edited
    // record first. If it can't, nothing is written.
    if (c->recno() != recno && !c->goTo(recno)) return false;
    const ColumnDef& def = c->table().columns()[fields_[index.column()]];
    const auto v = fromEditor(value, def);
    DbError e;
    if (!v)
        e = DbError::failed(QStringLiteral("Datový typ neodpovídá položce ") + def.name);
    else
        e = c->set(def.name, *v);
    // Reports unreadable input and a refused write alike; the cached page is kept in both cases.
    if (e) {
        messages().info(e.message);
        return false;
    }
    // Only this row's page is read again, but the whole row is announced as changed, because
    // expression columns may depend on the edited field.
    pages_.remove(index.row() / kPageSize);
    Q_EMIT dataChanged(this->index(index.row(), 0),
                       this->index(index.row(), int(columns_.size()) - 1));
    return true;
}

bool CursorModel::canFetchMore(const QModelIndex& parent) const {
    // After a failed batch this stays false until reload or setCursor clears the error; otherwise
    // the view would keep asking.
    return !parent.isValid() && batches_ && !fetchError_ && !cursor_.expired() &&
           batches_.canFetchMore();
}

void CursorModel::fetchMore(const QModelIndex& parent) {
    if (!canFetchMore(parent)) return;
    auto added = batches_.fetchMore();
    if (!added) {
        fetchError_ = added.error();
        return;
    }
    const auto c = cursor();
    // In an index order the new rows may sort among those shown.
    dropPages();
    setRowCount(c ? int(c->count()) : 0);
    allChanged();
    // The new rows may have shifted the current record, so listeners get the chance to find its
    // row again.
    Q_EMIT rowsReread();
}

}  // namespace zelvar::knih
