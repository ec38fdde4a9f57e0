// The code operations of the service object: strinkr, dejretez, noveporadovecislo, and the
// exact comparison that setexact switches.
#include <gtest/gtest.h>

#include "fixture.h"

namespace zelvar::testing {
namespace {

// Exercises the code operations with literal inputs: strinkr through a table of cases, dejretez on
// a list it shortens in place, noveporadovecislo over rows of a real table, and setexact by its
// effect on textEquals. In this table expected is either the resulting code or nullptr for a call
// that must fail. The exact setting is shared by the process, so the last test sets it before its
// checks and leaves it on at the end.
struct StrinkrCase {
    const char* text;
    bool decrement;
    int width;
    const char* expected;  // nullptr: overflow
};

class Strinkr : public ::testing::TestWithParam<StrinkrCase> {};

TEST_P(Strinkr, IncrementsTheNumberAtTheEndWithinItsRoom) {
    const StrinkrCase& c = GetParam();
    const auto r = Qvrappf::strinkr(QString::fromUtf8(c.text), c.decrement, c.width);
    // The error is checked by kind and by number, so a failure for some other reason does not pass
    // as an overflow.
    if (!c.expected) {
        ASSERT_FALSE(r) << r.value().toStdString();
        EXPECT_EQ(r.error().kind, ErrorKind::Overflow);
        EXPECT_EQ(r.error().number, 39);
        return;
    }
    ASSERT_TRUE(r) << r.error().message.toStdString();
    EXPECT_EQ(r.value(), QString::fromUtf8(c.expected));
}

// Width 0 means that the code has only the room of its own text, trailing blanks included: "A99 "
// has four places and becomes "A100", while "99" fails unless a width of 3 is given. Leading zeros
// are kept, so "A010" goes down to "A009". A text without digits starts at 1 if there is room, and
// "ABC  " keeps its length as "ABC1 ".
INSTANTIATE_TEST_SUITE_P(
    Codes, Strinkr,
    ::testing::Values(
        StrinkrCase{"FV0009", false, 0, "FV0010"}, StrinkrCase{"0000001", false, 0, "0000002"},
        StrinkrCase{"A010", true, 0, "A009"}, StrinkrCase{"A100", true, 0, "A099"},
        // room in trailing blanks or in the column's width
        StrinkrCase{"A99 ", false, 0, "A100"}, StrinkrCase{"99", false, 3, "100"},
        StrinkrCase{"ABC", false, 10, "ABC1"}, StrinkrCase{"ABC  ", false, 0, "ABC1 "},
        StrinkrCase{"FV9", false, 10, "FV10"},
        // the number part is the run of digits at the end only
        StrinkrCase{"2024/09", false, 0, "2024/10"},
        // no room, or nothing to take from: an error, never a cut or wrapped code
        StrinkrCase{"99", false, 0, nullptr}, StrinkrCase{"9999999", false, 0, nullptr},
        StrinkrCase{"ABC", false, 0, nullptr}, StrinkrCase{"A000", true, 0, nullptr},
        StrinkrCase{"ABC", true, 10, nullptr}));

TEST(Dejretez, TakesTheItemsOffTheListOneByOne) {
    QString list = QStringLiteral("1,2,3");
    // The item is returned and the list itself is changed, so repeating the same call walks
    // through it. The last item has no separator after it and leaves an empty list.
    EXPECT_EQ(Qvrappf::dejretez(list, QStringLiteral(",")), "1");
    EXPECT_EQ(list, "2,3");
    EXPECT_EQ(Qvrappf::dejretez(list, QStringLiteral(",")), "2");
    EXPECT_EQ(Qvrappf::dejretez(list, QStringLiteral(",")), "3");
    EXPECT_EQ(list, "");

    // Items lose trailing blanks; a separator of two characters is taken off whole.
    QString pairs = QStringLiteral("ab  ;;cd;;");
    EXPECT_EQ(Qvrappf::dejretez(pairs, QStringLiteral(";;")), "ab");
    EXPECT_EQ(pairs, "cd;;");
    EXPECT_EQ(Qvrappf::dejretez(pairs, QStringLiteral(";;")), "cd");
    EXPECT_EQ(pairs, "");
    // An exhausted list gives an empty item and no error, so a loop should test the list, not the
    // item, for its end.
    EXPECT_EQ(Qvrappf::dejretez(pairs, QStringLiteral(";;")), "");
}

class NovePoradoveCislo : public RecordsTest {};

TEST_F(NovePoradoveCislo, GivesTheFirstFreeIncrementAtOrAboveTheStart) {
    TestHost host;
    Qvrappf appf(host);
    host.open(QStringLiteral("stredisk"));
    // With no rows there is nothing to increment, and the start itself is returned.
    auto empty = appf.noveporadovecislo(QStringLiteral("stredisk"), QStringLiteral("cislo"), "1");
    ASSERT_TRUE(empty) << empty.error().message.toStdString();
    EXPECT_EQ(empty.value(), "1");

    rows(QStringLiteral("stredisk"), {{{"cislo", QStringLiteral("1")}},
                                      {{"cislo", QStringLiteral("2")}},
                                      {{"cislo", QStringLiteral("3")}},
                                      {{"cislo", QStringLiteral("5")}},
                                      {{"cislo", QStringLiteral("10")}},
                                      {{"cislo", QStringLiteral("11")}}});
    // The result is the increment of an existing code, so a free start is not returned. From 4,
    // the next code present is 5 and 6 is free, which gives 6. From 6, the code 10 leads to 11,
    // which is taken, and 11 leads to 12. An empty start looks from the lowest code and finds 4
    // after 3.
    const struct {
        const char* start;
        const char* expected;
    } cases[] = {{"1", "4"}, {"4", "6"}, {"6", "12"}, {"", "4"}};
    for (const auto& c : cases) {
        auto r = appf.noveporadovecislo(QStringLiteral("stredisk"), QStringLiteral("cislo"),
                                        QString::fromUtf8(c.start));
        ASSERT_TRUE(r) << r.error().message.toStdString();
        EXPECT_EQ(r.value(), QString::fromUtf8(c.expected)) << "start " << c.start;
    }
    // The helper cursor must be closed again, or it would stay open in the caller's data set.
    EXPECT_FALSE(host.set.isOpen(QStringLiteral("c_noveporadovecislo")));
    // A column the table does not have is answered with an error.
    EXPECT_FALSE(appf.noveporadovecislo(QStringLiteral("stredisk"), QStringLiteral("kod"), "1"));
}

TEST(SetExact, SwitchesTheComparisonAndPutsItBack) {
    // The smallest host that will do: setexact needs no window, so the other operations are empty.
    struct NoHost : QvrappfHost {
        DataSet& dataSet() override { return set; }
        QString selectedAlias() const override { return {}; }
        void select(const QString&) override {}
        QString caption() const override { return {}; }
        void setCaption(const QString&) override {}
        void closeWithOpener() override {}
        DataSet set;
    } host;
    Qvrappf appf(host);
    setExactComparison(true);
    EXPECT_FALSE(textEquals(QStringLiteral("FV0001"), QStringLiteral("FV")));
    // Trailing blanks are ignored even in the exact comparison.
    EXPECT_TRUE(textEquals(QStringLiteral("FV0001  "), QStringLiteral("FV0001")));

    appf.setexact(QStringLiteral("off"));
    // p_exact holds the setting before the switch, not the new one, and setexact() without an
    // argument puts it back.
    EXPECT_EQ(appf.p_exact, "ON");
    EXPECT_FALSE(exactComparison());
    // When not exact, the left text only has to begin with the right one. The order of the
    // arguments therefore matters, and an empty right side matches everything.
    EXPECT_TRUE(textEquals(QStringLiteral("FV0001"), QStringLiteral("FV")));
    EXPECT_TRUE(textEquals(QStringLiteral("FV"), QString()));
    EXPECT_FALSE(textEquals(QStringLiteral("FV"), QStringLiteral("FV0001")));
    appf.setexact();
    EXPECT_TRUE(exactComparison());

    // Only one level is kept: a second switch remembers the setting the first one made.
    appf.setexact(QStringLiteral("OFF"));
    appf.setexact(QStringLiteral("on"));
    // The second switch overwrote the remembered ON with OFF, so the restore below ends at OFF and
    // the first setting is lost.
    EXPECT_EQ(appf.p_exact, "OFF");
    appf.setexact();
    EXPECT_FALSE(exactComparison());

    // The shell's own setting, when it installs its hooks.
    bool shell = true;
    // With hooks installed the setting is read and written through them, so setexact changes the
    // shell's variable.
    setExactComparisonHooks([&] { return shell; }, [&](bool on) { shell = on; });
    appf.setexact(QStringLiteral("off"));
    EXPECT_FALSE(shell);
    EXPECT_EQ(appf.p_exact, "ON");
    appf.setexact();
    EXPECT_TRUE(shell);
    // The hooks refer to a local variable and must be removed before it goes out of scope.
    setExactComparisonHooks({}, {});
    setExactComparison(true);
}

}  // namespace
}  // namespace zelvar::testing
