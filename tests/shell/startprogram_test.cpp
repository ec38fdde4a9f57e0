/*
 * Follows a program start from the command line to its end. parseStartAction() turns the arguments
 * into a mode, and StartProgram::run() then carries out that mode: a module, the API, the launcher
 * or the normal start with title and main window. Hooks replace the windows and the event loop by
 * counters, so each test can tell how far the start went. The launcher depends on marker files as
 * well as on the action, so files are written before run() is called.
 */
#include "shell/startprogram.h"

#include <gtest/gtest.h>

#include "fakes.h"
#include "helpers.h"
#include "knih/core/appstate.h"

namespace zelvar::testing {
namespace {

using shell::parseStartAction;
using shell::StartMode;

struct ActionCase {
    QStringList args;
    StartMode mode;
    QString module;
    // No value means that the argument was not given, which differs from an empty one; the module
    // is later started with or without a parameter accordingly.
    std::optional<QString> argument;
    QString apiId;
    bool versionDifference;
};

class StartActions : public ::testing::TestWithParam<ActionCase> {};

TEST_P(StartActions, ChooseTheModeFromTheUpperCasedAction) {
    const ActionCase& c = GetParam();
    const shell::StartAction a = parseStartAction(c.args);
    EXPECT_EQ(a.mode, c.mode);
    EXPECT_EQ(a.module, c.module);
    EXPECT_EQ(a.moduleArgument, c.argument);
    EXPECT_EQ(a.apiId, c.apiId);
    EXPECT_EQ(a.versionDifference, c.versionDifference);
}

// The action is compared without regard to case, and external_modul also matches with something
// appended. Module name and argument keep their spelling, "a b" staying one argument, while the
// API identifier is upper-cased from ab12 to AB12. An unknown action gives the normal mode.
INSTANTIATE_TEST_SUITE_P(
    Cases, StartActions,
    ::testing::Values(
        ActionCase{{}, StartMode::Normal, {}, std::nullopt, {}, false},
        ActionCase{{"cokoli"}, StartMode::Normal, {}, std::nullopt, {}, false},
        ActionCase{{"external_modul", "Prevod"},
                   StartMode::ExternalModule,
                   "Prevod",
                   std::nullopt,
                   {},
                   false},
        ActionCase{{"EXTERNAL_MODUL_XY", "Prevod", "a b"},
                   StartMode::ExternalModule,
                   "Prevod",
                   QStringLiteral("a b"),
                   {},
                   false},
        ActionCase{{"ZELVARAPI_ab12"}, StartMode::Api, {}, std::nullopt, "AB12", false},
        ActionCase{{"local_session"}, StartMode::LocalSession, {}, std::nullopt, {}, false},
        ActionCase{{"LOCAL_SESSION_VERSIONDIFFERENCE"},
                   StartMode::LocalSession,
                   {},
                   std::nullopt,
                   {},
                   true}));

class RecordingApi : public shell::ApiEntry {
public:
    QStringList ids;
    void run(const QString& id) override { ids << id; }
};

// A start program whose windows only record that they were asked for.
struct StartRun {
    explicit StartRun(ScopedFakes& f) : fakes(f) {}
    ScopedFakes& fakes;
    std::shared_ptr<RecordingApi> api = std::make_shared<RecordingApi>();
    int titles = 0;
    int mainWindows = 0;
    // Copied at the moment the title window is asked for, which shows that the session was already
    // set by then and not only at the end of the run.
    std::optional<knih::LocalSession> sessionAtTitle;
    bool launcherRan = false;

    int operator()(const QStringList& args) {
        fakes.environment->vars.insert("XDG_RUNTIME_DIR", fakes.path("run"));
        shell::StartHooks hooks;
        hooks.api = api;
        hooks.titleWindow = [this] {
            ++titles;
            sessionAtTitle = knih::appState().g_oapplocalsession;
            return true;
        };
        hooks.app.openMainWindow = [this] {
            // Says that the main window did not stay open, so the run ends without an event loop
            // and the test cannot block.
            ++mainWindows;
            return false;
        };
        // Built anew for each run, since launcherRan() has to be read from the same object after
        // run() has returned.
        shell::StartProgram start(hooks);
        const int code = start.run(args);
        launcherRan = start.launcherRan();
        return code;
    }
};

void writeModule(ScopedFakes& fakes, const QString& name) {
    // The file needs the execute permission too; the separate failure cases leave the file out or
    // change the result of the run.
    fakes.writeFile("Externi/" + name, "#!/bin/sh\n");
    makeExecutable(fakes.path("Externi/" + name));
}

TEST(PluginMode, RunsTheModuleWithTheArgumentOnlyWhenGiven) {
    struct Case {
        QStringList args;
        QStringList expectedArguments;
    };
    // A missing argument must give an empty list, not a list with one empty string, which the
    // module would see as a parameter.
    for (const Case& c : {Case{{"external_modul", "Prevod"}, {}},
                          Case{{"external_modul", "Prevod", "2024"}, {"2024"}}}) {
        ScopedFakes fakes;
        writeModule(fakes, "Prevod");
        StartRun run(fakes);
        run(c.args);
        ASSERT_EQ(fakes.shell->calls.size(), 1u);
        EXPECT_EQ(fakes.shell->calls[0].kind, "run");
        EXPECT_EQ(fakes.shell->calls[0].target, fakes.path("Externi/Prevod"));
        EXPECT_EQ(fakes.shell->calls[0].arguments, c.expectedArguments);
        // The module runs with the program folder as its working folder, although the file itself
        // lies in Externi.
        EXPECT_EQ(fakes.shell->calls[0].folder, fakes.programDir());
        EXPECT_TRUE(fakes.messages->boxes.empty());
        // No title window, no main window, no event loop in this mode.
        EXPECT_EQ(run.titles, 0);
        EXPECT_EQ(run.mainWindows, 0);
        // This mode skips the title window, yet the version globals must be filled for it as well.
        EXPECT_EQ(knih::appState().g_cisverze, "2024/01");
        EXPECT_EQ(knih::appState().g_datumverze, QDate(2024, 4, 17));
    }
}

TEST(PluginMode, AFailedModuleIsReportedWithItsError) {
    struct Case {
        const char* title;
        QString module;
        bool present;
        int exitCode;
        QString error;
    };
    // Exit code 3 and the start failure -1 get different texts. The last row names a script that
    // does exist and can be executed, so it is refused for its path and not because it is missing.
    const Case cases[] = {
        {"missing", "Prevod", false, 0, "modul Externi/Prevod neexistuje"},
        {"failed", "Prevod", true, 3, "modul Prevod skončil s kódem 3"},
        {"did not start", "Prevod", true, -1, "modul Prevod se nespustil"},
        {"outside the folder", "../Data/skript", false, 0, "neplatný název modulu ../Data/skript"},
    };
    for (const Case& c : cases) {
        ScopedFakes fakes;
        if (c.present) writeModule(fakes, c.module);
        fakes.writeFile("Data/skript", "#!/bin/sh\n");
        makeExecutable(fakes.path("Data/skript"));
        // Decides what the fake shell reports back; the rows without a module never get that far.
        fakes.shell->runResult = c.exitCode;
        StartRun run(fakes);
        run({"EXTERNAL_MODUL", c.module});
        ASSERT_EQ(fakes.messages->boxes.size(), 1u) << c.title;
        const MessageRequest& box = fakes.messages->boxes[0].request;
        EXPECT_EQ(box.text, "Externí modul se nepodařilo spustit.\n(" + c.error + ")") << c.title;
        EXPECT_EQ(box.title, " Upozornění");
        EXPECT_EQ(box.icon, MessageIcon::Information);
        // A missing file and a rejected name have to be found out before the shell is asked to run
        // anything.
        if (!c.present) {
            EXPECT_TRUE(fakes.shell->calls.empty()) << c.title;
        }
    }
}

TEST(ApiMode, HandsTheIdentifierUpperCased) {
    ScopedFakes fakes;
    StartRun run(fakes);
    run({"ZELVARAPI_ab12"});
    EXPECT_EQ(run.api->ids, QStringList{"AB12"});
    EXPECT_EQ(run.titles, 0);
}

TEST(LocalSessionMode, NeverRunsTheLauncherAndKnowsTheRefresh) {
    struct Case {
        QString action;
        bool marker;
        bool versionDifference;
    };
    // The last row has no marker file and still gets a session, so the action alone decides. Only
    // the long form of the action sets VersionDifference.
    for (const Case& c :
         {Case{"LOCAL_SESSION_VERSIONDIFFERENCE", true, true}, Case{"LOCAL_SESSION", true, false},
          Case{"local_session", false, false}}) {
        ScopedFakes fakes;
        if (c.marker) fakes.writeFile("Data/AppLocalSession", "");
        // The program file is there for the launcher to use, so its staying idle cannot be put
        // down to a missing file.
        fakes.writeFile("zelvar", "program");
        StartRun run(fakes);
        run({c.action});
        EXPECT_FALSE(run.launcherRan) << c.action.toStdString();
        EXPECT_TRUE(fakes.shell->calls.empty());
        // Checked before the optional is read through; it is empty when no title window was asked
        // for or no session had been set.
        ASSERT_TRUE(run.sessionAtTitle.has_value());
        EXPECT_EQ(run.sessionAtTitle->VersionDifference, c.versionDifference);
        EXPECT_EQ(run.mainWindows, 1);  // the normal start goes on
    }
}

TEST(LauncherMode, RunsForAnyOtherActionWhenAMarkerExists) {
    // An empty command line and an unknown action are treated alike: with the marker present, both
    // go to the launcher instead of straight to the title window.
    for (const QStringList& args : {QStringList{}, QStringList{"neco"}}) {
        ScopedFakes fakes;
        fakes.writeFile("Data/AppLocalSessionShell", "");
        fakes.writeFile("zelvar", "program");
        StartRun run(fakes);
        run(args);
        EXPECT_TRUE(run.launcherRan);
        ASSERT_EQ(fakes.shell->calls.size(), 1u);
        // The copy is recorded as "start", unlike a module, which is recorded as "run" and whose
        // exit code is examined.
        EXPECT_EQ(fakes.shell->calls[0].kind, "start");
        EXPECT_EQ(run.titles, 0);  // the launcher ends once the copy is started
        // A session belongs to the started copy; the launching process itself keeps none.
        EXPECT_FALSE(knih::appState().g_oapplocalsession.has_value());
    }
}

TEST(NormalStart, QuittingTheTitleWindowNeverOpensTheMainWindow) {
    ScopedFakes fakes;
    fakes.environment->vars.insert("XDG_RUNTIME_DIR", fakes.path("run"));
    int mainWindows = 0;
    shell::StartHooks hooks;
    hooks.titleWindow = [] { return false; };
    // Would report an open main window if it were called, so the counter staying at 0 comes only
    // from the refused title window.
    hooks.app.openMainWindow = [&] { return ++mainWindows, true; };
    shell::StartProgram(hooks).run({});
    EXPECT_EQ(mainWindows, 0);
}

TEST(NormalStart, RunsTheEventLoopOnlyWhenTheMainWindowStaysOpen) {
    for (const bool stays : {false, true}) {
        ScopedFakes fakes;
        fakes.environment->vars.insert("XDG_RUNTIME_DIR", fakes.path("run"));
        int loops = 0;
        shell::StartHooks hooks;
        hooks.titleWindow = [] { return true; };
        hooks.app.openMainWindow = [&] { return stays; };
        // The result 7 is an arbitrary mark: it must come out of run() unchanged when the loop
        // ran, and 0 must come out when it did not.
        hooks.app.eventLoop = [&] { return ++loops, 7; };
        const int code = shell::StartProgram(hooks).run({});
        EXPECT_EQ(loops, stays ? 1 : 0);
        EXPECT_EQ(code, stays ? 7 : 0);
    }
}

}  // namespace
}  // namespace zelvar::testing
