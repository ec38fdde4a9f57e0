// Several processes on one company file: the test binary runs itself again as a child
// (ZELVAR_DATA_CHILD names what the child does) and the parent checks what the file holds.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QProcess>
#include <QRandomGenerator>
#include <QThread>
#include <cstdio>
#include <cstdlib>

#include "fixture.h"
#include "knih/data/cursor.h"
#include "knih/data/sqlitestore.h"

namespace zelvar::testing {
namespace {

// --- the child side ---------------------------------------------------------------------

int runChild(const QByteArray& role) {
    // No fixture runs in the child, so it repeats the setup by hand. It creates no files: the
    // parent has made them in the folder passed in ZELVAR_DATA_DIR.
    declareTestTables();
    appState().programDir = QString::fromLocal8Bit(qgetenv("ZELVAR_DATA_DIR"));
    appState().gs_firma = QStringLiteral("12");
    const QString arg = QString::fromLocal8Bit(qgetenv("ZELVAR_DATA_ARG"));
    DataSet set;
    auto open = [&](const char* table, const char* stem) -> Cursor* {
        QList<DataEntry> e{{table, stem, table, ""}};
        if (DbError err = set.open(e, "child")) {
            std::fprintf(stderr, "open: %s\n", qPrintable(err.message));
            return nullptr;
        }
        return set.find(table);
    };
    if (role == "edit") {
        Cursor* c = open("fakvyst", "qvrj");
        // 90 means that the table or the row could not be reached. Otherwise the exit code of this
        // role is the commit status, which the parent compares.
        if (!c || !c->goTo(arg.toLongLong())) return 90;
        c->set("celkem", Decimal(200));
        c->set("poznamka", QStringLiteral("jejich"));
        return int(c->commit().status);
    }
    if (role == "append") {
        Cursor* c = open("fvuhrady", "qvrj");
        if (!c) return 90;
        // Each row is a commit of its own, so two such processes compete for the file a thousand
        // times each. The prefix in arg tells their rows apart, A0 to A999 and B0 to B999.
        for (int i = 0; i < 1000; ++i) {
            c->appendRow({{"symbol", arg + QString::number(i)}, {"castka", Decimal(i)}});
            const CommitResult r = c->commit();
            if (!r.ok()) {
                std::fprintf(stderr, "%s\n", qPrintable(r.error.message));
                return 1;
            }
        }
        return 0;
    }
    if (role == "bigtx") {
        // 10,000 rows in one transaction, written in batches of 1,000 through savepoints;
        // with "pause" the child waits halfway to be killed.
        Cursor* c = open("fvpoloz", "qvrj");
        if (!c) return 90;
        // Until t.commit() nothing written below is final, however many batches have succeeded.
        // The parent's expectation of no rows or all rows rests on this.
        Transaction t(set.work());
        std::printf("START\n");
        // Output to a pipe is held back until its buffer fills, so without the flush the parent
        // would wait for a word that was already printed.
        std::fflush(stdout);
        for (int i = 0; i < 10000; ++i) {
            c->appendRow({{"symbol", QStringLiteral("K")}, {"poradi", Decimal(i % 1000)}});
            // True at 999, 1999 and so on up to 9999, which makes ten batches.
            if (i % 1000 == 999 && !c->commit().ok()) return 2;
            // The fifth batch has just been written: 5,000 rows are in the open transaction and
            // 5,000 are still to come.
            if (i == 4999 && arg == QLatin1String("pause")) {
                std::printf("HALF\n");
                std::fflush(stdout);
                QThread::sleep(30);
            }
        }
        // commit returns an error that is true on failure, so 3 means the final commit failed and
        // 2, above, that a batch did.
        return t.commit() ? 3 : 0;
    }
    return 99;
}

class ChildEnvironment : public ::testing::Environment {
public:
    void SetUp() override {
        // GoogleTest sets up global environments before the first test, so a child does its work
        // here and never gets to the tests. In an ordinary run the variable is empty and nothing
        // happens.
        const QByteArray role = qgetenv("ZELVAR_DATA_CHILD");
        if (!role.isEmpty()) {
            const int code = runChild(role);
            std::fflush(stdout);
            std::fflush(stderr);
            // Ends the process at once, without running tests or destructors. It need not flush
            // the streams either, hence the two calls before it.
            std::_Exit(code);
        }
    }
};

// Initialised before main, so the environment is registered by the time the tests start.
// GoogleTest takes ownership of the object and deletes it.
[[maybe_unused]] ::testing::Environment* const kChild =
    ::testing::AddGlobalTestEnvironment(new ChildEnvironment);

// --- the parent side --------------------------------------------------------------------

class MultiProcessTest : public CompanyTest {
protected:
    std::unique_ptr<QProcess> start(const char* role, const QString& arg) {
        auto p = std::make_unique<QProcess>();
        // The child starts from a copy of the parent's environment, so that it still finds its
        // libraries, and gets the role, folder and argument on top.
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert("ZELVAR_DATA_CHILD", role);
        env.insert("ZELVAR_DATA_DIR", fakes.programDir());
        env.insert("ZELVAR_DATA_ARG", arg);
        env.insert("QT_QPA_PLATFORM", "offscreen");
        p->setProcessEnvironment(env);
        p->start(QCoreApplication::applicationFilePath(), {});
        EXPECT_TRUE(p->waitForStarted(10000));
        return p;
    }
    int finish(QProcess& p) {
        EXPECT_TRUE(p.waitForFinished(60000));
        const QByteArray err = p.readAllStandardError();
        EXPECT_EQ(p.exitStatus(), QProcess::NormalExit);
        // The child's own error output goes into the report; the exit code alone would not say
        // what failed.
        if (p.exitCode() != 0) ADD_FAILURE() << err.toStdString();
        return p.exitCode();
    }
    void waitFor(QProcess& p, const char* word) {
        QByteArray out;
        while (!out.contains(word)) {
            ASSERT_TRUE(p.waitForReadyRead(20000)) << word;
            // Output can arrive in pieces, so it is collected and the whole text searched again; a
            // word split over two reads is still found.
            out += p.readAllStandardOutput();
        }
    }
    qint64 scalar(const QString& sql) {
        // Opens the file anew for each query, so the answer comes from what is stored and not from
        // a cursor's buffer.
        auto s = SqliteStore::open(companyFile("12")).value();
        return s->scalar(sql).value().toLongLong();
    }
};

TEST_F(MultiProcessTest, TheSecondCommitOfTheSameRowIsAConflictAndYesOverwritesOnlyThatRow) {
    DataSet set;
    Cursor& m = openTable(set, "fakvyst", "qvrj");
    ASSERT_FALSE(m.appendRow({{"doklad", QStringLiteral("F1")}, {"celkem", Decimal(1)}}));
    ASSERT_FALSE(m.appendRow({{"doklad", QStringLiteral("F2")}, {"celkem", Decimal(2)}}));
    ASSERT_TRUE(m.commit().ok());
    m.first();
    ASSERT_FALSE(m.set("celkem", Decimal(100)));  // buffered here ...

    // The row was committed above, so its number is valid in the child as well. finish() waits for
    // the child to exit, which puts its commit safely before the one below.
    auto child = start("edit", QString::number(m.recno()));  // ... while the other one saves
    EXPECT_EQ(finish(*child), int(CommitStatus::Ok));

    fakes.messages->answers = {Answer::No};
    EXPECT_EQ(commitAskingOverwrite(m).status, CommitStatus::Conflict);
    EXPECT_EQ(scalar("SELECT celkem FROM fakvyst WHERE doklad = 'F1'"), 20000);  // theirs kept

    fakes.messages->answers = {Answer::Yes};
    EXPECT_TRUE(commitAskingOverwrite(m).ok());
    EXPECT_EQ(scalar("SELECT celkem FROM fakvyst WHERE doklad = 'F1'"), 10000);
    // The child's note survives the overwrite, because only celkem was changed in m.
    EXPECT_EQ(scalar("SELECT count(*) FROM fakvyst WHERE doklad = 'F1' AND poznamka = 'jejich'"),
              1);
    EXPECT_EQ(scalar("SELECT celkem FROM fakvyst WHERE doklad = 'F2'"), 200);
}

TEST_F(MultiProcessTest, TwoProcessesAppendingAtOnceLoseNothing) {
    auto a = start("append", "A");
    // Both are started before either is waited for; otherwise they would run one after the other
    // and never compete.
    auto b = start("append", "B");
    EXPECT_EQ(finish(*a), 0);
    EXPECT_EQ(finish(*b), 0);
    EXPECT_EQ(scalar("SELECT count(*) FROM fvuhrady"), 2000);
    // Counts the different ids as well, so the two processes cannot have been given the same
    // record number.
    EXPECT_EQ(scalar("SELECT count(DISTINCT id) FROM fvuhrady"), 2000);
    EXPECT_EQ(scalar("SELECT count(*) FROM fvuhrady WHERE symbol LIKE 'B%'"), 1000);
}

TEST_F(MultiProcessTest, AProcessKilledInATransactionLeavesNoneOrAllRows) {
    auto check = [&](const char* what) {
        // Opening and reading the file is also the moment when SQLite recovers from whatever the
        // killed process left behind.
        const qint64 n = scalar("SELECT count(*) FROM fvpoloz");
        EXPECT_TRUE(n == 0 || n == 10000) << what << ": " << n;
        auto s = SqliteStore::open(companyFile("12")).value();
        EXPECT_EQ(s->scalar("PRAGMA integrity_check").value().toString(), "ok") << what;
        return n;
    };
    {
        auto p = start("bigtx", "pause");
        waitFor(*p, "HALF");
        p->kill();  // SIGKILL
        p->waitForFinished(10000);
        // Stricter than check() itself: at the halfway point no commit had been asked for, so all
        // 10,000 rows would be wrong as well.
        EXPECT_EQ(check("halfway"), 0);
    }
    // Killed at random moments, the commit itself among them.
    for (int round = 0; round < 4; ++round) {
        auto p = start("bigtx", "");
        // Waiting for the word ensures that the transaction has begun, so the random delay is not
        // spent on the start of the process.
        waitFor(*p, "START");
        QThread::msleep(QRandomGenerator::global()->bounded(5, 120));
        p->kill();
        p->waitForFinished(10000);
        // Either result is acceptable here, since a quick child may have committed before the
        // kill.
        check("random");
        auto s = SqliteStore::open(companyFile("12")).value();
        // A round that did commit leaves 10,000 rows. Left in place, they would make the next
        // round's count useless for telling none from all.
        ASSERT_TRUE(s->exec("DELETE FROM fvpoloz"));
    }
}

}  // namespace
}  // namespace zelvar::testing
