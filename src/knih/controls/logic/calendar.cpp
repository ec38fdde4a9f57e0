/*
 * Lays a month out as a grid and keeps the picker's current day valid while month and year change.
 * Changes of month or year in CalendarState end in show, which clamps all three parts; grid() then
 * builds a fresh MonthGrid from them. Arrow keys go through move, which may cross into the
 * neighbouring month by the same route.
 */
#include "knih/controls/logic/calendar.h"

#include <QDate>
#include <algorithm>

namespace zelvar::knih {

const QStringList& calendarMonthNames() {
    static const QStringList names{
        QStringLiteral("Leden"),    QStringLiteral("Únor"),     QStringLiteral("Březen"),
        QStringLiteral("Duben"),    QStringLiteral("Květen"),   QStringLiteral("Červen"),
        QStringLiteral("Červenec"), QStringLiteral("Srpen"),    QStringLiteral("Září"),
        QStringLiteral("Říjen"),    QStringLiteral("Listopad"), QStringLiteral("Prosinec")};
    return names;
}

const QStringList& calendarWeekdayLabels() {
    static const QStringList labels{
        QStringLiteral("Po"), QStringLiteral("Út"), QStringLiteral("St"), QStringLiteral("Čt"),
        QStringLiteral("Pá"), QStringLiteral("So"), QStringLiteral("Ne")};
    return labels;
}

int daysInMonth(int year, int month) { return QDate(year, month, 1).daysInMonth(); }

MonthGrid::MonthGrid(int year, int month)
    : year_(year), month_(month), days_(daysInMonth(year, month)) {
    // Walk the cells row by row; a cell takes the walking day when the day's weekday is the
    // cell's column, until the month has ended.
    QDate walking(year, month, 1);
    // A cell whose column is not the walking day's weekday is skipped without advancing the day: a
    // month starting on Wednesday leaves cells 0 and 1 at 0 and puts day 1 in cell 2. Qt numbers
    // weekdays from Monday as 1, which matches the columns.
    bool ended = false;
    for (int i = 0; i < kCalendarRows * kCalendarColumns && !ended; ++i) {
        const int column = i % kCalendarColumns + 1;
        if (walking.dayOfWeek() != column) continue;
        cells_[i] = walking.day();
        if (walking.day() < days_)
            walking = walking.addDays(1);
        else
            ended = true;
    }
}

int MonthGrid::dayAt(int row, int column) const {
    if (row < 1 || row > kCalendarRows || column < 1 || column > kCalendarColumns) return 0;
    // Row 2, column 3 reads cell (2 - 1) * 7 + 3 - 1 = 9.
    return cells_[(row - 1) * kCalendarColumns + column - 1];
}

std::optional<std::pair<int, int>> MonthGrid::cellOf(int day) const {
    // Hidden cells hold 0, so without this test a search for day 0 would find one of them.
    if (day < 1 || day > days_) return std::nullopt;
    for (int i = 0; i < kCalendarRows * kCalendarColumns; ++i)
        if (cells_[i] == day) return std::pair{i / kCalendarColumns + 1, i % kCalendarColumns + 1};
    return std::nullopt;
}

// Needs a grid built from a valid year and month. The last day then has a cell, since at most 6
// leading blanks and 31 days take 37 of the 42.
int MonthGrid::rowsUsed() const { return cellOf(days_)->first; }

CalendarState::CalendarState(const Value& defaultValue, const Date& today) {
    const Date d = dateOf(defaultValue);
    start_ = typeOf(defaultValue) == ValueType::Date && !d.isEmpty() ? d : today;
    show(start_.year(), start_.month(), start_.day());
}

void CalendarState::show(int year, int month, int day) {
    year_ = std::clamp(year, kCalendarFirstYear, kCalendarLastYear);
    month_ = std::clamp(month, 1, 12);
    // Clamped last, because the limit depends on the year and month settled above: day 31 in
    // February 2023 becomes 28.
    den_ = std::clamp(day, 1, daysInMonth(year_, month_));
}

// Starts from the start date's day, not the current one, so a short month does not wear it down:
// from the 31st, April gives 30 and May gives 31 again.
void CalendarState::showMonth(int month) { show(year_, month, start_.day()); }

void CalendarState::showYear(int year) { show(year, month_, start_.day()); }

void CalendarState::focusDay(int day) {
    if (day >= 1 && day <= daysInMonth(year_, month_)) den_ = day;
}

bool CalendarState::move(CalendarMove move) {
    const int days = daysInMonth(year_, month_);
    switch (move) {
        case CalendarMove::Up:
            // Day 8 moves to 1, while day 7 stays, as 7 - 7 = 0.
            if (den_ - 7 >= 1) den_ -= 7;
            return false;
        case CalendarMove::Down:
            if (den_ + 7 <= days) den_ += 7;
            return false;
        case CalendarMove::Left:
            if (den_ > 1) {
                --den_;
                return false;
            }
            // Must come before show, which would clamp year 0 back to 1 and so jump to December of
            // year 1.
            if (month_ == 1 && year_ == kCalendarFirstYear) return false;
            // Day 31 is cut by show to the real length of the month before.
            if (month_ == 1)
                show(year_ - 1, 12, 31);
            else
                show(year_, month_ - 1, 31);
            return true;
        case CalendarMove::Right:
            if (den_ < days) {
                ++den_;
                return false;
            }
            // Without this stop, show would clamp year 10000 to 9999 and land on 1 January 9999.
            if (month_ == 12 && year_ == kCalendarLastYear) return false;
            if (month_ == 12)
                show(year_ + 1, 1, 1);
            else
                show(year_, month_ + 1, 1);
            return true;
    }
    return false;
}

}  // namespace zelvar::knih
