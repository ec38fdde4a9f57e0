// The application object `qvrapp` (one per process, reached as `oapp()`): its construction
// saves the session formats and sets the program's own, declares the global state, takes the
// single-instance mark, makes the instance GUID, chooses the help file and binds F1 and F5;
// its destruction restores the formats and releases the mark. In between it runs the event
// loop (`do_`) and serves every window: shell opening, GUIDs, data-error texts, the maker's
// and distributor's mail and web links, and bringing the open windows to the front.
#pragma once

#include <QMap>
#include <QString>
#include <functional>
#include <memory>
#include <optional>

#include "shell/instancemark.h"
#include "shell/sessionformats.h"

namespace zelvar::shell {

// Values of the settings file Data/pm_emwww, read through the settings library.
using SettingReader = std::function<std::optional<QString>(const QString& variable)>;

class Qvrapp {
public:
    struct Hooks {
        // Builds the main window and runs its first activation; true when it stayed open.
        std::function<bool()> openMainWindow;
        // Runs the event loop until the quit protocol ends it.
        std::function<int()> eventLoop;
        // The pm_emwww values; unset: read from the settings file Data/pm_emwww.
        SettingReader emwwwSetting;
    };

    explicit Qvrapp(Hooks hooks = {});  // Init
    ~Qvrapp();                          // Destroy
    Qvrapp(const Qvrapp&) = delete;
    Qvrapp& operator=(const Qvrapp&) = delete;

    // The saved environment: 25 rows of name and earlier value.
    const EnvTable& g_env() const { return g_env_; }
    const QString& helpFile() const { return helpFile_; }

    // do: opens the main window and runs the event loop; returns at once when the main
    // window did not stay open. The result is the event loop's exit code (0 without one).
    int do_();

    void shellexecute(const QString& file, const QString& parameters = {},
                      const QString& folder = {}, bool asadministrator = false);
    static QString generateguid();
    bool firstinstance();
    void firstinstancereleasemutex();
    // Brings every window of g_screenforms to the front, first to last.
    void zelvarrefresh();
    void dekod_udalosti(int errnum, const QString& message = {});
    // kind "E" mail or "I" web; whose "MORV", "COMP" or empty. False when nothing was opened
    // because the address is empty or the user declined.
    bool ostatni_emwww(const QString& kind, const QString& address, const QString& whose);

    // Key bindings of the run (F1 help, F5 refresh); windows bind F1 to their own topic.
    void bindKey(const QString& key, std::function<void()> action);
    // True when the key had a binding, which ran.
    bool handleKey(const QString& key);

    // Built-in endpoints of ostatni_emwww, replaced by the pm_emwww settings.
    static inline const QString kDefaultEmMorv = QStringLiteral("podpora@morvane.cz");
    static inline const QString kDefaultEmComp = QStringLiteral("obchod@morvane.cz");
    static inline const QString kDefaultWwwMorv = QStringLiteral("www.morvane.cz");
    // The support-page token: identifies the installation without naming it.
    static QString supportToken();

private:
    void chooseHelpFile();

    Hooks hooks_;
    EnvTable g_env_;
    std::unique_ptr<InstanceMark> p_mutexhandle_;
    QString helpFile_;
    QMap<QString, std::function<void()>> keys_;
};

// The application object of the run, null outside its life.
Qvrapp* oapp();

}  // namespace zelvar::shell
