/*
 * Holds the one set of hooks for the whole program and supplies the file copy used when none is
 * installed, which lists the source pattern's matches and names each copy by the form of the
 * destination.
 */
#include "knih/settings/hooks.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace zelvar::knih {

SettingsHooks& settingsHooks() {
    static SettingsHooks hooks;
    return hooks;
}

void plainCopyFile(const QString& source, const QString& destination) {
    const QFileInfo target(destination);
    QDir().mkpath(target.absolutePath());

    const QFileInfo pattern(source);
    QDir folder = pattern.absoluteDir();
    const QStringList files =
        folder.entryList({pattern.fileName()}, QDir::Files | QDir::Hidden, QDir::Name);
    if (files.isEmpty()) return;

    const QString targetName = target.fileName();
    auto copyOver = [](const QString& from, const QString& to) {
        // QFile::copy refuses to overwrite, so an existing target has to go first.
        QFile::remove(to);
        QFile::copy(from, to);
    };
    // A plain target name takes one file only, the first match by name.
    if (!targetName.contains(u'*')) {
        copyOver(folder.filePath(files.first()), destination);
        return;
    }
    const QDir into = target.absoluteDir();
    const bool keepExtension = targetName == QLatin1String("*.*");
    const QString extension = QFileInfo(targetName).suffix();
    for (const QString& file : files) {
        const QFileInfo fi(file);
        // Only the last extension is replaced: "A.B.DBF" with "*.bak" becomes "a.b.bak".
        const QString name =
            keepExtension ? file.toLower() : (fi.completeBaseName() + u'.' + extension).toLower();
        copyOver(folder.filePath(file), into.filePath(name));
    }
}

}  // namespace zelvar::knih
