/*
 * Drives the month calendar through the window registry: it opens on a given date, is moved by
 * keys, mouse, month list or year, and returns the chosen date, or false when it is left without a
 * choice. The day buttons form a grid of six rows by seven columns, Monday first, and the button
 * with the focus is the current day. Keys are therefore sent to the focused widget, and the checks
 * read the day from it. The last test reaches the calendar from a text box with F2 instead of
 * opening it directly.
 */
#include "knih/controls/kalendar.h"

#include <QLabel>

#include "helpers.h"
#include "knih/controls/qvrtext.h"

namespace zelvar::knih {
namespace {

using KalendarTest = ControlsTest;

// The focused day button's caption.
QString focusedDay(Kalendar* k) {
    auto* b = qobject_cast<QPushButton*>(k->focusWidget());
    // Day buttons are named "Cmd" plus one digit for the row and one for the column, five
    // characters in all, as in "Cmd23". Longer names and other focused widgets give "(none)",
    // which matches no day.
    return b && b->objectName().size() == 5 ? b->text() : QStringLiteral("(none)");
}

TEST_F(KalendarTest, TheWindowAndItsControls) {
    openWith<Kalendar>("kalendar", {Date()}, [](Kalendar* k) {
        EXPECT_EQ(k->windowTitle(), QStringLiteral("Kalendář"));
        EXPECT_EQ(k->p_helpindex, QStringLiteral("Personalistika"));
        QStringList months;
        for (int i = 0; i < k->cobMesic()->count(); ++i) months << k->cobMesic()->itemText(i);
        EXPECT_EQ(months.join(u','),
                  QStringLiteral("Leden,Únor,Březen,Duben,Květen,Červen,Červenec,Srpen,Září,"
                                 "Říjen,Listopad,Prosinec"));
        EXPECT_FALSE(k->cobMesic()->isEditable());
        EXPECT_EQ(k->spiRok()->minimum(), 1);
        EXPECT_EQ(k->spiRok()->maximum(), 9999);
        QStringList labels;
        // The joined text also proves that the window has no further labels and that the week
        // starts on Monday.
        for (QLabel* l : k->findChildren<QLabel*>()) labels << l->text();
        EXPECT_EQ(labels.join(u' '), QStringLiteral("Po Út St Čt Pá So Ne"));
        EXPECT_EQ(k->cmdUlozit()->text(), QStringLiteral("&Vybrat"));
        EXPECT_EQ(k->cmdZpet()->text(), QStringLiteral("&Zpět"));
        EXPECT_FALSE(k->cmdDalsi()->isVisible());
        // Six rows are needed for the longest case: a 31-day month starting on Sunday has one day
        // in the first row, 28 in the next four and two in the sixth.
        for (int row = 1; row <= 6; ++row)
            for (int column = 1; column <= 7; ++column)
                EXPECT_EQ(k->dayButton(row, column)->objectName(),
                          QStringLiteral("Cmd%1%2").arg(row).arg(column));
        // An empty date opens on today (the fake clock's 15 January 2024).
        EXPECT_EQ(k->cobMesic()->currentText(), QStringLiteral("Leden"));
        EXPECT_EQ(k->spiRok()->value(), 2024);
        EXPECT_EQ(focusedDay(k), QStringLiteral("15"));
        k->close();
    });
}

// Left and Right step by one day and cross into the neighbouring month, even into another year:
// from 1 January 2024 Left goes to 31 December 2023. Up and Down step by seven days but stay
// within the month. From the 20th Down gives the 27th, while from the 26th it would be day 33, so
// nothing moves.
TEST_F(KalendarTest, ArrowKeysMoveTheDayAcrossMonths) {
    struct Step {
        Qt::Key key;
        const char* month;
        int year;
        const char* day;
    };
    struct Case {
        Date start;
        std::vector<Step> steps;
    } cases[] = {
        {Date(2024, 1, 31),
         {{Qt::Key_Right, "Únor", 2024, "1"}, {Qt::Key_Left, "Leden", 2024, "31"}}},
        {Date(2024, 1, 1), {{Qt::Key_Left, "Prosinec", 2023, "31"}}},
        {Date(2024, 1, 8), {{Qt::Key_Up, "Leden", 2024, "1"}, {Qt::Key_Up, "Leden", 2024, "1"}}},
        {Date(2024, 1, 26), {{Qt::Key_Down, "Leden", 2024, "26"}}},
        {Date(2024, 1, 20), {{Qt::Key_Down, "Leden", 2024, "27"}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.start.toText().toStdString());
        const WindowResult r = openWith<Kalendar>("kalendar", {c.start}, [&](Kalendar* k) {
            for (const Step& s : c.steps) {
                // The focused widget is asked for anew before each key, because the previous step
                // may have moved the focus to another button.
                QTest::keyClick(k->focusWidget(), s.key);
                EXPECT_EQ(k->cobMesic()->currentText(), QString::fromUtf8(s.month));
                EXPECT_EQ(k->spiRok()->value(), s.year);
                EXPECT_EQ(focusedDay(k), QString::fromLatin1(s.day));
            }
            QTest::keyClick(k->focusWidget(), Qt::Key_Return);
        });
        // Return picks the day reached by the last step, so the expected date is built from that
        // step. The month's place in the list counts from 0, hence the 1 added: "Únor" at index 1
        // is month 2.
        const Step& last = c.steps.back();
        EXPECT_EQ(
            r.value,
            Value{Date(last.year, calendarMonthNames().indexOf(QString::fromUtf8(last.month)) + 1,
                       QString::fromLatin1(last.day).toInt())});
    }
}

TEST_F(KalendarTest, AMonthUsesFourToSixRows) {
    struct Case {
        Date start;
        std::vector<const char*> shown;  // buttons with their captions, the rest hidden
    } cases[] = {
        // A 30-day month beginning on Sunday: the 1st in column 7, the 30th alone in row 6.
        {Date(2024, 9, 10), {"Cmd17=1", "Cmd21=2", "Cmd57=29", "Cmd61=30"}},
        // A 28-day February beginning on Monday: exactly four rows.
        {Date(2021, 2, 10), {"Cmd11=1", "Cmd47=28"}},
    };
    for (const Case& c : cases) {
        openWith<Kalendar>("kalendar", {c.start}, [&](Kalendar* k) {
            for (const char* s : c.shown) {
                const QStringList parts = QString::fromLatin1(s).split(u'=');
                auto* b = k->findChild<QPushButton*>(parts[0]);
                // A missing button ends just this script; openWith then closes the dialog and
                // reports that it was left open.
                ASSERT_NE(b, nullptr);
                EXPECT_TRUE(b->isVisible()) << s;
                EXPECT_EQ(b->text(), parts[1]);
            }
            int visible = 0, lastRow = 0;
            for (int row = 1; row <= 6; ++row)
                for (int column = 1; column <= 7; ++column)
                    if (QPushButton* b = k->dayButton(row, column); b->isVisible()) {
                        ++visible;
                        lastRow = row;
                    } else {
                        EXPECT_EQ(b->text(), QString());
                    }
            // The number of visible buttons must equal the length of the month, and the hidden
            // ones must have no caption, so no day of a month shown earlier can linger.
            EXPECT_EQ(visible, c.start.qdate().daysInMonth());
            EXPECT_EQ(lastRow, c.start.month() == 2 ? 4 : 6);
            // September 2024 starts in column 7, so the Saturday before it must be hidden. In the
            // February case column 6 holds day 6, and the month test keeps this check from failing
            // there.
            EXPECT_FALSE(k->dayButton(1, 6)->isVisible() && c.start.month() == 9);
            k->close();
        });
    }
}

// Vybrat and Enter on a day return a date; Zpět, Esc and the close box return false. Changing the
// month or year keeps the day where it can and otherwise takes the last day of the new month: 31
// March becomes 30 April, and 29 February 2024 becomes 28 February 2023.
TEST_F(KalendarTest, HowThePickerCloses) {
    struct Case {
        const char* how;
        Value start;
        std::function<void(Kalendar*)> act;
        Value result;
    } cases[] = {
        {"Vybrat", Date(2024, 5, 17), [](Kalendar* k) { k->cmdUlozit()->click(); },
         Date(2024, 5, 17)},
        {"Enter on a clicked day", Date(2024, 5, 17),
         [](Kalendar* k) {
             // 1 May 2024 is a Wednesday, so it stands in the first row, third column.
             QTest::mouseClick(k->dayButton(1, 3), Qt::LeftButton);  // 1 May 2024
             EXPECT_EQ(k->p_den(), 1);
             QTest::keyClick(k->focusWidget(), Qt::Key_Enter);
         },
         Date(2024, 5, 1)},
        {"Zpět", Date(2024, 5, 17), [](Kalendar* k) { k->cmdZpet()->click(); }, false},
        {"Esc", Date(2024, 5, 17),
         [](Kalendar* k) { QTest::keyClick(k->focusWidget(), Qt::Key_Escape); }, false},
        {"Esc from an empty date", Date(),
         [](Kalendar* k) { QTest::keyClick(k->focusWidget(), Qt::Key_Escape); }, false},
        {"close box", Date(2024, 5, 17), [](Kalendar* k) { k->close(); }, false},
        // Day 31 in a month of 30 days gives that month's last day.
        {"April after 31 March", Date(2024, 3, 31),
         [](Kalendar* k) {
             k->cobMesic()->setCurrentIndex(3);
             // Qt sends activated() for a choice made by the user, not for setCurrentIndex(), so
             // the test sends it by hand to stand for the user's choice.
             Q_EMIT k->cobMesic()->activated(3);
             EXPECT_EQ(focusedDay(k), QStringLiteral("30"));
             k->cmdUlozit()->click();
         },
         Date(2024, 4, 30)},
        {"another year", Date(2024, 2, 29),
         [](Kalendar* k) {
             k->spiRok()->setValue(2023);
             EXPECT_EQ(k->cobMesic()->currentText(), QStringLiteral("Únor"));
             k->cmdUlozit()->click();
         },
         Date(2023, 2, 28)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.how);
        const WindowResult r = openWith<Kalendar>("kalendar", {WindowArg(c.start)}, c.act);
        EXPECT_TRUE(r.opened);
        EXPECT_EQ(r.value, c.result);
    }
}

TEST_F(KalendarTest, EscOnAnEmptyBoxLeavesItEmpty) {
    FBase* w = window();
    auto* box = new Txtbox(w);
    box->setObjectName(QStringLiteral("TxtDatum"));
    box->setValue(Date());
    activate(w);
    box->setFocus();
    bool shown = false;
    // The key press below does not return until the modal calendar is closed, so the closing step
    // is queued beforehand and runs inside the calendar's own event loop.
    QTimer::singleShot(0, [&] {
        auto* k = qobject_cast<Kalendar*>(QApplication::activeModalWidget());
        ASSERT_NE(k, nullptr);
        shown = true;
        QTest::keyClick(k, Qt::Key_Escape);
    });
    QTest::keyClick(box, Qt::Key_F2);
    // If no calendar appeared, the assertion in the timer leaves just the lambda, and this flag
    // shows that Esc was never sent.
    EXPECT_TRUE(shown);
    // The calendar opens on today when the date is empty, but Esc must not carry that day into the
    // box. The box's calendar flag must be down again as well.
    EXPECT_EQ(box->text(), QString());
    EXPECT_FALSE(box->p_selectcalendar);
}

}  // namespace
}  // namespace zelvar::knih
