/*
 * Checks how control values travel between a window and XML kept in parameter rows, and how a
 * parameter object travels to and from one XML record in a string. ParametryXml builds a window
 * with two pages and puts an in-memory store into the global hooks, so the settings code writes to
 * rows that the tests can read. The save tests parse the written row again. The restore tests put
 * XML into the store first and then look at the controls. Rows are keyed by user and module, and
 * the hooks are shared by the whole process, so the fixture puts them back at its end.
 */
#include <gtest/gtest.h>

#include <pugixml.hpp>

#include "fakes.h"
#include "fakewindow.h"
#include "knih/core/cp1250.h"
#include "knih/settings/windowsettings.h"

namespace zelvar::testing {
namespace {

// SaveFormWritesTheDocumentInWindows1250 expects a saved memo to start with exactly these bytes,
// so a change in the writer's declaration, even of a quote or a space, has to be repeated here.
const QByteArray kDeclaration = R"(<?xml version="1.0" encoding="Windows-1250" standalone="yes"?>)";

// A window with unbound and bound controls on itself and on the pages of its page frame, and
// the company's Parametry rows in memory.
class ParametryXml : public ::testing::Test {
protected:
    // Element names come from the control names without their three-letter prefix and in lower
    // case: ChbTisk becomes tisk. Txt9Suma becomes _9suma, because an XML name cannot start with a
    // digit.
    ParametryXml() {
        window.add(QStringLiteral("ChbTisk"), ControlClass::chbox, Value{true});
        window.add(QStringLiteral("Txt9Suma"), ControlClass::txtbox, number("1234.5"));
        window.add(QStringLiteral("TxtNazev"), ControlClass::txtbox, text("Čížek   "));
        // The binding keeps this control out of a plain SAVE_FORM; only an action with _ALL writes
        // cislo. RESTORE_FORM leaves it alone too.
        window.add(QStringLiteral("TxtCislo"), ControlClass::txtbox, text("FV00001"))
            .boundTo(QStringLiteral("fakvyst.cislo"));
        // A control without a value must give no element, not even with _ALL, so no expected field
        // list has popis in it.
        window.add(QStringLiteral("LblPopis"), ControlClass::other, text("")).withoutValue();
        page1.add(QStringLiteral("CobRada"), ControlClass::cobox, number("3"));
        page1.add(QStringLiteral("TxtOd"), ControlClass::txtbox, Value{Date(2024, 3, 1)});
        settingsHooks().parametry = store;
        appState().zelvar.exists = true;
        // This station name is the user part of the row key for actions without _AGENDA. With
        // _AGENDA the user part is empty.
        appState().zelvar.p_jmenostanice = QStringLiteral("PC01");
    }
    // Without this the next test in the process would still find this fixture's store in the
    // global hooks.
    ~ParametryXml() override { settingsHooks() = saved; }

    // A missing row and an empty memo both give an empty array here. A test that must tell them
    // apart asks store->rows.contains() itself.
    QByteArray row(const QString& user, const QString& modul = QStringLiteral("faktury")) {
        return store->rows.value({user, modul});
    }
    // The body is appended as raw bytes under a Windows-1250 declaration, so text outside ASCII
    // has to go through toCp1250 first.
    void storeXml(const QString& user, const QByteArray& body) {
        store->rows[{user, QStringLiteral("faktury")}] = kDeclaration + body;
    }

    // Declared first so that it copies the hooks before the fakes are built and before the
    // constructor body installs the store.
    SettingsHooks saved = settingsHooks();
    ScopedFakes fakes;
    std::shared_ptr<InMemoryParametryStore> store = std::make_shared<InMemoryParametryStore>();
    FakeContainer window{QStringLiteral("Faktury")};
    // The pages refer into window and settings keeps its address, so window has to stay declared
    // above them. Page2 gets no controls on purpose: it shows that an empty page leaves no
    // element.
    FakeContainer& page1 = window.addPage(QStringLiteral("Page1"));
    FakeContainer& page2 = window.addPage(QStringLiteral("Page2"));
    WindowSettings settings{QStringLiteral("Faktury"), &window, nullptr};
};

TEST_F(ParametryXml, SaveFormWritesTheDocumentInWindows1250) {
    settings.saverestorevariablesxml(QStringLiteral("SAVE_FORM"));
    const QByteArray memo = row(QStringLiteral("PC01"));
    EXPECT_TRUE(memo.startsWith(kDeclaration)) << memo.toStdString();
    // Č is one byte in Windows-1250 and two in UTF-8, so a memo written as UTF-8 would not match.
    // Having the closing tag right after the name shows that the three blanks of the control's
    // value are gone.
    EXPECT_TRUE(memo.contains(toCp1250(QStringLiteral("Čížek</nazev>"))))
        << "Windows-1250 bytes, trailing blanks removed";

    pugi::xml_document doc;
    // pugixml has no Windows-1250 decoder, so the memo is recoded to UTF-8 before it is parsed.
    const QByteArray utf8 = fromCp1250(memo).toUtf8();
    ASSERT_TRUE(doc.load_buffer(utf8.constData(), size_t(utf8.size())));
    const pugi::xml_node root = doc.document_element();
    std::vector<std::string> containers;
    for (pugi::xml_node c : root.children()) containers.push_back(c.name());
    // The comparison is on an ordered list: the window comes first, then its page, each as c_ plus
    // the name in lower case.
    EXPECT_EQ(containers, (std::vector<std::string>{"c_faktury", "c_page1"}))
        << "a page without controls gets no element";
    const pugi::xml_node form = root.child("c_faktury");
    EXPECT_STREQ(form.child_value("tisk"), "true");
    // Numbers are written with a decimal comma, so 1234.5 becomes 1234,5, while dates below are
    // written as year-month-day.
    EXPECT_STREQ(form.child_value("_9suma"), "1234,5");
    EXPECT_FALSE(form.child("cislo")) << "bound controls need _ALL";
    EXPECT_STREQ(root.child("c_page1").child_value("rada"), "3");
    EXPECT_STREQ(root.child("c_page1").child_value("od"), "2024-03-01");
}

// One save action with the row and the fields it should produce. The label becomes part of the
// test name, so it must be unique and made of letters and digits.
struct SelectionCase {
    const char* label;
    const char* action;
    const char* list;
    const char* user;                 // row written
    std::vector<std::string> fields;  // of c_faktury, in order
};

// Test names show the case's label.
void PrintTo(const SelectionCase& c, std::ostream* os) { *os << c.label; }

class SaveFormSelection : public ParametryXml,
                          public ::testing::WithParamInterface<SelectionCase> {};

TEST_P(SaveFormSelection, ChoosesTheControlsAndTheRow) {
    const SelectionCase& c = GetParam();
    settings.saverestorevariablesxml(QString::fromUtf8(c.action), QString::fromUtf8(c.list));
    // With exactly one row in the store, a save under the wrong user shows up below: row() then
    // gives an empty memo and the field list stays empty.
    ASSERT_EQ(store->rows.size(), 1);
    const QByteArray memo = row(QString::fromUtf8(c.user));
    std::vector<std::string> fields;
    pugi::xml_document doc;
    const QByteArray utf8 = fromCp1250(memo).toUtf8();
    doc.load_buffer(utf8.constData(), size_t(utf8.size()));
    // A missing element gives a null node in pugixml, whose children are an empty range, so a
    // wrong memo ends in a failed comparison and not in a crash. Fields of the pages are not
    // looked at here.
    for (pugi::xml_node f : doc.document_element().child("c_faktury").children())
        fields.push_back(f.name());
    EXPECT_EQ(fields, c.fields);
}

// The words of the action may come in different orders and in lower case. In excludeInAnyOrder,
// _ALL first adds cislo to tisk, _9suma and nazev, then the list takes out tisk and cislo, which
// leaves _9suma and nazev, and _AGENDA makes the user empty. List entries are names without
// prefix, matched regardless of case and of blanks after a comma.
INSTANTIATE_TEST_SUITE_P(
    Actions, SaveFormSelection,
    ::testing::Values(
        SelectionCase{
            "agendaRowHasNoUser", "SAVE_FORM_AGENDA", "", "", {"tisk", "_9suma", "nazev"}},
        SelectionCase{
            "allTakesBound", "save_form_all", "", "PC01", {"tisk", "_9suma", "nazev", "cislo"}},
        SelectionCase{
            "include", "SAVE_FORM_USER_INCLUDE", "Tisk, NAZEV", "PC01", {"tisk", "nazev"}},
        SelectionCase{"excludeInAnyOrder",
                      "SAVE_FORM_EXCLUDE_AGENDA_ALL",
                      "tisk,cislo",
                      "",
                      {"_9suma", "nazev"}}),
    [](const auto& info) { return std::string(info.param.label); });

TEST_F(ParametryXml, IncludingNoControlStoresAnEmptyMemo) {
    // The old content shows that the save overwrites the row. Leaving the row as it was would also
    // be wrong, since it would bring back values that were no longer selected.
    store->rows[{QStringLiteral("PC01"), QStringLiteral("faktury")}] = "staré";
    settings.saverestorevariablesxml(QStringLiteral("SAVE_FORM_INCLUDE"),
                                     QStringLiteral("neexistuje"));
    // Checked apart from the content, because row() would also be empty if the row had been
    // deleted.
    ASSERT_TRUE(store->rows.contains({QStringLiteral("PC01"), QStringLiteral("faktury")}));
    EXPECT_TRUE(row(QStringLiteral("PC01")).isEmpty());
}

TEST_F(ParametryXml, TheModuleNamesTheRowInLowerCase) {
    settings.saverestorevariablesxml(QStringLiteral("SAVE_FORM_AGENDA"), {},
                                     QStringLiteral("TiskParametry"));
    // QString() and an empty string compare equal in Qt, so this key is the same as the one with
    // an empty user elsewhere in these tests.
    EXPECT_TRUE(store->rows.contains({QString(), QStringLiteral("tiskparametry")}));
}

TEST_F(ParametryXml, RestoreFormSetsEachKindAndEmptiesWhatIsMissing) {
    // The container name is in mixed case to show that it is matched regardless of case. The
    // element nazev is left out on purpose, and cislo is missing too, but its control is bound and
    // keeps its value.
    storeXml(QStringLiteral("PC01"),
             "<data><c_FAKTURY><tisk>false</tisk><_9suma>12,5</_9suma></c_FAKTURY>"
             "<c_page1><rada>0</rada><od>2023-12-31</od></c_page1></data>");
    EXPECT_EQ(settings.saverestorevariablesxml(QStringLiteral("RESTORE_FORM")), Value{true});
    EXPECT_EQ(window.control(QStringLiteral("ChbTisk")).value(), Value{false});
    const Value suma = window.control(QStringLiteral("Txt9Suma")).value();
    EXPECT_EQ(suma, number("12.5"));
    EXPECT_EQ(numberOf(suma).scale(), 1) << "as many decimals as the text shows";
    EXPECT_EQ(window.control(QStringLiteral("TxtNazev")).value(), text(""))
        << "missing element: empty value of its kind";
    EXPECT_EQ(window.control(QStringLiteral("TxtCislo")).value(), text("FV00001"));
    // A stored 0 comes back as 1 in a combo box, the same value that a missing element gives in
    // the next test.
    EXPECT_EQ(window.control(QStringLiteral("CobRada")).value(), number("1"));
    EXPECT_EQ(window.control(QStringLiteral("TxtOd")).value(), Value{Date(2023, 12, 31)});
}

// The stored document has no c_page1, so the two page controls named in the list are emptied: the
// combo box to 1 and the date to an empty date.
TEST_F(ParametryXml, RestoreFormWithoutContainerElementEmptiesItsControls) {
    storeXml(QStringLiteral(""), "<data><c_faktury><tisk>true</tisk></c_faktury></data>");
    EXPECT_EQ(settings.saverestorevariablesxml(QStringLiteral("RESTORE_FORM_AGENDA_INCLUDE"),
                                               QStringLiteral("rada,od,suma")),
              Value{true});
    EXPECT_EQ(window.control(QStringLiteral("CobRada")).value(), number("1"));
    EXPECT_EQ(window.control(QStringLiteral("TxtOd")).value(), Value{Date()});
    EXPECT_EQ(window.control(QStringLiteral("ChbTisk")).value(), Value{true}) << "not included";
}

// A missing row, an empty memo and XML cut off inside a tag each return false and leave the
// controls as they were. This differs from a readable document that lacks an element, which
// empties the control.
TEST_F(ParametryXml, RestoreFormWithNothingStoredChangesNothing) {
    store->rows[{QStringLiteral("PC01"), QStringLiteral("prazdny")}] = "";
    // The text ends in the middle of a start tag, so the parser reports an error instead of giving
    // a document with no containers.
    store->rows[{QStringLiteral("PC01"), QStringLiteral("poskozeny")}] = kDeclaration + "<data><c_";
    for (const char* modul : {"chybi", "prazdny", "poskozeny"}) {
        EXPECT_EQ(settings.saverestorevariablesxml(QStringLiteral("RESTORE_FORM"), {},
                                                   QString::fromUtf8(modul)),
                  Value{false})
            << modul;
    }
    EXPECT_EQ(window.control(QStringLiteral("TxtNazev")).value(), text("Čížek   "));
    EXPECT_EQ(window.control(QStringLiteral("CobRada")).value(), number("3"));
}

TEST_F(ParametryXml, SaveAndRestoreKeepTheFormsValues) {
    // This value has the characters that XML must escape and a CR LF, which an XML parser turns
    // into a bare LF unless it was written as a character reference.
    window.control(QStringLiteral("TxtNazev")).setValue(text("Řádek <a> & \"b\"\r\ndruhý"));
    // By default pugixml drops text made only of whitespace, so a value of just a line break is
    // lost unless reading or writing takes care of it.
    page1.add(QStringLiteral("EdtRadky"), ControlClass::edtbox, text("\r\n"));
    settings.saverestorevariablesxml(QStringLiteral("SAVE_FORM"));
    // Each control gets another value than the saved one, otherwise a restore that did nothing
    // would pass as well.
    window.control(QStringLiteral("ChbTisk")).setValue(Value{false});
    window.control(QStringLiteral("Txt9Suma")).setValue(number("0"));
    window.control(QStringLiteral("TxtNazev")).setValue(text(""));
    window.control(QStringLiteral("TxtOd")).setValue(Value{Date()});
    window.control(QStringLiteral("EdtRadky")).setValue(text("x"));
    EXPECT_EQ(settings.saverestorevariablesxml(QStringLiteral("RESTORE_FORM")), Value{true});
    EXPECT_EQ(window.control(QStringLiteral("ChbTisk")).value(), Value{true});
    EXPECT_EQ(window.control(QStringLiteral("Txt9Suma")).value(), number("1234.5"));
    EXPECT_EQ(window.control(QStringLiteral("TxtNazev")).value(),
              text("Řádek <a> & \"b\"\r\ndruhý"));
    EXPECT_EQ(window.control(QStringLiteral("TxtOd")).value(), Value{Date(2024, 3, 1)});
    EXPECT_EQ(window.control(QStringLiteral("EdtRadky")).value(), text("\r\n"));
}

// The list holds the variable's name and, after the first comma, the default. The expected result
// is a text even where the stored value looks like a number.
struct GetVariableCase {
    const char* label;
    const char* action;
    const char* list;
    const char* expected;
};

// Test names show the case's label.
void PrintTo(const GetVariableCase& c, std::ostream* os) { *os << c.label; }

class GetVariable : public ParametryXml, public ::testing::WithParamInterface<GetVariableCase> {};

TEST_P(GetVariable, ReadsOneStoredValue) {
    // Only the row with the empty user exists, so GET_VARIABLE, which looks under PC01, falls back
    // to its default. The container is named after the module and not after the window, and the
    // root is x instead of data, so the lookup may depend on neither of those.
    store->rows[{QString(), QStringLiteral("eet")}] =
        kDeclaration + "<x><c_eet><rezim>1</rezim><prazdny></prazdny>" +
        toCp1250(QStringLiteral("<provozovna>Žďár</provozovna>")) + "</c_eet></x>";
    EXPECT_EQ(
        settings.saverestorevariablesxml(QString::fromUtf8(GetParam().action),
                                         QString::fromUtf8(GetParam().list), QStringLiteral("EET")),
        Value{QString::fromUtf8(GetParam().expected)});
}

// Only the first comma splits the list: x,a,b asks for x with the default a,b. An element that is
// there but empty counts as missing, so prazdny,9 gives 9. Without a comma the default is an empty
// text.
INSTANTIATE_TEST_SUITE_P(
    Cases, GetVariable,
    ::testing::Values(
        GetVariableCase{"found", "GET_VARIABLE_AGENDA", "Rezim,0", "1"},
        GetVariableCase{"windows1250Text", "GET_VARIABLE_AGENDA", "PROVOZOVNA", "Žďár"},
        GetVariableCase{"missingGivesDefault", "GET_VARIABLE_AGENDA", "SvazaneObjednavkyTisk,FALSE",
                        "FALSE"},
        GetVariableCase{"defaultIsAllAfterFirstComma", "GET_VARIABLE_AGENDA", "x,a,b", "a,b"},
        GetVariableCase{"emptyGivesDefault", "GET_VARIABLE_AGENDA", "prazdny,9", "9"},
        GetVariableCase{"noDefault", "GET_VARIABLE_AGENDA", "chybi", ""},
        GetVariableCase{"workstationRowMissing", "GET_VARIABLE", "Rezim,0", "0"}),
    [](const auto& info) { return std::string(info.param.label); });

TEST_F(ParametryXml, ParentIsAPageFrameOrAnotherWindow) {
    FakeContainer frame(QStringLiteral("Pgfrm1"));
    frame.addPage(QStringLiteral("Page1"))
        .add(QStringLiteral("ChbA"), ControlClass::chbox, Value{true});
    // The frame passed last takes the place of the window given to the constructor. Its page gets
    // an element, the frame itself gets none, and tisk from the fixture's window must not appear.
    settings.saverestorevariablesxmlparent(QStringLiteral("SAVE_FORM"), {}, {}, &frame);
    const QString memo = fromCp1250(row(QStringLiteral("PC01")));
    EXPECT_TRUE(memo.contains(QStringLiteral("<c_page1>")));
    EXPECT_FALSE(memo.contains(QStringLiteral("c_pgfrm1")));
    EXPECT_FALSE(memo.contains(QStringLiteral("tisk")));

    // Changed after the save so that the restored true can only come from the stored row.
    frame.control(QStringLiteral("ChbA")).setValue(Value{false});
    EXPECT_EQ(
        settings.saverestorevariablesxmlparent(QStringLiteral("RESTORE_FORM"), {}, {}, &frame),
        Value{true});
    EXPECT_EQ(frame.control(QStringLiteral("ChbA")).value(), Value{true});
}

TEST_F(ParametryXml, FailuresAreReported) {
    // The store is still installed here, so the exception is about the unknown action.
    EXPECT_THROW(settings.saverestorevariablesxml(QStringLiteral("LOAD_FORM")),
                 std::invalid_argument);
    settingsHooks().parametry.reset();
    EXPECT_THROW(settings.saverestorevariablesxml(QStringLiteral("SAVE_FORM")), std::logic_error);
    // Reading one variable without a store is no error: it gives the default after the comma.
    // Saving without a store throws, as the values would be lost.
    EXPECT_EQ(
        settings.saverestorevariablesxml(QStringLiteral("GET_VARIABLE"), QStringLiteral("a,b")),
        text("b"));
}

// The string box takes the place of the parameter row here. Names are written in lower case, the
// date member is left out, and 12.6 is rounded to 13, so the restored number is 13 as well.
TEST(SaveRestoreParameters, KeepsTextsWholeNumbersAndLogicalsAsOneRecord) {
    ParameterObject object{{QStringLiteral("CestaZdrojoveDokumenty"), text("C:\\Doklady & spol")},
                           {QStringLiteral("Pocet"), number("12.6")},
                           {QStringLiteral("Archivovat"), Value{true}},
                           {QStringLiteral("Od"), Value{Date(2024, 1, 1)}}};
    QString box;
    WindowSettings::saverestoreparameters(QStringLiteral("SAVE"), object, box);

    pugi::xml_document doc;
    ASSERT_TRUE(doc.load_string(box.toUtf8().constData()));
    const pugi::xml_node record = doc.document_element().first_child();
    std::vector<std::string> names;
    for (pugi::xml_node f : record.children()) names.push_back(f.name());
    EXPECT_EQ(names, (std::vector<std::string>{"cestazdrojovedokumenty", "pocet", "archivovat"}));
    EXPECT_STREQ(record.child_value("pocet"), "13");

    // Members are found by name regardless of case and take the stored values. Novy has no element
    // in the record, so it keeps its own value instead of being emptied as a form control would
    // be.
    ParameterObject restored{{QStringLiteral("CestaZdrojoveDokumenty"), text("")},
                             {QStringLiteral("Pocet"), number("0")},
                             {QStringLiteral("Archivovat"), Value{false}},
                             {QStringLiteral("Novy"), text("výchozí")}};
    WindowSettings::saverestoreparameters(QStringLiteral("restore"), restored, box);
    EXPECT_EQ(restored[0].value, text("C:\\Doklady & spol"));
    EXPECT_EQ(restored[1].value, number("13"));
    EXPECT_EQ(restored[2].value, Value{true});
    EXPECT_EQ(restored[3].value, text("výchozí")) << "a member added since keeps its value";
}

TEST(SaveRestoreParameters, UnreadableTextOrNoMembersChangeNothing) {
    ParameterObject object{{QStringLiteral("Cesta"), text("původní")}};
    QString box = QStringLiteral("<nedokončené");
    WindowSettings::saverestoreparameters(QStringLiteral("RESTORE"), object, box);
    EXPECT_EQ(object[0].value, text("původní"));

    // A date is not a kind that gets saved, so this object has nothing to write, and the box must
    // keep its old text instead of getting an empty record.
    ParameterObject datesOnly{{QStringLiteral("Od"), Value{Date(2024, 1, 1)}}};
    box = QStringLiteral("beze změny");
    WindowSettings::saverestoreparameters(QStringLiteral("SAVE"), datesOnly, box);
    EXPECT_EQ(box, QStringLiteral("beze změny"));
}

}  // namespace
}  // namespace zelvar::testing
