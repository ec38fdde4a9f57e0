// The value input dialog `input` (caption and label "Zadejte hodnotu" until the caller gives
// its own): one box `TxtBox1` for a value of the type of the initial value. Opened with (value,
// format, mask, label, caption, password); a mask sets what can be typed and the box's width,
// without one a text takes at most 11 characters. Dále, or leaving the box with Tab, Enter or
// Down arrow, returns the box's value; Zpět and Esc return false.
#pragma once

#include <QLabel>

#include "knih/controls/editdialog.h"

namespace zelvar::knih {

class Spin;
class Txtbox;

class Input : public EditDialog {
    Q_OBJECT

public:
    explicit Input(QWidget* parent = nullptr);

    Value p_value = false;
    Txtbox* txtBox1() const { return box_; }
    QLabel* lbl1() const { return label_; }

protected:
    bool init(const WindowRequest& request) override;
    void ulozit() override;

private:
    void confirm();

    QLabel* label_;
    Txtbox* box_;
};

// The year dialog `inputrok` (caption "Zadejte hodnotu", label "Zadejte období"): the spinner
// `SpiRok` from 0 to 9999 starts at the given year; Dále returns its number, Zpět and Esc
// false.
class Inputrok : public EditDialog {
    Q_OBJECT

public:
    explicit Inputrok(QWidget* parent = nullptr);

    Value p_value = false;
    Spin* spiRok() const { return rok_; }

protected:
    bool init(const WindowRequest& request) override;
    void ulozit() override;

private:
    Spin* rok_;
};

}  // namespace zelvar::knih
