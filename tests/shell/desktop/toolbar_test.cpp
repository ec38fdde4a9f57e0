/*
 * Checks the toolbar's button table and what a click on each kind of button leads to.
 * ToolbarActions either opens or reactivates a window or passes the click on to a callback, and
 * the fixture turns the callbacks into text lines so that their order and arguments can be
 * compared.
 */
#include "shell/desktop/toolbar.h"

#include <gtest/gtest.h>

#include "desktopfakes.h"
#include "fakes.h"

namespace zelvar::testing {
namespace {

using namespace shell::desktop;

TEST(Toolbar, FifteenButtonsInOrderAndThreeShownByTheCompany) {
    QStringList captions;
    for (const ToolbarButton& b : toolbarButtons()) captions << b.caption;
    EXPECT_EQ(captions, (QStringList{"Firma", "Adresář", "CRM", "Úkoly", "Oblíbené", "Kalkulátor",
                                     "Cloud", "Manažer", "E-Shop", "www", "Podpora", "e-mail",
                                     "Hledat", "Nápověda", "Konec"}));
    EXPECT_EQ(findButton("CmdKonec")->tooltip, "Ukončení programu (Alt+F4)");
    CompanyContext plain;
    plain.letters = QStringLiteral("PFSZ");
    CompanyContext full;
    full.letters = QStringLiteral("PFSZ19C");
    // Three buttons depend on the company's letters: all are hidden with PFSZ and shown once 1, 9
    // and C are added. The names are converted as UTF-8 because one contains Ú.
    for (const char* name : {"CmdCRM", "CmdÚkoly", "CmdEShop"}) {
        EXPECT_FALSE(buttonShown(*findButton(QString::fromUtf8(name)), plain)) << name;
        EXPECT_TRUE(buttonShown(*findButton(QString::fromUtf8(name)), full)) << name;
    }
    EXPECT_TRUE(buttonShown(*findButton("CmdFirma"), plain));
}

struct ToolbarFixture {
    ScopedFakes fakes;
    FakeDesktopWindows windows;
    QStringList calls;
    ToolbarActions actions{
        windows,
        {DesktopHooks{{}, [this](const QString& t) { calls << "help " + t; }},
         [this] { calls << QStringLiteral("oblibene"); },
         [this](bool nomessage) { calls << QStringLiteral("quit %1").arg(nomessage); },
         [this](const QString& k, const QString& a, const QString& w) {
             // Passing all three to one arg call fills the places together, so a percent sign in
             // one value is not taken as a place for the next.
             calls << QStringLiteral("emwww %1|%2|%3").arg(k, a, w);
         }}};
};

TEST(Toolbar, ReactivatesOrOpensButSearchOpensANewWindowEachTime) {
    ToolbarFixture f;
    // Windows stay open in the fake, so a second click brings one forward. CmdHledat is the
    // exception: its second click opens another window.
    for (const char* b : {"CmdFirma", "CmdFirma", "Command1", "Command1", "CmdCRM", "CmdÚkoly",
                          "CmdCloud", "Command5", "CmdEShop", "CmdEShop", "CmdHledat", "CmdHledat"})
        f.actions.click(QString::fromUtf8(b));
    EXPECT_EQ(f.windows.log,
              (QStringList{"open firmy: true", "front firmy", "open adresy: false", "front adresy",
                           "open CRM: ", "open ukoly: ", "open ImportOnline: ", "open grafy: ",
                           "open EShop: ", "front EShop", "open Hledat: ", "open Hledat: "}));
}

TEST(Toolbar, LinksHelpFavouritesAndQuit) {
    ToolbarFixture f;
    for (const char* b :
         {"Command3", "Command9", "ComPodpora", "CmdMail", "CmdNápověda", "CmdKonec"})
        f.actions.click(QString::fromUtf8(b));
    // Read at the click: the same button now passes an address in the second argument, where it
    // gave a code in the third before.
    knih::appState().g_sqlverze = true;
    f.actions.click(QStringLiteral("Command9"));
    // The 0 after quit is the false value of nomessage, so the button asks for an end with the
    // question.
    EXPECT_EQ(f.calls, (QStringList{"oblibene", "emwww I||MORV", "emwww I||COMP", "emwww E||COMP",
                                    "help Aplikace ZELVAR", "quit 0",
                                    "emwww I|www.morvane.cz/zelvar-sql|"}));
    // The calculator is started through the shell and adds nothing to the callback list.
    f.actions.click(QStringLiteral("Command4"));
    ASSERT_EQ(f.fakes.shell->calls.size(), 1u);
    EXPECT_EQ(f.fakes.shell->calls[0].target, "calc.exe");
}

}  // namespace
}  // namespace zelvar::testing
