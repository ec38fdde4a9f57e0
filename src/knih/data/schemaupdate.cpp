/*
 * Compares the declared tables with what a store already holds and runs the DDL for the difference
 * inside one transaction. Creating a file and updating one take the same path: the file is opened
 * with creation allowed, then the tables of its database kind go through the comparison.
 */
#include "knih/data/schemaupdate.h"

#include <QDir>
#include <QFileInfo>

#include "knih/core/appstate.h"
#include "knih/data/dataset.h"
#include "knih/data/sqlitestore.h"

namespace zelvar::knih {

DbError updateSchema(Store& store, const std::vector<const TableDef*>& tables) {
    const Dialect& d = store.dialect();
    const QStringList existing = store.tables();
    Transaction t(store);
    if (!t) return t.error();
    for (const TableDef* table : tables) {
        QStringList statements;
        if (!existing.contains(table->name())) {
            statements = d.createTable(*table);
        } else {
            const QStringList have = store.columns(table->name());
            for (const auto& c : table->columns())
                if (!have.contains(c.name)) statements << d.addColumn(*table, c);
            // The indexes follow the columns because an index may name a column added just above.
            // They are issued without asking which exist, so createIndex has to tolerate one
            // already present.
            for (const auto& x : table->allIndexes()) statements << d.createIndex(*table, x);
        }
        for (const QString& sql : statements)
            if (auto r = store.exec(sql); !r) return r.error();
    }
    return t.commit();
}

namespace {

DbError createFile(const QString& file, DatabaseKind kind) {
    QDir().mkpath(QFileInfo(file).absolutePath());
    SqliteOptions o;
    o.create = true;
    o.wal = sqliteWalFromConfig(appState().dataDir());
    auto store = SqliteStore::open(file, o);
    if (!store) return store.error();
    return updateSchema(*store.value(), appSchema().tablesOf(kind));
}

}  // namespace

DbError createCompany(const QString& company) {
    return createFile(companyFile(company), DatabaseKind::Company);
}

DbError createSystem() { return createFile(systemFile(), DatabaseKind::System); }

}  // namespace zelvar::knih
