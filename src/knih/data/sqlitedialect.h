// The embedded store's dialect (SQLite 3.35 or newer).
//
// Exact numbers: an N column is stored as a scaled INTEGER, the value times 10^decimals
// (123.45 in N(14,2) is 12345). Binary floating point never touches an amount, comparisons and
// ORDER BY of a column work as on numbers, and SUM() over a column is an exact integer sum that
// reads back at the column's decimals. TEXT would need a decimal type SQLite does not have for
// sums and comparisons. The cost: a number in free SQL must meet the column's scale, so free
// SQL binds a marker that follows a comparison with an N column at that column's decimals
// (sqlcommand.h), and a computed result column keeps a column's decimals when it is named like
// that column (SUM(castka) AS castka) or is declared by the caller.
//
// Dates are ISO text 'yyyy-MM-dd' (NULL = empty), date-times 'yyyy-MM-dd HH:mm:ss', logicals
// 0/1, texts without trailing blanks.
#pragma once

#include "knih/data/dialect.h"

namespace zelvar::knih {

class SqliteDialect : public Dialect {
public:
    QString name() const override { return QStringLiteral("sqlite"); }
    QString quote(const QString& identifier) const override;
    QString columnType(const ColumnDef& column) const override;
    QStringList createTable(const TableDef& table) const override;
    QStringList addColumn(const TableDef& table, const ColumnDef& column) const override;
    QString collate(Collation collation) const override;
    QString nullSafeEqual(const QString& quotedColumn) const override {
        return quotedColumn + QStringLiteral(" IS ?");
    }
    QString beginTransaction() const override { return QStringLiteral("BEGIN IMMEDIATE"); }
    QString releaseSavepoint(const QString& name) const override {
        return QStringLiteral("RELEASE ") + name;
    }
    QString rollbackToSavepoint(const QString& name) const override {
        return QStringLiteral("ROLLBACK TO ") + name;
    }
    QString insert(const TableDef& table, const QStringList& columns) const override;
    bool insertYieldsId() const override { return false; }

    QVariant toDb(const Value& value, const ColumnDef* column) const override;
    Value fromDb(const QVariant& value, const ColumnDef& column) const override;
    DbError classify(const QSqlError& error, const QString& statement) const override;

    // The column's DDL clause: "castka" INTEGER NOT NULL DEFAULT 0.
    QString columnClause(const ColumnDef& column) const;
};

// Typed error of a SQLite result code (extended codes too) and its message.
DbError sqliteError(int code, const QString& message, const QString& statement);

}  // namespace zelvar::knih
