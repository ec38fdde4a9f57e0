/*
 * Drives the title window of the program through its own widgets and through its static run(). The
 * constructor reads the text file and the version, so program folder and files must be ready
 * before a window is built. The keyboard tests need a shown and active window with focus on a
 * button. run() first compares the version on disk with the running one and tells by its result
 * whether the start may go on.
 */
#include "shell/qvtitulni.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTest>

#include "fakes.h"
#include "knih/core/appstate.h"
#include "knih/settings/variables.h"
#include "knih/ui/windowhooks.h"

namespace zelvar::testing {
namespace {

TEST(QvtitulniWindow, ShowsVersionButtonsAndTheInformationText) {
    ScopedFakes fakes;
    knih::appState().programDir = fakes.programDir();
    knih::VariableSet v;
    v.set(QStringLiteral("gf_text"), knih::Value(QStringLiteral("Vítejte.")));
    // The information text is written before the window exists. The window is never shown in this
    // test, so everything checked below has to be in place after construction.
    v.write(fakes.path(QStringLiteral("Data/qvtitulni.mem")));
    shell::Qvtitulni w;
    EXPECT_EQ(w.windowTitle(), "ZELVAR - účetní a evidenční systém");
    EXPECT_EQ(w.p_cisverze, "2024/01");
    EXPECT_EQ(w.p_datumverze, "17.04.");
    EXPECT_EQ(w.findChild<QLabel*>("LblVerze")->text(), "Verze 2024/01");
    EXPECT_EQ(w.findChild<QLabel*>("LblDatum")->text(), "ze dne 17.04.");
    // isHidden() tells that the label was hidden explicitly. isVisible() would be false for any
    // child here, because the window itself is not shown.
    EXPECT_TRUE(w.lblSqlVerze()->isHidden());
    EXPECT_EQ(w.napoveda()->toolTip(), "Nejprve si přečtěte ...");
    EXPECT_EQ(w.edtbox1()->toPlainText(), "Vítejte.");
    // Two separate properties: a read-only field could still take the focus, a disabled one
    // cannot.
    EXPECT_TRUE(w.edtbox1()->isReadOnly());
    EXPECT_FALSE(w.edtbox1()->isEnabled());
}

TEST(QvtitulniWindow, KonecEscAndTheCloseBoxEndTheRunButTheLetterKAloneDoesNot) {
    ScopedFakes fakes;
    // The keys are sent to QApplication::focusWidget(), which is null without an active window.
    // Activating the window and focusing the Konec button gives them a receiver.
    auto shown = [](shell::Qvtitulni& w) {
        w.show();
        QApplication::setActiveWindow(&w);
        w.konec()->setFocus();
    };
    shell::Qvtitulni w;
    shown(w);
    // The button has the focus and K is its mnemonic letter, yet the plain letter must leave the
    // window open; the shortcut needs Alt.
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_K);
    EXPECT_TRUE(w.isVisible());
    EXPECT_EQ(w.result(), 0);
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_K, Qt::AltModifier);
    EXPECT_EQ(w.result(), QDialog::Rejected);

    shell::Qvtitulni w2;
    shown(w2);
    QTest::keyClick(&w2, Qt::Key_Escape);
    EXPECT_EQ(w2.result(), QDialog::Rejected);

    shell::Qvtitulni w3;
    w3.show();
    w3.close();
    EXPECT_EQ(w3.result(), QDialog::Rejected);
}

TEST(QvtitulniWindow, HelpLinkAndMaximising) {
    ScopedFakes fakes;
    QString topic;
    // The hook is process-wide and holds a reference to the local topic, so it has to be taken out
    // again before this test ends.
    knih::setHelpHook([&](const QString& t) { topic = t; });
    shell::Qvtitulni w;
    w.show();
    w.napoveda()->click();
    EXPECT_EQ(topic, "Úvod do aplikace ZELVAR");
    knih::setHelpHook({});

    QTest::mouseClick(w.www(), Qt::LeftButton);
    ASSERT_EQ(fakes.shell->calls.size(), 1u);
    EXPECT_EQ(fakes.shell->calls[0].target, "https://www.morvane.cz");

    // The fixed size is noted before the attempt; afterwards the window must be neither maximised
    // nor larger than this.
    const QSize size(w.p_width, w.p_height);
    w.showMaximized();
    EXPECT_FALSE(w.isMaximized());
    EXPECT_EQ(w.size(), size);
}

TEST(QvtitulniRun, ANewerBuildOnDiskEndsThisRunWithTheMessage) {
    ScopedFakes fakes;
    knih::appState().programDir = fakes.programDir();
    // The marker names 2024/02 while the running version is 2024/01, so the disk counts as newer
    // and run() returns false after one message.
    fakes.writeFile(QStringLiteral("LblUpdate"), "2024/02 05.05.");
    EXPECT_FALSE(shell::Qvtitulni::run());
    ASSERT_EQ(fakes.messages->boxes.size(), 1u);
    EXPECT_EQ(fakes.messages->boxes[0].request.text,
              "Při instalaci nové verze systém neumožnil aktualizaci včech částí aplikace "
              "Zelvar.\nProgram provede automatické zrušení těchto souborů.\nSpusťte prosím ještě "
              "jednou instalační soubor a v nabídce zvolte \"Opravit\".");
    EXPECT_EQ(fakes.messages->boxes[0].request.title, " Upozornění");
    EXPECT_TRUE(fakes.shell->calls.empty());  // nothing is run or deleted

    // INITAPI sets the globals and shows nothing; an older marker lets the start go on.
    EXPECT_TRUE(shell::Qvtitulni::run(QStringLiteral("INITAPI")));
    EXPECT_EQ(knih::appState().g_cisverze, "2024/01");
    // The marker is overwritten with 2023/12, which is below 2024/01 and no longer stops the
    // start.
    fakes.writeFile(QStringLiteral("LblUpdate"), "2023/12 02.12.");
    EXPECT_TRUE(shell::Qvtitulni::run());  // offscreen: continues by itself
}

}  // namespace
}  // namespace zelvar::testing
