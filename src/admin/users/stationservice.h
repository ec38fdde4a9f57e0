// The workstation gate `stanicetest`: lets a workstation into a company or the program, takes
// and releases the program and company locks, clears the workstation's marks at the end and,
// at the first start, notices a previous run that ended without clearing its mark.
//
//   // main window, first activation
//   if (stanicetest("start", zelvar.p_jmenostanice, gs_firma, true)) quit();
//   // an operation that needs company 2 to itself
//   if (stanicetest("setzamek", name, "2")) return;          // refused, the user gave up
//   ... reindex ...
//   stanicetest("resetzamek", name, "2");
//   // main window at its end
//   stanicetest("end", name);
//
// The check of the other workstations and the write of the own row are one transaction that
// holds the system file's write lock (BEGIN IMMEDIATE; on the server a table lock), so of two
// workstations asking for a lock at the same moment exactly one gets it. A failing read
// refuses (fails closed); "end" and "resetzamek" never refuse. A company lock also records
// the company in the own row, and a row holding a lock counts as working even without a
// company, so no lock is taken beside another. A missing own row is written under the lowest
// free number. Marks of other workstations are cleared only after their liveness marks (a file
// lock each running program holds in Data/stanice) show they no longer run.
#pragma once

#include <QDateTime>
#include <QString>
#include <functional>
#include <memory>
#include <optional>

#include "knih/data/error.h"

namespace zelvar::admin {

using zelvar::knih::DbError;

enum class StationAction { Start, End, SetZamek, ResetZamek, Unknown };
// "start" (also empty), "end", "setzamek", "resetzamek" in any case; anything else Unknown.
StationAction stationAction(const QString& action);

// Captions and messages of the gate.
inline const QString kTextFirmaZamcena = QStringLiteral("Firma je uzamčena z jiné stanice.");
inline const QString kTextFirmaSpustena = QStringLiteral("Firma je spuštěna z jiné stanice.");
inline const QString kTextAgendaZamcena = QStringLiteral("Agenda je uzamčena z jiné stanice.");
inline const QString kTextAgendaSpustena = QStringLiteral("Agenda je spuštěna z jiné stanice.");
inline const QString kTextProgramZamcen = QStringLiteral("Program je uzamčen z jiné stanice.");
inline const QString kTextProgramSpusten = QStringLiteral("Program je spuštěn z jiné stanice.");
inline const QString kTextStatusFailed =
    QStringLiteral("Stav ostatních stanic nelze zjistit, přístup proto není povolen.");
inline const QString kTextUnlockBusy =
    QStringLiteral("Nemohu uvolnit blokaci, dokud ve firmě pracuje jiná stanice");
inline const QString kTextNotAdministrator =
    QStringLiteral("Pro tuto funkci není povoleno přístupové právo.");

// Why an action was refused.
struct StationRefusal {
    QString reason;           // one of the texts above
    QString blocker;          // the blocking workstation's name, trimmed ("" when unknown)
    bool clearFirma = false;  // the unlock is to clear running marks
    bool clearZamek = false;  // the unlock is to clear locks
    DbError error;            // a failed status read or write (reason kTextStatusFailed)
};

// What one attempt of an action did.
struct StationOutcome {
    std::optional<StationRefusal> refusal;  // empty: carried out or nothing to do
    // "start" with the abnormal-end test found its own row still running (firma != 0).
    bool abnormalEnd = false;
    QString abnormalCompany;  // the company recorded in that row
    bool ownRowMissing = false;
};

// Hooks the gate calls; the program installs real ones, tests their own.
struct StationHooks {
    // Rebuilds the indexes of a company after an abnormal end (the maintenance "nowait" run).
    std::function<void(const QString& company)> reindex;
    // Shown when an action is refused: the window `stanicetest` with "Zpět", "Opakovat" and
    // "Odemknout" over `gate`. Returns true when the user gave up. Without it the refusal is
    // shown as a message box and the result is true.
    std::function<bool(class StationGate& gate)> prompt;
};
void setStationHooks(StationHooks hooks);
StationHooks& stationHooks();

// One call of `stanicetest`, kept while its window is open.
class StationGate {
public:
    StationGate(const QString& action, const QString& station, const QString& company,
                bool testinstance);
    ~StationGate();

    StationAction action() const { return action_; }
    const QString& station() const { return station_; }  // trimmed
    const QString& company() const { return company_; }  // "0" when empty

    // Runs the action once. The abnormal-end test runs only on the first attempt.
    StationOutcome attempt();
    // The last refusal (empty after a successful attempt).
    const std::optional<StationRefusal>& refusal() const { return refusal_; }

    // The emergency unlock ("Odemknout"): needs the administrator right; clears the running
    // marks (and, after a lock refusal, the locks) of other workstations whose program no
    // longer runs, writes an audit row and tries the action again. Returns the new outcome;
    // a workstation that still runs keeps its marks and refuses with kTextUnlockBusy.
    StationOutcome unlock();

    // The properties the window's unlock works by; never reset while the window is open.
    bool p_clearfirma = false;
    bool p_clearzamek = false;

private:
    StationAction action_;
    QString station_;
    QString company_;
    bool testinstance_;
    bool tested_ = false;
    std::optional<StationRefusal> refusal_;
};

// `zelvar.stanicetest`: runs the action; on a refusal hands the gate to the installed prompt.
// True when blocked (the user gave up), false when the action was carried out or there was
// nothing to do ("end" and "resetzamek" are always false).
bool stanicetest(const QString& action, const QString& station, const QString& company = {},
                 bool testinstance = false);

// The restart log Data/restart_<name>.log after an abnormal end: one line, replaced.
QString restartLogPath(const QString& station);

// The workstation's liveness mark: a file lock in Data/stanice held while the program runs.
// "start" takes it for this process; `isRunning` tells whether any process holds a name's mark.
bool holdLivenessMark(const QString& station);
void releaseLivenessMark();
bool isStationRunning(const QString& station);

// Rows of `stanice` for the list window.
struct StationRow {
    qint64 cislo = 0;
    QString jmeno;
    qint64 firma = 0;
    QString zamek;
    QDateTime dat_start;
    QDateTime dat_end;
    bool rdp = false;
};
struct StationList {
    QList<StationRow> rows;  // sorted by number
    DbError error;
};
StationList readStations();
// Workstation number of a name; nullopt when it has no row. `registerStation` gives a new
// name the lowest free number from 1 and returns it (the main window's first start).
std::optional<qint64> stationNumber(const QString& station);
std::optional<qint64> registerStation(const QString& station, DbError* error = nullptr);

// "Vymazat" of the list: refuses the own workstation ("Aktivní stanici nelze zrušit") and
// without the administrator right; asks; deletes, in every company folder except company 1,
// the files whose extension is the workstation's three-digit number, then the row; writes an
// audit row. True when the row was deleted.
inline const QString kTextActiveStation = QStringLiteral("Aktivní stanici nelze zrušit");
bool deleteStation(qint64 cislo, const QStringList& companies);

}  // namespace zelvar::admin
