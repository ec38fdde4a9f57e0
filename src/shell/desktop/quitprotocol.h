// The quit protocol behind the toolbar's `CmdKonec`, the one way the program ends: the
// question, the end-of-run jobs in their order (sales registrations, automatic exports, the
// cloud data core's end of agenda, the automatic backup), the platform's calendar and
// calculator closed, and the refusal while a modal window is open; otherwise the event loop
// ends and the main window's closing work follows.
#pragma once

#include <QString>
#include <functional>
#include <optional>
#include <vector>

#include "shell/desktop/desktopcontext.h"

namespace zelvar::shell::desktop {

inline const QString kQuitQuestion = QStringLiteral("Opravdu si přejete ukončit program ?");
inline const QString kQuitTitle = QStringLiteral(" Ukončení programu");
inline const QString kQuitRefusal = QStringLiteral("Nejprve dokončete rozpracovaný formulář.");

struct OpenWindowState {
    QString name;
    bool modal = false;
};

// What the protocol needs of the running program.
class QuitHost {
public:
    virtual ~QuitHost() = default;
    virtual bool mainWindowExists() const = 0;
    virtual void closeCalendarAndCalculator() = 0;
    // The active window: nullopt when none is active, else whether it is modal.
    virtual std::optional<bool> activeWindowModal() const = 0;
    // Every open window in its order.
    virtual std::vector<OpenWindowState> openWindows() const = 0;
    virtual void bringToFront(int index) = 0;
    virtual void endEventLoop() = 0;
};

// One end-of-run job; `applies` unset means always.
struct EndOfRunJob {
    QString name;
    std::function<bool()> applies;
    std::function<void()> run;
};

class QuitProtocol {
public:
    QuitProtocol(QuitHost& host, std::vector<EndOfRunJob> jobs);

    // p_konecclick: the protocol decided that the program ends.
    bool p_konecclick = false;

    // CmdKonec.Click(nomessage).
    void cmdkonec(bool nomessage = false);

    std::vector<EndOfRunJob>& jobs() { return jobs_; }

    // The standard jobs, each opening its window through the registry: EET
    // "FISKALIZACE_NEODESLANE"; ExportExterniZarizeni "EXPORT" when the workstation file
    // ExportExternalDeviceAutomatic exists; ImportOnline "EXPORT_PREHLED" when
    // ExportOnlineSummaryAutomatic exists; DravuneParametry "END_AGENDA" when the cloud mode
    // holds MOD_AGENDA; proc_zalohovani "AUTOZALOHA".
    static std::vector<EndOfRunJob> standardJobs(DesktopWindows& windows,
                                                 std::function<QString()> dravuneparametry);
    // A workstation settings file of the company exists.
    static bool stationFileExists(const QString& name);

private:
    QuitHost& host_;
    std::vector<EndOfRunJob> jobs_;
};

}  // namespace zelvar::shell::desktop
