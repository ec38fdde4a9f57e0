#include "shell/globvari.h"

#include <QDir>
#include <QFileInfo>

#include "knih/core/appstate.h"
#include "knih/core/services.h"
#include "shell/sessionformats.h"

namespace zelvar::shell {

namespace {
// Every agenda letter a company can use, other than the accounting types J and P.
const QString kAgendaLetters = QStringLiteral("FSZ12345679ACGIKMOV");
}  // namespace

QString fullModuly() {
    return QLatin1Char('J') + kAgendaLetters + QLatin1Char('P') + kAgendaLetters;
}

QString previousMonthPeriod(const QDate& today) {
    return today.addMonths(-1).toString(QStringLiteral("yyyyMM"));
}

void def_globvari() {
    knih::AppState& s = knih::appState();

    // Company globals.
    s.gs_firma = QStringLiteral("1");
    s.g_firnazev.clear();
    s.g_firmoduly.clear();
    s.g_moduly = fullModuly();
    s.g_typuc = QStringLiteral("N");
    s.gf_platce = true;

    // Version globals; the title window fills them.
    s.g_cisverze.clear();
    s.g_doverze.clear();
    s.g_datumverze = QDate();
    s.g_testmzdy2021 = false;

    // No company folder until the first opening; SQL globals.
    s.g_pathfirma.reset();
    s.g_sqlmindate = QDate();
    s.g_sqlhandle = -1;
    s.g_sqlnastaveniactualmode.clear();
    s.g_sqlfiltrvariables = {
        QStringLiteral("STORE 0 TO p_Doklad0, p_ICO0, p_Datum0, p_Skupina0, p_Klic0, p_Kod0, "
                       "p_relace0, p_OsCislo0"),
        QStringLiteral("STORE NULL TO p_Doklad, p_ICO, p_Datum, p_Skupina, p_Klic, p_Kod, "
                       "p_relace, p_OsCislo"),
    };
    s.g_sqlfilteractive.clear();
    s.gldatatypecompatibility = false;

    // Developer runs sort by machine order; otherwise the collation in force.
    const bool developer =
        QFileInfo::exists(QDir(s.programDir).filePath(QStringLiteral("LblVyvoj")));
    s.g_collate = developer ? QStringLiteral("MACHINE") : sessionFormats().collation;

    s.g_screenforms = {QString()};
    s.g_screenformcount = 0;
    s.g_errorretrydatetime = knih::clock().now();
    s.g_lokaldatabazeagendapath.clear();
    s.declared = true;

    s.g_mzobdobi = previousMonthPeriod(knih::clock().today());
}

}  // namespace zelvar::shell
