// The main menu bar as data: its size, captions with access keys, the enabling rules of the
// pads and items for each kind of company, the list-by-kind search and the export decision.
#include "shell/mainmenu.h"

#include <gtest/gtest.h>

namespace zelvar::testing {
namespace {

using namespace zelvar::shell;

// Pins the pads in order together with the totals of the whole tree, so adding or removing an
// entry means adapting the numbers here as well.
TEST(Hlavnimenu, EightPadsAndTheWholeBar) {
    const QList<MenuEntry>& pads = hlavnimenu();
    QStringList captions;
    // The marked caption carries an ampersand before the access key, which need not be the first
    // letter: "Úče&tnictví" answers to T.
    for (const MenuEntry& p : pads) captions << p.markedCaption();
    EXPECT_EQ(captions, (QStringList{"&Soubor", "Úče&tnictví", "&Fakturace", "Sk&lady", "&Mzdy",
                                     "&Ostatní", "Úp&ravy", "&Nápověda"}));
    const MenuCounts c = countMenu(pads);
    EXPECT_EQ(c.popups, 24);
    EXPECT_EQ(c.commands, 137);
    EXPECT_EQ(c.nested, 16);
    EXPECT_EQ(c.separators, 12);
}

TEST(Hlavnimenu, ShortcutsStatusTextsAndCommands) {
    const MenuEntry* konec = findMenuEntry({"Soubor", "Konec"});
    // Entries are found by their captions from the pad downwards, written without the ampersand.
    // The check after each lookup stops the test before a null pointer would be used.
    ASSERT_TRUE(konec);
    EXPECT_EQ(konec->shortcutText, "ALT+F4");
    EXPECT_EQ(konec->command, MenuCommand::Quit);
    const MenuEntry* doklady = findMenuEntry({"Sklady", "Skladové doklady"});
    ASSERT_TRUE(doklady);
    EXPECT_EQ(doklady->status, "Příjemky, výdejky, prodejky ...");
    const MenuEntry* prijate = findMenuEntry({"Fakturace", "Faktury přijaté"});
    ASSERT_TRUE(prijate);
    EXPECT_EQ(prijate->command, MenuCommand::ListByKind);
    EXPECT_EQ(prijate->kind, "FakPrij");
    // The kind appears both in its own field and as the second argument, so a change of kind has
    // to touch both.
    EXPECT_EQ(prijate->arguments, (QVariantList{false, "FakPrij"}));
    const MenuEntry* rozvaha =
        findMenuEntry({"Účetnictví", "Podvojné účetnictví", "Výstupní sestavy", "Rozvaha"});
    ASSERT_TRUE(rozvaha);
    EXPECT_EQ(rozvaha->window, "puvykazy");
    // The window name alone does not say which report is meant; the argument selects it.
    EXPECT_EQ(rozvaha->arguments, QVariantList{"ROZVAHA"});
    const MenuEntry* export_ = findMenuEntry({"Úpravy", "Export dat"});
    ASSERT_TRUE(export_);
    EXPECT_EQ(export_->shortcut, "Ctrl+E");
    EXPECT_EQ(findMenuEntry({"Nápověda", "Napište nám  (e-mail)", "Morvane, s.r.o."})->window,
              "MORV");
    EXPECT_EQ(findMenuEntry({"Ostatní", "Seznamy, číselníky", "Protokol akcí"})->markedCaption(),
              "&Protokol akcí");
    EXPECT_EQ(
        findMenuEntry({"Účetnictví", "Podvojné účetnictví", "Výstupní sestavy", "Doklady dle účtů"})
            ->markedCaption(),
        "Doklady dle &účtů");
    // An entry without an access key gives its caption back unchanged.
    EXPECT_EQ(findMenuEntry({"Sklady", "Výstupní sestavy", "Skladové obraty"})->markedCaption(),
              "Skladové obraty");
}

// Evaluates the rule of the found entry alone and does not ask whether the pad or submenu above it
// is enabled. A path that leads nowhere is reported as a failure, so a misspelt caption cannot
// pass as a disabled entry.
bool enabled(const QStringList& path, const MenuContext& c) {
    const MenuEntry* e = findMenuEntry(path);
    EXPECT_TRUE(e) << path.join(" > ").toStdString();
    return e && menuEnabled(e->when, c);
}

TEST(MenuEnabling, FollowsTheCompanyWithoutRebuildingTheBar) {
    // With this context the accounting pad is off while invoicing stays on, and the yearly
    // transfer can be reached.
    MenuContext none{"N", "FSZO", false, ""};
    EXPECT_FALSE(enabled({"Účetnictví"}, none));
    EXPECT_TRUE(enabled({"Fakturace", "Ostatní funkce", "Roční převod"}, none));
    EXPECT_TRUE(enabled({"Fakturace"}, none));
    EXPECT_FALSE(enabled({"Soubor", "Změna uživatele"}, none));

    // The second text lacks the F of the other two contexts, and Fakturace is off; it has the S,
    // and Sklady is on. This is also the one context with a non-empty last text, and the one where
    // changing the user is expected to be possible.
    MenuContext single{"J", "JSZ", false, "A1B2"};
    EXPECT_FALSE(enabled({"Fakturace"}, single));
    EXPECT_TRUE(enabled({"Sklady"}, single));
    EXPECT_TRUE(enabled({"Účetnictví", "Daňová evidence"}, single));
    EXPECT_FALSE(enabled({"Účetnictví", "Podvojné účetnictví"}, single));
    // The reverse of the first context, where the same item was enabled.
    EXPECT_FALSE(enabled({"Fakturace", "Ostatní funkce", "Roční převod"}, single));
    EXPECT_TRUE(enabled({"Soubor", "Změna uživatele"}, single));

    const MenuContext doubleEntry{"P", "PFSZ5", true, ""};
    EXPECT_TRUE(enabled({"Účetnictví", "Podvojné účetnictví"}, doubleEntry));
    EXPECT_FALSE(enabled({"Účetnictví", "Daňová evidence"}, doubleEntry));
    EXPECT_TRUE(enabled({"Účetnictví", "Podvojné účetnictví", "Redodov orur"}, doubleEntry));
    EXPECT_TRUE(enabled({"Soubor", "Nastavení SQL"}, doubleEntry));
    // Two items of the same submenu get different answers, so the rule belongs to the item and not
    // to the submenu.
    EXPECT_FALSE(
        enabled({"Ostatní", "Údržba systému", "Oprava setřídění (indexace)"}, doubleEntry));
    EXPECT_TRUE(enabled({"Ostatní", "Údržba systému", "Nastavení sítě"}, doubleEntry));
    EXPECT_FALSE(enabled({"Úpravy", "Externí úlohy"}, doubleEntry));
    // A copy that differs in the plug-in flag alone, so nothing else can account for the item
    // becoming enabled.
    MenuContext plugins = doubleEntry;
    plugins.pluginsExist = true;
    EXPECT_TRUE(enabled({"Úpravy", "Externí úlohy"}, plugins));
    EXPECT_EQ(downloadPage(true), "https://www.morvane.cz/zelvar-sql/");
    EXPECT_EQ(downloadPage(false), "https://www.morvane.cz/cz/aktualni-verze-programu/");
}

TEST(ActivateForm, ListsByKindAndOtherWindowsByName) {
    // The result is a position in this list, counted from 0, or -1 if no open window fits.
    const QList<OpenWindowInfo> open = {
        {"adresy", true, "adresy"}, {"Faktury", true, "fakvyst"}, {"puvykazy", false, ""}};
    // A window whose flag is true has to agree in name and kind, both compared without regard to
    // case: FakVyst finds fakvyst at position 1.
    EXPECT_EQ(findActivateTarget(open, "Faktury", "FakVyst"), 1);
    EXPECT_EQ(findActivateTarget(open, "faktury", "FakPrij"), -1);  // a second list opens
    EXPECT_EQ(findActivateTarget(open, "Objednavky", "ObjVyst"), -1);
    // Here the flag is false, so the name is enough and the differing second text does not matter:
    // the window at position 2 is brought forward again.
    EXPECT_EQ(findActivateTarget(open, "puvykazy", "VYSLEDOVKA"), 2);
}

TEST(ExportDat, ListRunsItsExportMainWindowGetsTheMessageOthersNothing) {
    // The first argument leads to the list's export and the second to the message; with neither
    // set, nothing happens.
    EXPECT_EQ(exportAction(true, false), ExportAction::RunListExport);
    EXPECT_EQ(exportAction(false, true), ExportAction::ShowMessage);
    EXPECT_EQ(exportAction(false, false), ExportAction::Nothing);
}

}  // namespace
}  // namespace zelvar::testing
