/*
 * Checks that one program at a time counts as the first instance of a user's session. Real probe
 * processes share a runtime folder and report their answer on standard output; a held probe runs
 * on until its standard input is closed. The last test does the same inside one process with the
 * application object and separate marks.
 */
#include "shell/instancemark.h"

#include <gtest/gtest.h>

#include <QProcess>
#include <QTemporaryDir>
#include <memory>

#include "fakes.h"
#include "knih/core/appstate.h"
#include "shell/qvrapp.h"

namespace zelvar::testing {
namespace {

// Processes of one user's session: they share the runtime folder.
class InstanceProcesses : public ::testing::Test {
protected:
    // A fresh folder for each test, so a program running in the developer's own session cannot
    // influence the answers.
    QTemporaryDir runtime;

    std::unique_ptr<QProcess> start(bool hold) {
        auto p = std::make_unique<QProcess>();
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert("XDG_RUNTIME_DIR", runtime.path());
        env.insert("QT_QPA_PLATFORM", "offscreen");
        p->setProcessEnvironment(env);
        p->setWorkingDirectory(runtime.path());
        p->start(QStringLiteral(ZELVAR_INSTANCE_PROBE), hold ? QStringList{"hold"} : QStringList{});
        EXPECT_TRUE(p->waitForStarted(10000));
        return p;
    }
    // The probe's answer: 1 first instance, 0 not, -1 no answer.
    static int firstOf(QProcess& p) {
        // Waits at most about 10 seconds, 100 rounds of 100 ms. Output may arrive in pieces, so
        // the loop asks for a complete line and not just for some data.
        for (int i = 0; i < 100 && !p.canReadLine(); ++i) p.waitForReadyRead(100);
        const QByteArray line = p.readLine().trimmed();
        if (line == "first=1") return 1;
        if (line == "first=0") return 0;
        return -1;
    }
    static void finish(QProcess& p) {
        // End of input is what ends a held probe; without it the wait below would run into its
        // limit.
        p.closeWriteChannel();
        EXPECT_TRUE(p.waitForFinished(10000));
    }
};

TEST_F(InstanceProcesses, ASecondProcessIsNotTheFirstUntilTheFirstEnds) {
    auto first = start(true);
    EXPECT_EQ(firstOf(*first), 1);

    auto second = start(false);
    EXPECT_EQ(firstOf(*second), 0);
    finish(*second);

    finish(*first);
    auto third = start(false);
    EXPECT_EQ(firstOf(*third), 1);
    finish(*third);
}

TEST_F(InstanceProcesses, AFirstInstanceThatCrashedLeavesNoMark) {
    auto first = start(true);
    EXPECT_EQ(firstOf(*first), 1);
    // Killing gives the probe no chance to run destructors, so the mark has to lapse with the
    // process itself.
    first->kill();
    // The next probe may start only after the killed process is really gone, otherwise it could
    // still meet the mark.
    first->waitForFinished(10000);

    auto next = start(false);
    EXPECT_EQ(firstOf(*next), 1);
    finish(*next);
}

TEST(InstanceMark, ReleasedWithTheApplicationObject) {
    ScopedFakes fakes;
    fakes.environment->vars.insert("XDG_RUNTIME_DIR", fakes.path("run"));
    {
        // The block ends the application object before the last mark is tried; a second mark on
        // the same folder is refused while it lives, even within one process.
        shell::Qvrapp app;
        EXPECT_TRUE(knih::appState().p_firstinstance);
        shell::InstanceMark other(fakes.path("run"));
        EXPECT_FALSE(other.first());
    }
    shell::InstanceMark after(fakes.path("run"));
    EXPECT_TRUE(after.first());
}

}  // namespace
}  // namespace zelvar::testing
