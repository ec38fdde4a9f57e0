// The edit box `edtbox` for long texts: Enter stores a carriage return and a line feed (the
// value reads "\r\n" between lines), Tab moves on to the next control unless the box takes
// tabs, F2 clicks the picker button or the member named like it, select-on-entry, and the
// right mouse button opens `editshortmenu`.
#pragma once

#include <QPlainTextEdit>

#include "knih/controls/controlhooks.h"

namespace zelvar::knih {

class Edtbox : public QPlainTextEdit {
    Q_OBJECT

public:
    explicit Edtbox(QWidget* parent = nullptr);

    QString value() const;
    void setValue(const QString& text);
    // Tab inserts a tab character instead of moving on.
    void setTakesTabs(bool on) { setTabChangesFocus(!on); }

protected:
    void keyPressEvent(QKeyEvent* e) override;
    void focusInEvent(QFocusEvent* e) override;
    void focusOutEvent(QFocusEvent* e) override;
    void contextMenuEvent(QContextMenuEvent* e) override;

private:
    FocusTracker focus_;
};

}  // namespace zelvar::knih
