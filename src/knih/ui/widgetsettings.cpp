/*
 * Bridges Qt widgets and window properties to the typed values of the settings stores. A container
 * walks its widget tree once, when built, and wraps the widgets that controlClassOf accepts as
 * controls; the class kept with a control then steers how value reads the widget and setValue
 * writes it. The wrappers hold guarded pointers, so a control whose widget was destroyed answers
 * with an empty or zero value and ignores writes. Window properties take another path: a name is
 * looked up first among fixed members of the window, then among its Qt properties, with conversion
 * between QVariant and the stores' types.
 */
#include "knih/ui/widgetsettings.h"

#include <QAbstractButton>
#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QDoubleSpinBox>
#include <QGroupBox>
#include <QLineEdit>
#include <QMetaProperty>
#include <QPlainTextEdit>
#include <QRadioButton>
#include <QSpinBox>
#include <QTextEdit>

#include "knih/ui/fbase.h"

namespace zelvar::knih {

namespace {

const QString kPageFrame = QStringLiteral("Pgfrm1");

// Upper-cased, so "n" set on a widget works like "N"; a widget without the property gives an empty
// string and gets the default reading of its class.
QString valueType(const QWidget* w) { return w->property("valueType").toString().toUpper(); }

// Only direct children count, and their order in the child list sets the option numbers for both
// value and setValue.
QList<QRadioButton*> optionButtons(const QWidget* group) {
    return group->findChildren<QRadioButton*>(Qt::FindDirectChildrenOnly);
}

// Goes through fixed-point text to drop the binary remainder of the double: 0.1 + 0.2 with two
// decimals becomes "0.30", not 0.30000000000000004.
Decimal doubleToDecimal(double d, int decimals) {
    return Decimal::parse(QString::number(d, 'f', std::clamp(decimals, 0, 15))).value_or(Decimal());
}

// Text that does not parse and types not listed here count as 0, so callers get a number without
// testing for failure.
Decimal numberIn(const Value& v) {
    switch (typeOf(v)) {
        case ValueType::Number:
            return numberOf(v);
        case ValueType::Logical:
            return Decimal(logicalOf(v) ? 1 : 0);
        case ValueType::Text:
            return Decimal::parse(textOf(v)).value_or(Decimal());
        default:
            return Decimal();
    }
}

// Rounds before the conversion, so 2.6 picks entry 3 and not entry 2.
int wholeNumberIn(const Value& v) { return static_cast<int>(numberIn(v).round(0).toInt64()); }

}  // namespace

std::optional<ControlClass> controlClassOf(const QWidget* w) {
    if (!w || w->objectName().isEmpty() || w->objectName().startsWith(QLatin1String("qt_")))
        return std::nullopt;
    // Tested before QAbstractButton, from which QCheckBox derives; otherwise a check box would end
    // as other and have no value.
    if (qobject_cast<const QCheckBox*>(w)) return ControlClass::chbox;
    if (qobject_cast<const QLineEdit*>(w) || qobject_cast<const QDateEdit*>(w))
        return ControlClass::txtbox;
    if (qobject_cast<const QPlainTextEdit*>(w) || qobject_cast<const QTextEdit*>(w))
        return ControlClass::edtbox;
    if (qobject_cast<const QComboBox*>(w)) return ControlClass::cobox;
    if (qobject_cast<const QSpinBox*>(w) || qobject_cast<const QDoubleSpinBox*>(w))
        return ControlClass::spin;
    // Must come before the plain-container test: a QGroupBox named OptDruh would otherwise count
    // as mere grouping, and collect would go into it and take its named buttons singly. An Opt box
    // without direct radio buttons goes on to the tests below.
    if (w->objectName().startsWith(QLatin1String("Opt")) && !optionButtons(w).isEmpty())
        return ControlClass::optgrp;
    if (qobject_cast<const QAbstractButton*>(w)) return ControlClass::other;
    if (qobject_cast<const QTabWidget*>(w)) return std::nullopt;
    // A named plain container (QWidget, QFrame, QGroupBox) only groups controls.
    const QMetaObject* mo = w->metaObject();
    // Compares the exact class, because a cast would also match subclasses: QLabel derives from
    // QFrame, yet a named label has to end as other, not as a container.
    if (mo == &QWidget::staticMetaObject || mo == &QFrame::staticMetaObject ||
        mo == &QGroupBox::staticMetaObject)
        return std::nullopt;
    return ControlClass::other;
}

QString WidgetControl::name() const { return widget_ ? widget_->objectName() : QString(); }

QString WidgetControl::tag() const {
    return widget_ ? widget_->property("tag").toString() : QString();
}

QString WidgetControl::controlSource() const {
    return widget_ ? widget_->property("controlSource").toString() : QString();
}

// The static casts rely on class_ matching the widget, which holds when the class comes from
// controlClassOf, as in collect.
Value WidgetControl::value() const {
    QWidget* w = widget_;
    if (!w) return {};
    switch (class_) {
        case ControlClass::chbox: {
            const bool on = static_cast<QAbstractButton*>(w)->isChecked();
            if (valueType(w) == QLatin1String("L")) return on;
            return Decimal(on ? 1 : 0);
        }
        case ControlClass::txtbox: {
            // A QDateEdit is also classed as txtbox but is no QLineEdit, so it must be told apart
            // before the cast below.
            if (auto* d = qobject_cast<QDateEdit*>(w)) return Date(d->date());
            const QString text = static_cast<QLineEdit*>(w)->text();
            // Text that does not parse comes back as a default Decimal here and as a default Date
            // in the next case.
            if (valueType(w) == QLatin1String("N")) return Decimal::parse(text).value_or(Decimal());
            if (valueType(w) == QLatin1String("D")) return Date::parse(text).value_or(Date());
            return text;
        }
        case ControlClass::edtbox:
            if (auto* p = qobject_cast<QPlainTextEdit*>(w)) return p->toPlainText();
            return static_cast<QTextEdit*>(w)->toPlainText();
        case ControlClass::cobox: {
            auto* c = static_cast<QComboBox*>(w);
            if (c->isEditable() || valueType(w) == QLatin1String("C")) return c->currentText();
            // Qt counts entries from 0, the settings from 1: the third entry has index 2 and gives
            // 3, and no selection, index -1, gives 0.
            return Decimal(c->currentIndex() + 1);
        }
        case ControlClass::spin:
            if (auto* s = qobject_cast<QSpinBox*>(w)) return Decimal(s->value());
            {
                auto* d = static_cast<QDoubleSpinBox*>(w);
                return doubleToDecimal(d->value(), d->decimals());
            }
        case ControlClass::optgrp: {
            const QList<QRadioButton*> buttons = optionButtons(w);
            for (int i = 0; i < buttons.size(); ++i)
                if (buttons.at(i)->isChecked()) return Decimal(i + 1);
            // 0 means that no button is checked; setValue treats it as out of range and changes
            // nothing.
            return Decimal(0);
        }
        case ControlClass::other:
            return {};
    }
    return {};
}

// A combo or option number outside 1 to the count leaves the present choice alone. The Qt setters
// used here can emit the widgets' change signals, so connected slots may run while settings are
// being loaded.
void WidgetControl::setValue(const Value& v) {
    QWidget* w = widget_;
    if (!w) return;
    switch (class_) {
        case ControlClass::chbox:
            // Other types go through numberIn, so 1 checks the box, while 0 and unreadable text
            // clear it.
            static_cast<QAbstractButton*>(w)->setChecked(
                typeOf(v) == ValueType::Logical ? logicalOf(v) : !numberIn(v).isZero());
            return;
        case ControlClass::txtbox:
            if (auto* d = qobject_cast<QDateEdit*>(w)) {
                // An empty date or a value of another type is skipped, and the editor keeps the
                // date it shows.
                if (typeOf(v) == ValueType::Date && !dateOf(v).isEmpty())
                    d->setDate(dateOf(v).qdate());
                return;
            }
            switch (typeOf(v)) {
                case ValueType::Number:
                    // The field shows a decimal comma: 12.5 is written as "12,5".
                    static_cast<QLineEdit*>(w)->setText(
                        numberOf(v).toString().replace(QLatin1Char('.'), QLatin1Char(',')));
                    return;
                case ValueType::Date:
                    static_cast<QLineEdit*>(w)->setText(dateOf(v).toText());
                    return;
                default:
                    static_cast<QLineEdit*>(w)->setText(textOf(v));
                    return;
            }
        case ControlClass::edtbox:
            if (auto* p = qobject_cast<QPlainTextEdit*>(w))
                p->setPlainText(textOf(v));
            else
                static_cast<QTextEdit*>(w)->setPlainText(textOf(v));
            return;
        case ControlClass::cobox: {
            auto* c = static_cast<QComboBox*>(w);
            if (typeOf(v) == ValueType::Text) {
                // findText by default matches the whole entry including letter case and gives -1
                // when none fits. Such text goes into the edit line of an editable combo, while a
                // fixed list keeps its selection.
                const int i = c->findText(textOf(v));
                if (i >= 0)
                    c->setCurrentIndex(i);
                else if (c->isEditable())
                    c->setEditText(textOf(v));
                return;
            }
            const int n = wholeNumberIn(v);
            if (n >= 1 && n <= c->count()) c->setCurrentIndex(n - 1);
            return;
        }
        case ControlClass::spin:
            // Qt holds the number to the box's range: 150 in a box that ends at 100 shows 100.
            if (auto* s = qobject_cast<QSpinBox*>(w))
                s->setValue(wholeNumberIn(v));
            else
                static_cast<QDoubleSpinBox*>(w)->setValue(numberIn(v).toDouble());
            return;
        case ControlClass::optgrp: {
            const QList<QRadioButton*> buttons = optionButtons(w);
            const int n = wholeNumberIn(v);
            // Radio buttons with the same parent are exclusive by default in Qt, so checking one
            // clears the others. With three buttons, 2 checks the one at index 1, and 0 or 4 does
            // nothing.
            if (n >= 1 && n <= buttons.size()) buttons.at(n - 1)->setChecked(true);
            return;
        }
        case ControlClass::other:
            return;
    }
}

int WidgetControl::searchKind() const { return widget_ ? widget_->property("p_value").toInt() : 0; }

void WidgetControl::setSearchKind(int kind) {
    if (widget_) widget_->setProperty("p_value", kind);
}

// Looks only at the chain below the window: a disabled window does not count, but a disabled group
// box or page in between does.
bool WidgetControl::isEnabled() const { return widget_ && widget_->isEnabledTo(widget_->window()); }

void WidgetControl::setEnabled(bool enabled) {
    if (widget_) widget_->setEnabled(enabled);
}

int WidgetControl::left() const {
    if (!widget_) return 0;
    // Adds up the offsets of nested parents, so controls in different boxes can be compared: x 10
    // inside a box at x 200 of the window gives 210.
    return widget_->mapTo(widget_->window(), QPoint(0, 0)).x();
}

void WidgetControl::selectFirstEntry() {
    auto* c = qobject_cast<QComboBox*>(widget_.data());
    // An empty combo has no index 0 to choose, and the cast gives null for any other widget.
    if (!c || c->count() == 0) return;
    c->setCurrentIndex(0);
    c->update();
}

QTabWidget* pageFrameOf(QWidget* window) {
    if (!window) return nullptr;
    return window->findChild<QTabWidget*>(kPageFrame);
}

// The tree is read only here, so widgets added later are not seen until a new container is built.
// Just a top-level widget looks for the page frame; a page ends up with controls alone.
WidgetContainer::WidgetContainer(QWidget* widget) : widget_(widget) {
    if (!widget) return;
    if (auto* frame = qobject_cast<QTabWidget*>(widget)) {
        // A page frame holds no controls of its own, only its pages.
        for (int i = 0; i < frame->count(); ++i)
            pages_.push_back(std::make_unique<WidgetContainer>(frame->widget(i)));
        return;
    }
    collect(widget);
    if (widget->isWindow()) {
        if (QTabWidget* frame = pageFrameOf(widget)) {
            for (int i = 0; i < frame->count(); ++i)
                pages_.push_back(std::make_unique<WidgetContainer>(frame->widget(i)));
        }
    }
}

void WidgetContainer::collect(QWidget* parent) {
    for (QWidget* child : parent->findChildren<QWidget*>(Qt::FindDirectChildrenOnly)) {
        // A dialog parented to this widget is among its children too, but its controls belong to
        // its own window.
        if (child->isWindow()) continue;
        // controlClassOf gives nullopt for a tab widget, so without this test the walk would go
        // into the pages and list their controls here as well.
        if (qobject_cast<QTabWidget*>(child)) continue;  // pages are containers of their own
        if (const std::optional<ControlClass> cls = controlClassOf(child)) {
            // The walk stops at a control, so the radio buttons of an option group do not turn up
            // as controls themselves.
            controls_.push_back(std::make_unique<WidgetControl>(child, *cls));
            continue;
        }
        // Unnamed or grouping widgets are transparent: their controls lie in this container.
        if (!child->objectName().startsWith(QLatin1String("qt_"))) collect(child);
    }
}

QString WidgetContainer::name() const { return widget_ ? widget_->objectName() : QString(); }

// The pointers stay owned by this container and are valid only as long as it lives.
std::vector<SettingsControl*> WidgetContainer::controls() const {
    std::vector<SettingsControl*> out;
    for (const auto& c : controls_) out.push_back(c.get());
    return out;
}

std::vector<SettingsContainer*> WidgetContainer::pages() const {
    std::vector<SettingsContainer*> out;
    for (const auto& p : pages_) out.push_back(p.get());
    return out;
}

SettingsContainer* WidgetContainer::containerFor(QWidget* w) {
    if (!w || w == widget_) return this;
    for (const auto& p : pages_)
        if (p->widget() == w) return p.get();
    // Each widget that is not a known page gets a new container here, which destroys the one
    // before; a pointer from an earlier call of this kind must not be used after it.
    extra_ = std::make_unique<WidgetContainer>(w);
    return extra_.get();
}

// --- Window properties ---

namespace {

// An invalid variant is an empty Value, while nullopt means that the type has no counterpart among
// the stores' types.
std::optional<Value> valueOfVariant(const QVariant& v) {
    if (!v.isValid()) return Value{};
    const QMetaType t = v.metaType();
    if (t == QMetaType::fromType<Value>()) return v.value<Value>();
    if (t == QMetaType::fromType<Decimal>()) return Value{v.value<Decimal>()};
    if (t == QMetaType::fromType<Date>()) return Value{v.value<Date>()};
    switch (t.id()) {
        case QMetaType::QString:
            return Value{v.toString()};
        case QMetaType::Bool:
            return Value{v.toBool()};
        case QMetaType::Int:
        case QMetaType::LongLong:
        case QMetaType::UInt:
            return Value{Decimal(static_cast<int64_t>(v.toLongLong()))};
        case QMetaType::Double:
            // Fifteen significant digits bring back the short decimal: 0.1 becomes "0.1", without
            // the binary tail.
            return Value{
                Decimal::parse(QString::number(v.toDouble(), 'g', 15)).value_or(Decimal())};
        case QMetaType::QDate:
            return Value{Date(v.toDate())};
        case QMetaType::QDateTime:
            return Value{v.toDateTime()};
        default:
            return std::nullopt;
    }
}

std::optional<Variable> variableOfVariant(const QVariant& v) {
    if (v.metaType() == QMetaType::fromType<Variable>()) return v.value<Variable>();
    if (v.metaType() == QMetaType::fromType<VariableArray>())
        return Variable{v.value<VariableArray>()};
    if (v.metaType().id() == QMetaType::QVariantList ||
        v.metaType().id() == QMetaType::QStringList) {
        std::vector<Value> elements;
        // An element of an unsupported type becomes an empty Value, so the later elements keep
        // their positions.
        for (const QVariant& e : v.toList())
            elements.push_back(valueOfVariant(e).value_or(Value{}));
        // An empty list has no array form here, and get reports it like a missing property.
        if (elements.empty()) return std::nullopt;
        return Variable{VariableArray::oneDimensional(std::move(elements))};
    }
    if (auto value = valueOfVariant(v)) return Variable{*value};
    return std::nullopt;
}

// The variant to store for `value` where the property held `like`.
QVariant variantFor(const Variable& var, const QVariant& like) {
    if (const auto* array = std::get_if<VariableArray>(&var)) return QVariant::fromValue(*array);
    const Value& v = std::get<Value>(var);
    // Keeps the type the property already holds, so an int property given the number 7 still holds
    // an int. When the types differ, or the property is new, the Value itself is stored, which
    // valueOfVariant can read back.
    switch (like.metaType().id()) {
        case QMetaType::QString:
            if (typeOf(v) == ValueType::Text) return textOf(v);
            break;
        case QMetaType::Bool:
            if (typeOf(v) == ValueType::Logical) return logicalOf(v);
            break;
        case QMetaType::Int:
            if (typeOf(v) == ValueType::Number) return static_cast<int>(numberOf(v).toInt64());
            break;
        case QMetaType::Double:
            if (typeOf(v) == ValueType::Number) return numberOf(v).toDouble();
            break;
        default:
            break;
    }
    return QVariant::fromValue(v);
}

// A declared or dynamic Qt property of the window by name in any case; empty when none.
QByteArray qtPropertyName(const QObject* o, const QString& name) {
    // Returns the property's own spelling, because Qt's property and setProperty are
    // case-sensitive. Declared properties win over dynamic ones whose names differ only in case.
    const QMetaObject* mo = o->metaObject();
    for (int i = 0; i < mo->propertyCount(); ++i) {
        const QString n = QString::fromLatin1(mo->property(i).name());
        if (n.compare(name, Qt::CaseInsensitive) == 0) return n.toLatin1();
    }
    for (const QByteArray& n : o->dynamicPropertyNames()) {
        if (QString::fromLatin1(n).compare(name, Qt::CaseInsensitive) == 0) return n;
    }
    return {};
}

}  // namespace

// The fixed members come first and so hide a Qt property of the same name. An int member is handed
// out as a Decimal, the number type of the stores.
std::optional<Variable> WindowProperties::get(const QString& name) const {
    const QString n = name.toLower();
    FBase* w = window_;
    if (n == QLatin1String("ftitle")) return Variable{Value{w->ftitle}};
    if (n == QLatin1String("ftable")) return Variable{Value{w->ftable}};
    if (n == QLatin1String("p_helpindex")) return Variable{Value{w->p_helpindex}};
    if (n == QLatin1String("p_useraccess")) return Variable{Value{w->p_useraccess}};
    if (n == QLatin1String("p_denikaccess")) return Variable{w->p_denikaccess};
    if (n == QLatin1String("p_dphzakladni")) return Variable{Value{w->p_dphzakladni}};
    if (n == QLatin1String("p_dphsnizena")) return Variable{Value{w->p_dphsnizena}};
    if (n == QLatin1String("p_dphsnizena2")) return Variable{Value{w->p_dphsnizena2}};
    if (n == QLatin1String("p_dphzpuszaokr")) return Variable{Value{Decimal(w->p_dphzpuszaokr)}};
    if (n == QLatin1String("p_sqlfiltrmem")) return Variable{Value{w->p_sqlfiltrmem}};
    if (n == QLatin1String("p_sqlfiltergrid")) return Variable{Value{w->p_sqlfiltergrid}};
    if (n == QLatin1String("p_sqlsuccessconnect")) return Variable{Value{w->p_sqlsuccessconnect}};
    const QByteArray qtName = qtPropertyName(w, name);
    if (qtName.isEmpty()) return std::nullopt;
    return variableOfVariant(w->property(qtName.constData()));
}

// A fixed member takes only a value of its own type; anything else is dropped without a report.
// Each branch returns even then, since falling through would create a dynamic property that get
// could never reach behind the member.
void WindowProperties::set(const QString& name, const Variable& var) {
    const QString n = name.toLower();
    FBase* w = window_;
    const Value* v = std::get_if<Value>(&var);
    const bool text = v && typeOf(*v) == ValueType::Text;
    const bool number = v && typeOf(*v) == ValueType::Number;
    const bool logical = v && typeOf(*v) == ValueType::Logical;
    if (n == QLatin1String("ftitle")) {
        if (text) w->ftitle = textOf(*v);
        return;
    }
    if (n == QLatin1String("ftable")) {
        if (text) w->ftable = textOf(*v);
        return;
    }
    if (n == QLatin1String("p_helpindex")) {
        if (text) w->p_helpindex = textOf(*v);
        return;
    }
    if (n == QLatin1String("p_useraccess")) {
        if (text) w->p_useraccess = textOf(*v);
        return;
    }
    if (n == QLatin1String("p_denikaccess")) {
        // Takes a single value of whatever type, but not an array.
        if (v) w->p_denikaccess = *v;
        return;
    }
    if (n == QLatin1String("p_dphzakladni")) {
        if (number) w->p_dphzakladni = numberOf(*v);
        return;
    }
    if (n == QLatin1String("p_dphsnizena")) {
        if (number) w->p_dphsnizena = numberOf(*v);
        return;
    }
    if (n == QLatin1String("p_dphsnizena2")) {
        if (number) w->p_dphsnizena2 = numberOf(*v);
        return;
    }
    if (n == QLatin1String("p_dphzpuszaokr")) {
        if (number) w->p_dphzpuszaokr = static_cast<int>(numberOf(*v).toInt64());
        return;
    }
    if (n == QLatin1String("p_sqlfiltrmem")) {
        if (text) w->p_sqlfiltrmem = textOf(*v);
        return;
    }
    if (n == QLatin1String("p_sqlfiltergrid")) {
        if (logical) w->p_sqlfiltergrid = logicalOf(*v);
        return;
    }
    if (n == QLatin1String("p_sqlsuccessconnect")) {
        if (logical) w->p_sqlsuccessconnect = logicalOf(*v);
        return;
    }
    QByteArray qtName = qtPropertyName(w, name);
    // An unknown name becomes a new dynamic property in the spelling given, and get then finds it
    // in any letter case.
    if (qtName.isEmpty()) qtName = name.toLatin1();
    w->setProperty(qtName.constData(), variantFor(var, w->property(qtName.constData())));
}

}  // namespace zelvar::knih
