/*
 * Reads and sets the logical columns of document rows through SQL run on the table set given at
 * construction. Both methods first pass the table and column names through known(), because those
 * names are spliced into the statement text, while the document number and the new value travel as
 * parameters.
 */
#include "knih/print/documentflags.h"

#include "knih/data/dataset.h"
#include "knih/data/sqlcommand.h"

namespace zelvar::knih::print {

namespace {

// Table and column names come from this fixed list only, never from the caller's text.
bool known(const QString& table, const QString& column) {
    static const QStringList tables{"fakvyst", "objvyst", "objprij", "skldokla", "pokladna"};
    return tables.contains(table) &&
           (column == QLatin1String("akcetisk") || column == QLatin1String("akcemail"));
}

const QString kFlagCursor = QStringLiteral("c_tiskflag");

}  // namespace

std::optional<bool> SqlDocumentFlags::flag(const QString& table, const QString& doklad,
                                           const QString& column) {
    // The caller cannot tell a refused name from a missing document; zapisreport lets the output
    // go on in both cases.
    if (!known(table, column)) return std::nullopt;
    const qint64 rows =
        sql_command(set_, QStringLiteral("SELECT %1 FROM %2 WHERE doklad = ?").arg(column, table),
                    {Value(doklad)}, {.cursor = kFlagCursor});
    Cursor* c = set_.find(kFlagCursor);
    std::optional<bool> value;
    if (rows > 0 && c && c->first()) value = c->logical(column);
    // The value is copied out before the closing, and the cursor is closed even when no row came,
    // so the fixed name does not stay open in the window's set.
    if (c) set_.close(kFlagCursor);
    return value;
}

DbError SqlDocumentFlags::setFlag(const QString& table, const QString& doklad,
                                  const QString& column) {
    if (!known(table, column)) return DbError{};
    DbError error;
    sql_command(set_, QStringLiteral("UPDATE %1 SET %2 = ? WHERE doklad = ?").arg(table, column),
                {Value(true), Value(doklad)}, {}, &error);
    return error;
}

}  // namespace zelvar::knih::print
