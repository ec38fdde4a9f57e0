// The dialect of Microsoft SQL Server (T-SQL): [quoted] names, nvarchar columns in the Czech
// collation Czech_CI_AS, TOP (n) instead of LIMIT, IDENTITY record numbers returned through
// OUTPUT INSERTED, SAVE TRANSACTION savepoints, an empty date stored as 1900-01-01 (the zero
// of its date-time), and its native error numbers (2627 duplicate key, 1205 deadlock, ...).
#pragma once

#include "knih/data/server/serverdialect.h"

namespace zelvar::knih {

class TsqlDialect : public ServerDialect {
public:
    QString name() const override { return QStringLiteral("tsql"); }
    QString quote(const QString& identifier) const override;
    QString columnType(const ColumnDef& column) const override;
    QStringList addColumn(const TableDef& table, const ColumnDef& column) const override;
    // Idempotent: created only when sys.indexes does not have it.
    QString createIndex(const TableDef& table, const IndexDef& index) const override;
    QString selectLimited(const QString& columns, const QString& from, const QString& where,
                          const QString& orderBy, int limit) const override;
    // SQL Server before 2022 has no IS NOT DISTINCT FROM; the value is bound twice.
    QString nullSafeEqual(const QString& quotedColumn) const override;
    int nullSafeMarkers() const override { return 2; }
    QString beginTransaction() const override { return QStringLiteral("BEGIN TRANSACTION"); }
    QString commitTransaction() const override { return QStringLiteral("COMMIT TRANSACTION"); }
    QString rollbackTransaction() const override { return QStringLiteral("ROLLBACK TRANSACTION"); }
    QString savepoint(const QString& name) const override;
    QString releaseSavepoint(const QString&) const override { return {}; }
    QString rollbackToSavepoint(const QString& name) const override;
    QString insert(const TableDef& table, const QStringList& columns) const override;
    QString yearMonthText(const QString& quotedColumn) const override;

protected:
    QString czechCollation() const override { return QStringLiteral("Czech_CI_AS"); }
    QString machineCollation() const override { return QStringLiteral("Latin1_General_BIN2"); }
    QString idClause() const override;
    QString guidClause() const override;
    QString emptyDateLiteral(ColumnType type) const override;
    QString falseLiteral() const override { return QStringLiteral("0"); }
    QString emptyTextLiteral() const override { return QStringLiteral("N''"); }
    QString createTableStatement(const QString& name, const QString& body) const override;
    ErrorKind errorKind(const QString& sqlState, int native, const QString& text) const override;
};

}  // namespace zelvar::knih
