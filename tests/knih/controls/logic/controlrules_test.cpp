/*
 * Checks the decision rules behind the controls on plain values, with no widget and no event loop:
 * which keys confirm an entry, what F2 leads to, when text is selected on entry, what counts as a
 * change, how a number is written and where a bar stands. Each test passes its inputs straight to
 * the function and compares the answer, mostly row by row from a table. No state is shared, so
 * neither the tests nor the rows depend on their order.
 */
#include "knih/controls/logic/controlrules.h"

#include <gtest/gtest.h>

#include "../printers.h"

namespace zelvar::knih {
namespace {

TEST(ConfirmingKeyTest, TabEnterAndDownOnly) {
    struct Case {
        ControlKey key;
        bool confirms;
    } cases[] = {{ControlKey::Tab, true},      {ControlKey::Enter, true}, {ControlKey::Down, true},
                 {ControlKey::Backtab, false}, {ControlKey::Up, false},   {ControlKey::F2, false},
                 {ControlKey::Other, false}};
    for (const Case& c : cases) EXPECT_EQ(isConfirmingKey(c.key), c.confirms);
}

// The four flags are positional and ranked: the first beats all the others, the second beats the
// last two, and the date picker opens only when both of the last two are set.
TEST(F2RuleTest, PickerButtonFirstThenMemberThenDatePicker) {
    struct Case {
        F2Context context;
        F2Action action;
    } cases[] = {
        {{true, true, true, true}, F2Action::ClickPickerButton},
        {{true, false, false, false}, F2Action::ClickPickerButton},
        {{false, true, true, true}, F2Action::ClickNamedMember},
        {{false, false, true, true}, F2Action::OpenDatePicker},
        {{false, false, true, false}, F2Action::Nothing},  // a text box not holding a date
        {{false, false, false, true}, F2Action::Nothing},  // a spinner or edit box
    };
    for (const Case& c : cases) EXPECT_EQ(f2Action(c.context), c.action);
    // Sibling names are derived from the box's own name: TxtDatum swaps its three-letter prefix
    // for Cmd, and SpiRok just drops its prefix.
    EXPECT_EQ(f2PickerButtonName(QStringLiteral("TxtDatum")), QStringLiteral("CmdDatum"));
    EXPECT_EQ(f2MemberName(QStringLiteral("SpiRok")), QStringLiteral("Rok"));
}

TEST(SelectOnEntryTest, NeedsTheMainWindowAndItsSetting) {
    MainWindowProps main;
    main.p_selectonentry = true;
    EXPECT_FALSE(selectOnEntry(main));  // no main window
    main.exists = true;
    EXPECT_TRUE(selectOnEntry(main));
    main.p_selectonentry = false;
    EXPECT_FALSE(selectOnEntry(main));
}

TEST(BoxChangedTest, DifferentValueOrDateFromThePicker) {
    // Decimals compare by value, so 15 and 15.00 are no change although their texts differ.
    EXPECT_FALSE(boxChanged(Decimal(15), Decimal::fromString(QStringLiteral("15.00")), false));
    EXPECT_TRUE(boxChanged(QStringLiteral("a"), QStringLiteral("b"), false));
    // The last argument, a date taken from the picker, counts as a change even when both dates are
    // equal.
    EXPECT_TRUE(boxChanged(Date(2024, 1, 1), Date(2024, 1, 1), true));
    EXPECT_TRUE(boxChanged(Date(), QString(), false));  // another type is another value
}

TEST(NumberDisplayTest, DecimalCommaWithoutGrouping) {
    EXPECT_EQ(numberDisplayText(Decimal::fromString(QStringLiteral("1234.5"))),
              QStringLiteral("1234,5"));
    EXPECT_EQ(numberDisplayText(Decimal::fromString(QStringLiteral("1234.5")), 2),
              QStringLiteral("1234,50"));
    EXPECT_EQ(numberDisplayText(Decimal(-7), 0), QStringLiteral("-7"));
    EXPECT_EQ(numberDisplayText(Decimal(0)), QStringLiteral("0"));
}

TEST(SloupecTest, BarFillsTheFrameLessSix) {
    struct Case {
        double percent;
        int width;
    } cases[] = {{0, 0}, {-3, 0}, {100, 294}, {50, 147}, {33.3, 97}, {0.1, 0}};
    // The bar gets its share of 300 - 6 = 294, cut down to a whole pixel: 33.3 % gives 97.9, so
    // 97, and 0.1 % gives 0.29, so 0. A negative percentage gives 0.
    for (const Case& c : cases) EXPECT_EQ(sloupecWidth(c.percent, 300), c.width) << c.percent;
}

TEST(SloupecTest, CentredOrAtTheAskedTop) {
    const SloupecPlace centred = sloupecPlace(600, 400, 300, 40, std::nullopt);
    // (600 - 300) / 2 = 150 from the left and (400 - 40) / 2 = 180 from the top; a given top
    // replaces only the second.
    EXPECT_EQ(centred.left, 150);
    EXPECT_EQ(centred.top, 180);
    EXPECT_EQ(sloupecPlace(600, 400, 300, 40, 266).top, 266);
}

}  // namespace
}  // namespace zelvar::knih
