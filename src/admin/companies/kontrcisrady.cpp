/*
 * Looks for gaps in the number series of one document book. kontrcisrady finds the book's table,
 * reads its numbers in ascending order into a list and lets gapLines compare neighbours. The lines
 * found go into the cursor c_info, which stays open while the caller's print function runs and is
 * closed after it. A true result means that the check ran, not that the series has no gaps.
 */
#include "admin/companies/kontrcisrady.h"

#include "knih/core/services.h"
#include "knih/records/qvrappf.h"

namespace zelvar::admin {

using namespace zelvar::knih;

QStringList gapLines(const QStringList& numbers) {
    QStringList lines;
    // Starts at the second number, so an empty list or a single number gives no lines.
    for (int i = 1; i < numbers.size(); ++i) {
        const QString before = numbers.at(i - 1).trimmed();
        const QString now = numbers.at(i).trimmed();
        if (before.left(3) != now.left(3)) continue;  // a new series
        // A number for which strinkr gives no successor is passed over without a line.
        const auto next = Qvrappf::strinkr(before);
        if (!next || next.value() != now) lines << kTextNespojitost + before;
    }
    return lines;
}

bool kontrcisrady(DataSet& set, const QString& alias, const Date& od,
                  const ProtocolPrinter& print) {
    // The table definition of an open cursor takes precedence over the declared one.
    const TableDef* def = set.findDef(alias);
    if (Cursor* c = set.find(alias)) def = &c->table();
    if (!def || !def->findColumn(QStringLiteral("doklad")) ||
        !def->findColumn(QStringLiteral("dat_vyst"))) {
        messages().info(QStringLiteral("Knihu dokladů ") + alias +
                        QStringLiteral(" nelze zkontrolovat."));
        return false;
    }
    // The table's name comes from its declaration, the date is bound.
    auto r = set.select(QStringLiteral("SELECT doklad FROM ") + def->name() +
                            QStringLiteral(" WHERE dat_vyst >= ? ORDER BY doklad"),
                        {Value(od)}, QStringLiteral("c_kontrcisrady"));
    if (!r) {
        messages().info(r.error().message);
        return false;
    }
    QStringList numbers;
    Cursor& rows = set.cursor(QStringLiteral("c_kontrcisrady"));
    for (bool ok = rows.first(); ok && !rows.atEnd(); ok = rows.next())
        numbers << rows.text(QStringLiteral("doklad"));
    set.close(QStringLiteral("c_kontrcisrady"));
    const QStringList lines = gapLines(numbers);
    if (lines.isEmpty()) {
        messages().info(kTextSpojitostOk, QStringLiteral("Info"));
        return true;
    }
    auto info = set.createCursor(
        TableDef(QStringLiteral("c_info"), QString()).c(QStringLiteral("text"), 80));
    if (!info) {
        messages().info(info.error().message);
        return false;
    }
    for (const QString& line : lines)
        info.value()->appendRow({{QStringLiteral("text"), Value(line)}});
    info.value()->first();
    // An empty print function is allowed: the protocol is skipped and the result is still true.
    if (print) print(set, kTextProtokolNadpis + Date(clock().today()).toText());
    set.close(QStringLiteral("c_info"));
    return true;
}

}  // namespace zelvar::admin
