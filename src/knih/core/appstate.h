// The whole shared state of the process in one object: the globals every window reads (open
// company, accounting type, agendas, SQL mode, version, window list), the application object's
// refresh flags and payroll period, and the main window's properties that other windows read.
// One instance lives for the run (`appState()`); tests reset it with `resetAppState()`.
#pragma once

#include <QDate>
#include <QDateTime>
#include <QString>
#include <QStringList>
#include <optional>

namespace zelvar::knih {

// Local-copy state: exists only while the process runs as the per-user local copy.
struct LocalSession {
    bool VersionDifference = false;
};

// Properties of the main window `zelvar` that other windows read. `exists` is false until the
// main window is built (a bare base window, a plug-in run, tests).
struct MainWindowProps {
    bool exists = false;
    QString p_jmenostanice;        // workstation name
    QString p_memstanice;          // workstation extension ".001"
    QString p_heslo;               // guid of the logged-in user's pristupy row (empty: no login)
    QString p_uzivatel;            // logged-in user's name
    double p_zvetsenizelvar = 1.0; // zoom factor, 1 = none (a layout factor, not an amount)
    QString p_errorlog;            // trace text; active when not empty
    QString p_errorinfo;           // last-step note
    bool p_selectonentry = false;  // text boxes select their content on entry
    bool p_czechcollate = false;   // lists sort with Czech collation
    QString p_systemadmin;         // "YES", "NO", "UNDEFINED"
};

struct AppState {
    // Created by the start program.
    bool g_sqlverze = false;
    QString g_localappdatapath;
    std::optional<LocalSession> g_oapplocalsession;

    // Declared by def_globvari, in the order of declaration.
    QString gs_firma = QStringLiteral("1");
    QString g_firnazev;
    QString g_firmoduly;
    QString g_moduly;
    QString g_typuc = QStringLiteral("N");
    bool gf_platce = true;
    QString g_cisverze;
    QString g_doverze;
    QDate g_datumverze;
    bool g_testmzdy2021 = false;
    std::optional<QString> g_pathfirma;  // empty optional = "false until the first opening"
    QString g_collate;
    QDate g_sqlmindate;
    int g_sqlhandle = -1;
    QString g_sqlnastaveniactualmode;
    QStringList g_sqlfiltrvariables;
    QString g_sqlfilteractive;
    bool gldatatypecompatibility = false;
    QStringList g_screenforms = {QString()};
    int g_screenformcount = 0;
    QDateTime g_errorretrydatetime;
    QString g_lokaldatabazeagendapath;
    bool declared = false;  // def_globvari has run

    // Properties of the application object that other windows read and set.
    bool g_selactivate = false;
    bool g_feditulozit = false;
    QString g_mzobdobi;
    QString g_tiskblok;
    bool p_firstinstance = true;
    QString p_instanceguid;

    MainWindowProps zelvar;

    // The program folder (the current folder of the original program): Data, sestavy, ...
    QString programDir;

    QString dataDir() const;     // <program>/Data
    QString companyDir() const;  // <program>/Data/<gs_firma>
};

AppState& appState();
void resetAppState();

// Version rule: a rule introduced with version v applies when the running version, compared
// as text "yyyy/mm", is not less than v.
bool versionAtLeast(const QString& running, const QString& v);

}  // namespace zelvar::knih
