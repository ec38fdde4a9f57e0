/*
 * Runs the data update of one company or of a whole list through the CompanySwitchHooks. Outside
 * SQL mode a marker file in the company folder says that an update is due; it is deleted only
 * after success, so a failed company stays due. In SQL mode the marker is not consulted, and each
 * company is connected to in turn by changing the global `gs_firma`.
 */
#include "admin/companies/companyupdate.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <algorithm>

#include "knih/core/appstate.h"
#include "knih/core/services.h"

namespace zelvar::admin {

using namespace zelvar::knih;

namespace {
const QString kMarker = QStringLiteral("LblUpdateAgenda");
}

bool awaitsUpdate(int cislo) {
    return QFileInfo::exists(QDir(CompanyRegister::companyFolder(cislo)).filePath(kMarker));
}

bool firmyaktualizace(int cislo, const QString& nazev, const QString& mode,
                      CompanySwitchHooks& hooks) {
    if (mode.trimmed().toUpper() != kModeNoMessage) {
        const Answer a = messages().messageBox(
            {kTextAktualizaceDotaz, kTitleWarning, MessageIcon::Question, Buttons::YesNo});
        if (a != Answer::Yes) return false;
    }
    // A true result means the lock was refused; nothing is held at this point, so nothing has to
    // be released.
    if (hooks.stanicetest(QStringLiteral("setzamek"), cislo)) return false;
    const QString folder = CompanyRegister::companyFolder(cislo) + QLatin1Char('/');
    const bool ok = hooks.aktudata(folder, nazev);
    // The company no longer awaits its update once it succeeded.
    if (ok) QFile::remove(folder + kMarker);
    hooks.stanicetest(QStringLiteral("resetzamek"), cislo);
    return ok;
}

int aktualizaceVsech(const std::vector<CompanyRow>& shown, CompanySwitchHooks& hooks,
                     const std::function<void(const QString&)>& caption) {
    if (!messages().ask(kTextAktualizaceVsech, kTitleWarning, true)) return -1;
    std::vector<CompanyRow> rows = shown;
    std::stable_sort(rows.begin(), rows.end(),
                     [](const CompanyRow& a, const CompanyRow& b) { return a.cislo < b.cislo; });
    int updated = 0;
    const int n = static_cast<int>(rows.size());
    if (appState().g_sqlverze) {
        // The hook below is not passed a number, so `gs_firma` is switched before each call and
        // has to be put back, followed by one more connect, after the loop.
        const QString current = appState().gs_firma;
        for (int i = 0; i < n; ++i) {
            if (caption)
                caption(QStringLiteral("Aktualizuji agendu ") + rows[i].nazev.trimmed() +
                        QStringLiteral("(%1/%2)").arg(i + 1).arg(n));
            appState().gs_firma = QString::number(rows[i].cislo);
            if (hooks.sqlNastaveni(QStringLiteral("SETCONNECTION_ZELVAR_SQL"))) ++updated;
        }
        appState().gs_firma = current;
        hooks.sqlNastaveni(QStringLiteral("SETCONNECTION_ZELVAR_SQL"));
        if (caption) caption({});
        return updated;
    }
    int tried = 0;
    for (const CompanyRow& r : rows) {
        // Companies without the marker count neither as tried nor as updated: of 5 rows with 2
        // markers and one failure the result is 1.
        if (!awaitsUpdate(r.cislo)) continue;
        ++tried;
        // A failing company does not stop the others; its own messages were shown.
        if (firmyaktualizace(r.cislo, r.nazev, kModeNoMessage, hooks)) ++updated;
    }
    // Only a list with no marker at all gets this message; when each tried company failed, the
    // result is also 0 but without it.
    if (tried == 0) {
        messages().info(kTextVseAktualizovano, QStringLiteral("Upozornění"));
        return 0;
    }
    if (caption) caption({});
    return updated;
}

}  // namespace zelvar::admin
