// The start program: reads the action from the command line, runs the common prelude and
// decides in which mode the process runs: plug-in module, automation request, per-user local
// copy, the launcher of that copy, or the normal interactive start with the title window, the
// main window and the event loop.
#pragma once

#include <QString>
#include <QStringList>
#include <functional>
#include <memory>
#include <optional>

#include "shell/apientry.h"
#include "shell/qvrapp.h"

namespace zelvar::shell {

enum class StartMode { Normal, ExternalModule, Api, LocalSession };

struct StartAction {
    QString action;  // the first argument, upper-cased
    StartMode mode = StartMode::Normal;
    QString module;                         // EXTERNAL_MODUL: the first parameter
    std::optional<QString> moduleArgument;  // EXTERNAL_MODUL with three arguments
    QString apiId;                          // ZELVARAPI_: the identifier, upper-cased
    bool versionDifference = false;         // LOCAL_SESSION..._VERSIONDIFFERENCE
};

// args: the command-line arguments after the program's name; at most three are read. The
// launcher is not decided here: it depends on the program folder.
StartAction parseStartAction(const QStringList& args);

// What the program supplies to the start program: the windows and the process's handlers.
struct StartHooks {
    // The application object's own hooks (main window, event loop, settings).
    Qvrapp::Hooks app;
    // The title window, shown modally; true when the user continues.
    std::function<bool()> titleWindow;
    // Shutdown handler and global error handler, installed by the prelude and removed at the
    // end of a normal start.
    std::function<void()> installHandlers;
    std::function<void()> removeHandlers;
    // SQL mode of the plug-in run: connects the current company's SQL database.
    std::function<void()> connectSql;
    std::shared_ptr<ApiEntry> api;
    // Folder of the templates a first start builds Data from (may be empty).
    QString templates;
};

class StartProgram {
public:
    explicit StartProgram(StartHooks hooks);
    // Runs the process from the prelude to its end; the process's exit code.
    int run(const QStringList& args);

    // Whether the launcher ran in the last run (tests).
    bool launcherRan() const { return launcherRan_; }

private:
    void prelude();
    int externalModule(const StartAction& a);
    int normalStart();

    StartHooks hooks_;
    bool launcherRan_ = false;
};

}  // namespace zelvar::shell
