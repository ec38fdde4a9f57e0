#include "shell/appkeys.h"

#include <QApplication>
#include <QKeyEvent>

#include "knih/ui/fbase.h"
#include "shell/qvrapp.h"

namespace zelvar::shell {

namespace {

// The base window the focus is in, if any.
bool inBaseWindow() {
    for (QWidget* w = QApplication::focusWidget() ? QApplication::focusWidget()
                                                  : QApplication::activeWindow();
         w; w = w->parentWidget()) {
        if (qobject_cast<knih::FBase*>(w)) return true;
    }
    return false;
}

}  // namespace

void AppKeys::install() { qApp->installEventFilter(new AppKeys(qApp)); }

bool AppKeys::eventFilter(QObject* watched, QEvent* event) {
    // A key reaches the window first and its widgets after; handle it once, at the window.
    if (event->type() == QEvent::KeyPress && watched->isWindowType() && oapp()) {
        const auto* key = static_cast<QKeyEvent*>(event);
        if ((key->modifiers() & ~Qt::KeypadModifier) == Qt::NoModifier) {
            if (key->key() == Qt::Key_F5) return oapp()->handleKey(QStringLiteral("F5"));
            if (key->key() == Qt::Key_F1 && !inBaseWindow())
                return oapp()->handleKey(QStringLiteral("F1"));
        }
    }
    return QObject::eventFilter(watched, event);
}

}  // namespace zelvar::shell
