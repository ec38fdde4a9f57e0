/*
 * Exercises the title window, the main window and the application keys together under Qt's
 * offscreen platform. Key events go to the native window handle, pass the installed AppKeys and
 * end in the Qvrapp object, which asks the window host or the shell to act. The host and the flag
 * that allows closing are process-wide, so the tests set them back at the end.
 */
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QKeyEvent>
#include <QPushButton>
#include <QTimer>
#include <QWindow>

#include "fakes.h"
#include "knih/core/appstate.h"
#include "knih/ui/windowhooks.h"
#include "shell/appkeys.h"
#include "shell/qvrapp.h"
#include "shell/qvtitulni.h"
#include "shell/windowhost.h"
#include "shell/zelvarwindow.h"

namespace zelvar::testing {
namespace {

TEST(Qvtitulni, ContinuesByItselfOffscreenAndKonecEndsTheRun) {
    ScopedFakes fakes;
    // No button is pressed here; a run that waited for the user would hang the test.
    EXPECT_TRUE(shell::Qvtitulni::run());  // the offscreen platform continues by itself

    shell::Qvtitulni window;
    EXPECT_EQ(window.windowTitle(), "ZELVAR - účetní a evidenční systém");
    EXPECT_EQ(window.start()->text(), "&Pokračovat");
    EXPECT_EQ(window.konec()->text(), "&Konec");
    window.konec()->click();
    EXPECT_EQ(window.result(), QDialog::Rejected);
}

TEST(ZelvarWindow, CaptionNamesTheProgramAndItsVersion) {
    ScopedFakes fakes;
    // The caption is a static function that reads the globals, so no window has to be built. The
    // date is shortened to day and month, 15 October 2024 giving "15.10.".
    knih::appState().g_cisverze = "2024.10";
    knih::appState().g_datumverze = QDate(2024, 10, 15);
    EXPECT_EQ(shell::ZelvarWindow::caption(),
              "ZELVAR - účetní a evidenční systém (verze 2024.10 ze dne 15.10.)");
    // A second running instance is told apart by the suffix alone; the text before it keeps its
    // closing bracket.
    knih::appState().p_firstinstance = false;
    EXPECT_TRUE(shell::ZelvarWindow::caption().endsWith(") (2)"));
}

class RecordingHost : public shell::WindowHost {
public:
    QStringList fronted;
    shell::OpenResult openWindow(const QString&, const QVariantList&) override { return {}; }
    bool bringToFront(const QString& name) override {
        fronted << name;
        return true;
    }
};

TEST(AppKeys, F5InAnyWindowBringsTheOpenWindowsToTheFront) {
    ScopedFakes fakes;
    // Set before Qvrapp is built, so that the mark of the running instance stays in the folder of
    // the test.
    fakes.environment->vars.insert("XDG_RUNTIME_DIR", fakes.path("run"));
    auto host = std::make_shared<RecordingHost>();
    shell::setWindowHost(host);
    shell::AppKeys::install();
    shell::Qvrapp app;
    // List and count belong together: the refresh takes the names from the first and how many are
    // valid from the second.
    knih::appState().g_screenforms = {"faktury", "adresy"};
    knih::appState().g_screenformcount = 2;

    shell::ZelvarWindow window;
    window.show();
    // The handle is null until the native window has been created, which is why the window is
    // shown first.
    ASSERT_TRUE(window.windowHandle());
    QKeyEvent press(QEvent::KeyPress, Qt::Key_F5, Qt::NoModifier);
    // Sent to the QWindow rather than to the widget, where a real key press enters as well.
    // sendEvent() returns only after delivery, so the result can be checked at once.
    QCoreApplication::sendEvent(window.windowHandle(), &press);
    EXPECT_EQ(host->fronted, (QStringList{"faktury", "adresy"}));

    // The second key takes the same way in but ends in the shell and not in the window host.
    QKeyEvent f1(QEvent::KeyPress, Qt::Key_F1, Qt::NoModifier);
    QCoreApplication::sendEvent(window.windowHandle(), &f1);
    ASSERT_EQ(fakes.shell->calls.size(), 1u);
    EXPECT_EQ(fakes.shell->calls[0].target, fakes.path("zelvar.chm"));
    shell::setWindowHost(nullptr);
}

}  // namespace
}  // namespace zelvar::testing

namespace zelvar::testing {
namespace {

// The layout designer keeps the main window open until it closes itself.
TEST(ZelvarWindowClose, RefusedWhileTheMainWindowIsNotClosable) {
    ScopedFakes fakes;
    shell::ZelvarWindow w;
    w.show();
    // While the flag is off, close() returns false and the window stays. The flag is global and
    // has to be switched on again, or later windows would refuse to close as well.
    knih::setMainWindowClosable(false);
    EXPECT_FALSE(w.close());
    knih::setMainWindowClosable(true);
    EXPECT_TRUE(w.close());
}

}  // namespace
}  // namespace zelvar::testing
