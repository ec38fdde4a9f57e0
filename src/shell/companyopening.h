// Opening a company (`deffirmu`): the company row and its accounting type, the agenda letters
// (`firmoduly`), the company folder, the SQL connection, the cloud and API settings, the tree,
// the overview page, the desktop, the identification and subject object, the payroll period and
// the company line. The services of other areas (company register, login, workstations, tree,
// desktop, windows) come in as hooks, so the steps and their order are tested with fakes.
#pragma once

#include <QDate>
#include <QList>
#include <QString>
#include <QStringList>
#include <functional>
#include <optional>

#include "knih/data/error.h"

namespace zelvar::shell {

// Agenda letters of a company of that accounting type taken from the installation's letters.
QString firmoduly(const QString& typuc, const QString& moduly);
// The opening's additions: G for 1 or 2, A for 2, K for 3, V for 4, 9 for I with ESHOP "ON".
QString firmodulyAdditions(const QString& letters, bool eshopOn);

// The company line: " 1) "ZELVAR"  (Daňová evidence)".
QString companyLine(const QString& cislo, const QString& nazev, const QString& typuc);
// Year and month one month before `today`, six digits ("202312" in January 2024).
QString payrollPeriod(const QDate& today);

// The company identification (settings file `uzivatel` of the company folder).
struct Identification {
    bool exists = false;
    QString p_adresa1u, p_dicu, p_guidu, p_ibanu;
    bool p_dphu = true;
};
Identification readIdentification(const QString& companyDir);
inline const QString kIdentificationFile = QStringLiteral("uzivatel.mem");

// The subject object `p_osubjekt` with `p_subjektdic` and `p_subjektguid`.
struct Subject {
    QString Nazev, DIC, IBAN, GUID;
};
Subject nastavsubjekt(const Identification& id, const QString& firnazev);

// Where programs, windows and layouts are looked for: program folders only. Code and layouts
// are never taken from a data folder.
QStringList searchPath(const QString& programDir);

// One row of the company register as the opening needs it.
struct CompanyInfo {
    QString cislo;
    QString nazev;
    QString typuc;
    bool lblupdate = false;
};

inline const QString kTextTypUcetnictvi = QStringLiteral(
    "Po dokončení instalace můžete u účtovaných firem upřesnit typ účetnictví\n"
    "(volba \"Firmy\", tlačítko \"Opravit\").");
inline const QString kTitleRecommendation = QStringLiteral(" Doporučení");

// Services the opening uses. Unset hooks do nothing (a company list without rows, no SQL,
// no tree ...).
struct CompanyOpeningHooks {
    // The register: its rows ordered by number, adding a row, SQL flags.
    std::function<knih::Result<QList<CompanyInfo>>()> companies;
    std::function<knih::DbError(const CompanyInfo&)> insertCompany;  // zalohovat true
    std::function<void(const QString& cislo, bool value)> setLblupdate;
    // The company's data file (created or brought to the schema) once the folder exists.
    std::function<knih::DbError(const QString& cislo)> createCompanyData;
    // Per-user local copy: the local company folder's first filling.
    std::function<void(const QString& cislo)> prepareLocalCompany;
    // SQL mode: "SETCONNECTION_ZELVAR_SQL" (with "_UPDATE"); false when no connection.
    std::function<bool(bool update)> connectCompany;
    std::function<bool()> hasDravune;        // the company folder holds `Dravune`
    std::function<void()> dravuneParametry;  // DravuneParametry "SET_PARAMETERS"
    std::function<void()> apidefinice;
    std::function<void()> defstrom;  // tree, mode "define"
    std::function<void(bool visible)> showPrehled;
    std::function<bool()> companyDataExist;
    // pm_ZelvarickyPrehled of juparametry (single entry) or puparametry.
    std::function<bool(const QString& settings)> zelvarickyPrehled;
    // The access-rights table `pristupy` has rows (someone must log in).
    std::function<bool()> pristupyHasRows;
    // The overview page: quiet, or in its tasks mode ("UKOLY").
    std::function<void(bool tasksMode)> openOverview;
    std::function<void()> defplocha;
    std::function<void()> showMenus;
    std::function<void(const QString& line)> setCompanyLine;
};

struct CompanyOpeningResult {
    bool ok = true;  // false: SQL connection missing, the caller releases the main window
    QString companyLine;
    Subject subject;
    bool modulukoly = false;
    bool zelvarickyPrehled = false;
    bool overviewShown = false;
};

// Runs `deffirmu` for appState().gs_firma: sets gs_firma, g_typuc, g_firmoduly, g_pathfirma,
// g_firnazev, gf_platce, g_mzobdobi.
CompanyOpeningResult deffirmu(const CompanyOpeningHooks& hooks);

// `heslotest`: the login of a company (or the current one), through the login window.
struct LoginHooks {
    // SQL: switches the connection to a company's database; false on failure.
    std::function<bool(const QString& company)> connect;
    // The company has a user with administrator rights (else the login is not asked).
    std::function<bool()> hasAdministrator;
    // The login window `pristuptest`; true when the user cancelled (or left by "Zpět").
    std::function<bool(bool allowCompanyChange)> pristuptest;
};
bool heslotest(const LoginHooks& hooks, const std::optional<QString>& company,
               bool allowCompanyChange);

// `testostrev`: the outside programs from the registry reader (hive, key, value -> text).
using RegistryReader =
    std::function<QString(const QString& hive, const QString& key, const QString& value)>;
struct OutsidePrograms {
    QString p_ostrevpath, p_pkkbpath, p_tresmonapath, p_tresmonaconnstring, p_zelvarhubfullpath;
};
OutsidePrograms testostrev(const RegistryReader& reader);

// `kontrolattoption`: layouts in the subfolders (never the folder itself) older than the
// version date get the Central European character set on every font; unreadable ones are
// skipped. Returns the layouts changed.
QStringList kontrolattoption(const QString& folder, const QDate& versionDate);

}  // namespace zelvar::shell
