// The help pane of the main window without its widget: which page it shows when (its modes),
// how a help page is addressed in the help folder, which help folder is used, and the
// distributor's information page fetched over HTTPS with a short limit per phase.
//
// The help is a folder of HTML pages (no compiled help here): the folder `help` of the program
// holds the pages under `html/` by their paths ("Fakturace\Fakturace.htm" is
// help/html/Fakturace/Fakturace.htm); a folder `Zelvar help` beside it, when present, holds the
// same pages flattened into one folder (html_Fakturace_Fakturace.html) and is preferred.
#pragma once

#include <QByteArray>
#include <QDate>
#include <QString>
#include <QUrl>
#include <functional>
#include <memory>

namespace zelvar::shell::panes {

// Modes of the pane (`p_infoplocha`).
inline const QString kModeNezzacneme = QStringLiteral("NEZZACNEME");
inline const QString kModeNezzacnemePrehled = QStringLiteral("NEZZACNEMEPREHLED");
inline const QString kModePrehled = QStringLiteral("PREHLED");
inline const QString kModeWwwInfo = QStringLiteral("WWWINFO");
inline const QString kModeNapoveda = QStringLiteral("NAPOVEDA");

inline const QString kIntroPage = QStringLiteral("Jeste nez zacneme\\Jeste nez zacneme.htm");
inline const QString kCaptionHelp = QStringLiteral("Nápověda");

// Folder names of the help in the program folder (and its local copy).
inline const QString kHelpFolder = QStringLiteral("help");
inline const QString kFlatHelpFolder = QStringLiteral("Zelvar help");

// The flattened name of a page: backslashes become "_", blanks are removed, the extension
// becomes html, prefixed "html_": "Fakturace\Fakturace.htm" -> "html_Fakturace_Fakturace.html".
QString flatHelpPage(const QString& page);

// The help folder in use and how its pages are addressed.
struct HelpSource {
    QString p_helpzdroj;  // the folder
    bool flat = false;    // pages flattened into the folder itself
};

// The address of a page of the help: a file URL inside the folder; empty for a page whose path
// would leave the folder (a ".." part or an absolute path) or an empty page.
QUrl helpAddress(const HelpSource& source, const QString& page);

// True when `path` lies on a local fixed disk (not a network or removable file system).
bool isLocalFixedDisk(const QString& path);

// `defhelpzdroj`: the folder `Zelvar help` when present (flattened); else, for a program folder
// not on a local fixed disk, the folder `help` copied to the per-user folder `localDir` when the
// local copy is missing or older (by the newest file date) and the local copy used when it
// exists; otherwise the program folder's `help`.
HelpSource defhelpzdroj(const QString& programDir, const QString& localDir, bool localFixedDisk);

// The fetch of the information page, behind an interface: the program installs the curl one,
// tests a fake. `phaseMs` limits each phase (name resolution, connection, sending, receiving).
// The body of a 2xx answer, empty on any failure; no message is ever shown.
class InfoFetcher {
public:
    virtual ~InfoFetcher() = default;
    virtual QByteArray get(const QString& url, int phaseMs) = 0;
};

// libcurl, HTTPS only, certificates verified, no redirects; resolution and connection together
// within two phases, the whole exchange within four.
class CurlInfoFetcher : public InfoFetcher {
public:
    QByteArray get(const QString& url, int phaseMs) override;
    QString caFile;  // a CA bundle instead of the system's (tests)
};

inline constexpr int kInfoPhaseMs = 100;
inline const QString kInfoServer = QStringLiteral("https://www.solvenit.cz");
inline const QString kInfoMarker = QStringLiteral("informace zelvar");

// The address: <server>/info/default.asp?verze=..&ze_dne=dd.mm.yyyy&moduly=.., each value
// percent-encoded.
QString infoPageUrl(const QString& server, const QString& cisverze, const QDate& datumverze,
                    const QString& moduly);

struct InfoPage {
    bool shown = false;
    QString url;
    QString html;  // the page's text when shown
};

// `www_info`: nothing is requested when `wwwinfoKey` (the configuration key WWWINFO) is "OFF";
// the page is taken when its first line, in lower case, contains "informace zelvar".
InfoPage www_info(InfoFetcher& fetcher, const QString& wwwinfoKey, const QString& server,
                  const QString& cisverze, const QDate& datumverze, const QString& moduly);

// The overview page's file of a workstation in the per-user temporary folder:
// <per-user folder>/temp/přehled_<trimmed workstation>.htm.
QString overviewFilePath(const QString& station);

// What the pane does to its widget.
struct HelpPaneHost {
    std::function<void(const QUrl&)> navigate;
    std::function<void(const QString& html)> showHtml;
    std::function<void(const QString&)> setHeading;
    // `www_info` of the main window; unset: false.
    std::function<bool()> wwwInfo;
};

// The pane's state and its update after every desktop build (other than a layout pass).
class HelpPane {
public:
    // `mode` is the main window's `p_infoplocha` (the life cycle changes it too).
    HelpPane(QString& mode, HelpPaneHost host) : mode_(mode), host_(std::move(host)) {}

    HelpSource source;
    QString p_napoveda;
    QString station;  // p_jmenostanice

    // The pane update with the desktop's help page.
    void update(const QString& desktopPage);
    // Shows a page of the help (F1 topics, links between pages).
    void showPage(const QString& page);
    // A company switch forgets the page shown last.
    void companySwitch() { p_napoveda.clear(); }

    const QString& mode() const { return mode_; }
    HelpPaneHost& host() { return host_; }

private:
    QString& mode_;
    HelpPaneHost host_;
};

}  // namespace zelvar::shell::panes
