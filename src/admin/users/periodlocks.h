// The period locks of a company (`qvrobdobi`): three dates with their switches, for books,
// warehouse and payroll, kept in the company's settings file `qvrobdobi` so they hold for every
// workstation and user at once. The dialog edits them here; `AccessService::uzaverkaobdobi`
// applies them.
#pragma once

#include <QString>

#include "knih/core/date.h"

namespace zelvar::admin {

using zelvar::knih::Date;

struct PeriodLocks {
    Date pf_datum;  // accounting
    bool pf_uzamceno = false;
    Date pf_datumsklad;  // warehouse
    bool pf_uzamcenosklad = false;
    Date pf_datummzdy;  // payroll
    bool pf_uzamcenomzdy = false;
};

inline const QString kTextUzamceniObdobiChyba =
    QStringLiteral("Nastavení uzamčení období se nepodařilo uložit: ");

// The file of the current company.
QString periodLockFile();

// The locks as the dialog opens them: the file's values (a missing file or key: empty date,
// switch off), then every empty date set to the last day of the month before `today`.
// `damaged` is set when the file exists but cannot be read.
PeriodLocks loadPeriodLocks(const QDate& today, bool* damaged = nullptr);
// Replaces the file with the six values; false with the reason when it cannot be written.
bool savePeriodLocks(const PeriodLocks& locks, QString* error = nullptr);

// The spinner: a month later or earlier, a month end staying a month end
// (31.01. -> 29.02.2024 -> 31.03.; 15.01. -> 15.02.; 30.01.2023 -> 27.02.2023).
Date spinMonth(const Date& date, int months);

}  // namespace zelvar::admin
