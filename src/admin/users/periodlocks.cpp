/*
 * Keeps three pairs of date and switch in one settings file per company and proposes a date where
 * none is stored. Loading and saving share the path and the six variable names, so a name changed
 * on one side only would silently load as empty. Stepping a date by months works in memory and
 * writes nothing.
 */
#include "admin/users/periodlocks.h"

#include <QFileInfo>

#include "knih/settings/variables.h"
#include "knih/settings/windowsettings.h"

namespace zelvar::admin {

using namespace zelvar::knih;

namespace {

// A missing variable and an array both give an empty value, which the callers turn into an empty
// date or a switch that is off.
Value single(const VariableSet& vars, const char* name) {
    const Variable* v = vars.find(QString::fromLatin1(name));
    if (!v || isArray(*v)) return {};
    return std::get<Value>(*v);
}

}  // namespace

QString periodLockFile() {
    return WindowSettings(QStringLiteral("qvrobdobi"), nullptr, nullptr)
        .memstanice(QStringLiteral("qvrobdobi"), kVariableFileExtension);
}

PeriodLocks loadPeriodLocks(const QDate& today, bool* damaged) {
    PeriodLocks l;
    if (damaged) *damaged = false;
    VariableSet vars;
    if (vars.read(periodLockFile()) == ReadResult::Damaged && damaged) *damaged = true;
    l.pf_datum = dateOf(single(vars, "pf_datum"));
    l.pf_uzamceno = logicalOf(single(vars, "pf_uzamceno"));
    l.pf_datumsklad = dateOf(single(vars, "pf_datumsklad"));
    l.pf_uzamcenosklad = logicalOf(single(vars, "pf_uzamcenosklad"));
    l.pf_datummzdy = dateOf(single(vars, "pf_datummzdy"));
    l.pf_uzamcenomzdy = logicalOf(single(vars, "pf_uzamcenomzdy"));
    // Taking the day of the month away lands on the last day of the previous month: 15.03.2024
    // minus 15 days is 29.02.2024.
    const Date proposal(today.addDays(-today.day()));
    // Only empty dates get the proposal. It is not stored until savePeriodLocks is called.
    for (Date* d : {&l.pf_datum, &l.pf_datumsklad, &l.pf_datummzdy})
        if (d->isEmpty()) *d = proposal;
    return l;
}

bool savePeriodLocks(const PeriodLocks& l, QString* error) {
    VariableSet vars;
    vars.set(QStringLiteral("pf_datum"), Value(l.pf_datum));
    vars.set(QStringLiteral("pf_uzamceno"), Value(l.pf_uzamceno));
    vars.set(QStringLiteral("pf_datumsklad"), Value(l.pf_datumsklad));
    vars.set(QStringLiteral("pf_uzamcenosklad"), Value(l.pf_uzamcenosklad));
    vars.set(QStringLiteral("pf_datummzdy"), Value(l.pf_datummzdy));
    vars.set(QStringLiteral("pf_uzamcenomzdy"), Value(l.pf_uzamcenomzdy));
    try {
        vars.write(periodLockFile());
    } catch (const SettingsWriteError& e) {
        if (error) *error = QString::fromUtf8(e.what());
        return false;
    }
    return true;
}

Date spinMonth(const Date& date, int months) {
    if (date.isEmpty()) return date;
    // The day added first turns a month end into the first of a month, which every month has:
    // 31.03.2024 back by one goes 01.04., 01.03., 29.02.
    return date.addDays(1).addMonths(months).addDays(-1);
}

}  // namespace zelvar::admin
