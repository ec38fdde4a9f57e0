// The table of every window other parts of the program open by name: its kind, whether it is
// modal when opened without a mode, the modes in which it works without showing itself, and
// what it gives back when it is left without a choice. The window registry opens a stub for
// each name until the window is built; `WindowFactory::isStub` tells which are still stubs.
#pragma once

#include <QString>
#include <QStringList>
#include <vector>

#include "knih/ui/logic/windowargs.h"

namespace zelvar::knih {

enum class WindowKind { List, Edit, Dialog, Parameter };

// What the window returns when it is closed without a choice.
enum class CancelResult {
    Nothing,    // null: the caller expects nothing back
    EmptyText,  // "" (pickers)
    False,      // false (input dialogs, the login window, the workstation check)
};

struct WindowEntry {
    QString name;  // as the callers spell it; names compare in any letter case
    WindowKind kind = WindowKind::Dialog;
    bool modal = false;       // modal when opened without a mode
    QStringList silentModes;  // arguments with which it works without showing; "*" = always
    CancelResult cancel = CancelResult::Nothing;

    // The mode or argument with which the window closes at once without showing itself:
    // "INITULOZ" for every window, and the entry's own silent modes.
    bool worksSilently(const WindowArgs& args) const;
    // Modal for this opening: the picker and edit modes always, otherwise the default.
    bool modalFor(OpenMode mode) const { return isModalMode(mode) || modal; }
    // The value given back when the window is left without a choice.
    Value cancelValue(OpenMode mode) const;
};

const std::vector<WindowEntry>& windowCatalog();
// Null for a name the table does not hold.
const WindowEntry* findWindowEntry(const QString& name);
QString windowKindText(WindowKind kind);

}  // namespace zelvar::knih
