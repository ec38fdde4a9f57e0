// File copies of the start program and of every window that moves settings files, libraries
// or company folders: one file or all files matching a pattern, creating the destination
// folders first. Every copy is written to a temporary name beside its target, checked against
// the source (size and SHA-256) and only then renamed over the target, so a failed or
// interrupted copy never leaves a file under the final name.
#pragma once

#include <QString>
#include <QStringList>
#include <functional>

namespace zelvar::shell {

// What a copy run did: the files that matched, and the targets written or not.
struct CopyOutcome {
    int matched = 0;
    QStringList copied;  // final paths that now hold a verified copy
    QStringList failed;  // final paths that were not written
    bool ok() const { return failed.isEmpty(); }
};

// DllCopyFile(source, destination): source is a file name or a pattern with * and ?;
// destination is a file name, or "<folder>/*.*" (own names, lower case), or "<folder>/*.ext"
// (own names, lower case, extension replaced). "/" and "\" both separate folders; relative
// paths start in the program folder. No result, as its callers expect.
void DllCopyFile(const QString& source, const QString& destination);

// The same copy, telling what it did (used by the launcher, which starts only verified copies).
CopyOutcome dllCopyFiles(const QString& source, const QString& destination);

// Copies one file verified and atomically; false when the target was not (re)written.
bool copyFileVerified(const QString& sourcePath, const QString& targetPath);

// Test hook called after each block written to the temporary file with the bytes written so
// far; returning false makes the copy fail there, as a full disk or a lost share would.
using CopyWriteHook = std::function<bool(const QString& target, qint64 written)>;
void setCopyWriteHook(CopyWriteHook hook);

}  // namespace zelvar::shell
