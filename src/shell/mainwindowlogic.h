// The main window's rules that need no window: its per-workstation settings file
// Data/Zelvar.<nnn>, the workstation's name and number, SYSTEM_ADMIN and USERNAME_AGENDA_,
// the caption, the status line with the name day from `svatky`, and the trace start line.
#pragma once

#include <QDate>
#include <QList>
#include <QString>
#include <QStringList>
#include <functional>
#include <memory>
#include <optional>

#include "knih/data/error.h"

namespace zelvar::knih {
class DataSet;
class Schema;
}  // namespace zelvar::knih

namespace zelvar::shell {

// The designed geometry of the main window, in pixels.
struct ZelvarDesign {
    int left = 0;
    int top = 0;
    int width = 900;
    int height = 600;
    int contr1 = 380;  // top of the horizontal splitter (desktop / help pane)
    int contr2 = 220;  // left of the vertical splitter (tree / right side)
    int state = 0;     // 0 normal, 1 minimised, 2 maximised
};

// A colour as the settings keep it: red + green * 256 + blue * 65536.
inline int rgbNumber(int r, int g, int b) { return r + g * 256 + b * 65536; }
inline const int kZelvarColour = rgbNumber(191, 227, 249);

// The values the settings file keeps, with their defaults.
struct ZelvarSettings {
    QString firma = QStringLiteral("1");
    std::optional<int> left, top, width, height;  // unset: the designed ones (window centred)
    std::optional<int> contr1, contr2;
    int state = 0;
    QString plocha = QStringLiteral("ostatni");
    QString plochaobrazek;
    int plochabarva = kZelvarColour;
    bool czechcollate = false;
    bool zelvarmailclient = false;
    bool platebniterminal = false;
    bool sqlfiltergrid = false;
    bool selectonentry = false;
    double zvetsenizelvar = 1.0;  // zoom, a layout factor; never below 1

    // Reads the file over the defaults. Missing values keep their defaults; left and top are
    // at least 0; a state other than 0 or 2 keeps the designed one; a saved colour equal to
    // `designedColour` is not applied; a zoom below 1 becomes 1. False when there is no file.
    bool read(const QString& path, int designedColour = -1);
    // Writes the file (the position and size only when `normalState`). Throws
    // knih::SettingsWriteError.
    void write(const QString& path, bool normalState) const;
};

// The settings file's path: Data/Zelvar<ext> in the program folder, or in the per-user local
// copy the same name in the local Data folder. In the local copy, when that folder holds no
// file with this extension yet, every shared Data file with it is copied there first.
QString zelvarSettingsPath(const QString& programDir, const QString& extension,
                           const QString& localDataDir = {});

// Workstation name (15 characters, padded): STATIONNAME "USERNAME" with a user, a remote-desktop
// session's client name, a Citrix session's user, else the computer's name.
QString workstationName();
// "." and the number as three digits.
QString workstationExtension(int number);
// The lowest number from 1 not in `taken`.
int lowestFreeNumber(const QList<int>& taken);

// The operating system's account name of this process (never the USERNAME variable, which
// any caller can set).
QString osAccountName();
// "YES", "NO" or "UNDEFINED" for the SYSTEM_ADMIN list and the account.
QString systemAdmin(const QString& list, const QString& account);

// USERNAME_AGENDA_ for the account: what the start does with the company.
struct AgendaLimit {
    QString value;      // p_username_agenda
    bool none = false;  // "NONE": no company at all
    QString company;    // the company to open (changed when the list does not hold it)
};
AgendaLimit usernameAgenda(const QString& value, const QString& company);
inline const QString kTextNoAgenda =
    QStringLiteral("Bohužel nemáte přístupové právo do žádné účetní agendy.");

// Caption: the designed one, "(verze <v> ze dne <dd.mm.>[ SQL][ klient])" and " (2)" for a
// second instance.
inline const QString kZelvarCaption = QStringLiteral("ZELVAR - účetní a evidenční systém");
QString zelvarCaption(const QString& version, const QString& versionDate, bool sql, bool local,
                      bool firstInstance);

// One row of the holiday calendar.
struct Svatek {
    QString jmeno;
    bool statni = false;
};
using HolidayLookup = std::function<std::optional<Svatek>(int month, int day)>;

struct StatusLine {
    QString text;
    QString toolTip;
};
// " Pondělí 15.01.2024 (svátek má Alice)", with the tooltip naming tomorrow's name day.
StatusLine statusLine(const QDate& today, const HolidayLookup& lookup);
// With the logged-in user's name after the date part: `, uživatel "Novák"` (as the login
// writes it).
QString statusWithUser(const QString& status, const QString& user);

// The holiday calendar `svatky` of the system database (mesic, den, jmeno, statni).
void declareShellTables(knih::Schema& schema);
// Rows of `svatky` of the system database, read with bound month and day through `set`.
HolidayLookup svatkyLookup(std::shared_ptr<knih::DataSet> set);
// Fills an empty `svatky` with the Czech calendar of name days and public holidays, in one
// transaction; a table with rows is left as it is.
knih::DbError seedSvatky(knih::DataSet& set);

// "ProgramStart " and the date and time, ended by a line break (ERROR_LOG "ON").
QString errorLogStart(const QDateTime& now);

inline const QString kTextLowResolution = QStringLiteral(
    "Vaše rozlišení monitoru není postačující pro úplné zobrazení všech objektů.\n"
    "Doporučujeme proto přenastavit rozlišení monitoru na 800x600 (příp.vyšší)");

// Files of the temporary and data folders that belong to this program's instances: an
// instance's own folder holds a lock file while the instance runs. A folder whose lock can be
// taken belongs to an instance that is gone and is removed; folders of running instances and
// anything without the lock file stay. Returns the removed folders.
inline const QString kInstanceLockName = QStringLiteral("instance.lock");
QStringList removeGoneInstanceFolders(const QString& parent);
// An instance's hold on its own folder: an exclusive lock on the folder's lock file, which the
// kernel drops when the process ends, however it ends.
class InstanceFolderLock {
public:
    explicit InstanceFolderLock(int fd) : fd_(fd) {}
    ~InstanceFolderLock();
    InstanceFolderLock(const InstanceFolderLock&) = delete;
    InstanceFolderLock& operator=(const InstanceFolderLock&) = delete;

private:
    int fd_;
};
// Marks `folder` (created when missing) as this instance's own for as long as the result lives;
// null when another running instance holds it.
std::unique_ptr<InstanceFolderLock> holdInstanceFolder(const QString& folder);

// The files the program itself makes in its folder whose names begin with "_", removed after
// the data update; nothing else beginning with "_" is touched.
inline const QStringList kOwnUnderscoreFiles = {QStringLiteral("_aktualizace.log"),
                                                QStringLiteral("_zelvar.tmp")};
QStringList removeOwnUnderscoreFiles(const QString& programDir);

}  // namespace zelvar::shell
