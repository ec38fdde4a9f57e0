/*
 * Supplies report rows from a borrowed cursor or from memory. The cursor version moves the
 * caller's own cursor, which must outlive it, and restores the position when destroyed.
 */
#include "knih/report/rowsource.h"

#include "knih/data/cursor.h"

namespace zelvar::knih::report {

CursorRows::CursorRows(Cursor& cursor) : cursor_(cursor), start_(cursor.recno()) {
    for (const ColumnDef& c : cursor.table().columns()) fields_.push_back(c.name.toLower());
}

CursorRows::~CursorRows() {
    if (start_ != 0 && cursor_.goTo(start_)) return;
    // It stood at the end (or on a row that is gone): the end again.
    if (cursor_.last()) cursor_.next();
}

QString CursorRows::alias() const { return cursor_.alias().toLower(); }

bool CursorRows::first() { return cursor_.first(); }

bool CursorRows::next() { return cursor_.next(); }

// The index must be valid for fields(); it is not checked here.
Value CursorRows::value(int index) const { return cursor_.value(fields_[index]); }

qint64 CursorRows::count() const { return cursor_.count(); }

ValueRows::ValueRows(QString alias, QStringList fields, std::vector<std::vector<Value>> rows)
    : alias_(alias.toLower()), rows_(std::move(rows)) {
    for (const QString& f : fields) fields_.push_back(f.toLower());
}

bool ValueRows::first() {
    pos_ = 0;
    return !rows_.empty();
}

// The position stops at the row count: with two rows it goes 0, 1, 2 and then stays at 2,
// returning false.
bool ValueRows::next() {
    if (pos_ < rows_.size()) ++pos_;
    return pos_ < rows_.size();
}

// Past the last row, or in a row shorter than the field list, the value is empty.
Value ValueRows::value(int index) const {
    if (pos_ >= rows_.size() || index < 0 || size_t(index) >= rows_[pos_].size()) return {};
    return rows_[pos_][size_t(index)];
}

}  // namespace zelvar::knih::report
