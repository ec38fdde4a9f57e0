// What the two server dialects share: every column NOT NULL with the empty value of its type as
// default, an empty date (and date-time) stored as 1900-01-01, exact numbers bound as decimal
// text at the column's decimals, and the mapping of SQLSTATE / native codes to DbError.
//
// PostgreSQL has no zero date of its own; storing 1900-01-01 there too keeps a condition bound
// with an empty date ("dat_uhr = ?") matching the same rows on both servers.
#pragma once

#include <QDate>
#include <QDateTime>

#include "knih/data/dialect.h"

namespace zelvar::knih {

// The date that stands for an empty date on the servers (`g_sqlmindate` before a server tells
// its own smallest date).
inline const QDate kServerEmptyDate = QDate(1900, 1, 1);

class ServerDialect : public Dialect {
public:
    QString collate(Collation collation) const override;
    QStringList createTable(const TableDef& table) const override;

    QVariant toDb(const Value& value, const ColumnDef* column) const override;
    Value fromDb(const QVariant& value, const ColumnDef& column) const override;
    Value fromDbUntyped(const QVariant& value) const override;
    QVariant emptyDate() const override { return QVariant(kServerEmptyDate); }
    bool isEmptyDate(const QVariant& stored) const override;

    DbError classify(const QSqlError& error, const QString& statement) const override;

    // The column's clause in CREATE TABLE / ADD: name, type, collation, NOT NULL DEFAULT.
    QString columnClause(const ColumnDef& column) const;
    // Condition "column begins with the bound value": bind likePrefix(value).
    QString beginsWith(const QString& quotedColumn) const;
    static QString likePrefix(const QString& value);
    // The year and month of a date column as six digits (yyyymm), as text.
    virtual QString yearMonthText(const QString& quotedColumn) const = 0;

protected:
    // Collation names of the engine.
    virtual QString czechCollation() const = 0;
    virtual QString machineCollation() const = 0;
    // `id` and `guid` clauses of CREATE TABLE.
    virtual QString idClause() const = 0;
    virtual QString guidClause() const = 0;
    virtual QString emptyDateLiteral(ColumnType type) const = 0;
    virtual QString falseLiteral() const = 0;
    virtual QString emptyTextLiteral() const { return QStringLiteral("''"); }
    // CREATE TABLE for a table not there yet.
    virtual QString createTableStatement(const QString& name, const QString& body) const = 0;
    // The kind of an error from its SQLSTATE and the engine's native number.
    virtual ErrorKind errorKind(const QString& sqlState, int native, const QString& text) const = 0;
};

// The SQLSTATE ("23505") and native number the ODBC store puts into QSqlError::nativeErrorCode
// as "SQLSTATE/native"; a plain number counts as the native number.
struct OdbcErrorCode {
    QString sqlState;
    int native = 0;
};
OdbcErrorCode parseOdbcErrorCode(const QString& nativeErrorCode);
QString formatOdbcErrorCode(const QString& sqlState, int native);

}  // namespace zelvar::knih
