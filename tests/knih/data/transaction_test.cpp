// Transactions: nesting with savepoints, scope guard, undo of cursor buffers on rollback, lock
// retries with pauses and the message after them.
#include <gtest/gtest.h>

#include "fixture.h"
#include "knih/data/sqlitestore.h"

namespace zelvar::testing {
namespace {

// Checks transactions on the company's SQLite file: nested levels, rollback at the end of a scope,
// cursor buffers and waiting for locks. A Transaction that goes out of scope without commit()
// undoes its own level, and a cursor committed inside it gets its pending changes back. The lock
// tests open a second connection to the same file and hold it exclusively, while the fake clock
// records the pauses instead of a real wait being measured.
class TransactionTest : public CompanyTest {
protected:
    int rows(Store& s) { return s.scalar("SELECT count(*) FROM fvuhrady").value().toInt(); }
    Result<qint64> insert(Store& s, const char* symbol) {
        // randomblob gives each row its own guid of 32 hexadecimal characters, so the tests need
        // to supply nothing but the symbol.
        return s.exec("INSERT INTO fvuhrady (guid, symbol) VALUES (lower(hex(randomblob(16))), ?)",
                      {QString::fromLatin1(symbol)});
    }
};

TEST_F(TransactionTest, NestedLevelsAreSavepointsAndTheGuardRollsBack) {
    DataSet set;
    Store& s = set.work();
    {
        Transaction outer(s);
        ASSERT_TRUE(outer);
        ASSERT_TRUE(insert(s, "A"));
        {
            Transaction inner(s);
            ASSERT_TRUE(insert(s, "B"));
            EXPECT_EQ(s.depth(), 2);
        }  // no commit: only B is undone
        {
            Transaction inner(s);
            ASSERT_TRUE(insert(s, "C"));
            // Committing the inner level only hands C over to the outer one; it becomes permanent
            // when outer commits.
            EXPECT_FALSE(inner.commit());
        }
        EXPECT_EQ(rows(s), 2);
        EXPECT_FALSE(outer.commit());
    }
    EXPECT_EQ(s.scalar("SELECT group_concat(symbol) FROM fvuhrady").value().toString(), "A,C");
    {
        Transaction t(s);
        ASSERT_TRUE(insert(s, "D"));
    }  // an early exit rolls back
    EXPECT_EQ(rows(s), 2);
    EXPECT_EQ(s.depth(), 0);
}

TEST_F(TransactionTest, ACursorCommittedInsideARolledBackTransactionKeepsItsBuffer) {
    DataSet set;
    Cursor& c = openTable(set, "fvuhrady", "qvrj");
    ASSERT_FALSE(c.append());
    ASSERT_FALSE(c.set("symbol", QStringLiteral("X")));
    {
        Transaction t(set.work());
        EXPECT_TRUE(c.commit().ok());
        EXPECT_FALSE(c.hasChanges());
    }
    // The commit had cleared the buffer, but the rollback took the row out of the table. Pending
    // changes must therefore return, or the entry would be lost; the second commit then writes
    // exactly one row.
    EXPECT_TRUE(c.hasChanges());
    EXPECT_EQ(c.text("symbol"), "X");
    EXPECT_TRUE(c.commit().ok());
    EXPECT_EQ(rows(set.work()), 1);
}

TEST_F(TransactionTest, ALockHeldByAnotherConnectionIsRetriedThenReported) {
    DataSet set;
    Cursor& c = openTable(set, "fvuhrady", "qvrj");
    ASSERT_FALSE(c.append());
    auto other = SqliteStore::open(companyFile("12")).value();
    // With SQLite's rollback journal an exclusive transaction shuts out readers as well as
    // writers, so the same statement serves the read test below.
    ASSERT_FALSE(other->execScript("BEGIN EXCLUSIVE"));
    const CommitResult r = c.commit();
    EXPECT_EQ(r.status, CommitStatus::Locked);
    EXPECT_EQ(r.error.number, 109);
    EXPECT_EQ(r.error.message, "Záznam používá jiný uživatel - Počkejte na uvolnění záznamu");
    // Five pauses' worth of waiting through the clock, in short steps, never a busy loop.
    int waited = 0;
    for (int ms : fakes.clock->sleeps) {
        EXPECT_EQ(ms, kLockPollMs);
        waited += ms;
    }
    EXPECT_EQ(waited, kLockRetries * kLockPauseMs);
    EXPECT_TRUE(c.hasChanges());
    ASSERT_FALSE(other->execScript("ROLLBACK"));
    EXPECT_TRUE(c.commit().ok());
}

TEST_F(TransactionTest, AReadThatCannotGetPastALockStopsInsteadOfSkippingRows) {
    DataSet set;
    Cursor& c = openTable(set, "fvuhrady", "qvrj");
    for (int i = 0; i < 3; ++i) ASSERT_FALSE(c.appendRow({{"symbol", QString::number(i)}}));
    ASSERT_TRUE(c.commit().ok());
    ASSERT_FALSE(c.requery());  // nothing read yet but the order
    auto other = SqliteStore::open(companyFile("12")).value();
    ASSERT_FALSE(other->execScript("BEGIN EXCLUSIVE"));
    EXPECT_FALSE(c.first());
    // The end of the cursor alone looks like an empty table, so callers have to look at
    // lastError() to tell a lock from no rows.
    EXPECT_TRUE(c.atEnd());
    EXPECT_EQ(c.lastError().kind, ErrorKind::Locked);
    ASSERT_FALSE(other->execScript("ROLLBACK"));
    EXPECT_TRUE(c.first());
    EXPECT_FALSE(c.lastError());
    EXPECT_EQ(c.count(), 3);
}

TEST_F(TransactionTest, WalIsAnOptionOfTheConfigurationFile) {
    // A new DataSet is made on each call, so the setting is read again after the configuration
    // file has changed.
    auto mode = [&] {
        DataSet set;
        return set.work().scalar("PRAGMA journal_mode").value().toString();
    };
    EXPECT_EQ(mode(), "delete");
    EXPECT_EQ(DataSet().work().scalar("PRAGMA synchronous").value().toInt(), 2);  // FULL
    // The option is accepted in lower case, with spaces around the equals sign and after another
    // line.
    fakes.writeFile("Data/zelvar.cfg", "ERROR_LOG=OFF\r\nsqlite_wal = on\r\n");
    EXPECT_EQ(mode(), "wal");
}

}  // namespace
}  // namespace zelvar::testing
