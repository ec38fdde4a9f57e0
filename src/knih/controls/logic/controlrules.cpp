/*
 * Answers the input controls' shared questions as functions without state: the caller gathers the
 * facts and gets back a decision, a text or a geometry to apply.
 */
#include "knih/controls/logic/controlrules.h"

#include <cmath>

namespace zelvar::knih {

bool isConfirmingKey(ControlKey key) {
    return key == ControlKey::Tab || key == ControlKey::Enter || key == ControlKey::Down;
}

F2Action f2Action(const F2Context& c) {
    // The order of the tests is the precedence: a picker button wins even when a member has the
    // name and the value is a date.
    if (c.hasPickerButton) return F2Action::ClickPickerButton;
    if (c.hasNamedMember) return F2Action::ClickNamedMember;
    if (c.datePickerAllowed && c.valueIsDate) return F2Action::OpenDatePicker;
    return F2Action::Nothing;
}

QString f2PickerButtonName(const QString& controlName) {
    return QStringLiteral("Cmd") + controlName.mid(3);
}

QString f2MemberName(const QString& controlName) { return controlName.mid(3); }

bool selectOnEntry(const MainWindowProps& mainWindow) {
    return mainWindow.exists && mainWindow.p_selectonentry;
}

bool boxChanged(const Value& gotValue, const Value& value, bool selectCalendar) {
    return selectCalendar || gotValue != value;
}

QString numberDisplayText(const Decimal& number, int places) {
    if (places >= 0) return number.format(places, false);
    return number.toString().replace(u'.', u',');
}

int sloupecWidth(double percent, int frameWidth) {
    if (percent <= 0) return 0;
    // At 50.5 percent a frame 106 wide gives 50.5 * 100 / 100 = 50.5, cut to 50 pixels.
    return static_cast<int>(std::trunc(percent * (frameWidth - 6) / 100.0));
}

SloupecPlace sloupecPlace(int windowWidth, int windowHeight, int width, int height,
                          std::optional<int> top) {
    SloupecPlace p;
    p.left = (windowWidth - width) / 2;
    // The optional is tested for presence, so a requested top of 0 is honoured.
    p.top = top ? *top : (windowHeight - height) / 2;
    return p;
}

}  // namespace zelvar::knih
