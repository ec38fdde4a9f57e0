// What the settings stores need from layers above them, installed by those layers at start:
// the program's file copy `DllCopyFile` (the shell), the opening of a parameter window
// (the window layer) and the `Parametry` store of the open company (the data layer).
#pragma once

#include <QString>
#include <QStringList>
#include <functional>
#include <memory>

#include "knih/settings/parametry.h"

namespace zelvar::knih {

// Copies one file or all files matching a pattern: the destination is a file name, or
// "folder/*.*" (own names in lower case) or "folder/*.ext" (own names in lower case with
// their extension replaced); destination folders are created first; copies overwrite.
using CopyFileHook = std::function<void(const QString& source, const QString& destination)>;

// Opens the named window modally with the arguments (e.g. "INITULOZ"); a parameter window
// opened so saves its settings and closes without being shown.
using ParameterWindowHook =
    std::function<void(const QString& window, const QStringList& arguments)>;

struct SettingsHooks {
    CopyFileHook copyFile;                      // unset: plainCopyFile
    ParameterWindowHook openParameterWindow;    // unset: no parameter window is run
    std::shared_ptr<ParametryStore> parametry;  // unset: no company is open
};

SettingsHooks& settingsHooks();

// The copy the settings use when no `DllCopyFile` is installed; follows the same rules.
void plainCopyFile(const QString& source, const QString& destination);

}  // namespace zelvar::knih
