// The combo box `cobox`: its list shows 20 rows; it remembers its value on getting the focus
// (`p_gotvalue`) and whether it was left with Tab, Enter or Down arrow (`p_keyenter`; Enter
// moves on to the next control, Down arrow moves in the list). `p_value` (initially 1) and
// `p_akce` (initially empty) serve the list window's incremental-search combo.
#pragma once

#include <QComboBox>

#include "knih/controls/controlhooks.h"
#include "knih/core/value.h"

namespace zelvar::knih {

class Cobox : public QComboBox {
    Q_OBJECT
    Q_PROPERTY(int p_value MEMBER p_value)
    Q_PROPERTY(QString p_akce MEMBER p_akce)

public:
    explicit Cobox(QWidget* parent = nullptr);

    Value p_gotvalue;
    bool p_keyenter = false;
    int p_value = 1;
    QString p_akce;

    // The number of the chosen entry from 1 (0 for none); the text when the combo is editable
    // or its property "valueType" is "C".
    Value value() const;

Q_SIGNALS:
    void lostFocus();

protected:
    bool event(QEvent* e) override;
    void focusInEvent(QFocusEvent* e) override;
    void focusOutEvent(QFocusEvent* e) override;

private:
    FocusTracker focus_;
};

}  // namespace zelvar::knih
