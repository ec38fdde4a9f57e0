// The life cycle of the main window without its widgets: the start (workstation, settings,
// company limits, trace), the activation with the jobs of the first activation in their order,
// the task-reminder tick, the company switch and the closing. Everything outside the shell
// (workstation table and check, login, windows of other areas) comes in as hooks.
#pragma once

#include <QString>
#include <QVariant>
#include <QVariantList>
#include <functional>
#include <optional>

#include "shell/companyopening.h"
#include "shell/mainwindowlogic.h"

namespace zelvar::shell {

// The services the main window's life cycle uses. Unset hooks do nothing (or allow).
struct ZelvarHooks {
    // Workstation table `stanice`: the number of a name, or a new row with the lowest free one.
    std::function<std::optional<int>(const QString& station)> stationNumber;
    std::function<std::optional<int>(const QString& station)> registerStation;
    // `stanicetest` (action, workstation, company, instance test): true = blocked.
    std::function<bool(const QString& action, const QString& station, const QString& company,
                       bool testinstance)>
        stanicetest;
    LoginHooks login;
    CompanyOpeningHooks company;

    // Opens a window by name with arguments; the result of a modal one (empty: none).
    std::function<QVariant(const QString& window, const QVariantList& arguments)> openWindow;
    // The data update of one company's folder (proc_aktudata); false on "FAIL".
    std::function<bool(const QString& folder, const QString& name, const QString& caption)>
        updateCompanyData;
    // The register rows for the data update (number, name, `aktualizace`).
    struct UpdateRow {
        QString cislo, nazev;
        bool aktualizace = false;
    };
    std::function<QList<UpdateRow>()> updateRows;
    // The company update window `firmyaktualizace` (company, name); false: refused or failed.
    std::function<bool(const QString& company, const QString& name)> firmyaktualizace;
    // Activities of the CRM assigned to the user in state "P".
    std::function<int(const QString& user)> crmCount;
    // The help pane's information page (www_info).
    std::function<void()> wwwInfo;
    // Retail parameter pm_Spustit of sklmprodejpar.
    std::function<bool()> retailAutostart;
    // The reminder timer.
    std::function<void(bool on)> reminderTimer;
    // The quit protocol of the toolbar's end button; `noQuestion` skips its question.
    std::function<void(bool noQuestion)> quit;
    // The toolbar: created once, with the buttons of the company's letters.
    std::function<void()> createToolbar;
    // Which named windows are open now (for the reminder's quiet windows).
    std::function<bool(const QString& window)> isOpen;

    // Preparation of the data at start. SQL mode: the local view databases refreshed (false:
    // locked), the system database connected ("SETCONNECTION_ZELVAR_SQL_SYS", with "_UPDATE"
    // after a new version; false: no connection) and its earliest date read.
    std::function<bool()> refreshViewDatabases;
    std::function<bool(bool update)> connectSystem;
    std::function<QDate()> serverMinDate;
    // Local tables after a new version: the company table opened exclusively as a test
    // (the failure's kind decides the message) and the system tables brought to the schema.
    std::function<knih::DbError()> testCompanyTable;
    std::function<bool()> updateSystemData;
    // "Aktualizace uživatelských modulů": the download of the plug-ins prepared for this
    // installation (the general service object's downloaduserplugins).
    std::function<void()> downloadUserPlugins;
};

// Why the start did not open the window, or the values it gave.
struct ZelvarStart {
    bool ok = true;
    ZelvarSettings settings;
    QString settingsPath;
    int stationNumber = 1;
};

class ZelvarLife {
public:
    explicit ZelvarLife(ZelvarHooks hooks) : hooks_(std::move(hooks)) {}

    ZelvarHooks& hooks() { return hooks_; }

    // Init: workstation name and number, SYSTEM_ADMIN, settings file and its values, the
    // remembered company, USERNAME_AGENDA_, the trace. Fills appState().zelvar.
    ZelvarStart start(int designedColour = kZelvarColour);
    // Init step 4, the data's preparation by mode; false: the window does not open.
    bool prepareData();
    // The company opening of Init and of a switch; false: the window is released.
    bool openCompany();
    const CompanyOpeningResult& company() const { return company_; }

    // Activate. False when the window is to be released (blocked company, refused login,
    // failed update). `firstToolbar` is true when this activation built the toolbar.
    bool activate();

    // The reminder timer's tick: opens `ukolypripomenuti` when due.
    void reminderTick();

    // The company list's switch: the next activation reopens the company and runs the jobs.
    void switchCompany(const QString& company, bool fromLogin);

    // destroy(onlySave): the presence cleared on a full close; the settings written.
    void destroy(bool onlySave, const ZelvarSettings& settings, bool normalState);

    // "Změna uživatele": the login; leaving it by its back button ends the run without the
    // quit question.
    void changeUser();

    // Flags of the life cycle.
    bool p_aktivace = false;
    bool p_deffirmu = false;
    bool p_toolbar = false;
    bool p_heslotest = true;
    bool p_konecclick = false;
    QString p_infoplocha;
    QString p_zelvarmemfullpath;
    bool p_zelvarupdate = false;
    QString p_username_agenda;
    // The buttons of the toolbar shown for the company's letters.
    bool crmButton = false;

private:
    bool runJobs();
    bool dataUpdate();
    void log(const QString& step);

    ZelvarHooks hooks_;
    CompanyOpeningResult company_;
};

// The jobs' own texts.
inline const QString kTextCrmQuestion =
    QStringLiteral("Nalezeny přidělené aktivity v CRM modulu (%1).\nProvést jejich zobrazení?");
inline const QString kTextUpdateMarker = QStringLiteral("Aktualizace dat");
inline const QString kTextNoPluginDownload =
    QStringLiteral("Aktualizace uživatelských modulů není v této instalaci k dispozici.");
inline const QString kTextViewsLocked = QStringLiteral(
    "Nelze provést aktualizaci pohledů na SQl databázi. Pokuste se restartovat počítač.");
inline const QString kTextCompaniesShared =
    QStringLiteral("Nelze provést aktualizaci programu, jelikož data sdílí jiná stanice.");
inline const QString kTextCompaniesDamaged = QStringLiteral(
    "Nelze provést aktualizaci programu, jelikož je poškozen soubor se seznamem firem.");

}  // namespace zelvar::shell
