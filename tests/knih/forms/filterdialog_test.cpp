// A filter dialog's widgets under the filter helpers: a typed from-date fills an empty to-date,
// a check box enables its value controls and negation, clearing all conditions, and the list's
// filter heading read through its Filtr button and the dialog's settings file.
#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

#include "fakes.h"
#include "knih/forms/filterhelpers.h"
#include "knih/settings/variables.h"
#include "knih/ui/fbase.h"

namespace zelvar::testing {
namespace {

template <typename W>
W* control(QWidget* parent, const char* name, int left, int top) {
    // The object name is essential, since the filter helpers are given the window alone and have
    // to find its controls by name. The position matters too: the left edge tells which choosers
    // stand in the first column. The parent owns the widget.
    auto* w = new W(parent);
    w->setObjectName(QLatin1String(name));
    w->setGeometry(left, top, 120, 24);
    return w;
}

// The cash book's filter: a date range and a text, a kind chooser in the first column and a
// state chooser further right.
class CashBookFilter : public FBase {
public:
    CashBookFilter() : FBase(QStringLiteral("pepokladnaf")) {
        setWindowTitle(QStringLiteral("Filtr pokladní knihy"));
        resize(420, 200);
        ChbDatum0 = control<QCheckBox>(this, "ChbDatum0", 10, 10);
        TxtDatum1 = control<QLineEdit>(this, "TxtDatum1", 140, 10);
        TxtDatum2 = control<QLineEdit>(this, "TxtDatum2", 270, 10);
        // Marks both fields as dates for the helpers; a plain line edit doesn't tell what type of
        // value it holds.
        for (QLineEdit* e : {TxtDatum1, TxtDatum2}) e->setProperty("valueType", "D");
        CmdDatum1 = control<QPushButton>(this, "CmdDatum1", 140, 40);
        CmdDatum2 = control<QPushButton>(this, "CmdDatum2", 270, 40);
        // Names tie a condition together: ChbDatum0 switches it on, ChbDatum9 negates it, and the
        // fields and buttons between them carry the same word Datum. The text condition below has
        // no negation.
        ChbDatum9 = control<QCheckBox>(this, "ChbDatum9", 400, 10);
        ChbText0 = control<QCheckBox>(this, "ChbText0", 10, 70);
        TxtText = control<QLineEdit>(this, "TxtText", 140, 70);
        CmdText = control<QPushButton>(this, "CmdText", 270, 70);
        // The two choosers differ in their left edge, 10 and 200, and that alone decides whether
        // clearing the filter resets them.
        CobDruh = control<QComboBox>(this, "CobDruh", 10, 110);
        CobStav = control<QComboBox>(this, "CobStav", 200, 110);
        for (QComboBox* c : {CobDruh, CobStav})
            c->addItems(
                {QStringLiteral("Vše"), QStringLiteral("Příjmy"), QStringLiteral("Výdaje")});
        // Ticked before the refresh, so the date controls start enabled. The explicit refresh is
        // needed because the connection reacts to later changes only, and a new Qt widget is
        // enabled, which would leave the text controls on.
        ChbDatum0->setChecked(true);
        knih::connectFiltrRefresh(this);
        knih::filtrrefresh(this);
    }
    void filtrunselect() override { knih::filtrunselect(this); }

    QCheckBox* ChbDatum0;
    QLineEdit* TxtDatum1;
    QLineEdit* TxtDatum2;
    QPushButton* CmdDatum1;
    QPushButton* CmdDatum2;
    QCheckBox* ChbDatum9;
    QCheckBox* ChbText0;
    QLineEdit* TxtText;
    QPushButton* CmdText;
    QComboBox* CobDruh;
    QComboBox* CobStav;

    // ChbDatum0 is left out on purpose: it has to stay enabled while its condition is off, or it
    // could not be ticked again.
    std::vector<QWidget*> dateControls() const {
        return {TxtDatum1, TxtDatum2, CmdDatum1, CmdDatum2, ChbDatum9};
    }
};

class FilterDialogTest : public ::testing::Test {
protected:
    // The members are constructed before this body runs, so the fakes are already in place when
    // the application state is changed, and the state is ready before a test creates its window.
    FilterDialogTest() { appState().declared = true; }

    ScopedFakes fakes;
};

struct ToDateCase {
    const char* to;
    const char* expected;
};

class FilterToDateTest : public FilterDialogTest,
                         public ::testing::WithParamInterface<ToDateCase> {};

TEST_P(FilterToDateTest, AFromDateFillsOnlyAnEmptyToDate) {
    // The keyboard focus moves between widgets of an active window only, and the to-date is filled
    // when the from-date loses the focus. Hence the window is shown and the test waits for it to
    // become active.
    CashBookFilter w;
    w.show();
    w.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&w));
    // Set before the from-date is typed: an empty to-date takes over 15.01.2024, while 31.01.2024
    // must survive.
    w.TxtDatum2->setText(QLatin1String(GetParam().to));
    w.TxtDatum1->setFocus();
    // Typed key by key, as a user would; setText() would change the field without counting as an
    // edit by the user.
    QTest::keyClicks(w.TxtDatum1, QStringLiteral("15.01.2024"));
    w.TxtDatum2->setFocus();  // leaves the from-date
    EXPECT_EQ(w.TxtDatum2->text(), QLatin1String(GetParam().expected));
}

INSTANTIATE_TEST_SUITE_P(Cases, FilterToDateTest,
                         ::testing::Values(ToDateCase{"", "15.01.2024"},
                                           ToDateCase{"31.01.2024", "31.01.2024"}));

TEST_F(FilterDialogTest, TheCheckBoxEnablesItsValuesAndItsNegation) {
    CashBookFilter w;
    for (QWidget* c : w.dateControls())
        EXPECT_TRUE(c->isEnabled()) << c->objectName().toStdString();
    EXPECT_FALSE(w.TxtText->isEnabled());
    EXPECT_FALSE(w.CmdText->isEnabled());

    // click() toggles the box and emits its signals like the mouse does, so the connection made in
    // the constructor is tested and not a direct call of the refresh.
    w.ChbDatum0->click();  // unticked
    for (QWidget* c : w.dateControls())
        EXPECT_FALSE(c->isEnabled()) << c->objectName().toStdString();

    w.ChbText0->click();
    EXPECT_TRUE(w.TxtText->isEnabled());
    EXPECT_TRUE(w.CmdText->isEnabled());
    // Ticking the text condition must leave the date condition alone, which was switched off
    // above.
    EXPECT_FALSE(w.ChbDatum9->isEnabled());

    w.ChbDatum0->click();
    for (QWidget* c : w.dateControls())
        EXPECT_TRUE(c->isEnabled()) << c->objectName().toStdString();
}

TEST_F(FilterDialogTest, ClearingAllConditionsResetsOnlyTheFirstColumnsChoosers) {
    CashBookFilter w;
    // Together with ChbDatum0, ticked by the constructor, all three boxes are now on, and both
    // choosers stand away from their first entry, so each reset can be seen.
    w.ChbDatum9->setChecked(true);
    w.ChbText0->setChecked(true);
    w.CobDruh->setCurrentIndex(2);
    w.CobStav->setCurrentIndex(1);

    w.filtrunselect();

    for (QCheckBox* b : {w.ChbDatum0, w.ChbDatum9, w.ChbText0})
        EXPECT_FALSE(b->isChecked()) << b->objectName().toStdString();
    // CobDruh, at the left edge 10, goes back from 2 to its first entry. CobStav, at 200, keeps
    // the 1 chosen above.
    EXPECT_EQ(w.CobDruh->currentIndex(), 0);
    EXPECT_EQ(w.CobStav->currentIndex(), 1);
    // No box was clicked here, so clearing has to bring the enabling up to date as well.
    for (QWidget* c : w.dateControls())
        EXPECT_FALSE(c->isEnabled()) << c->objectName().toStdString();
    EXPECT_FALSE(w.TxtText->isEnabled());
}

// --- The filter heading of a list ---

class CashBook : public FBase {
public:
    // The heading depends on the caption of the button found under the name Filtr. The window's
    // name is that of the filter dialog without its final "f".
    explicit CashBook(const QString& caption) : FBase(QStringLiteral("pepokladna")) {
        auto* filtr = new QPushButton(caption, this);
        filtr->setObjectName(QStringLiteral("Filtr"));
    }
};

struct HeadingCase {
    const char* button;
    std::vector<std::pair<const char*, Value>> stored;  // empty: no settings file
    const char* heading;
};

class FilterHeadingTest : public FilterDialogTest,
                          public ::testing::WithParamInterface<HeadingCase> {};

TEST_P(FilterHeadingTest, ReadsTheStoredFilterWhileTheButtonShowsAPlus) {
    const HeadingCase& c = GetParam();
    CashBook list(QString::fromUtf8(c.button));
    // With nothing stored no file is written, which is a different case from a file without
    // conditions.
    if (!c.stored.empty()) {
        VariableSet vars;
        for (const auto& [name, value] : c.stored) vars.set(QLatin1String(name), value);
        // The path comes from the list but for the dialog's name, pepokladnaf, because the
        // dialog's settings are what the heading describes.
        vars.write(list.memstanice(QStringLiteral("pepokladnaf")));
    }
    EXPECT_EQ(knih::filtrnadpis(list), QString::fromUtf8(c.heading));
}

const Date kDay(QDate(2024, 1, 15));

// Equal dates are shown as one, different ones as a range with "až", and pm_Datum9 adds
// "(negace)". The last two cases need both conditions: a stored filter is ignored while the
// caption has no plus, and a plus without a settings file gives an empty heading.
INSTANTIATE_TEST_SUITE_P(
    Cases, FilterHeadingTest,
    ::testing::Values(
        HeadingCase{"&Filtr +",
                    {{"pm_Datum0", true}, {"pm_Datum1", kDay}, {"pm_Datum2", kDay}},
                    "Datum: 15.01.2024\n"},
        HeadingCase{
            "&Filtr +",
            {{"pm_Datum0", true}, {"pm_Datum9", true}, {"pm_Datum1", kDay}, {"pm_Datum2", kDay}},
            "Datum (negace): 15.01.2024\n"},
        HeadingCase{"&Filtr +",
                    {{"pm_Datum0", true},
                     {"pm_Datum1", Date(QDate(2024, 1, 1))},
                     {"pm_Datum2", Date(QDate(2024, 1, 31))}},
                    "Datum: 01.01.2024 až 31.01.2024\n"},
        HeadingCase{"&Filtr", {{"pm_Datum0", true}, {"pm_Datum1", kDay}, {"pm_Datum2", kDay}}, ""},
        HeadingCase{"&Filtr +", {}, ""}));

}  // namespace
}  // namespace zelvar::testing
