// DataSet: the private set of open tables of one list window, shared with its edit and item
// windows (pass the shared_ptr). It holds the cursors under their aliases, the connection to
// the open company's file (with the system database attached), the temporary cursors and
// select results, and in SQL mode the views with their local work store.
//
// The data path: a window lists its tables as DataEntry rows (alias, database, table, order)
// as designed; `open(entries, window)` points them at the open company (`setdatapath`) and opens
// them. Only the file name of the designed database counts, so `..\data\init\qvrj` becomes
// company `gs_firma`'s qvrj. In local mode every company database lives in Data/<n>/agenda.db,
// `qvrsys` in Data/qvrsys.db, `intrastat` in Data/intrastat/intrastat.db and `qvrostatni` in
// Data/InitOst/qvrostatni.db (both read-only). In SQL mode an entry becomes the view
// <stem>_<table> of the local view database; a second window sharing the set and listing a
// table already open gets the alias <alias>_<window>; each view entry adds a row (alias, order)
// to the set's `c_CursorInfo`. Opening the same entries again changes nothing.
#pragma once

#include <QList>
#include <QString>
#include <functional>
#include <map>
#include <memory>
#include <vector>

#include "knih/data/cursor.h"
#include "knih/data/schema.h"
#include "knih/data/store.h"

namespace zelvar::knih {

class SqliteStore;

struct DataEntry {
    QString alias;     // "fakvyst"
    QString database;  // as designed ("qvrj", "..\data\init\qvrj"); then as setdatapath set it
    QString table;     // "fakvyst"; in SQL mode after setdatapath the view "qvrj_fakvyst"
    QString order;     // the design's index tag
    // Set by setdatapath:
    QString stem = {};  // "qvrj"
    QString file = {};  // local mode: the SQLite file holding the table
};

// Names of the local view databases of SQL mode.
inline const QString kViewDatabaseSys = QStringLiteral("Zelvar_SQL");
inline const QString kViewDatabaseAgenda = QStringLiteral("Zelvar_SQL_Agenda");
// The work cursor of a set's views.
inline const QString kCursorInfo = QStringLiteral("c_cursorinfo");

// Files of the databases in local mode (under the program folder of appState()).
QString companyFile(const QString& company);  // Data/<n>/agenda.db
QString systemFile();                         // Data/qvrsys.db
QString databaseFile(const QString& stem, const QString& company);

class DataSet {
public:
    DataSet();
    ~DataSet();
    DataSet(const DataSet&) = delete;
    DataSet& operator=(const DataSet&) = delete;

    // setdatapath for `window`, then opens every entry not open yet (local mode: an alias
    // already open stays the same cursor, so the edit window works on the list's row).
    DbError open(QList<DataEntry>& entries, const QString& window);
    // The data path step alone (what open() runs first).
    void setdatapath(QList<DataEntry>& entries, const QString& window);

    Cursor* find(const QString& alias) const;
    Cursor& cursor(const QString& alias) const;  // must be open
    // The cursor shared, for holders that must notice when it is closed or replaced (a grid
    // keeps a weak_ptr); null when not open.
    std::shared_ptr<Cursor> cursorPtr(const QString& alias) const;
    bool isOpen(const QString& alias) const { return find(alias) != nullptr; }
    QStringList aliases() const;
    void close(const QString& alias);

    // Opens `table` by code (USE / sql_useview) under `alias` (default: the table's name), of
    // the open company or of company `agenda`. In SQL mode the view holds all rows.
    Result<Cursor*> use(const QString& table, const QString& alias = {},
                        const QString& agenda = {});
    // CREATE CURSOR: a temporary cursor named fields.name() ("c_...").
    Result<Cursor*> createCursor(const TableDef& fields);
    // SELECT ... INTO CURSOR `into`: runs `sql` with bound `values` on the open company's
    // store (SQL mode: the server) and puts the rows in a temporary cursor. A result column
    // takes its type from the column it comes from, else from a column of a table read by the
    // statement with its name (SUM(castka) AS castka), else from `declared`, else the value's.
    Result<qint64> select(const QString& sql, const QList<Value>& values, const QString& into,
                          const std::vector<ColumnDef>& declared = {});

    // The local store: the open company's file (local mode) or the work store (SQL mode).
    Store& work();
    std::shared_ptr<Store> workStore();
    // SQL mode: the server store of the open company (null without a connection).
    std::shared_ptr<Store> server(DatabaseKind kind = DatabaseKind::Company);
    // A declaration by table or cursor name: an open temporary cursor's, else the schema's.
    const TableDef* findDef(const QString& name) const;

    // c_CursorInfo of SQL mode (null until a view entry was opened).
    Cursor* cursorInfo() const { return find(kCursorInfo); }

    // An object a layer above keeps with this set under `key` (the fetch state of the server
    // views): made by `make` on first use, destroyed with the set, before its cursors.
    std::shared_ptr<void> attachment(const QString& key,
                                     const std::function<std::shared_ptr<void>()>& make);

private:
    Result<std::shared_ptr<Store>> localStore(DatabaseKind kind, const QString& company,
                                              QString* schema);
    Result<Cursor*> openEntry(const DataEntry& entry);
    Result<Cursor*> add(std::shared_ptr<Cursor> cursor);

    std::map<QString, std::shared_ptr<Cursor>> cursors_;      // by alias (lower case)
    std::map<QString, std::shared_ptr<SqliteStore>> stores_;  // by file
    std::shared_ptr<Store> work_;
    int scratch_ = 0;
    std::map<QString, std::shared_ptr<void>> attachments_;
};

}  // namespace zelvar::knih
