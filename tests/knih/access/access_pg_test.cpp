// The access services in SQL mode against the PostgreSQL server scripts/pgtest.sh starts: the
// user's row read by its key, audit and change-log rows written on the server. Each test works
// in a schema of its own, dropped at its end; without ZELVAR_PG_PORT the tests skip.
#include <gtest/gtest.h>

#include "accessfixture.h"
#include "knih/data/server/odbcstore.h"
#include "pgserver.h"

namespace zelvar::testing {
namespace {

// Keeps the server's schema, the store used for direct queries and the replaced services together
// for one test. Rows are written through cursors or the access service, and `count` then asks the
// server itself, so a row that stayed on the client would not pass.
class SqlModeAccess : public ::testing::Test {
protected:
    void SetUp() override {
        // The skip leaves SetUp at once and the test body is not run, but GoogleTest still calls
        // TearDown. `pg.close()` therefore also runs for a schema that was not opened.
        if (!pgConfigured()) GTEST_SKIP() << kNoPgServer;
        declareAccessTestTables();
        std::vector<const TableDef*> tables;
        // The pointers lead into the application's schema, so the tables must be declared before
        // this loop.
        for (const char* t : {"pristupy", "akce", "zmeny", "fakvyst"})
            tables.push_back(appSchema().find(QString::fromLatin1(t)));
        // An empty text means success; otherwise it is the reason, shown in the failure.
        const QString failed = pg.open(QStringLiteral("acc"), tables);
        ASSERT_TRUE(failed.isEmpty()) << failed.toStdString();
        server = pg.server;
        pg.serveAll();
    }
    void TearDown() override { pg.close(); }

    // A user written through the view of `pristupy`, as the rights editor writes one.
    QString addUser(const QMap<QString, QString>& stored) {
        DataSet set;
        auto c = set.use(QStringLiteral("pristupy"));
        EXPECT_TRUE(c);
        if (!c) return {};
        QList<std::pair<QString, Value>> fields{{QStringLiteral("j"), QStringLiteral("Novák")}};
        for (int i = 100; i <= 118; ++i)
            fields.append({QStringLiteral("p%1").arg(i), rightCharacter(rightcode::kPlny)});
        // Appended after the full rights on purpose. A column such as p102 can then be in the list
        // twice, and the later value is the one that counts, as the first test shows.
        for (auto it = stored.begin(); it != stored.end(); ++it)
            fields.append({it.key(), it.value()});
        EXPECT_FALSE(c.value()->appendRow(fields));
        // The guid is known as soon as the row is appended, before the commit sends it off.
        const QString guid = c.value()->guid();
        EXPECT_TRUE(c.value()->commit().ok());
        return guid;
    }

    // Table and condition are joined into the statement, so they come from the test's own text,
    // while values are bound to the `?` marks. A failed query gives -1, which no expected count
    // equals, so an error cannot pass for an empty table.
    qint64 count(const QString& table, const QString& where = {},
                 const QList<QVariant>& values = {}) {
        auto r =
            server->scalar(QStringLiteral("SELECT COUNT(*) FROM ") + table +
                               (where.isEmpty() ? QString() : QStringLiteral(" WHERE ") + where),
                           values);
        return r ? r.value().toLongLong() : -1;
    }

    ScopedFakes fakes;
    PgTestSchema pg;
    std::shared_ptr<OdbcStore> server;
};

TEST_F(SqlModeAccess, TheUsersRowIsReadByItsKey) {
    AccessService access;
    // While `pristupy` has no row, access is full. As soon as the first user exists, the same call
    // without a login gives none.
    EXPECT_EQ(access.useraccess(QStringLiteral("pokladna"), true).level, kLevelPlny);

    // Cash desk right without limits on actions, but tied to desk 2 by p102d.
    const QString guid =
        addUser({{"p102", rightCharacter(rightcode::kBezopravy)}, {"p102d", QStringLiteral("2")}});
    EXPECT_EQ(access.useraccess(QStringLiteral("pokladna"), true).level, kLevelZadny)
        << "a company with users and nobody logged in";

    appState().zelvar.p_heslo = guid;
    const AccessResult own = access.useraccess(QStringLiteral("pokladna"));
    EXPECT_EQ(own.level, kLevelBezopravy);
    // The text "2" from p102d comes back as a number.
    EXPECT_EQ(own.denikaccess, Value(Decimal(2)));
    // Desk 3 is asked for and the user is tied to 2, so access is refused. The message below comes
    // from this call; the earlier refusal, made with `true`, left none.
    EXPECT_EQ(access.useraccess(QStringLiteral("pokladna"), false, Value(Decimal(3))).level,
              kLevelZadny);
    EXPECT_EQ(fakes.messages->texts(), QStringList{kTextNoAccess});

    // No row for the key: no access at once, no message, the window's level stays.
    fakes.messages->boxes.clear();
    appState().zelvar.p_heslo = QStringLiteral("00000000-0000-0000-0000-000000000000");
    const AccessResult none = access.useraccess(QStringLiteral("pokladna"));
    EXPECT_EQ(none.level, kLevelZadny);
    EXPECT_FALSE(none.setsUserAccess);
    EXPECT_TRUE(fakes.messages->boxes.empty());
}

TEST_F(SqlModeAccess, AuditAndChangeRowsAreWrittenOnTheServer) {
    // `zapisakce` writes nothing without a login key, so a user is added and logged in first.
    appState().zelvar.p_heslo = addUser({});
    appState().zelvar.p_uzivatel = QStringLiteral("Novák");
    DataSet set;
    ASSERT_TRUE(set.use(QStringLiteral("zmeny")));
    // The service works in the set that already has `zmeny` open.
    AccessService access(&set);

    AuditSubject sale;
    sale.kind = AuditKind::SkladovaProdejka;
    sale.doklad = QStringLiteral("SV24000003");
    sale.cena = Decimal::fromString(QStringLiteral("850.50"));
    ASSERT_FALSE(access.zapisakce(QStringLiteral("pridat"), {}, sale));
    ASSERT_FALSE(
        access.zapisakce(QStringLiteral("ostatni"), QStringLiteral("Obnova dat k 01.02.2024")));
    EXPECT_EQ(count(QStringLiteral("akce"), QStringLiteral("popis = ? AND doklad = ? AND cena = ?"),
                    {QStringLiteral("Přidání skladové prodejky"), QStringLiteral("SV24000003"),
                     QStringLiteral("850.50")}),
              1);
    // The unused document number is stored as empty text and not as NULL, since a comparison of
    // NULL with '' would not find the row.
    EXPECT_EQ(
        count(QStringLiteral("akce"), QStringLiteral("popis = ? AND doklad = ? AND jmeno = ?"),
              {QStringLiteral("Obnova dat k 01.02.2024"), QStringLiteral(""),
               QStringLiteral("Novák")}),
        1);

    const QDateTime when(QDate(2024, 3, 4), QTime(8, 15, 0));
    // Three calls leave one row. The second has the same table and key as the first, so it changes
    // that row to deleted with the later time. The third, with an empty time, adds none and still
    // returns no error.
    ASSERT_FALSE(access.zapiszmeny(QStringLiteral("adresy"), QStringLiteral("25596641"), false,
                                   Value(when)));
    ASSERT_FALSE(access.zapiszmeny(QStringLiteral("adresy"), QStringLiteral("25596641"), true,
                                   Value(when.addDays(1))));
    ASSERT_FALSE(access.zapiszmeny(QStringLiteral("katalog"), QStringLiteral("K-1"), false,
                                   Value(QDateTime())));
    EXPECT_EQ(count(QStringLiteral("zmeny")), 1);
    EXPECT_EQ(
        count(QStringLiteral("zmeny"), QStringLiteral("klic = ? AND zruseno AND datetime = ?"),
              {QStringLiteral("25596641"), when.addDays(1)}),
        1);
    EXPECT_TRUE(fakes.messages->boxes.empty());
}

}  // namespace
}  // namespace zelvar::testing
