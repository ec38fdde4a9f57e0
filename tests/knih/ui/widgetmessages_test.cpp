/*
 * Checks the message boxes and short notices as a user meets them, with real widgets. messageBox
 * and the waiting kinds of notice block until they are answered, so each test queues its key press
 * or click with a timer first and then makes the call; the timer fires inside the waiting event
 * loop. A notice that does not wait returns at once and stays reachable through noticeWindow,
 * which is null when none is shown.
 */
#include "knih/ui/widgetmessages.h"

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QApplication>
#include <QLabel>
#include <QMessageBox>
#include <QPushButton>
#include <QTest>
#include <QTimer>

#include "printers.h"

namespace zelvar::knih {
namespace {

// What the box looked like while it was open. It has to be copied then, because the box can no
// longer be examined once messageBox has returned.
struct BoxSeen {
    QString title, text;
    QMessageBox::Icon icon = QMessageBox::NoIcon;
    QStringList buttons;
    QString preselected;
};

// Reads the box on screen into `seen`, then presses the button with the given caption (none:
// Esc).
void answerBox(BoxSeen& seen, const QString& press) {
    // The zero delay runs this at the first turn of the event loop, which is the one the box
    // starts. The caption is copied, but `seen` is held by reference and must outlive the call
    // that shows the box.
    QTimer::singleShot(0, [&seen, press] {
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        if (!box) return;
        seen.title = box->windowTitle();
        seen.text = box->text();
        seen.icon = box->icon();
        for (QAbstractButton* b : box->buttons()) seen.buttons << b->text();
        // The order of the buttons in a box depends on the platform, so they are sorted, and the
        // expected lists stand in alphabetical order.
        seen.buttons.sort();
        if (box->defaultButton()) seen.preselected = box->defaultButton()->text();
        for (QAbstractButton* b : box->buttons())
            if (b->text() == press) return b->click();
        QTest::keyClick(box, Qt::Key_Escape);
    });
}

// In a request the number after the buttons is the preselected one, counted from 1: with YesNo, 2
// preselects Ne. The last number is the time limit, and 0 means none. An empty caption to press
// matches no button, so the third case goes out by Escape and yields Cancel.
TEST(WidgetMessagesTest, MessageBoxesWithTheProgramsTitlesAndButtons) {
    struct Case {
        MessageRequest request;
        QString press;
        QMessageBox::Icon icon;
        QStringList buttons;
        QString preselected;
        Answer answer;
    } cases[] = {
        {{QStringLiteral("Opravdu si přejete ukončit program ?"), kTitleQuestion,
          MessageIcon::Question, Buttons::YesNo, 2, 0},
         QStringLiteral("Ano"),
         QMessageBox::Question,
         {"Ano", "Ne"},
         QStringLiteral("Ne"),
         Answer::Yes},
        {{QStringLiteral("Zadejte heslo"), kTitleWarning, MessageIcon::Exclamation, Buttons::Ok, 1,
          0},
         QStringLiteral("OK"),
         QMessageBox::Warning,
         {"OK"},
         QStringLiteral("OK"),
         Answer::Ok},
        {{QStringLiteral("Uložit změny?"), kTitleQuestion, MessageIcon::Question,
          Buttons::YesNoCancel, 1, 0},
         QString(),
         QMessageBox::Question,
         {"Ano", "Ne", "Storno"},
         QStringLiteral("Ano"),
         Answer::Cancel},
        {{QStringLiteral("Soubor je otevřen."), kTitleError, MessageIcon::Critical,
          Buttons::RetryCancel, 1, 0},
         QStringLiteral("Opakovat"),
         QMessageBox::Critical,
         {"Opakovat", "Storno"},
         QStringLiteral("Opakovat"),
         Answer::Retry},
    };
    WidgetMessages messages;
    for (const Case& c : cases) {
        // A fresh record for each case, so that a box which never appeared cannot pass with the
        // values of the one before.
        BoxSeen seen;
        answerBox(seen, c.press);
        const Answer answer = messages.messageBox(c.request);
        EXPECT_EQ(seen.title, c.request.title);
        EXPECT_EQ(seen.text, c.request.text);
        EXPECT_EQ(seen.icon, c.icon);
        EXPECT_EQ(seen.buttons, c.buttons);
        EXPECT_EQ(seen.preselected, c.preselected);
        EXPECT_EQ(answer, c.answer) << c.request.text.toStdString();
    }
}

// Nobody presses anything here. The answer is Timeout and not Ok, so a caller can tell a box that
// ran out from one that was confirmed.
TEST(WidgetMessagesTest, ABoxWithATimeClosesByItself) {
    WidgetMessages messages;
    EXPECT_EQ(messages.messageBox({QStringLiteral("Zálohuji data..."), kTitleInfo,
                                   MessageIcon::Information, Buttons::Ok, 1, 1}),
              Answer::Timeout);
}

TEST(WidgetMessagesTest, TimedAndWaitingNoticesEndWithAKeyOrClick) {
    WidgetMessages messages;
    QString shown;
    QTimer::singleShot(20, [&] {
        // The text is read inside the timer because the window is gone by the time notice returns.
        if (NoticeWindow* n = messages.noticeWindow()) shown = n->text();
        // The key goes to whichever widget has the focus, as a real one would; where no widget has
        // it, the notice itself receives the key.
        QTest::keyClick(
            QApplication::focusWidget() ? QApplication::focusWidget() : messages.noticeWindow(),
            Qt::Key_Space);
    });
    messages.notice(QStringLiteral("Kurzy byly staženy."), NoticeWait::Timed, 30);
    EXPECT_EQ(shown, QStringLiteral("Kurzy byly staženy."));
    EXPECT_EQ(messages.noticeWindow(), nullptr);

    QTimer::singleShot(20, [&] {
        if (NoticeWindow* n = messages.noticeWindow()) QTest::mouseClick(n, Qt::LeftButton);
    });
    // ForKey is given no time, so the click alone lets this call return.
    messages.notice(QStringLiteral("Stiskněte klávesu."), NoticeWait::ForKey);
    EXPECT_EQ(messages.noticeWindow(), nullptr);
}

TEST(WidgetMessagesTest, ATimedNoticeEndsWhenItsTimeRunsOut) {
    WidgetMessages messages;
    messages.notice(QStringLiteral("Hotovo."), NoticeWait::Timed, 1);
    EXPECT_EQ(messages.noticeWindow(), nullptr);
}

// A second notice replaces the first, so there is one at a time. It goes away through clearNotice
// or a key press.
TEST(WidgetMessagesTest, ANonWaitingNoticeStaysUntilTheNextOrAKey) {
    WidgetMessages messages;
    messages.notice(QStringLiteral("Čekejte, prosím..."), NoticeWait::NoWait);
    ASSERT_NE(messages.noticeWindow(), nullptr);
    EXPECT_EQ(messages.noticeWindow()->text(), QStringLiteral("Čekejte, prosím..."));
    messages.notice(QStringLiteral("Přiděluji klíče..."), NoticeWait::NoWait);
    ASSERT_NE(messages.noticeWindow(), nullptr);
    EXPECT_EQ(messages.noticeWindow()->text(), QStringLiteral("Přiděluji klíče..."));
    messages.clearNotice();
    EXPECT_EQ(messages.noticeWindow(), nullptr);

    messages.notice(QStringLiteral("Čekejte, prosím..."), NoticeWait::NoWait);
    // The key is sent to an unrelated window: a notice that does not wait must notice keys pressed
    // anywhere in the program, since the user goes on working elsewhere.
    QWidget other;
    other.show();
    QTest::keyClick(&other, Qt::Key_A);
    EXPECT_EQ(messages.noticeWindow(), nullptr);
}

}  // namespace
}  // namespace zelvar::knih
