// Rules the input controls share: which keys confirm a box, what F2 does, when a box selects
// its content on entry, when a window counts a box as changed, how a number is shown, and the
// geometry of the progress bar `contsloupec`.
#pragma once

#include <QString>
#include <optional>

#include "knih/core/appstate.h"
#include "knih/core/decimal.h"
#include "knih/core/value.h"

namespace zelvar::knih {

// The keys the controls tell apart; the widgets map the toolkit's keys onto these.
enum class ControlKey { Tab, Backtab, Enter, Down, Up, F2, Other };

// Tab, Enter and Down arrow confirm a box (`p_keyenter`); windows act on leaving a box only
// after one of them, never after a mouse click elsewhere.
bool isConfirmingKey(ControlKey key);

// What F2 does in a control named with a three-letter prefix ("TxtDatum"): click the picker
// button `Cmd` + name ("CmdDatum"), else click the member named like the rest ("Datum"), else
// open the date picker (text boxes holding a date only), else nothing.
enum class F2Action { ClickPickerButton, ClickNamedMember, OpenDatePicker, Nothing };

struct F2Context {
    bool hasPickerButton = false;    // the parent holds `Cmd` + name
    bool hasNamedMember = false;     // the parent holds the name alone
    bool datePickerAllowed = false;  // text boxes; spinners and edit boxes never open it
    bool valueIsDate = false;
};

F2Action f2Action(const F2Context& context);
// "CmdDatum" and "Datum" for "TxtDatum".
QString f2PickerButtonName(const QString& controlName);
QString f2MemberName(const QString& controlName);

// Select-on-entry is on when the main window exists and its setting `p_selectonentry` is on.
bool selectOnEntry(const MainWindowProps& mainWindow);

// A window counts a box as changed when its value differs from the one it had on getting the
// focus, or when a date was taken from the picker.
bool boxChanged(const Value& gotValue, const Value& value, bool selectCalendar);

// A number as a box shows it: decimal comma, no grouping; `places` decimals, or the number's
// own when negative.
QString numberDisplayText(const Decimal& number, int places = -1);

// The progress bar `contsloupec`: the bar's width for a percentage of the frame's inner width
// (frame width − 6), whole pixels, 0 for 0 or less.
int sloupecWidth(double percent, int frameWidth);
// Top-left corner of the bar in its window: centred horizontally, and vertically at `top`
// when one was asked for, else centred.
struct SloupecPlace {
    int left = 0;
    int top = 0;
};
SloupecPlace sloupecPlace(int windowWidth, int windowHeight, int width, int height,
                          std::optional<int> top);

}  // namespace zelvar::knih
