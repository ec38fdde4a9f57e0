/*
 * Supplies simple line, shape, container and group widgets. The two button groups and the page
 * frame start with two numbered members each. The groups store no pointers but search their direct
 * children on each call, so buttons added later are found too.
 */
#include "knih/controls/qvrtext.h"

#include <QContextMenuEvent>
#include <QHBoxLayout>
#include <QVBoxLayout>

#include "knih/controls/controlhooks.h"

namespace zelvar::knih {

Lin::Lin(QWidget* parent) : QFrame(parent) {
    setFrameShape(QFrame::HLine);
    setFrameShadow(QFrame::Plain);
}

Shp::Shp(QWidget* parent) : QFrame(parent) {}

void Shp::setSolidFill(const QColor& color) {
    QPalette pal = palette();
    pal.setColor(QPalette::Window, color);
    setPalette(pal);
    // Without this a plain child widget does not paint its Window colour and the parent shows
    // through.
    setAutoFillBackground(true);
}

void Shp::contextMenuEvent(QContextMenuEvent* e) {
    // An accepted event does not travel on to the parent widget, so the menu is opened for this
    // shape alone.
    e->accept();
    shortmenu(this, e->globalPos());
}

Cont::Cont(QWidget* parent) : QFrame(parent) {}

void Cont::contextMenuEvent(QContextMenuEvent* e) {
    e->accept();
    shortmenu(this, e->globalPos());
}

Cmdgrp::Cmdgrp(QWidget* parent) : QWidget(parent) {
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    for (int n = 1; n <= 2; ++n) {
        auto* b = new QPushButton(QStringLiteral("Command%1").arg(n), this);
        b->setObjectName(QStringLiteral("Command%1").arg(n));
        layout->addWidget(b);
    }
}

QPushButton* Cmdgrp::button(int n) const {
    // Searching direct children only keeps a nested group's own "Command1" out. The result is null
    // when no button has that number.
    return findChild<QPushButton*>(QStringLiteral("Command%1").arg(n), Qt::FindDirectChildrenOnly);
}

Optgrp::Optgrp(QWidget* parent) : QWidget(parent) {
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    for (int n = 1; n <= 2; ++n) {
        auto* b = new QRadioButton(QStringLiteral("Option%1").arg(n), this);
        b->setObjectName(QStringLiteral("Option%1").arg(n));
        layout->addWidget(b);
    }
    // One option is chosen from the start, so value() begins at 1 instead of 0.
    button(1)->setChecked(true);
}

QRadioButton* Optgrp::button(int n) const {
    return findChild<QRadioButton*>(QStringLiteral("Option%1").arg(n), Qt::FindDirectChildrenOnly);
}

int Optgrp::value() const {
    // The value is the button's position in the child list, not the number in its object name; 0
    // means none is checked.
    const QList<QRadioButton*> buttons = findChildren<QRadioButton*>(Qt::FindDirectChildrenOnly);
    for (int i = 0; i < buttons.size(); ++i)
        if (buttons.at(i)->isChecked()) return i + 1;
    return 0;
}

void Optgrp::setValue(int n) {
    const QList<QRadioButton*> buttons = findChildren<QRadioButton*>(Qt::FindDirectChildrenOnly);
    // A number out of range leaves the choice as it was. Radio buttons of one parent exclude each
    // other by default, so checking one clears the rest.
    if (n >= 1 && n <= buttons.size()) buttons.at(n - 1)->setChecked(true);
}

Pgfrm::Pgfrm(QWidget* parent) : QTabWidget(parent) {
    for (int n = 1; n <= 2; ++n) {
        // Created without a parent because addTab hands the page over to the tab widget.
        auto* page = new QWidget;
        page->setObjectName(QStringLiteral("Page%1").arg(n));
        addTab(page, QStringLiteral("Page%1").arg(n));
    }
}

}  // namespace zelvar::knih
