/*
 * Takes the user from the quit command to the end of the event loop, or back to an unfinished
 * modal window. The order is fixed: question, end-of-run jobs, closing of the helper programs,
 * then the check for modal windows. The program's windows are reached only through QuitHost, and
 * the jobs are plain callbacks run in list order.
 */
#include "shell/desktop/quitprotocol.h"

#include <QFileInfo>

#include "knih/core/services.h"
#include "knih/settings/windowsettings.h"

namespace zelvar::shell::desktop {

QuitProtocol::QuitProtocol(QuitHost& host, std::vector<EndOfRunJob> jobs)
    : host_(host), jobs_(std::move(jobs)) {}

void QuitProtocol::cmdkonec(bool nomessage) {
    if (!nomessage) {
        const knih::Answer a = knih::messages().messageBox(
            {kQuitQuestion, kQuitTitle, knih::MessageIcon::Question, knih::Buttons::YesNo});
        if (a != knih::Answer::Yes) return;
    }
    // Without a main window the jobs are skipped and p_konecclick is left as it was.
    if (host_.mainWindowExists()) {
        p_konecclick = true;
        // Each job reports its own failures in its window; all of them run.
        for (const EndOfRunJob& job : jobs_)
            if (job.run && (!job.applies || job.applies())) job.run();
    }
    host_.closeCalendarAndCalculator();

    // Asked after the jobs have run, so the answer reflects the windows as they stand then.
    const std::optional<bool> activeModal = host_.activeWindowModal();
    auto refuse = [this] {
        knih::messages().info(kQuitRefusal, knih::kTitleWarning);
        p_konecclick = false;
    };
    // With no active window the loop ends at once, without a look at the list of open windows.
    if (!activeModal) {
        host_.endEventLoop();
        return;
    }
    if (*activeModal) {
        refuse();
        return;
    }
    // The active window is not modal, but another one may be. The first modal window in the list
    // is raised after the message; i is its index in that same list.
    const std::vector<OpenWindowState> open = host_.openWindows();
    for (int i = 0; i < int(open.size()); ++i) {
        if (!open[i].modal) continue;
        refuse();
        host_.bringToFront(i);
        return;
    }
    host_.endEventLoop();
}

bool QuitProtocol::stationFileExists(const QString& name) {
    return QFileInfo::exists(knih::WindowSettings(name, nullptr, nullptr).memstanice(name));
}

// The jobs keep a bare pointer to `windows`, so it must outlive them. Their conditions are
// evaluated when quitting, not here; an unset `dravuneparametry` makes its job not apply.
std::vector<EndOfRunJob> QuitProtocol::standardJobs(DesktopWindows& windows,
                                                    std::function<QString()> dravuneparametry) {
    DesktopWindows* w = &windows;
    auto opener = [w](const char* window, const char* mode) {
        return [w, window, mode] {
            w->open(QString::fromLatin1(window), {QString::fromLatin1(mode)});
        };
    };
    return {
        {QStringLiteral("EET"), {}, opener("EET", "FISKALIZACE_NEODESLANE")},
        {QStringLiteral("ExportExterniZarizeni"),
         [] { return stationFileExists(QStringLiteral("ExportExternalDeviceAutomatic")); },
         opener("ExportExterniZarizeni", "EXPORT")},
        {QStringLiteral("ImportOnline"),
         [] { return stationFileExists(QStringLiteral("ExportOnlineSummaryAutomatic")); },
         opener("ImportOnline", "EXPORT_PREHLED")},
        {QStringLiteral("DravuneParametry"),
         [dravuneparametry] {
             return dravuneparametry && dravuneparametry().contains(QLatin1String("MOD_AGENDA"));
         },
         opener("DravuneParametry", "END_AGENDA")},
        {QStringLiteral("proc_zalohovani"), {}, opener("proc_zalohovani", "AUTOZALOHA")},
    };
}

}  // namespace zelvar::shell::desktop
