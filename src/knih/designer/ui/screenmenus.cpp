/*
 * Fills a menu bar with a standard edit menu or with the designer's screen menu, and carries out
 * editing commands on the widget that has keyboard focus. Entries come from two helpers: one takes
 * tables of captions and command names that end up in editCommand, the other takes the caller's
 * callbacks. An entry with neither a command name nor a callback is shown disabled. The target
 * widget is looked up when an entry is triggered, not when the menu is built, so one menu serves
 * whichever field is being edited.
 */
#include "knih/designer/ui/screenmenus.h"

#include <QAbstractSpinBox>
#include <QApplication>
#include <QComboBox>
#include <QKeySequence>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QPlainTextEdit>
#include <QShortcut>
#include <QTextEdit>

namespace zelvar::knih::designer {

namespace {

// One row of a menu table. Trailing fields may be left out, so {nullptr} alone is a separator, and
// {"V&ymazat", nullptr, "clear"} is an entry with a command but no shortcut.
struct Item {
    const char* caption;  // with "&" before the access key; nullptr: a separator
    const char* shortcut = nullptr;
    const char* command = nullptr;  // an editing command of editCommand
    const char* status = nullptr;   // the standard description (edit menu)
};

// Appends to what the menu already holds, so a menu can be built in sections by mixing calls to
// this and to commandItem; the order of the calls is the order on screen.
void addItems(QMenu* menu, const std::vector<Item>& items) {
    for (const Item& i : items) {
        if (!i.caption) {
            menu->addSeparator();
            continue;
        }
        // Captions are decoded as UTF-8 because they hold Czech letters; shortcuts, command names
        // and descriptions are plain ASCII, for which Latin-1 is enough.
        QAction* a = menu->addAction(QString::fromUtf8(i.caption));
        if (i.shortcut) a->setShortcut(QKeySequence(QString::fromLatin1(i.shortcut)));
        if (i.status) a->setStatusTip(QString::fromLatin1(i.status));
        if (i.command) {
            const QString command = QString::fromLatin1(i.command);
            // The name is captured by value, as the table row is gone by the time the action
            // fires. With the action itself as context, the connection ends with it.
            QObject::connect(a, &QAction::triggered, a, [command] { editCommand(command); });
        } else {
            a->setEnabled(false);  // no such object in our layouts, or a command of the caller's
        }
    }
}

// Adds one entry that runs a callback of the caller. An empty function, including a literal {},
// gives a disabled entry that still shows its shortcut. The connection keeps its own copy of the
// function, so the struct it came from may be destroyed, but whatever the function refers to must
// outlive the action.
QAction* commandItem(QMenu* menu, const QString& caption, const std::function<void()>& command,
                     const char* shortcut = nullptr) {
    QAction* a = menu->addAction(caption);
    if (shortcut) a->setShortcut(QKeySequence(QString::fromLatin1(shortcut)));
    if (command)
        QObject::connect(a, &QAction::triggered, a, command);
    else
        a->setEnabled(false);
    return a;
}

}  // namespace

// Tries the kinds of editor in turn and does nothing when no widget has focus, the widget is of
// another kind or the name is unknown. Names are compared exactly, including case.
void editCommand(const QString& command) {
    QWidget* w = QApplication::focusWidget();
    // An editable combo box is replaced by its inner line edit and handled below as one. One that
    // is not editable has no line edit, stays as it is and matches none of the later casts.
    if (auto* combo = qobject_cast<QComboBox*>(w); combo && combo->lineEdit())
        w = combo->lineEdit();
    // A spin box offers selectAll publicly but keeps its line edit protected, so the other
    // commands end here without effect.
    if (auto* spin = qobject_cast<QAbstractSpinBox*>(w)) {
        if (command == QLatin1String("selectAll")) spin->selectAll();
        return;
    }
    if (auto* e = qobject_cast<QLineEdit*>(w)) {
        if (command == QLatin1String("undo")) e->undo();
        if (command == QLatin1String("redo")) e->redo();
        if (command == QLatin1String("cut")) e->cut();
        if (command == QLatin1String("copy")) e->copy();
        if (command == QLatin1String("paste")) e->paste();
        // With nothing selected, del() removes the character to the right of the cursor, whereas
        // the multi-line editors below remove only a selection.
        if (command == QLatin1String("clear")) e->del();
        if (command == QLatin1String("selectAll")) e->selectAll();
        return;
    }
    // A generic lambda, because QTextEdit and QPlainTextEdit have these functions under the same
    // names but no common base class that declares them.
    auto text = [&](auto* e) {
        if (command == QLatin1String("undo")) e->undo();
        if (command == QLatin1String("redo")) e->redo();
        if (command == QLatin1String("cut")) e->cut();
        if (command == QLatin1String("copy")) e->copy();
        if (command == QLatin1String("paste")) e->paste();
        // textCursor() returns a copy, yet removing text through it changes the editor's document.
        if (command == QLatin1String("clear")) e->textCursor().removeSelectedText();
        if (command == QLatin1String("selectAll")) e->selectAll();
    };
    if (auto* e = qobject_cast<QTextEdit*>(w)) text(e);
    if (auto* e = qobject_cast<QPlainTextEdit*>(w)) text(e);
}

// Replaces the bar's contents with a single Edit menu. Rows without a command name, such as
// "&Find...", appear disabled with their shortcut and description.
void editmenu(QMenuBar& bar) {
    bar.clear();
    QMenu* edit = bar.addMenu(QStringLiteral("&Edit"));
    edit->setObjectName(QStringLiteral("editmenu"));
    addItems(
        edit,
        {
            {"&Undo", "Ctrl+Z", "undo", "Undoes the last action"},
            {"Re&do", "Ctrl+R", "redo", "Repeats the last undone action"},
            {nullptr},
            {"Cu&t", "Ctrl+X", "cut", "Removes the selection and places it onto the Clipboard"},
            {"&Copy", "Ctrl+C", "copy", "Copies the selection onto the Clipboard"},
            {"&Paste", "Ctrl+V", "paste", "Pastes the contents of the Clipboard"},
            {"Paste &Special...", nullptr, nullptr,
             "Pastes the contents of the Clipboard as a linked or embedded object or in another "
             "format"},
            {"Cle&ar", nullptr, "clear",
             "Removes the selection and does not place it onto the Clipboard"},
            {nullptr},
            {"Se&lect All", "Ctrl+A", "selectAll",
             "Selects all text or items in the current window"},
            {nullptr},
            {"&Find...", "Ctrl+F", nullptr, "Searches for specified text"},
            {"Find A&gain", "Ctrl+G", nullptr, "Repeats the last search"},
            {"R&eplace...", "Ctrl+L", nullptr, "Replaces specified text with different text"},
            {nullptr},
            {"&Insert Object...", nullptr, nullptr, "Embeds an object in an object field"},
            {"&Object...", nullptr, nullptr, "Edits the selected object"},
            {"Lin&ks...", nullptr, nullptr, "Opens linked files or changes links"},
            {nullptr},
            {"P&roperties...", nullptr, nullptr, "Editor properties"},
        });
}

// Replaces the bar's contents with the three designer menus. Callbacks left empty in `c` or `e`
// show as disabled entries, so a caller fills in only what it supports.
void scrmenu(QMenuBar& bar, const FileCommands& c, QWidget* shortcutsOf, const EditCommands& e) {
    bar.clear();
    QMenu* file = bar.addMenu(QStringLiteral("&Soubor"));
    file->setObjectName(QStringLiteral("scrmenuSoubor"));
    commandItem(file, QStringLiteral("&Nový..."), c.novy, "Ctrl+N");
    commandItem(file, QStringLiteral("&Otevřít..."), c.otevrit, "Ctrl+O");
    commandItem(file, QStringLiteral("&Zavřít"), c.zavrit);
    commandItem(file, QStringLiteral("Zavřít vše"), c.zavritVse);
    file->addSeparator();
    commandItem(file, QStringLiteral("&Uložit"), c.ulozit, "Ctrl+S");
    commandItem(file, QStringLiteral("Uložit j&ako..."), c.ulozitJako);
    commandItem(file, QStringLiteral("V&rátit"), c.vratit);
    file->addSeparator();
    commandItem(file, QStringLiteral("&Import..."), c.importovat);
    commandItem(file, QStringLiteral("&Export..."), c.exportovat);
    file->addSeparator();
    // Page layout, preview and print of the platform's designer are never available here.
    commandItem(file, QStringLiteral("&Vzhled stránky..."), {});
    commandItem(file, QStringLiteral("Ná&hled"), {});
    commandItem(file, QStringLiteral("&Tisk..."), {}, "Ctrl+P");
    commandItem(file, QStringLiteral("O&deslat..."), c.odeslat);
    file->addSeparator();
    commandItem(file, QStringLiteral("&Konec"), c.konec);

    QMenu* edit = bar.addMenu(QStringLiteral("Úp&ravy"));
    edit->setObjectName(QStringLiteral("scrmenuUpravy"));
    // The editing rows go through editCommand, while searching and properties need the caller's
    // callbacks, so this menu is put together in alternating sections. The closing {nullptr} row
    // draws the line above "&Najít...".
    addItems(edit, {
                       {"&Zpět", "Ctrl+Z", "undo"},
                       {"Znov&u", "Ctrl+R", "redo"},
                       {nullptr},
                       {"&Vyjmout", "Ctrl+X", "cut"},
                       {"&Kopírovat", "Ctrl+C", "copy"},
                       {"V&ložit", "Ctrl+V", "paste"},
                       {"Vložit jin&ak...", nullptr, nullptr},
                       {"V&ymazat", nullptr, "clear"},
                       {nullptr},
                       {"Vybr&at vše", "Ctrl+A", "selectAll"},
                       {nullptr},
                   });
    commandItem(edit, QStringLiteral("&Najít..."), e.najit, "Ctrl+F");
    commandItem(edit, QStringLiteral("Najít o&pět"), e.najitOpet, "Ctrl+G");
    commandItem(edit, QStringLiteral("Za&měnit..."), e.zamenit, "Ctrl+L");
    // Embedded objects and links: our layouts have none.
    addItems(edit, {
                       {nullptr},
                       {"Vložit objek&t...", nullptr, nullptr},
                       {"O&bjekt...", nullptr, nullptr},
                       {"Pr&opojení...", nullptr, nullptr},
                       {nullptr},
                   });
    commandItem(edit, QStringLiteral("Vlast&nosti..."), e.vlastnosti);

    QMenu* view = bar.addMenu(QStringLiteral("&Zobrazit"));
    view->setObjectName(QStringLiteral("scrmenuZobrazit"));
    commandItem(view, QStringLiteral("&Panely nástrojů..."), e.panely);

    // Without a widget to attach them to, the extra Alt keys are left out and the menus keep only
    // the access keys of their captions.
    if (!shortcutsOf) return;
    // Extra keys beside those of the Czech captions: "&Soubor" answers to Alt+S by itself and here
    // also to Alt+F, "Úp&ravy" to Alt+R and Alt+E, "&Zobrazit" to Alt+Z and Alt+V.
    const std::pair<const char*, QMenu*> pads[] = {
        {"Alt+F", file}, {"Alt+E", edit}, {"Alt+V", view}};
    for (const auto& [key, menu] : pads) {
        auto* s = new QShortcut(QKeySequence(QString::fromLatin1(key)), shortcutsOf);
        s->setObjectName(QStringLiteral("pad ") + QString::fromLatin1(key));
        // Plain pointers are copied for the lambda, since `menu` is a structured binding, which
        // C++17 does not let a lambda capture, and a reference would not outlast the loop.
        QMenuBar* b = &bar;
        QMenu* m = menu;
        // The bar is the context object, so the shortcut does nothing once the bar is destroyed,
        // even if `shortcutsOf` lives on.
        QObject::connect(s, &QShortcut::activated, b,
                         [b, m] { b->setActiveAction(m->menuAction()); });
    }
}

}  // namespace zelvar::knih::designer
