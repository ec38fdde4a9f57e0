/*
 * Checks whether an employee's insurance discount stays within the period's limits and writes the
 * findings as text. The check starts from one employment, gathers the same person's other
 * employments that count, and sums their assessment bases and hours. Figures of the given
 * employment come from the current state of the source, those of the others from saved records of
 * the period. The report states the sums against the limits and adds warnings; nothing is blocked
 * here.
 */
#include "knih/payroll/slevapojistne.h"

namespace zelvar::knih {

namespace {

const QString kGross = QStringLiteral("HRUBAMZDA");
const QStringList kHourKeys{QStringLiteral("ZAKLADMZDA"), QStringLiteral("DOVOLENA"),
                            QStringLiteral("PLACSVAT")};
const QStringList kAbsenceKinds{QStringLiteral("NEMOC"), QStringLiteral("NEMOCURAZ"),
                                QStringLiteral("OCR")};
const QChar kCr = QLatin1Char('\r');

// A sum as the program shows a plain number: decimal comma, no grouping, no trailing zeros.
QString plainNumber(const Decimal& value) {
    QString text = value.toString();
    if (text.contains(QLatin1Char('.'))) {
        while (text.endsWith(QLatin1Char('0'))) text.chop(1);
        if (text.endsWith(QLatin1Char('.'))) text.chop(1);
    }
    return text.replace(QLatin1Char('.'), QLatin1Char(','));
}

QString wholeNumber(const Decimal& value) { return value.round(0).withScale(0).toString(); }

// Year * 12 + month of a "YYYYMM" period or of a date.
int monthIndex(const QString& period) { return period.left(4).toInt() * 12 + period.mid(4, 2).toInt(); }
int monthIndex(const Date& d) { return d.year() * 12 + d.month(); }

}  // namespace

// Counts Saturdays and Sundays with both end days included: Friday to Monday gives 2. An empty or
// reversed range gives 0.
int vikendy(const Date& from, const Date& to) {
    if (from.isEmpty() || to.isEmpty() || to < from) return 0;
    int count = 0;
    for (QDate d = from.qdate(); d <= to.qdate(); d = d.addDays(1))
        if (d.dayOfWeek() >= 6) ++count;
    return count;
}

bool isAgreementActivity(const QString& druhCin) {
    const QString k = druhCin.trimmed().toUpper();
    if (k.size() != 1) return false;
    const QChar c = k.at(0);
    return (c >= QLatin1Char('A') && c <= QLatin1Char('J')) || c == QLatin1Char('S') ||
           (c >= QLatin1Char('T') && c <= QLatin1Char('Z'));
}

void slevapojistne2022kontrola(PayrollSource& source, const QString& cislo, const QString& period,
                               QString& report) {
    const Decimal limitBases = source.limitBases(period);
    const Decimal limitHours = source.limitHours(period);
    Decimal bases;
    Decimal hours;
    // Starts at 1 for the given employment; only the others add to it.
    int claims = 1;
    QString kind;
    Date birth;

    const std::optional<PayrollEmployment> given = source.employment(cislo);
    QList<PayrollEmployment> employments;
    // For an unknown number the list stays empty and the report is still written, with zero sums.
    if (given) {
        for (const PayrollEmployment& e : source.employmentsOf(given->rodneCis)) {
            const bool isGiven = e.cislo == cislo;
            // The given employment needs no wage record for the period; the others count only with
            // one.
            if (!isGiven && !source.hasWage(e.cislo, period)) continue;
            if (isAgreementActivity(e.druhCin)) continue;
            employments.append(e);
        }
    }

    const int month = monthIndex(period);
    for (const PayrollEmployment& e : employments) {
        if (e.cislo == cislo) {
            // Must come before the current amounts are read, so that they include the pending
            // items.
            source.savePendingItems();
            bases += source.currentAmount(kGross);
            for (const QString& key : kHourKeys) hours += source.currentHours(key);
            hours += source.currentAbsenceHours();
            birth = e.datNaroz;
            kind = e.sleva.trimmed().toUpper();
        } else {
            bases += source.savedAmount(e.cislo, period, kGross);
            for (const QString& key : kHourKeys) hours += source.savedHours(e.cislo, period, key);
            hours += source.savedAbsenceHours(e.cislo, period);
            // The discount saved for the period wins, even when blank; the employment's own is
            // used only where none was saved.
            const QString discount = source.savedDiscount(e.cislo, period).value_or(e.sleva);
            if (!discount.trimmed().isEmpty()) ++claims;
        }
        if (e.denUvazek.isZero()) continue;
        for (const PayrollAbsence& a : source.absences(e.cislo)) {
            if (!kAbsenceKinds.contains(a.klic.trimmed().toUpper())) continue;
            // An absence belongs to the month in which it starts.
            if (a.od.isEmpty() || monthIndex(a.od) != month) continue;
            const int days = vikendy(a.od, a.doDne) + source.holidays(a.od, a.doDne);
            // Takes weekend days and holidays back out of the hours: an absence from Thursday to
            // Monday without a holiday, at 8 hours a day, removes 2 * 8 = 16.
            hours -= Decimal(days) * e.denUvazek;
        }
    }

    QString text = QStringLiteral("Úhrn vyměřovacích základů ") + plainNumber(bases);
    // A sum equal to the limit still passes, as do the hours below.
    if (bases > limitBases)
        text += QStringLiteral(" přesáhl částku ") + wholeNumber(limitBases) + QStringLiteral(" !");
    else
        text += QStringLiteral(" (limit ") + wholeNumber(limitBases) + QStringLiteral(").");
    text += kCr;
    // Kind "G" is tested by age in place of hours. 252 months are 21 years: for a birth in March
    // 2002 the period 202303 passes and 202304 warns.
    if (kind == QLatin1String("G")) {
        // The month of the 21st birthday must not lie before the period.
        if (!birth.isEmpty() && monthIndex(birth.addMonths(252)) < month)
            text += QStringLiteral("Věk nesplňuje podmínku 21 let před obdobím uplatnění slevy !") + kCr;
    } else {
        text += QStringLiteral("Úhrn odpracovaných hodin ") + plainNumber(hours);
        if (hours > limitHours)
            text += QStringLiteral(" přesáhl limit ") + wholeNumber(limitHours) + QStringLiteral(" !");
        else
            text += QStringLiteral(" (limit ") + wholeNumber(limitHours) + QStringLiteral(").");
        text += kCr;
    }
    if (claims > 1)
        text += QStringLiteral("U zaměstnance je uplatněna sleva u více souběžných zaměstnání !") + kCr;
    text += kCr;
    report = text;
}

}  // namespace zelvar::knih
