// What the input controls share: the key as the control rules see it, the F2 rule over the
// control's siblings, the date picker opened from a box, select-on-entry, and the two context
// menus of the right mouse button — the edit menu `editshortmenu` of text boxes, spinners and
// edit boxes and the list menu `shortmenu` of shapes and containers. Both menus go through
// replaceable hooks: the list menu's owner installs its own, tests record the calls.
#pragma once

#include <QPoint>
#include <QString>
#include <functional>
#include <optional>

#include "knih/controls/logic/controlrules.h"
#include "knih/core/date.h"

class QFocusEvent;
class QKeyEvent;
class QMenu;
class QWidget;

namespace zelvar::knih {

// Whether the control holds the focus of its window. The toolkit also moves the focus out and
// back when the window is deactivated, a popup opens or a modal window (the date picker) comes
// and goes; for the window's controls that is no leaving and no entering.
class FocusTracker {
public:
    // True when the control enters: it did not hold its window's focus.
    bool enter(const QFocusEvent* e);
    // True when the control leaves for another control or for nothing.
    bool leave(const QFocusEvent* e);

private:
    bool inside_ = false;
};

ControlKey controlKeyOf(const QKeyEvent* event);
// Shift, Ctrl, Alt and Meta pressed alone are no key of the control.
bool isModifierOnly(const QKeyEvent* event);

// Runs the F2 rule for `control` among the members of its parent: clicks the picker button
// or the member named like the control, or answers OpenDatePicker (only when the caller
// allows it and holds a date) for the caller to open the picker, or Nothing.
F2Action runF2Rule(QWidget* control, bool datePickerAllowed, bool valueIsDate);

// Opens the date picker `kalendar` from `control` with `date`; the chosen non-empty date.
std::optional<Date> pickDate(QWidget* control, const Date& date);

// Whether boxes select their content on entry now.
bool selectOnEntryNow();

using ControlMenuHook = std::function<void(QWidget* control, const QPoint& globalPos)>;
// Replaces a menu; an empty function puts the default back.
void setEditShortMenuHook(ControlMenuHook hook);
void setShortMenuHook(ControlMenuHook hook);
// The right mouse button in a control.
void editshortmenu(QWidget* control, const QPoint& globalPos);
void shortmenu(QWidget* control, const QPoint& globalPos);

// The default edit menu: "Vyjmout", "Kopírovat", "Vložit", "Vymazat", separator, "Vybrat vše"
// over the control's text (a text box, an edit box or a spinner's text); null for another
// widget. The caller owns it.
QMenu* buildEditShortMenu(QWidget* control);

}  // namespace zelvar::knih
