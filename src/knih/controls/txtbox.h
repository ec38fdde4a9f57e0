// The text box `txtbox` of the control library: a line edit holding a typed value (text,
// number or date) with the focus and key conventions every window relies on.
// - Getting the focus stores the value in `p_gotvalue` and clears `p_keyenter`; with
//   select-on-entry on, the whole content is selected whether entered by keyboard or mouse.
// - Every key sets `p_keyenter` (Tab, Enter or Down arrow) and `p_keytab` (Tab). Enter and
//   Down arrow move on to the next control and Up arrow back, as Tab and Shift+Tab do.
// - F2 clicks the picker button `Cmd` + name or the member named like the box; without them a
//   box holding a date opens the date picker and a date chosen there sets `p_selectcalendar`.
// - Leaving it emits `lostFocus`; a window that acts on leaving checks `p_keyenter`, so leaving
//   with the mouse confirms nothing. An unbound number is shown again from its value (decimal
//   comma).
// - The right mouse button opens the edit menu `editshortmenu`.
// The value's type and the property "valueType" ("C", "N", "D") follow the last setValue, so
// the window settings store the box as it is typed.
#pragma once

#include <QLineEdit>

#include "knih/controls/controlhooks.h"
#include "knih/core/value.h"

namespace zelvar::knih {

class Txtbox : public QLineEdit {
    Q_OBJECT

public:
    explicit Txtbox(QWidget* parent = nullptr);

    Value p_gotvalue;               // the value when the box last got the focus
    bool p_keyenter = false;        // the last key was Tab, Enter or Down arrow
    bool p_keytab = false;          // the last key was Tab
    bool p_selectcalendar = false;  // a value came from the date picker

    // The value in the box's type: the text, the number (0 when empty) or the date (empty when
    // the text is no date).
    Value value() const;
    ValueType valueType() const { return type_; }
    // Shows the value and takes its type; a logical or null value makes it a text box.
    void setValue(const Value& value);

    // The input mask (inputmask.h); for a text it also limits the length to the mask's.
    void setMaskText(const QString& mask);
    const QString& maskText() const { return mask_; }
    // Format codes: "!" upper case, "K" select on entry, "Z" zero shown as blank; others are
    // kept without effect.
    void setFormat(const QString& format);
    const QString& format() const { return format_; }
    // Every typed character shown as "*".
    void setPassword(bool on);

    // The data source (dynamic property "controlSource"); empty for an unbound box.
    QString controlSource() const;
    // Differs from `p_gotvalue` or was taken from the date picker.
    bool changed() const;

Q_SIGNALS:
    // The box lost the focus to another control of its window.
    void lostFocus();

protected:
    bool event(QEvent* e) override;
    void focusInEvent(QFocusEvent* e) override;
    void focusOutEvent(QFocusEvent* e) override;
    void contextMenuEvent(QContextMenuEvent* e) override;

private:
    FocusTracker focus_;
    void onF2();
    void showValue(const Value& value);
    void applyMaskLength();
    int places() const;

    ValueType type_ = ValueType::Text;
    QString mask_;
    QString format_;
};

}  // namespace zelvar::knih
