// Binding the values of free SQL (select, sql_command, cursor filters) to their markers.
// A marker that follows a comparison with a column of a known table ("castka >= ?",
// "f.dat_vyst = ?", "SET castka = ?") is converted for that column, so numbers meet an N
// column at its decimals and texts lose trailing blanks as stored ones did; any other marker
// by the value's own type. The SQL text itself is only read, never changed.
#pragma once

#include <QList>
#include <QString>
#include <QVariant>
#include <vector>

#include "knih/core/value.h"
#include "knih/data/dialect.h"
#include "knih/data/schema.h"

namespace zelvar::knih {

// Number of positional markers outside string literals.
int countMarkers(const QString& sql);

// For each marker, the column name compared with it (lower case, without qualifier) or "".
QStringList markerColumns(const QString& sql);

// Converts `values` for `sql`; a marker's column is looked up in `tables` (first match wins,
// a qualifier naming one of the tables is preferred).
QList<QVariant> bindValues(const Dialect& dialect, const QString& sql, const QList<Value>& values,
                           const std::vector<const TableDef*>& tables);

}  // namespace zelvar::knih
