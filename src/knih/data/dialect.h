// What differs between the engines the data layer talks to: identifier quoting, column types,
// DDL, collation clauses, LIMIT/TOP, transaction statements, how a program value is bound and
// read back (empty dates, exact numbers) and how driver errors map to DbError.
// SqliteDialect (sqlitedialect.h) is the embedded store's.
//
// For the server-mode helper: implement TsqlDialect and PostgresDialect by overriding the pure
// members; the defaults of the others are written for SQLite and PostgreSQL syntax. Rules the
// rest of the layer relies on:
//  - toDb(value, column) with a column converts for that column (N at its decimals, empty date
//    as the engine stores it: NULL locally, 1900-01-01 on SQL Server); with column == nullptr
//    (free SQL) by the value's own type.
//  - fromDb(v, column) returns the program value: C without trailing blanks, N/I as Decimal at
//    the column's decimals, D empty for NULL (and for 1900-01-01 on SQL Server), L as bool.
//  - createIndex must be idempotent (the schema update runs it on existing files).
//  - nullSafeEqual gives a condition that is true when the column equals the bound value(s) or
//    both are NULL; conflict detection binds the original value `markers()` times.
//  - insert(...) returns the statement for one new row; when insertYieldsId() the statement's
//    first result column is the new id (RETURNING / OUTPUT INSERTED.id), else the driver's
//    last insert id is used.
#pragma once

#include <QSqlError>
#include <QString>
#include <QStringList>
#include <QVariant>

#include "knih/core/value.h"
#include "knih/data/error.h"
#include "knih/data/schema.h"

namespace zelvar::knih {

class Dialect {
public:
    virtual ~Dialect() = default;

    virtual QString name() const = 0;  // "sqlite", "tsql", "postgresql"

    // "fakvyst" -> "\"fakvyst\"" (or [fakvyst]).
    virtual QString quote(const QString& identifier) const = 0;
    // Column type with width and decimals: TEXT / nvarchar(10) / numeric(14,2) ...
    virtual QString columnType(const ColumnDef& column) const = 0;
    // CREATE TABLE with `id`, `guid` and the declared columns, followed by its indexes.
    virtual QStringList createTable(const TableDef& table) const = 0;
    virtual QStringList addColumn(const TableDef& table, const ColumnDef& column) const = 0;
    // CREATE [UNIQUE] INDEX IF NOT EXISTS with the collation of the tag on its text columns.
    virtual QString createIndex(const TableDef& table, const IndexDef& index) const;
    virtual QString indexName(const TableDef& table, const IndexDef& index) const {
        return table.name() + QLatin1Char('_') + index.tag;
    }
    // Appended to a text expression to compare it the index's way (" COLLATE czech").
    virtual QString collate(Collation collation) const = 0;
    // The ORDER BY list of an index tag, `id` last so equal keys keep a stable order.
    virtual QString orderBy(const TableDef& table, const IndexDef& index,
                            bool descending = false) const;

    // SELECT with at most `limit` rows (LIMIT n / TOP n); `where` and `orderBy` may be empty.
    virtual QString selectLimited(const QString& columns, const QString& from, const QString& where,
                                  const QString& orderBy, int limit) const;
    // Null-safe equality of a quoted column with a bound value.
    virtual QString nullSafeEqual(const QString& quotedColumn) const {
        return quotedColumn + QStringLiteral(" IS NOT DISTINCT FROM ?");
    }
    virtual int nullSafeMarkers() const { return 1; }

    // Transactions; nesting uses savepoints.
    virtual QString beginTransaction() const { return QStringLiteral("BEGIN"); }
    virtual QString commitTransaction() const { return QStringLiteral("COMMIT"); }
    virtual QString rollbackTransaction() const { return QStringLiteral("ROLLBACK"); }
    virtual QString savepoint(const QString& name) const {
        return QStringLiteral("SAVEPOINT ") + name;
    }
    // Empty when the engine has no release (T-SQL).
    virtual QString releaseSavepoint(const QString& name) const {
        return QStringLiteral("RELEASE SAVEPOINT ") + name;
    }
    virtual QString rollbackToSavepoint(const QString& name) const {
        return QStringLiteral("ROLLBACK TO SAVEPOINT ") + name;
    }

    // INSERT of one row with the given columns (never `id`), one marker per column.
    virtual QString insert(const TableDef& table, const QStringList& columns) const;
    virtual bool insertYieldsId() const { return true; }

    // Values.
    virtual QVariant toDb(const Value& value, const ColumnDef* column) const = 0;
    virtual Value fromDb(const QVariant& value, const ColumnDef& column) const = 0;
    // A value of a result column whose type is unknown (free SQL): by the driver's type.
    virtual Value fromDbUntyped(const QVariant& value) const;
    // How an empty date is stored and whether a stored date counts as empty.
    virtual QVariant emptyDate() const { return QVariant(); }
    virtual bool isEmptyDate(const QVariant& stored) const { return stored.isNull(); }

    // Driver error -> typed error; `statement` goes to detail.
    virtual DbError classify(const QSqlError& error, const QString& statement) const = 0;

protected:
    // INSERT INTO t (a, b) <beforeValues> VALUES (?, ?)<afterValues>
    QString insertInto(const TableDef& table, const QStringList& columns,
                       const QString& beforeValues, const QString& afterValues) const;
};

// Text of a Decimal at a column's decimals, checking the column's width: nullopt on overflow.
// "Width" counts sign, digits and the decimal point as the desktop tables do (N(5,2) holds
// -9.99 .. 99.99).
std::optional<Decimal> fitNumeric(const Decimal& value, const ColumnDef& column);

}  // namespace zelvar::knih
