/*
 * Hands the shared program over to a copy in the per-user folder when a marker file asks for it.
 * The marker selects the launcher kind; runLauncher then compares the shared executable with the
 * copy, refreshes the copy and its libraries on a difference, and runs or starts it. Both folders
 * come from the application state, so programDir and g_localappdatapath must be set before
 * runLauncher is called.
 */
#include "shell/launcher.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>

#include "knih/core/appstate.h"
#include "knih/core/services.h"
#include "shell/dllcopyfile.h"

namespace zelvar::shell {

using knih::appState;

namespace {

QString programPath(const QString& relative) {
    return QDir(appState().programDir).filePath(relative);
}

// The instance name may only name one folder under Morvane.
bool isFolderName(const QString& name) {
    // The dot names are refused because cleanPath in localAppDataPath would resolve them: ".."
    // would lead out of Morvane and "." to Morvane itself.
    return !name.isEmpty() && name != QLatin1String(".") && name != QLatin1String("..") &&
           !name.contains(QLatin1Char('/')) && !name.contains(QLatin1Char('\\')) &&
           !name.contains(QLatin1Char(':')) && !name.contains(QChar(0));
}

}  // namespace

QString localAppDataPath() {
    QString last = QStringLiteral("Zelvar");
    QFile instance(programPath(kMarkerLocalSessionInstance));
    if (instance.open(QIODevice::ReadOnly | QIODevice::Text)) {
        const QString first = QString::fromUtf8(instance.readLine()).trimmed();
        // A missing, blank or refused first line leaves Zelvar as the folder name.
        if (isFolderName(first)) last = first;
    }
    return QDir::cleanPath(knih::environment().localAppData() + QStringLiteral("/Morvane/") + last);
}

QString comparisonKey(const QString& path) {
    const QFileInfo f(path);
    if (!f.isFile()) return {};
    // A 1200-byte file changed on 5 March 2024 at 14:07:09 gives 12002024030514:07:09; fractions
    // of a second do not count.
    const QDateTime t = f.lastModified();
    return QString::number(f.size()) + t.toString(QStringLiteral("yyyyMMdd")) +
           t.toString(QStringLiteral("hh:mm:ss"));
}

LauncherKind launcherKind() {
    if (QFileInfo::exists(programPath(kMarkerLocalSession))) return LauncherKind::InProcess;
    if (QFileInfo::exists(programPath(kMarkerLocalSessionShell))) return LauncherKind::Shell;
    return LauncherKind::None;
}

LauncherOutcome runLauncher(LauncherKind kind) {
    LauncherOutcome outcome;
    if (kind == LauncherKind::None) return outcome;
    appState().g_oapplocalsession = knih::LocalSession{false};

    const QString local = appState().g_localappdatapath;
    const QString running = knih::environment().executablePath();
    // The shared file is looked up under the running executable's own name, the copy under the
    // fixed one, so the two names may differ.
    const QString shared = programPath(QFileInfo(running).fileName());
    const QString localCopy = QDir(local).filePath(kProgramFileName);

    if (QFileInfo(shared).isFile() &&
        (!QFileInfo(localCopy).isFile() || comparisonKey(shared) != comparisonKey(localCopy))) {
        outcome.versionDifference = true;
        appState().g_oapplocalsession->VersionDifference = true;
        // A failed copy is not reported: the launcher goes on with whatever complete local
        // copy exists.
        dllCopyFiles(shared, localCopy);
        for (const char* pattern : {"*.so", "*.so.*", "*.dll"})
            dllCopyFiles(programPath(QString::fromLatin1(pattern)), local + QStringLiteral("/*.*"));
        for (const char* pattern : {"*.so", "*.so.*", "*.dll", "*.docx"})
            dllCopyFiles(programPath(QStringLiteral("EET/") + QString::fromLatin1(pattern)),
                         local + QStringLiteral("/EET/*.*"));
    }

    if (QFileInfo(localCopy).isFile()) {
        // The flag was set before copying, so the argument tells that a difference was found, not
        // how the copying went.
        const QStringList arguments{outcome.versionDifference
                                        ? QStringLiteral("LOCAL_SESSION_VERSIONDIFFERENCE")
                                        : QStringLiteral("LOCAL_SESSION")};
        if (kind == LauncherKind::InProcess) {
            outcome.exitCode =
                knih::shell().runProcess(localCopy, arguments, appState().programDir);
            // A negative result counts as not started and stays in exitCode; the Shell branch
            // leaves exitCode at 0.
            outcome.started = outcome.exitCode >= 0;
        } else {
            outcome.started =
                knih::shell().startProcess(localCopy, arguments, appState().programDir);
        }
    }
    appState().g_oapplocalsession.reset();
    return outcome;
}

}  // namespace zelvar::shell
