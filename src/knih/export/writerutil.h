// What the export writers share (private to the library): reading the rows in batches, the
// file replaced only when whole, Windows-1250 output and the display forms of values.
#pragma once

#include <QByteArray>
#include <QSaveFile>
#include <QString>
#include <functional>

#include "knih/data/cursor.h"

namespace zelvar::knih::exportwriter {

// Calls `row` for every row of `cursor` in its current order; stops at a false return.
void forEachRow(const Cursor& cursor, const std::function<bool(const Cursor::RowData&)>& row);

// Whether the code page holds the character.
bool inCp1250(QChar c);

// A text file written whole or not at all.
class OutputFile {
public:
    explicit OutputFile(const QString& path);
    bool open();
    void write(const QByteArray& bytes);
    // Overwrites bytes written before, at `position`; writing goes on at the end.
    void writeAt(qint64 position, const QByteArray& bytes);
    // Writes the rest and replaces the target; empty on success, else the reason.
    QString commit();
    QString openError() const;

private:
    QSaveFile file_;
    bool failed_ = false;
};

// First line of a text (up to CR or LF).
QString firstLine(const QString& text);

}  // namespace zelvar::knih::exportwriter
