// Every operator on PostgreSQL (the server scripts/pgtest.sh starts; skipped when ZELVAR_PG_PORT
// is not set): the same rows as in memory and in SQLite, and each negated the others.
#include <gtest/gtest.h>

#include <QCoreApplication>

#include "cases.h"
#include "fakes.h"
#include "knih/conditions/sqlcondition.h"
#include "knih/core/guid.h"
#include "knih/data/server/odbcstore.h"
#include "pgserver.h"
#include "knih/data/server/postgresdialect.h"

namespace zelvar::testing {
namespace {

// Rows are compared as one text, so a failure shows both lists in full and an empty result is
// still visible as [].
std::string print(const QStringList& l) {
    return QString(u'[' + l.join(QStringLiteral(", ")) + u']').toStdString();
}

class PostgresConditions : public ::testing::Test {
protected:
    // A skip or a failed assertion here keeps the test body from running, but GoogleTest still
    // calls TearDown, so pg.close() is also reached when open() was not.
    void SetUp() override {
        if (!pgConfigured()) GTEST_SKIP() << kNoPgServer;
        // The returned text is the reason of a failure; an empty one means the connection is open.
        const QString failed = pg.open(QStringLiteral("c"));
        ASSERT_TRUE(failed.isEmpty()) << failed.toStdString();
        server = pg.server;
        // Comes before the tables and queries, so that statements naming the collation find it.
        ASSERT_TRUE(run(PostgresDialect::createCzechCollation()));
        for (const TableDef* t : {&fakvystDef(), &adresyDef()})
            for (const QString& sql : server->dialect().createTable(*t)) ASSERT_TRUE(run(sql));
        for (const Invoice& r : invoices()) ASSERT_TRUE(insert(fakvystDef(), invoiceFields(r)));
        for (const Partner& r : partners()) ASSERT_TRUE(insert(adresyDef(), partnerFields(r)));
    }
    void TearDown() override { pg.close(); }

    ::testing::AssertionResult run(const QString& sql, const QList<QVariant>& values = {}) {
        // Returned as an assertion result instead of a bool, so that a failing ASSERT_TRUE prints
        // the statement together with the server's message and detail.
        auto r = server->exec(sql, values);
        if (r) return ::testing::AssertionSuccess();
        return ::testing::AssertionFailure()
               << sql.toStdString() << ": " << r.error().message.toStdString() << " "
               << r.error().detail.toStdString();
    }

    ::testing::AssertionResult insert(const TableDef& t,
                                      const QList<std::pair<QString, Value>>& fields) {
        // The row's guid is not among the test fields, so it is added here, a new one for each
        // row. Names and values are then appended in step, because the statement matches them by
        // position.
        QStringList cols{kGuidColumn};
        QList<QVariant> values{generateGuid()};
        for (const auto& [name, value] : fields) {
            cols << name;
            // The column goes along with the value because the stored form depends on it, for
            // instance the number of decimals or the form of an empty date.
            values << server->dialect().toDb(value, t.findColumn(name));
        }
        return run(server->dialect().insert(t, cols), values);
    }

    Result<QStringList> select(const Condition& c) {
        auto sql = toSql(c, server->dialect(), fakvystDef(), conditionSchema());
        if (!sql) return sql.error();
        QString text = QStringLiteral("SELECT doklad FROM fakvyst");
        // A condition that restricts nothing gives an empty text, and WHERE with nothing after it
        // would be a syntax error.
        if (!sql.value().sql.isEmpty()) text += QStringLiteral(" WHERE ") + sql.value().sql;
        // Without it the server may return rows in any order, while the test compares ordered
        // lists.
        text += QStringLiteral(" ORDER BY doklad");
        DbError err;
        auto st = server->prepare(text, &err);
        if (!st) return err;
        const QList<QVariant> bound = boundValues(sql.value(), server->dialect());
        // Markers have no names, so each value must be bound at the position its marker has in the
        // text, counted from 0. A trailing blank in a returned number is trimmed below, as the
        // column is wider than the five characters used.
        for (int i = 0; i < bound.size(); ++i) st->bind(i, bound[i]);
        if (!st->exec()) return st->error();
        QStringList out;
        while (st->next()) out << st->value(0).toString().trimmed();
        return out;
    }

    ScopedFakes fakes;
    PgTestSchema pg;
    std::shared_ptr<OdbcStore> server;
};

TEST_F(PostgresConditions, EveryOperatorSelectsTheSameRows) {
    for (const ConditionCase& k : conditionCases()) {
        SCOPED_TRACE(k.name);
        auto rows = select(k.condition);
        ASSERT_TRUE(rows) << rows.error().message.toStdString() << " "
                          << rows.error().detail.toStdString();
        EXPECT_EQ(print(rows.value()), print(k.expected));
        // The flag is flipped, not set: a case that is already negated would otherwise select the
        // same rows a second time.
        auto others = select(k.condition.negated(!k.condition.isNegated()));
        ASSERT_TRUE(others) << others.error().message.toStdString() << " "
                            << others.error().detail.toStdString();
        // Together the two queries must cover each invoice exactly once. A comparison that yields
        // NULL would drop its row from both, since NOT of NULL is again NULL in SQL.
        EXPECT_EQ(print(others.value()), print(without(allInvoices(), k.expected)));
    }
}

}  // namespace
}  // namespace zelvar::testing
