// The global state's declaration: every process-wide variable of `appState()` with its initial
// value, in the order of declaration, then the collation and the payroll period. Run once by
// the application object's construction, before the title window.
#pragma once

#include <QDate>
#include <QString>

namespace zelvar::shell {

// The installation's agenda letters: the single-entry group (J and every agenda letter but J
// and P), then the double-entry group (P and the same letters).
QString fullModuly();

// The payroll period at start: year and month of the date one month before `today`.
QString previousMonthPeriod(const QDate& today);

void def_globvari();

}  // namespace zelvar::shell
