// The program settings rules: zoom bounds, which switches may change, the standard colour kept
// over a restart and what "Uložit" hands back.
#include "shell/panes/zelvarpar.h"

#include <gtest/gtest.h>

#include "fakes.h"
#include "shell/mainwindowlogic.h"

namespace zelvar::shell::panes {
namespace {

TEST(Zelvarpar, ZoomBoundsFollowTheScreenWidth) {
    const struct {
        // The expected maxima fit one eighth of the width with the fraction dropped and 100 as the
        // floor: 1366 / 8 = 170.75 gives 170, while 640 / 8 = 80 is raised to 100.
        int width, maximum;
    } cases[] = {{800, 100}, {1600, 200}, {1920, 240}, {1366, 170}, {640, 100}};
    for (const auto& c : cases) EXPECT_EQ(zoomMaximum(c.width), c.maximum) << c.width;
    // Both ends belong to the range. At width 1600 it runs from 100 to 200, so 210 fails the upper
    // bound and 90 the lower one.
    EXPECT_TRUE(zoomAccepted(100, 1600));
    EXPECT_TRUE(zoomAccepted(200, 1600));
    EXPECT_FALSE(zoomAccepted(210, 1600));
    EXPECT_FALSE(zoomAccepted(90, 1600));
}

TEST(Zelvarpar, SwitchesThatMayChange) {
    testing::ScopedFakes fakes;
    fakes.writeFile(QStringLiteral("hub/ZelvarHub.exe"), "x");
    const QString hub = fakes.path(QStringLiteral("hub/ZelvarHub.exe"));
    // The number string and the hub path must both fit. The same existing hub passes with "157"
    // and fails with "15", and "157" does not help when the path is empty or names a file that was
    // not written.
    EXPECT_TRUE(terminalEnabled(QStringLiteral("157"), hub));
    EXPECT_FALSE(terminalEnabled(QStringLiteral("15"), hub));
    EXPECT_FALSE(terminalEnabled(QStringLiteral("157"), QString()));
    EXPECT_FALSE(
        terminalEnabled(QStringLiteral("157"), fakes.path(QStringLiteral("hub/jiny.exe"))));
    // Asked before the admin program is written next to the hub, so the answer is empty; the same
    // call after the write returns its full path.
    EXPECT_TRUE(terminalAdminProgram(hub).isEmpty());
    fakes.writeFile(QStringLiteral("hub/ZelvarHub.Admin.exe"), "x");
    EXPECT_EQ(terminalAdminProgram(hub), fakes.path(QStringLiteral("hub/ZelvarHub.Admin.exe")));
    EXPECT_FALSE(sqlFilterEnabled(false));
    EXPECT_TRUE(sqlFilterEnabled(true));
}

TEST(Zelvarpar, SaveRules) {
    ProgramSettings stored;
    stored.plochaobrazek = QStringLiteral("a.jpg");
    stored.plochabarva = kZelvarColour;
    stored.sqlfiltergrid = true;
    // Starting from a copy means that only the switches set below differ from the stored settings.
    ProgramSettings edited = stored;
    edited.platebniterminal = true;
    edited.sqlfiltergrid = false;
    edited.selectonentry = true;
    // With both flags false the terminal switch comes back off although it was edited to on, while
    // selectonentry passes through untouched. The zoom goes in as a percentage and is kept as a
    // factor, 150 becoming 1.5.
    SaveResult r = zelvarparSave(stored, edited, 150, false, false);
    EXPECT_FALSE(r.settings.platebniterminal);
    EXPECT_TRUE(r.settings.sqlfiltergrid);  // local mode keeps the stored value
    EXPECT_TRUE(r.settings.selectonentry);
    EXPECT_DOUBLE_EQ(r.settings.zvetsenizelvar, 1.5);
    EXPECT_FALSE(r.pictureChanged);
    EXPECT_FALSE(r.colourChanged);
    edited.plochaobrazek = QStringLiteral("A.jpg");  // compared exactly
    // With both flags true the edited values of both switches are taken over. The picture names
    // differ only in letter case, which is enough to count as a change.
    r = zelvarparSave(stored, edited, 100, true, true);
    EXPECT_TRUE(r.settings.platebniterminal);
    EXPECT_FALSE(r.settings.sqlfiltergrid);
    EXPECT_TRUE(r.pictureChanged);
}

TEST(Zelvarpar, StandardColourStaysAfterARestart) {
    testing::ScopedFakes fakes;
    const int designed = kZelvarColour;
    const int standard = standardColour(designed);
    // The two colours have to differ, otherwise the last comparison could not tell the saved
    // colour from the designed one handed to read().
    EXPECT_NE(standard, designed);
    EXPECT_NE(standardColour(rgbNumber(255, 10, 10)), rgbNumber(255, 10, 10));
    ZelvarSettings s;
    s.plochabarva = standard;
    const QString path = fakes.path(QStringLiteral("Data/Zelvar.001"));
    s.write(path, true);
    // A new object stands for the restarted program, so the colour can reach it only through the
    // written file.
    ZelvarSettings restarted;
    ASSERT_TRUE(restarted.read(path, designed));
    EXPECT_EQ(restarted.plochabarva, standard);
}

}  // namespace
}  // namespace zelvar::shell::panes
