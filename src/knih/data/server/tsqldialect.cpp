/*
 * Supplies the T-SQL wording for the operations the dialect interface leaves to each engine:
 * names, column types, schema changes, limited queries, savepoints and error codes. The methods
 * keep no state and send nothing; they return text for the caller to run, or an ErrorKind.
 * Statements that create a table, column or index test for it first, so running them again changes
 * nothing. Names go through quote() where they stand as identifiers and through literal() where
 * they are looked up in the catalog.
 */
#include "knih/data/server/tsqldialect.h"

#include <algorithm>

namespace zelvar::knih {

namespace {

// A name of the program's own schema as a T-SQL string literal (N'...').
QString literal(const QString& text) {
    QString s = text;
    // An apostrophe is doubled so that it does not end the literal: a'b becomes N'a''b'.
    s.replace(QLatin1Char('\''), QStringLiteral("''"));
    return QStringLiteral("N'") + s + QLatin1Char('\'');
}

// The declared width counts the decimal point, the numeric precision does not: width 12 with 2
// decimals gives numeric(11,2), width 10 without decimals numeric(10,0).
int precision(const ColumnDef& column) {
    const int digits = column.width - (column.decimals > 0 ? 1 : 0);
    // At least one digit is kept before the decimals: width 3 with 2 decimals would leave 2 digits
    // and is raised to numeric(3,2). 38 is the largest precision SQL Server accepts.
    return std::clamp(std::max(digits, column.decimals + 1), 1, 38);
}

}  // namespace

QString TsqlDialect::quote(const QString& identifier) const {
    QString s = identifier;
    // Only the closing bracket needs doubling inside a bracketed name: a]b becomes [a]]b].
    s.replace(QLatin1Char(']'), QStringLiteral("]]"));
    return QLatin1Char('[') + s + QLatin1Char(']');
}

QString TsqlDialect::columnType(const ColumnDef& column) const {
    switch (column.type) {
        case ColumnType::Char:
            // A length of 0 is not valid for nvarchar, hence the minimum of 1.
            return QStringLiteral("nvarchar(%1)").arg(std::max(column.width, 1));
        case ColumnType::Numeric:
            return QStringLiteral("numeric(%1,%2)").arg(precision(column)).arg(column.decimals);
        case ColumnType::Date:
            return QStringLiteral("date");
        case ColumnType::DateTime:
            return QStringLiteral("datetime");
        case ColumnType::Logical:
            return QStringLiteral("bit");
        case ColumnType::Memo:
            return QStringLiteral("nvarchar(max)");
        case ColumnType::Integer:
            return QStringLiteral("int");
    }
    return {};
}

QString TsqlDialect::idClause() const {
    return quote(kIdColumn) + QStringLiteral(" int IDENTITY(1,1) NOT NULL PRIMARY KEY");
}

// 36 characters hold a GUID written with hyphens and without braces. There is no default, so an
// INSERT has to supply the value.
QString TsqlDialect::guidClause() const {
    return quote(kGuidColumn) + QStringLiteral(" char(36) NOT NULL");
}

// The form without hyphens is read as year, month, day under any language or DATEFORMAT setting of
// the session, which does not hold for '1900-01-01' with datetime.
QString TsqlDialect::emptyDateLiteral(ColumnType type) const {
    return type == ColumnType::DateTime ? QStringLiteral("'19000101 00:00:00'")
                                        : QStringLiteral("'19000101'");
}

QString TsqlDialect::createTableStatement(const QString& name, const QString& body) const {
    return QStringLiteral("IF OBJECT_ID(") + literal(name) + QStringLiteral(", N'U') IS NULL ") +
           QStringLiteral("CREATE TABLE ") + quote(name) + QStringLiteral(" (") + body +
           QLatin1Char(')');
}

// COL_LENGTH returns NULL for a column that does not exist. The default in the column clause lets
// a NOT NULL column be added to a table that already has rows, which receive that default.
QStringList TsqlDialect::addColumn(const TableDef& table, const ColumnDef& column) const {
    return {QStringLiteral("IF COL_LENGTH(") + literal(table.name()) + QStringLiteral(", ") +
            literal(column.name) + QStringLiteral(") IS NULL ALTER TABLE ") + quote(table.name()) +
            QStringLiteral(" ADD ") + columnClause(column)};
}

QString TsqlDialect::createIndex(const TableDef& table, const IndexDef& index) const {
    // The column's collation (Czech_CI_AS) orders the index; T-SQL indexes have none of
    // their own.
    QStringList parts;
    // `descending` belongs to the whole index, so DESC is put on each of its columns.
    for (const auto& name : index.columns)
        parts << quote(name) + (index.descending ? QStringLiteral(" DESC") : QString());
    const QString name = indexName(table, index);
    // Index names are unique only within a table in SQL Server, so the check compares the table's
    // object_id as well.
    return QStringLiteral("IF NOT EXISTS (SELECT 1 FROM sys.indexes WHERE name = ") +
           literal(name) + QStringLiteral(" AND object_id = OBJECT_ID(") + literal(table.name()) +
           QStringLiteral(")) CREATE ") + (index.unique ? QStringLiteral("UNIQUE ") : QString()) +
           QStringLiteral("INDEX ") + quote(name) + QStringLiteral(" ON ") + quote(table.name()) +
           QStringLiteral(" (") + parts.join(QStringLiteral(", ")) + QLatin1Char(')');
}

QString TsqlDialect::selectLimited(const QString& columns, const QString& from,
                                   const QString& where, const QString& orderBy, int limit) const {
    QString sql = QStringLiteral("SELECT ");
    // A negative limit leaves TOP out and returns all rows; 0 is a real limit and returns none.
    if (limit >= 0) sql += QStringLiteral("TOP (%1) ").arg(limit);
    sql += columns + QStringLiteral(" FROM ") + from;
    if (!where.isEmpty()) sql += QStringLiteral(" WHERE ") + where;
    if (!orderBy.isEmpty()) sql += QStringLiteral(" ORDER BY ") + orderBy;
    return sql;
}

// Holds two placeholders, so the same value has to be bound twice in a row. The second half
// matches a null value with a null column, which "= ?" alone does not. The outer parentheses let
// the condition be joined by AND.
QString TsqlDialect::nullSafeEqual(const QString& quotedColumn) const {
    return QStringLiteral("(") + quotedColumn + QStringLiteral(" = ? OR (") + quotedColumn +
           QStringLiteral(" IS NULL AND ? IS NULL))");
}

QString TsqlDialect::savepoint(const QString& name) const {
    return QStringLiteral("SAVE TRANSACTION ") + name;
}

// Given a savepoint's name, this undoes only the work done since it; the transaction stays open
// and still needs its commit or rollback.
QString TsqlDialect::rollbackToSavepoint(const QString& name) const {
    return QStringLiteral("ROLLBACK TRANSACTION ") + name;
}

// OUTPUT makes the INSERT return a row with the `id` the server has just assigned, so no second
// query is needed to learn it.
QString TsqlDialect::insert(const TableDef& table, const QStringList& columns) const {
    return insertInto(table, columns, QStringLiteral(" OUTPUT INSERTED.") + quote(kIdColumn), {});
}

// Style 112 writes yyyymmdd and char(6) keeps the first six characters: 2024-03-15 gives 202403.
QString TsqlDialect::yearMonthText(const QString& quotedColumn) const {
    return QStringLiteral("CONVERT(char(6), ") + quotedColumn + QStringLiteral(", 112)");
}

// The native number is tried first because it is more exact: 2627 and 2601 are told apart from
// other constraint errors, which share SQLSTATE 23000. SQLSTATE decides only for numbers not
// listed, and what neither recognises is Failed.
ErrorKind TsqlDialect::errorKind(const QString& sqlState, int native, const QString&) const {
    switch (native) {
        case 2627:  // unique constraint
        case 2601:  // unique index
            return ErrorKind::Duplicate;
        case 1205:  // deadlock victim
        case 1222:  // lock request time-out
            return ErrorKind::Locked;
        case 8115:  // arithmetic overflow converting to numeric
            return ErrorKind::Overflow;
        case 207:  // invalid column name
        case 208:  // invalid object name
            return ErrorKind::NotFound;
        case 233:    // no process on the other end of the pipe
        case 10053:  // connection aborted
        case 10054:  // connection reset by peer
            return ErrorKind::Connection;
        default:
            break;
    }
    // Class 08 holds the connection errors, so the prefix covers codes such as 08001 and 08S01.
    if (sqlState.startsWith(QLatin1String("08"))) return ErrorKind::Connection;
    if (sqlState == QLatin1String("22003")) return ErrorKind::Overflow;
    if (sqlState == QLatin1String("42S02") || sqlState == QLatin1String("42S22"))
        return ErrorKind::NotFound;
    return ErrorKind::Failed;
}

}  // namespace zelvar::knih
