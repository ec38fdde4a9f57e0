/*
 * Carries out the main window's life cycle as steps that share the global application state and a
 * few flags. The start fills in the station, settings and company, then the data is prepared and
 * the company opened; each of these steps can keep the window from opening. Activation then
 * follows two flags, one for reopening the company and one for running the job list. A company
 * switch records the new company and raises flags, so the reopening waits for the next activation.
 * Outside work goes through hooks, and each place decides what an unset hook means.
 */
#include "shell/zelvarlife.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include "knih/core/appstate.h"
#include "knih/core/services.h"
#include "knih/settings/variables.h"
#include "knih/settings/zelvarcfg.h"

namespace zelvar::shell {

namespace {

bool exists(const QString& path) { return QFileInfo::exists(path); }

QString programFile(const QString& name) {
    return QDir(knih::appState().programDir).filePath(name);
}

void writeMarker(const QString& folder, const QString& name, const QString& text) {
    QDir().mkpath(folder);
    QFile f(QDir(folder).filePath(name));
    if (f.open(QIODevice::WriteOnly | QIODevice::Truncate)) f.write(text.toUtf8());
}

// The user keys of the company's reminder file (an array or a comma list).
QStringList reminderKeys(const knih::VariableSet& set) {
    QStringList keys;
    const knih::Variable* v = set.find(QStringLiteral("p_pripomenuti"));
    if (!v) return keys;
    if (knih::isArray(*v)) {
        for (const knih::Value& e : std::get<knih::VariableArray>(*v).elements)
            if (!knih::textOf(e).trimmed().isEmpty()) keys << knih::textOf(e).trimmed();
    } else {
        // Blank parts are dropped: "A, ,b" gives the two keys A and b.
        for (const QString& k : knih::textOf(std::get<knih::Value>(*v)).split(u','))
            if (!k.trimmed().isEmpty()) keys << k.trimmed();
    }
    return keys;
}

}  // namespace

// An empty trace means tracing is off: start() puts in the first text when ERROR_LOG is ON, and
// only then are steps added.
void ZelvarLife::log(const QString& step) {
    QString& trace = knih::appState().zelvar.p_errorlog;
    if (!trace.isEmpty()) trace += step + QStringLiteral("\n");
}

// The station number comes before the settings path, which is built from it. The settings come
// before the agenda limit, which may replace the company they named.
ZelvarStart ZelvarLife::start(int designedColour) {
    knih::AppState& s = knih::appState();
    knih::MainWindowProps& z = s.zelvar;
    ZelvarStart out;
    // Remembered now because dataUpdate() deletes the marker file, while runJobs() still asks
    // afterwards whether a new version was started.
    p_zelvarupdate = exists(programFile(QStringLiteral("LblUpdate")));
    p_infoplocha = QStringLiteral("NEZZACNEME");

    z.p_jmenostanice = workstationName();
    const QString account = osAccountName();
    z.p_systemadmin = systemAdmin(knih::uzivatelconfig(QStringLiteral("SYSTEM_ADMIN")), account);

    const QString station = z.p_jmenostanice.trimmed();
    std::optional<int> number;
    // The lookup goes first and a new row is registered only when it finds none; if neither gives
    // a number, the station counts as 1.
    if (hooks_.stationNumber) number = hooks_.stationNumber(station);
    if (!number && hooks_.registerStation) number = hooks_.registerStation(station);
    out.stationNumber = number.value_or(1);
    z.p_memstanice = workstationExtension(out.stationNumber);

    const QString localData = s.g_oapplocalsession && !s.g_localappdatapath.isEmpty()
                                  ? QDir(s.g_localappdatapath).filePath(QStringLiteral("Data"))
                                  : QString();
    out.settingsPath = zelvarSettingsPath(s.programDir, z.p_memstanice, localData);
    // destroy() writes back to this same file and skips the write while the path is empty.
    p_zelvarmemfullpath = out.settingsPath;
    out.settings.read(out.settingsPath, designedColour);
    s.gs_firma = out.settings.firma;
    z.p_zvetsenizelvar = out.settings.zvetsenizelvar;
    z.p_czechcollate = out.settings.czechcollate;
    z.p_selectonentry = out.settings.selectonentry;

    if (exists(QDir(s.dataDir()).filePath(QStringLiteral("zelvar.cfg")))) {
        if (!account.isEmpty()) {
            const AgendaLimit limit = usernameAgenda(
                knih::uzivatelconfig(QStringLiteral("USERNAME_AGENDA_") + account), s.gs_firma);
            p_username_agenda = limit.value;
            if (limit.none) {
                knih::messages().info(kTextNoAgenda);
                out.ok = false;
                return out;
            }
            s.gs_firma = limit.company;
        }
        if (knih::uzivatelconfig(QStringLiteral("ERROR_LOG"), 1, QStringLiteral("OFF"))
                .trimmed()
                .toUpper() == QLatin1String("ON"))
            z.p_errorlog = errorLogStart(knih::clock().now());
    }
    z.exists = true;
    return out;
}

// SQL mode needs its connection at each start, whereas local tables are touched only after a new
// version. The first step that fails ends the preparation with false.
bool ZelvarLife::prepareData() {
    knih::AppState& s = knih::appState();
    if (s.g_sqlverze) {
        const QDir data(s.dataDir());
        // Later starts run as per-user local copies.
        if (!exists(data.filePath(QStringLiteral("AppLocalSession"))) &&
            !exists(data.filePath(QStringLiteral("AppLocalSessionShell")))) {
            QFile marker(data.filePath(QStringLiteral("AppLocalSession")));
            if (marker.open(QIODevice::WriteOnly)) marker.close();
        }
        if (hooks_.refreshViewDatabases && !hooks_.refreshViewDatabases()) {
            knih::messages().info(kTextViewsLocked);
            return false;
        }
        // Databases of second instances that are gone (their folder's lock is free).
        if (!s.g_localappdatapath.isEmpty())
            removeGoneInstanceFolders(QDir(s.g_localappdatapath).filePath(QStringLiteral("Data")));
        // An unset connection hook fails the start, unlike the other hooks here, which are passed
        // over when unset.
        if (!hooks_.connectSystem || !hooks_.connectSystem(p_zelvarupdate)) return false;
        if (hooks_.serverMinDate) s.g_sqlmindate = hooks_.serverMinDate();
        if (!s.g_moduly.contains(u'Q')) s.g_moduly += u'Q';
        return true;
    }
    if (p_zelvarupdate) {
        if (hooks_.testCompanyTable) {
            // The error tests true when something failed; a locked table gets the message about
            // sharing, other kinds the one about damage.
            if (const knih::DbError e = hooks_.testCompanyTable()) {
                knih::messages().info(e.kind == knih::ErrorKind::Locked ? kTextCompaniesShared
                                                                        : kTextCompaniesDamaged);
                return false;
            }
        }
        if (hooks_.updateSystemData && !hooks_.updateSystemData()) return false;
    }
    return true;
}

// The request flag is lowered even when the opening fails, so the next activation does not try
// again by itself.
bool ZelvarLife::openCompany() {
    company_ = deffirmu(hooks_.company);
    p_deffirmu = false;
    log(QStringLiteral("deffirmu ") + knih::appState().gs_firma);
    return company_.ok;
}

bool ZelvarLife::activate() {
    knih::AppState& s = knih::appState();
    // The reopening comes first because the later steps read the company's module letters and its
    // opening result.
    if (p_deffirmu && !openCompany()) return false;
    if (!p_toolbar) {
        if (hooks_.createToolbar) hooks_.createToolbar();
        // Set before the station check, so a blocked activation does not lead to a second toolbar.
        p_toolbar = true;
        crmButton = s.g_firmoduly.contains(u'C');
        if (hooks_.stanicetest &&
            hooks_.stanicetest(QStringLiteral("start"), s.zelvar.p_jmenostanice, s.gs_firma, true))
            return false;
    }
    if (p_aktivace) {
        const bool ok = runJobs();
        // Lowered after the jobs whatever their result, so a later activation does not repeat them
        // unless the flag is raised again.
        p_aktivace = false;
        if (!ok) return false;
    }
    return true;
}

// The program marker starts a round over the registered companies. Without it only the open
// company's own marker counts, which such a round leaves in folders it did not update.
bool ZelvarLife::dataUpdate() {
    knih::AppState& s = knih::appState();
    const QString marker = programFile(QStringLiteral("LblUpdate"));
    if (exists(marker)) {
        if (s.g_sqlverze) {
            QFile::remove(marker);
            return true;
        }
        const QString station = s.zelvar.p_jmenostanice;
        // True means the lock was refused; the program marker stays, so a later run tries again.
        if (hooks_.stanicetest &&
            hooks_.stanicetest(QStringLiteral("setzamek"), station, {}, false))
            return false;
        const QList<ZelvarHooks::UpdateRow> rows =
            hooks_.updateRows ? hooks_.updateRows() : QList<ZelvarHooks::UpdateRow>{};
        // The total for the captions counts the flagged rows, plus the open company if it is not
        // flagged. With three rows, one flagged and another one open, n is 2 and the captions end
        // in (1/2) and (2/2).
        int n = 0;
        bool currentFlagged = false;
        for (const auto& r : rows) {
            if (r.aktualizace) ++n;
            if (r.aktualizace && r.cislo.trimmed() == s.gs_firma) currentFlagged = true;
        }
        if (!currentFlagged) ++n;
        int i = 0;
        for (const auto& r : rows) {
            const QString folder = QDir(s.dataDir()).filePath(r.cislo.trimmed());
            if (r.aktualizace || r.cislo.trimmed() == s.gs_firma) {
                ++i;
                const QString caption =
                    r.nazev.trimmed() + QStringLiteral(" (%1/%2)").arg(i).arg(n);
                // A failed company does not stop the round; its marker makes a later dataUpdate()
                // for that company call firmyaktualizace.
                const bool ok = hooks_.updateCompanyData &&
                                hooks_.updateCompanyData(folder, r.nazev.trimmed(), caption);
                if (!ok) writeMarker(folder, QStringLiteral("LblUpdateAgenda"), kTextUpdateMarker);
            } else {
                writeMarker(folder, QStringLiteral("LblUpdateAgenda"), kTextUpdateMarker);
            }
        }
        for (const auto& r : rows)
            QFile::remove(QDir(QDir(s.dataDir()).filePath(r.cislo.trimmed()))
                              .filePath(QStringLiteral("LblUpdate")));
        kontrolattoption(programFile(QStringLiteral("sestavy")), s.g_datumverze);
        // Removed only after the loop, so an interrupted round starts over from the marker.
        QFile::remove(marker);
        if (hooks_.stanicetest)
            hooks_.stanicetest(QStringLiteral("resetzamek"), station, {}, false);
        removeOwnUnderscoreFiles(s.programDir);
        return true;
    }
    if (!s.g_sqlverze && exists(QDir(s.companyDir()).filePath(QStringLiteral("LblUpdateAgenda")))) {
        return hooks_.firmyaktualizace && hooks_.firmyaktualizace(s.gs_firma, s.g_firnazev);
    }
    return true;
}

// Only jobs 1 and 2 can end the activation with false. The overview and CRM jobs read the user's
// fields, so they come after the login.
bool ZelvarLife::runJobs() {
    knih::AppState& s = knih::appState();
    const auto open = [this](const QString& w, const QVariantList& a) {
        return hooks_.openWindow ? hooks_.openWindow(w, a) : QVariant();
    };
    // 1. data update after a new version
    if (!dataUpdate()) return false;
    // 2. login, once per run
    if (p_heslotest) {
        // True means the login was refused, so the station's presence is cleared before the window
        // goes. After a success the flag falls and later runs of the jobs do not ask again.
        if (heslotest(hooks_.login, std::nullopt, true)) {
            if (hooks_.stanicetest)
                hooks_.stanicetest(QStringLiteral("end"), s.zelvar.p_jmenostanice, {}, false);
            return false;
        }
        p_heslotest = false;
    }
    // 3. overview page of a logged-in user
    if (!s.zelvar.p_heslo.trimmed().isEmpty() && company_.modulukoly && hooks_.company.openOverview)
        hooks_.company.openOverview(!company_.zelvarickyPrehled);
    // 4. CRM activities assigned to the user
    if (crmButton && !s.zelvar.p_uzivatel.trimmed().isEmpty() && hooks_.crmCount) {
        const int count = hooks_.crmCount(s.zelvar.p_uzivatel.trimmed());
        if (count > 0 && knih::messages().ask(kTextCrmQuestion.arg(count), knih::kTitleWarning))
            open(QStringLiteral("CRM"), {QStringLiteral("MOJE_PRIDELENO")});
    }
    // 5. help pane mode
    if (p_infoplocha == QLatin1String("NEZZACNEME")) {
        if (hooks_.wwwInfo) hooks_.wwwInfo();
        p_infoplocha = QStringLiteral("NAPOVEDA");
    } else if (p_infoplocha == QLatin1String("NEZZACNEMEPREHLED")) {
        p_infoplocha = QStringLiteral("WWWINFO");
    } else {
        p_infoplocha = QStringLiteral("NAPOVEDA");
    }
    // 6. company identification
    if (!readIdentification(s.companyDir()).exists) {
        // On a normal start the window for entering the data opens at once. After a new version
        // the wizard is asked first, and any answer but IDENTIFIKACE skips that window.
        bool identify = true;
        if (p_zelvarupdate)
            identify = open(QStringLiteral("Pruvodce"), {QStringLiteral("ZADAT_IDENTIFIKACI")})
                           .toString() == QLatin1String("IDENTIFIKACE");
        if (identify) open(QStringLiteral("uzivatel"), {});
        // Read again because the window may have written the file. A blank name keeps the old one,
        // but gf_platce is replaced in either case.
        const Identification id = readIdentification(s.companyDir());
        if (!id.p_adresa1u.trimmed().isEmpty()) s.g_firnazev = id.p_adresa1u.trimmed();
        s.gf_platce = id.p_dphu;
    }
    // 7. reminders
    if (company_.modulukoly && hooks_.reminderTimer) hooks_.reminderTimer(true);
    // 8. VAT rates of a new calendar year
    const int versionYear = s.g_cisverze.left(4).toInt();
    if (versionYear > 0 && knih::clock().today().year() > versionYear)
        open(QStringLiteral("sazbydph"), {QStringLiteral("INIT_SAZBY")});
    // 9. exchange-rate download
    if (exists(
            QDir(s.companyDir())
                .filePath(QStringLiteral("KurzyAutomatickaAktualizace") + s.zelvar.p_memstanice)))
        open(QStringLiteral("kurzy"), {QStringLiteral("AUTOMATICKY")});
    // 10. retail autostart
    if (s.g_firmoduly.contains(u'O') && hooks_.retailAutostart && hooks_.retailAutostart())
        open(QStringLiteral("sklmprodej"), {QStringLiteral("AUTOSTART")});
    return true;
}

// One open window from the list is enough to skip this tick. A user without a key is reminded
// whenever the file can be read, other users only when their key is listed.
void ZelvarLife::reminderTick() {
    knih::AppState& s = knih::appState();
    if (hooks_.isOpen)
        for (const char* w : {"ukoly", "firmy", "proc_zalohovani", "tisk"})
            if (hooks_.isOpen(QString::fromLatin1(w))) return;
    knih::VariableSet set;
    if (set.read(QDir(s.companyDir()).filePath(QStringLiteral("pripomenuti.mem"))) !=
        knih::ReadResult::Read)
        return;
    const QStringList keys = reminderKeys(set);
    const QString heslo = s.zelvar.p_heslo.trimmed();
    if (heslo.isEmpty() || keys.contains(heslo, Qt::CaseInsensitive))
        if (hooks_.openWindow) hooks_.openWindow(QStringLiteral("ukolypripomenuti"), {});
}

// Only notes the request: activate() does the opening. A switch from the login leaves p_aktivace
// alone, so it asks for no extra run of the jobs.
void ZelvarLife::switchCompany(const QString& company, bool fromLogin) {
    knih::appState().gs_firma = company.trimmed();
    p_deffirmu = true;
    if (!fromLogin) {
        p_aktivace = true;
        if (hooks_.reminderTimer) hooks_.reminderTimer(true);
    }
}

void ZelvarLife::destroy(bool onlySave, const ZelvarSettings& settings, bool normalState) {
    knih::AppState& s = knih::appState();
    // Comes before the path check, so the presence is cleared even when no settings were loaded.
    if (!onlySave && hooks_.stanicetest)
        hooks_.stanicetest(QStringLiteral("end"), s.zelvar.p_jmenostanice, {}, false);
    if (p_zelvarmemfullpath.isEmpty()) return;
    // A failed write is shown and goes no further, because this also runs from the window's
    // destructor, where an escaping exception would end the program.
    try {
        settings.write(p_zelvarmemfullpath, normalState);
    } catch (const knih::SettingsWriteError& e) {
        knih::messages().error(QStringLiteral("Nastavení hlavního okna nelze uložit: ") +
                               QString::fromUtf8(e.what()));
    }
}

void ZelvarLife::changeUser() {
    if (heslotest(hooks_.login, std::nullopt, false) && hooks_.quit) hooks_.quit(true);
}

}  // namespace zelvar::shell
