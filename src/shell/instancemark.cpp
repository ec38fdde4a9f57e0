/*
 * Takes a non-blocking file lock when constructed and keeps its descriptor open, since closing it
 * would give up the mark.
 */
#include "shell/instancemark.h"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <QDir>
#include <QFile>
#include <QStandardPaths>
#include <cerrno>

#include "knih/core/services.h"

namespace zelvar::shell {

InstanceMark::InstanceMark(const QString& folder) {
    QDir().mkpath(folder);
    const QString path = QDir(folder).filePath(QStringLiteral("zelvar-") + kInstanceMarkName +
                                               QStringLiteral(".lock"));
    fd_ = ::open(QFile::encodeName(path).constData(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
    if (fd_ < 0) return;  // no mark can be taken: the process counts as the first
    if (::flock(fd_, LOCK_EX | LOCK_NB) != 0) {
        // Only a lock held elsewhere makes this a later instance; after any other error the
        // process still counts as the first.
        first_ = errno != EWOULDBLOCK;
        ::close(fd_);
        fd_ = -1;
    }
}

InstanceMark::~InstanceMark() { release(); }

void InstanceMark::release() {
    if (fd_ < 0) return;
    ::flock(fd_, LOCK_UN);
    ::close(fd_);
    // Makes a second call harmless, such as the destructor's after an explicit release.
    fd_ = -1;
}

QString instanceMarkFolder() {
    const QString runtime = knih::environment().variable(QStringLiteral("XDG_RUNTIME_DIR"));
    if (!runtime.isEmpty()) return runtime;
    return QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation);
}

}  // namespace zelvar::shell
