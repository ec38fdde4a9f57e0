/*
 * Checks the arithmetic behind a progress display without opening a window: how many lines a
 * message wraps to, how tall its label gets, and what one update of the bar shows. progressStep
 * takes the percent shown last and returns an optional, which is empty when the whole percent has
 * not changed. A caller therefore has to hand the returned percent back in with the next call.
 */
#include "knih/ui/logic/progress.h"

#include <gtest/gtest.h>

#include "../printers.h"

namespace zelvar::knih {
namespace {

// Twelve words of ten characters split into 5 + 5 + 2, and 120 unbroken characters into 50 + 50 +
// 20. A carriage return with its line feed is one break, and a break at the very end opens no
// further line.
TEST(MemoLinesTest, WrapsAtFiftyCharacters) {
    const QString word10 = QStringLiteral("abcdefghi ");  // nine letters and a blank
    struct Case {
        QString text;
        int lines;
    } cases[] = {
        {QString(), 0},
        {QStringLiteral("Zpracovávám faktury"), 1},
        {word10.repeated(5).trimmed(), 1},              // 49 characters
        {word10.repeated(5) + QStringLiteral("x"), 2},  // the 51st character opens a line
        {word10.repeated(12).trimmed(), 3},             // 119 characters of words
        {QString(120, QLatin1Char('x')), 3},            // one long word is broken
        {QStringLiteral("první\r\ndruhá\r\ntřetí"), 3},
        {QStringLiteral("jedna\n"), 1},
    };
    for (const Case& c : cases) EXPECT_EQ(memoLineCount(c.text), c.lines) << c.text.toStdString();
}

TEST(MemoLinesTest, LabelGrowsByItsInitialHeightPerLine) {
    EXPECT_EQ(progressLabelHeight(18, 3), 54);
    EXPECT_EQ(progressLabelHeight(18, 1), 18);
    EXPECT_EQ(progressLabelHeight(18, 0), 18);  // never below the initial height
}

// Fractions are cut off, not rounded: 50.4 and 50.9 are both 50, so the second call has nothing to
// show. The -1 stands for nothing shown yet and differs from any percent, 0 included.
TEST(ProgressStepTest, SameWholePercentDoesNothing) {
    const auto first = progressStep(50.4, -1, 206, true);
    ASSERT_TRUE(first);
    EXPECT_EQ(first->percent, 50);
    EXPECT_FALSE(progressStep(50.9, first->percent, 206, true));
    EXPECT_TRUE(progressStep(51.0, first->percent, 206, true));
}

TEST(ProgressStepTest, WhatOneCallShows) {
    struct Case {
        double percent;
        int last;
        bool movable;
        QString label;
        QString caption;
        // The full bar is 206 - 6 = 200 pixels. The width comes from the percent with its
        // fraction, so 37.9 gives 75.8, cut to 75, while 37 gives 74.
        int bar;
        bool white;
        bool finished;
    } cases[] = {
        {-5, -1, true, "0% ", "0% Pracuji ...", 0, false, false},
        {37.9, 10, true, "37% ", "37% Pracuji ...", 75, false, false},  // 37.9 × 200 / 100
        {37, 10, false, "37% ", "", 74, false, false},
        {44.5, 10, true, "44% ", "44% Pracuji ...", 89, false, false},
        {45, 44, true, "45% ", "45% Pracuji ...", 90, true, false},
        {130, 99, true, "100% ", "100% Pracuji ...", 200, true, true},
        {100, 100, true, "100% ", "100% Pracuji ...", 200, true, true},  // 100 is never skipped
    };
    for (const Case& c : cases) {
        const auto s = progressStep(c.percent, c.last, 206, c.movable);
        ASSERT_TRUE(s) << c.percent;
        EXPECT_EQ(s->label, c.label) << c.percent;
        EXPECT_EQ(s->caption, c.caption) << c.percent;
        EXPECT_EQ(s->barWidth, c.bar) << c.percent;
        EXPECT_EQ(s->whiteText, c.white) << c.percent;
        EXPECT_EQ(s->finished, c.finished) << c.percent;
    }
}

}  // namespace
}  // namespace zelvar::knih
