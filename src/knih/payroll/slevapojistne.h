// The check of the social-insurance discount for a monthly wage: the wage computation asks for
// a short report of the conditions the program can test (sum of assessment bases of all the
// person's employments against the limit, hours worked against the limit or, for a person
// younger than 21, the age, and a discount claimed in more concurrent employments), shows it
// and asks whether to apply the discount.
//
//   QString report;
//   slevapojistne2022kontrola(source, QStringLiteral("00042"), QStringLiteral("202303"), report);
//
// The payroll data come through PayrollSource: the wage window gives one over its tables and
// the open views of the wage being computed.
#pragma once

#include <QList>
#include <QString>

#include "knih/core/date.h"
#include "knih/core/decimal.h"

namespace zelvar::knih {

// One row of `personal`.
struct PayrollEmployment {
    QString cislo;      // personal number
    QString rodneCis;   // birth number: equal for the employments of one person
    QString druhCin;    // kind of activity
    Date datNaroz;
    QString sleva;      // `sleva216_2022`: the kind of discount A..G, empty when none
    Decimal denUvazek;  // daily working hours
};

struct PayrollAbsence {
    Date od;
    Date doDne;
    QString klic;  // "NEMOC", "NEMOCURAZ", "OCR", ...
};

// What the check reads of payroll. `period` is "YYYYMM".
class PayrollSource {
public:
    virtual ~PayrollSource() = default;
    // Every `personal` row with this birth number.
    virtual QList<PayrollEmployment> employmentsOf(const QString& rodneCis) = 0;
    virtual std::optional<PayrollEmployment> employment(const QString& cislo) = 0;
    // Whether the employment has a wage header (`mzdy1`) for the period.
    virtual bool hasWage(const QString& cislo, const QString& period) = 0;
    // Sum of the saved items of a key (`mzdy2` with `mciselni`): amounts or hours.
    virtual Decimal savedAmount(const QString& cislo, const QString& period, const QString& key) = 0;
    virtual Decimal savedHours(const QString& cislo, const QString& period, const QString& key) = 0;
    // `nem_hod` + `ocr_hod` of the saved wage header of the period (0 without one).
    virtual Decimal savedAbsenceHours(const QString& cislo, const QString& period) = 0;
    // `sleva216_2022` of the saved wage header, nullopt without a header.
    virtual std::optional<QString> savedDiscount(const QString& cislo, const QString& period) = 0;
    // The wage being computed: saves its pending items first, then reads the open views.
    virtual void savePendingItems() = 0;
    virtual Decimal currentAmount(const QString& key) = 0;
    virtual Decimal currentHours(const QString& key) = 0;
    virtual Decimal currentAbsenceHours() = 0;  // `nem_hod` + `ocr_hod` of the header view
    virtual QList<PayrollAbsence> absences(const QString& cislo) = 0;
    // Public holidays of the work calendar from `from` to `to`, both included.
    virtual int holidays(const Date& from, const Date& to) = 0;
    // "POJISTNE_SAZBY" of the period: limit of assessment bases (60486) and of hours (138).
    virtual Decimal limitBases(const QString& period) = 0;
    virtual Decimal limitHours(const QString& period) = 0;
};

// Saturdays and Sundays from `from` to `to`, both included (0 when `to` is before `from`).
int vikendy(const Date& from, const Date& to);

// Whether the kind of activity is an agreement (not an employment): "A".."J", "S", "T".."Z".
bool isAgreementActivity(const QString& druhCin);

// Sets `report` to the lines of the check, each ending with a carriage return, then an empty
// line. Nothing but the pending items of the wage being computed is saved.
void slevapojistne2022kontrola(PayrollSource& source, const QString& cislo, const QString& period,
                               QString& report);

}  // namespace zelvar::knih
