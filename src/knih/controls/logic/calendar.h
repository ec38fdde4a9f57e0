// The date picker's month as a grid of six week rows by seven weekday columns (Monday first)
// and the moves of its current day: by the arrow keys across weeks and months, by a month
// chosen from the list or a year typed in the spinner. A day that the shown month does not
// have is clamped to its last day, so the picker always has a day to return.
#pragma once

#include <QStringList>
#include <array>
#include <optional>

#include "knih/core/date.h"
#include "knih/core/value.h"

namespace zelvar::knih {

inline constexpr int kCalendarRows = 6;
inline constexpr int kCalendarColumns = 7;
inline constexpr int kCalendarFirstYear = 1;
inline constexpr int kCalendarLastYear = 9999;

// "Leden" ... "Prosinec"; index 0 is January.
const QStringList& calendarMonthNames();
// "Po" ... "Ne".
const QStringList& calendarWeekdayLabels();

int daysInMonth(int year, int month);

// Where each day of a month stands: rows and columns count from 1.
class MonthGrid {
public:
    MonthGrid(int year, int month);

    int year() const { return year_; }
    int month() const { return month_; }
    int days() const { return days_; }
    // The day number in the cell, 0 for a hidden cell.
    int dayAt(int row, int column) const;
    // Row and column of the day; nullopt for a day the month does not have.
    std::optional<std::pair<int, int>> cellOf(int day) const;
    // Rows holding at least one day (four to six).
    int rowsUsed() const;

private:
    int year_;
    int month_;
    int days_;
    std::array<int, kCalendarRows * kCalendarColumns> cells_{};
};

enum class CalendarMove { Up, Down, Left, Right };

// The picker's state: the start date, the shown month and year and the current day `p_den`.
class CalendarState {
public:
    // The start date is the default when it is a non-empty date, else today.
    CalendarState(const Value& defaultValue, const Date& today);

    const Date& start() const { return start_; }
    int year() const { return year_; }
    int month() const { return month_; }
    int day() const { return den_; }  // always a day of the shown month
    MonthGrid grid() const { return MonthGrid(year_, month_); }

    // A month picked from the list or a year from the spinner: the start date's day number,
    // clamped to the month.
    void showMonth(int month);
    void showYear(int year);
    // The day button that got the focus.
    void focusDay(int day);
    // Up and Down stay within the month; Left on the 1st and Right on the last day cross into
    // the neighbouring month (its last day / its 1st). Before January of year 1 and after
    // December of year 9999 nothing moves. True when another month is now shown.
    bool move(CalendarMove move);

    // The date Vybrat or Enter returns.
    Date chosen() const { return Date(year_, month_, den_); }

private:
    void show(int year, int month, int day);

    Date start_;
    int year_ = 0;
    int month_ = 0;
    int den_ = 0;
};

}  // namespace zelvar::knih
