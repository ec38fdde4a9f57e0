// The rows a report prints: a forward-readable source of named fields. `CursorRows` reads a
// data-layer Cursor (the caller's work table) and puts it back on the row it stood on; `ValueRows`
// holds rows in memory.
#pragma once

#include <QString>
#include <QStringList>
#include <vector>

#include "knih/core/value.h"

namespace zelvar::knih {
class Cursor;
}

namespace zelvar::knih::report {

class RowSource {
public:
    virtual ~RowSource() = default;
    // The work table's name (`c_info`); a layout may write its fields as `c_info.text`.
    virtual QString alias() const = 0;
    // Field names, lower case.
    virtual QStringList fields() const = 0;
    // Moves to the first row; false when there is none.
    virtual bool first() = 0;
    // Moves to the next row; false past the last.
    virtual bool next() = 0;
    // The value of field `index` (of fields()) in the current row.
    virtual Value value(int index) const = 0;
    // Number of rows.
    virtual qint64 count() const = 0;
};

class CursorRows : public RowSource {
public:
    explicit CursorRows(Cursor& cursor);
    ~CursorRows() override;  // back on the row the cursor stood on
    CursorRows(const CursorRows&) = delete;
    CursorRows& operator=(const CursorRows&) = delete;

    QString alias() const override;
    QStringList fields() const override { return fields_; }
    bool first() override;
    bool next() override;
    Value value(int index) const override;
    qint64 count() const override;

private:
    Cursor& cursor_;
    QStringList fields_;
    qint64 start_;
};

class ValueRows : public RowSource {
public:
    ValueRows(QString alias, QStringList fields, std::vector<std::vector<Value>> rows = {});
    void add(std::vector<Value> row) { rows_.push_back(std::move(row)); }

    QString alias() const override { return alias_; }
    QStringList fields() const override { return fields_; }
    bool first() override;
    bool next() override;
    Value value(int index) const override;
    qint64 count() const override { return qint64(rows_.size()); }

private:
    QString alias_;
    QStringList fields_;
    std::vector<std::vector<Value>> rows_;
    size_t pos_ = 0;
};

}  // namespace zelvar::knih::report
