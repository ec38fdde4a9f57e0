// The SQL command layer of the base window: one statement text for both storage modes, values
// always bound, the wait texts and failure messages of the program.
//
//   sql_command(set, "SELECT doklad, celkem FROM fakvyst WHERE ico = ?", {ico},
//               {.cursor = "c_fa"})
//       -> rows of the result cursor c_fa (default c_SQLSelect), -1 on failure
//   sql_command(set, "UPDATE fakvyst SET uhrazeno = ? WHERE doklad = ?", {...})
//       -> rows the statement changed (0: nothing matched, nothing changed)
//   sql_command(set, "DELETE FROM fvpoloz WHERE symbol = ?", {doklad}) -> rows removed
//
// Each UPDATE and DELETE runs in its own transaction and returns the engine's own count of
// affected rows; buffered rows of open cursors keep their conflict detection, and cursors over
// the changed table read it again. Other statements (INSERT, TRUNCATE, batches) exist only in
// SQL mode. A statement for both modes replaces nulls with COALESCE(a, b), which every engine
// knows (the SQL text is never rewritten). Failures: local mode returns -1 and the typed error
// for the error handler; SQL mode shows the program's messages and returns -1.
#pragma once

#include <QString>
#include <functional>

#include "knih/core/date.h"
#include "knih/core/value.h"
#include "knih/data/dataset.h"

namespace zelvar::knih {

struct SqlOptions {
    QString cursor = {};   // result cursor, "c_SQLSelect" when empty
    QString index = {};    // index clause built on the result: "doklad TAG doklad"
    QString message = {};  // replaces the default wait text
    // Types of result columns by name, before those the statement's tables give (select only).
    std::vector<ColumnDef> declared = {};
};

qint64 sql_command(DataSet& set, const QString& command, const QList<Value>& values = {},
                   const SqlOptions& options = {}, DbError* error = nullptr);

// Finds one row by a key and makes it current: `tag` names the index and its key column.
// sklkarty/skladklic: the key is a warehouse code of the column's width followed by a catalog
// key; ucdenik/doklad uses the index jendoklad when declared. In SQL mode the view then holds
// that row alone, and a miss leaves its rows as they were.
bool sql_seek(DataSet& set, const Value& key, const QString& alias, const QString& tag);

// sql_useview("fakvyst IN 0 ALIAS c_x", "2"): opens a table (of company `agenda`) by code.
bool sql_useview(DataSet& set, const QString& p_alias, const QString& p_agenda = {});

// True for an empty date, and in SQL mode also for g_sqlmindate (1900-01-01 by default).
bool emptydate(const Date& date);

// Hooks installed by the libraries above: the Czech name of a table for wait texts
// (KonvertDbfName) and the reconnection of SQL mode (the SQL setup's "RECONNECTION"); both
// optional.
void setTableDisplayName(std::function<QString(const QString&)> name);
void setSqlReconnect(std::function<bool()> reconnect);
// Runs the installed reconnection; false when none is installed or it did not reconnect.
bool sql_reconnect();

}  // namespace zelvar::knih
