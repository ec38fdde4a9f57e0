// The filter-dialog helpers over a dialog without widgets: enabling by ticked conditions,
// copying a from-value into an empty to-value, clearing, and the report heading of a list's
// stored filter.
#include "knih/conditions/filterdialog.h"

#include <gtest/gtest.h>

#include <map>
#include <memory>

#include "fakes.h"

namespace zelvar::testing {
namespace {

// Keeps its state in plain members and tells nobody about a change. A test that sets a value must
// therefore call filtrrefresh itself, which lets it look at the state before and after the rule
// runs.
class Control : public SettingsControl {
public:
    // The value's type matters as well as its content: a check box may hold a bool or a Decimal,
    // and the helpers have to cope with both.
    Control(QString name, ControlClass cls, Value value, int left)
        : name_(std::move(name)), class_(cls), value_(std::move(value)), left_(left) {}
    QString name() const override { return name_; }
    ControlClass controlClass() const override { return class_; }
    Value value() const override { return value_; }
    void setValue(const Value& v) override { value_ = v; }
    bool isEnabled() const override { return enabled; }
    void setEnabled(bool on) override { enabled = on; }
    int left() const override { return left_; }
    // Stands for choosing the first entry of a combo, whose value is then 1. The clearing test
    // recognises a reset combo by that number.
    void selectFirstEntry() override { value_ = Decimal(1); }
    // Public so that a test can disable a check box directly, as other code of a dialog might,
    // without going through a rule.
    bool enabled = true;

private:
    QString name_;
    ControlClass class_;
    Value value_;
    int left_;
};

// The cash-book filter: a date range with pickers and negation, a text, a combo choice and a
// spinner range; a combo further right that is not a first-column choice.
class Dialog : public SettingsContainer {
public:
    // The names carry the rules. After the common stem, 0 marks the switch of a condition, 9 its
    // negation, 1 and 2 the from-value and to-value, and no digit a single value; Cmd controls are
    // the buttons beside them. The order of these calls is also the order in which disabled()
    // lists names, so moving a line changes the expected lists.
    Dialog() {
        add("ChbDatum0", ControlClass::chbox, true);
        add("TxtDatum1", ControlClass::txtbox, Date());
        add("TxtDatum2", ControlClass::txtbox, Date());
        add("CmdDatum1", ControlClass::other, {});
        add("CmdDatum2", ControlClass::other, {});
        add("ChbDatum9", ControlClass::chbox, false);
        add("ChbText0", ControlClass::chbox, Decimal(0));
        add("TxtText", ControlClass::txtbox, QString());
        add("CmdText", ControlClass::other, {});
        add("ChbText9", ControlClass::chbox, Decimal(0));
        add("ChbDruh0", ControlClass::chbox, false);
        add("CobDruh", ControlClass::cobox, Decimal(3), 150);
        // Has no switch of its own, so no refresh disables it. At position 10 it counts as first
        // column, while CobDruh at 150 does not.
        add("CobVyber", ControlClass::cobox, Decimal(2), 10);
        add("ChbRok0", ControlClass::chbox, false);
        add("SpiRok1", ControlClass::spin, Decimal(2023));
        add("SpiRok2", ControlClass::spin, Decimal(0));
    }
    QString name() const override { return QStringLiteral("pepokladnaf"); }
    // The pointers are borrowed: the dialog keeps ownership, so they may be used only while it
    // lives.
    std::vector<SettingsControl*> controls() const override {
        std::vector<SettingsControl*> out;
        for (const auto& c : list_) out.push_back(c.get());
        return out;
    }
    // Uses at() so that a mistyped name throws instead of adding a null entry that would then be
    // dereferenced.
    Control& operator[](const char* name) { return *byName_.at(name); }
    // Names of the controls that are disabled.
    QStringList disabled() const {
        QStringList out;
        for (const auto& c : list_)
            if (!c->enabled) out << c->name();
        return out;
    }

private:
    // The map keeps a plain pointer to the control. It stays valid when the vector grows, because
    // only the unique_ptr is moved and not the control it owns.
    void add(const char* name, ControlClass cls, Value v, int left = 100) {
        list_.push_back(std::make_unique<Control>(QString::fromLatin1(name), cls, v, left));
        byName_[name] = list_.back().get();
    }
    std::vector<std::unique_ptr<Control>> list_;
    std::map<std::string, Control*> byName_;
};

// Runs in steps on one dialog, each starting from the state the previous one left.
TEST(Filtrrefresh, EnablesTheValuesOfTickedConditionsOnly) {
    Dialog d;
    filtrrefresh(d);
    // Only ChbDatum0 is ticked at the start, so its two dates, two buttons and negation stay
    // enabled. The switches of the unticked conditions are not in the list either, otherwise
    // nobody could tick them.
    EXPECT_EQ(d.disabled(),
              (QStringList{"TxtText", "CmdText", "ChbText9", "CobDruh", "SpiRok1", "SpiRok2"}));

    d["ChbDatum0"].setValue(false);
    filtrrefresh(d, "ChbDatum0");
    EXPECT_EQ(d.disabled(),
              (QStringList{"TxtDatum1", "TxtDatum2", "CmdDatum1", "CmdDatum2", "ChbDatum9",
                           "TxtText", "CmdText", "ChbText9", "CobDruh", "SpiRok1", "SpiRok2"}));

    // A numeric check box counts as ticked with 1; its negation follows it.
    d["ChbText0"].setValue(Decimal(1));
    // Ticked together with ChbText0, but the next refresh names only ChbText0. The year spinners
    // must therefore stay disabled until the full refresh that follows.
    d["ChbRok0"].setValue(true);
    filtrrefresh(d, "ChbText0");
    EXPECT_FALSE(d.disabled().contains("TxtText"));
    EXPECT_FALSE(d.disabled().contains("ChbText9"));
    EXPECT_TRUE(d.disabled().contains("SpiRok1"));  // only the named control's own rule ran
    filtrrefresh(d);
    EXPECT_FALSE(d.disabled().contains("SpiRok2"));

    // A disabled check box keeps its values disabled even while ticked.
    d["ChbText0"].enabled = false;
    // ChbText0 still holds 1 here, so it is the disabled state alone that switches off the text
    // and the negation.
    filtrrefresh(d);
    EXPECT_TRUE(d.disabled().contains("TxtText"));
    EXPECT_TRUE(d.disabled().contains("ChbText9"));
}

TEST(Filtrrefresh, AFromValueFillsAnEmptyToValueOnly) {
    Dialog d;
    // The to-date is still empty, so a refresh that names the from-date copies 5 March into it.
    d["TxtDatum1"].setValue(Date(2024, 3, 5));
    filtrrefresh(d, "TxtDatum1");
    EXPECT_TRUE(d["TxtDatum2"].value() == Value{Date(2024, 3, 5)});
    // Moving the from-date back to 1 March must leave the to-date at 5 March, since it now holds a
    // value of its own.
    d["TxtDatum1"].setValue(Date(2024, 3, 1));
    filtrrefresh(d, "TxtDatum1");
    EXPECT_TRUE(d["TxtDatum2"].value() == Value{Date(2024, 3, 5)});  // a filled one stays
    // The to-value itself and the refresh of other controls copy nothing.
    d["SpiRok2"].setValue(Decimal(0));
    // For a spinner 0 counts as empty, so SpiRok2 could take 2023 here. It must not, because the
    // refresh names the to-value and not the from-value.
    filtrrefresh(d, "SpiRok2");
    filtrrefresh(d, "TxtDatum2");
    EXPECT_TRUE(d["SpiRok2"].value() == Value{Decimal(0)});
    // ChbRok0 is unticked at this point: the copy depends on the named from-value and the empty
    // to-value, not on the condition being in force.
    filtrrefresh(d, "SpiRok1");
    EXPECT_TRUE(d["SpiRok2"].value() == Value{Decimal(2023)});
}

TEST(Filtrunselect, ClearsConditionsAndFirstColumnChoices) {
    Dialog d;
    // Besides the date switch that is on from the start, this ticks a numeric switch and a
    // negation, so each kind has something to clear.
    d["ChbText0"].setValue(Decimal(1));
    d["ChbDatum9"].setValue(true);
    filtrunselect(d);
    // The comparisons include the type: a logical check box goes back to false and a numeric one
    // to Decimal 0, each keeping the type it had.
    EXPECT_TRUE(d["ChbDatum0"].value() == Value{false});
    EXPECT_TRUE(d["ChbDatum9"].value() == Value{false});
    EXPECT_TRUE(d["ChbText0"].value() == Value{Decimal(0)});
    EXPECT_TRUE(d["CobVyber"].value() == Value{Decimal(1)});
    EXPECT_TRUE(d["CobDruh"].value() == Value{Decimal(3)});  // right of the first column
    // No refresh is called by the test, so filtrunselect itself has to disable the values of the
    // conditions it cleared.
    EXPECT_TRUE(d.disabled().contains("TxtDatum1"));
    EXPECT_TRUE(d.disabled().contains("ChbDatum9"));
}

class Filtrnadpis : public ::testing::Test {
protected:
    // Runs before the test body, so the value is in place before store() asks the list for its
    // settings path.
    void SetUp() override { appState().gs_firma = QStringLiteral("12"); }
    // Writes the filter settings of list `pepokladna` as its dialog saves them.
    void store(std::vector<std::pair<const char*, Value>> values,
               const QString& name = QStringLiteral("pepokladnaf")) {
        // Starts from an empty set for each call. The table test relies on the write replacing the
        // earlier content: its last case expects an empty heading right after a case that stored
        // seven conditions.
        VariableSet vars;
        for (const auto& [n, v] : values) vars.set(QString::fromLatin1(n), v);
        vars.write(list.memstanice(name));
    }
    // Declared before the list, so the fakes are set up before it is constructed and outlive it.
    ScopedFakes fakes;
    WindowSettings list{QStringLiteral("pepokladna"), nullptr, nullptr};
};

TEST_F(Filtrnadpis, OneLinePerConditionInForce) {
    // Equal bounds print once, as in 15.01.2024, and different ones with "až" between them.
    // Trailing blanks of a stored text are dropped before it is quoted. The long case stores Datum
    // last and Cinnost second, yet expects Datum first and Činnost at the end: the lines follow a
    // fixed order, not that of the settings. It also shows that the printed names have accents
    // which the variable names lack.
    const struct {
        std::vector<std::pair<const char*, Value>> stored;
        const char* heading;
    } cases[] = {
        {{{"pm_Datum0", true}, {"pm_Datum1", Date(2024, 1, 15)}, {"pm_Datum2", Date(2024, 1, 15)}},
         "Datum: 15.01.2024\n"},
        {{{"pm_Datum0", true},
          {"pm_Datum9", true},
          {"pm_Datum1", Date(2024, 1, 1)},
          {"pm_Datum2", Date(2024, 1, 31)}},
         "Datum (negace): 01.01.2024 až 31.01.2024\n"},
        // The date counts only with a logical switch; the others also with a numeric one.
        {{{"pm_Datum0", Decimal(1)},
          {"pm_Datum1", Date(2024, 1, 1)},
          {"pm_Text0", Decimal(1)},
          {"pm_Text", QStringLiteral("Novák   ")}},
         "Text: \"Novák\"\n"},
        {{{"pm_Sklad0", true},
          {"pm_Sklad1", QStringLiteral("01")},
          {"pm_Sklad2", QStringLiteral("05")},
          {"pm_Cinnost0", true},
          {"pm_Cinnost9", true},
          {"pm_Cinnost1", QStringLiteral("A1")},
          {"pm_Cinnost2", QStringLiteral("A1")},
          {"pm_Adresa0", true},
          {"pm_Adresa", QStringLiteral("Hora")},
          {"pm_Prodejce0", true},
          {"pm_Prodejce", QStringLiteral("Eva")},
          {"pm_Stredisko0", true},
          {"pm_Stredisko1", QStringLiteral("S1")},
          {"pm_Stredisko2", QStringLiteral("S2")},
          {"pm_Zakazka0", true},
          {"pm_Zakazka1", QStringLiteral("Z")},
          {"pm_Zakazka2", QStringLiteral("Z")},
          {"pm_Datum0", true},
          {"pm_Datum1", Date(2024, 2, 1)},
          {"pm_Datum2", Date(2024, 2, 29)}},
         "Datum: 01.02.2024 až 29.02.2024\nAdresa: \"Hora\"\nProdejce: \"Eva\"\n"
         "Sklad: \"01\" až \"05\"\nStředisko: \"S1\" až \"S2\"\nZakázka: \"Z\"\n"
         "Činnost (negace): \"A1\"\n"},
        {{{"pm_Datum0", false}, {"pm_Text0", false}, {"pm_Text", QStringLiteral("x")}}, ""},
    };
    for (const auto& k : cases) {
        store(k.stored);
        // The plus at the end of the second argument marks a filter in force. Without it the
        // heading is empty whatever the settings hold, as the next test shows.
        EXPECT_EQ(filtrnadpis(list, QStringLiteral("Filtr +")), QString::fromUtf8(k.heading));
    }
}

TEST_F(Filtrnadpis, NothingWithoutAFilterInForceOrASettingsFile) {
    store(
        {{"pm_Datum0", true}, {"pm_Datum1", Date(2024, 1, 15)}, {"pm_Datum2", Date(2024, 1, 15)}});
    // The settings exist under the default name, so only the missing plus can explain the empty
    // heading.
    EXPECT_EQ(filtrnadpis(list, QStringLiteral("Filtr")), QString());
    // Nothing has been stored under this name yet. A missing file must give an empty heading, not
    // an error and not the settings of the default dialog.
    EXPECT_EQ(filtrnadpis(list, QStringLiteral("Filtr +"), QStringLiteral("jinyf")), QString());
    store({{"pm_Text0", true}, {"pm_Text", QStringLiteral("abc")}}, QStringLiteral("jinyf"));
    EXPECT_EQ(filtrnadpis(list, QStringLiteral("Filtr +"), QStringLiteral("jinyf")),
              QStringLiteral("Text: \"abc\"\n"));
}

TEST(FilterCondition, TheStoredDialogAsACondition) {
    // Three conditions cover the choices: a logical switch with negation, a numeric switch, and
    // one that is off although its value is filled.
    VariableSet vars;
    vars.set("pm_Datum0", Value{true});
    vars.set("pm_Datum9", Value{true});
    vars.set("pm_Datum1", Value{Date(2024, 1, 1)});
    vars.set("pm_Datum2", Value{Date(2024, 1, 31)});
    vars.set("pm_Text0", Value{Decimal(1)});
    vars.set("pm_Text", Value{QStringLiteral("Novák")});
    vars.set("pm_Adresa0", Value{false});
    vars.set("pm_Adresa", Value{QStringLiteral("x")});
    // Each entry joins the stem of the stored names to a column and an operator. The optional
    // fourth text replaces the stem as the label, so Text appears as Název while Datum keeps its
    // own name.
    const Condition c = filterCondition(vars, {{"Datum", "dat_vyst", ConditionOp::Range},
                                               {"Text", "nazev", ConditionOp::Contains, "Název"},
                                               {"Adresa", "ico", ConditionOp::Equals}});
    // The parts come in the order of the entries above, and the unticked Adresa leaves no part
    // behind, not even an empty one.
    const Condition expected =
        Condition::all({Condition::range("dat_vyst", Date(2024, 1, 1), Date(2024, 1, 31))
                            .labelled("Datum")
                            .negated(),
                        Condition::contains("nazev", "Novák").labelled("Název")});
    EXPECT_TRUE(c == expected) << describe(c).toStdString();
    // With its only condition off, the result is the condition that restricts nothing rather than
    // a comparison with the stored x.
    EXPECT_TRUE(filterCondition(vars, {{"Adresa", "ico", ConditionOp::Equals}}).isNone());
}

}  // namespace
}  // namespace zelvar::testing
