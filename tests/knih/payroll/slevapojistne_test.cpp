/*
 * Runs slevapojistne2022kontrola against a payroll held in memory and compares the text it writes
 * into the report. onePerson sets up employment "1" with a gross wage and worked hours, a test
 * adds further employments, saved wages or absences, and run returns the report. The wage being
 * computed is read through the current... methods, those of the other employments through the
 * saved... ones. Lines of the report end in \r. The helper vikendy, which counts weekend days, is
 * also checked directly.
 */
#include "knih/payroll/slevapojistne.h"

#include <gtest/gtest.h>

#include <QMap>

using namespace zelvar::knih;

namespace {

// Payroll of a few employments kept in memory; the wage being computed is that of `current`.
struct Wage {
    // Keyed by item code. A code that is not there reads as a default Decimal, so a test fills in
    // just the items it needs.
    QMap<QString, Decimal> amounts;
    QMap<QString, Decimal> hours;
    Decimal absenceHours;
    // Two kinds of "nothing" differ here: no value means the wage header gives no answer, while an
    // empty string is an answer and overrides the letter in the personal row.
    std::optional<QString> discount;
};

// Serves the lookups from plain containers that a test fills directly. The period argument is
// ignored by the saved lookups, so whatever is in saved counts for whichever period is asked.
class FakePayroll : public PayrollSource {
public:
    QList<PayrollEmployment> people;
    QMap<QString, Wage> saved;  // by personal number, period 202303 only
    Wage current;
    QMap<QString, QList<PayrollAbsence>> absenceRows;
    int pendingSaves = 0;

    // The list includes the employment being checked, because it has the same rodneCis. Its wage
    // is in current and not in saved.
    QList<PayrollEmployment> employmentsOf(const QString& rc) override {
        QList<PayrollEmployment> out;
        for (const auto& p : people)
            if (p.rodneCis == rc) out.append(p);
        return out;
    }
    std::optional<PayrollEmployment> employment(const QString& cislo) override {
        for (const auto& p : people)
            if (p.cislo == cislo) return p;
        return std::nullopt;
    }
    bool hasWage(const QString& c, const QString&) override { return saved.contains(c); }
    Decimal savedAmount(const QString& c, const QString&, const QString& k) override {
        return saved.value(c).amounts.value(k);
    }
    Decimal savedHours(const QString& c, const QString&, const QString& k) override {
        return saved.value(c).hours.value(k);
    }
    Decimal savedAbsenceHours(const QString& c, const QString&) override {
        return saved.value(c).absenceHours;
    }
    std::optional<QString> savedDiscount(const QString& c, const QString&) override {
        return saved.contains(c) ? saved.value(c).discount : std::nullopt;
    }
    // Counts the calls, so that a test can require that pending items are saved exactly once per
    // check.
    void savePendingItems() override { ++pendingSaves; }
    Decimal currentAmount(const QString& k) override { return current.amounts.value(k); }
    Decimal currentHours(const QString& k) override { return current.hours.value(k); }
    Decimal currentAbsenceHours() override { return current.absenceHours; }
    QList<PayrollAbsence> absences(const QString& c) override { return absenceRows.value(c); }
    // Both ends of the range count, as with the absences.
    int holidays(const Date& from, const Date& to) override {
        // Easter Monday 2024 only.
        const Date h(2024, 4, 1);
        return from <= h && h <= to ? 1 : 0;
    }
    // Both limits are fixed for any period; the expected texts with 60486 and 138 depend on them.
    Decimal limitBases(const QString&) override { return Decimal(60486); }
    Decimal limitHours(const QString&) override { return Decimal(138); }
};

const QString kPeriod = QStringLiteral("202303");

// The last value of the employment is 8 hours a day, which the sickness test multiplies by the
// free days.
FakePayroll onePerson(const QString& kind, Decimal gross, Decimal workHours) {
    FakePayroll p;
    p.people.append({QStringLiteral("1"), QStringLiteral("8001011234"), QStringLiteral("1"),
                     Date(1980, 1, 1), kind, Decimal(8)});
    p.current.amounts[QStringLiteral("HRUBAMZDA")] = gross;
    p.current.hours[QStringLiteral("ZAKLADMZDA")] = workHours;
    return p;
}

QString run(FakePayroll& p, const QString& period = kPeriod) {
    // Starts with a text of its own, so an exact comparison fails if the check appends to the
    // report instead of replacing it.
    QString report = QStringLiteral("old text");
    slevapojistne2022kontrola(p, QStringLiteral("1"), period, report);
    return report;
}

}  // namespace

TEST(Slevapojistne, LimitOfBasesAndHours) {
    struct Case {
        // The rows sit on the edge: bases of 60486 equal the limit and pass, 60487 exceeds it. The
        // hours go from 100, well below the limit, to 139, one above 138.
        int gross;
        int hours;
        const char* expected;
    } cases[] = {
        {60486, 100,
         "Úhrn vyměřovacích základů 60486 (limit 60486).\rÚhrn odpracovaných hodin 100 (limit 138).\r\r"},
        {60487, 139,
         "Úhrn vyměřovacích základů 60487 přesáhl částku 60486 !\r"
         "Úhrn odpracovaných hodin 139 přesáhl limit 138 !\r\r"},
    };
    for (const Case& c : cases) {
        FakePayroll p = onePerson(QStringLiteral("A"), Decimal(c.gross), Decimal(c.hours));
        EXPECT_EQ(run(p), QString::fromUtf8(c.expected));
        EXPECT_EQ(p.pendingSaves, 1);
    }
    // Amounts are printed with a decimal comma and without trailing zeros, so 30000.50 appears as
    // 30000,5.
    FakePayroll half = onePerson(QStringLiteral("A"), Decimal::fromString(QStringLiteral("30000.50")),
                                 Decimal(10));
    EXPECT_TRUE(run(half).startsWith(QStringLiteral("Úhrn vyměřovacích základů 30000,5 (limit")));
}

TEST(Slevapojistne, AgeRuleOfKindG) {
    // Period 2023/03: 21st birthday in March 2023 is fine, in February 2023 is too early.
    struct Case {
        // An empty date, the third row, must not raise the age line: an unknown birth date is not
        // treated as too young.
        Date birth;
        bool ageLine;
    } cases[] = {{Date(2002, 3, 31), false}, {Date(2002, 2, 28), true}, {Date(), false}};
    for (const Case& c : cases) {
        // 500 hours are far above the limit of 138, so the missing hours line shows that kind G
        // skips that part, not that the hours were in order.
        FakePayroll p = onePerson(QStringLiteral("G"), Decimal(20000), Decimal(500));
        p.people[0].datNaroz = c.birth;
        const QString r = run(p);
        EXPECT_FALSE(r.contains(QStringLiteral("hodin"))) << "kind G never reports hours";
        EXPECT_EQ(r.contains(QStringLiteral("Věk nesplňuje podmínku 21 let před obdobím uplatnění slevy !")),
                  c.ageLine)
            << c.birth.toText().toStdString();
    }
}

TEST(Slevapojistne, ConcurrentEmploymentsOfOnePerson) {
    const QString concurrent = QStringLiteral("U zaměstnance je uplatněna sleva u více souběžných zaměstnání !");
    FakePayroll p = onePerson(QStringLiteral("A"), Decimal(30000), Decimal(80));
    PayrollEmployment second{QStringLiteral("2"), QStringLiteral("8001011234"), QStringLiteral("1"),
                             Date(1980, 1, 1), QStringLiteral("A"), Decimal(4)};
    // The same person, but with "D" in the third field where the others have "1". It must not be
    // added, even though it has a saved wage.
    PayrollEmployment agreement{QStringLiteral("3"), QStringLiteral("8001011234"), QStringLiteral("D"),
                                Date(1980, 1, 1), QStringLiteral("A"), Decimal(0)};
    PayrollEmployment stranger{QStringLiteral("4"), QStringLiteral("9001011234"), QStringLiteral("1"),
                               Date(1990, 1, 1), QStringLiteral("A"), Decimal(8)};
    p.people << second << agreement << stranger;
    // Either of these amounts alone would break the limit of 60486, so adding the agreement or the
    // stranger by mistake would show at once in the first line.
    p.saved[QStringLiteral("3")].amounts[QStringLiteral("HRUBAMZDA")] = Decimal(99999);
    p.saved[QStringLiteral("4")].amounts[QStringLiteral("HRUBAMZDA")] = Decimal(99999);

    // Without a wage in the period the second employment counts for nothing.
    QString r = run(p);
    EXPECT_TRUE(r.startsWith(QStringLiteral("Úhrn vyměřovacích základů 30000 (limit"))) << r.toStdString();
    EXPECT_FALSE(r.contains(concurrent));

    // With a wage: its bases, its own hours (its paid holidays too) and its discount count.
    Wage w;
    // Expected sums: bases 30000 + 31000 = 61000, over the limit, and hours 80 + 8 for paid
    // holidays + 20 for leave + 4 of absence = 112, under it.
    w.amounts[QStringLiteral("HRUBAMZDA")] = Decimal(31000);
    w.hours[QStringLiteral("PLACSVAT")] = Decimal(8);
    w.hours[QStringLiteral("DOVOLENA")] = Decimal(20);
    w.absenceHours = Decimal(4);
    w.discount = QStringLiteral("A");
    p.saved[QStringLiteral("2")] = w;
    r = run(p);
    EXPECT_TRUE(r.startsWith(QStringLiteral("Úhrn vyměřovacích základů 61000 přesáhl částku 60486 !\r")));
    EXPECT_TRUE(r.contains(QStringLiteral("Úhrn odpracovaných hodin 112 (limit 138).")));
    EXPECT_TRUE(r.contains(concurrent));

    // The wage header's empty letter wins over the personal row's.
    p.saved[QStringLiteral("2")].discount = QString();
    // The header now holds an empty letter, so the "A" in the row of the second employment no
    // longer counts and the warning goes away.
    EXPECT_FALSE(run(p).contains(concurrent));
}

TEST(Slevapojistne, SicknessOverWeekendsAndHolidaysLowersHours) {
    FakePayroll p = onePerson(QStringLiteral("A"), Decimal(30000), Decimal(100));
    // Friday 10 March to Monday 13 March 2023: two weekend days of 8 hours.
    p.absenceRows[QStringLiteral("1")] = {
        {Date(2023, 3, 10), Date(2023, 3, 13), QStringLiteral("NEMOC")},
        {Date(2023, 2, 24), Date(2023, 3, 6), QStringLiteral("NEMOC")},   // began in February
        {Date(2023, 3, 17), Date(2023, 3, 20), QStringLiteral("DOVOL")},  // not a sickness kind
    };
    // The sickness takes in Saturday 11 and Sunday 12 March, so 100 - 2 × 8 = 84. The other two
    // rows contain weekends as well and would lower the result further if they were counted.
    EXPECT_TRUE(run(p).contains(QStringLiteral("Úhrn odpracovaných hodin 84 (limit 138).")));

    // A public holiday inside the absence counts as well (Easter 2024).
    FakePayroll april = onePerson(QStringLiteral("A"), Decimal(30000), Decimal(100));
    // From 1 to 7 April the free days are Easter Monday, Saturday 6 and Sunday 7, so 100 - 3 × 8 =
    // 76. The first row covers Easter Monday too, but is left out because it began before the
    // period.
    april.absenceRows[QStringLiteral("1")] = {
        {Date(2024, 3, 29), Date(2024, 4, 2), QStringLiteral("OCR")},  // began in March
        {Date(2024, 4, 1), Date(2024, 4, 7), QStringLiteral("NEMOCURAZ")}};  // 2 weekend days + 1
    EXPECT_TRUE(run(april, QStringLiteral("202404")).contains(QStringLiteral("hodin 76 (limit")));

    EXPECT_EQ(vikendy(Date(2023, 3, 10), Date(2023, 3, 13)), 2);
    // A range whose end lies before its start holds no days and gives 0, not a negative count.
    EXPECT_EQ(vikendy(Date(2023, 3, 13), Date(2023, 3, 10)), 0);
}
