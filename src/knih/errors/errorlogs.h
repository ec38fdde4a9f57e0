// The handler's logs in the program folder: Error.log (the first unhandled error of a run with
// the trace), Error_Retry.log (repeated file errors), ErrorLine.log (the last unit without view
// indexes) and SQLIndex.log (one line per such unit). Several workstations share the folder,
// so every append is one write of the whole text to a file opened for appending.
#pragma once

#include <QDateTime>
#include <QString>
#include <optional>

#include "knih/errors/failure.h"

namespace zelvar::knih {

inline const QString kErrorLog = QStringLiteral("Error.log");
inline const QString kErrorRetryLog = QStringLiteral("Error_Retry.log");
inline const QString kErrorLineLog = QStringLiteral("ErrorLine.log");
inline const QString kSqlIndexLog = QStringLiteral("SQLIndex.log");

// "15.01.2024 10:00:07": day.month.year hours:minutes:seconds.
QString logDateTime(const QDateTime& t);

// The station as the logs name it: the workstation's name, followed by "/klient" in the
// per-user local copy.
QString logStation(const QString& workstation);

// The lines, each ending in CR LF.
QString errorLogLine(const Failure& f, const QDateTime& t, const QString& station);
QString errorRetryLogLine(const Failure& f, const QDateTime& t, const QString& station,
                          const QString& info);
QString sqlIndexLogLine(const QString& unit, const QDateTime& t);

// Appends the text to a file of the program folder in one write; false when it failed.
bool appendProgramLog(const QString& fileName, const QString& text);
// Replaces the whole content of a file of the program folder; false when it failed.
bool replaceProgramFile(const QString& fileName, const QString& text);
// The content of a file of the program folder; nullopt when it does not exist.
std::optional<QString> readProgramFile(const QString& fileName);

}  // namespace zelvar::knih
