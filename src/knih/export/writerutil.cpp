/*
 * Common ground of the export writers: rows are pulled from the cursor 256 at a time, and bytes go
 * to a save file that remembers its first failed write, so callers write on unchecked and learn
 * the outcome from commit().
 */
#include "knih/export/writerutil.h"

#include "knih/core/cp1250.h"

namespace zelvar::knih::exportwriter {

namespace {
constexpr int kBatch = 256;
}

void forEachRow(const Cursor& cursor, const std::function<bool(const Cursor::RowData&)>& row) {
    const qint64 rows = cursor.count();
    for (qint64 pos = 0; pos < rows; pos += kBatch)
        for (const Cursor::RowData& r : cursor.rowsAt(pos, kBatch))
            if (!row(r)) return;
}

bool inCp1250(QChar c) {
    if (c.unicode() < 0x80) return true;
    // A character the code page lacks comes back as a question mark; the real question mark has
    // already passed the ASCII test above.
    return toCp1250(QString(c)) != QByteArrayLiteral("?");
}

OutputFile::OutputFile(const QString& path) : file_(path) {}

bool OutputFile::open() { return file_.open(QIODevice::WriteOnly); }

QString OutputFile::openError() const { return file_.errorString(); }

void OutputFile::write(const QByteArray& bytes) {
    if (failed_) return;
    if (file_.write(bytes) != bytes.size()) failed_ = true;
}

void OutputFile::writeAt(qint64 position, const QByteArray& bytes) {
    if (failed_) return;
    const qint64 end = file_.pos();
    if (!file_.seek(position) || file_.write(bytes) != bytes.size() || !file_.seek(end))
        failed_ = true;
}

QString OutputFile::commit() {
    if (failed_) {
        const QString reason = file_.errorString();
        // Cancelled first, so the commit drops the temporary file and the target keeps its old
        // content.
        file_.cancelWriting();
        file_.commit();
        return reason.isEmpty() ? QStringLiteral("write failed") : reason;
    }
    if (!file_.commit()) return file_.errorString();
    return {};
}

QString firstLine(const QString& text) {
    int end = 0;
    while (end < text.size() && text.at(end) != u'\r' && text.at(end) != u'\n') ++end;
    return text.left(end);
}

}  // namespace zelvar::knih::exportwriter
