// The spinner `spin`: remembers its value on getting the focus (`p_gotvalue`) and whether the
// last key was Tab, Enter or Down arrow (`p_keyenter`; Down arrow still steps the value down
// and stays, Enter moves on to the next control); F2 clicks the picker button or the member
// named like it; select-on-entry; the right mouse button opens `editshortmenu`.
#pragma once

#include <QSpinBox>

#include "knih/controls/controlhooks.h"
#include "knih/core/value.h"

namespace zelvar::knih {

class Spin : public QSpinBox {
    Q_OBJECT

public:
    explicit Spin(QWidget* parent = nullptr);

    Value p_gotvalue;
    bool p_keyenter = false;

    Value number() const { return Decimal(value()); }

Q_SIGNALS:
    void lostFocus();

protected:
    bool event(QEvent* e) override;
    void focusInEvent(QFocusEvent* e) override;
    void focusOutEvent(QFocusEvent* e) override;
    void contextMenuEvent(QContextMenuEvent* e) override;

private:
    FocusTracker focus_;
};

}  // namespace zelvar::knih
