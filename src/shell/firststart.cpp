#include "shell/firststart.h"

#include <QCoreApplication>
#include <QDir>
#include <QDirIterator>
#include <QFileInfo>
#include <cstdio>

#include "shell/dllcopyfile.h"

namespace zelvar::shell {

namespace {

// Copies every file of the template tree, keeping its folders; false when one copy failed.
bool copyTree(const QString& from, const QString& to) {
    bool ok = true;
    QDirIterator it(from, QDir::Files, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString file = it.next();
        const QString relative = QDir(from).relativeFilePath(file);
        ok = copyFileVerified(file, QDir(to).filePath(relative)) && ok;
    }
    return ok;
}

}  // namespace

bool ensureDataFolder(const QString& programDir, const QString& templates) {
    const QDir program(programDir);
    if (QFileInfo(program.filePath(QStringLiteral("Data"))).exists()) return false;

    // A folder of its own (the usual permissions, unlike a temporary directory), removed
    // again unless it becomes Data.
    const QString building =
        program.filePath(QStringLiteral(".Data-new-%1").arg(QCoreApplication::applicationPid()));
    QDir(building).removeRecursively();
    if (!program.mkdir(QFileInfo(building).fileName())) return false;
    struct Cleanup {
        QString path;
        ~Cleanup() {
            if (!path.isEmpty()) QDir(path).removeRecursively();
        }
    } cleanup{building};
    const QDir data(building);

    const bool haveTemplates = !templates.isEmpty() && QFileInfo(templates).isDir();
    if (haveTemplates && !copyTree(templates, data.path())) return false;
    if (!haveTemplates) std::fprintf(stderr, "Šablony dat nenalezeny, složka Data je prázdná.\n");

    const QString cfg = data.filePath(QStringLiteral("zelvar.cfg"));
    const QString cfgTemplate = data.filePath(QStringLiteral("InitSys/zelvar.cfg"));
    if (!QFileInfo::exists(cfg) && QFileInfo::exists(cfgTemplate) &&
        !copyFileVerified(cfgTemplate, cfg))
        return false;

    // The first company: its folder with the company templates.
    if (!data.mkpath(QStringLiteral("1"))) return false;
    const QDir init(data.filePath(QStringLiteral("Init")));
    for (const QString& name : init.entryList(QDir::Files)) {
        if (!copyFileVerified(init.filePath(name), data.filePath(QStringLiteral("1/") + name)))
            return false;
    }

    if (!QDir().rename(building, program.filePath(QStringLiteral("Data")))) return false;
    cleanup.path.clear();
    return true;
}

}  // namespace zelvar::shell
