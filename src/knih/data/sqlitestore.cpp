/*
 * Opens SQLite files and in-memory databases through Qt's driver, then works mostly on the raw
 * connection handle taken from that driver. Opening goes through one setup step that registers the
 * collation and text functions, installs the lock wait and settles the journal before a store is
 * handed out. Statements are then prepared on the handle and stepped by a wrapper class, while
 * transaction control uses the script runner, so both share one connection and one transaction.
 * Failures on the handle are turned into typed errors from SQLite's extended code and message.
 * Statements must be gone before the connection closes, which fixes the order of the destructor.
 */
#include "knih/data/sqlitestore.h"

#include <sqlite3.h>

#include <QAtomicInt>
#include <QFile>
#include <QFileInfo>
#include <QSqlDriver>
#include <QTextStream>
#include <QUrl>

#include "knih/core/services.h"
#include "knih/data/collation.h"

namespace zelvar::knih {

namespace {

// Qt replaces an existing connection when a name is added twice, so each store takes a fresh
// number; the first is zelvar_sqlite_0.
QString connectionNameFor() {
    static QAtomicInt counter;
    return QStringLiteral("zelvar_sqlite_%1").arg(counter.fetchAndAddRelaxed(1));
}

QString errorText(sqlite3* h) { return QString::fromUtf8(sqlite3_errmsg(h)); }

// A statement straight on the connection handle: the row operations of cursors run through
// it without the driver's per-call overhead.
class SqliteStatement : public Statement {
public:
    // Takes ownership of `s` and finalizes it; `h` is borrowed from the store, so the statement
    // must not outlive the connection.
    SqliteStatement(sqlite3* h, sqlite3_stmt* s, QString sql)
        : h_(h), s_(s), sql_(std::move(sql)) {}
    ~SqliteStatement() override { sqlite3_finalize(s_); }

    // SQLite refuses a bind on a statement that has been stepped and not reset, so read the rows
    // to their end or call finish() before binding the next values.
    void bind(int position, const QVariant& v) override {
        // SQLite numbers its markers from 1, the Statement interface from 0.
        const int i = position + 1;
        if (v.isNull() || !v.isValid()) {
            sqlite3_bind_null(s_, i);
            return;
        }
        switch (v.typeId()) {
            case QMetaType::Bool:
            case QMetaType::Int:
            case QMetaType::UInt:
            case QMetaType::LongLong:
            case QMetaType::ULongLong:
                sqlite3_bind_int64(s_, i, v.toLongLong());
                break;
            case QMetaType::Double:
                sqlite3_bind_double(s_, i, v.toDouble());
                break;
            case QMetaType::QByteArray: {
                const QByteArray b = v.toByteArray();
                // `b` dies at the end of this block, so SQLITE_TRANSIENT makes SQLite take its own
                // copy before the call returns.
                sqlite3_bind_blob(s_, i, b.constData(), int(b.size()), SQLITE_TRANSIENT);
                break;
            }
            // Everything else is stored as the text QVariant makes of it. A raw QDateTime would
            // come out with a T between date and time, which differs from the dialect's form, so
            // convert with toDb first.
            default: {
                const QString t = v.toString();
                // The length is in bytes, two for each UTF-16 unit: "abc" is passed as 6.
                sqlite3_bind_text16(s_, i, t.utf16(), int(t.size() * 2), SQLITE_TRANSIENT);
                break;
            }
        }
    }

    // Takes the first step at once, so an INSERT or UPDATE is finished on return. When that step
    // already yields a row, the row is held back in pendingRow_ for the first next().
    bool exec() override {
        error_ = {};
        sqlite3_reset(s_);
        const int rc = sqlite3_step(s_);
        if (rc == SQLITE_ROW) {
            pendingRow_ = true;
            done_ = false;
            return true;
        }
        pendingRow_ = false;
        done_ = true;
        if (rc == SQLITE_DONE) {
            // Both numbers belong to the connection and not to the statement, so they are kept
            // now, before another statement on the same handle overwrites them.
            changes_ = sqlite3_changes64(h_);
            lastId_ = sqlite3_last_insert_rowid(h_);
            sqlite3_reset(s_);
            // A reset keeps the bound values, so they are cleared separately; a marker left
            // unbound in the next run is then NULL and not the value of the last run.
            clearBindings();
            return true;
        }
        // The code and message are read before the reset and before any other call on the handle
        // can replace them.
        error_ = sqliteError(sqlite3_extended_errcode(h_), errorText(h_), sql_);
        sqlite3_reset(s_);
        clearBindings();
        return false;
    }

    // False means either the end of the rows or a failure; error() tells them apart.
    bool next() override {
        if (pendingRow_) {
            pendingRow_ = false;
            return true;
        }
        // Stepping a finished statement would start it again and, for an INSERT, write a second
        // row; done_ prevents that.
        if (done_) return false;
        const int rc = sqlite3_step(s_);
        if (rc == SQLITE_ROW) return true;
        done_ = true;
        if (rc != SQLITE_DONE)
            error_ = sqliteError(sqlite3_extended_errcode(h_), errorText(h_), sql_);
        sqlite3_reset(s_);
        clearBindings();
        return false;
    }

    QVariant value(int column) const override {
        switch (sqlite3_column_type(s_, column)) {
            case SQLITE_INTEGER:
                return QVariant(qlonglong(sqlite3_column_int64(s_, column)));
            case SQLITE_FLOAT:
                return QVariant(sqlite3_column_double(s_, column));
            case SQLITE_TEXT: {
                auto p = static_cast<const char16_t*>(sqlite3_column_text16(s_, column));
                // The size is asked after the text was fetched as UTF-16, because that fetch may
                // convert the value; 6 bytes make 3 characters.
                const int bytes = sqlite3_column_bytes16(s_, column);
                return QString(reinterpret_cast<const QChar*>(p), bytes / 2);
            }
            case SQLITE_BLOB: {
                auto p = static_cast<const char*>(sqlite3_column_blob(s_, column));
                return QByteArray(p, sqlite3_column_bytes(s_, column));
            }
            default:
                return QVariant();
        }
    }
    int columnCount() const override { return sqlite3_column_count(s_); }
    QString columnName(int column) const override {
        return QString::fromUtf8(sqlite3_column_name(s_, column));
    }
    // An expression such as SUM(x) has no origin in SQLite, which then returns null names; the
    // caller gets nullopt.
    std::optional<ColumnOrigin> columnOrigin(int column) const override {
        const char* t = sqlite3_column_table_name(s_, column);
        const char* c = sqlite3_column_origin_name(s_, column);
        if (!t || !c) return std::nullopt;
        return ColumnOrigin{QString::fromUtf8(t).toLower(), QString::fromUtf8(c).toLower()};
    }
    qint64 rowsAffected() const override { return changes_; }
    QVariant lastInsertId() const override { return QVariant(qlonglong(lastId_)); }
    DbError error() const override { return error_; }
    // The reset ends the read, and done_ makes a later next() return false until exec() runs
    // again.
    void finish() override {
        sqlite3_reset(s_);
        clearBindings();
        pendingRow_ = false;
        done_ = true;
    }

private:
    void clearBindings() { sqlite3_clear_bindings(s_); }

    sqlite3* h_;
    sqlite3_stmt* s_;
    QString sql_;
    DbError error_;
    bool pendingRow_ = false;
    // True from the start, so next() before the first exec() returns false without running the
    // statement.
    bool done_ = true;
    qint64 changes_ = 0;
    qint64 lastId_ = 0;
};

struct ReadCollector {
    std::vector<ColumnOrigin>* reads;
};

// SQLite calls this while compiling a statement, once for each column access, so a pair can appear
// more than once. Returning SQLITE_OK lets the compilation go on unchanged.
int collectReads(void* p, int action, const char* a, const char* b, const char*, const char*) {
    if (action == SQLITE_READ && a && b) {
        auto* c = static_cast<ReadCollector*>(p);
        c->reads->push_back({QString::fromUtf8(a).toLower(), QString::fromUtf8(b).toLower()});
    }
    return SQLITE_OK;
}

}  // namespace

// The first line with the key decides and later ones are not read. "sqlite_wal = on" gives true;
// another value, a missing key or a file that cannot be opened gives false.
bool sqliteWalFromConfig(const QString& dataDir) {
    QFile f(dataDir + QStringLiteral("/zelvar.cfg"));
    if (!f.open(QIODevice::ReadOnly | QIODevice::Text)) return false;
    QTextStream in(&f);
    while (!in.atEnd()) {
        const QString line = in.readLine().trimmed();
        const int eq = line.indexOf(QLatin1Char('='));
        if (eq < 0) continue;
        if (line.left(eq).trimmed().compare(QLatin1String("SQLITE_WAL"), Qt::CaseInsensitive) == 0)
            return line.mid(eq + 1).trimmed().compare(QLatin1String("ON"), Qt::CaseInsensitive) ==
                   0;
    }
    return false;
}

SqliteStore::SqliteStore(QSqlDatabase db, QString connectionName, QString path)
    : Store(std::move(db), std::make_unique<SqliteDialect>()),
      connectionName_(std::move(connectionName)),
      path_(std::move(path)) {}

// Open levels are rolled back here, while the virtual execControl still reaches this class; in the
// base destructor it would not.
SqliteStore::~SqliteStore() {
    while (depth() > 0) rollback();
    // The cached statements hold pointers into the connection and must be finalized while it is
    // still open.
    dropStatements();
    db_.close();
    // Qt expects no QSqlDatabase object to refer to a connection that is being removed, so the
    // member lets go of it first.
    db_ = QSqlDatabase();
    QSqlDatabase::removeDatabase(connectionName_);
}

Result<std::shared_ptr<SqliteStore>> SqliteStore::open(const QString& path,
                                                       const SqliteOptions& options) {
    // Opening for writing would create a missing file, so its absence has to be noticed
    // beforehand.
    if (!options.create && !QFileInfo::exists(path))
        return DbError::notFound(QStringLiteral("Soubor neexistuje: ") + path);
    const QString name = connectionNameFor();
    QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), name);
    db.setDatabaseName(path);
    if (options.readOnly) db.setConnectOptions(QStringLiteral("QSQLITE_OPEN_READONLY"));
    // The constructor is private, which std::make_shared cannot reach, hence the plain new.
    std::shared_ptr<SqliteStore> store(new SqliteStore(db, name, path));
    if (!store->db_.open()) {
        DbError e = {ErrorKind::FileInUse, errnum::kFileInUse,
                     QStringLiteral("Soubor nelze otevřít: ") + path,
                     store->db_.lastError().text()};
        return e;
    }
    if (DbError e = store->setUp(options)) return e;
    return store;
}

Result<std::shared_ptr<SqliteStore>> SqliteStore::openMemory() {
    const QString name = connectionNameFor();
    QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), name);
    db.setDatabaseName(QStringLiteral(":memory:"));
    std::shared_ptr<SqliteStore> store(new SqliteStore(db, name, QStringLiteral(":memory:")));
    if (!store->db_.open()) return DbError::failed(store->db_.lastError().text());
    if (DbError e = store->setUp({})) return e;
    return store;
}

DbError SqliteStore::setUp(const SqliteOptions& options) {
    // Qt hands out the native handle inside a QVariant. The type name is compared before the cast,
    // so a driver with another kind of handle ends in the error below.
    const QVariant h = db_.driver()->handle();
    if (h.isValid() && qstrcmp(h.typeName(), "sqlite3*") == 0)
        handle_ = *static_cast<sqlite3* const*>(h.constData());
    if (!handle_) return DbError::failed(QStringLiteral("Databáze SQLite není dostupná"));
    // SQLite keeps collations and functions per connection, not in the file, so they are
    // registered at each open, before SQL that uses them can run.
    if (!registerCzechCollation(handle_))
        return DbError::failed(QStringLiteral("Nelze zaregistrovat české řazení"));
    if (!registerTextFunctions(handle_))
        return DbError::failed(QStringLiteral("Nelze zaregistrovat textové funkce"));
    // A connection has one busy handler, and this call replaces whatever was set before. SQLite
    // keeps the `this` pointer, which stays valid because a store is not copied.
    sqlite3_busy_handler(handle_, &SqliteStore::busyHandler, this);
    sqlite3_extended_result_codes(handle_, 1);
    if (DbError e = execScript(QStringLiteral("PRAGMA temp_store = MEMORY"))) return e;
    // A read-only connection cannot change the journal mode, and a memory database has no journal
    // file to choose.
    if (options.readOnly || path_ == QLatin1String(":memory:")) return {};
    // Only a change of the journal mode writes to the file.
    auto mode = scalar(QStringLiteral("PRAGMA journal_mode"));
    if (!mode) return mode.error();
    const QString wanted = options.wal ? QStringLiteral("wal") : QStringLiteral("delete");
    // Another workstation holding the file open keeps its mode; the file still opens.
    if (mode.value().toString().toLower() != wanted)
        execScript(QStringLiteral("PRAGMA journal_mode = ") + wanted);
    // The synchronous level is a property of the connection and is not kept in the file, so it is
    // set on every open that gets this far.
    return execScript(options.wal ? QStringLiteral("PRAGMA synchronous = NORMAL")
                                  : QStringLiteral("PRAGMA synchronous = FULL"));
}

// Returning 1 makes SQLite try the lock again, 0 makes the operation fail as busy. The limit is 5
// * 600 = 3000 ms, tested every 5 ms.
int SqliteStore::busyHandler(void* p, int count) {
    auto* self = static_cast<SqliteStore*>(p);
    Clock& c = clock();
    // SQLite counts from 0 for each new wait, so the start time is taken anew and an earlier wait
    // does not use up this one's limit.
    if (count == 0) self->waitStart_ = c.now();
    if (self->waitStart_.msecsTo(c.now()) >= qint64(kLockRetries) * kLockPauseMs) return 0;
    c.sleepMs(kLockPollMs);
    return 1;
}

// May hold several statements separated by semicolons; they run in order up to the first failure,
// and those before it stay done unless a transaction is open.
DbError SqliteStore::execScript(const QString& sql) {
    char* msg = nullptr;
    const int rc = sqlite3_exec(handle_, sql.toUtf8().constData(), nullptr, nullptr, &msg);
    if (rc == SQLITE_OK) return {};
    const QString text = msg ? QString::fromUtf8(msg) : errorText(handle_);
    // The message is allocated by SQLite and must be released by its own function, which accepts
    // null.
    sqlite3_free(msg);
    return sqliteError(sqlite3_extended_errcode(handle_), text, sql);
}

// Sends the base class's BEGIN, COMMIT and savepoint statements to the raw handle, so their
// failures get the same typed errors as other statements here.
DbError SqliteStore::execControl(const QString& sql) { return execScript(sql); }

std::unique_ptr<Statement> SqliteStore::prepare(const QString& sql, DbError* error) {
    sqlite3_stmt* s = nullptr;
    const QByteArray utf8 = sql.toUtf8();
    // Only the first statement in the text is compiled. The persistent flag tells SQLite that the
    // statement will be kept and reused, as the cache does.
    const int rc = sqlite3_prepare_v3(handle_, utf8.constData(), int(utf8.size()),
                                      SQLITE_PREPARE_PERSISTENT, &s, nullptr);
    // Empty text or a lone comment gives SQLITE_OK but no statement, so the pointer is tested as
    // well.
    if (rc != SQLITE_OK || !s) {
        if (error) *error = sqliteError(sqlite3_extended_errcode(handle_), errorText(handle_), sql);
        sqlite3_finalize(s);
        return nullptr;
    }
    return std::make_unique<SqliteStatement>(handle_, s, sql);
}

// Found pairs are appended to `reads`, which is not emptied first.
std::unique_ptr<Statement> SqliteStore::prepareReading(const QString& sql,
                                                       std::vector<ColumnOrigin>* reads,
                                                       DbError* error) {
    ReadCollector collector{reads};
    sqlite3_set_authorizer(handle_, &collectReads, &collector);
    auto s = prepare(sql, error);
    // The collector lives on this stack frame, so the callback has to be removed before returning,
    // whether or not the statement compiled.
    sqlite3_set_authorizer(handle_, nullptr, nullptr);
    return s;
}

DbError SqliteStore::attach(const QString& path, const QString& schema, bool readOnly) {
    if (isAttached(schema)) return {};
    // ATTACH would create an empty database at a missing path. The call succeeds without
    // attaching, so ask isAttached() before using the schema.
    if (!QFileInfo::exists(path)) return {};
    QString target = path;
    if (readOnly)
        target =
            QUrl::fromLocalFile(QFileInfo(path).absoluteFilePath()).toString(QUrl::FullyEncoded) +
            QStringLiteral("?mode=ro");
    // The path is a value and can be bound; the schema is an identifier and has to be quoted into
    // the text.
    auto r = exec(QStringLiteral("ATTACH DATABASE ? AS ") + dialect().quote(schema), {target});
    if (!r) return r.error();
    attached_ << schema.toLower();
    return {};
}

bool SqliteStore::isAttached(const QString& schema) const {
    return attached_.contains(schema.toLower());
}

// Lists the main file only; tables of attached files are not in its sqlite_master.
QStringList SqliteStore::tables() {
    QStringList out;
    auto s = prepare(QStringLiteral(
        "SELECT name FROM sqlite_master WHERE type = 'table' AND name NOT LIKE 'sqlite_%'"));
    if (!s || !s->exec()) return out;
    while (s->next()) out << s->value(0).toString().toLower();
    return out;
}

QStringList SqliteStore::columns(const QString& table) {
    QStringList out;
    auto s = prepare(QStringLiteral("SELECT name FROM pragma_table_info(?)"));
    if (!s) return out;
    s->bind(0, table);
    if (!s->exec()) return out;
    while (s->next()) out << s->value(0).toString().toLower();
    return out;
}

}  // namespace zelvar::knih
