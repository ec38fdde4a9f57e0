// The dBase III table of the export, written from the published file layout: a 32-byte header
// (version, date of the last change, record count, header and record length, language
// driver), one 32-byte descriptor per field, 0x0D, the fixed-width records each led by a blank
// deletion mark, and 0x1A. Memo fields hold the number of their first 512-byte block in the
// companion .dbt file, whose block 0 holds the next free block; each memo ends with two 0x1A.
#include <QFileInfo>
#include <QSet>
#include <algorithm>

#include "knih/core/cp1250.h"
#include "knih/core/services.h"
#include "knih/export/writers.h"
#include "knih/export/writerutil.h"

namespace zelvar::knih {

using exportwriter::forEachRow;
using exportwriter::OutputFile;

namespace {

constexpr int kBlock = 512;
constexpr char kVersion = 0x03;
constexpr char kVersionWithMemo = char(0x83);
constexpr char kLanguageCp1250 = char(0xC8);
constexpr int kMaxCharWidth = 254;
constexpr int kMaxNumericWidth = 20;
// Room for the longest signed 64-bit number: -9223372036854775808 has 20 characters.
constexpr int kIntegerWidth = 20;
// The length of "yyyy-MM-dd hh:mm:ss", the text form fieldBytes writes.
constexpr int kDateTimeWidth = 19;
// The largest block number a quint32 can hold, 4294967295, has ten digits.
constexpr int kMemoWidth = 10;

// Low byte first, written in place: 321 (0x0141) becomes 0x41, 0x01. The array must already reach
// past the bytes that are set.
void putLe16(QByteArray& b, int at, quint32 v) {
    b[at] = char(v & 0xFF);
    b[at + 1] = char((v >> 8) & 0xFF);
}
void putLe32(QByteArray& b, int at, quint32 v) {
    for (int i = 0; i < 4; ++i) b[at + i] = char((v >> (8 * i)) & 0xFF);
}

// A date with time goes out as text, because the D type of dBase III has no room for a time.
char fieldType(const ColumnDef& c) {
    switch (c.type) {
        case ColumnType::Char:
        case ColumnType::DateTime:
            return 'C';
        case ColumnType::Numeric:
        case ColumnType::Integer:
            return 'N';
        case ColumnType::Date:
            return 'D';
        case ColumnType::Logical:
            return 'L';
        case ColumnType::Memo:
            return 'M';
    }
    return 'C';
}

int fieldDecimals(const ColumnDef& c) {
    if (c.type != ColumnType::Numeric) return 0;
    // Two places of the width stay free for a leading digit and the decimal point: a width of 8
    // allows at most 6 decimals, and a width of 1 or 2 allows none.
    return std::clamp(c.decimals, 0, std::max(0, fieldWidth(c) - 2));
}

// Upper-case ASCII letters, digits and "_", at most 10 characters, each name once.
QStringList fieldNames(const ExportSource& source) {
    QStringList out;
    QSet<QString> taken;
    const int n = int(source.cursor->table().columns().size());
    for (int i = 0; i < n; ++i) {
        // Form D splits an accented letter into its base letter and a mark, and the loop drops the
        // mark. "Číslo dokladu" becomes CISLO_DOKLADU and, after the cut to ten, CISLO_DOKL.
        const QString decomposed = source.displayName(i).normalized(QString::NormalizationForm_D);
        QString name;
        for (const QChar c : decomposed) {
            if (c.category() == QChar::Mark_NonSpacing) continue;
            const QChar u = c.toUpper();
            name += (u >= u'A' && u <= u'Z') || (u >= u'0' && u <= u'9') || u == u'_' ? u : u'_';
        }
        // A name must begin with a letter. The F is put in front before the cut to ten characters,
        // so the result stays within the limit: "1. sazba" gives F1__SAZBA.
        if (name.isEmpty() || !(name.at(0) >= u'A' && name.at(0) <= u'Z')) name.prepend(u'F');
        name = name.left(10);
        const QString base = name;
        // The number replaces the end of the unchanged base, so the length never passes ten: a
        // second CISLO_DOKL becomes CISLO_DOK1, and with k at 10 it would be CISLO_DO10.
        for (int k = 1; taken.contains(name); ++k) {
            const QString suffix = QString::number(k);
            name = base.left(10 - suffix.size()) + suffix;
        }
        taken.insert(name);
        out << name;
    }
    return out;
}

// The field's bytes, exactly `width` of them; nullopt when a number does not fit.
std::optional<QByteArray> fieldBytes(const Value& v, const ColumnDef& c, int width,
                                     quint32 memoBlock) {
    QByteArray b;
    switch (c.type) {
        case ColumnType::Char:
            // The cut comes after the conversion to Windows-1250, which has one byte per
            // character, so the width counts bytes and no character is split.
            b = toCp1250(textOf(v)).left(width);
            return b.leftJustified(width, ' ');
        case ColumnType::DateTime: {
            // A value of another type leaves the time invalid, and the field is filled with
            // blanks.
            const QDateTime t =
                typeOf(v) == ValueType::DateTime ? std::get<QDateTime>(v) : QDateTime();
            if (t.isValid()) b = t.toString(QStringLiteral("yyyy-MM-dd hh:mm:ss")).toLatin1();
            return b.leftJustified(width, ' ');
        }
        case ColumnType::Numeric:
        case ColumnType::Integer: {
            if (isNull(v)) return QByteArray(width, ' ');
            b = numberOf(v).withScale(fieldDecimals(c)).toString().toLatin1();
            // A number is never shortened to fit, since the missing digits would turn it into a
            // different one. The nullopt makes writeDbf give up the export.
            if (b.size() > width) return std::nullopt;
            return b.rightJustified(width, ' ');
        }
        case ColumnType::Date: {
            const Date d = dateOf(v);
            if (d.isEmpty()) return QByteArray(width, ' ');
            return d.qdate().toString(QStringLiteral("yyyyMMdd")).toLatin1();
        }
        case ColumnType::Logical:
            return QByteArray(1, logicalOf(v) ? 'T' : 'F');
        case ColumnType::Memo:
            // Block 0 is the header of the memo file and texts start at block 1, so 0 is free to
            // mean "no memo" and gives a blank field.
            if (memoBlock == 0) return QByteArray(width, ' ');
            return QByteArray::number(memoBlock).rightJustified(width, ' ');
    }
    return QByteArray(width, ' ');
}

}  // namespace

// The descriptors, the record length and the field bytes all take their width from here; a second
// rule elsewhere would shift the columns against each other. The limits also keep the width within
// the single byte the descriptor has for it.
int fieldWidth(const ColumnDef& c) {
    switch (c.type) {
        case ColumnType::Char:
            return std::clamp(c.width, 1, kMaxCharWidth);
        case ColumnType::Numeric:
            return std::clamp(c.width, 1, kMaxNumericWidth);
        case ColumnType::Integer:
            return kIntegerWidth;
        case ColumnType::Date:
            return 8;
        case ColumnType::DateTime:
            return kDateTimeWidth;
        case ColumnType::Logical:
            return 1;
        case ColumnType::Memo:
            return kMemoWidth;
    }
    return 1;
}

// Starts at 1 for the deletion mark: a date and a ten-character text give 1 + 8 + 10 = 19.
int recordLength(const TableDef& table) {
    int n = 1;
    for (const ColumnDef& c : table.columns()) n += fieldWidth(c);
    return n;
}

// The last byte is the 0x0D that ends the descriptors: three columns give 32 + 96 + 1 = 129.
int headerSize(const TableDef& table) { return 32 + 32 * int(table.columns().size()) + 1; }

// The record length is widened before the multiplication, so large tables do not overflow an int.
// The final 1 is the closing 0x1A.
qint64 estimatedSize(const Cursor& cursor) {
    return headerSize(cursor.table()) + qint64(recordLength(cursor.table())) * cursor.count() + 1;
}

// The complete base name keeps inner dots, and the case of the extension is carried over:
// "FV.1.DBF" gives "FV.1.DBT", "fv.dbf" gives "fv.dbt".
QString dbtPath(const QString& dbfPath) {
    const QFileInfo f(dbfPath);
    const QString suffix = f.suffix();
    const QString memo = suffix == suffix.toUpper() && !suffix.isEmpty() ? QStringLiteral("DBT")
                                                                         : QStringLiteral("dbt");
    return f.path() + u'/' + f.completeBaseName() + u'.' + memo;
}

QString writeDbf(const ExportSource& source, const QString& path) {
    const TableDef& table = source.cursor->table();
    const auto& cols = table.columns();
    const bool withMemo = std::any_of(
        cols.begin(), cols.end(), [](const ColumnDef& c) { return c.type == ColumnType::Memo; });
    const int header = headerSize(table);
    const int record = recordLength(table);
    // Both lengths go into 16-bit header fields. The test stands before the files are opened, so a
    // table that is too wide creates neither of them.
    if (header > 0xFFFF || record > 0xFFFF) return QStringLiteral("too many fields");
    const qint64 count = source.cursor->count();

    OutputFile dbf(path);
    if (!dbf.open()) return dbf.openError();
    std::optional<OutputFile> dbt;
    if (withMemo) {
        dbt.emplace(dbtPath(path));
        if (!dbt->open()) return dbt->openError();
        dbt->write(QByteArray(kBlock, '\0'));  // block 0, rewritten below
    }

    QByteArray head(32, '\0');
    const QDate today = clock().today();
    head[0] = withMemo ? kVersionWithMemo : kVersion;
    // The year is stored as an offset from 1900 in one byte: 2024 gives 124.
    head[1] = char(today.year() - 1900);
    head[2] = char(today.month());
    head[3] = char(today.day());
    // The count is written before the rows are read, which is why the rows are counted again and
    // compared after the loop.
    putLe32(head, 4, quint32(count));
    putLe16(head, 8, quint32(header));
    putLe16(head, 10, quint32(record));
    head[29] = kLanguageCp1250;
    const QStringList names = fieldNames(source);
    for (size_t i = 0; i < cols.size(); ++i) {
        QByteArray d(32, '\0');
        const QByteArray name = names[int(i)].toLatin1();
        // Names have at most ten characters, so the zero that fills byte 10 stays and ends the
        // name.
        std::copy(name.begin(), name.end(), d.begin());
        d[11] = fieldType(cols[i]);
        d[16] = char(fieldWidth(cols[i]));
        d[17] = char(fieldDecimals(cols[i]));
        head += d;
    }
    head += char(0x0D);
    dbf.write(head);

    quint32 nextBlock = 1;
    QString failure;
    qint64 written = 0;
    forEachRow(*source.cursor, [&](const Cursor::RowData& r) {
        QByteArray rec(1, ' ');
        for (size_t i = 0; i < cols.size(); ++i) {
            // A row may carry fewer values than the table has columns; the rest are treated as
            // empty, so the record keeps its full length.
            const Value v = i < r.values.size() ? r.values[i] : Value();
            quint32 block = 0;
            if (cols[i].type == ColumnType::Memo && !textOf(v).isEmpty()) {
                QByteArray text = toCp1250(textOf(v));
                // 0x1A marks the end of a memo, so one inside the text would cut it short for a
                // reader.
                text.replace('\x1A', "");
                text += "\x1A\x1A";
                // Rounds up to whole blocks, end marks included: 510 bytes of text plus 2 fill one
                // block exactly, 511 plus 2 need two.
                const int blocks = int((text.size() + kBlock - 1) / kBlock);
                dbt->write(text.leftJustified(blocks * kBlock, '\0'));
                // The record stores the first block of its text, so the number is taken before
                // nextBlock moves on.
                block = nextBlock;
                nextBlock += quint32(blocks);
            }
            const auto bytes = fieldBytes(v, cols[i], fieldWidth(cols[i]), block);
            if (!bytes) {
                failure = QStringLiteral("the value of %1 does not fit its field")
                              .arg(source.displayName(int(i)));
                return false;
            }
            rec += *bytes;
        }
        dbf.write(rec);
        ++written;
        return true;
    });
    // The header already promises count records, so a file with a different number would
    // contradict itself. Both kinds of failure return before either file is committed.
    if (failure.isEmpty() && written != count) failure = QStringLiteral("rows could not be read");
    if (!failure.isEmpty()) return failure;
    dbf.write(QByteArray(1, '\x1A'));

    if (dbt) {
        // Block 0: the next free block, then the version of the memo file.
        QByteArray first(kBlock, '\0');
        putLe32(first, 0, nextBlock);
        first[16] = 0x03;
        dbt->writeAt(0, first);
        // The memo file is committed first: if that fails, no table is committed that points into
        // it.
        if (QString e = dbt->commit(); !e.isEmpty()) return e;
    }
    return dbf.commit();
}

}  // namespace zelvar::knih
