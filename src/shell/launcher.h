// The launcher of the per-user local copy: when the program folder holds Data/AppLocalSession
// or Data/AppLocalSessionShell, the shared program refreshes its copy in the per-user folder
// (when the copy's size, date or time differ) and starts that copy in the shared program
// folder. Only verified copies ever bear the final names, so it never starts a half-copied
// program.
#pragma once

#include <QString>

namespace zelvar::shell {

inline const QString kMarkerLocalSession = QStringLiteral("Data/AppLocalSession");
inline const QString kMarkerLocalSessionShell = QStringLiteral("Data/AppLocalSessionShell");
inline const QString kMarkerLocalSessionInstance = QStringLiteral("Data/AppLocalSessionInstance");
// The local copy always bears the program's standard executable name.
inline const QString kProgramFileName = QStringLiteral("zelvar");

// The per-user folder: the local application-data folder, then Morvane/Zelvar, with Zelvar
// replaced by the trimmed first line of Data/AppLocalSessionInstance when that names a folder.
QString localAppDataPath();

// The comparison key of a program file: size, date as yyyyMMdd and time as hh:mm:ss; empty
// for a missing file. Two keys are equal or not, never ordered.
QString comparisonKey(const QString& path);

enum class LauncherKind { None, InProcess, Shell };

// Which launcher the markers of the program folder ask for (AppLocalSession wins).
LauncherKind launcherKind();

struct LauncherOutcome {
    bool versionDifference = false;  // the copy was found out of date and refreshed
    bool started = false;            // the local copy was run or started
    int exitCode = 0;                // the in-process copy's exit code
};

// Refreshes the local copy when needed and runs it (InProcess: a child process the launcher
// waits for) or starts it (Shell: a process of its own), with LOCAL_SESSION or
// LOCAL_SESSION_VERSIONDIFFERENCE, in the shared program folder. Without any local copy it
// starts nothing.
LauncherOutcome runLauncher(LauncherKind kind);

}  // namespace zelvar::shell
