// The dialect of PostgreSQL: "quoted" names, varchar columns in ICU's Czech collation
// "cs-CZ-x-icu", LIMIT, identity record numbers returned through RETURNING, and SQLSTATE error
// codes (23505 duplicate key, 40P01 deadlock, 55P03 lock not available, 08... connection).
#pragma once

#include "knih/data/server/serverdialect.h"

namespace zelvar::knih {

// ICU's Czech collation as PostgreSQL names it; a database lacking it gets it by
// `createCzechCollation()`.
inline const QString kPostgresCzechCollation = QStringLiteral("cs-CZ-x-icu");

class PostgresDialect : public ServerDialect {
public:
    QString name() const override { return QStringLiteral("postgresql"); }
    QString quote(const QString& identifier) const override;
    QString columnType(const ColumnDef& column) const override;
    QStringList addColumn(const TableDef& table, const ColumnDef& column) const override;
    QString yearMonthText(const QString& quotedColumn) const override;
    // Creates the Czech collation from ICU's cs-CZ when the database lacks it (idempotent).
    static QString createCzechCollation();

protected:
    QString czechCollation() const override { return quote(kPostgresCzechCollation); }
    QString machineCollation() const override { return QStringLiteral("\"C\""); }
    QString idClause() const override;
    QString guidClause() const override;
    QString emptyDateLiteral(ColumnType type) const override;
    QString falseLiteral() const override { return QStringLiteral("false"); }
    QString createTableStatement(const QString& name, const QString& body) const override;
    ErrorKind errorKind(const QString& sqlState, int native, const QString& text) const override;
};

}  // namespace zelvar::knih
