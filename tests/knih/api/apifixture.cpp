/*
 * Builds a program folder on disk for the API tests, with a system database, one database per
 * company and the API configuration, and gives helpers to fill and read them. The constructor has
 * to finish first, because it declares the tables in the application schema and the helpers look
 * them up there. Rows go in through `insert`, which opens the database of the company and passes
 * the work to `insertInto`. A test usually adds a user, stores a request under a GUID, lets the
 * API run and reads the answer by the same GUID. Company 0 stands for the system database
 * throughout.
 */
#include "apifixture.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>

#include "knih/access/accesstables.h"
#include "knih/access/passwordhash.h"
#include "knih/api/apitables.h"
#include "knih/core/appstate.h"
#include "knih/core/guid.h"
#include "knih/data/dataset.h"
#include "knih/data/schemaupdate.h"

namespace zelvar::knih::api::testing {

namespace {

// The company register as the API reads it (the companies area declares the whole table).
void declareRegister(Schema& schema) {
    // The schema belongs to the application and outlives one fixture, so the table may have been
    // declared already, by an earlier fixture or by the companies area.
    if (schema.find(QStringLiteral("firmy"))) return;
    schema.add(TableDef(QStringLiteral("firmy"), QStringLiteral("qvrsys"))
                   .i(QStringLiteral("cislo"))
                   .c(QStringLiteral("nazev"), 30));
}

}  // namespace

ApiFolder::ApiFolder(const QString& programDir, QList<int> companies) : dir_(programDir) {
    // The directory and the tables are set before anything is created, since the databases are
    // made from this state. The system database comes before the companies, because each company
    // is also entered in its register `firmy`.
    appState().programDir = programDir;
    QDir(programDir).mkpath(QStringLiteral("Data"));
    Schema& schema = appSchema();
    declareAccessTables(schema);
    declareApiTables(schema);
    declareRegister(schema);
    // The checks here are EXPECT and not ASSERT, which returns from the function and cannot be
    // used in a constructor. A failure is reported and the set-up goes on.
    EXPECT_FALSE(createSystem());
    for (int c : companies) {
        EXPECT_FALSE(createCompany(QString::number(c)));
        insert(0, QStringLiteral("firmy"),
               {{QStringLiteral("cislo"), Value(Decimal(c))},
                {QStringLiteral("nazev"), Value(QStringLiteral("Firma %1").arg(c))}});
    }
    writeConfig("<?xml version=\"1.0\"?><zelvar><api><enabled>true</enabled></api></zelvar>");
}

void ApiFolder::writeConfig(const QByteArray& xml) const {
    QFile f(QDir(dir_).filePath(QStringLiteral("Data/ApiConfig.xml")));
    // Truncate makes a second call replace the configuration whole, so a shorter text leaves no
    // remains of the longer one.
    ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write(xml);
}

std::shared_ptr<SqliteStore> ApiFolder::store(int company) const {
    const QString file =
        company == 0 ? QDir(dir_).filePath(QStringLiteral("Data/qvrsys.db"))
                     : QDir(dir_).filePath(QStringLiteral("Data/%1/agenda.db").arg(company));
    // Every call opens the file anew, and the store closes with the last pointer to it. On failure
    // the test is marked as failed and the caller gets nullptr, which it has to check before use.
    auto s = SqliteStore::open(file);
    EXPECT_TRUE(s) << s.error().message.toStdString();
    return s ? s.value() : nullptr;
}

void ApiFolder::insert(int company, const QString& table,
                       const QList<std::pair<QString, Value>>& fields) const {
    std::shared_ptr<SqliteStore> s = store(company);
    ASSERT_TRUE(s);
    insertInto(*s, table, fields);
}

// Static and given a store, so it can also write into a database that the caller has opened
// himself. The table must be declared in the application schema.
void ApiFolder::insertInto(Store& s, const QString& table,
                           const QList<std::pair<QString, Value>>& fields) {
    const TableDef* def = appSchema().find(table);
    ASSERT_TRUE(def) << table.toStdString();
    QStringList columns;
    QList<QVariant> values;
    bool hasGuid = false;
    for (const auto& [name, value] : fields) {
        columns << name;
        hasGuid = hasGuid || name == kGuidColumn;
        // The conversion takes the definition of the column as well as the value, because the
        // database form of a value can depend on its column.
        values << s.dialect().toDb(value, def->findColumn(name));
    }
    // A row without a GUID gets a new one. It is put at the front of both lists, since columns and
    // values are matched by position alone.
    if (!hasGuid) {
        columns.prepend(kGuidColumn);
        values.prepend(generateGuid());
    }
    auto r = s.exec(s.dialect().insert(*def, columns), values);
    ASSERT_TRUE(r) << r.error().message.toStdString();
}

// p108 is the right under test, given as a code such as 254, while p110 is full. An empty key
// leaves the column `apiklic` out, which makes a user without an API key. Otherwise the hash is
// stored and not the key, so a test has to keep the key itself for its requests.
void ApiFolder::addUser(int company, const QString& name, const QString& key, int p108) const {
    QList<std::pair<QString, Value>> f{{QStringLiteral("j"), Value(name)},
                                       {QStringLiteral("p108"), Value(rightCharacter(p108))},
                                       {QStringLiteral("p110"), Value(rightCharacter(255))}};
    if (!key.isEmpty())
        f << std::pair<QString, Value>{QStringLiteral("apiklic"), Value(*koduj(key))};
    insert(company, QStringLiteral("pristupy"), f);
}

// The caller chooses the GUID, because `response` finds the answer by it. The request waits in the
// system database, whatever company it is for.
void ApiFolder::request(const QString& guid, const QString& method, const QString& agenda,
                        const QString& request) const {
    insert(0, kApiMethodsTable,
           {{kGuidColumn, Value(guid)},
            {QStringLiteral("method"), Value(method)},
            {QStringLiteral("agenda"), Value(agenda)},
            {QStringLiteral("request"), Value(request)}});
}

QString ApiFolder::response(const QString& guid) const {
    std::shared_ptr<SqliteStore> s = store(0);
    auto r = s->scalar(QStringLiteral("SELECT response FROM apimethods WHERE guid = ?"), {guid});
    // A failed query and a response that is still NULL both come back as an empty text, so a test
    // cannot tell them apart here.
    return r ? r.value().toString() : QString();
}

// The three texts are put in as they are, without XML escaping, so the filter may carry elements
// of its own and the caller must pass valid XML. Giving them to one `arg` call replaces the
// markers in a single pass, so a "%1" inside a filter stays untouched.
QString ApiFolder::clientsRequest(const QString& filter, const QString& user, const QString& key) {
    return QStringLiteral(
               "<?xml version=\"1.0\" encoding=\"UTF-8\"?><Request><Parameters>"
               "<apiUser>%1</apiUser><apiKey>%2</apiKey><Filter>%3</Filter>"
               "</Parameters></Request>")
        .arg(user, key, filter);
}

int ApiFolder::auditRows(int company) const {
    auto r = store(company)->scalar(
        QStringLiteral("SELECT COUNT(*) FROM akce WHERE popis LIKE 'API %'"));
    // A failure gives -1, which cannot be mistaken for a log that has no API rows.
    return r ? r.value().toInt() : -1;
}

}  // namespace zelvar::knih::api::testing
