/*
 * Keeps a window's saved parameters in one table row per user and module, converting between the
 * Windows-1250 bytes of the callers and the text in the table. Both load and save get their
 * database from store(), which picks the server or the local company file by the mode noted at
 * construction. Database errors are turned into exceptions by fail(), except the cases where load
 * reports that nothing is saved yet. installParametryStore has to run before the settings can
 * reach the table through the hook.
 */
#include "knih/records/parametrystore.h"

#include <stdexcept>

#include "knih/core/appstate.h"
#include "knih/core/cp1250.h"
#include "knih/core/guid.h"
#include "knih/data/dataset.h"
#include "knih/data/sqlitestore.h"
#include "knih/settings/hooks.h"

namespace zelvar::knih {

namespace {

const QString kTable = QStringLiteral("parametry");
const QString kUser = QStringLiteral("username");
const QString kModul = QStringLiteral("modul");
const QString kParameters = QStringLiteral("parameters");

// Built once and kept for the life of the program, so the column pointers that load and save take
// from findColumn stay valid.
const TableDef& definition() {
    static const TableDef t = parametryTable();
    return t;
}

// Never returns, so callers may use the result's value right after the check. The text reads
// "what: message detail".
[[noreturn]] void fail(const QString& what, const DbError& e) {
    const QString text = what + QStringLiteral(": ") + e.message + QLatin1Char(' ') + e.detail;
    throw ParametryStoreError(text.toStdString());
}

}  // namespace

TableDef parametryTable() {
    IndexDef key;
    key.tag = QStringLiteral("parametry");
    key.columns = QStringList{kUser, kModul};
    // save relies on this key: a second row for the same user and module is refused as a duplicate
    // instead of being stored beside the first.
    key.unique = true;
    key.collation = Collation::Machine;
    return TableDef(kTable, QStringLiteral("qvrs"))
        .c(kUser, 50)
        .c(kModul, 50)
        .m(kParameters)
        .index(key);
}

void declareRecordsTables(Schema& schema) { schema.add(parametryTable()); }

CompanyParametryStore::CompanyParametryStore(QString company)
    : company_(std::move(company)), sqlMode_(appState().g_sqlverze) {}

CompanyParametryStore::~CompanyParametryStore() = default;

// In SQL mode the server store is asked for on each call and not kept here. In local mode the
// company file is opened at first use and held in local_; a failed open is not remembered, so the
// next call tries again.
Result<std::shared_ptr<Store>> CompanyParametryStore::store() {
    if (sqlMode_) {
        auto s = serverStore(DatabaseKind::Company, company_);
        if (!s)
            return DbError{ErrorKind::Connection, errnum::kConnectionLost,
                           QStringLiteral("Připojení k SQL serveru se nezdařilo..."), company_};
        return s;
    }
    if (local_) return local_;
    SqliteOptions o;
    o.wal = sqliteWalFromConfig(appState().dataDir());
    auto s = SqliteStore::open(companyFile(company_), o);
    if (!s) return s.error();
    local_ = s.value();
    return local_;
}

std::optional<QByteArray> CompanyParametryStore::load(const QString& username,
                                                      const QString& modul) {
    auto s = store();
    if (!s) {
        if (s.error().kind == ErrorKind::NotFound) return std::nullopt;  // no company file
        fail(QStringLiteral("Parametry"), s.error());
    }
    Store& st = *s.value();
    const Dialect& d = st.dialect();
    const TableDef& t = definition();
    const QString sql = QStringLiteral("SELECT ") + d.quote(kParameters) +
                        QStringLiteral(" FROM ") + d.quote(kTable) + QStringLiteral(" WHERE ") +
                        d.quote(kUser) + QStringLiteral(" = ? AND ") + d.quote(kModul) +
                        QStringLiteral(" = ?");
    DbError err;
    auto q = st.prepare(sql, &err);
    if (!q) {
        if (err.kind == ErrorKind::NotFound) return std::nullopt;  // the table is not there yet
        fail(QStringLiteral("Parametry"), err);
    }
    q->bind(0, d.toDb(username, t.findColumn(kUser)));
    q->bind(1, d.toDb(modul, t.findColumn(kModul)));
    if (!q->exec()) fail(QStringLiteral("Parametry"), q->error());
    if (!q->next()) {
        // next() returns false both at the end of the rows and on a failure, so the error is
        // checked before the answer becomes "no row".
        if (q->error()) fail(QStringLiteral("Parametry"), q->error());
        return std::nullopt;
    }
    const QString text = textOf(d.fromDb(q->value(0), *t.findColumn(kParameters)));
    q->finish();
    return toCp1250(text);
}

void CompanyParametryStore::save(const QString& username, const QString& modul,
                                 const QByteArray& parameters) {
    auto s = store();
    if (!s) fail(QStringLiteral("Parametry"), s.error());
    Store& st = *s.value();
    const Dialect& d = st.dialect();
    const TableDef& t = definition();
    const QVariant user = d.toDb(username, t.findColumn(kUser));
    const QVariant module = d.toDb(modul, t.findColumn(kModul));
    const QVariant memo = d.toDb(fromCp1250(parameters), t.findColumn(kParameters));
    const QString update = QStringLiteral("UPDATE ") + d.quote(kTable) + QStringLiteral(" SET ") +
                           d.quote(kParameters) + QStringLiteral(" = ? WHERE ") + d.quote(kUser) +
                           QStringLiteral(" = ? AND ") + d.quote(kModul) + QStringLiteral(" = ?");
    const QString insert = d.insert(t, {kGuidColumn, kUser, kModul, kParameters});
    // A row inserted by another workstation between our update and insert makes the insert a
    // duplicate: the whole step runs once more and then updates that row.
    for (int attempt = 0;; ++attempt) {
        Transaction tx(st);
        if (!tx) fail(QStringLiteral("Parametry"), tx.error());
        auto u = st.exec(update, {memo, user, module});
        if (!u) fail(QStringLiteral("Parametry"), u.error());
        // No row was changed, so this user and module have none yet and the row is inserted within
        // the same transaction.
        if (u.value() == 0) {
            auto i = st.exec(insert, {generateGuid(), user, module, memo});
            if (!i) {
                // Leaving the loop body ends this attempt's Transaction object, and the second
                // pass begins its own. A duplicate on that second pass is reported like any other
                // failure.
                if (i.error().kind == ErrorKind::Duplicate && attempt == 0) continue;
                fail(QStringLiteral("Parametry"), i.error());
            }
        }
        if (DbError e = tx.commit()) fail(QStringLiteral("Parametry"), e);
        return;
    }
}

// The company and the mode are read here and stay fixed in the store, so call this again after
// either changes. Nothing is opened yet; a missing file or server shows at the first load or save.
std::shared_ptr<CompanyParametryStore> installParametryStore() {
    auto store = std::make_shared<CompanyParametryStore>(appState().gs_firma);
    settingsHooks().parametry = store;
    return store;
}

}  // namespace zelvar::knih
