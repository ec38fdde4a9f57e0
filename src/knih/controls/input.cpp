/*
 * Implements two small dialogs that ask for one value, a general box and a year spinner. Each sets
 * its result to false at opening, and confirming replaces it with the entered value before
 * closing, so any other way of closing leaves false. The general dialog is laid out in its
 * constructor for the default texts; init then measures how much the given label and mask change
 * the widths and shifts the rest by the difference.
 */
#include "knih/controls/input.h"

#include "knih/controls/logic/dialogrules.h"
#include "knih/controls/logic/inputmask.h"
#include "knih/controls/qvrtext.h"
#include "knih/core/appstate.h"

namespace zelvar::knih {

namespace {

constexpr int kMargin = 10;
constexpr int kGap = 6;
constexpr int kBoxTop = 18;
constexpr int kBoxHeight = 22;
constexpr int kButtonsTop = 58;
constexpr int kButtonWidth = 80;
constexpr int kButtonHeight = 26;

// The box takes 11 characters of text until a mask says otherwise; its width is that of an
// 11-character mask.
const QString kDefaultWidthMask(kTextBoxDefaultLength, u'X');

}  // namespace

Input::Input(QWidget* parent) : EditDialog(QStringLiteral("input"), parent) {
    setWindowTitle(kInputCaption);
    ftitle = kInputCaption;
    label_ = new QLabel(kInputCaption, this);
    label_->setObjectName(QStringLiteral("Lbl1"));
    box_ = new Txtbox(this);
    box_->setObjectName(QStringLiteral("TxtBox1"));
    cmdUlozit()->setText(QStringLiteral("&Dále"));

    const int labelWidth = label_->sizeHint().width();
    const int boxWidth = maskedBoxWidth(kDefaultWidthMask, 1.0);
    label_->setGeometry(kMargin, kBoxTop + 2, labelWidth, kBoxHeight - 4);
    box_->setGeometry(kMargin + labelWidth + kGap, kBoxTop, boxWidth, kBoxHeight);
    const int width = 2 * kMargin + labelWidth + kGap + boxWidth;
    cmdZpet()->setGeometry(width / 2 - kButtonWidth - kGap / 2, kButtonsTop, kButtonWidth,
                           kButtonHeight);
    cmdUlozit()->setGeometry(width / 2 + kGap / 2, kButtonsTop, kButtonWidth, kButtonHeight);
    resize(width, kButtonsTop + kButtonHeight + kMargin);

    // Leaving the box confirms only when p_keyenter is set; a loss of focus without it, such as a
    // click on Zpět, must not return the value.
    connect(box_, &Txtbox::lostFocus, this, [this] {
        if (box_->p_keyenter) confirm();
    });
}

bool Input::init(const WindowRequest& request) {
    // Arguments are optional from the right: an index past the end gives an empty Value.
    auto arg = [&request](int i) {
        return i < request.args.size() ? request.args.at(i).value : Value{};
    };
    setResult(false);
    // The initial value goes in first, because the box's type, asked for below, decides whether
    // the text limit applies.
    box_->setValue(inputInitialValue(arg(0)));
    const QString format = request.arg(1);
    const QString mask = request.arg(2);
    const QString label = request.arg(3);
    const QString caption = request.arg(4);
    if (!format.isEmpty()) box_->setFormat(format);

    int boxGrowth = 0;
    if (!mask.isEmpty()) {
        const double zoom = appState().zelvar.p_zvetsenizelvar;
        box_->setMaskText(mask);
        const int width = maskedBoxWidth(mask, zoom);
        // Growth is the difference from the width set in the constructor and is negative for a
        // mask narrower than the default.
        boxGrowth = width - box_->width();
        box_->resize(width, box_->height());
    } else if (box_->valueType() == ValueType::Text) {
        // The limit is for unmasked text; boxes of other types are left alone.
        box_->setMaxLength(kTextBoxDefaultLength);
    }
    int labelGrowth = 0;
    if (!label.isEmpty()) {
        label_->setText(label);
        const int width = label_->sizeHint().width();
        labelGrowth = width - label_->width();
        label_->resize(width, label_->height());
    }
    if (!caption.isEmpty()) {
        setWindowTitle(caption);
        ftitle = caption;
    }
    // Only a logical true hides the typing; another type in this place is ignored.
    if (typeOf(arg(5)) == ValueType::Logical && logicalOf(arg(5))) box_->setPassword(true);

    // Both growths are known only now, so the window, box and buttons move in one step; centring
    // must follow, as it depends on the final size.
    const InputGrowth g = inputGrowth(labelGrowth, boxGrowth);
    resize(width() + g.window, height());
    box_->move(box_->x() + g.box, box_->y());
    cmdZpet()->move(cmdZpet()->x() + g.buttons, cmdZpet()->y());
    cmdUlozit()->move(cmdUlozit()->x() + g.buttons, cmdUlozit()->y());
    centreWindow(this);
    box_->setFocus(Qt::OtherFocusReason);
    return true;
}

void Input::ulozit() { confirm(); }

void Input::confirm() {
    // The result must be set before close, which ends the dialog.
    p_value = box_->value();
    setResult(p_value);
    close();
}

Inputrok::Inputrok(QWidget* parent) : EditDialog(QStringLiteral("inputrok"), parent) {
    setWindowTitle(kInputCaption);
    ftitle = kInputCaption;
    auto* label = new QLabel(kInputrokLabel, this);
    label->setObjectName(QStringLiteral("Lbl1"));
    rok_ = new Spin(this);
    rok_->setObjectName(QStringLiteral("SpiRok"));
    rok_->setRange(0, 9999);
    cmdUlozit()->setText(QStringLiteral("&Dále"));

    const int labelWidth = label->sizeHint().width();
    const int spinWidth = maskedBoxWidth(QStringLiteral("9999"), 1.0) + 20;
    label->setGeometry(kMargin, kBoxTop + 2, labelWidth, kBoxHeight - 4);
    rok_->setGeometry(kMargin + labelWidth + kGap, kBoxTop, spinWidth, kBoxHeight);
    // A short label must not squeeze the buttons: the least width is 20 + 160 + 6 = 186, which
    // puts them at 10 and 96 and leaves a margin of 10 on the right.
    const int width = std::max(2 * kMargin + labelWidth + kGap + spinWidth,
                               2 * kMargin + 2 * kButtonWidth + kGap);
    cmdZpet()->setGeometry(width / 2 - kButtonWidth - kGap / 2, kButtonsTop, kButtonWidth,
                           kButtonHeight);
    cmdUlozit()->setGeometry(width / 2 + kGap / 2, kButtonsTop, kButtonWidth, kButtonHeight);
    setFixedSize(width, kButtonsTop + kButtonHeight + kMargin);
}

bool Inputrok::init(const WindowRequest& request) {
    setResult(false);
    // A missing, non-numeric or zero year leaves the spinner at its own starting value; other
    // numbers are rounded to a whole year, and the spinner's range bounds them.
    if (!request.args.isEmpty() && typeOf(request.args.first().value) == ValueType::Number) {
        const Decimal year = numberOf(request.args.first().value);
        if (!year.isZero()) rok_->setValue(static_cast<int>(year.round(0).toInt64()));
    }
    rok_->setFocus(Qt::OtherFocusReason);
    return true;
}

void Inputrok::ulozit() {
    // Turns text still being typed into the spinner's value, so that value() below returns what
    // the user sees.
    rok_->interpretText();
    p_value = Decimal(rok_->value());
    setResult(p_value);
    close();
}

}  // namespace zelvar::knih
