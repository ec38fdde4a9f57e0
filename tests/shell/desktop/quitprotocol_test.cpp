/*
 * Runs cmdkonec against a fake host and fake windows that log each step, so both the steps and
 * their order can be checked. The question comes first, and a No stops everything after it. The
 * end-of-run jobs open their windows before the active and open windows are examined, so a modal
 * window refuses the end when the jobs are already done. Ending the event loop is the last step.
 */
#include "shell/desktop/quitprotocol.h"

#include <gtest/gtest.h>

#include "desktopfakes.h"
#include "fakes.h"

namespace zelvar::testing {
namespace {

using namespace shell::desktop;

class FakeQuitHost : public QuitHost {
public:
    bool mainWindow = true;
    // Has three states: empty when no window is active, false for a modeless window and true for a
    // modal one. An empty value lets the end go through.
    std::optional<bool> activeModal;
    std::vector<OpenWindowState> open;
    QStringList log;
    bool mainWindowExists() const override { return mainWindow; }
    void closeCalendarAndCalculator() override { log << QStringLiteral("close calendar"); }
    std::optional<bool> activeWindowModal() const override { return activeModal; }
    std::vector<OpenWindowState> openWindows() const override { return open; }
    void bringToFront(int index) override { log << QStringLiteral("front %1").arg(index); }
    // Logs the end instead of stopping a loop, so the test carries on and can check that it came
    // last.
    void endEventLoop() override { log << QStringLiteral("end"); }
};

struct QuitFixture {
    ScopedFakes fakes;
    FakeQuitHost host;
    FakeDesktopWindows windows;
    // Handed to the jobs through a callback, so a value set after construction is the one they
    // read. With VYPNUTO the DravuneParametry job is left out.
    QString dravune = QStringLiteral("VYPNUTO");
    QuitProtocol quit{host, QuitProtocol::standardJobs(windows, [this] { return dravune; })};
    QuitFixture() {
        // The fake does not hold the job windows as open once they have been opened.
        windows.keepOpen = false;
        knih::appState().programDir = fakes.programDir();
    }
};

TEST(QuitProtocol, NoChangesNothing) {
    QuitFixture f;
    f.fakes.messages->answers = {knih::Answer::No};
    f.quit.cmdkonec();
    EXPECT_TRUE(f.windows.log.isEmpty());
    // An empty host log shows that after No even the calendar stays open.
    EXPECT_TRUE(f.host.log.isEmpty());
    EXPECT_FALSE(f.quit.p_konecclick);
    ASSERT_EQ(f.fakes.messages->boxes.size(), 1u);
    const auto& box = f.fakes.messages->boxes[0].request;
    EXPECT_EQ(box.text, "Opravdu si přejete ukončit program ?");
    EXPECT_EQ(box.title, " Ukončení programu");
    EXPECT_EQ(box.icon, knih::MessageIcon::Question);
    EXPECT_EQ(box.buttons, knih::Buttons::YesNo);
}

TEST(QuitProtocol, RunsTheEndOfRunJobsInOrderThenEnds) {
    QuitFixture f;
    // The two files are empty: their presence alone turns on the two export jobs.
    f.fakes.writeFile(QStringLiteral("Data/1/ExportExternalDeviceAutomatic.001"), {});
    f.fakes.writeFile(QStringLiteral("Data/1/ExportOnlineSummaryAutomatic.001"), {});
    f.dravune = QStringLiteral("MOD_AGENDA;X");
    f.fakes.messages->answers = {knih::Answer::Yes};
    f.host.activeModal = false;
    // Open windows do not hold up the end as long as none of them is modal.
    f.host.open = {{QStringLiteral("faktury"), false}, {QStringLiteral("adresy"), false}};
    f.quit.cmdkonec();
    EXPECT_EQ(f.windows.log, (QStringList{R"(open EET: "FISKALIZACE_NEODESLANE")",
                                          R"(open ExportExterniZarizeni: "EXPORT")",
                                          R"(open ImportOnline: "EXPORT_PREHLED")",
                                          R"(open DravuneParametry: "END_AGENDA")",
                                          R"(open proc_zalohovani: "AUTOZALOHA")"}));
    EXPECT_EQ(f.host.log, (QStringList{"close calendar", "end"}));
    EXPECT_TRUE(f.quit.p_konecclick);
}

TEST(QuitProtocol, OptionalJobsWaitForTheirFilesAndMode) {
    QuitFixture f;
    f.quit.cmdkonec(true);  // no question
    EXPECT_TRUE(f.fakes.messages->boxes.empty());
    // These two jobs need neither a file nor a mode. They are the first and the last of the full
    // order, so the optional ones fall between them.
    EXPECT_EQ(f.windows.log, (QStringList{R"(open EET: "FISKALIZACE_NEODESLANE")",
                                          R"(open proc_zalohovani: "AUTOZALOHA")"}));
    EXPECT_EQ(f.host.log, (QStringList{"close calendar", "end"}));  // no window active
}

TEST(QuitProtocol, AModalWindowRefusesTheEndAfterTheJobs) {
    QuitFixture f;
    f.fakes.messages->answers = {knih::Answer::Yes};
    f.host.activeModal = true;  // Alt+F4 in a modal edit window
    f.quit.cmdkonec();
    // Both unconditional jobs have run by now, and the calendar is closed too; a refused end does
    // not undo either.
    EXPECT_EQ(f.windows.log.size(), 2);
    EXPECT_EQ(f.fakes.messages->texts(), (QStringList{"Opravdu si přejete ukončit program ?",
                                                      "Nejprve dokončete rozpracovaný formulář."}));
    EXPECT_EQ(f.fakes.messages->boxes[1].request.title, " Upozornění");
    EXPECT_EQ(f.fakes.messages->boxes[1].request.icon, knih::MessageIcon::Information);
    EXPECT_EQ(f.host.log, (QStringList{"close calendar"}));
    // The flag is set when the end goes through, not when it is asked for.
    EXPECT_FALSE(f.quit.p_konecclick);

    // A modeless window active with a modal one open behind it: that one comes forward.
    f.host.activeModal = false;
    f.host.open = {{QStringLiteral("faktury"), false}, {QStringLiteral("fakturye"), true}};
    f.quit.cmdkonec(true);
    // The number is the index in openWindows, where the modal window stands second.
    EXPECT_EQ(f.host.log.last(), "front 1");
    EXPECT_FALSE(f.host.log.contains("end"));
    EXPECT_FALSE(f.quit.p_konecclick);
}

TEST(QuitProtocol, WithoutAMainWindowOnlyTheQuestionAndTheEnd) {
    QuitFixture f;
    f.host.mainWindow = false;
    f.fakes.messages->answers = {knih::Answer::Yes};
    f.quit.cmdkonec();
    EXPECT_TRUE(f.windows.log.isEmpty());
    EXPECT_EQ(f.host.log, (QStringList{"close calendar", "end"}));
    // The loop ends with the flag still false, so p_konecclick does not mark an end without a main
    // window.
    EXPECT_FALSE(f.quit.p_konecclick);
}

}  // namespace
}  // namespace zelvar::testing
