#include "shell/dllcopyfile.h"

#include <unistd.h>

#include <QCryptographicHash>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QTemporaryFile>
#include <filesystem>
#include <system_error>

#include "knih/core/appstate.h"

namespace zelvar::shell {

namespace {

CopyWriteHook& writeHook() {
    static CopyWriteHook hook;
    return hook;
}

constexpr qint64 kBlock = 64 * 1024;

// "\" as well as "/" separates folders; a relative path starts in the program folder.
QString resolve(const QString& path) {
    QString p = path.trimmed();
    p.replace(QLatin1Char('\\'), QLatin1Char('/'));
    if (QDir::isRelativePath(p)) {
        const QString base = knih::appState().programDir;
        p = QDir(base.isEmpty() ? QDir::currentPath() : base).filePath(p);
    }
    return QDir::cleanPath(p);
}

bool hasWildcards(const QString& name) {
    return name.contains(QLatin1Char('*')) || name.contains(QLatin1Char('?'));
}

// The files of a folder matching a pattern, case-insensitively as names on the original
// platform; hidden files (our temporary copies among them) are not listed.
QStringList listMatching(const QString& folder, const QString& pattern) {
    QString rx;
    for (const QChar c : pattern) {
        if (c == QLatin1Char('*'))
            rx += QStringLiteral(".*");
        else if (c == QLatin1Char('?'))
            rx += QLatin1Char('.');
        else
            rx += QRegularExpression::escape(QString(c));
    }
    const QRegularExpression re(QRegularExpression::anchoredPattern(rx),
                                QRegularExpression::CaseInsensitiveOption);
    QStringList out;
    const QStringList names = QDir(folder).entryList(QDir::Files, QDir::Name);
    for (const QString& n : names) {
        if (re.match(n).hasMatch()) out << QDir(folder).filePath(n);
    }
    return out;
}

// Own name in lower case with the extension replaced ("Faktury.001", "mem" -> "faktury.mem").
QString renamedWithExtension(const QString& name, const QString& extension) {
    QString base = name.toLower();
    const int dot = base.lastIndexOf(QLatin1Char('.'));
    if (dot > 0) base.truncate(dot);
    return extension.isEmpty() ? base : base + QLatin1Char('.') + extension.toLower();
}

QByteArray sha256Of(const QString& path, qint64* size) {
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly)) return {};
    QCryptographicHash h(QCryptographicHash::Sha256);
    if (!h.addData(&f)) return {};
    if (size) *size = f.size();
    return h.result();
}

}  // namespace

void setCopyWriteHook(CopyWriteHook hook) { writeHook() = std::move(hook); }

bool copyFileVerified(const QString& sourcePath, const QString& targetPath) {
    QFile source(sourcePath);
    if (!source.open(QIODevice::ReadOnly)) return false;
    const QFileInfo target(targetPath);
    if (!QDir().mkpath(target.absolutePath())) return false;

    // The temporary copy lies beside the target (same file system, so the rename is atomic)
    // under a hidden name that pattern copies do not pick up.
    QTemporaryFile temp(target.absolutePath() + QStringLiteral("/.") + target.fileName() +
                        QStringLiteral(".XXXXXX.part"));
    temp.setAutoRemove(true);
    if (!temp.open()) return false;

    QCryptographicHash sourceHash(QCryptographicHash::Sha256);
    qint64 written = 0;
    while (!source.atEnd()) {
        const QByteArray block = source.read(kBlock);
        if (block.isEmpty() && source.error() != QFileDevice::NoError) return false;
        sourceHash.addData(block);
        if (temp.write(block) != block.size()) return false;
        written += block.size();
        if (writeHook() && !writeHook()(targetPath, written)) return false;
    }
    if (!temp.flush() || ::fsync(temp.handle()) != 0) return false;
    if (written != source.size()) return false;

    // Verify what landed on disk against what was read from the source.
    qint64 tempSize = -1;
    const QByteArray tempHash = sha256Of(temp.fileName(), &tempSize);
    if (tempSize != written || tempHash != sourceHash.result()) return false;

    // Same permissions and modification time as the source: the launcher compares the local
    // copy's size, date and time with the program's.
    temp.setPermissions(source.permissions());
    const QDateTime modified = QFileInfo(source).lastModified();
    temp.setFileTime(modified, QFileDevice::FileModificationTime);
    temp.close();

    std::error_code ec;
    std::filesystem::rename(QFile::encodeName(temp.fileName()).toStdString(),
                            QFile::encodeName(targetPath).toStdString(), ec);
    if (ec) return false;
    temp.setAutoRemove(false);  // the name no longer exists: it is the target now
    return true;
}

CopyOutcome dllCopyFiles(const QString& sourceArg, const QString& destinationArg) {
    CopyOutcome outcome;
    const QString source = resolve(sourceArg);
    const QString destination = resolve(destinationArg);

    const QFileInfo destInfo(destination);
    const QString destFolder = destInfo.absolutePath();
    const QString destName = destInfo.fileName();
    // Missing destination folders are created level by level (mkpath walks the path).
    if (!QFileInfo(destFolder).isDir()) QDir().mkpath(destFolder);

    const QFileInfo srcInfo(source);
    QStringList files;
    if (hasWildcards(srcInfo.fileName())) {
        files = listMatching(srcInfo.absolutePath(), srcInfo.fileName());
    } else if (srcInfo.isFile()) {
        files << srcInfo.absoluteFilePath();
    }
    outcome.matched = files.size();
    if (files.isEmpty()) return outcome;

    auto copyOne = [&](const QString& from, const QString& to) {
        if (copyFileVerified(from, to))
            outcome.copied << to;
        else
            outcome.failed << to;
    };

    const bool allNames = destName == QLatin1String("*.*");
    if (files.size() == 1 && !allNames && !hasWildcards(destName)) {
        copyOne(files.first(), destination);
        return outcome;
    }
    const int dot = destName.lastIndexOf(QLatin1Char('.'));
    const QString extension = dot >= 0 ? destName.mid(dot + 1) : QString();
    for (const QString& file : files) {
        const QString name = QFileInfo(file).fileName();
        const QString targetName =
            allNames ? name.toLower() : renamedWithExtension(name, extension);
        copyOne(file, QDir(destFolder).filePath(targetName));
    }
    return outcome;
}

void DllCopyFile(const QString& source, const QString& destination) {
    dllCopyFiles(source, destination);
}

}  // namespace zelvar::shell
