// Dates that know emptiness: an empty date is stored as NULL locally and as 1900-01-01 on
// SQL Server (the data layer converts); in the program it is simply empty.
#pragma once

#include <QDate>
#include <QDateTime>
#include <QString>
#include <optional>

namespace zelvar::knih {

class Date {
public:
    Date() = default;  // empty
    Date(QDate d) : d_(d) {}
    Date(int year, int month, int day) : d_(year, month, day) {}
    static Date empty() { return Date(); }
    // "15.01.2024", "15.1.2024", "2024-01-15"; blank text gives an empty date; malformed
    // text gives nullopt.
    static std::optional<Date> parse(const QString& text);

    bool isEmpty() const { return !d_.isValid(); }
    QDate qdate() const { return d_; }
    int year() const { return d_.year(); }
    int month() const { return d_.month(); }
    int day() const { return d_.day(); }

    QString toText() const;  // "15.01.2024", empty text for an empty date (German format)
    QString toIso() const;   // "2024-01-15", empty text for an empty date
    // Adds months, clamping the day to the month's end (31 March - 1 month = 29 February).
    Date addMonths(int n) const;
    Date addDays(int n) const;

    bool operator==(const Date& o) const = default;
    auto operator<=>(const Date& o) const {
        // Empty sorts before every real date.
        if (isEmpty() || o.isEmpty()) return int(!isEmpty()) <=> int(!o.isEmpty());
        return d_.toJulianDay() <=> o.d_.toJulianDay();
    }

private:
    QDate d_;
};

// "hh:mm:ss" of a time, as the traces write it.
QString timeText(const QDateTime& t);

}  // namespace zelvar::knih
