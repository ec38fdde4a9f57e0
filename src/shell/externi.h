// Plug-in modules and the entry points they call. A module is a program file in the program
// folder's `Externi` folder, run as a child process; nothing is ever loaded or run from the
// data folders, and no shell command line is assembled from text.
#pragma once

#include <QString>
#include <QVariant>
#include <optional>

namespace zelvar::shell {

// Runs the module `name` (a plain file name inside <program>/Externi) with the one argument
// when given, in the program folder; nullopt when it ran and ended with code 0, otherwise the
// error text.
std::optional<QString> runExterniModule(const QString& name,
                                        const std::optional<QString>& argument);

// The plug-in mode's failure message: "Externí modul se nepodařilo spustit." and the error.
void reportExterniFailure(const QString& error);

// FormZExterni(window, p1, p2, p3): opens the named window with the arguments the caller
// passed (none to three).
void FormZExterni(const QString& window, const std::optional<QVariant>& p1 = std::nullopt,
                  const std::optional<QVariant>& p2 = std::nullopt,
                  const std::optional<QVariant>& p3 = std::nullopt);

// ExterniCommandLine(command): the one command form plug-ins use, "DO FORM <window>" with an
// optional "WITH <argument>, ..." of plain texts; any other text or a window that does not open
// shows "Modul se nepodařilo spustit." with the error.
void ExterniCommandLine(const QString& command);

// SeznamParam(mode, grid definition): the parameterised pick-list opened modally; its result.
QVariant SeznamParam(const QVariant& mode, const QVariant& gridDefinition);

}  // namespace zelvar::shell
