/*
 * Shared behaviour for input controls: telling real focus changes from temporary ones, sorting
 * keys, running the F2 action and showing context menus. The two menu functions first ask a
 * replaceable hook and otherwise fall back to a default menu or window. A FocusTracker needs both
 * `enter` and `leave` called from its control's focus events, since each relies on the flag the
 * other sets.
 */
#include "knih/controls/controlhooks.h"

#include <QAbstractButton>
#include <QAbstractSpinBox>
#include <QFocusEvent>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMenu>
#include <QPlainTextEdit>

#include "knih/core/appstate.h"
#include "knih/ui/windowfactory.h"

namespace zelvar::knih {

namespace {

// Created on first use, so a hook can be set even while other static objects are being
// constructed.
ControlMenuHook& editMenuHook() {
    static ControlMenuHook hook;
    return hook;
}

ControlMenuHook& listMenuHook() {
    static ControlMenuHook hook;
    return hook;
}

QWidget* member(QWidget* parent, const QString& name) {
    if (!parent || name.isEmpty()) return nullptr;
    return parent->findChild<QWidget*>(name, Qt::FindDirectChildrenOnly);
}

void click(QWidget* w) {
    if (auto* button = qobject_cast<QAbstractButton*>(w)) button->click();
}

const QString kShortMenuWindow = QStringLiteral("shortmenu");

}  // namespace

bool FocusTracker::enter(const QFocusEvent*) {
    if (inside_) return false;
    inside_ = true;
    return true;
}

bool FocusTracker::leave(const QFocusEvent* e) {
    // A switch to another window or an opened popup does not count as leaving: `inside_` stays
    // set, so when the focus returns `enter` reports nothing new.
    if (e->reason() == Qt::ActiveWindowFocusReason || e->reason() == Qt::PopupFocusReason)
        return false;
    inside_ = false;
    return true;
}

ControlKey controlKeyOf(const QKeyEvent* e) {
    switch (e->key()) {
        case Qt::Key_Tab:
            // Shift+Tab can arrive either as Tab with Shift or as Backtab; both give the same
            // result.
            return e->modifiers() & Qt::ShiftModifier ? ControlKey::Backtab : ControlKey::Tab;
        case Qt::Key_Backtab:
            return ControlKey::Backtab;
        case Qt::Key_Return:
        case Qt::Key_Enter:
            return ControlKey::Enter;
        case Qt::Key_Down:
            return ControlKey::Down;
        case Qt::Key_Up:
            return ControlKey::Up;
        case Qt::Key_F2:
            return ControlKey::F2;
        default:
            return ControlKey::Other;
    }
}

bool isModifierOnly(const QKeyEvent* e) {
    switch (e->key()) {
        case Qt::Key_Shift:
        case Qt::Key_Control:
        case Qt::Key_Alt:
        case Qt::Key_Meta:
        case Qt::Key_AltGr:
            return true;
        default:
            return false;
    }
}

F2Action runF2Rule(QWidget* control, bool datePickerAllowed, bool valueIsDate) {
    const QString name = control->objectName();
    QWidget* parent = control->parentWidget();
    QWidget* button = member(parent, f2PickerButtonName(name));
    QWidget* named = member(parent, f2MemberName(name));
    // The name from `f2MemberName` may lead back to the control itself, which must not count as a
    // separate member to click.
    const F2Action action = f2Action(
        {button != nullptr, named != nullptr && named != control, datePickerAllowed, valueIsDate});
    // Only the two clicks are carried out here; another action is just returned to the caller.
    if (action == F2Action::ClickPickerButton) click(button);
    if (action == F2Action::ClickNamedMember) click(named);
    return action;
}

std::optional<Date> pickDate(QWidget* control, const Date& date) {
    const WindowResult r = WindowFactory::instance().open(QStringLiteral("kalendar"),
                                                          {WindowArg(date)}, control->window());
    // Anything but a non-empty date counts as no choice, so the caller can leave its value alone.
    if (typeOf(r.value) == ValueType::Date && !dateOf(r.value).isEmpty()) return dateOf(r.value);
    return std::nullopt;
}

bool selectOnEntryNow() { return selectOnEntry(appState().zelvar); }

// Setting an empty hook brings the default back.
void setEditShortMenuHook(ControlMenuHook hook) { editMenuHook() = std::move(hook); }
void setShortMenuHook(ControlMenuHook hook) { listMenuHook() = std::move(hook); }

void editshortmenu(QWidget* control, const QPoint& globalPos) {
    if (editMenuHook()) {
        editMenuHook()(control, globalPos);
        return;
    }
    QMenu* menu = buildEditShortMenu(control);
    if (!menu) return;
    // `exec` returns after the menu has closed, so the menu can be deleted at once; otherwise
    // menus would pile up as children of the control until it is destroyed.
    menu->exec(globalPos);
    delete menu;
}

void shortmenu(QWidget* control, const QPoint& globalPos) {
    if (listMenuHook()) {
        listMenuHook()(control, globalPos);
        return;
    }
    WindowFactory& factory = WindowFactory::instance();
    if (factory.isKnown(kShortMenuWindow)) factory.open(kShortMenuWindow, {}, control->window());
}

QMenu* buildEditShortMenu(QWidget* control) {
    QLineEdit* line = qobject_cast<QLineEdit*>(control);
    // A spin box is edited through a line edit of its own, which takes the commands instead.
    if (!line && qobject_cast<QAbstractSpinBox*>(control)) line = control->findChild<QLineEdit*>();
    auto* text = qobject_cast<QPlainTextEdit*>(control);
    if (!line && !text) return nullptr;
    const bool readOnly = line ? line->isReadOnly() : text->isReadOnly();
    const bool selection = line ? line->hasSelectedText() : text->textCursor().hasSelection();
    auto* menu = new QMenu(control);
    QAction* cut = menu->addAction(QStringLiteral("Vyjmout"));
    QAction* copy = menu->addAction(QStringLiteral("Kopírovat"));
    QAction* paste = menu->addAction(QStringLiteral("Vložit"));
    QAction* erase = menu->addAction(QStringLiteral("Vymazat"));
    menu->addSeparator();
    QAction* all = menu->addAction(QStringLiteral("Vybrat vše"));
    // The states are fixed when the menu is built, so a menu kept for later would not follow a
    // changed selection.
    cut->setEnabled(selection && !readOnly);
    copy->setEnabled(selection);
    paste->setEnabled(!readOnly);
    erase->setEnabled(selection && !readOnly);
    if (line) {
        QObject::connect(cut, &QAction::triggered, line, &QLineEdit::cut);
        QObject::connect(copy, &QAction::triggered, line, &QLineEdit::copy);
        QObject::connect(paste, &QAction::triggered, line, &QLineEdit::paste);
        // Without a selection `del` would remove the character after the cursor; the action is
        // enabled only with one.
        QObject::connect(erase, &QAction::triggered, line, &QLineEdit::del);
        QObject::connect(all, &QAction::triggered, line, &QLineEdit::selectAll);
    } else {
        QObject::connect(cut, &QAction::triggered, text, &QPlainTextEdit::cut);
        QObject::connect(copy, &QAction::triggered, text, &QPlainTextEdit::copy);
        QObject::connect(paste, &QAction::triggered, text, &QPlainTextEdit::paste);
        // `textCursor` returns a copy, but removing text through it edits the document itself.
        // `text` as the context object ends the connection when the control is destroyed.
        QObject::connect(erase, &QAction::triggered, text,
                         [text] { text->textCursor().removeSelectedText(); });
        QObject::connect(all, &QAction::triggered, text, &QPlainTextEdit::selectAll);
    }
    return menu;
}

}  // namespace zelvar::knih
