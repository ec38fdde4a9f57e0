/*
 * Turns the command line into a start mode and runs the process in it up to the exit code. The
 * prelude comes first in every mode, because it fills the application state and the hooks that the
 * later steps read. The interactive path may first hand over to the launcher and goes on by itself
 * only when that did not start anything; the handlers are removed after the chosen mode has
 * returned.
 */
#include "shell/startprogram.h"

#include <cstdio>

#include "knih/core/appstate.h"
#include "knih/core/services.h"
#include "knih/data/sqlcommand.h"
#include "knih/errors/konvertdbfname.h"
#include "knih/settings/hooks.h"
#include "shell/dllcopyfile.h"
#include "shell/externi.h"
#include "shell/firststart.h"
#include "shell/launcher.h"
#include "shell/titleglobals.h"

namespace zelvar::shell {

using knih::appState;

// The modes are recognised by prefix, after upper-casing the first argument only: "zelvarapi_ab1"
// gives Api with the identifier "AB1", and "local_session_versiondifference" gives LocalSession
// with the flag set. No arguments or an unknown action leave the mode Normal.
StartAction parseStartAction(const QStringList& args) {
    StartAction a;
    a.action = args.value(0).toUpper();
    if (a.action.startsWith(QLatin1String("EXTERNAL_MODUL"))) {
        a.mode = StartMode::ExternalModule;
        a.module = args.value(1);
        // Kept optional so that an argument given as empty text still differs from one that was
        // not given.
        if (args.size() >= 3) a.moduleArgument = args.value(2);
    } else if (a.action.startsWith(QLatin1String("ZELVARAPI_"))) {
        a.mode = StartMode::Api;
        a.apiId = a.action.mid(QStringLiteral("ZELVARAPI_").size());
    } else if (a.action.startsWith(QLatin1String("LOCAL_SESSION"))) {
        a.mode = StartMode::LocalSession;
        a.versionDifference = a.action.contains(QLatin1String("VERSIONDIFFERENCE"));
    }
    return a;
}

StartProgram::StartProgram(StartHooks hooks) : hooks_(std::move(hooks)) {
    if (!hooks_.api) hooks_.api = automationApiEntry();
}

void StartProgram::prelude() {
    // Overwrite confirmations and interruption by Esc do not exist here: copies never ask.
    if (hooks_.installHandlers) hooks_.installHandlers();
    knih::AppState& s = appState();
    if (s.programDir.isEmpty()) s.programDir = knih::environment().programDir();
    // The reset belongs here because applyTitleGlobals only ever turns SQL mode on.
    s.g_sqlverze = false;
    s.g_localappdatapath = localAppDataPath();
    // The settings stores copy station files with the program's verified copy.
    knih::settingsHooks().copyFile = DllCopyFile;
    // Progress notices of the data layer name tables as the user knows them.
    knih::setTableDisplayName(knih::KonvertDbfName);
}

int StartProgram::run(const QStringList& args) {
    launcherRan_ = false;
    const StartAction a = parseStartAction(args);
    prelude();

    int code = 0;
    switch (a.mode) {
        case StartMode::ExternalModule:
            code = externalModule(a);
            break;
        case StartMode::Api:
            hooks_.api->run(a.apiId);
            code = hooks_.api->exitCode();
            break;
        case StartMode::LocalSession:
            appState().g_oapplocalsession = knih::LocalSession{a.versionDifference};
            code = normalStart();
            break;
        case StartMode::Normal: {
            // A process that already has a local session must not launch another copy, so the
            // launcher is not even considered then.
            const LauncherKind kind =
                appState().g_oapplocalsession ? LauncherKind::None : launcherKind();
            if (kind != LauncherKind::None) {
                launcherRan_ = true;
                const LauncherOutcome o = runLauncher(kind);
                if (o.started) {
                    // Only an in-process launch hands on an exit code; another kind that has
                    // started gives 0.
                    code = kind == LauncherKind::InProcess ? o.exitCode : 0;
                    break;
                }
                // No local copy could be made: the shared program runs as a normal start.
            }
            code = normalStart();
            break;
        }
    }
    if (hooks_.removeHandlers) hooks_.removeHandlers();
    return code;
}

int StartProgram::externalModule(const StartAction& a) {
    Qvrapp app(hooks_.app);
    applyTitleGlobals();
    // Has to follow applyTitleGlobals, which decides whether SQL mode is on.
    if (appState().g_sqlverze && hooks_.connectSql) hooks_.connectSql();
    if (const std::optional<QString> error = runExterniModule(a.module, a.moduleArgument))
        reportExterniFailure(*error);
    return 0;
}

int StartProgram::normalStart() {
    // Comes before applyTitleGlobals, which looks into the data folder for the SQL templates.
    ensureDataFolder(appState().programDir, hooks_.templates);
    Qvrapp app(hooks_.app);
    applyTitleGlobals();
    // Ending the program in the title window is a normal end with code 0, and the application's
    // do_ is not run; without a title hook the start goes straight on.
    if (hooks_.titleWindow && !hooks_.titleWindow()) return 0;
    return app.do_();
}

}  // namespace zelvar::shell
