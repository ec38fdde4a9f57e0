/*
 * Drives the two small value dialogs, one with a text box and one with a year spinner, through the
 * window registry and compares what they return. The text dialog takes, in order, a starting
 * value, a format, a mask, a label, a title and a password flag; arguments left out fall back to
 * defaults. The starting value also decides the type of the answer. Confirming returns the entered
 * value, while Esc and Zpět return false, so a caller can tell a cancelled dialog from an empty or
 * zero answer.
 */
#include "knih/controls/input.h"

#include "helpers.h"
#include "knih/controls/qvrtext.h"

namespace zelvar::knih {
namespace {

using InputTest = ControlsTest;

TEST_F(InputTest, CaptionsUntilTheCallerGivesItsOwn) {
    openWith<Input>("input", {QString()}, [](Input* d) {
        EXPECT_EQ(d->windowTitle(), QStringLiteral("Zadejte hodnotu"));
        EXPECT_EQ(d->lbl1()->text(), QStringLiteral("Zadejte hodnotu"));
        EXPECT_EQ(d->txtBox1()->objectName(), QStringLiteral("TxtBox1"));
        EXPECT_EQ(d->cmdUlozit()->text(), QStringLiteral("&Dále"));
        EXPECT_EQ(d->cmdZpet()->text(), QStringLiteral("&Zpět"));
        EXPECT_FALSE(d->cmdDalsi()->isVisible());
        EXPECT_TRUE(d->txtBox1()->hasFocus());
        d->close();
    });
    // The fourth argument becomes the label and the fifth the title. In the opening above both
    // were missing and shared one default text.
    openWith<Input>("input", {Decimal(1), "", "999", "Počet kopií", "Tisk"}, [](Input* d) {
        EXPECT_EQ(d->windowTitle(), QStringLiteral("Tisk"));
        EXPECT_EQ(d->lbl1()->text(), QStringLiteral("Počet kopií"));
        EXPECT_EQ(d->txtBox1()->text(), QStringLiteral("1"));
        d->close();
    });
}

// The mask limits and shapes what is typed. With "!!!9999999" the typed "fvx12345678" becomes
// "FVX1234567": three capitals, seven digits, and the 8 finds no place. Without a mask the box
// stops at eleven characters. In the amount the comma is the decimal separator, and the third
// decimal is dropped, not rounded, so "1234,567" gives 1234.56 and not 1234.57.
TEST_F(InputTest, WhatTheBoxTakesAndWhatComesBack) {
    const QString sixty(60, u'X');
    struct Case {
        const char* what;
        WindowArgs args;
        QString typed;
        Qt::Key leave;  // Qt::Key_unknown: Dále is clicked
        Value result;
    } cases[] = {
        {"a text without a mask takes 11",
         {QString()},
         QStringLiteral("abcdefghijklmno"),
         Qt::Key_unknown,
         QStringLiteral("abcdefghijk")},
        {"60 X take 60",
         {QString(), "", sixty},
         QString(61, u'a'),
         Qt::Key_unknown,
         QString(60, u'a')},
        {"a document number mask",
         {QString(), "", "!!!9999999"},
         QStringLiteral("fvx12345678"),
         Qt::Key_unknown,
         QStringLiteral("FVX1234567")},
        {"an empty date left empty",
         {Date(), "D", "99.99.9999"},
         QString(),
         Qt::Key_unknown,
         Date()},
        {"a typed date",
         {Date(), "D", "99.99.9999"},
         QStringLiteral("01022024"),
         Qt::Key_unknown,
         Date(2024, 2, 1)},
        {"a percentage",
         {Decimal(0), "", "99%"},
         QStringLiteral("15"),
         Qt::Key_unknown,
         Decimal(15)},
        {"an amount",
         {Decimal(0), "", "9999999999.99"},
         QStringLiteral("1234,567"),
         Qt::Key_unknown,
         Decimal::fromString(QStringLiteral("1234.56"))},
        {"false gives a text",
         {false},
         QStringLiteral("abc"),
         Qt::Key_unknown,
         QStringLiteral("abc")},
        {"Tab confirms", {QString()}, QStringLiteral("ab"), Qt::Key_Tab, QStringLiteral("ab")},
        {"Enter confirms", {QString()}, QStringLiteral("ab"), Qt::Key_Return, QStringLiteral("ab")},
        {"Down confirms", {QString()}, QStringLiteral("ab"), Qt::Key_Down, QStringLiteral("ab")},
        {"Esc gives false", {QStringLiteral("old")}, QStringLiteral("ab"), Qt::Key_Escape, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const WindowResult r = openWith<Input>("input", c.args, [&](Input* d) {
            Txtbox* box = d->txtBox1();
            // The starting value is selected so that typing replaces it; otherwise the 0 of a
            // number or the "old" of a text could mix with the typed characters.
            box->selectAll();
            typeText(box, c.typed);
            if (c.leave == Qt::Key_unknown)
                d->cmdUlozit()->click();
            else
                QTest::keyClick(box, c.leave);
        });
        // Esc has to give false even though "ab" was already typed over the old text.
        EXPECT_EQ(r.value, c.result);
    }
}

TEST_F(InputTest, ZpetAndTheMouseConfirmNothing) {
    const WindowResult r = openWith<Input>("input", {QStringLiteral("FV")}, [](Input* d) {
        typeText(d->txtBox1(), QStringLiteral("x"));
        // Leaving the box for the Zpět button with the mouse does not confirm.
        QTest::mouseClick(d->cmdZpet(), Qt::LeftButton);
    });
    EXPECT_EQ(r.value, Value{false});
}

// The measured widths fit 6 pixels a character plus 15: eleven characters give 81 and sixty give
// 375. The window widens by the same difference as the box, here 294 pixels.
TEST_F(InputTest, TheMaskSetsTheWidthAndTheWindowGrows) {
    int plainWidth = 0, plainBox = 0;
    openWith<Input>("input", {QString()}, [&](Input* d) {
        plainWidth = d->width();
        plainBox = d->txtBox1()->width();
        d->close();
    });
    EXPECT_EQ(plainBox, 81);  // eleven characters
    openWith<Input>("input", {QString(), "", QString(60, u'X')}, [&](Input* d) {
        EXPECT_EQ(d->txtBox1()->width(), 375);
        EXPECT_EQ(d->width(), plainWidth + 375 - 81);
        EXPECT_EQ(d->txtBox1()->maxLength(), 60);
        d->close();
    });
    // The enlargement is set after the plain openings, which need the normal scale. The three
    // characters of "99%" would take 33 pixels, and 1.5 times that is 49.5, shown as 50.
    appState().zelvar.p_zvetsenizelvar = 1.5;
    openWith<Input>("input", {Decimal(0), "", "99%"}, [&](Input* d) {
        EXPECT_EQ(d->txtBox1()->width(), 50);
        d->close();
    });
}

TEST_F(InputTest, APasswordShowsAsterisks) {
    // The sixth argument turns on the password display. It changes what is shown, not what is
    // stored: the box paints five asterisks, and the result is still the typed word.
    const WindowResult r =
        openWith<Input>("input", {QString(), "", "", "Heslo", "Přihlášení", true}, [](Input* d) {
            typeText(d->txtBox1(), QStringLiteral("tajne"));
            EXPECT_EQ(d->txtBox1()->displayText(), QStringLiteral("*****"));
            QTest::keyClick(d->txtBox1(), Qt::Key_Return);
        });
    EXPECT_EQ(r.value, Value{QStringLiteral("tajne")});
}

TEST_F(InputTest, InputrokReturnsTheYearOrFalse) {
    struct Case {
        const char* what;
        WindowArgs args;
        // Since 0 is a year the spinner accepts, "leave it alone" needs a negative marker.
        int set;  // -1: left as opened
        bool confirm;
        Value result;
    } cases[] = {
        {"the default year", {Decimal(2024)}, -1, true, Decimal(2024)},
        {"another year", {Decimal(2024)}, 2019, true, Decimal(2019)},
        {"zero", {Decimal(2024)}, 0, true, Decimal(0)},
        {"Esc", {Decimal(2024)}, -1, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const WindowResult r = openWith<Inputrok>("inputrok", c.args, [&](Inputrok* d) {
            EXPECT_EQ(d->windowTitle(), QStringLiteral("Zadejte hodnotu"));
            EXPECT_EQ(d->findChild<QLabel*>(QStringLiteral("Lbl1"))->text(),
                      QStringLiteral("Zadejte období"));
            EXPECT_EQ(d->cmdUlozit()->text(), QStringLiteral("&Dále"));
            EXPECT_EQ(d->spiRok()->minimum(), 0);
            EXPECT_EQ(d->spiRok()->maximum(), 9999);
            EXPECT_EQ(d->spiRok()->value(), 2024);
            if (c.set >= 0) d->spiRok()->setValue(c.set);
            if (c.confirm)
                d->cmdUlozit()->click();
            else
                QTest::keyClick(d->spiRok(), Qt::Key_Escape);
        });
        // A confirmed zero comes back as Decimal(0) and Esc as false; the two must stay distinct
        // for the caller.
        EXPECT_EQ(r.value, c.result);
    }
}

}  // namespace
}  // namespace zelvar::knih
