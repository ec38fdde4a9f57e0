// The two menus of the program's frame around its windows: the edit menu `editmenu` (one pad
// "Edit" of the standard editing commands, installed by the main window's start-up) and the
// screen menu `scrmenu` (pads "Soubor", "Úpravy", "Zobrazit" of the standard file, edit and view
// commands in Czech), which exists only while the layout designer is open. Neither has a command
// of the program's own: the editing commands act on the text box that has the focus; the file
// commands, search and replace, properties and panels are those of the designer.
#pragma once

#include <QString>
#include <functional>

class QMenuBar;
class QWidget;

namespace zelvar::knih::designer {

// The designer's file commands behind the items of "Soubor"; an empty one shows its item
// disabled.
struct FileCommands {
    std::function<void()> novy, otevrit, zavrit, zavritVse, ulozit, ulozitJako, vratit, importovat,
        exportovat, odeslat, konec;
};

// The designer's commands behind "Najít...", "Najít opět", "Zaměnit...", "Vlastnosti..." of
// "Úpravy" and "Panely nástrojů..." of "Zobrazit"; an empty one shows its item disabled. The
// embedded-object items ("Vložit jinak...", "Vložit objekt...", "Objekt...", "Propojení...") have
// nothing to act on in our layouts and stay disabled.
struct EditCommands {
    std::function<void()> najit, najitOpet, zamenit, vlastnosti, panely;
};

// Clears `bar` and puts the pad "Edit" on it (English captions, the standard keys).
void editmenu(QMenuBar& bar);
// Clears `bar` and puts the three pads of the screen menu on it; `shortcutsOf` receives the
// pads' shortcuts Alt+F, Alt+E and Alt+V (they differ from the access keys).
void scrmenu(QMenuBar& bar, const FileCommands& file, QWidget* shortcutsOf,
             const EditCommands& edit = {});

// The standard editing commands on the widget that has the focus (a line edit, a text edit,
// a combo box's editor); nothing when it has none of them. `command`: "undo", "redo", "cut",
// "copy", "paste", "clear", "selectAll".
void editCommand(const QString& command);

}  // namespace zelvar::knih::designer
