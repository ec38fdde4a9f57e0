/*
 * Loads a whole dBase III table into memory and gives up with a reason as soon as its parts
 * disagree. readDbf takes the fixed header, then the field descriptors, and checks the lengths
 * they give against each other and against the file size before it cuts out any record. If a memo
 * field is present, the .dbt file of the same name is loaded too, and each memo value is looked up
 * there by its block number.
 */
#include "dbfreader.h"

#include <QFile>
#include <QFileInfo>
#include <algorithm>

#include "knih/core/cp1250.h"

namespace zelvar::testing {

namespace {

// Goes from the highest byte down, since the lowest is stored first: the bytes 41 01 (hex) give
// 0x0141, which is 321. At most four bytes fit the result.
quint32 le(const QByteArray& b, int at, int bytes) {
    quint32 v = 0;
    for (int i = bytes - 1; i >= 0; --i) v = (v << 8) | quint8(b.at(at + i));
    return v;
}

// Its value lets a caller write the reason and return in one statement; readDbf drops it through
// the comma operator and returns nullopt.
bool fail(QString* error, const QString& why) {
    if (error) *error = why;
    return false;
}

}  // namespace

std::optional<DbfTable> readDbf(const QString& path, QString* error) {
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly)) return fail(error, f.errorString()), std::nullopt;
    const QByteArray b = f.readAll();
    // 32 bytes of fixed header and at least the terminator.
    if (b.size() < 33) return fail(error, QStringLiteral("short header")), std::nullopt;
    DbfTable t;
    t.version = quint8(b.at(0));
    t.year = 1900 + quint8(b.at(1));
    t.month = quint8(b.at(2));
    t.day = quint8(b.at(3));
    const quint32 count = le(b, 4, 4);
    t.headerLength = int(le(b, 8, 2));
    t.recordLength = int(le(b, 10, 2));
    t.languageDriver = quint8(b.at(29));
    for (int at = 32; at < t.headerLength - 1; at += 32) {
        if (b.at(at) == '\x0D') break;
        DbfField field;
        // The name is padded with zero bytes, and reading it as a C string stops at the first of
        // them.
        field.name = QString::fromLatin1(b.mid(at, 11).constData());
        field.type = b.at(at + 11);
        field.width = quint8(b.at(at + 16));
        field.decimals = quint8(b.at(at + 17));
        t.fields << field;
    }
    if (b.at(32 + 32 * t.fields.size()) != '\x0D')
        return fail(error, QStringLiteral("no header terminator")), std::nullopt;
    // Starts at 1 for the deletion mark in front of each record: fields of 10 and 12 make a record
    // of 23.
    int sum = 1;
    for (const DbfField& field : t.fields) sum += field.width;
    if (sum != t.recordLength) return fail(error, QStringLiteral("record length")), std::nullopt;
    // Multiplied in 64 bits so that a large count cannot wrap round and pass the check.
    if (b.size() < t.headerLength + qint64(count) * t.recordLength)
        return fail(error, QStringLiteral("short records")), std::nullopt;

    QByteArray memo;
    const bool withMemo = std::any_of(t.fields.begin(), t.fields.end(),
                                      [](const DbfField& x) { return x.type == 'M'; });
    if (withMemo) {
        const QFileInfo info(path);
        QFile m(info.path() + u'/' + info.completeBaseName() + QStringLiteral(".dbt"));
        if (!m.open(QIODevice::ReadOnly))
            return fail(error, QStringLiteral("no memo file")), std::nullopt;
        memo = m.readAll();
    }
    for (quint32 r = 0; r < count; ++r) {
        const int at = t.headerLength + int(r) * t.recordLength;
        t.deleted << (b.at(at) == '*');
        int pos = at + 1;
        QStringList values;
        for (const DbfField& field : t.fields) {
            const QByteArray raw = b.mid(pos, field.width);
            pos += field.width;
            if (field.type == 'M') {
                // The field holds the block number as text. Blanks convert to 0 and mean an empty
                // memo; block 3 starts at byte 1536 and its text runs up to the double 0x1A.
                const int block = raw.trimmed().toInt();
                QString text;
                if (block > 0) {
                    const int start = block * 512;
                    const int end = int(memo.indexOf("\x1A\x1A", start));
                    if (start >= memo.size() || end < 0)
                        return fail(error, QStringLiteral("memo block")), std::nullopt;
                    text = zelvar::knih::fromCp1250(memo.mid(start, end - start));
                }
                values << text;
            } else {
                values << zelvar::knih::fromCp1250(raw);
            }
        }
        t.records << values;
    }
    const qint64 end = t.headerLength + qint64(count) * t.recordLength;
    // A missing end mark is only reported to the caller and does not make the table unreadable.
    t.endMark = b.size() > end && b.at(end) == '\x1A';
    return t;
}

}  // namespace zelvar::testing
