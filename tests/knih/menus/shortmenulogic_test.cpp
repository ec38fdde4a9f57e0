/*
 * Checks the rules behind the short menu: which items exist, which are enabled, which exports a
 * record source offers, when a window has a user-module folder, and how a caption gets its access
 * key. The menu tests fill a ShortMenuContext, pass it to shortmenuItems or exportDocumentItems
 * and compare the returned items with literal lists, so no window is opened. The enabling and
 * export rules run as parameterised cases, where one row is one context and its expected outcome.
 * The folder test works on real directories under the path given by ScopedFakes.
 */
#include "knih/menus/shortmenulogic.h"

#include <gtest/gtest.h>

#include <QDir>

#include "fakes.h"

namespace zelvar::testing {
namespace {

using knih::MenuWindowKind;

// Reduces the menu to the numbers a user could pick, in menu order. Separators are dropped
// whatever their enabled flag says, and since they take numbers too, 3 and 11 never appear in an
// expected list.
std::vector<int> enabledItems(const ShortMenuContext& c) {
    std::vector<int> out;
    for (const ShortMenuItem& i : shortmenuItems(c))
        if (!i.isSeparator() && i.enabled) out.push_back(i.number);
    return out;
}

// Everything a window could offer, so that only the window's class decides.
ShortMenuContext everything(MenuWindowKind kind, const QString& window) {
    ShortMenuContext c;
    c.kind = kind;
    c.window = window;
    c.recordSource = QStringLiteral("c_fakvyst");
    // These flags are the ones a case switches off again through with(). sqlfiltergrid is not set
    // here, so a case that needs it has to set it itself.
    c.hasActiveColumn = true;
    c.hasInitialLayout = true;
    c.sqlfiltrmem = QStringLiteral("fakvyst");
    c.sqlMode = true;
    c.clipboardHasText = true;
    c.userModuleFolder = true;
    return c;
}

TEST(ShortMenuItems, CaptionsKeysAndShortcutsInOrder) {
    // A default context is enough: the test looks at captions, keys and shortcuts, and the full
    // list is expected even with no window and no record source.
    const auto items = shortmenuItems({});
    struct Expected {
        const char* caption;
        char16_t key;
        const char* shortcut;
    } expected[] = {
        {"Kopírovat text", u'K', "Ctrl+C"},
        {"Vložit položky z textu", u'V', "Ctrl+V"},
        {"", 0, ""},
        {"Export seznamu položek", u'x', "Ctrl+E"},
        {"Export dokladů do datových souborů", u'E', "Ctrl+D"},
        {"Import dokladů z datových souborů", u'I', "Ctrl+I"},
        {"Uživatelský modul", u'U', "Ctrl+U"},
        {"Změna pořadí akuálního sloupce", u'Z', "Ctrl+Z"},
        {"Výchozí nastavení rozměrů a pořadí sloupců", u't', "Ctrl+T"},
        {"Sumarizace", u'S', "Ctrl+S"},
        {"", 0, ""},
        {"SQL filtr", u'Q', "Alt+Q"},
    };
    // This must be an ASSERT: the loop runs to items.size() and indexes expected with it, so a
    // longer menu would read past the end of the array.
    ASSERT_EQ(items.size(), std::size(expected));
    for (size_t i = 0; i < items.size(); ++i) {
        // Numbers start at 1 and count the separators. The separator at index 2 is number 3, which
        // makes "Export seznamu položek" number 4, the number the enabling cases use.
        EXPECT_EQ(items[i].number, int(i + 1));
        EXPECT_EQ(items[i].caption, QString::fromUtf8(expected[i].caption));
        // A separator is expected to carry the null character as its key. The printed i + 1 is the
        // item number, since the loop index itself would be one too low.
        EXPECT_EQ(items[i].key, QChar(expected[i].key)) << i + 1;
        EXPECT_EQ(items[i].shortcut, QString::fromUtf8(expected[i].shortcut));
    }
}

// The name becomes the suffix of the generated test, so it has to be unique in the suite and made
// of letters and digits. The enabled numbers must be in ascending order, because vectors are
// compared element by element.
struct EnablingCase {
    const char* name;
    ShortMenuContext context;
    std::vector<int> enabled;
};

// Holds no state of its own; it exists to hand one EnablingCase to the test body.
class ShortMenuEnabling : public ::testing::TestWithParam<EnablingCase> {};

TEST_P(ShortMenuEnabling, EnablesByTheActiveWindow) {
    EXPECT_EQ(enabledItems(GetParam().context), GetParam().enabled);
}

// Takes the context by value, lets f change that copy and returns it. This allows a variation of
// everything() to be written inside the Values list, where no statements can stand.
ShortMenuContext with(ShortMenuContext c, const std::function<void(ShortMenuContext&)>& f) {
    f(c);
    return c;
}

// Read the cases against each other to see a single rule. LocalModeGreysSqlFilter differs from
// InvoiceList in sqlMode alone, and its list loses just 12. With no text on the clipboard an item
// list loses 2, and without an active column a list loses 8.
INSTANTIATE_TEST_SUITE_P(
    Cases, ShortMenuEnabling,
    ::testing::Values(
        // The list-bound items 2, 4, 5, 6, 8 and 10 are greyed in an edit window.
        EnablingCase{"EditWindow", everything(MenuWindowKind::Edit, "fakturye"), {1, 7, 9, 12}},
        EnablingCase{"InvoiceList",
                     everything(MenuWindowKind::List, "faktury"),
                     {1, 4, 5, 6, 7, 8, 9, 10, 12}},
        EnablingCase{"InvoiceItemList",
                     everything(MenuWindowKind::ItemList, "fakturypol"),
                     {1, 2, 6, 7, 9, 12}},
        EnablingCase{"OrderItemListEmptyClipboard",
                     with(everything(MenuWindowKind::ItemList, "objednavkypoloz"),
                          [](auto& c) { c.clipboardHasText = false; }),
                     {1, 6, 7, 9, 12}},
        EnablingCase{"ListWithoutActiveColumn",
                     with(everything(MenuWindowKind::List, "adresy"),
                          [](auto& c) { c.hasActiveColumn = false; }),
                     {1, 4, 5, 6, 7, 9, 10, 12}},
        EnablingCase{
            "LocalModeGreysSqlFilter",
            with(everything(MenuWindowKind::List, "faktury"), [](auto& c) { c.sqlMode = false; }),
            {1, 4, 5, 6, 7, 8, 9, 10}},
        EnablingCase{"SqlModeWithPreFilterOnly",
                     with(everything(MenuWindowKind::List, "ucdenik"),
                          [](auto& c) {
                              // The remembered filter is emptied while sqlfiltergrid is set, and
                              // 12 is still expected: in SQL mode either of the two settings is
                              // enough. The expected list also lacks 7 and 9, the user module and
                              // the default layout, whose flags are cleared below.
                              c.sqlfiltrmem.clear();
                              c.sqlfiltergrid = true;
                              c.userModuleFolder = false;
                              c.hasInitialLayout = false;
                          }),
                     {1, 4, 6, 8, 10, 12}},
        EnablingCase{"SqlModeWithoutFilterSettings",
                     with(everything(MenuWindowKind::Other, "kalendar"),
                          [](auto& c) {
                              // sqlMode stays on, but neither filter setting is given, so 12 is
                              // expected to be grey.
                              c.sqlfiltrmem.clear();
                              c.userModuleFolder = false;
                              c.hasInitialLayout = false;
                          }),
                     {1}}),
    [](const auto& info) { return std::string(info.param.name); });

// One record source with the state around it. An empty captions list means that no export may be
// offered at all.
struct ExportCase {
    const char* source;
    int terminals;
    bool currentRow;
    const char* cloud;
    std::vector<const char*> captions;
};

class ExportChoice : public ::testing::TestWithParam<ExportCase> {};

TEST_P(ExportChoice, FollowsTheRecordSource) {
    ShortMenuContext c;
    c.recordSource = QString::fromUtf8(GetParam().source);
    c.terminals = GetParam().terminals;
    c.hasCurrentRow = GetParam().currentRow;
    c.cloudCore = QString::fromUtf8(GetParam().cloud);
    // Whole lists are compared, so a missing caption, an extra one and a wrong order all fail.
    QStringList got, want;
    for (const auto& i : exportDocumentItems(c)) got << i.caption;
    for (const char* s : GetParam().captions) want << QString::fromUtf8(s);
    EXPECT_EQ(got, want);
}

// The source decides first: c_fakprij and c_pepokladna offer nothing even with terminals and a
// current row. The other fields then add entries: katalog has one export with 0 terminals and no
// cloud core, and three with 1 terminal and "MOD_A". c_skldokla goes from nothing at 0 terminals
// to the XML export at 3.
INSTANTIATE_TEST_SUITE_P(
    Cases, ExportChoice,
    ::testing::Values(
        ExportCase{
            "c_fakvyst",
            0,
            true,
            "",
            {"Export aktuálního dokladu ve formátu ISDOC",
             "Export zobrazeného seznamu faktur do souboru ve formátu ISDOC",
             "Export aktuálního dokladu v XML formátu ZELVAR", "Export faktur do Zelvar-Online",
             "Export aktuálního dokladu ve formátu Global INVOIC",
             "Export zobrazeného seznamu faktur do souborů ve formátu Global INVOIC"}},
        ExportCase{"c_fakprij", 2, true, "", {}},
        ExportCase{"katalog", 0, true, "", {"Export katalogu do Zelvar-Online"}},
        ExportCase{
            "katalog",
            1,
            true,
            "MOD_A",
            {"Export katalogu do Zelvar-Online", "Export katalogu do přenosného terminálu Zelvar",
             "Export katalogu na cloud datové jádro"}},
        ExportCase{"c_adresy", 0, false, "", {"Export adres do Zelvar-Online"}},
        ExportCase{"c_skldokla", 0, true, "", {}},
        ExportCase{"c_skldokla", 3, false, "", {"Export aktuálního dokladu v XML formátu ZELVAR"}},
        ExportCase{"c_objvyst",
                   3,
                   true,
                   "",
                   {"Export aktuálního dokladu v XML formátu ZELVAR",
                    "Export dokladu do přenosného terminálu Zelvar (Alt+E)"}},
        ExportCase{"c_pepokladna", 3, true, "", {}}));

TEST(UserModule, OnlyWhereTheWindowsFolderExists) {
    ScopedFakes fakes;
    const QString data = fakes.path(QStringLiteral("Data"));
    ASSERT_TRUE(QDir().mkpath(data + QStringLiteral("/Exporty/faktury")));
    // A plain file with a window's name, so that a mere existence check would wrongly say true for
    // "katalog".
    fakes.writeFile(QStringLiteral("Data/Exporty/katalog"), "not a folder");
    fakes.writeFile(QStringLiteral("Data/Exporty/adresy/modul.sh"), "#!/bin/sh\n");
    // Lies beside Exporty, so "../elsewhere" leads to a folder that does exist. The expected false
    // therefore proves that the name is refused, not that the folder is absent. The empty name is
    // similar, as it would lead to Exporty itself.
    ASSERT_TRUE(QDir().mkpath(data + QStringLiteral("/elsewhere")));
    struct Case {
        const char* window;
        bool exists;
    } cases[] = {{"faktury", true},  {"adresy", true},        {"katalog", false},
                 {"pebanka", false}, {"../elsewhere", false}, {"", false}};
    for (const Case& c : cases)
        EXPECT_EQ(userModuleFolderExists(data, QString::fromUtf8(c.window)), c.exists) << c.window;
}

// The expected texts use Qt's mark-up, where "&" underlines the next letter and "&&" shows a plain
// ampersand. The mark goes before the first matching letter, as in "nas&tavení" for 't'. An
// ampersand already in the caption must be doubled, so "A & B" with key B becomes "A && &B".
TEST(AccessKey, MarksTheKeyLetter) {
    struct Case {
        const char* caption;
        char16_t key;
        const char* text;
    } cases[] = {
        {"Export seznamu položek", u'x', "E&xport seznamu položek"},
        {"Výchozí nastavení rozměrů a pořadí sloupců", u't',
         "Výchozí nas&tavení rozměrů a pořadí sloupců"},
        {"Export dokladu do přenosného terminálu Zelvar (Alt+E)", u't',
         "Expor&t dokladu do přenosného terminálu Zelvar (Alt+E)"},
        {"SQL filtr", u'Q', "S&QL filtr"},
        {"A & B", u'B', "A && &B"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(withAccessKey(QString::fromUtf8(c.caption), QChar(c.key)),
                  QString::fromUtf8(c.text));
}

}  // namespace
}  // namespace zelvar::testing
