// zapiszmeny: one row of the change log `zmeny` per (table, key), updated by every change and
// appended only with a date-time.
#include <gtest/gtest.h>

#include "accessfixture.h"

namespace zelvar::testing {
namespace {

// A row copied out of the table, so that a test can compare it after the cursor that read it is
// gone.
struct ChangeRow {
    QString tabulka, klic;
    QDateTime datetime;
    bool zruseno;
    Decimal zaznam_id;
};

// Opens `zmeny` through a DataSet of its own, so the tests see what was stored and not the state
// of the cursor that the service wrote through. The rows come in the order of that cursor, and the
// tests below count on the first appended row being rows[0].
std::vector<ChangeRow> changeRows() {
    DataSet set;
    std::vector<ChangeRow> out;
    auto c = set.use(QStringLiteral("zmeny"));
    EXPECT_TRUE(c);
    // EXPECT_TRUE reports a failure but goes on, and ASSERT_TRUE cannot be used in a function that
    // returns a value. This return keeps the failed result from being dereferenced below.
    if (!c) return out;
    Cursor& z = *c.value();
    for (bool ok = z.first(); ok; ok = z.next()) {
        // A value that holds no QDateTime becomes an invalid QDateTime, so an empty date-time
        // compares equal to QDateTime() in either form.
        const Value t = z.value("datetime");
        out.push_back({z.text("tabulka"), z.text("klic"),
                       std::holds_alternative<QDateTime>(t) ? std::get<QDateTime>(t) : QDateTime(),
                       z.logical("zruseno"), z.number("zaznam_id")});
    }
    return out;
}

class ChangeLog : public AccessTest {
protected:
    void SetUp() override {
        // The base set-up comes first. The table is then opened in the DataSet that the tests hand
        // to the service, because a service whose DataSet lacks `zmeny` writes nothing, as a test
        // below shows.
        AccessTest::SetUp();
        ASSERT_TRUE(set.use(QStringLiteral("zmeny")));
    }
    const QDateTime monday{QDate(2024, 3, 4), QTime(8, 15, 0)};
    DataSet set;
};

TEST_F(ChangeLog, AppendsANewKeyAndUpdatesItsRowAfterwards) {
    AccessService access(&set);
    // A false result means that no error came back. It does not prove that a row was written,
    // which is why the rows are read afterwards.
    ASSERT_FALSE(access.zapiszmeny(QStringLiteral("adresy"), QStringLiteral("25596641"), false,
                                   Value(monday)));
    ASSERT_FALSE(access.zapiszmeny(QStringLiteral("katalog"), QStringLiteral("K-100"), false,
                                   Value(monday)));
    // The third call repeats the key K-100 one hour later, at 9:15, with the cancelled flag and a
    // record number. Three calls must leave two rows, with the second one holding the values of
    // the last call.
    const QDateTime later = monday.addSecs(3600);
    ASSERT_FALSE(access.zapiszmeny(QStringLiteral("katalog"), QStringLiteral("K-100"), true,
                                   Value(later), 42));
    const auto rows = changeRows();
    ASSERT_EQ(rows.size(), 2u);
    EXPECT_EQ(rows[0].tabulka, QStringLiteral("adresy"));
    EXPECT_EQ(rows[0].klic, QStringLiteral("25596641"));
    EXPECT_EQ(rows[0].datetime, monday);
    EXPECT_FALSE(rows[0].zruseno);
    EXPECT_EQ(rows[1].klic, QStringLiteral("K-100"));
    EXPECT_EQ(rows[1].datetime, later);
    EXPECT_TRUE(rows[1].zruseno);
    EXPECT_EQ(rows[1].zaznam_id, Decimal(42));
    // The window's own cursor shows the rows.
    EXPECT_EQ(set.cursor(QStringLiteral("zmeny")).count(), 2);
}

// One way of giving the date-time, with the row expected for it. `written` is compared only where
// `expectRow` is true.
struct WhenCase {
    const char* what;
    Value datetime;
    bool existing;      // the key has a row already
    bool expectRow;     // a row for the key afterwards
    QDateTime written;  // its date-time
};

// GoogleTest finds this overload by the type of its argument and shows the name of the case in
// place of the raw bytes of the struct.
void PrintTo(const WhenCase& c, std::ostream* os) { *os << c.what; }

// These constants must stay above kWhenCases. The table copies them while it is being initialised,
// and within one source file that runs in the order of definition.
const QDateTime kNow(QDate(2024, 1, 15), QTime(10, 0, 0));  // the fake clock
const QDateTime kGiven(QDate(2023, 12, 24), QTime(18, 0, 0));
const QDateTime kOld(QDate(2023, 1, 1), QTime(0, 0, 0));

// A value that is no date-time, whether missing or text, takes the clock. A date-time that is
// empty is a different case: it appends no row, yet it overwrites the date-time of a row that
// exists.
const WhenCase kWhenCases[] = {
    {"not given is now", Value(), false, true, kNow},
    {"given as text is now", Value(QStringLiteral("2020-01-01")), false, true, kNow},
    {"given is used unchanged", Value(kGiven), false, true, kGiven},
    {"empty appends nothing", Value(QDateTime()), false, false, {}},
    {"empty still updates the key's row", Value(QDateTime()), true, true, QDateTime()},
    {"given updates the key's row", Value(kGiven), true, true, kGiven},
};

class ChangeTimes : public ChangeLog, public ::testing::WithParamInterface<WhenCase> {};

TEST_P(ChangeTimes, TheDateTimeOfTheChange) {
    const WhenCase& c = GetParam();
    AccessService access(&set);
    // The earlier row gets kOld, which differs from both expected results, so an update that left
    // the date-time alone would be noticed.
    if (c.existing) {
        ASSERT_FALSE(access.zapiszmeny(QStringLiteral("sklkarty"), QStringLiteral("HLAVNI K1"),
                                       false, Value(kOld)));
    }
    ASSERT_FALSE(access.zapiszmeny(QStringLiteral("sklkarty"), QStringLiteral("HLAVNI K1"), false,
                                   c.datetime));
    const auto rows = changeRows();
    ASSERT_EQ(rows.size(), c.expectRow ? 1u : 0u);
    if (c.expectRow) {
        EXPECT_EQ(rows[0].datetime, c.written);
    }
}

INSTANTIATE_TEST_SUITE_P(Times, ChangeTimes, ::testing::ValuesIn(kWhenCases));

TEST_F(ChangeLog, AKeyIsTheSameWithTrailingBlanksAndTheTableInAnyCase) {
    AccessService access(&set);
    ASSERT_FALSE(access.zapiszmeny(QStringLiteral("skldokla"), QStringLiteral("SV24000003"), false,
                                   Value(monday)));
    ASSERT_FALSE(access.zapiszmeny(QStringLiteral("SKLDOKLA"), QStringLiteral("SV24000003   "),
                                   true, Value(monday.addDays(1))));
    const auto rows = changeRows();
    ASSERT_EQ(rows.size(), 1u);
    // The table name keeps the spelling of the first call. The update matched it in upper case but
    // did not rewrite it.
    EXPECT_EQ(rows[0].tabulka, QStringLiteral("skldokla"));
    EXPECT_TRUE(rows[0].zruseno);
    EXPECT_EQ(rows[0].datetime, monday.addDays(1));
}

TEST_F(ChangeLog, NothingHappensUnlessTheChangeLogIsOpen) {
    // The fixture's own DataSet has the log open, and still nothing is written. What counts is the
    // DataSet given to the service, and its absence there is no error.
    DataSet other;
    AccessService access(&other);
    EXPECT_FALSE(access.zapiszmeny(QStringLiteral("adresy"), QStringLiteral("25596641"), false));
    EXPECT_TRUE(changeRows().empty());
}

TEST_F(ChangeLog, AnotherWorkstationsRowOfTheKeyIsUpdated) {
    // Two DataSets stand for two windows with cursors of their own. The second opened the table
    // before the first appended the row, so its service has to find a row added since then.
    DataSet workstation2;
    ASSERT_TRUE(workstation2.use(QStringLiteral("zmeny")));
    AccessService first(&set), second(&workstation2);
    ASSERT_FALSE(first.zapiszmeny(QStringLiteral("adresy"), QStringLiteral("25596641"), false,
                                  Value(monday)));
    ASSERT_FALSE(second.zapiszmeny(QStringLiteral("adresy"), QStringLiteral("25596641"), true,
                                   Value(monday.addSecs(60))));
    const auto rows = changeRows();
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_TRUE(rows[0].zruseno);
    EXPECT_EQ(rows[0].datetime, monday.addSecs(60));
}

}  // namespace
}  // namespace zelvar::testing
