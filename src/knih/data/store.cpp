/*
 * Runs SQL on one connection and keeps a stack of transaction levels that mirrors the engine's
 * transaction and savepoints. Statements come from the virtual prepare, and transaction commands
 * go through the virtual execControl, so a subclass can replace either without touching the logic
 * here. Each level collects undo callbacks: a nested commit hands them to its parent, a rollback
 * runs them. The scope guard at the end of the code drives the same stack, so levels have to close
 * in the reverse order of their opening.
 */
#include "knih/data/store.h"

#include <QSqlDriver>
#include <QSqlQuery>
#include <QSqlRecord>

namespace zelvar::knih {

namespace {

// Built on first use, so it can be set during start-up in any order. Until then it is an empty
// function, which serverStore tests for.
ServerStoreFactory& serverFactory() {
    static ServerStoreFactory f;
    return f;
}

}  // namespace

Store::Store(QSqlDatabase database, std::unique_ptr<Dialect> dialect)
    : db_(std::move(database)), dialect_(std::move(dialect)) {}

Store::~Store() = default;

// Keeps a reference to the dialect, so the statement must not outlive its store.
QueryStatement::QueryStatement(QSqlDatabase db, const Dialect& dialect, const QString& sql,
                               ErrorReader reader)
    : query_(db), dialect_(dialect), sql_(sql), reader_(reader) {
    query_.setForwardOnly(true);
    // Asks the driver for numbers as text where it supports that, so decimals do not lose digits
    // in a double.
    query_.setNumericalPrecisionPolicy(QSql::HighPrecision);
}

DbError QueryStatement::failure() const {
    return dialect_.classify(reader_ ? reader_(query_) : query_.lastError(), sql_);
}

bool QueryStatement::prepare() {
    if (query_.prepare(sql_)) return true;
    error_ = failure();
    return false;
}

bool QueryStatement::exec() {
    error_ = {};
    if (query_.exec()) return true;
    error_ = failure();
    return false;
}

int QueryStatement::columnCount() const { return query_.record().count(); }

QString QueryStatement::columnName(int column) const { return query_.record().fieldName(column); }

std::unique_ptr<Statement> Store::prepare(const QString& sql, DbError* error) {
    return prepareQuery(sql, error, nullptr);
}

std::unique_ptr<Statement> Store::prepareQuery(const QString& sql, DbError* error,
                                               QueryStatement::ErrorReader reader) {
    auto s = std::make_unique<QueryStatement>(db_, *dialect_, sql, reader);
    if (!s->prepare()) {
        if (error) *error = s->error();
        return nullptr;
    }
    return s;
}

// The exact SQL text is the key, so callers with the same text share one statement and must finish
// with it before the next use. The pointer holds until dropStatements(). A failed prepare is not
// stored, and a later call tries again.
Statement* Store::cached(const QString& sql, DbError* error) {
    auto it = cache_.constFind(sql);
    if (it != cache_.constEnd()) return it->get();
    auto s = prepare(sql, error);
    if (!s) return nullptr;
    Statement* raw = s.get();
    cache_.insert(sql, std::shared_ptr<Statement>(std::move(s)));
    return raw;
}

Result<qint64> Store::exec(const QString& sql, const QList<QVariant>& values) {
    DbError err;
    auto s = prepare(sql, &err);
    if (!s) return err;
    for (int i = 0; i < values.size(); ++i) s->bind(i, values[i]);
    if (!s->exec()) return s->error();
    // Read before finish(), after which a QSqlQuery no longer reports the count.
    const qint64 n = s->rowsAffected();
    s->finish();
    return n;
}

Result<qint64> Store::execValues(const QString& sql, const QList<Value>& values) {
    QList<QVariant> v;
    v.reserve(values.size());
    for (const auto& x : values) v << dialect_->toDb(x, nullptr);
    return exec(sql, v);
}

Result<QVariant> Store::scalar(const QString& sql, const QList<QVariant>& values) {
    DbError err;
    auto s = prepare(sql, &err);
    if (!s) return err;
    for (int i = 0; i < values.size(); ++i) s->bind(i, values[i]);
    if (!s->exec()) return s->error();
    // Stays null both when there is no row and when the value itself is NULL.
    QVariant v;
    if (s->next()) v = s->value(0);
    s->finish();
    return v;
}

DbError Store::execControl(const QString& sql) {
    QSqlQuery q(db_);
    if (q.exec(sql)) return {};
    return dialect_->classify(q.lastError(), sql);
}

// The first level issues the dialect's BEGIN and has no savepoint name; one opened inside it
// becomes zelvar_sp1, the next zelvar_sp2. The counter does not go back, so names are not reused.
DbError Store::begin() {
    Level level;
    if (!levels_.empty()) level.savepoint = QStringLiteral("zelvar_sp%1").arg(++savepointCounter_);
    const QString sql = level.savepoint.isEmpty() ? dialect_->beginTransaction()
                                                  : dialect_->savepoint(level.savepoint);
    if (DbError e = execControl(sql)) return e;
    // Pushed only after the statement succeeded, so depth() does not count a level the engine
    // refused.
    levels_.push_back(std::move(level));
    return {};
}

DbError Store::commit() {
    if (levels_.empty()) return DbError::failed(QStringLiteral("Žádná transakce"));
    Level& top = levels_.back();
    if (!top.savepoint.isEmpty()) {
        const QString release = dialect_->releaseSavepoint(top.savepoint);
        // A dialect may have no release statement and return empty text; the level then closes
        // here without one.
        if (!release.isEmpty()) {
            if (DbError e = execControl(release)) {
                // Closes this level and runs its undo callbacks, so after a failed commit the
                // caller must not roll back again.
                rollback();
                return e;
            }
        }
        // Moved out first, since pop_back destroys the level that `top` refers to.
        auto undo = std::move(top.undo);
        levels_.pop_back();
        auto& parent = levels_.back().undo;
        // The outer level can still undo these writes, so it takes over the callbacks, behind its
        // own: with 1 there and 2 here it then holds 3, oldest first.
        parent.insert(parent.end(), std::make_move_iterator(undo.begin()),
                      std::make_move_iterator(undo.end()));
        return {};
    }
    if (DbError e = execControl(dialect_->commitTransaction())) {
        rollback();
        return e;
    }
    // The writes are final now, and the callbacks are dropped with the level without running.
    levels_.pop_back();
    return {};
}

void Store::rollback() {
    if (levels_.empty()) return;
    Level top = std::move(levels_.back());
    // The level leaves the stack before the callbacks run, so one that asks for depth() sees the
    // state after the rollback.
    levels_.pop_back();
    if (!top.savepoint.isEmpty()) {
        execControl(dialect_->rollbackToSavepoint(top.savepoint));
        // Rolling back to a savepoint leaves the savepoint itself open, so it is released as well.
        const QString release = dialect_->releaseSavepoint(top.savepoint);
        if (!release.isEmpty()) execControl(release);
    } else {
        execControl(dialect_->rollbackTransaction());
    }
    // Newest first, so that an object changed twice ends with its oldest state.
    for (auto it = top.undo.rbegin(); it != top.undo.rend(); ++it) (*it)();
}

void Store::onRollback(std::function<void()> undo) {
    if (levels_.empty()) return;
    levels_.back().undo.push_back(std::move(undo));
}

QStringList Store::tables() {
    QStringList out;
    for (const auto& t : db_.tables()) out << t.toLower();
    return out;
}

QStringList Store::columns(const QString& table) {
    QStringList out;
    const QSqlRecord r = db_.record(table);
    for (int i = 0; i < r.count(); ++i) out << r.fieldName(i).toLower();
    return out;
}

Transaction::Transaction(Store& store) : store_(store) {
    error_ = store_.begin();
    active_ = !error_.isError();
}

Transaction::~Transaction() {
    if (active_) store_.rollback();
}

DbError Transaction::commit() {
    if (!active_)
        return error_.isError() ? error_ : DbError::failed(QStringLiteral("Žádná transakce"));
    // Cleared before the attempt because Store::commit rolls back by itself on failure; a second
    // rollback from the destructor would close the enclosing level.
    active_ = false;
    error_ = store_.commit();
    return error_;
}

// Does nothing after a commit or an earlier rollback, so it can be called on any way out of the
// scope.
void Transaction::rollback() {
    if (!active_) return;
    active_ = false;
    store_.rollback();
}

void setServerStores(ServerStoreFactory factory) { serverFactory() = std::move(factory); }

std::shared_ptr<Store> serverStore(DatabaseKind kind, const QString& agenda) {
    if (!serverFactory()) return nullptr;
    return serverFactory()(kind, agenda);
}

}  // namespace zelvar::knih
