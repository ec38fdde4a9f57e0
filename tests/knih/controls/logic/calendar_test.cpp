#include "knih/controls/logic/calendar.h"

#include <gtest/gtest.h>

#include "../printers.h"

namespace zelvar::knih {
namespace {

const Date kToday(2024, 1, 15);

TEST(MonthGridTest, DaysStandInTheirWeekdayColumns) {
    struct Case {
        int year, month;
        int firstColumn;  // weekday of the 1st, Monday 1
        int lastRow, lastColumn;
        int rows;
    } cases[] = {
        {2024, 9, 7, 6, 1, 6},  // 30 days beginning on Sunday: the 30th alone in row 6
        {2021, 2, 1, 4, 7, 4},  // 28 days beginning on Monday: exactly four rows
        {2024, 2, 4, 5, 4, 5},  // leap February
        {2025, 3, 6, 6, 1, 6},  // 31 days beginning on Saturday: the 31st alone in row 6
        {2024, 1, 1, 5, 3, 5},
    };
    for (const Case& c : cases) {
        const MonthGrid g(c.year, c.month);
        SCOPED_TRACE(testing::Message() << c.year << "/" << c.month);
        EXPECT_EQ(g.cellOf(1), (std::pair{1, c.firstColumn}));
        EXPECT_EQ(g.cellOf(g.days()), (std::pair{c.lastRow, c.lastColumn}));
        EXPECT_EQ(g.rowsUsed(), c.rows);
    }
}

TEST(MonthGridTest, EveryDayOnceAndOtherCellsHidden) {
    const MonthGrid g(2024, 9);
    QList<int> seen;
    for (int row = 1; row <= kCalendarRows; ++row)
        for (int column = 1; column <= kCalendarColumns; ++column)
            if (const int d = g.dayAt(row, column)) seen << d;
    ASSERT_EQ(seen.size(), 30);
    for (int d = 1; d <= 30; ++d) EXPECT_EQ(seen.at(d - 1), d);
    EXPECT_EQ(g.dayAt(1, 6), 0);  // before the Sunday 1st
    EXPECT_EQ(g.dayAt(6, 2), 0);  // after the 30th
    EXPECT_FALSE(g.cellOf(31));
}

TEST(CalendarStateTest, StartsOnTheDefaultDateOrToday) {
    struct Case {
        Value value;
        Date start;
    } cases[] = {
        {Date(2023, 7, 4), Date(2023, 7, 4)},
        {Date(), kToday},
        {QStringLiteral("04.07.2023"), kToday},  // not a date
        {false, kToday},
        {Value{}, kToday},
    };
    for (const Case& c : cases) {
        const CalendarState s(c.value, kToday);
        EXPECT_EQ(s.start(), c.start);
        EXPECT_EQ(s.chosen(), c.start);
    }
}

TEST(CalendarStateTest, ArrowsCrossIntoTheNeighbouringMonth) {
    struct Step {
        CalendarMove move;
        Date shown;  // the current day afterwards
        bool otherMonth;
    };
    struct Case {
        Date start;
        std::vector<Step> steps;
    } cases[] = {
        // 31 January, Right: February with the 1st; Left: back to the 31st.
        {Date(2024, 1, 31),
         {{CalendarMove::Right, Date(2024, 2, 1), true},
          {CalendarMove::Left, Date(2024, 1, 31), true}}},
        // 1 January, Left: December of the previous year on the 31st.
        {Date(2024, 1, 1), {{CalendarMove::Left, Date(2023, 12, 31), true}}},
        {Date(2023, 12, 31), {{CalendarMove::Right, Date(2024, 1, 1), true}}},
        // Left into a shorter month lands on its own last day.
        {Date(2024, 3, 1), {{CalendarMove::Left, Date(2024, 2, 29), true}}},
        // Up and Down stay within the month.
        {Date(2024, 1, 8),
         {{CalendarMove::Up, Date(2024, 1, 1), false},
          {CalendarMove::Up, Date(2024, 1, 1), false}}},
        {Date(2024, 1, 25),
         {{CalendarMove::Down, Date(2024, 1, 25), false},
          {CalendarMove::Up, Date(2024, 1, 18), false}}},
        {Date(2024, 1, 24), {{CalendarMove::Down, Date(2024, 1, 31), false}}},
        {Date(2024, 1, 10), {{CalendarMove::Right, Date(2024, 1, 11), false}}},
        // The ends of the year range do not move.
        {Date(1, 1, 1), {{CalendarMove::Left, Date(1, 1, 1), false}}},
        {Date(9999, 12, 31), {{CalendarMove::Right, Date(9999, 12, 31), false}}},
    };
    for (const Case& c : cases) {
        CalendarState s(c.start, kToday);
        for (const Step& step : c.steps) {
            SCOPED_TRACE(c.start.toText().toStdString());
            EXPECT_EQ(s.move(step.move), step.otherMonth);
            EXPECT_EQ(s.chosen(), step.shown);
            EXPECT_EQ(s.day(), step.shown.day());
            EXPECT_EQ(s.month(), step.shown.month());
            EXPECT_EQ(s.year(), step.shown.year());
        }
    }
}

TEST(CalendarStateTest, AMonthOrYearWithoutTheStartDayGivesItsLastDay) {
    CalendarState s(Date(2024, 3, 31), kToday);
    s.showMonth(4);
    EXPECT_EQ(s.chosen(), Date(2024, 4, 30));
    s.showMonth(5);  // back to the start date's day number, not the clamped one
    EXPECT_EQ(s.chosen(), Date(2024, 5, 31));

    CalendarState leap(Date(2024, 2, 29), kToday);
    leap.showYear(2023);
    EXPECT_EQ(leap.chosen(), Date(2023, 2, 28));
    leap.showYear(2028);
    EXPECT_EQ(leap.chosen(), Date(2028, 2, 29));
}

TEST(CalendarStateTest, AFocusedDayBecomesTheChoice) {
    CalendarState s(Date(2024, 1, 15), kToday);
    s.showMonth(6);
    s.focusDay(3);
    EXPECT_EQ(s.chosen(), Date(2024, 6, 3));
    s.focusDay(31);  // June has no 31st: the day stays
    EXPECT_EQ(s.chosen(), Date(2024, 6, 3));
}

TEST(CalendarNamesTest, MonthsAndWeekdays) {
    EXPECT_EQ(calendarMonthNames().size(), 12);
    EXPECT_EQ(calendarMonthNames().at(1), QStringLiteral("Únor"));
    EXPECT_EQ(calendarMonthNames().at(6), QStringLiteral("Červenec"));
    EXPECT_EQ(calendarWeekdayLabels().join(u' '), QStringLiteral("Po Út St Čt Pá So Ne"));
}

}  // namespace
}  // namespace zelvar::knih
