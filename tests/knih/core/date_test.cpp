/*
 * Covers parsing, formatting, month arithmetic and ordering of Date, along with the timeText
 * helper. An empty date is a valid value throughout: blank text parses to it, it prints as an
 * empty string, arithmetic leaves it empty and it sorts before real dates.
 */
#include "knih/core/date.h"

#include <gtest/gtest.h>

#include <vector>

#include "printers.h"

namespace zelvar::knih {
namespace {

TEST(Date, ParsesGermanAndIsoText) {
    struct Case {
        const char* text;
        QDate expected;  // null: empty date
    };
    // Day and month may have one digit in the dotted form, and surrounding blanks are ignored.
    const std::vector<Case> cases = {
        {"15.01.2024", QDate(2024, 1, 15)},
        {"15.1.2024", QDate(2024, 1, 15)},
        {"5.1.2024", QDate(2024, 1, 5)},
        {"2024-01-15", QDate(2024, 1, 15)},
        {" 29.02.2024 ", QDate(2024, 2, 29)},
        {"", QDate()},
        {"   ", QDate()},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        const auto d = Date::parse(QString::fromUtf8(c.text));
        // Success and emptiness are separate results: blank text gives a value that holds an empty
        // date, while malformed text gives no value.
        ASSERT_TRUE(d.has_value());
        EXPECT_EQ(d->qdate(), c.expected);
        EXPECT_EQ(d->isEmpty(), c.expected.isNull());
    }
    // Rejected are impossible days (29 February 2023), two-digit years, slashes, ISO text without
    // zero padding and trailing characters.
    for (const char* bad : {"31.02.2024", "29.02.2023", "15.13.2024", "15.01.24", "15/01/2024",
                            "2024-1-15", "2024-01-15T10:00", "abc", "1.1.2024x"}) {
        SCOPED_TRACE(bad);
        EXPECT_FALSE(Date::parse(QString::fromUtf8(bad)).has_value());
    }
}

TEST(Date, WritesTextAndIso) {
    EXPECT_EQ(Date(2024, 1, 5).toText(), "05.01.2024");
    EXPECT_EQ(Date(2024, 1, 5).toIso(), "2024-01-05");
    EXPECT_EQ(Date().toText(), "");
    EXPECT_EQ(Date().toIso(), "");
}

TEST(Date, AddsMonthsClampingToTheMonthEnd) {
    struct Case {
        Date from;
        int months;
        Date expected;
    };
    // The day is cut to the length of the target month: 31 October 2024 plus 4 months lands in
    // February 2025, which has 28 days.
    const std::vector<Case> cases = {
        {Date(2024, 3, 31), -1, Date(2024, 2, 29)},   {Date(2023, 1, 31), 1, Date(2023, 2, 28)},
        {Date(2024, 10, 31), 4, Date(2025, 2, 28)},   {Date(2024, 1, 15), 12, Date(2025, 1, 15)},
        {Date(2024, 1, 15), -13, Date(2022, 12, 15)}, {Date(), 3, Date()},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.from.toText().toStdString() + " + " + std::to_string(c.months));
        EXPECT_EQ(c.from.addMonths(c.months), c.expected);
    }
    // 2024 is a leap year, so the two days pass through 29 February.
    EXPECT_EQ(Date(2024, 2, 28).addDays(2), Date(2024, 3, 1));
    EXPECT_TRUE(Date().addDays(2).isEmpty());
}

TEST(Date, EmptySortsFirst) {
    EXPECT_LT(Date(), Date(1900, 1, 1));
    EXPECT_LT(Date(2024, 1, 1), Date(2024, 1, 2));
    EXPECT_EQ(Date(), Date::empty());
}

TEST(Date, TimeTextHasTwoDigitFields) {
    EXPECT_EQ(timeText(QDateTime(QDate(2024, 1, 15), QTime(9, 5, 3))), "09:05:03");
    // Milliseconds are dropped, not rounded; rounding 23:59:59.999 would move the time into the
    // next day.
    EXPECT_EQ(timeText(QDateTime(QDate(2024, 1, 15), QTime(23, 59, 59, 999))), "23:59:59");
}

}  // namespace
}  // namespace zelvar::knih
