/*
 * Adapts a plain text editor to the controls' common rules for keys, focus and menus, and converts
 * line ends between the editor's single line feed and the stored pair.
 */
#include "knih/controls/edtbox.h"

#include <QContextMenuEvent>
#include <QFocusEvent>
#include <QKeyEvent>
#include <QTimer>

#include "knih/controls/controlhooks.h"

namespace zelvar::knih {

Edtbox::Edtbox(QWidget* parent) : QPlainTextEdit(parent) { setTabChangesFocus(true); }

QString Edtbox::value() const {
    QString text = toPlainText();
    text.replace(u'\n', QStringLiteral("\r\n"));
    return text;
}

void Edtbox::setValue(const QString& text) {
    QString plain = text;
    // The pair must be replaced first; otherwise "a\r\nb" would become two line breaks.
    plain.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    plain.replace(u'\r', u'\n');
    setPlainText(plain);
}

void Edtbox::keyPressEvent(QKeyEvent* e) {
    if (e->key() == Qt::Key_F2 && !(e->modifiers() & ~Qt::KeypadModifier)) {
        e->accept();
        // With both flags false the rule has no date picker to ask for, so its answer is not
        // needed.
        runF2Rule(this, false, false);
        return;
    }
    QPlainTextEdit::keyPressEvent(e);
}

void Edtbox::focusInEvent(QFocusEvent* e) {
    QPlainTextEdit::focusInEvent(e);
    // Returning to a reactivated window is no entry, so the user's selection and caret survive it.
    if (!focus_.enter(e)) return;
    if (!selectOnEntryNow()) return;
    selectAll();
    // A click places the caret after this event; select again once it has.
    QTimer::singleShot(0, this, [this] {
        if (hasFocus()) selectAll();
    });
}

void Edtbox::focusOutEvent(QFocusEvent* e) {
    QPlainTextEdit::focusOutEvent(e);
    // Called to update the tracker; without it the next real entry would not be recognised.
    focus_.leave(e);
}

void Edtbox::contextMenuEvent(QContextMenuEvent* e) {
    e->accept();
    editshortmenu(this, e->globalPos());
}

}  // namespace zelvar::knih
