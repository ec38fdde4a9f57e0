/*
 * A combo box that notes its value on entry and, at each key press, whether the key was a
 * confirming one, so that both are known when `lostFocus` is emitted.
 */
#include "knih/controls/cobox.h"

#include <QFocusEvent>
#include <QKeyEvent>

#include "knih/controls/controlhooks.h"

namespace zelvar::knih {

namespace {
constexpr int kListRows = 20;
}

Cobox::Cobox(QWidget* parent) : QComboBox(parent) { setMaxVisibleItems(kListRows); }

Value Cobox::value() const {
    if (isEditable() || property("valueType").toString().toUpper() == QLatin1String("C"))
        return currentText();
    return Decimal(currentIndex() + 1);
}

bool Cobox::event(QEvent* e) {
    // Caught here and not in `keyPressEvent`, because Qt uses Tab for focus changes before that is
    // called.
    if (e->type() == QEvent::KeyPress) {
        auto* k = static_cast<QKeyEvent*>(e);
        if (!isModifierOnly(k)) {
            const ControlKey key = controlKeyOf(k);
            p_keyenter = isConfirmingKey(key);
            if (key == ControlKey::Enter && !(k->modifiers() & ~Qt::KeypadModifier)) {
                focusNextChild();
                return true;
            }
        }
    }
    return QComboBox::event(e);
}

void Cobox::focusInEvent(QFocusEvent* e) {
    QComboBox::focusInEvent(e);
    // Coming back from a popup or another window is no new entry and must keep `p_gotvalue`.
    if (!focus_.enter(e)) return;
    p_gotvalue = value();
    p_keyenter = false;
}

void Cobox::focusOutEvent(QFocusEvent* e) {
    QComboBox::focusOutEvent(e);
    if (!focus_.leave(e)) return;
    Q_EMIT lostFocus();
}

}  // namespace zelvar::knih
