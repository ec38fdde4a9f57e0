/*
 * Gives the spinner the library's focus and key conventions: key presses are examined in event()
 * before the toolkit sees them, and focus events record the value on entry and emit lostFocus on
 * leaving.
 */
#include "knih/controls/spin.h"

#include <QContextMenuEvent>
#include <QFocusEvent>
#include <QKeyEvent>
#include <QLineEdit>

#include "knih/controls/controlhooks.h"

namespace zelvar::knih {

Spin::Spin(QWidget* parent) : QSpinBox(parent) {}

bool Spin::event(QEvent* e) {
    if (e->type() == QEvent::KeyPress) {
        auto* k = static_cast<QKeyEvent*>(e);
        // A lone Shift or Ctrl press is skipped, so p_keyenter keeps the answer for the last real
        // key.
        if (!isModifierOnly(k)) {
            const ControlKey key = controlKeyOf(k);
            p_keyenter = isConfirmingKey(key);
            // Keypad keys carry KeypadModifier, so it is masked out; otherwise Enter on the keypad
            // would not count as plain.
            const bool plain = !(k->modifiers() & ~Qt::KeypadModifier);
            if (key == ControlKey::Enter && plain) {
                // Turns the typed text into the value first, so that code running on the focus
                // change reads the new number.
                interpretText();
                focusNextChild();
                return true;
            }
            if (key == ControlKey::F2 && plain) {
                runF2Rule(this, false, false);
                return true;
            }
        }
    }
    return QSpinBox::event(e);
}

void Spin::focusInEvent(QFocusEvent* e) {
    QSpinBox::focusInEvent(e);
    if (!focus_.enter(e)) return;
    p_gotvalue = number();
    p_keyenter = false;
    if (selectOnEntryNow())
        selectAll();
    else if (QLineEdit* line = lineEdit(); line && line->hasSelectedText())
        line->deselect();
}

void Spin::focusOutEvent(QFocusEvent* e) {
    QSpinBox::focusOutEvent(e);
    if (!focus_.leave(e)) return;
    Q_EMIT lostFocus();
}

void Spin::contextMenuEvent(QContextMenuEvent* e) {
    e->accept();
    editshortmenu(this, e->globalPos());
}

}  // namespace zelvar::knih
