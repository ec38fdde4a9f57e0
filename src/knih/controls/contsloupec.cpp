/*
 * Builds the frame, bar and label once and hides them, leaving the placing to delka, which reads
 * the window's size when the widget is first shown. While it stays shown, further delka calls
 * change just the bar's width. Hiding it makes the next delka place it again.
 */
#include "knih/controls/contsloupec.h"

#include "knih/controls/logic/controlrules.h"
#include "knih/controls/qvrtext.h"

namespace zelvar::knih {

namespace {
constexpr int kWidth = 306;
constexpr int kLabelHeight = 18;
constexpr int kFrameHeight = 24;
constexpr int kInset = 3;  // the bar stands inside the frame, 6 narrower in all
}  // namespace

Contsloupec::Contsloupec(QWidget* window, std::optional<int> top) : QWidget(window) {
    resize(kWidth, kLabelHeight + kFrameHeight + 2);
    LblSloupec = new QLabel(QStringLiteral("Popis"), this);
    LblSloupec->setObjectName(QStringLiteral("LblSloupec"));
    LblSloupec->setAlignment(Qt::AlignCenter);
    LblSloupec->setGeometry(0, 0, kWidth, kLabelHeight);
    ramek = new Txtbox(this);
    ramek->setObjectName(QStringLiteral("ramek"));
    ramek->setReadOnly(true);
    ramek->setEnabled(false);
    ramek->setGeometry(0, kLabelHeight + 2, kWidth, kFrameHeight);
    sloupec = new Shp(this);
    sloupec->setObjectName(QStringLiteral("sloupec"));
    sloupec->setSolidFill(QColor(0, 0, 160));
    // The bar starts with zero width and a height of 24 - 2 * 3 = 18.
    sloupec->setGeometry(kInset, kLabelHeight + 2 + kInset, 0, kFrameHeight - 2 * kInset);
    sloupec->raise();
    hide();
    Init(top);
}

void Contsloupec::Init(std::optional<int> top) { p_top = top; }

void Contsloupec::delka(double percent) {
    // isHidden reads the widget's own flag, so inside a window not yet shown the placing still
    // runs once.
    if (isHidden()) {
        if (QWidget* w = parentWidget()) {
            const SloupecPlace place =
                sloupecPlace(w->width(), w->height(), width(), height(), p_top);
            move(place.left, place.top);
        }
        show();
        raise();
    }
    sloupec->resize(sloupecWidth(percent, ramek->width()), sloupec->height());
}

}  // namespace zelvar::knih
