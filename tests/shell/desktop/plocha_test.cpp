/*
 * Builds desktops with Plocha against a fake view, a memory store and scripted message boxes, and
 * reads back what the view was given. Company and zoom reach Plocha through callbacks, so a value
 * changed after construction counts at the next build. Naming another desktop leads to a build; to
 * have the same desktop built again, the tests call invalidate before defplocha. The last tests
 * turn to the file behind the favourites and to the choice of a replacement picture, using files
 * in the fakes' program folder.
 */
#include "shell/desktop/plocha.h"

#include <gtest/gtest.h>

#include <QFileInfo>

#include "desktopfakes.h"
#include "fakes.h"
#include "knih/settings/variables.h"
#include "shell/desktop/tiles.h"

namespace zelvar::testing {
namespace {

using namespace shell::desktop;

// A desktop pane that records the build.
class FakeDesktopView : public DesktopView {
public:
    struct Tile {
        QString name;
        QPointF at;
        double zoom;
        bool visible = true;
        bool enabled = true;
    };
    std::vector<Tile> tiles;
    QString heading;
    QString emptyText;
    QStringList helpPages;
    int width = 400;
    int charWidth = 7;  // pixels per character of the empty-desktop text
    // Counts rebuilds, which tells a skipped build from one that gave the same tiles.
    int clears = 0;

    // Drops the enabled tiles and keeps a disabled one, hidden and enabled again. Because of the
    // re-enabling, a kept tile lasts for one clear unless it is disabled anew: with a enabled and
    // b disabled, the first clear leaves b hidden and a second one empties the list.
    void clearForRebuild() override {
        ++clears;
        emptyText.clear();
        std::vector<Tile> kept;
        // The loop works on copies, so the changed flags reach the list through kept.
        for (Tile t : tiles) {
            if (!t.enabled) {
                t.visible = false;
                t.enabled = true;
                kept.push_back(t);
            }
        }
        tiles = kept;
    }
    void setHeading(const QString& h) override { heading = h; }
    int desktopWidth() const override { return width; }
    // Makes a kept tile visible again at its old position and zoom. The assignment doubles as the
    // return value, so a match gives true; false means that no tile of that name is held.
    bool showHiddenTile(const QString& name) override {
        for (Tile& t : tiles)
            if (t.name == name) return t.visible = true;
        return false;
    }
    void addTile(const QString& name, QPointF at, double zoom) override {
        tiles.push_back({name, at, zoom});
    }
    int visibleTileCount() const override {
        int n = 0;
        // A bool adds 0 or 1, so tiles kept hidden are left out of the count.
        for (const Tile& t : tiles) n += t.visible;
        return n;
    }
    // The width depends on the character count alone, not on installed fonts. The long empty text
    // has 41 characters, so it takes 41 × 7 = 287 pixels and fits the default width of 400.
    int textWidth(const QString& text) const override { return int(text.size()) * charWidth; }
    void showEmptyText(const QString& text) override { emptyText = text; }
    // Changes just the flag; the tile stays visible until the next clear.
    void disableTile(const QString& name) override {
        for (Tile& t : tiles)
            if (t.name == name) t.enabled = false;
    }
    void showHelpPage(const QString& page) override { helpPages << page; }

    // Lists the visible tiles in the order they are held, so a tile kept by a clear comes before
    // those added after it.
    QStringList names() const {
        QStringList out;
        for (const Tile& t : tiles)
            if (t.visible) out << t.name;
        return out;
    }
};

// Keeps the favourites in memory and counts the writes, so that saving an unchanged list can be
// told from not saving.
class MemoryOblibene : public OblibeneStore {
public:
    QStringList list;
    int writes = 0;
    QStringList read() const override { return list; }
    void write(const QStringList& names) override {
        ++writes;
        // An emptied list is stored as one empty entry, the same form that FileOblibeneStore reads
        // back after an empty list was written.
        list = names.isEmpty() ? QStringList{QString()} : names;
    }
};

struct DesktopFixture {
    ScopedFakes fakes;
    FakeDesktopView view;
    MemoryOblibene store;
    CompanyContext company;
    double zoom = 1.0;
    // Declared after the view, the store and the company: members are constructed in the order of
    // declaration, and this one is given the first two and reads the third through its callback.
    Plocha plocha{view, store, DesktopHooks{[this] { return company; }, {}}};
    DesktopFixture() {
        company.letters = QStringLiteral("PFSZ1O");
        plocha.zoomSource = [this] { return zoom; };
    }
};

// At zoom 1.5 the steps are 65 × 1.5 = 97.5 across and 75 × 1.5 = 112.5 down, starting from (10,
// 10). The third tile would stand at 205, past the limit of 195, so it goes to (10, 122.5).
TEST(TilePlacer, StepsAcrossAndDownByTheZoom) {
    TilePlacer placer(1.5, 300);  // new row when left would pass 300 - 105 = 195
    std::vector<QPointF> got;
    for (int i = 0; i < 5; ++i) got.push_back(placer.next());
    EXPECT_EQ(
        got, (std::vector<QPointF>{{10, 10}, {107.5, 10}, {10, 122.5}, {107.5, 122.5}, {10, 235}}));
    TilePlacer plain(1.0, 300);
    // Uses up the first row, so that the next call is the one that wraps.
    for (int i = 0; i < 4; ++i) plain.next();
    EXPECT_EQ(plain.next(), QPointF(10, 85));  // 10, 75, 140, 205 then 270 > 230
}

TEST(Defplocha, BuildsTheDesktopsTilesInOrderWithItsHeadingAndHelp) {
    DesktopFixture f;
    // p_plocha names the desktop that is wanted; defplocha builds it and records it in
    // p_plochaakt.
    f.plocha.p_plocha = QStringLiteral("faktury");
    f.plocha.defplocha();
    EXPECT_EQ(f.view.heading, "Fakturace");
    EXPECT_EQ(f.view.names(), (QStringList{"fakvyst", "fakprij", "prikaz", "pokladna", "banka",
                                           "objvyst", "objprij", "katalog", "dph", "saldo"}));
    EXPECT_EQ(f.view.helpPages, (QStringList{"Fakturace\\Fakturace.htm"}));
    EXPECT_EQ(f.plocha.p_plochaakt, "faktury");

    // The same desktop again changes nothing; a resize pass keeps the help pane.
    f.plocha.defplocha();
    EXPECT_EQ(f.view.clears, 1);
    f.plocha.invalidate();
    f.plocha.defplocha(QStringLiteral("resize"));
    EXPECT_EQ(f.view.clears, 2);
    EXPECT_EQ(f.view.helpPages.size(), 1);
}

TEST(Defplocha, ConditionalTilesFollowLettersMarkersAndOutsidePrograms) {
    DesktopFixture f;
    f.plocha.show(QStringLiteral("pucetni"));
    EXPECT_FALSE(f.view.names().contains("puprilohyprispevkove"));
    EXPECT_FALSE(f.view.names().contains("ostrev"));
    // Both conditions change while the desktop stays the same, so the tiles follow only once the
    // build is invalidated and run again.
    f.company.prispevkoveMarker = true;
    f.company.ostrevPath = QStringLiteral("/opt/ostrev/");
    f.plocha.invalidate();
    f.plocha.defplocha();
    // The added tile takes its own place in the desktop's order, at index 9, ahead of ostrev.
    EXPECT_EQ(f.view.names().indexOf("puprilohyprispevkove"), 9);
    EXPECT_EQ(f.view.names().last(), "ostrev");

    f.company.sqlMode = true;
    f.plocha.show(QStringLiteral("udrzba"));  // the desktop keeps reindexing in SQL mode
    EXPECT_EQ(f.view.names(), (QStringList{"ostatni", "import", "indexace", "obnova", "nulovani"}));
}

TEST(Defplocha, ADesktopTheCompanyLacksFallsBack) {
    // letters is what the company has, remembered is the desktop asked for and shown is the one
    // built. Without P or J, pucetni gives ostatni; with J it gives jucetni. PSZ has no F, so
    // faktury gives pucetni. An unknown name ends at ostatni as well, not at an empty desktop.
    struct Case {
        const char* letters;
        const char* remembered;
        const char* shown;
    };
    for (const Case& c : std::vector<Case>{{"FSZ", "pucetni", "ostatni"},
                                           {"JFSZ", "pucetni", "jucetni"},
                                           {"PSZ", "faktury", "pucetni"},
                                           {"PFSZ", "mzdy", "mzdy"},
                                           {"FSZ", "neznama", "ostatni"}}) {
        DesktopFixture f;
        f.company.letters = QString::fromLatin1(c.letters);
        f.plocha.show(QString::fromLatin1(c.remembered));
        // The replacement is written back to p_plocha, so the wanted and the built desktop agree
        // afterwards.
        EXPECT_EQ(f.plocha.p_plocha, c.shown) << c.letters << " " << c.remembered;
        EXPECT_EQ(f.plocha.p_plochaakt, c.shown);
    }
}

TEST(Defplocha, ZoomIsGivenToNewTilesAndHiddenTilesShowWhereTheyStand) {
    DesktopFixture f;
    f.zoom = 1.5;
    // Wide enough to keep the first three tiles in one row: at zoom 1.5 the limit is 1000 - 105 =
    // 895.
    f.view.width = 1000;
    f.plocha.show(QStringLiteral("seznamy"));
    // Stops here if there are fewer tiles, before tiles[1] and tiles[2] are read.
    ASSERT_GE(f.view.tiles.size(), 3u);
    EXPECT_EQ(f.view.tiles[1].at, QPointF(107.5, 10));
    EXPECT_EQ(f.view.tiles[2].at, QPointF(205, 10));
    EXPECT_EQ(f.view.tiles[0].zoom, 1.5);

    // The tile `ostatni` disabled itself and switches back: it is hidden, not destroyed, and
    // shown again when its desktop is next built.
    f.view.disableTile(QStringLiteral("ostatni"));
    f.plocha.show(QStringLiteral("ostatni"));
    // The hidden tile is at the front because the clear keeps it before the tiles of the new
    // desktop are added.
    EXPECT_EQ(f.view.tiles.front().name, "ostatni");
    EXPECT_FALSE(f.view.tiles.front().visible);
    f.plocha.show(QStringLiteral("seznamy"));
    EXPECT_EQ(f.view.names().front(), "ostatni");
    // The tile must not appear twice, once kept from before and once added by the build.
    EXPECT_EQ(std::count_if(f.view.tiles.begin(), f.view.tiles.end(),
                            [](const auto& t) { return t.name == "ostatni"; }),
              1);
}

TEST(Defplocha, EmptyFavouritesShowTheTextOrItsShortFormWhenNarrow) {
    DesktopFixture f;
    // One empty entry counts as having no favourites; it is what the store holds once the last one
    // is removed.
    f.store.list = {QString()};
    f.plocha.show(kOblibene);
    EXPECT_EQ(f.view.heading, "Oblíbené procedury");
    EXPECT_EQ(f.view.emptyText, "Tomuto zobrazení neodpovídá žádná položka");
    f.view.width = 200;  // 41 characters × 7 pixels do not fit
    f.plocha.invalidate();
    f.plocha.defplocha();
    EXPECT_EQ(f.view.emptyText, "Nejsou položky");
}

// While another desktop is shown, oblibene adds the tile; with the favourites on screen the same
// call removes it. Names are stored in lower case, so FakVyst and fakvyst are one entry.
TEST(Oblibene, AddingAskesAndRefusesADuplicate) {
    DesktopFixture f;
    f.plocha.show(QStringLiteral("faktury"));
    // The answers are used in order: Yes for the first add, Yes and then Ok for the second, where
    // the duplicate notice follows the question, and No for the third.
    f.fakes.messages->answers = {knih::Answer::Yes, knih::Answer::Yes, knih::Answer::Ok,
                                 knih::Answer::No};
    f.plocha.oblibene(QStringLiteral("FakVyst"));
    f.plocha.oblibene(QStringLiteral("fakvyst"));
    f.plocha.oblibene(QStringLiteral("saldo"));
    EXPECT_EQ(f.store.list, (QStringList{"fakvyst"}));
    EXPECT_EQ(f.store.writes, 3);  // saved whatever the answer
    EXPECT_EQ(
        f.fakes.messages->texts(),
        (QStringList{"Přidat k oblíbeným položkám?", "Přidat k oblíbeným položkám?",
                     "Zvolený prvek je již zařazen v oblíbených", "Přidat k oblíbeným položkám?"}));
    EXPECT_EQ(f.fakes.messages->boxes[2].request.title, " Oblíbené položky");
    EXPECT_EQ(f.fakes.messages->boxes[0].request.buttons, knih::Buttons::YesNo);
}

TEST(Oblibene, RemovingTheOnlyFavouriteLeavesTheEmptyText) {
    DesktopFixture f;
    f.store.list = {QStringLiteral("saldo"), QStringLiteral("sms")};
    f.plocha.show(kOblibene);
    EXPECT_EQ(f.view.names(), (QStringList{"saldo", "sms"}));
    f.fakes.messages->answers = {knih::Answer::No, knih::Answer::Yes, knih::Answer::Yes};
    f.plocha.oblibene(QStringLiteral("saldo"));  // No: nothing changes
    // Unlike a refused add, a refused removal does not write the list.
    EXPECT_EQ(f.store.writes, 0);
    // No call to show or defplocha follows, so the smaller set of tiles comes from a rebuild made
    // within oblibene.
    f.plocha.oblibene(QStringLiteral("saldo"));
    EXPECT_EQ(f.view.names(), (QStringList{"sms"}));
    f.plocha.oblibene(QStringLiteral("sms"));
    EXPECT_EQ(f.store.list, (QStringList{QString()}));
    EXPECT_TRUE(f.view.names().isEmpty());
    EXPECT_EQ(f.view.emptyText, "Tomuto zobrazení neodpovídá žádná položka");
    EXPECT_EQ(f.fakes.messages->texts().last(), "Odstranit z oblíbených položek?");
}

// The path is made from the company and the workstation: gs_firma 2 and p_memstanice .003 give
// Data/2/oblibene.003.
TEST(FileOblibeneStore, KeepsTheListInTheWorkstationFileOfTheCompany) {
    ScopedFakes fakes;
    knih::appState().programDir = fakes.programDir();
    knih::appState().gs_firma = QStringLiteral("2");
    knih::appState().zelvar.exists = true;
    knih::appState().zelvar.p_memstanice = QStringLiteral(".003");
    FileOblibeneStore store;
    // With no file yet, the list is empty. That differs from the single empty entry read at the
    // end, so a list not yet saved can be told from one that was emptied.
    EXPECT_TRUE(store.read().isEmpty());
    store.write({QStringLiteral("saldo"), QStringLiteral("sms")});
    const QString path = fakes.path(QStringLiteral("Data/2/oblibene.003"));
    EXPECT_EQ(FileOblibeneStore::path(), path);
    EXPECT_TRUE(QFileInfo::exists(path));
    EXPECT_EQ(store.read(), (QStringList{"saldo", "sms"}));
    store.write({});
    EXPECT_EQ(store.read(), (QStringList{QString()}));  // one empty entry
}

// The part up to bitm is dropped and the rest is looked up under ikony with another extension, so
// sklad\sklady.png is sought as sklad/sklady.bmp and sklad/sklady.jpg. If neither exists, the
// result is empty.
TEST(IkonyOverride, TakesBmpThenJpgOfTheSameRelativeName) {
    ScopedFakes fakes;
    const QString picture = QStringLiteral("..\\bitm\\sklad\\sklady.png");
    EXPECT_TRUE(ikonyOverride(fakes.programDir(), picture).isEmpty());
    fakes.writeFile(QStringLiteral("ikony/sklad/sklady.jpg"), "jpg");
    EXPECT_EQ(ikonyOverride(fakes.programDir(), picture), fakes.path("ikony/sklad/sklady.jpg"));
    // The jpg is still in place, so the next check shows that bmp is preferred and not merely
    // accepted.
    fakes.writeFile(QStringLiteral("ikony/sklad/sklady.bmp"), "bmp");
    EXPECT_EQ(ikonyOverride(fakes.programDir(), picture), fakes.path("ikony/sklad/sklady.bmp"));
}

}  // namespace
}  // namespace zelvar::testing
