/*
 * Keeps the box's value as its text plus a type: setValue() picks the type and writes the text,
 * and value() parses the text back whenever it is asked. The validator reads the same type, mask
 * and format on each edit, so one setValue() switches the typing rules as well. Key presses are
 * caught in event() to move the focus or run the F2 rule. Entering stores the value for changed()
 * to compare with, and leaving tidies an unbound number before lostFocus goes out.
 */
#include "knih/controls/txtbox.h"

#include <QContextMenuEvent>
#include <QFocusEvent>
#include <QKeyEvent>
#include <QTimer>
#include <QValidator>

#include "knih/controls/controlhooks.h"
#include "knih/controls/logic/inputmask.h"

namespace zelvar::knih {

namespace {

// What a box of each type takes while being typed.
class BoxValidator : public QValidator {
public:
    // The box is the validator's parent and so deletes it, which keeps box_ valid for the
    // validator's whole life.
    explicit BoxValidator(Txtbox* box) : QValidator(box), box_(box) {}

    State validate(QString& input, int& pos) const override {
        switch (box_->valueType()) {
            case ValueType::Number: {
                // Text that does not fit is refused as it is typed. An empty text or a lone "-" is
                // only Intermediate: it may stand on the way to "-5" but is not a finished number.
                if (!numberTextFits(input, numberMask(box_->maskText()))) return Invalid;
                const QString t = input.trimmed();
                return t.isEmpty() || t == QLatin1String("-") ? Intermediate : Acceptable;
            }
            case ValueType::Date: {
                QString typed = input;
                if (!box_->maskText().isEmpty()) {
                    const std::optional<QString> kept = applyTextMask(box_->maskText(), input);
                    if (!kept) return Invalid;
                    typed = *kept;
                }
                if (!dateTextFits(typed)) return Invalid;
                // Moves the caret by the change in length: if the mask makes the text one
                // character longer, a caret at 2 goes to 3 and typing continues behind the
                // addition.
                pos += static_cast<int>(typed.size() - input.size());
                input = typed;
                return Acceptable;
            }
            default:
                break;
        }
        // Upper-casing comes before the mask, so the mask tests the letters that will really be
        // kept.
        if (box_->format().contains(u'!')) input = input.toUpper();
        if (box_->maskText().isEmpty()) return Acceptable;
        const std::optional<QString> kept = applyTextMask(box_->maskText(), input);
        if (!kept) return Invalid;
        pos += static_cast<int>(kept->size() - input.size());
        input = *kept;
        return Acceptable;
    }

private:
    Txtbox* box_;
};

// QLineEdit's own default length.
constexpr int kNoLimit = 32767;

QString typeLetter(ValueType t) {
    switch (t) {
        case ValueType::Number:
            return QStringLiteral("N");
        case ValueType::Date:
            return QStringLiteral("D");
        default:
            return QStringLiteral("C");
    }
}

}  // namespace

Txtbox::Txtbox(QWidget* parent) : QLineEdit(parent) {
    setValidator(new BoxValidator(this));
    setProperty("valueType", typeLetter(type_));
}

// Returns -1 when the mask is not a numeric one, which is distinct from a mask with 0 decimals.
int Txtbox::places() const {
    if (const auto m = numberMask(mask_)) return m->decimals;
    return -1;
}

// Text that cannot be parsed falls back to 0 or the empty date: in a date box "31.02.2024" reads
// as empty, not as an error.
Value Txtbox::value() const {
    switch (type_) {
        case ValueType::Number:
            return Decimal::parse(text()).value_or(Decimal());
        case ValueType::Date:
            return Date::parse(text()).value_or(Date());
        default:
            return text();
    }
}

// A date with time loses its time: 15 January 2024 10:30 becomes the date alone. The type and
// length limit are set before the text, because a limit left from a masked text box would cut a
// longer number or date.
void Txtbox::setValue(const Value& given) {
    const Value v = typeOf(given) == ValueType::DateTime
                        ? Value{Date(std::get<QDateTime>(given).date())}
                        : given;
    switch (typeOf(v)) {
        case ValueType::Number:
        case ValueType::Date:
            type_ = typeOf(v);
            break;
        default:
            type_ = ValueType::Text;
            break;
    }
    setProperty("valueType", typeLetter(type_));
    applyMaskLength();
    showValue(v);
}

void Txtbox::showValue(const Value& v) {
    switch (typeOf(v)) {
        case ValueType::Number: {
            const Decimal n = numberOf(v);
            // With "Z" a zero becomes blank text, which value() still reads back as 0.
            setText(format_.contains(u'Z') && n.isZero() ? QString()
                                                         : numberDisplayText(n, places()));
            return;
        }
        case ValueType::Date:
            setText(dateOf(v).toText());
            return;
        default:
            setText(textOf(v));
            return;
    }
}

void Txtbox::setMaskText(const QString& mask) {
    mask_ = mask;
    // The limit is lifted here because applyMaskLength() leaves an unmasked box alone, which also
    // lets a length set from outside survive setValue().
    if (mask.isEmpty()) setMaxLength(kNoLimit);
    applyMaskLength();
}

void Txtbox::applyMaskLength() {
    if (mask_.isEmpty()) return;
    setMaxLength(type_ == ValueType::Text ? static_cast<int>(mask_.size()) : kNoLimit);
}

// Stored in upper case so that the tests for 'K' and 'Z' also match codes given in lower case.
void Txtbox::setFormat(const QString& format) { format_ = format.toUpper(); }

void Txtbox::setPassword(bool on) {
    setEchoMode(on ? QLineEdit::Password : QLineEdit::Normal);
    // The style's own password character may be a bullet; the program shows asterisks.
    setStyleSheet(on ? QStringLiteral("lineedit-password-character: 42") : QString());
}

QString Txtbox::controlSource() const { return property("controlSource").toString(); }

bool Txtbox::changed() const { return boxChanged(p_gotvalue, value(), p_selectcalendar); }

// Keys are examined here and not in keyPressEvent() because QWidget::event() uses Tab for the
// focus change first, and the flags would miss it.
bool Txtbox::event(QEvent* e) {
    if (e->type() == QEvent::KeyPress) {
        auto* k = static_cast<QKeyEvent*>(e);
        if (!isModifierOnly(k)) {
            const ControlKey key = controlKeyOf(k);
            p_keyenter = isConfirmingKey(key);
            p_keytab = key == ControlKey::Tab;
            // Shift is not excluded, so Shift+Enter also moves on, while Ctrl or Alt combinations
            // go to the line edit. F2 is stricter and accepts no modifier.
            const bool plain = !(k->modifiers() & (Qt::ControlModifier | Qt::AltModifier));
            if (plain && (key == ControlKey::Enter || key == ControlKey::Down)) {
                focusNextChild();
                return true;
            }
            if (plain && key == ControlKey::Up) {
                focusPreviousChild();
                return true;
            }
            if (key == ControlKey::F2 && k->modifiers() == Qt::NoModifier) {
                onF2();
                return true;
            }
        }
    }
    return QLineEdit::event(e);
}

void Txtbox::onF2() {
    const bool isDate = type_ == ValueType::Date;
    if (runF2Rule(this, true, isDate) != F2Action::OpenDatePicker) return;
    // Cancelling the picker leaves the value and flag untouched. A chosen date sets the flag, so
    // changed() is true even if the same date was picked.
    if (const std::optional<Date> picked = pickDate(this, dateOf(value()))) {
        setValue(*picked);
        p_selectcalendar = true;
    }
}

void Txtbox::focusInEvent(QFocusEvent* e) {
    QLineEdit::focusInEvent(e);
    // When the tracker does not count this as an entry, the stored value stays, so changed() still
    // compares with the value from the real entry.
    if (!focus_.enter(e)) return;
    p_gotvalue = value();
    p_keyenter = false;
    if (selectOnEntryNow() || format_.contains(u'K')) {
        selectAll();
        // A click places the caret after this event; select again once it has.
        QTimer::singleShot(0, this, [this] {
            // The focus may have moved on before the timer fires.
            if (hasFocus()) selectAll();
        });
    } else if (hasSelectedText()) {
        // The toolkit selects a box entered by Tab; without the setting nothing is selected.
        deselect();
        setCursorPosition(0);
    }
}

void Txtbox::focusOutEvent(QFocusEvent* e) {
    QLineEdit::focusOutEvent(e);
    if (!focus_.leave(e)) return;
    // Rewritten before lostFocus is emitted, so that handlers find the number in its display form.
    if (type_ == ValueType::Number && controlSource().isEmpty()) showValue(value());
    Q_EMIT lostFocus();
}

void Txtbox::contextMenuEvent(QContextMenuEvent* e) {
    e->accept();
    editshortmenu(this, e->globalPos());
}

}  // namespace zelvar::knih
