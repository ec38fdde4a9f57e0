/*
 * Turns table entries into open cursors held by alias, and runs selects whose results become
 * temporary cursors. The global mode flag splits almost every path: local mode opens SQLite files,
 * kept per file path, while server mode opens views cached in the work store. An entry passes
 * through setdatapath(), which rewrites it in place, then openEntry(), which finds its declaration
 * and store, and add(), which registers the cursor. In local mode the work store is normally the
 * company connection itself, so a select can join company tables with temporary cursors.
 */
#include "knih/data/dataset.h"

#include <QDir>
#include <QFileInfo>
#include <QSet>

#include "knih/core/appstate.h"
#include "knih/core/services.h"
#include "knih/data/binding.h"
#include "knih/data/sqlitestore.h"

namespace zelvar::knih {

namespace {

// The stem of a designed database: only its file name counts, in any case.
QString stemOf(const QString& database) {
    // Backslashes are turned first because QFileInfo splits only on slashes outside Windows:
    // "data\firma\Agenda.dbc" gives "agenda".
    QString s = database;
    s.replace(QLatin1Char('\\'), QLatin1Char('/'));
    return QFileInfo(s).completeBaseName().toLower();
}

QString fileNameOf(const QString& database) {
    QString s = database;
    s.replace(QLatin1Char('\\'), QLatin1Char('/'));
    return QFileInfo(s).fileName();
}

// The database of an entry as the folder table of the data path names it.
QString localDatabase(const QString& stem, const QString& company) {
    // The designed path is dropped; its stem picks the folder. Stem "agenda" with company "firma1"
    // gives data\firma1\agenda, while the three shared databases ignore the company.
    switch (databaseKind(stem)) {
        case DatabaseKind::Intrastat:
            return QStringLiteral("data\\intrastat\\intrastat");
        case DatabaseKind::System:
            return QStringLiteral("data\\qvrsys");
        case DatabaseKind::OtherData:
            return QStringLiteral("data\\initost\\qvrostatni");
        case DatabaseKind::Company:
            break;
    }
    return QStringLiteral("data\\") + company + QLatin1Char('\\') + stem;
}

DbError openFailure(const QString& table) {
    return DbError::notFound(QStringLiteral("Nepodařilo se otevřít tabulku ") + table);
}

DbError noConnection() {
    return {ErrorKind::Connection,
            errnum::kConnectionLost,
            QStringLiteral("Připojení k SQL serveru se nezdařilo..."),
            {}};
}

// Server mode keeps one row here for each entry that setdatapath() rewrites, with the final alias
// and the designed order.
TableDef cursorInfoDef() {
    TableDef t(kCursorInfo, QString());
    t.m(QStringLiteral("alias")).m(QStringLiteral("order"));
    return t;
}

}  // namespace

QString companyFile(const QString& company) {
    return appState().dataDir() + QLatin1Char('/') + company + QStringLiteral("/agenda.db");
}

QString systemFile() { return appState().dataDir() + QStringLiteral("/qvrsys.db"); }

// The stem only selects the kind, so all company stems lead to the same agenda.db of that company.
// The company argument has no effect for the shared kinds.
QString databaseFile(const QString& stem, const QString& company) {
    switch (databaseKind(stem)) {
        case DatabaseKind::Intrastat:
            return appState().dataDir() + QStringLiteral("/intrastat/intrastat.db");
        case DatabaseKind::System:
            return systemFile();
        case DatabaseKind::OtherData:
            return appState().dataDir() + QStringLiteral("/InitOst/qvrostatni.db");
        case DatabaseKind::Company:
            break;
    }
    return companyFile(company);
}

DataSet::DataSet() = default;

DataSet::~DataSet() {
    // What the layers above keep first (it may hold cursors), then the cursors: they use the
    // stores.
    attachments_.clear();
    cursors_.clear();
}

std::shared_ptr<void> DataSet::attachment(const QString& key,
                                          const std::function<std::shared_ptr<void>()>& make) {
    // Made at the first request and shared afterwards. A null result is not stored, so the next
    // call tries again. The assignment looks the key up anew, so `make` may itself ask for other
    // attachments.
    auto it = attachments_.find(key);
    if (it != attachments_.end()) return it->second;
    std::shared_ptr<void> made = make ? make() : nullptr;
    if (made) attachments_[key] = made;
    return made;
}

// Rewrites the entries in place. Local mode fills in the stem, the folder path and the real file,
// and leaves table and alias alone; server mode changes alias, table and database, and clears the
// file.
void DataSet::setdatapath(QList<DataEntry>& entries, const QString& window) {
    const AppState& st = appState();
    if (st.g_sqlverze && !cursorInfo()) createCursor(cursorInfoDef());
    for (DataEntry& e : entries) {
        const QString stem = stemOf(e.database);
        if (!st.g_sqlverze) {
            e.stem = stem;
            e.database = localDatabase(stem, st.gs_firma);
            e.file = databaseFile(stem, st.gs_firma);
            continue;
        }
        const QString file = fileNameOf(e.database);
        // Such an entry already names a view database, as after an earlier pass. Going on would
        // prefix its table a second time and could rename its alias again.
        if (file.compare(kViewDatabaseSys, Qt::CaseInsensitive) == 0 ||
            file.compare(kViewDatabaseAgenda, Qt::CaseInsensitive) == 0 ||
            (!st.g_lokaldatabazeagendapath.isEmpty() &&
             e.database.compare(st.g_lokaldatabazeagendapath, Qt::CaseInsensitive) == 0))
            continue;
        e.stem = stem;
        // An alias in use gets the window's name: "fakvyst" opened from window "Tisk" becomes
        // "fakvyst_tisk". This must come before the row is written to the info cursor, which
        // records the final alias.
        if (isOpen(e.alias)) e.alias = e.alias + QLatin1Char('_') + window.toLower();
        e.alias = e.alias.toLower();
        if (Cursor* info = cursorInfo())
            info->appendRow(
                {{QStringLiteral("alias"), e.alias}, {QStringLiteral("order"), e.order}});
        // Views are named by stem and table: stem "agenda" and table "FakVyst" give
        // "agenda_fakvyst". openEntry() takes the prefix off again to find the declaration.
        e.table = stem + QLatin1Char('_') + e.table.toLower();
        const DatabaseKind kind = databaseKind(stem);
        if (kind != DatabaseKind::Company)
            e.database = kViewDatabaseSys;
        else if (!st.g_lokaldatabazeagendapath.isEmpty())
            e.database = st.g_lokaldatabazeagendapath;
        else
            e.database = kViewDatabaseAgenda;
        e.file.clear();
    }
}

// Stops at the first entry that fails; cursors opened before it stay open. An alias that is
// already open is skipped, so its cursor keeps its own order and position.
DbError DataSet::open(QList<DataEntry>& entries, const QString& window) {
    setdatapath(entries, window);
    for (const DataEntry& e : entries) {
        if (isOpen(e.alias)) continue;
        auto r = openEntry(e);
        if (!r) return r.error();
    }
    return {};
}

Result<Cursor*> DataSet::openEntry(const DataEntry& e) {
    QString name = e.table.toLower();
    // Undoes the prefix from setdatapath(): with stem "agenda", "agenda_fakvyst" loses 7
    // characters and leaves "fakvyst".
    if (appState().g_sqlverze && name.startsWith(e.stem + QLatin1Char('_')))
        name = name.mid(e.stem.size() + 1);
    const TableDef* def = appSchema().find(name);
    if (!def) return openFailure(name);
    const QString alias = e.alias.isEmpty() ? def->name() : e.alias.toLower();
    std::shared_ptr<Cursor> cursor;
    if (!appState().g_sqlverze) {
        QString schema;
        // The database comes from the stem of the table's declaration, not from the path or file
        // in the entry.
        auto store = localStore(databaseKind(def->stem()), appState().gs_firma, &schema);
        if (!store) return store.error();
        auto c = Cursor::openTable(store.value(), *def, alias, schema);
        if (!c) return c.error();
        cursor = c.value();
    } else {
        auto srv = server(databaseKind(def->stem()));
        if (!srv) return noConnection();
        // No rows are requested here; the caller fills the view with reload(). use() differs in
        // loading the whole table at once.
        auto c = Cursor::openView(workStore(), srv, *def, alias);
        if (!c) return c.error();
        cursor = c.value();
    }
    // Set before registering, so an unknown tag returns an error and leaves no cursor under the
    // alias.
    if (!e.order.isEmpty())
        if (DbError err = cursor->setOrder(e.order)) return err;
    return add(cursor);
}

// Finds the connection through which tables of `kind` are reached. `schema` receives the attached
// name when they are reached through the current company's connection, and stays empty when the
// file is opened directly. The shared connection is preferred because SQLite can join only
// databases attached to one connection.
Result<std::shared_ptr<Store>> DataSet::localStore(DatabaseKind kind, const QString& company,
                                                   QString* schema) {
    schema->clear();
    auto openFile = [&](const QString& file,
                        bool readOnly) -> Result<std::shared_ptr<SqliteStore>> {
        // One connection per file, shared by all cursors on it. The options of the first opening
        // therefore hold for later requests, whatever they ask for.
        auto it = stores_.find(file);
        if (it != stores_.end()) return it->second;
        SqliteOptions o;
        o.readOnly = readOnly;
        o.wal = !readOnly && sqliteWalFromConfig(appState().dataDir());
        auto s = SqliteStore::open(file, o);
        if (!s) return s.error();
        stores_[file] = s.value();
        return s.value();
    };
    auto companyStore = [&](const QString& n) -> Result<std::shared_ptr<SqliteStore>> {
        auto s = openFile(companyFile(n), false);
        if (!s) return s;
        if (DbError e = s.value()->attach(systemFile(), QStringLiteral("qvrsys"), false)) return e;
        return s;
    };
    // Looks at the current company, not at `company`: the shared databases are reached through the
    // current company's connection even when another company is being opened.
    const bool hasCompany = QFileInfo::exists(companyFile(appState().gs_firma));
    switch (kind) {
        case DatabaseKind::Company: {
            auto s = companyStore(company);
            if (!s) return s.error();
            return std::shared_ptr<Store>(s.value());
        }
        case DatabaseKind::System: {
            if (hasCompany) {
                auto s = companyStore(appState().gs_firma);
                // The schema is given out only once the name is really attached. Otherwise, or
                // when the company file cannot be opened, the system file gets its own connection
                // and `schema` stays empty.
                if (s && s.value()->isAttached(QStringLiteral("qvrsys"))) {
                    *schema = QStringLiteral("qvrsys");
                    return std::shared_ptr<Store>(s.value());
                }
            }
            auto s = openFile(systemFile(), false);
            if (!s) return s.error();
            return std::shared_ptr<Store>(s.value());
        }
        case DatabaseKind::Intrastat:
        case DatabaseKind::OtherData: {
            const QString stem = kind == DatabaseKind::Intrastat ? QStringLiteral("intrastat")
                                                                 : QStringLiteral("qvrostatni");
            const QString file = databaseFile(stem, company);
            if (hasCompany) {
                auto s = companyStore(appState().gs_firma);
                if (s) {
                    // A failed attach is returned as an error, whereas a company store that cannot
                    // be opened falls through to opening the file on its own, read-only.
                    if (DbError e = s.value()->attach(file, stem, true)) return e;
                    if (s.value()->isAttached(stem)) {
                        *schema = stem;
                        return std::shared_ptr<Store>(s.value());
                    }
                }
            }
            auto s = openFile(file, true);
            if (!s) return s.error();
            return std::shared_ptr<Store>(s.value());
        }
    }
    return openFailure(QString());
}

// The choice is made once and kept, because temporary tables exist only on the connection that
// created them. Local mode tries the company file, then the system file; server mode, or a failure
// of those, uses a database in memory.
std::shared_ptr<Store> DataSet::workStore() {
    if (work_) return work_;
    if (!appState().g_sqlverze) {
        QString schema;
        if (QFileInfo::exists(companyFile(appState().gs_firma))) {
            if (auto s = localStore(DatabaseKind::Company, appState().gs_firma, &schema))
                return work_ = s.value();
        } else if (QFileInfo::exists(systemFile())) {
            if (auto s = localStore(DatabaseKind::System, appState().gs_firma, &schema))
                return work_ = s.value();
        }
    }
    auto m = SqliteStore::openMemory();
    if (m) work_ = m.value();
    return work_;
}

Store& DataSet::work() { return *workStore(); }

// The server has two databases: the intrastat and other-data kinds are served from the system one.
std::shared_ptr<Store> DataSet::server(DatabaseKind kind) {
    return serverStore(kind == DatabaseKind::Company ? DatabaseKind::Company
                                                     : DatabaseKind::System);
}

Cursor* DataSet::find(const QString& alias) const {
    auto it = cursors_.find(alias.toLower());
    return it == cursors_.end() ? nullptr : it->second.get();
}

std::shared_ptr<Cursor> DataSet::cursorPtr(const QString& alias) const {
    auto it = cursors_.find(alias.toLower());
    return it == cursors_.end() ? nullptr : it->second;
}

// The alias must be open. Use find() where it may be missing.
Cursor& DataSet::cursor(const QString& alias) const {
    Cursor* c = find(alias);
    Q_ASSERT_X(c, "DataSet::cursor", qPrintable(alias));
    return *c;
}

QStringList DataSet::aliases() const {
    QStringList out;
    for (const auto& [a, c] : cursors_) out << a;
    return out;
}

void DataSet::close(const QString& alias) {
    auto it = cursors_.find(alias.toLower());
    if (it == cursors_.end()) return;
    // Views count as temporary here, since their row cache is a temp table named by the alias too.
    // A table's rows belong to its file and must not be dropped.
    const bool temporary = it->second->kind() != Cursor::Kind::Table;
    // Keeps the cursor alive past the erase, as its store and alias are still needed for the drop.
    std::shared_ptr<Cursor> c = it->second;
    cursors_.erase(it);
    if (temporary)
        c->store().exec(QStringLiteral("DROP TABLE IF EXISTS temp.") +
                        c->store().dialect().quote(c->alias()));
}

// Takes the place of an earlier cursor with the same alias. The returned pointer does not own the
// cursor; it lasts while the registered one is held.
Result<Cursor*> DataSet::add(std::shared_ptr<Cursor> cursor) {
    Cursor* raw = cursor.get();
    cursors_[cursor->alias().toLower()] = std::move(cursor);
    return raw;
}

// Open cursors come first, so temporary cursors and aliases resolve as well as declared tables.
const TableDef* DataSet::findDef(const QString& name) const {
    if (Cursor* c = find(name)) return &c->table();
    return appSchema().find(name);
}

Result<Cursor*> DataSet::use(const QString& table, const QString& alias, const QString& agenda) {
    const TableDef* def = appSchema().find(table);
    if (!def) {
        messages().info(QStringLiteral("Nepodařilo se otevřít tabulku ") + table);
        return openFailure(table);
    }
    const QString a = alias.isEmpty() ? def->name() : alias.toLower();
    const DatabaseKind kind = databaseKind(def->stem());
    if (!appState().g_sqlverze) {
        QString schema;
        // `agenda` names another company whose file is to be opened. It counts only for company
        // tables, since the other databases are common to all companies.
        const QString company =
            agenda.isEmpty() || kind != DatabaseKind::Company ? appState().gs_firma : agenda;
        auto store = localStore(kind, company, &schema);
        if (!store) return store.error();
        auto c = Cursor::openTable(store.value(), *def, a, schema);
        if (!c) return c.error();
        return add(c.value());
    }
    auto srv = serverStore(kind == DatabaseKind::Company ? kind : DatabaseKind::System,
                           kind == DatabaseKind::Company ? agenda : QString());
    if (!srv) return noConnection();
    auto c = Cursor::openView(workStore(), srv, *def, a);
    if (!c) return c.error();
    auto r = c.value()->reload(
        *srv, QStringLiteral("SELECT * FROM ") + srv->dialect().quote(def->name()));
    if (!r) return r.error();
    return add(c.value());
}

Result<Cursor*> DataSet::createCursor(const TableDef& fields) {
    auto c = Cursor::createTemporary(workStore(), fields);
    if (!c) return c.error();
    return add(c.value());
}

// Runs `sql` and leaves its result as a temporary cursor named `into`, returning the row count.
// Both modes first work out a type for each result column, then create the work table, then fill
// it.
Result<qint64> DataSet::select(const QString& sql, const QList<Value>& values, const QString& into,
                               const std::vector<ColumnDef>& declared) {
    const QString name = (into.isEmpty() ? QStringLiteral("c_sqlselect") : into).toLower();
    auto declaredFor = [&](const QString& column) -> const ColumnDef* {
        for (const auto& c : declared)
            if (c.name.compare(column, Qt::CaseInsensitive) == 0) return &c;
        return nullptr;
    };
    // Result columns: field name, type (or untyped), and where each goes (id, guid, field).
    TableDef def(name, QString());
    std::vector<bool> untyped;
    QStringList targets;
    auto addField = [&](QString field, const ColumnDef* type, int i) {
        // Names that are empty, repeated or reserved are replaced by the column's position counted
        // from 1: a second "castka" standing fourth becomes "exp_4".
        if (field.isEmpty() || def.findColumn(field) || field == kIdColumn || field == kGuidColumn)
            field = QStringLiteral("exp_%1").arg(i + 1);
        // A column of unknown type is stored as a memo and marked untyped. The name is set again
        // because a found type carries the name of its source column, not that of the result.
        ColumnDef c = type ? *type : ColumnDef{field, ColumnType::Memo};
        c.name = field;
        c.ref = RefKind::None;
        def.column(c);
        untyped.push_back(type == nullptr);
        targets << field;
    };

    if (appState().g_sqlverze) {
        auto srv = server();
        if (!srv) return noConnection();
        DbError err;
        auto st = srv->prepare(sql, &err);
        if (!st) return err;
        const auto bound = bindValues(srv->dialect(), sql, values, {});
        for (int i = 0; i < bound.size(); ++i) st->bind(i, bound[i]);
        if (!st->exec()) return st->error();
        for (int i = 0; i < st->columnCount(); ++i) {
            const QString col = st->columnName(i).toLower();
            if (col == kIdColumn || col == kGuidColumn) continue;
            const ColumnDef* type = declaredFor(col);
            // Declared outside the condition because `type` may point into it until addField() has
            // copied the definition.
            std::optional<ColumnDef> engine;
            if (!type && (engine = st->columnDef(i))) type = &*engine;
            std::optional<ColumnDef> byName;
            if (!type) {
                // The same name in the declared tables, when they all agree on its type.
                for (const TableDef* t : appSchema().tables()) {
                    const ColumnDef* c = t->findColumn(col);
                    if (!c) continue;
                    // One disagreement on type or decimals, say 2 decimals in one table and 4 in
                    // another, leaves the column untyped rather than picking either.
                    if (byName && (byName->type != c->type || byName->decimals != c->decimals)) {
                        byName.reset();
                        break;
                    }
                    byName = *c;
                }
                if (byName) type = &*byName;
            }
            addField(col, type, i);
        }
        // This run served only to learn the columns. It is ended before reload() sends the same
        // statement with the same bound values to fetch the rows.
        st->finish();
        if (DbError e = Cursor::createWorkTable(work(), def, name, true, untyped)) return e;
        auto cursor = Cursor::adoptTemporary(workStore(), def, untyped);
        auto n = cursor->reload(*srv, sql, bound);
        if (!n) return n.error();
        add(cursor);
        return n.value();
    }

    auto* store = dynamic_cast<SqliteStore*>(&work());
    if (!store) return DbError::failed(QStringLiteral("Místní databáze není otevřena"));
    std::vector<ColumnOrigin> reads;
    DbError err;
    auto st = store->prepareReading(sql, &reads, &err);
    if (!st) return err;
    // Holds every table the statement reads, known or not, because the id rule below depends on
    // the true number. `tables` keeps just those with a definition.
    QSet<QString> readTables;
    std::vector<const TableDef*> tables;
    for (const auto& r : reads) {
        if (readTables.contains(r.table)) continue;
        readTables.insert(r.table);
        if (const TableDef* t = findDef(r.table)) tables.push_back(t);
    }
    QStringList columns;
    for (int i = 0; i < st->columnCount(); ++i) {
        const QString col = st->columnName(i).toLower();
        if (col == kGuidColumn) {
            columns << kGuidColumn;
            continue;
        }
        // With a single source table the id identifies its row and is kept. In a join it does not,
        // so addField() stores it as an ordinary field: as first column it becomes "exp_1".
        if (col == kIdColumn && readTables.size() == 1) {
            columns << kIdColumn;
            continue;
        }
        const ColumnDef* type = declaredFor(col);
        if (!type) {
            if (auto o = st->columnOrigin(i)) {
                if (const TableDef* t = findDef(o->table)) type = t->findColumn(o->column);
            }
        }
        if (!type) {
            // The first table read that has the name wins, for columns such as expressions where
            // no origin gave a type.
            for (const TableDef* t : tables)
                if ((type = t->findColumn(col))) break;
        }
        addField(col, type, i);
        columns << targets.back();
    }
    st.reset();

    // The result is built under a name of its own, so the statement may read the cursor it is
    // about to replace, as in selecting from c_sqlselect into c_sqlselect.
    const QString scratch = QStringLiteral("zelvar_select_%1").arg(++scratch_);
    if (DbError e = Cursor::createWorkTable(*store, def, scratch, true, untyped)) return e;
    QStringList quoted;
    for (const auto& c : columns) quoted << store->dialect().quote(c);
    // Values are matched by position, so `columns` must hold exactly one name per result column,
    // in the statement's order.
    const QString insert = QStringLiteral("INSERT INTO temp.") + store->dialect().quote(scratch) +
                           QStringLiteral(" (") + quoted.join(QStringLiteral(", ")) +
                           QStringLiteral(") ") + sql;
    auto n = store->exec(insert, bindValues(store->dialect(), sql, values, tables));
    if (!n) {
        // Only the scratch table goes; an earlier cursor named `name` is still intact.
        store->exec(QStringLiteral("DROP TABLE IF EXISTS temp.") + store->dialect().quote(scratch));
        return n.error();
    }
    // Replace a cursor of that name only now: the statement may have read it.
    cursors_.erase(name);
    // The old table must be gone before the rename, which fails when the name is taken.
    if (auto r = store->exec(QStringLiteral("DROP TABLE IF EXISTS temp.") +
                             store->dialect().quote(name));
        !r)
        return r.error();
    if (auto r = store->exec(QStringLiteral("ALTER TABLE temp.") + store->dialect().quote(scratch) +
                             QStringLiteral(" RENAME TO ") + store->dialect().quote(name));
        !r)
        return r.error();
    // `def` has carried the final name from the start, so the cursor finds the table only after
    // the rename.
    add(Cursor::adoptTemporary(workStore(), def, untyped));
    return n.value();
}

}  // namespace zelvar::knih
