// The workbook of the export through libxlsxwriter: the column names in bold in the first row,
// then one row per cursor row. Numbers are number cells shown at the column's decimals (the
// sheet stores binary numbers; the text of the amount is exact to 15 digits), dates date cells
// shown dd.mm.yyyy, logical values boolean cells.
#include <xlsxwriter.h>

#include <QDir>
#include <QFileInfo>
#include <QTemporaryFile>
#include <algorithm>
#include <cstdio>

#include "knih/export/writers.h"
#include "knih/export/writerutil.h"

namespace zelvar::knih {

using exportwriter::firstLine;
using exportwriter::forEachRow;

namespace {

// The longest text an Excel cell holds. libxlsxwriter refuses a longer string with an error, which
// would fail the whole export, so texts are cut to this length.
constexpr int kMaxCellText = 32767;
constexpr double kMaxColumnWidth = 255;

// Drops the characters Excel forbids in a sheet name, so 'a/b' in apostrophes becomes ab. The cut
// comes before the apostrophes are stripped, because it can itself leave one at the end, where
// Excel does not accept it.
QString sheetName(const QString& wanted) {
    QString s;
    for (const QChar c : wanted)
        if (!QStringLiteral("[]:*?/\\").contains(c)) s += c;
    s = s.trimmed().left(LXW_SHEETNAME_MAX);
    while (s.startsWith(u'\'')) s.remove(0, 1);
    while (s.endsWith(u'\'')) s.chop(1);
    return s.isEmpty() ? QStringLiteral("Export") : s;
}

// Two decimals give "0.00"; zero or fewer give "0", without a point.
QString numberFormat(int decimals) {
    return decimals > 0 ? QStringLiteral("0.") + QString(decimals, u'0') : QStringLiteral("0");
}

// The library takes seconds with their fraction: 7 s and 250 ms become 7.25.
lxw_datetime toLxw(const QDate& d, const QTime& t = QTime(0, 0)) {
    return lxw_datetime{d.year(), d.month(),  d.day(),
                        t.hour(), t.minute(), double(t.second()) + t.msec() / 1000.0};
}

// Frees the workbook on the early returns of writeXlsx(). After workbook_close() the pointer has
// to be null.
struct Workbook {
    lxw_workbook* book = nullptr;
    ~Workbook() {
        // An unclosed workbook is only freed: closing writes the file.
        if (book) lxw_workbook_free(book);
    }
};

}  // namespace

// Returns an empty string on success, else the reason. The target is touched only by the rename at
// the end, so an earlier failure leaves it as it was.
QString writeXlsx(const ExportSource& source, const QString& path, const QString& sheet) {
    const auto& cols = source.cursor->table().columns();
    const QFileInfo target(path);
    QString temp;
    {
        // The workbook goes to a temporary name beside the target and replaces it when whole.
        QTemporaryFile reserve(
            target.absoluteDir().filePath(QStringLiteral(".zelvar-XXXXXX.xlsx")));
        // Only the name is reserved here and the library writes to it later, so the file must
        // outlive this object. From here on each failure has to return through fail(), which
        // removes it.
        reserve.setAutoRemove(false);
        if (!reserve.open()) return reserve.errorString();
        temp = reserve.fileName();
    }
    auto fail = [&temp](const QString& reason) {
        QFile::remove(temp);
        return reason;
    };

    Workbook wb;
    const QByteArray tempName = QFile::encodeName(temp);
    wb.book = workbook_new(tempName.constData());
    if (!wb.book) return fail(QStringLiteral("the workbook cannot be created"));
    const QByteArray name = sheetName(sheet).toUtf8();
    lxw_worksheet* ws = workbook_add_worksheet(wb.book, name.constData());
    if (!ws) return fail(QStringLiteral("the sheet cannot be added"));
    lxw_format* bold = workbook_add_format(wb.book);
    format_set_bold(bold);
    lxw_format* date = workbook_add_format(wb.book);
    format_set_num_format(date, "dd.mm.yyyy");
    lxw_format* dateTime = workbook_add_format(wb.book);
    format_set_num_format(dateTime, "dd.mm.yyyy hh:mm:ss");
    // Both lists run parallel to the columns; a column that is not a number holds a null format,
    // which the library takes as its default.
    std::vector<lxw_format*> numbers;
    std::vector<double> widths;
    for (size_t i = 0; i < cols.size(); ++i) {
        lxw_format* f = nullptr;
        if (cols[i].isNumber()) {
            f = workbook_add_format(wb.book);
            format_set_num_format(
                f, numberFormat(cols[i].type == ColumnType::Numeric ? cols[i].decimals : 0)
                       .toLatin1()
                       .constData());
        }
        numbers.push_back(f);
        // The width starts at the caption's length and grows to the declared width, or to the
        // shown length of a date: 10 for dd.mm.yyyy, 19 with the time. Memo columns grow further
        // while rows are written.
        double w = double(source.displayName(int(i)).size());
        if (cols[i].type == ColumnType::Char || cols[i].isNumber())
            w = std::max(w, double(cols[i].width));
        if (cols[i].type == ColumnType::Date) w = std::max(w, 10.0);
        if (cols[i].type == ColumnType::DateTime) w = std::max(w, 19.0);
        widths.push_back(w);
    }

    lxw_error err = LXW_NO_ERROR;
    // Keeps the first error, so that later ones do not hide the cause.
    auto check = [&err](lxw_error e) {
        if (e != LXW_NO_ERROR && err == LXW_NO_ERROR) err = e;
    };
    for (size_t i = 0; i < cols.size(); ++i)
        check(worksheet_write_string(ws, 0, lxw_col_t(i),
                                     source.displayName(int(i)).toUtf8().constData(), bold));
    // Row 0 holds the captions, so the first record goes to row 1 and the final value equals the
    // number of records written.
    lxw_row_t row = 0;
    forEachRow(*source.cursor, [&](const Cursor::RowData& r) {
        ++row;
        for (size_t i = 0; i < cols.size() && i < r.values.size(); ++i) {
            const Value& v = r.values[i];
            const auto col = lxw_col_t(i);
            switch (typeOf(v)) {
                case ValueType::Null:
                    break;
                case ValueType::Text: {
                    QString text = textOf(v);
                    if (cols[i].type == ColumnType::Memo) {
                        // As the older spreadsheet export did: the memo's first line.
                        text = firstLine(text);
                        widths[i] = std::max(widths[i], double(text.size()));
                    }
                    if (text.isEmpty()) break;
                    check(worksheet_write_string(
                        ws, row, col, text.left(kMaxCellText).toUtf8().constData(), nullptr));
                    break;
                }
                case ValueType::Number:
                    check(worksheet_write_number(ws, row, col, numberOf(v).toDouble(), numbers[i]));
                    break;
                case ValueType::Date: {
                    const Date d = dateOf(v);
                    if (d.isEmpty()) break;
                    lxw_datetime dt = toLxw(d.qdate());
                    check(worksheet_write_datetime(ws, row, col, &dt, date));
                    break;
                }
                case ValueType::DateTime: {
                    const QDateTime t = std::get<QDateTime>(v);
                    if (!t.isValid()) break;
                    lxw_datetime dt = toLxw(t.date(), t.time());
                    check(worksheet_write_datetime(ws, row, col, &dt, dateTime));
                    break;
                }
                case ValueType::Logical:
                    check(worksheet_write_boolean(ws, row, col, logicalOf(v) ? 1 : 0, nullptr));
                    break;
            }
        }
        // A false return ends forEachRow() at the record that failed.
        return err == LXW_NO_ERROR;
    });
    // Set after the rows, when the memo widths are known. One character is added and the sum
    // capped: a memo line of 400 characters gives 255.
    for (size_t i = 0; i < cols.size(); ++i)
        check(worksheet_set_column(ws, lxw_col_t(i), lxw_col_t(i),
                                   std::min(widths[i] + 1, kMaxColumnWidth), nullptr));
    // Tested before the row count, because a stop on an error also leaves rows missing and would
    // be reported as unread ones.
    if (err != LXW_NO_ERROR) return fail(QString::fromUtf8(lxw_strerror(err)));
    // forEachRow() does not tell when the cursor delivers fewer rows than it counted; this
    // comparison does.
    if (row != lxw_row_t(source.cursor->count()))
        return fail(QStringLiteral("rows could not be read"));

    const lxw_error closed = workbook_close(wb.book);
    // workbook_close() frees the workbook even when it fails; without this the guard would free it
    // a second time.
    wb.book = nullptr;
    if (closed != LXW_NO_ERROR) return fail(QString::fromUtf8(lxw_strerror(closed)));
    if (std::rename(tempName.constData(), QFile::encodeName(path).constData()) != 0)
        return fail(QStringLiteral("the file cannot be replaced"));
    return {};
}

}  // namespace zelvar::knih
