// The control library `qvrtext`: every control of every window is taken from here. The input
// classes with behaviour of their own have their headers (txtbox.h, cobox.h, spin.h,
// edtbox.h, contsloupec.h); the other kinds add nothing to the toolkit's control or only
// build its fixed members, and are declared here.
#pragma once

#include <QCheckBox>
#include <QFrame>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QTabWidget>
#include <QTimer>
#include <QToolBar>

#include "knih/controls/cobox.h"
#include "knih/controls/edtbox.h"
#include "knih/controls/spin.h"
#include "knih/controls/txtbox.h"

namespace zelvar::knih {

using Lbl = QLabel;
using Img = QLabel;  // shows a picture
using Chbox = QCheckBox;
using Cmdbutt = QPushButton;
using Optbutt = QRadioButton;
using Lstbox = QListWidget;
using Time = QTimer;
using Tlbar = QToolBar;
using Contr = QWidget;

// A horizontal line.
class Lin : public QFrame {
public:
    explicit Lin(QWidget* parent = nullptr);
};

// A shape; the right mouse button opens the list menu `shortmenu`.
class Shp : public QFrame {
public:
    explicit Shp(QWidget* parent = nullptr);
    // A solid fill in `color` (the progress bar).
    void setSolidFill(const QColor& color);

protected:
    void contextMenuEvent(QContextMenuEvent* e) override;
};

// A container; the right mouse button opens `shortmenu`. It declares no meta-object of its
// own, so the window settings and the zoom see through it as through a plain frame.
class Cont : public QFrame {
public:
    explicit Cont(QWidget* parent = nullptr);

protected:
    void contextMenuEvent(QContextMenuEvent* e) override;
};

// A group of two command buttons `Command1` and `Command2`.
class Cmdgrp : public QWidget {
    Q_OBJECT

public:
    explicit Cmdgrp(QWidget* parent = nullptr);
    QPushButton* button(int n) const;  // 1 or 2
};

// An option group of two option buttons `Option1` and `Option2`; its value is the number of
// the chosen button (0 for none). Name it with the prefix "Opt" for the settings to keep it.
class Optgrp : public QWidget {
    Q_OBJECT

public:
    explicit Optgrp(QWidget* parent = nullptr);
    QRadioButton* button(int n) const;  // 1 or 2
    int value() const;
    void setValue(int n);
};

// A page frame of two pages `Page1` and `Page2`. A window's page frame is named `Pgfrm1`.
class Pgfrm : public QTabWidget {
    Q_OBJECT

public:
    explicit Pgfrm(QWidget* parent = nullptr);
};

}  // namespace zelvar::knih
