/*
 * Checks how control values and listed window properties are saved to a variable file and restored
 * from it. The fixture has controls of several kinds, some of them tagged, bound or on a page, so
 * each test can show which ones are picked. The savevariables tests read the written file back.
 * The restore tests mostly write a file by hand, with types that do not fit, and then check what
 * changed. The savevariablesall pair follows wider rules for controls and takes no arrays.
 */
#include <gtest/gtest.h>

#include <QFile>

#include "fakes.h"
#include "fakewindow.h"
#include "knih/settings/windowsettings.h"

namespace zelvar::testing {
namespace {

// A filter dialog with controls of every kind, a page frame and listed properties.
class SaveVariables : public ::testing::Test {
protected:
    // A control is stored under pm_ plus its name without the three-letter prefix, so ChbDatum0
    // becomes pm_Datum0. The tagged, the bound and the grid control are here to be left out by a
    // plain savevariables().
    SaveVariables() {
        window.add(QStringLiteral("ChbDatum0"), ControlClass::chbox, Value{true});
        window.add(QStringLiteral("TxtDatum1"), ControlClass::txtbox, Value{Date(2024, 1, 1)});
        window.add(QStringLiteral("EdtPoznamka"), ControlClass::edtbox, text("řádek 1\r\nřádek 2"));
        window.add(QStringLiteral("SpiPocet"), ControlClass::spin, number("3"));
        window.add(QStringLiteral("OptVyber"), ControlClass::optgrp, number("2"));
        // The kind makes this a search combo. Its kind, 4, is what gets saved and restored, and
        // the typed text Nov stays out of the file.
        window.add(QStringLiteral("CobHledej"), ControlClass::cobox, text("Nov")).kind(4);
        window.add(QStringLiteral("TxtFirma"), ControlClass::txtbox, text("firemní"))
            .tag(QStringLiteral("AGENDA"));
        window.add(QStringLiteral("TxtVazany"), ControlClass::txtbox, text("z tabulky"))
            .boundTo(QStringLiteral("fakvyst.cislo"));
        window.add(QStringLiteral("GrdSeznam"), ControlClass::other, text("mřížka"));
        page.add(QStringLiteral("ChbStrana"), ControlClass::chbox, Value{true});
        page.add(QStringLiteral("LstVolba"), ControlClass::other, text("seznam"));
        // Property names are kept in lower case here, while the tests ask for names such as
        // .p_Default, so the lookup must not depend on case.
        props.values[QStringLiteral("p_zpus_dph")] = Variable{number("1")};
        props.values[QStringLiteral("p_default")] = Variable{text("0000123")};
        props.values[QStringLiteral("p_sloupce")] =
            Variable{VariableArray{2, 2, {text("a"), number("10"), text("b"), number("20")}}};
        appState().zelvar.exists = true;
        appState().zelvar.p_memstanice = QStringLiteral(".004");
    }

    // A file that cannot be read fails the test here, but the function goes on and returns the
    // set, so a comparison on its names may fail as well.
    VariableSet file(const QString& relative) const {
        VariableSet vars;
        EXPECT_EQ(vars.read(fakes.path(relative)), ReadResult::Read) << relative.toStdString();
        return vars;
    }

    ScopedFakes fakes;
    FakeContainer window{QStringLiteral("pepokladnaf")};
    // The page refers into window and settings holds the addresses of window and props, so these
    // members must stay declared in this order.
    FakeContainer& page = window.addPage(QStringLiteral("Page1"));
    FakeProperties props;
    WindowSettings settings{QStringLiteral("pepokladnaf"), &window, &props};
};

TEST_F(SaveVariables, StoresUntaggedUnboundBaseControlsAndTheListUnderPmNames) {
    // List entries may have a leading dot and a blank after the comma. The p_ becomes pm_ and the
    // rest keeps the case used in the list, so .p_Default gives pm_Default. The property p_chybi
    // does not exist and is skipped without an error.
    settings.savevariables({}, {}, {}, QStringLiteral(".p_zpus_dph, .p_Default,p_sloupce,p_chybi"));
    const VariableSet vars = file(QStringLiteral("Data/1/pepokladnaf.004"));
    // Names come back sorted regardless of case, which is why pm_sloupce stands before pm_Vyber.
    // The controls of the page are not in the list.
    EXPECT_EQ(vars.names(), (QStringList{QStringLiteral("pm_Datum0"), QStringLiteral("pm_Datum1"),
                                         QStringLiteral("pm_Default"), QStringLiteral("pm_Hledej"),
                                         QStringLiteral("pm_Pocet"), QStringLiteral("pm_Poznamka"),
                                         QStringLiteral("pm_sloupce"), QStringLiteral("pm_Vyber"),
                                         QStringLiteral("pm_zpus_dph")}));
    EXPECT_EQ(*vars.find(QStringLiteral("pm_Hledej")), Variable{number("4")})
        << "the search combo keeps its search kind, not the typed text";
    EXPECT_EQ(*vars.find(QStringLiteral("pm_sloupce")), props.values[QStringLiteral("p_sloupce")]);
}

TEST_F(SaveVariables, ATagSelectsTheCompanyWideControlsForTheCompanyFile) {
    // The tag is matched regardless of case, agenda against AGENDA, and with a tag only the
    // controls that have it are saved. The extension sends them to the company's file, apart from
    // the workstation's .004 file.
    settings.savevariables({}, kVariableFileExtension, {}, {}, QStringLiteral("agenda"));
    EXPECT_EQ(file(QStringLiteral("Data/1/pepokladnaf.mem")).names(),
              QStringList{QStringLiteral("pm_Firma")});
}

TEST_F(SaveVariables, APageIsSavedOnItsOwn) {
    // The last argument replaces the window as the source of controls. LstVolba on the same page
    // is of the class other, so only ChbStrana is saved.
    settings.savevariables(QStringLiteral("strana"), {}, {}, {}, {}, &page);
    EXPECT_EQ(file(QStringLiteral("Data/1/strana.004")).names(),
              QStringList{QStringLiteral("pm_Strana")});
}

TEST_F(SaveVariables, RestoreSetsWhatMatchesTheStoredTypeAndKeepsTheRest) {
    // The file is written by hand because savevariables would store only types that fit. A value
    // of another type than its control or property is passed over, and the current value stays.
    VariableSet stored;
    stored.set(QStringLiteral("pm_Datum0"), number("1"));  // check box saved as a number
    stored.set(QStringLiteral("pm_Datum1"), Value{Date(2023, 12, 31)});
    stored.set(QStringLiteral("pm_Poznamka"), text("jiná"));
    stored.set(QStringLiteral("pm_Pocet"), text("7"));  // spinner saved as a text
    stored.set(QStringLiteral("pm_Hledej"), number("2"));
    // The restore below names no tag, so a value stored for a tagged control is not used and
    // TxtFirma keeps its text.
    stored.set(QStringLiteral("pm_Firma"), text("jen s tagem"));
    stored.set(QStringLiteral("pm_Vazany"), text("vázaný"));
    stored.set(QStringLiteral("pm_zpus_dph"), number("3"));
    stored.set(QStringLiteral("pm_Default"), Value{true});  // property is a text
    // The property holds a two by two array, but the three stored texts replace it as a whole,
    // with their own size.
    stored.set(QStringLiteral("pm_sloupce"),
               VariableArray::oneDimensional({text("x"), text("y"), text("z")}));
    stored.set(QStringLiteral("pm_neznamy"), text("nikdo"));
    stored.write(fakes.path(QStringLiteral("Data/1/pepokladnaf.004")));

    settings.restorevariables({}, {}, {},
                              QStringLiteral(".p_zpus_dph,.p_Default,.p_sloupce,.p_neznamy"));

    EXPECT_EQ(window.control(QStringLiteral("ChbDatum0")).value(), Value{true});
    EXPECT_EQ(window.control(QStringLiteral("TxtDatum1")).value(), Value{Date(2023, 12, 31)});
    EXPECT_EQ(window.control(QStringLiteral("EdtPoznamka")).value(), text("jiná"));
    EXPECT_EQ(window.control(QStringLiteral("SpiPocet")).value(), number("3"));
    // The stored number 2 goes into the search kind. The text in the combo box stays as it was.
    EXPECT_EQ(window.control(QStringLiteral("CobHledej")).searchKind(), 2);
    EXPECT_EQ(window.control(QStringLiteral("CobHledej")).value(), text("Nov"));
    EXPECT_EQ(window.control(QStringLiteral("TxtFirma")).value(), text("firemní"));
    EXPECT_EQ(window.control(QStringLiteral("TxtVazany")).value(), text("z tabulky"));
    EXPECT_EQ(props.values[QStringLiteral("p_zpus_dph")], Variable{number("3")});
    EXPECT_EQ(props.values[QStringLiteral("p_default")], Variable{text("0000123")});
    EXPECT_EQ(props.values[QStringLiteral("p_sloupce")],
              Variable{VariableArray::oneDimensional({text("x"), text("y"), text("z")})})
        << "an array of the same element type comes back with its own dimensions";
    // A stored variable whose property does not exist must not create that property, even when the
    // list names it.
    EXPECT_FALSE(props.isDefined(QStringLiteral("p_neznamy")));
}

TEST_F(SaveVariables, AnArrayOfAnotherElementTypeIsIgnored) {
    VariableSet stored;
    // The property's array starts with a text and this one holds a number, so it is refused. The
    // next line tries an array for a property that holds a single number, which is refused too.
    stored.set(QStringLiteral("pm_sloupce"), VariableArray::oneDimensional({number("1")}));
    stored.set(QStringLiteral("pm_zpus_dph"), VariableArray::oneDimensional({number("9")}));
    stored.write(fakes.path(QStringLiteral("Data/1/pepokladnaf.004")));
    // A copy of the whole map is compared, so a property changed or added by mistake would show as
    // well.
    const auto before = props.values;
    settings.restorevariables({}, {}, {}, QStringLiteral("p_sloupce,p_zpus_dph"));
    EXPECT_EQ(props.values, before);
}

TEST_F(SaveVariables, AMissingFileRestoresNothing) {
    // No file was written before this call, so the controls must keep their values and the combo
    // its search kind, without an error.
    settings.restorevariables();
    EXPECT_EQ(window.control(QStringLiteral("ChbDatum0")).value(), Value{true});
    EXPECT_EQ(window.control(QStringLiteral("CobHledej")).searchKind(), 4);
}

TEST_F(SaveVariables, SaveAllTakesEveryUnboundValueControlOfWindowAndPagesWithoutTagFilter) {
    // Compared with savevariables this adds the tagged pm_Firma, the grid's pm_Seznam and the
    // page's pm_Strana and pm_Volba. The bound TxtVazany still stays out, and so does p_sloupce
    // although the list names it.
    settings.savevariablesall({}, {}, {}, QStringLiteral("p_zpus_dph,p_sloupce"));
    EXPECT_EQ(
        file(QStringLiteral("Data/1/pepokladnaf.004")).names(),
        (QStringList{
            QStringLiteral("pm_Datum0"), QStringLiteral("pm_Datum1"), QStringLiteral("pm_Firma"),
            QStringLiteral("pm_Hledej"), QStringLiteral("pm_Pocet"), QStringLiteral("pm_Poznamka"),
            QStringLiteral("pm_Seznam"), QStringLiteral("pm_Strana"), QStringLiteral("pm_Volba"),
            QStringLiteral("pm_Vyber"), QStringLiteral("pm_zpus_dph")}))
        << "arrays are not kept by savevariablesall";

    // The values are changed after the save, so the checks below pass only if the restore reads
    // the file. Two of these controls are on the page, which restorevariablesall has to reach as
    // well.
    window.control(QStringLiteral("ChbStrana")).setValue(Value{false});
    window.control(QStringLiteral("LstVolba")).setValue(text("jiný"));
    window.control(QStringLiteral("CobHledej")).setSearchKind(1);
    props.values[QStringLiteral("p_zpus_dph")] = Variable{number("8")};
    settings.restorevariablesall({}, {}, {}, QStringLiteral("p_zpus_dph"));
    EXPECT_EQ(window.control(QStringLiteral("ChbStrana")).value(), Value{true});
    EXPECT_EQ(window.control(QStringLiteral("LstVolba")).value(), text("seznam"));
    EXPECT_EQ(window.control(QStringLiteral("CobHledej")).searchKind(), 4);
    EXPECT_EQ(props.values[QStringLiteral("p_zpus_dph")], Variable{number("1")});
}

TEST_F(SaveVariables, RestoreAllSetsNoArrays) {
    VariableSet stored;
    // This array holds texts like the property's first element, so restorevariables would accept
    // it. Here it is ignored because it is an array.
    stored.set(QStringLiteral("pm_sloupce"), VariableArray::oneDimensional({text("x")}));
    stored.write(fakes.path(QStringLiteral("Data/1/pepokladnaf.004")));
    const auto before = props.values;
    settings.restorevariablesall({}, {}, {}, QStringLiteral("p_sloupce"));
    EXPECT_EQ(props.values, before);
}

// A window named firmyf keeps its file directly in Data and not in the folder of the current
// company, so its settings do not change with the company. Both paths are checked, since a file in
// each place would be wrong too.
TEST_F(SaveVariables, TheFirmyWindowKeepsItsSettingsInTheSystemFolder) {
    FakeContainer firmyf(QStringLiteral("firmyf"));
    firmyf.add(QStringLiteral("ChbAktivni"), ControlClass::chbox, Value{true});
    WindowSettings s(QStringLiteral("firmyf"), &firmyf, nullptr);
    s.savevariables();
    EXPECT_TRUE(QFile::exists(fakes.path(QStringLiteral("Data/firmyf.004"))));
    EXPECT_FALSE(QFile::exists(fakes.path(QStringLiteral("Data/1/firmyf.004"))));
}

}  // namespace
}  // namespace zelvar::testing
