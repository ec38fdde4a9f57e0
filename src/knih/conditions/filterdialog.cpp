/*
 * Turns filter dialog controls and their saved values into enabled states, heading lines and a
 * Condition. The dialog half works on live controls: filtrunselect resets the ticks and then runs
 * filtrrefresh, which lets a check box govern the controls sharing its key. The stored half reads
 * variables named pm_ plus a key and a digit: 0 switches a condition on, 1 and 2 hold a range, 9
 * negates it, and no digit holds a single value. filtrnadpis describes a fixed set of conditions
 * one by one, while filterCondition joins those the caller lists into one "and" group.
 */
#include "knih/conditions/filterdialog.h"

#include <QFileInfo>

#include "knih/core/text.h"

namespace zelvar::knih {

namespace {

// A check box's value: true / false, or 1 / 0.
bool ticked(const Value& v) {
    // A value that is neither logical nor a number counts as not ticked, so text in a switch
    // leaves the condition off.
    if (typeOf(v) == ValueType::Logical) return std::get<bool>(v);
    if (typeOf(v) == ValueType::Number) return !std::get<Decimal>(v).isZero();
    return false;
}

// The condition a control belongs to: its name without the three-letter prefix and without
// any 0 and 1 (ChbDatum0, TxtDatum1 and CmdDatum1 give Datum; TxtDatum2 gives Datum2).
QString keyOf(const QString& name) {
    // The digits go from anywhere in the name, not just its end, so a key must not contain 0 or 1
    // itself. A 9 stays: ChbDatum9 gives Datum9 and therefore does not act on TxtDatum1 or
    // TxtDatum2.
    QString key = name.mid(3);
    key.remove(u'0');
    key.remove(u'1');
    return key;
}

// Finds controls by name, ignoring letter case, in a list of pointers taken once at construction.
// It does not own the controls.
class Dialog {
public:
    explicit Dialog(SettingsContainer& container) : controls_(container.controls()) {}

    const std::vector<SettingsControl*>& controls() const { return controls_; }

    SettingsControl* find(const QString& name) const {
        for (SettingsControl* c : controls_)
            if (c->name().compare(name, Qt::CaseInsensitive) == 0) return c;
        return nullptr;
    }

    // Enables `name` (when the dialog has it) exactly when `on`.
    bool enable(const QString& name, bool on) const {
        SettingsControl* c = find(name);
        if (c) c->setEnabled(on);
        // Tells whether the control exists, not whether it is now enabled; refreshControl relies
        // on this to try one naming scheme after another.
        return c != nullptr;
    }

private:
    std::vector<SettingsControl*> controls_;
};

// Rule 2 for one control: the first that applies.
void refreshControl(const Dialog& dialog, SettingsControl& c) {
    const QString key = keyOf(c.name());
    const bool endsInOne = c.name().endsWith(u'1');
    auto copyIntoEmptyTo = [&](const QString& toName) {
        SettingsControl* to = dialog.find(toName);
        // Only an empty to-value is filled, so one already entered survives a later change of the
        // from-value.
        if (!to || !isEmptyValue(to->value())) return false;
        to->setValue(c.value());
        return true;
    };
    switch (c.controlClass()) {
        case ControlClass::txtbox:
            if (endsInOne) copyIntoEmptyTo(QStringLiteral("Txt") + key + u'2');
            return;
        case ControlClass::spin:
            if (endsInOne) copyIntoEmptyTo(QStringLiteral("Spi") + key + u'2');
            return;
        case ControlClass::chbox:
            break;
        default:
            return;
    }
    // A disabled check box counts as off even when it is ticked.
    const bool on = c.isEnabled() && ticked(c.value());
    // The first value control found decides the layout. With no TxtDatum but a TxtDatum1, the Txt
    // and Cmd controls ending in 1 and 2 follow the tick, and no spinner, combo box or Edt control
    // is looked at.
    if (dialog.find(QStringLiteral("Txt") + key)) {
        dialog.enable(QStringLiteral("Txt") + key, on);
        dialog.enable(QStringLiteral("Cmd") + key, on);
    } else if (dialog.find(QStringLiteral("Txt") + key + u'1')) {
        dialog.enable(QStringLiteral("Txt") + key + u'1', on);
        dialog.enable(QStringLiteral("Cmd") + key + u'1', on);
        if (dialog.enable(QStringLiteral("Txt") + key + u'2', on))
            dialog.enable(QStringLiteral("Cmd") + key + u'2', on);
    } else if (dialog.enable(QStringLiteral("Spi") + key + u'1', on)) {
        dialog.enable(QStringLiteral("Spi") + key + u'2', on);
    } else if (!dialog.enable(QStringLiteral("Cob") + key, on) &&
               !dialog.enable(QStringLiteral("Edt") + key, on)) {
        dialog.enable(QStringLiteral("Spi") + key, on);
    }
}

// A name that is missing or holds an array gives a default Value, which ticked reads as off.
Value stored(const VariableSet& vars, const QString& name) {
    const Variable* v = vars.find(name);
    if (!v || isArray(*v)) return {};
    return std::get<Value>(*v);
}

struct Heading {
    const char* key;
    const char* label;
    bool range;
};
// The conditions of the report heading, in its order.
constexpr Heading kHeadings[] = {
    {"Datum", "Datum", true},        {"Text", "Text", false},      {"Adresa", "Adresa", false},
    {"Prodejce", "Prodejce", false}, {"Sklad", "Sklad", true},     {"Stredisko", "Středisko", true},
    {"Zakazka", "Zakázka", true},    {"Cinnost", "Činnost", true},
};

}  // namespace

void filtrrefresh(SettingsContainer& container, const QString& control) {
    const Dialog dialog(container);
    // Controls are handled in the container's order, so a check box disabled by an earlier step
    // already counts as off when its turn comes.
    for (SettingsControl* c : dialog.controls()) {
        if (control.isEmpty() || c->name().compare(control, Qt::CaseInsensitive) == 0)
            refreshControl(dialog, *c);
        // This runs whatever `control` names. ChbDatum0 sets ChbDatum9; for ChbDatum9 itself the
        // name built is ChbDatum99, and a control the dialog lacks is skipped.
        if (c->controlClass() == ControlClass::chbox)
            dialog.enable(QStringLiteral("Chb") + keyOf(c->name()) + u'9',
                          c->isEnabled() && ticked(c->value()));
    }
}

void filtrunselect(SettingsContainer& container) {
    for (SettingsControl* c : container.controls()) {
        if (c->controlClass() == ControlClass::chbox) {
            // Keeps the kind of value the box holds: a numeric box gets 0, any other gets false.
            // Negation boxes are cleared too.
            c->setValue(typeOf(c->value()) == ValueType::Number ? Value{Decimal(0)} : Value{false});
        } else if (c->controlClass() == ControlClass::cobox && c->left() < 20) {
            c->selectFirstEntry();
        }
    }
    // Must come after the loop, because it reads the new ticks to disable the value controls of
    // the cleared conditions.
    filtrrefresh(container);
}

QString filtrnadpis(const WindowSettings& list, const QString& filtrCaption, const QString& name) {
    if (!filtrCaption.contains(u'+')) return {};
    const QString file = name.isEmpty() ? list.windowName().toLower() + u'f' : name;
    const QString path = list.memstanice(file);
    if (!QFileInfo::exists(path)) return {};
    VariableSet vars;
    vars.read(path);

    QString out;
    for (const Heading& h : kHeadings) {
        const QString key = QLatin1String(h.key);
        const QString pm = QStringLiteral("pm_") + key;
        const Value on = stored(vars, pm + u'0');
        // The date condition counts only with a logical switch.
        const bool isOn = key == QLatin1String("Datum")
                              ? typeOf(on) == ValueType::Logical && std::get<bool>(on)
                              : ticked(on);
        if (!isOn) continue;
        // The key stands in for a column name, since this condition is only described and not run
        // against rows; the label is what the reader sees.
        const Condition c =
            (h.range ? Condition::range(key, stored(vars, pm + u'1'), stored(vars, pm + u'2'))
                     : Condition::contains(key, textOf(stored(vars, pm))))
                .labelled(QString::fromUtf8(h.label))
                .negated(ticked(stored(vars, pm + u'9')));
        const QString line = describe(c);
        if (!line.isEmpty()) out += line + u'\n';
    }
    return out;
}

Condition filterCondition(const VariableSet& vars, const std::vector<FilterField>& fields) {
    // Starts as "no condition", so when nothing is ticked the result admits every row.
    Condition out;
    for (const FilterField& f : fields) {
        const QString pm = QStringLiteral("pm_") + f.key;
        if (!ticked(stored(vars, pm + u'0'))) continue;
        const Value single = stored(vars, pm);
        Condition c;
        switch (f.op) {
            case ConditionOp::Range:
                c = Condition::range(f.field, stored(vars, pm + u'1'), stored(vars, pm + u'2'));
                break;
            case ConditionOp::Equals:
                c = Condition::equals(f.field, single);
                break;
            case ConditionOp::Prefix:
                c = Condition::prefix(f.field, textOf(single));
                break;
            case ConditionOp::Contains:
                c = Condition::contains(f.field, textOf(single));
                break;
            case ConditionOp::Wildcard:
                c = Condition::wildcard(f.field, textOf(single));
                break;
            case ConditionOp::Empty:
                c = Condition::empty(f.field);
                break;
            case ConditionOp::NotEmpty:
                c = Condition::notEmpty(f.field);
                break;
            default:
                // Groups and inSelect have no form in the dialog's variables; this moves on to the
                // next field, so such an entry adds nothing even when ticked.
                continue;
        }
        // The negation belongs to the single item, not to the whole group: with pm_Text9 ticked,
        // only the Text condition is turned around.
        out &= c.labelled(f.label.isEmpty() ? f.key : f.label)
                   .negated(ticked(stored(vars, pm + u'9')));
    }
    return out;
}

}  // namespace zelvar::knih
