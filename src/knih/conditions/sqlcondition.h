// A condition as an SQL condition with bound values, for the engine of a Dialect (SQLite,
// SQL Server, PostgreSQL), over the columns of one table:
//
//   auto sql = toSql(Condition::prefix("nazev", "Nov"), store.dialect(),
//   *appSchema().find("adresy"));
//   // SQLite:     unicode_lower("nazev") LIKE ? ESCAPE '!'                   {"nov%"}
//   // SQL Server: lower([nazev]) COLLATE Latin1_General_BIN2 LIKE ? ESCAPE '!'
//   cursor.setFilter(sql.value().sql, sql.value().values);   // or applyFilter(cursor, c)
//
// The text depends only on the shape of the condition; every value is a marker. The values
// come already in the form the engine stores for the compared column (an N column's scaled
// integer in SQLite, decimal text at the column's decimals on the servers, an empty date as
// the server's 1900-01-01), and no marker follows a comparison with a column, so the data
// layer's binding (binding.h) passes each value on as it is, in a cursor filter, `select` or
// `sql_command` alike. Column names are quoted by the dialect, a LIKE pattern is escaped with
// `!` and carries ESCAPE '!', texts compare in the Czech collation. Each part of the condition
// is true or false, never NULL, so a negation is the exact complement.
#pragma once

#include <QList>
#include <QString>
#include <QVariant>

#include "knih/conditions/condition.h"
#include "knih/data/cursor.h"
#include "knih/data/dialect.h"
#include "knih/data/error.h"
#include "knih/data/schema.h"

namespace zelvar::knih {

struct SqlCondition {
    QString sql;          // "" for no condition
    QList<Value> values;  // one per marker, in order
};

// `table` holds the condition's fields; sub-selects find their tables in `schema`. An unknown
// table or field, or a value that does not fit the field's type, is the error.
Result<SqlCondition> toSql(const Condition& condition, const Dialect& dialect,
                           const TableDef& table, const Schema& schema = appSchema());

// The values as `dialect` binds them to a Store's statement.
QList<QVariant> boundValues(const SqlCondition& condition, const Dialect& dialect);

// Filters `cursor` by the condition compiled for the cursor's store and table (sub-selects
// read tables of the same store). No condition shows every row.
DbError applyFilter(Cursor& cursor, const Condition& condition, const Schema& schema = appSchema());

}  // namespace zelvar::knih
