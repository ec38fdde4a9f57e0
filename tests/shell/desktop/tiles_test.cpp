/*
 * Checks the tile and desktop tables for consistency and then clicks tiles through TileClick. A
 * click looks up the tile's form among the open windows, brings a match forward or opens a new
 * window with arguments taken from the company at that moment, and some tiles switch the desktop,
 * show help or start something through the shell instead. The fixture's callbacks and fake windows
 * record which of these happened.
 */
#include "shell/desktop/tiles.h"

#include <gtest/gtest.h>

#include <QSet>

#include "desktopfakes.h"
#include "fakes.h"
#include "shell/desktop/plocha.h"

namespace zelvar::testing {
namespace {

using namespace shell::desktop;

// Keeps the tables in step: a name may occur once, and a desktop may list just the names that
// exist. The set compares with case, so a desktop has to spell a name exactly as the tile table
// does, although findTile accepts another case.
TEST(TileTable, EveryTileOnceAndEveryDesktopTileKnown) {
    QSet<QString> names;
    for (const TileDef& t : tileTable()) {
        EXPECT_FALSE(names.contains(t.name)) << t.name.toStdString();
        names.insert(t.name);
        EXPECT_TRUE(t.picture.startsWith(QLatin1String("bitm\\"))) << t.name.toStdString();
        // The form is empty exactly for the four actions listed here. A new action that opens no
        // window has to be added to this condition.
        EXPECT_EQ(t.form.isEmpty(),
                  t.action == TileAction::SwitchDesktop || t.action == TileAction::Ostrev ||
                      t.action == TileAction::PrimyKanalKB || t.action == TileAction::SbirkaZakonu)
            << t.name.toStdString();
    }
    // Adding or removing a tile means changing this number.
    EXPECT_EQ(names.size(), 69);
    for (const DesktopDef& d : desktopTable())
        for (const DesktopTile& t : d.tiles)
            EXPECT_TRUE(names.contains(t.name)) << t.name.toStdString();
    EXPECT_EQ(findTile(QStringLiteral("SazbyDPH"))->form, "sazbyDPH");
    // The caption is compared with its leading, double and trailing spaces.
    EXPECT_EQ(findTile(QStringLiteral("import"))->caption, " Import  dat ");
}

struct TileFixture {
    ScopedFakes fakes;
    FakeDesktopWindows windows;
    CompanyContext company;
    QStringList switched;
    QStringList help;
    TileClick click{
        windows, DesktopHooks{[this] { return company; }, [this](const QString& t) { help << t; }},
        [this](const QString& d) { switched << d; }};
    // The result of findTile is dereferenced without a check, so the name must be in the table.
    void tile(const char* name) { click.click(*findTile(QString::fromLatin1(name))); }
};

TEST(TileClick, InvoiceTilesFindTheirOwnBook) {
    TileFixture f;
    // Both invoice tiles use the faktury window, and the second name says which list it holds.
    // With fakprij open, fakvyst therefore counts as not open. The two order tiles share
    // objednavky in the same way.
    f.windows.add(QStringLiteral("faktury"), QStringLiteral("fakprij"));
    f.tile("fakvyst");  // only the received list is open: a second list
    f.tile("fakvyst");  // and then that one comes forward
    f.tile("objprij");
    f.tile("objprij");
    f.tile("objvyst");
    EXPECT_EQ(f.windows.log,
              (QStringList{R"(open faktury: false, "fakvyst")", "front faktury fakvyst",
                           R"(open objednavky: "", "prijate")", "front objednavky objprij",
                           R"(open objednavky: "", "vystavene")"}));
}

TEST(TileClick, AnOpenWindowComesForwardWithoutTheTilesArguments) {
    TileFixture f;
    f.windows.add(QStringLiteral("mzpersonal"));  // open in personnel mode
    // mzdy and dochazka lead to the same form, so both find this one window and leave it in the
    // mode it was opened in.
    f.tile("mzdy");
    f.tile("dochazka");
    // Added in lower case, the window is still found for the form sazbyDPH, and the log shows the
    // form's own spelling.
    f.windows.add(QStringLiteral("sazbydph"));
    f.tile("sazbydph");
    EXPECT_EQ(f.windows.log,
              (QStringList{"front mzpersonal", "front mzpersonal", "front sazbyDPH"}));
}

TEST(TileClick, TheCompanyTileBringsTheOpenCompanyListForward) {
    TileFixture f;
    f.tile("firmy");
    f.tile("firmy");
    EXPECT_EQ(f.windows.log, (QStringList{"open firmy: true", "front firmy"}));
    // The second click must not leave a second list behind.
    EXPECT_EQ(f.windows.count(QStringLiteral("firmy")), 1);
}

TEST(TileClick, ArgumentsAreTakenAtTheClick) {
    TileFixture f;
    // With keepOpen off, a repeated click opens the window again instead of bringing it forward,
    // so the arguments show up in the log each time.
    f.windows.keepOpen = false;
    f.company.firma = QStringLiteral("1");
    f.tile("zalohovani");
    f.company.firma = QStringLiteral("3");  // a company switch
    f.tile("zalohovani");
    f.tile("obnova");
    f.tile("firmy");
    f.tile("sklkarty");
    f.tile("sqlsynchronizace");
    f.tile("personalistika");
    EXPECT_EQ(f.windows.log,
              (QStringList{R"(open proc_zalohovani: "", "data\1\")",
                           R"(open proc_zalohovani: "", "data\3\")",
                           R"(open proc_zalohovani: "OBNOVA", "data\3\")", "open firmy: true",
                           R"(open katalog: false, "karty")",
                           R"(open SQLNastaveni: "synchronizace")", "open mzpersonal: "}));
}

TEST(TileClick, TilesWithTheirOwnAction) {
    // Two ways of clicking are used: click for the tile and clickPicture for its picture. For
    // ostrev just the picture starts the program, and that needs ostrevPath to be set; for saldo
    // the picture does the same as the tile.
    TileFixture f;
    f.tile("seznamy");
    f.tile("udrzba");
    f.tile("ostatni");
    EXPECT_EQ(f.switched, (QStringList{"seznamy", "udrzba", "ostatni"}));
    // Tells which tiles are disabled by their own click. It holds for a tile that opens a window,
    // firmy, as well as for one that switches the desktop.
    EXPECT_TRUE(tileDisablesItself(*findTile("seznamy")));
    EXPECT_TRUE(tileDisablesItself(*findTile("firmy")));
    EXPECT_FALSE(tileDisablesItself(*findTile("fakvyst")));

    f.tile("ostrev");                           // the caption: a tile without a window does nothing
    f.click.clickPicture(*findTile("ostrev"));  // no folder known: nothing
    f.company.ostrevPath = QStringLiteral("/opt/ostrev/");
    f.click.clickPicture(*findTile("ostrev"));
    f.click.clickPicture(*findTile("primykanalkb"));  // not installed: the help topic
    f.tile("sbirkazakonu");
    f.click.clickPicture(*findTile("saldo"));  // other pictures click like the tile
    EXPECT_EQ(f.help, (QStringList{"Přímý kanál KB"}));
    // One call comes from the ostrev picture after its path was set, the other from sbirkazakonu.
    // The earlier clicks on ostrev add none.
    ASSERT_EQ(f.fakes.shell->calls.size(), 2u);
    EXPECT_EQ(f.fakes.shell->calls[0].target, "/opt/ostrev/Ostrev7.exe");
    EXPECT_EQ(f.fakes.shell->calls[1].target, "https://www.zakonyprolidi.cz");
    EXPECT_EQ(f.windows.log, (QStringList{"open saldo: "}));
    EXPECT_TRUE(f.switched.size() == 3);
}

TEST(TileClick, TheTraceNamesTheStepWhileErrorLoggingIsOn) {
    TileFixture f;
    f.windows.keepOpen = false;
    // p_errorlog is still empty, so this click leaves no trace text.
    f.tile("zalohovani");
    EXPECT_TRUE(knih::appState().zelvar.p_errorinfo.isEmpty());
    knih::appState().zelvar.p_errorlog = QStringLiteral("start");
    f.tile("zalohovani");
    EXPECT_EQ(knih::appState().zelvar.p_errorinfo,
              R"(Otevření okna proc_zalohovani "", "data\1\")");
    // With the window now open the click takes the other branch, and the new text replaces the
    // earlier one.
    f.windows.add(QStringLiteral("proc_zalohovani"));
    f.tile("zalohovani");
    EXPECT_EQ(knih::appState().zelvar.p_errorinfo, "Aktivace okna proc_zalohovani");
}

}  // namespace
}  // namespace zelvar::testing
