/*
 * Formats the log lines and does the file access behind them, with file names resolved against the
 * program folder. The formatting functions only build text; the caller passes it to
 * appendProgramLog() or replaceProgramFile(). File failures come back as false or nullopt and show
 * no message, so logging cannot itself raise an error for the handler.
 */
#include "knih/errors/errorlogs.h"

#include <QDir>
#include <QFile>
#include <QSaveFile>

#include "knih/core/appstate.h"

namespace zelvar::knih {

namespace {

const QString kCrLf = QStringLiteral("\r\n");

QString programFile(const QString& fileName) {
    return QDir(appState().programDir).filePath(fileName);
}

}  // namespace

QString logDateTime(const QDateTime& t) {
    return t.toString(QStringLiteral("dd.MM.yyyy HH:mm:ss"));
}

QString logStation(const QString& workstation) {
    if (appState().g_oapplocalsession) return workstation + QStringLiteral("/klient");
    return workstation;
}

QString errorLogLine(const Failure& f, const QDateTime& t, const QString& station) {
    QString line = logDateTime(t) + QStringLiteral(", ") + station + QStringLiteral(", Program: ") +
                   f.program + QStringLiteral(", Příkaz: ") + f.command +
                   QStringLiteral(", Error ") + QString::number(f.errnum) + QStringLiteral(": ") +
                   f.message + QStringLiteral(", Alias: ") + f.alias;
    // The With part is left out entirely when there is no such object, so the number of parts in a
    // line varies.
    if (!f.withObject.isEmpty()) line += QStringLiteral(", With: ") + f.withObject;
    line += QStringLiteral(", ActiveForm: ") + f.activeForm + kCrLf;
    return line;
}

QString errorRetryLogLine(const Failure& f, const QDateTime& t, const QString& station,
                          const QString& info) {
    return logDateTime(t) + QStringLiteral(", ") + station + QStringLiteral(", RETRY ERROR no ") +
           QString::number(f.errnum) + QStringLiteral(": ") + f.message +
           QStringLiteral(", Program: ") + f.program + QStringLiteral(", Prikaz: ") + f.command +
           QStringLiteral(", Info: ") + info + kCrLf;
}

QString sqlIndexLogLine(const QString& unit, const QDateTime& t) {
    return unit + QLatin1Char(' ') + logDateTime(t) + kCrLf;
}

bool appendProgramLog(const QString& fileName, const QString& text) {
    // Unbuffered append: the whole text reaches the system in one write to a file opened with
    // O_APPEND, so lines of several processes never interleave.
    QFile f(programFile(fileName));
    if (!f.open(QIODevice::WriteOnly | QIODevice::Append | QIODevice::Unbuffered)) return false;
    // Converted first because the success test compares bytes: "ř" is one character but two bytes
    // in UTF-8. A partial write counts as failure.
    const QByteArray bytes = text.toUtf8();
    return f.write(bytes) == bytes.size();
}

bool replaceProgramFile(const QString& fileName, const QString& text) {
    // QSaveFile writes to a temporary file and puts it in place at commit(), so a failure leaves
    // the old content intact. The result of write() needs no test, because commit() returns false
    // after a write error.
    QSaveFile f(programFile(fileName));
    if (!f.open(QIODevice::WriteOnly)) return false;
    f.write(text.toUtf8());
    return f.commit();
}

std::optional<QString> readProgramFile(const QString& fileName) {
    QFile f(programFile(fileName));
    // A file that exists but cannot be opened also gives nullopt, while an empty one gives an
    // empty text.
    if (!f.open(QIODevice::ReadOnly)) return std::nullopt;
    return QString::fromUtf8(f.readAll());
}

}  // namespace zelvar::knih
