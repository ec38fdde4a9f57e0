/*
 * Supplies the PostgreSQL pieces from which ServerDialect assembles its DDL: quoting, column
 * types, identity and guid clauses, and empty-date literals. It also sorts server errors into
 * kinds, going by SQLSTATE and looking at the message text only when no state came with the error.
 */
#include "knih/data/server/postgresdialect.h"

#include <algorithm>

namespace zelvar::knih {

namespace {

// The declared width counts the decimal point, which numeric precision does not: width 14 with 2
// decimals gives numeric(13,2). At least one digit is kept before the point, so width 2 with 2
// decimals gives numeric(3,2), not a precision below the scale. PostgreSQL accepts a declared
// precision of at most 1000.
int precision(const ColumnDef& column) {
    const int digits = column.width - (column.decimals > 0 ? 1 : 0);
    return std::clamp(std::max(digits, column.decimals + 1), 1, 1000);
}

}  // namespace

QString PostgresDialect::quote(const QString& identifier) const {
    QString s = identifier;
    // A quote inside the name is doubled, so `a"b` becomes `"a""b"`. PostgreSQL keeps the case of
    // quoted names, so callers must pass them exactly as created.
    s.replace(QLatin1Char('"'), QStringLiteral("\"\""));
    return QLatin1Char('"') + s + QLatin1Char('"');
}

QString PostgresDialect::columnType(const ColumnDef& column) const {
    switch (column.type) {
        case ColumnType::Char:
            // PostgreSQL refuses varchar(0), so a column declared without a width gets one
            // character.
            return QStringLiteral("varchar(%1)").arg(std::max(column.width, 1));
        case ColumnType::Numeric:
            return QStringLiteral("numeric(%1,%2)").arg(precision(column)).arg(column.decimals);
        case ColumnType::Date:
            return QStringLiteral("date");
        case ColumnType::DateTime:
            // Precision 0 stores whole seconds; the server rounds a fraction away.
            return QStringLiteral("timestamp(0)");
        case ColumnType::Logical:
            return QStringLiteral("boolean");
        case ColumnType::Memo:
            return QStringLiteral("text");
        case ColumnType::Integer:
            return QStringLiteral("integer");
    }
    return {};
}

QString PostgresDialect::idClause() const {
    // GENERATED ALWAYS makes the server refuse an ordinary INSERT that supplies its own id, which
    // keeps the numbering with the store.
    return quote(kIdColumn) + QStringLiteral(" integer GENERATED ALWAYS AS IDENTITY PRIMARY KEY");
}

QString PostgresDialect::guidClause() const {
    return quote(kGuidColumn) + QStringLiteral(" char(36) NOT NULL");
}

// These literals must denote the same day as kServerEmptyDate, or rows filled by the column
// default would read back as real dates.
QString PostgresDialect::emptyDateLiteral(ColumnType type) const {
    return type == ColumnType::DateTime ? QStringLiteral("TIMESTAMP '1900-01-01 00:00:00'")
                                        : QStringLiteral("DATE '1900-01-01'");
}

QString PostgresDialect::createTableStatement(const QString& name, const QString& body) const {
    return QStringLiteral("CREATE TABLE IF NOT EXISTS ") + quote(name) + QStringLiteral(" (") +
           body + QLatin1Char(')');
}

QStringList PostgresDialect::addColumn(const TableDef& table, const ColumnDef& column) const {
    return {QStringLiteral("ALTER TABLE ") + quote(table.name()) +
            QStringLiteral(" ADD COLUMN IF NOT EXISTS ") + columnClause(column)};
}

QString PostgresDialect::yearMonthText(const QString& quotedColumn) const {
    return QStringLiteral("to_char(") + quotedColumn + QStringLiteral(", 'YYYYMM')");
}

QString PostgresDialect::createCzechCollation() {
    return QStringLiteral(
        "DO $$ BEGIN IF NOT EXISTS (SELECT 1 FROM pg_collation WHERE collname = 'cs-CZ-x-icu') "
        "THEN CREATE COLLATION \"cs-CZ-x-icu\" (provider = icu, locale = 'cs-CZ'); END IF; "
        "END $$");
}

ErrorKind PostgresDialect::errorKind(const QString& sqlState, int, const QString& text) const {
    if (sqlState == QLatin1String("23505")) return ErrorKind::Duplicate;
    // Deadlock, unavailable lock and serialization failure share one kind: another transaction was
    // in the way, and a repeat may succeed.
    if (sqlState == QLatin1String("40P01") || sqlState == QLatin1String("55P03") ||
        sqlState == QLatin1String("40001"))
        return ErrorKind::Locked;
    if (sqlState == QLatin1String("22003")) return ErrorKind::Overflow;
    // The states for an undefined table and an undefined column.
    if (sqlState == QLatin1String("42P01") || sqlState == QLatin1String("42703"))
        return ErrorKind::NotFound;
    // Class 08 holds connection exceptions; the 57P codes include a server shutting down or not
    // yet accepting connections.
    if (sqlState.startsWith(QLatin1String("08")) || sqlState.startsWith(QLatin1String("57P")))
        return ErrorKind::Connection;
    if (sqlState.isEmpty()) {
        // Errors that reach us without a statement's diagnostics (commit, connect).
        if (text.contains(QLatin1String("duplicate key"))) return ErrorKind::Duplicate;
        if (text.contains(QLatin1String("connection"), Qt::CaseInsensitive))
            return ErrorKind::Connection;
    }
    return ErrorKind::Failed;
}

}  // namespace zelvar::knih
