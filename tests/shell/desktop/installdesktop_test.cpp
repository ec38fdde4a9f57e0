/*
 * Checks the desktop when it is installed into the real ZelvarWindow instead of a bare main
 * window. The tests call the window's hooks directly, then look at the desktop name kept by both
 * window and shell, the station calls, the settings file and the rows of tiles. installDesktop has
 * to come before the hooks are called, as it connects them to the shell.
 */
#include "shell/desktop/installdesktop.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QFile>
#include <QLabel>
#include <QSet>

#include "desktopfakes.h"
#include "fakes.h"
#include "knih/data/schema.h"
#include "knih/data/schemaupdate.h"
#include "shell/mainwindowlogic.h"
#include "shell/desktop/contbase.h"
#include "shell/desktop/plochawidget.h"
#include "shell/desktop/qvrtoolapp.h"

namespace zelvar::testing {
namespace {

TEST(InstallDesktop, TheMainWindowsCompanyOpeningBuildsTreeAndDesktopAndItsQuitRunsTheProtocol) {
    ScopedFakes fakes;
    knih::appState().programDir = fakes.programDir();
    knih::appState().g_firmoduly = QStringLiteral("PFSZ");
    shell::ZelvarWindow window;
    shell::desktop::DesktopShell* desktop = shell::desktop::installDesktop(window);
    EXPECT_TRUE(desktop->toolbar()->isHidden());  // until the first activation

    shell::ZelvarHooks& h = window.hooks();
    h.company.defstrom();
    EXPECT_FALSE(desktop->strom().nodes().empty());
    window.p_plocha = QStringLiteral("faktury");
    // With no current desktop noted, defplocha has to build the requested one; afterwards window
    // and shell name the same desktop.
    window.p_plochaakt.clear();
    h.company.defplocha();
    EXPECT_EQ(desktop->plocha().p_plochaakt, "faktury");
    EXPECT_EQ(window.p_plochaakt, "faktury");
    EXPECT_EQ(window.findChild<QLabel*>(QStringLiteral("LblPlocha"))->text(), "Fakturace");

    // A tile switching the desktop: the window keeps the new one for its settings.
    desktop->plocha().show(QStringLiteral("seznamy"));
    EXPECT_EQ(window.p_plocha, "seznamy");

    h.createToolbar();
    EXPECT_FALSE(desktop->toolbar()->isHidden());
    fakes.messages->answers = {knih::Answer::No};
    h.quit(false);
    EXPECT_EQ(fakes.messages->texts(), (QStringList{"Opravdu si přejete ukončit program ?"}));
    EXPECT_FALSE(desktop->quit().p_konecclick);
}

TEST(InstallDesktop, QuitWithNothingModalOpenEndsUnregistersAndSavesTheSettings) {
    ScopedFakes fakes;
    knih::appState().programDir = fakes.programDir();
    knih::appState().g_moduly = QStringLiteral("J1FSZO P1FSZO");
    shell::declareShellTables(knih::appSchema());
    ASSERT_FALSE(knih::createSystem());
    QStringList stations;
    {
        shell::ZelvarWindow window;
        shell::desktop::DesktopShell* desktop = shell::desktop::installDesktop(window);
        // Replaced after the install and before start. The list lives outside the inner block,
        // because the hook still writes to it while the window is destroyed.
        window.hooks().stanicetest = [&stations](const QString& action, const QString&,
                                                 const QString&, bool) {
            stations << action;
            return false;
        };
        ASSERT_TRUE(window.start());
        // The settings file is not there after start, so finding it at the end shows that it was
        // written later.
        ASSERT_FALSE(QFile::exists(fakes.path("Data/Zelvar.001")));
        // Drops what start itself reported, leaving the list to the entries of the quit.
        stations.clear();
        fakes.messages->answers = {knih::Answer::Yes};
        window.hooks().quit(false);
        EXPECT_TRUE(desktop->quit().p_konecclick);
        EXPECT_TRUE(stations.isEmpty());  // the window itself ends the run
    }
    EXPECT_EQ(stations, QStringList{"end"});
    EXPECT_TRUE(QFile::exists(fakes.path("Data/Zelvar.001")));
}

TEST(InstallDesktop, AWiderDesktopPlacesTheTilesOfTheBuiltDesktopAgain) {
    ScopedFakes fakes;
    knih::appState().programDir = fakes.programDir();
    knih::appState().g_firmoduly = QStringLiteral("PFSZ");
    shell::ZelvarWindow window;
    shell::desktop::installDesktop(window);
    window.resize(400, 500);
    window.show();
    QApplication::processEvents();
    window.p_plocha = QStringLiteral("faktury");
    window.p_plochaakt.clear();
    window.hooks().company.defplocha();  // built while the window is still narrow

    auto* plocha = window.findChild<shell::desktop::PlochaWidget*>();
    ASSERT_TRUE(plocha);
    // Counts the different top edges of the tiles not hidden, which is the number of rows.
    auto rows = [&] {
        QSet<int> tops;
        for (const auto* t : plocha->tiles())
            if (!t->isHidden()) tops.insert(t->y());
        return tops.size();
    };
    // From here on just the window's width changes: defplocha is not called again, so fewer rows
    // mean the tiles followed the resize.
    const qsizetype narrow = rows();
    window.resize(1600, 500);
    QApplication::processEvents();
    EXPECT_LT(rows(), narrow) << "the tiles follow the wider desktop";
}

}  // namespace
}  // namespace zelvar::testing
