/*
 * Drives the real progress window through its life: Init shows it with a message, updatebar moves
 * the bar and the caption, setmessage resizes the label, and reaching 100 percent closes it. The
 * window remembers the last whole percent, so repeated updates within one percent cost no redraw.
 * updatebar at 100 does not return until the wait is over, so anything meant to happen during the
 * wait has to be scheduled beforehand.
 */
#include "knih/ui/term.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QElapsedTimer>
#include <QFrame>
#include <QLabel>
#include <QTest>
#include <QTimer>

#include "printers.h"

namespace zelvar::knih {
namespace {

TEST(TermTest, OpensWithTheMessageAndAnEmptyBar) {
    Term t;
    EXPECT_EQ(t.lblmessage()->text(), QStringLiteral("Hlášení"));
    // Before Init the label lacks the trailing blank; "0% " after it proves that Init has drawn
    // the first step.
    EXPECT_EQ(t.lblpercent()->text(), QStringLiteral("0%"));
    t.Init(Value(QStringLiteral("Přepočítávám sklad")));
    EXPECT_TRUE(t.isVisible());
    EXPECT_EQ(t.lblmessage()->text(), QStringLiteral("Přepočítávám sklad"));
    EXPECT_EQ(t.lblpercent()->text(), QStringLiteral("0% "));
    EXPECT_EQ(t.windowTitle(), QStringLiteral("0% Pracuji ..."));
    EXPECT_EQ(t.shpthermbar()->width(), 0);

    Term hidden;
    // The second argument keeps the window off the screen, yet the labels are still filled in.
    hidden.Init(Value(Decimal(5)), true);  // not a text: an empty message
    EXPECT_FALSE(hidden.isVisible());
    EXPECT_EQ(hidden.lblmessage()->text(), QString());
}

TEST(TermTest, OnlyAChangeOfTheWholePercentRedraws) {
    Term t;
    t.Init();
    // Taken after Init, which draws the zero percent itself, so the difference counts the two
    // updates alone.
    const int before = t.redraws();
    t.updatebar(50.4);
    t.updatebar(50.9);
    EXPECT_EQ(t.redraws(), before + 1);
    EXPECT_EQ(t.lblpercent()->text(), QStringLiteral("50% "));
    EXPECT_EQ(t.nlastpercent, 50);
    // The width still belongs to 50.4, the call that drew, and not to 50.9. The 6 pixels are the
    // part of the border's width that the bar does not use.
    EXPECT_EQ(t.shpthermbar()->width(), (t.shp3dthermborder()->width() - 6) * 504 / 1000);
}

TEST(TermTest, PercentIsClampedAndTurnsWhiteOverTheBar) {
    Term t;
    t.Init();
    t.updatebar(-5);
    EXPECT_EQ(t.lblpercent()->text(), QStringLiteral("0% "));
    t.updatebar(44);
    EXPECT_EQ(t.lblpercent()->palette().color(QPalette::WindowText), QColor(Qt::black));
    t.updatebar(45);
    EXPECT_EQ(t.lblpercent()->palette().color(QPalette::WindowText), QColor(Qt::white));
    EXPECT_EQ(t.windowTitle(), QStringLiteral("45% Pracuji ..."));

    Term fixed;
    // Set before Init, since the caption is already written there. A window that cannot be moved
    // gets no caption, though its label still shows the percent.
    fixed.movable = false;
    fixed.Init();
    fixed.updatebar(37);
    EXPECT_EQ(fixed.lblpercent()->text(), QStringLiteral("37% "));
    EXPECT_EQ(fixed.windowTitle(), QString());
}

// 130 is clamped to 100 and ends the run like 100 does. The limit leaves half a second of slack
// over the one-second wait, and the labels stay readable because closing hides the window without
// destroying this local object.
TEST(TermTest, AtHundredWaitsASecondAndCloses) {
    Term t;
    t.Init();
    QElapsedTimer clock;
    clock.start();
    t.updatebar(130);
    EXPECT_LE(clock.elapsed(), 1500);
    EXPECT_EQ(t.lblpercent()->text(), QStringLiteral("100% "));
    EXPECT_EQ(t.shpthermbar()->width(), t.shp3dthermborder()->width() - 6);
    EXPECT_FALSE(t.isVisible());
}

TEST(TermTest, AKeyEndsTheWaitEarly) {
    Term t;
    t.Init();
    // Queued before updatebar, which blocks; the key press arrives while it waits. Ending under
    // 900 ms shows that the full second was not used up.
    QTimer::singleShot(20, [&] { QTest::keyClick(&t, Qt::Key_Space); });
    QElapsedTimer clock;
    clock.start();
    t.updatebar(100);
    EXPECT_LT(clock.elapsed(), 900);
    EXPECT_FALSE(t.isVisible());
}

TEST(TermTest, MessageLabelGrowsPerWrappedLine) {
    Term t;
    t.Init(Value(QStringLiteral("Krátce")));
    const int one = t.lblmessage()->height();
    const int windowHeight = t.height();
    EXPECT_EQ(one, t.noriglabelheight);
    // At fifty characters a line the words fill 50, 46 and 36 characters, the same breaks as in
    // the source. The fourth line's worth of words is absent, so the label must be exactly three
    // times its first height.
    const QString threeLines = QStringLiteral(
        "Probíhá přepočet skladových karet ze všech dokladů "
        "roku a jejich ocenění průměrnou cenou, po dobu "
        "přepočtu nepracujte na jiné stanici.");
    t.setmessage(Value(threeLines));
    EXPECT_EQ(t.lblmessage()->height(), 3 * one);
    // The window grows by the label's gain, two more lines, so the controls below the message keep
    // their room.
    EXPECT_EQ(t.height(), windowHeight + 2 * one);
    t.setmessage(Value(QString()));
    EXPECT_EQ(t.lblmessage()->height(), one);
}

}  // namespace
}  // namespace zelvar::knih
