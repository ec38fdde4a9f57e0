// The automation API in SQL mode against the PostgreSQL server scripts/pgtest.sh starts: the
// request table, the register, the users and the partners live on the server, and the same
// request gives the same answer as in file mode. Without ZELVAR_PG_PORT the test skips.
#include <gtest/gtest.h>

#include <QCoreApplication>

#include "apifixture.h"
#include "knih/access/accesstables.h"
#include "knih/access/passwordhash.h"
#include "knih/api/apitables.h"
#include "knih/api/qvrapi.h"
#include "knih/core/appstate.h"
#include "knih/data/schemaupdate.h"
#include "knih/data/server/odbcstore.h"
#include "pgserver.h"

// Runs one getclients request twice, first over the files of a program folder and then over tables
// in a server schema, and requires both response texts to be equal. A shared function describes
// the user, partners and contacts once and takes the insert operation as a parameter, so the two
// storages cannot drift apart. The file pass goes first because its response is the expected value
// of the server pass.
inline void PrintTo(const QString& s, std::ostream* os) { *os << '"' << s.toStdString() << '"'; }

namespace zelvar::knih::api {
namespace {

using testing::ApiFolder;
using zelvar::testing::ScopedFakes;

using Fields = QList<std::pair<QString, Value>>;

// The rows both storage modes get.
void fill(const std::function<void(int, const QString&, const Fields&)>& insert) {
    // The row stores the output of koduj, while requests carry the plain key. The right goes in as
    // a character made from the level code, not as the code itself.
    insert(1, "pristupy",
           {{"j", Value(testing::kApiUser)},
            {"apiklic", Value(*koduj(testing::kApiKey))},
            {"p108", Value(rightCharacter(rightcode::kBezmodifikace))}});
    // Both partners get a fixed guid: the answer contains it, and the two responses are compared
    // as whole texts.
    insert(1, "adresy",
           {{"guid", Value(QString("0A1B2C3D-0000-4000-8000-000000000001"))},
            {"ico", Value(QString("1234567801"))},
            {"dic", Value(QString("CZ12345678"))},
            {"adresa1", Value(QString("Alfa s.r.o."))},
            {"psc", Value(Decimal(60200))},
            {"mail", Value(QString("obchod@alfa.cz\nucetni@alfa.cz"))},
            {"telefon", Value(QString("777 111 222"))}});
    // Here ico_faktur points to the ico of the first partner, which makes this row its delivery
    // address. The row also matches the filter 12345678 by the start of its own ico.
    insert(1, "adresy",
           {{"guid", Value(QString("0A1B2C3D-0000-4000-8000-000000000002"))},
            {"ico", Value(QString("1234567802"))},
            {"adresa1", Value(QString("Alfa sklad"))},
            {"ico_faktur", Value(QString("1234567801"))}});
    // Novák goes in before Dvořák, so insertion order differs from surname order, and a server
    // that picked another first contact would change the answer.
    for (const char* surname : {"Novák", "Dvořák"})
        insert(1, "adrkontakt",
               {{"ico", Value(QString("1234567801"))},
                {"prijmeni", Value(QString::fromUtf8(surname))},
                {"jmeno", Value(QString("Jan"))}});
}

TEST(ApiSqlMode, AnswersFromTheServerAsFromTheFiles) {
    if (!pgConfigured()) GTEST_SKIP() << kNoPgServer;
    ScopedFakes fakes;
    ApiFolder folder(fakes.programDir());
    const QString id = "D0D0D0D0-1111-4222-8333-444455556666";
    const QString request = ApiFolder::clientsRequest("<subId>12345678</subId>");

    // File mode.
    fill([&](int company, const QString& table, const Fields& f) {
        folder.insert(company, table, f);
    });
    folder.request(id, "getclients", "1", request);
    {
        Qvrapi api;
        ASSERT_EQ(api.do_(id), apiexit::kAnswered);
    }
    const QString local = folder.response(id);
    ASSERT_TRUE(local.contains("status=\"success\"")) << local.toStdString();

    // SQL mode: the system and company tables in one throw-away schema of the server.
    PgTestSchema pg;
    std::vector<const TableDef*> tables;
    for (const char* t : {"apimethods", "firmy", "pristupy", "akce", "adresy", "adrkontakt"})
        tables.push_back(appSchema().find(QString::fromLatin1(t)));
    const QString failed = pg.open(QStringLiteral("api"), tables);
    ASSERT_TRUE(failed.isEmpty()) << failed.toStdString();
    std::shared_ptr<OdbcStore> server = pg.server;
    // The folder registers company 1 by itself; in the empty schema the register row has to be
    // inserted here.
    ApiFolder::insertInto(*server, "firmy", {{"cislo", Value(Decimal(1))}});
    // The company number is dropped because the system tables and the tables of the one company
    // share the schema.
    fill([&](int, const QString& table, const Fields& f) {
        ApiFolder::insertInto(*server, table, f);
    });
    // The identifier is stored in lower case but asked for with upper-case letters, and the method
    // has mixed case, so the server lookup must ignore case as the file lookup does.
    ApiFolder::insertInto(*server, kApiMethodsTable,
                          {{"guid", Value(id.toLower())},
                           {"method", Value(QString("GetClients"))},
                           {"agenda", Value(QString("1"))},
                           {"request", Value(request)}});
    pg.serveAll();
    int code = -1;
    {
        Qvrapi api;
        code = api.do_(id);
    }
    EXPECT_EQ(code, apiexit::kAnswered);
    auto answer = server->scalar("SELECT response FROM apimethods WHERE guid = ?", {id.toLower()});
    ASSERT_TRUE(answer);
    EXPECT_EQ(answer.value().toString(), local);
    // The schema is new and the audit row of the file pass went to the company file, so exactly
    // one row must be here.
    auto audit = server->scalar("SELECT COUNT(*) FROM akce WHERE jmeno = ?", {testing::kApiUser});
    EXPECT_EQ(audit.value().toInt(), 1);
}

}  // namespace
}  // namespace zelvar::knih::api
