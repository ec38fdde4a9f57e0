/*
 * Sets up the process-wide state when the application object is built and undoes the session part
 * of it when the object is destroyed. Between the two, do_ opens the main window and runs the
 * event loop through the hooks, while windows reach the object through oapp(). Much of the state
 * is written to appState(), where other code reads it. Mail, web and help requests all leave
 * through shellexecute.
 */
#include "shell/qvrapp.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFileInfo>
#include <QStorageInfo>
#include <QUrl>

#include "knih/core/appstate.h"
#include "knih/core/guid.h"
#include "knih/core/services.h"
#include "knih/errors/dekodudalosti.h"
#include "shell/emwwwsettings.h"
#include "shell/globvari.h"
#include "shell/windowhost.h"

namespace zelvar::shell {

using knih::appState;

namespace {

Qvrapp*& current() {
    static Qvrapp* app = nullptr;
    return app;
}

const QString kHelpFileName = QStringLiteral("zelvar.chm");

// A program folder on a network share (the counterpart of "not a fixed local disk").
bool onNetworkShare(const QString& folder) {
    // The decision rests on the file system type alone, compared in lower case; a folder whose
    // type is not listed here counts as local.
    const QByteArray type = QStorageInfo(folder).fileSystemType().toLower();
    return type.startsWith("nfs") || type.startsWith("cifs") || type.startsWith("smb") ||
           type == "9p" || type.startsWith("fuse.sshfs");
}

}  // namespace

Qvrapp* oapp() { return current(); }

Qvrapp::Qvrapp(Hooks hooks) : hooks_(std::move(hooks)) {
    // Filling the default in here lets ostatni_emwww call the hook without testing it.
    if (!hooks_.emwwwSetting) hooks_.emwwwSetting = emwwwSetting;
    // The program keeps no platform preference store of its own (its settings files are its
    // own format), so there is nothing to test or replace before the settings are saved.
    g_env_ = saveenv();
    // The earlier formats must be saved before this call; otherwise the destructor would restore
    // the program's own formats instead of the user's.
    setenv();
    def_globvari();
    firstinstance();
    appState().p_instanceguid = generateguid();
    chooseHelpFile();
    // The action reads helpFile_ when the key is pressed, not when it is bound.
    bindKey(QStringLiteral("F1"), [this] {
        if (!helpFile_.isEmpty()) shellexecute(helpFile_);
    });
    bindKey(QStringLiteral("F5"), [this] { zelvarrefresh(); });
    // Registered last, so oapp() does not return this object while it is still being constructed.
    current() = this;
}

Qvrapp::~Qvrapp() {
    restoreenv(g_env_);
    firstinstancereleasemutex();
    // The pointer is cleared only when it still refers to this object, so destroying an earlier
    // instance leaves a later one registered.
    if (current() == this) current() = nullptr;
}

void Qvrapp::chooseHelpFile() {
    const QString local = QDir(appState().g_localappdatapath).filePath(kHelpFileName);
    // The local copy is used only for a program on a share, and only if it exists. The path is
    // tested for empty because the file name alone would resolve against the current directory.
    if (onNetworkShare(appState().programDir) && !appState().g_localappdatapath.isEmpty() &&
        QFileInfo::exists(local)) {
        helpFile_ = local;
    } else {
        helpFile_ = QDir(appState().programDir).filePath(kHelpFileName);
    }
    sessionFormats().helpFile = helpFile_;
}

int Qvrapp::do_() {
    // A missing hook or a main window that did not stay open gives 0, the same value as a run
    // without an event loop.
    if (!hooks_.openMainWindow || !hooks_.openMainWindow()) return 0;
    return hooks_.eventLoop ? hooks_.eventLoop() : 0;
}

void Qvrapp::shellexecute(const QString& file, const QString& parameters, const QString& folder,
                          bool asadministrator) {
    knih::shell().open(file, parameters, folder, asadministrator);
}

QString Qvrapp::generateguid() { return knih::generateGuid(); }

bool Qvrapp::firstinstance() {
    // The mark is held by this member until it is released or the object is destroyed;
    // p_firstinstance only copies its answer.
    p_mutexhandle_ = std::make_unique<InstanceMark>(instanceMarkFolder());
    appState().p_firstinstance = p_mutexhandle_->first();
    return appState().p_firstinstance;
}

void Qvrapp::firstinstancereleasemutex() { p_mutexhandle_.reset(); }

void Qvrapp::zelvarrefresh() {
    const knih::AppState& s = appState();
    if (s.g_screenformcount <= 0) return;
    const QStringList names = s.g_screenforms;  // a window may open or close meanwhile
    for (const QString& name : names) {
        if (!name.isEmpty()) windowHost().bringToFront(name);
    }
}

void Qvrapp::dekod_udalosti(int errnum, const QString& message) {
    knih::dekod_udalosti(errnum, message);
}

// The first 16 hex digits of a hash over the program folder and the computer name. The same
// installation gives the same token each time; moving the folder or renaming the computer changes
// it.
QString Qvrapp::supportToken() {
    QCryptographicHash h(QCryptographicHash::Sha256);
    h.addData(QDir(appState().programDir).absolutePath().toUtf8());
    h.addData(knih::environment().computerName().toUtf8());
    return QString::fromLatin1(h.result().toHex().left(16));
}

bool Qvrapp::ostatni_emwww(const QString& kindArg, const QString& addressArg,
                           const QString& whoseArg) {
    const QString kind = kindArg.trimmed().toUpper();
    const QString whose = whoseArg.trimmed().toUpper();
    QString address = addressArg;

    // A given whose replaces the address argument with a configured one; with an empty whose the
    // argument is used as it came.
    if (!whose.isEmpty()) {
        auto setting = [&](const char* variable, const QString& fallback) {
            const std::optional<QString> v = hooks_.emwwwSetting(QString::fromLatin1(variable));
            // Only an absent setting falls back to the built-in value. A setting that is present
            // but empty is kept, and leads to the empty-address message below.
            return v ? *v : fallback;
        };
        const QString emMorv = setting("pm_emwww_emmorv", kDefaultEmMorv);
        const QString emComp = setting("pm_emwww_emcomp", kDefaultEmComp);
        const QString wwwMorv = setting("pm_emwww_wwwmorv", kDefaultWwwMorv);
        if (kind == QLatin1String("E") && whose == QLatin1String("MORV")) {
            address = emMorv;
        } else if (kind == QLatin1String("I") && whose == QLatin1String("MORV")) {
            address = wwwMorv;
        } else if (kind == QLatin1String("E") && whose == QLatin1String("COMP")) {
            address = emComp;
        } else if (kind == QLatin1String("I") && whose == QLatin1String("COMP")) {
            address = wwwMorv.trimmed() + QStringLiteral("/podpora/podpora.php?pass=") +
                      QString::fromLatin1(QUrl::toPercentEncoding(supportToken()));
        } else {
            // An unknown combination is only reported here; the address argument stays in force
            // and the checks below still run.
            knih::messages().notice(QStringLiteral("nesrovnalost email, www účetnictví"),
                                    knih::NoticeWait::ForKey);
        }
    }

    if (address.trimmed().isEmpty()) {
        knih::messages().messageBox(
            {QStringLiteral("Internetová adresa je prázdná, aktivace neproběhne."),
             QStringLiteral("Internet"), knih::MessageIcon::Exclamation, knih::Buttons::Ok, 1, 0});
        return false;
    }
    if (kind == QLatin1String("E") && !address.contains(QLatin1Char('@'))) {
        const knih::Answer a = knih::messages().messageBox(
            {QStringLiteral("e-Mailová adresa neobsahuje\"@\",přesto pokračovat ?! "),
             QStringLiteral("e-Mail"), knih::MessageIcon::Information, knih::Buttons::YesNo, 2, 0});
        if (a != knih::Answer::Yes) return false;
    }
    if (kind == QLatin1String("E")) {
        shellexecute(QStringLiteral("mailto:") + address.trimmed());
    } else if (kind == QLatin1String("I")) {
        // The scheme is added here, so the address has to come without one.
        shellexecute(QStringLiteral("http://") + address.trimmed());
    } else {
        knih::messages().notice(QStringLiteral("nesrovnalost email, www"),
                                knih::NoticeWait::ForKey);
        knih::messages().notice(QStringLiteral("nesrovnalost email, www ShellExecute"),
                                knih::NoticeWait::ForKey);
        return false;
    }
    return true;
}

void Qvrapp::bindKey(const QString& key, std::function<void()> action) {
    // Keys are stored in upper case, so "f1" and "F1" are one binding, and binding a key again
    // replaces its earlier action.
    keys_.insert(key.toUpper(), std::move(action));
}

bool Qvrapp::handleKey(const QString& key) {
    const auto it = keys_.constFind(key.toUpper());
    // An empty action counts as no binding, so the caller may handle the key itself.
    if (it == keys_.constEnd() || !*it) return false;
    (*it)();
    return true;
}

}  // namespace zelvar::shell
