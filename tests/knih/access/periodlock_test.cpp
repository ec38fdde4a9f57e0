// uzaverkaobdobi: whether a date falls into a locked period of the books, the warehouse or
// payroll, as the company file `qvrobdobi` says, read afresh by every call.
#include <gtest/gtest.h>

#include <QDir>

#include "accessfixture.h"
#include "knih/settings/variables.h"

namespace zelvar::testing {
namespace {

// A date and a switch for each of accounting, warehouse and payroll. A lock needs both: the date
// defaults to empty and the switch to off, so a default Locks locks nothing.
struct Locks {
    Date datum, datumsklad, datummzdy;
    bool uzamceno = false, uzamcenosklad = false, uzamcenomzdy = false;
};

// The path follows the company directory in the application state, so it can be asked for only
// after the fixture has set that up.
QString lockFile() {
    return QDir(appState().companyDir()).filePath(QStringLiteral("qvrobdobi.mem"));
}

// Writes all six variables, also the empty dates and the switches that are off. A test that needs
// a variable to be missing has to build its own VariableSet.
void writeLocks(const Locks& l) {
    VariableSet v;
    v.set(QStringLiteral("pf_datum"), Value(l.datum));
    v.set(QStringLiteral("pf_uzamceno"), Value(l.uzamceno));
    v.set(QStringLiteral("pf_datumsklad"), Value(l.datumsklad));
    v.set(QStringLiteral("pf_uzamcenosklad"), Value(l.uzamcenosklad));
    v.set(QStringLiteral("pf_datummzdy"), Value(l.datummzdy));
    v.set(QStringLiteral("pf_uzamcenomzdy"), Value(l.uzamcenomzdy));
    v.write(lockFile());
}

// Defined before kAll and the table of cases, which copy these dates during initialisation in the
// order of definition.
const Date k31Jan(2024, 1, 31), k31Mar(2024, 3, 31);

// Accounting locked to 31 March, the warehouse to 31 January, payroll to 31 December 2023.
const Locks kAll{k31Mar, k31Jan, Date(2023, 12, 31), true, true, true};

// One call of uzaverkaobdobi against one state of the lock file. The message doubles as the
// expected answer: a text means locked, nullptr means open.
struct LockCase {
    const char* what;
    Locks locks;
    const char* module;
    Date issue, tax, posting;
    const char* message;  // nullptr: not locked
};

void PrintTo(const LockCase& c, std::ostream* os) { *os << c.what; }

// The date in the text is the date of the lock, not the date that was asked about: 30 March is
// refused with 31.03.2024.
const char* const kAccounting = "Účetní období je k 31.03.2024 uzamčeno";
const char* const kStock = "Skladová evidence je k 31.01.2024 uzamčena";

// One date on or before the module's lock date is enough to lock. With accounting locked to 31
// March, a pair of 1 April and 30 March is refused because of the second. The warehouse goes by
// its own date: 15 January to 28 February touches 31 January and is refused, while 1 to 28
// February is open although the books are locked for those days. An empty module is judged as
// accounting, and upper or lower case makes no difference.
const LockCase kLockCases[] = {
    {"the lock date itself is locked", kAll, "ucetnictvi", k31Mar, {}, {}, kAccounting},
    {"the next day is not", kAll, "ucetnictvi", Date(2024, 4, 1), {}, {}, nullptr},
    {"any of the three dates", kAll, "", Date(2024, 4, 1), Date(2024, 3, 30), {}, kAccounting},
    {"the posting date", kAll, "UCETNICTVI", {}, {}, Date(2023, 6, 1), kAccounting},
    {"empty dates never lock", kAll, "ucetnictvi", {}, {}, {}, nullptr},
    {"a lock switched off locks nothing",
     Locks{k31Mar, k31Jan, {}, false, false, false},
     "ucetnictvi",
     Date(2020, 1, 1),
     {},
     {},
     nullptr},
    {"a lock without a date locks nothing",
     Locks{{}, {}, {}, true, true, true},
     "ucetnictvi",
     Date(2020, 1, 1),
     {},
     {},
     nullptr},
    {"a stock range after the warehouse lock",
     kAll,
     "sklad",
     Date(2024, 2, 1),
     Date(2024, 2, 28),
     {},
     nullptr},
    {"a stock range over the warehouse lock",
     kAll,
     "Sklad",
     Date(2024, 1, 15),
     Date(2024, 2, 28),
     {},
     kStock},
    {"the warehouse lock does not lock the books",
     Locks{k31Mar, k31Jan, {}, false, true, false},
     "ucetnictvi",
     Date(2024, 1, 15),
     {},
     {},
     nullptr},
    {"payroll by its first day",
     kAll,
     "mzdy",
     Date(2023, 12, 1),
     {},
     {},
     "Mzdová evidence je k 31.12.2023 uzamčena"},
    {"payroll of the next year", kAll, "mzdy", Date(2024, 1, 1), {}, {}, nullptr},
    {"any other module is never locked", kAll, "banka", Date(2020, 1, 1), {}, {}, nullptr},
};

class PeriodLock : public AccessTest, public ::testing::WithParamInterface<LockCase> {};

TEST_P(PeriodLock, LocksTheDatesOnOrBeforeTheModulesLockDate) {
    const LockCase& c = GetParam();
    // The file is written before the call, since the answer depends on what the file holds at that
    // moment.
    writeLocks(c.locks);
    AccessService access;
    const QString module = QString::fromLatin1(c.module);
    // The fourth argument is the silent switch. With false a refusal shows one message, and with
    // true the answer must be the same without it.
    EXPECT_EQ(access.uzaverkaobdobi(c.issue, c.tax, c.posting, false, module),
              c.message != nullptr);
    if (c.message) {
        ASSERT_EQ(fakes.messages->texts(), QStringList{QString::fromUtf8(c.message)});
        EXPECT_EQ(fakes.messages->boxes[0].request.title, kTitleWarning);
        EXPECT_EQ(fakes.messages->boxes[0].request.icon, MessageIcon::Information);
    } else {
        EXPECT_TRUE(fakes.messages->boxes.empty());
    }
    // The first call may have left a box, so the list is emptied before the silent call is
    // checked.
    fakes.messages->boxes.clear();
    EXPECT_EQ(access.uzaverkaobdobi(c.issue, c.tax, c.posting, true, module), c.message != nullptr);
    EXPECT_TRUE(fakes.messages->boxes.empty());
}

INSTANTIATE_TEST_SUITE_P(Locks, PeriodLock, ::testing::ValuesIn(kLockCases));

TEST_F(AccessTest, WithoutTheLockFileNothingIsLocked) {
    AccessService access;
    // A missing file means that no lock was ever set, unlike a file that exists but cannot be
    // read, which locks.
    EXPECT_FALSE(access.uzaverkaobdobi(Date(2000, 1, 1), {}, {}, false, {}));
    EXPECT_TRUE(fakes.messages->boxes.empty());
}

TEST_F(AccessTest, AMissingVariableCountsAsOff) {
    VariableSet v;
    v.set(QStringLiteral("pf_datum"), Value(k31Mar));  // no switch
    v.set(QStringLiteral("pf_datumsklad"), Value(k31Jan));
    v.set(QStringLiteral("pf_uzamcenosklad"), Value(true));
    v.write(lockFile());
    AccessService access;
    // 1 January 2024 lies before the accounting date of 31 March, so the missing switch alone
    // keeps it open. The warehouse variables in the same file still work, which shows that one
    // missing variable does not spoil the rest.
    EXPECT_FALSE(
        access.uzaverkaobdobi(Date(2024, 1, 1), {}, {}, true, QStringLiteral("ucetnictvi")));
    EXPECT_TRUE(access.uzaverkaobdobi(Date(2024, 1, 1), {}, {}, true, QStringLiteral("sklad")));
}

TEST_F(AccessTest, EveryCallReadsTheFileAgain) {
    AccessService access;
    writeLocks(kAll);
    EXPECT_TRUE(access.uzaverkaobdobi(k31Mar, {}, {}, true, {}));
    // The date stays at 31 March and the switch goes off. The same service object must now answer
    // differently, so it may not keep the values of the first call.
    writeLocks(Locks{k31Mar, {}, {}, false, false, false});
    EXPECT_FALSE(access.uzaverkaobdobi(k31Mar, {}, {}, true, {}));
}

// A lock file that is there but cannot be read may hide a lock that is on.
TEST_F(AccessTest, AnUnreadableLockFileLocksAndSaysSo) {
    // The first round has a file with contents that are no variables, the second a directory under
    // the same name.
    for (int damaged = 0; damaged < 2; ++damaged) {
        // One call removes a file and the other an empty directory, so whatever stands under the
        // name is gone before the round begins.
        QFile::remove(lockFile());
        QDir().rmdir(lockFile());
        if (damaged == 0)
            fakes.writeFile(QStringLiteral("Data/12/qvrobdobi.mem"),
                            QByteArray("\x00\x01garbage", 9));
        else
            ASSERT_TRUE(QDir().mkpath(lockFile()));  // exists, but cannot be opened as a file
        fakes.messages->boxes.clear();
        AccessService access;
        // No lock date can be read, so even 1 June 2024, later than any lock in these tests, has
        // to count as locked.
        EXPECT_TRUE(
            access.uzaverkaobdobi(Date(2024, 6, 1), {}, {}, false, QStringLiteral("sklad")));
        EXPECT_EQ(fakes.messages->texts(), QStringList{kTextLockUnreadable});
        EXPECT_TRUE(access.uzaverkaobdobi({}, {}, Date(2024, 6, 1), true, {}));
        // There are limits to this: a call without any date, or for a module that has no lock,
        // stays open even now.
        EXPECT_FALSE(access.uzaverkaobdobi({}, {}, {}, false, {}));
        EXPECT_FALSE(
            access.uzaverkaobdobi(Date(2024, 6, 1), {}, {}, false, QStringLiteral("banka")));
        // Still the one box of the first call. The silent refusal and the two open answers added
        // none.
        EXPECT_EQ(fakes.messages->boxes.size(), 1u);
    }
}

TEST_F(AccessTest, TheServersEmptyDateIsNoDateInSqlMode) {
    writeLocks(kAll);
    AccessService access;
    const Date serverEmpty(1900, 1, 1);
    // Outside SQL mode 1 January 1900 is an ordinary date before 31 March 2024, so it is locked.
    EXPECT_TRUE(access.uzaverkaobdobi(serverEmpty, {}, {}, true, {}));
    appState().g_sqlverze = true;
    appState().g_sqlmindate = QDate(1900, 1, 1);
    EXPECT_FALSE(access.uzaverkaobdobi(serverEmpty, serverEmpty, serverEmpty, true, {}));
    // The empty date of the server is skipped one argument at a time. The real date beside it, 1
    // March 2024, still locks.
    EXPECT_TRUE(access.uzaverkaobdobi(serverEmpty, Date(2024, 3, 1), {}, true, {}));
}

}  // namespace
}  // namespace zelvar::testing
