/*
 * Checks how a window's opening arguments decide its behaviour, and what the catalog of windows
 * says about each name. openMode reads the argument list into one mode, and that mode then drives
 * whether the window is modal, whether it counts as a picker and what it gives back when left
 * without a choice. The catalog adds what depends on the single window, such as working silently
 * for certain arguments. The windows are looked up by name only, so no window is created here.
 */
#include "knih/ui/logic/windowargs.h"

#include <gtest/gtest.h>

#include <set>

#include "../printers.h"
#include "knih/ui/logic/windowcatalog.h"

namespace zelvar::knih {
namespace {

// A first argument of true means picking, false a plain opening, and a text is compared without
// regard to case. INITULOZ counts in the first or second place but not in the third, and a longer
// word starting with it counts too. Empty text, numbers and an empty list fall back to Plain.
TEST(OpenModeTest, ListEditPickerConvention) {
    struct Case {
        WindowArgs args;
        OpenMode mode;
    } cases[] = {
        {{}, OpenMode::Plain},
        {{true}, OpenMode::Select},
        {{false, "FakVyst"}, OpenMode::Plain},
        {{"SELECT"}, OpenMode::Select},
        {{"select"}, OpenMode::Select},
        {{"SELECT_HESLO"}, OpenMode::Select},
        {{"SELECT_OBJECT", "fu"}, OpenMode::SelectObject},
        {{"SELECT_XML"}, OpenMode::SelectXml},
        {{"PRENOS"}, OpenMode::Prenos},
        {{"SEZNAM", "ico = '123'"}, OpenMode::Seznam},
        {{"pridat"}, OpenMode::Pridat},
        {{"kopirovat"}, OpenMode::Kopirovat},
        {{""}, OpenMode::Plain},
        {{"INITULOZ"}, OpenMode::InitUloz},
        {{"INITULOZ_VYSTAVIL", "Novák"}, OpenMode::InitUloz},
        {{"P", "INITULOZ"}, OpenMode::InitUloz},
        {{"P", "x", "INITULOZ"}, OpenMode::Plain},
        {{Decimal(1)}, OpenMode::Plain},
    };
    for (const Case& c : cases)
        EXPECT_EQ(openMode(c.args), c.mode) << argumentsText(c.args).toStdString();
}

// Modal and picker are separate questions: Seznam is modal yet no picker, so one check cannot
// stand in for the other.
TEST(OpenModeTest, PickersAndEditsAreModal) {
    for (OpenMode m : {OpenMode::Select, OpenMode::SelectObject, OpenMode::SelectXml,
                       OpenMode::Prenos, OpenMode::Seznam, OpenMode::Pridat, OpenMode::Kopirovat})
        EXPECT_TRUE(isModalMode(m)) << openModeText(m).toStdString();
    EXPECT_FALSE(isModalMode(OpenMode::Plain));
    EXPECT_FALSE(isPickerMode(OpenMode::Seznam));
}

TEST(OpenModeTest, ArgumentsAsAPersonReadsThem) {
    // fromUnscaled(125, 1) is 125 with one decimal place, so it prints as 12.5. Texts are quoted
    // and the missing value prints as null, which keeps an empty text apart from it.
    const WindowArgs args{false,  "FakVyst", 12, Decimal::fromUnscaled(125, 1), Date(2024, 1, 15),
                          Value()};
    EXPECT_EQ(argumentsText(args),
              QStringLiteral("false, \"FakVyst\", 12, 12.5, 15.01.2024, null"));
    // An object passed as an argument is shown by its object name.
    QObject grid;
    grid.setObjectName(QStringLiteral("Grid1"));
    EXPECT_EQ(argumentText(WindowArg(&grid)), QStringLiteral("Grid1"));
}

TEST(WindowCatalogTest, EachNameOnceAndFoundInAnyCase) {
    std::set<QString> names;
    // The names are lowered before they go into the set, because the lookup ignores case and two
    // entries differing just in case would hide one another.
    for (const WindowEntry& e : windowCatalog())
        EXPECT_TRUE(names.insert(e.name.toLower()).second) << e.name.toStdString();
    ASSERT_NE(findWindowEntry(QStringLiteral("SQLnastaveni")), nullptr);
    // The entry keeps the catalog's own spelling, not the one that was asked for.
    EXPECT_EQ(findWindowEntry(QStringLiteral("SQLnastaveni"))->name,
              QStringLiteral("sqlnastaveni"));
    EXPECT_EQ(findWindowEntry(QStringLiteral("Dokumenty"))->name, QStringLiteral("dokumenty"));
    EXPECT_EQ(findWindowEntry(QStringLiteral("fbase")), nullptr);
}

// Silence depends on the window together with its arguments. The word that matters may stand first
// (katalogpar) or second (objednavkypar, sqlfiltr), and ukolypripomenuti is silent with no
// arguments at all.
TEST(WindowCatalogTest, SilentModes) {
    struct Case {
        const char* window;
        WindowArgs args;
        bool silent;
    } cases[] = {
        {"katalogpar", {"INITULOZ"}, true},
        {"objednavkypar", {"P", "INITULOZ"}, true},
        {"katalogpar", {}, false},
        {"kurzy", {"automaticky"}, true},
        {"kurzy", {}, false},
        {"sqlfiltr", {"fakvyst", "SET_FILTER", "1"}, true},
        {"sqlfiltr", {"fakvyst", "", "1"}, false},
        {"EET", {"FISKALIZACE_NEODESLANE"}, true},
        {"ukolypripomenuti", {}, true},
        {"proc_zalohovani", {"AUTOZALOHA"}, true},
        {"proc_zalohovani", {"OBNOVA", "DATA\\1\\"}, false},
        {"faktury", {false, "FakVyst"}, false},
    };
    for (const Case& c : cases) {
        const WindowEntry* e = findWindowEntry(QString::fromLatin1(c.window));
        ASSERT_NE(e, nullptr) << c.window;
        EXPECT_EQ(e->worksSilently(c.args), c.silent) << c.window;
    }
}

// The cancel value has to keep the type the opener expects: input gives a logical false, adresy
// opened plainly gives null, and adresy opened as a picker gives an empty text. The type is
// asserted first, so that null cannot pass for the empty text.
TEST(WindowCatalogTest, WhatAWindowLeftWithoutAChoiceGivesBack) {
    const WindowEntry* input = findWindowEntry(QStringLiteral("input"));
    const WindowEntry* adresy = findWindowEntry(QStringLiteral("adresy"));
    EXPECT_EQ(typeOf(input->cancelValue(OpenMode::Plain)), ValueType::Logical);
    EXPECT_FALSE(logicalOf(input->cancelValue(OpenMode::Plain)));
    EXPECT_TRUE(isNull(adresy->cancelValue(OpenMode::Plain)));
    const Value picked = adresy->cancelValue(OpenMode::Select);
    ASSERT_EQ(typeOf(picked), ValueType::Text);
    EXPECT_EQ(textOf(picked), QString());
    EXPECT_FALSE(adresy->modalFor(OpenMode::Plain));
    EXPECT_TRUE(adresy->modalFor(OpenMode::Select));
    // This window is modal even in Plain mode, so modalFor is not decided by the mode alone.
    EXPECT_TRUE(findWindowEntry(QStringLiteral("pristupye"))->modalFor(OpenMode::Plain));
}

}  // namespace
}  // namespace zelvar::knih
