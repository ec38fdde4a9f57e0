/*
 * Connects the widgets of a filter dialog to the filter rules, which know only named controls.
 * Each call wraps the window in a fresh WidgetContainer and hands it to the rule function of the
 * same name. connectFiltrRefresh() sets up the events that later lead back to filtrrefresh().
 */
#include "knih/forms/filterhelpers.h"

#include <QAbstractButton>
#include <QAbstractSpinBox>
#include <QCheckBox>
#include <QEvent>
#include <QLineEdit>
#include <QPointer>

#include "knih/conditions/filterdialog.h"
#include "knih/ui/fbase.h"
#include "knih/ui/widgetsettings.h"

namespace zelvar::knih {

namespace {

// Runs filtrrefresh for a from-value when it loses the focus.
class FromValueWatcher : public QObject {
public:
    FromValueWatcher(QWidget* dialog, QObject* parent) : QObject(parent), dialog_(dialog) {}

protected:
    bool eventFilter(QObject* watched, QEvent* e) override {
        if (e->type() == QEvent::FocusOut && dialog_) filtrrefresh(dialog_, watched->objectName());
        // The event is only observed; returning true would keep the control from handling its own
        // loss of focus.
        return false;
    }

private:
    QPointer<QWidget> dialog_;
};

// Name and type must both fit: `TxtCena1` counts only as a QLineEdit, and `SpiCena2` fails at its
// last character.
bool isFromValue(const QWidget* w) {
    const QString name = w->objectName();
    if (!name.endsWith(u'1')) return false;
    if (name.startsWith(QLatin1String("Txt"))) return qobject_cast<const QLineEdit*>(w) != nullptr;
    if (name.startsWith(QLatin1String("Spi")))
        return qobject_cast<const QAbstractSpinBox*>(w) != nullptr;
    return false;
}

}  // namespace

void filtrrefresh(QWidget* dialog, const QString& control) {
    if (!dialog) return;
    WidgetContainer controls(dialog);
    knih::filtrrefresh(controls, control);
}

void filtrunselect(QWidget* dialog) {
    if (!dialog) return;
    WidgetContainer controls(dialog);
    knih::filtrunselect(controls);
}

void connectFiltrRefresh(QWidget* dialog) {
    if (!dialog) return;
    // The dialog owns the watcher. A second call would add another watcher and more connections,
    // so each event would run the rule twice.
    auto* watcher = new FromValueWatcher(dialog, dialog);
    WidgetContainer controls(dialog);
    for (SettingsControl* c : controls.controls()) {
        QWidget* w = static_cast<WidgetControl*>(c)->widget();
        if (auto* box = qobject_cast<QCheckBox*>(w)) {
            const QString name = box->objectName();
            // clicked() is not emitted by setChecked(), so ticks set from code do not start the
            // rule.
            QObject::connect(box, &QAbstractButton::clicked, dialog,
                             [dialog, name] { filtrrefresh(dialog, name); });
        } else if (isFromValue(w)) {
            w->installEventFilter(watcher);
        }
    }
}

QString filtrnadpis(FBase& list, const QString& name) {
    // Without the button the caption is empty, which reads the same as a button showing no "+".
    const auto* button = list.findChild<QAbstractButton*>(QStringLiteral("Filtr"));
    const QString caption = button ? button->text() : QString();
    WidgetContainer root(&list);
    WindowProperties props(&list);
    return knih::filtrnadpis(WindowSettings(list.windowName(), &root, &props), caption, name);
}

}  // namespace zelvar::knih
