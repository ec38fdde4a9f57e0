/*
 * Keeps a row per workstation in the table `stanice` with its company and lock, and decides from
 * the other rows whether a program may start or a lock may be taken. StationGate::attempt reads
 * and writes in one transaction under a table lock, so two workstations cannot both pass the same
 * test. What a refusal asks to be cleared stays in the gate and steers unlock, which resets the
 * rows of ended programs and attempts again. Whether a program still runs is told by a file lock
 * per station, not by the table.
 */
#include "admin/users/stationservice.h"

#include <fcntl.h>
#include <unistd.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QSaveFile>
#include <algorithm>

#include "admin/users/stationtables.h"
#include "knih/access/accessservice.h"
#include "knih/core/appstate.h"
#include "knih/core/guid.h"
#include "knih/core/services.h"
#include "knih/data/dataset.h"
#include "knih/data/schemaupdate.h"
#include "knih/data/sqlitestore.h"

namespace zelvar::admin {

using namespace zelvar::knih;

namespace {

const QString kAbnormalEndQuestion = QStringLiteral(
    "Došlo k neregulérnímu ukončení programu.\n"
    "Program provede automatickou opravu setřídění.\n"
    "Zkontrolujte, prosím, zda není program spuštěn z jiné stanice.\n"
    "(U síťové verze stačí provést opravu u jedné ze stanic).\n"
    "Po spuštění programu zkontrolujte přítomnost posledně zadávaných dat.\n"
    "Provést opravu setřídění?");

// A local static is built on first use, so the hooks can be set from any start-up code without
// depending on the order in which globals are initialised.
StationHooks& hooks() {
    static StationHooks h;
    return h;
}

// Declares the tables into the shared schema only when `stanice` is not there yet, so it can be
// called before every use.
const TableDef& stationDef() {
    if (!appSchema().find(QStringLiteral("stanice"))) declareStationTables(appSchema());
    return *appSchema().find(QStringLiteral("stanice"));
}

// Removes trailing blanks only; leading ones stay in the name that is shown, while sameName
// ignores both.
QString trimmedRight(const QString& s) {
    qsizetype n = s.size();
    while (n > 0 && s.at(n - 1).isSpace()) --n;
    return s.left(n);
}

// The store holding `stanice`: the system file, created with the table when missing, or the
// system database of the server.
Result<std::shared_ptr<Store>> systemStore() {
    const TableDef& def = stationDef();
    if (appState().g_sqlverze) {
        std::shared_ptr<Store> s = serverStore(DatabaseKind::System);
        if (!s)
            return DbError{ErrorKind::Connection,
                           errnum::kConnectionLost,
                           QStringLiteral("Připojení k SQL serveru se nezdařilo..."),
                           {}};
        return s;
    }
    // SQLite creates a missing file but not a missing folder, so the folder has to come first.
    QDir().mkpath(appState().dataDir());
    auto opened = SqliteStore::open(
        systemFile(), {.wal = sqliteWalFromConfig(appState().dataDir()), .create = true});
    if (!opened) return opened.error();
    std::shared_ptr<Store> store = opened.value();
    // Only a missing table starts the schema update; an existing `stanice` is used as it stands.
    if (!store->tables().contains(QStringLiteral("stanice")))
        if (DbError e = updateSchema(*store, {&def})) return e;
    return store;
}

// Takes the whole table for the transaction on a server (SQLite's BEGIN IMMEDIATE already
// holds the file's write lock).
DbError lockTable(Store& store) {
    // Call it after the transaction has begun and before readRows: these locks last until the
    // transaction ends, and rows read earlier could be out of date. The PostgreSQL mode shuts out
    // other writers and itself but still lets plain reads through.
    const QString name = store.dialect().name();
    if (name == QLatin1String("postgresql"))
        return store.exec(QStringLiteral("LOCK TABLE stanice IN SHARE ROW EXCLUSIVE MODE")).error();
    if (name == QLatin1String("tsql"))
        return store.exec(QStringLiteral("SELECT COUNT(*) FROM stanice WITH (TABLOCKX, HOLDLOCK)"))
            .error();
    return {};
}

// Converts by the column's definition in the table, so `column` must be a column of `stanice`.
QVariant db(Store& store, const QString& column, const Value& value) {
    return store.dialect().toDb(value, stationDef().findColumn(column));
}

// The values are fetched by position, so the numbers 0 to 6 below must follow the order of the
// SELECT. The order by `cislo` decides which station attempt names as the blocker when several are
// in the way.
Result<QList<StationRow>> readRows(Store& store) {
    const TableDef& def = stationDef();
    DbError error;
    auto st = store.prepare(QStringLiteral("SELECT cislo, jmeno, firma, zamek, dat_start, dat_end, "
                                           "rdp FROM stanice ORDER BY cislo"),
                            &error);
    if (!st) return error;
    if (!st->exec()) return st->error();
    QList<StationRow> rows;
    const Dialect& d = store.dialect();
    auto col = [&](const char* n) { return *def.findColumn(QString::fromLatin1(n)); };
    while (st->next()) {
        StationRow r;
        r.cislo = numberOf(d.fromDb(st->value(0), col("cislo"))).toInt64();
        r.jmeno = trimmedRight(textOf(d.fromDb(st->value(1), col("jmeno"))));
        r.firma = numberOf(d.fromDb(st->value(2), col("firma"))).toInt64();
        // Trimmed and put in upper case, so that a blank-padded column still counts as empty and
        // the comparisons with "F" and "P" hold.
        r.zamek = textOf(d.fromDb(st->value(3), col("zamek"))).trimmed().toUpper();
        const Value start = d.fromDb(st->value(4), col("dat_start"));
        // When the column holds no date and time, the field keeps its invalid QDateTime.
        if (auto* t = std::get_if<QDateTime>(&start)) r.dat_start = *t;
        const Value end = d.fromDb(st->value(5), col("dat_end"));
        if (auto* t = std::get_if<QDateTime>(&end)) r.dat_end = *t;
        r.rdp = logicalOf(d.fromDb(st->value(6), col("rdp")));
        rows << r;
    }
    // The loop also ends when a fetch fails. Without this check a partial list would hide running
    // stations and locks.
    if (DbError e = st->error()) return e;
    st->finish();
    return rows;
}

bool sameName(const QString& a, const QString& b) { return a.trimmed() == b.trimmed(); }

// Windows names Remote Desktop sessions like "RDP-Tcp#5", hence the upper case and the comparison
// of the beginning only.
bool remoteDesktop() {
    return environment().sessionName().toUpper().startsWith(QLatin1String("RDP-TCP"));
}

// The placeholders in `sets` are filled from `values` in order and the name is bound last. `sets`
// becomes part of the SQL text, so it must stay a fixed column list. `station` must already be
// trimmed, as only the column side is trimmed here. Finding no row is no error; it shows as 0 in
// `changed`.
DbError writeOwn(Store& store, const QString& station, const QString& sets,
                 const QList<QVariant>& values, qint64* changed = nullptr) {
    QList<QVariant> all = values;
    all << QVariant(station);
    auto r = store.exec(
        QStringLiteral("UPDATE stanice SET ") + sets + QStringLiteral(" WHERE TRIM(jmeno) = ?"),
        all);
    if (!r) return r.error();
    if (changed) *changed = r.value();
    return {};
}

// Gaps are filled again: with 1, 2 and 4 in use the result is 3, with no rows it is 1. The rows
// must have been read under the table lock, or two stations could be given the same number.
qint64 lowestFreeNumber(const QList<StationRow>& rows) {
    QList<qint64> used;
    for (const StationRow& r : rows) used << r.cislo;
    qint64 n = 1;
    while (used.contains(n)) ++n;
    return n;
}

// With `running` false the row gets no start time and no remote mark, which is how registerStation
// enters a station that has not been started.
DbError insertStation(Store& store, qint64 cislo, const QString& station, qint64 firma,
                      const QString& zamek, bool running) {
    const TableDef& def = stationDef();
    const QStringList columns{kGuidColumn,
                              QStringLiteral("cislo"),
                              QStringLiteral("jmeno"),
                              QStringLiteral("firma"),
                              QStringLiteral("zamek"),
                              QStringLiteral("dat_start"),
                              QStringLiteral("dat_end"),
                              QStringLiteral("rdp")};
    const QDateTime now = clock().now();
    const QList<QVariant> values{
        QVariant(generateGuid()),
        db(store, QStringLiteral("cislo"), Decimal(int64_t(cislo))),
        db(store, QStringLiteral("jmeno"), station.left(15)),
        db(store, QStringLiteral("firma"), Decimal(int64_t(firma))),
        db(store, QStringLiteral("zamek"), zamek),
        db(store, QStringLiteral("dat_start"), running ? Value(now) : Value(QDateTime())),
        db(store, QStringLiteral("dat_end"), Value(QDateTime())),
        db(store, QStringLiteral("rdp"), Value(running && remoteDesktop()))};
    return store.exec(store.dialect().insert(def, columns), values).error();
}

// Writes only when an error log is configured, and a file that cannot be opened is passed over, so
// logging does not stop a start.
void appendErrorRetry(const QString& station) {
    const MainWindowProps& z = appState().zelvar;
    if (z.p_errorlog.isEmpty()) return;
    QFile f(QDir(appState().programDir).filePath(QStringLiteral("Error_Retry.log")));
    if (!f.open(QIODevice::Append)) return;
    QString who = z.p_jmenostanice.trimmed();
    if (appState().g_oapplocalsession) who += QStringLiteral("/klient");
    f.write((clock().now().toString(QStringLiteral("dd.MM.yyyy HH:mm:ss")) + QStringLiteral(", ") +
             who + QStringLiteral(", seek nenašel název stanice: ") + station +
             QStringLiteral("\r\n"))
                .toUtf8());
}

// QSaveFile puts the new content in place only at commit, so the file holds the latest restart
// alone and is not left half written.
void writeRestartLog(const QString& station, bool reindexed) {
    QSaveFile f(restartLogPath(station));
    if (!f.open(QIODevice::WriteOnly)) return;
    f.write((clock().now().toString(QStringLiteral("dd.MM.yyyy HH:mm:ss")) +
             (reindexed ? QStringLiteral(" restart s indexací")
                        : QStringLiteral(" restart bez indexace")))
                .toUtf8());
    f.commit();
}

StationRefusal failure(const DbError& error) {
    StationRefusal r;
    r.reason = kTextStatusFailed;
    r.error = error;
    return r;
}

// The liveness marks: an open file description lock per station name (Linux OFD locks, which
// network file systems pass on and the kernel drops when the process ends, however it ends).
QString markPath(const QString& station) {
    return QDir(appState().dataDir())
        .filePath(QStringLiteral("stanice/") + station.trimmed().toLower() +
                  QStringLiteral(".run"));
}

// `fd` is -1 while no mark is held; `path` tells for which station the open one was taken.
struct HeldMark {
    QString path;
    int fd = -1;
};
HeldMark& heldMark() {
    static HeldMark m;
    return m;
}

bool lockFd(int fd, short type, bool test, bool* conflict = nullptr) {
    // The braces zero the structure, and the open file description commands need `l_pid` to be 0.
    // Start 0 with length 0 covers the whole file, even an empty one.
    struct flock fl {};
    fl.l_type = type;
    fl.l_whence = SEEK_SET;
    fl.l_start = 0;
    fl.l_len = 0;
    if (test) {
        // The query takes no lock: the kernel sets the type to F_UNLCK when the lock could be had,
        // and otherwise describes the one in conflict.
        if (fcntl(fd, F_OFD_GETLK, &fl) != 0) return false;
        if (conflict) *conflict = fl.l_type != F_UNLCK;
        return true;
    }
    // This command does not wait; a mark held elsewhere makes it fail at once.
    return fcntl(fd, F_OFD_SETLK, &fl) == 0;
}

}  // namespace

// An empty action means start. Other unlisted words give Unknown, for which attempt does nothing
// and refuses nothing.
StationAction stationAction(const QString& action) {
    const QString a = action.trimmed().toLower();
    if (a.isEmpty() || a == QLatin1String("start")) return StationAction::Start;
    if (a == QLatin1String("end")) return StationAction::End;
    if (a == QLatin1String("setzamek")) return StationAction::SetZamek;
    if (a == QLatin1String("resetzamek")) return StationAction::ResetZamek;
    return StationAction::Unknown;
}

void setStationHooks(StationHooks h) { hooks() = std::move(h); }
StationHooks& stationHooks() { return hooks(); }

QString restartLogPath(const QString& station) {
    return QDir(appState().dataDir())
        .filePath(QStringLiteral("restart_") + station.trimmed() + QStringLiteral(".log"));
}

// Calling it again for the same station changes nothing. Another station's mark is given up first,
// so the process holds one mark at most, and after a failure it holds none.
bool holdLivenessMark(const QString& station) {
    HeldMark& m = heldMark();
    const QString path = markPath(station);
    if (m.fd >= 0 && m.path == path) return true;
    releaseLivenessMark();
    QDir().mkpath(QFileInfo(path).absolutePath());
    // O_CLOEXEC matters here: a child program inheriting the descriptor would share the lock and
    // keep the station looking alive after this program has ended.
    const int fd = ::open(QFile::encodeName(path).constData(), O_RDWR | O_CREAT | O_CLOEXEC, 0666);
    if (fd < 0) return false;
    if (!lockFd(fd, F_WRLCK, false)) {
        ::close(fd);
        return false;
    }
    m.fd = fd;
    m.path = path;
    return true;
}

void releaseLivenessMark() {
    HeldMark& m = heldMark();
    // Closing the descriptor drops the lock but the file stays, so the file's existence alone does
    // not mean a running program.
    if (m.fd >= 0) ::close(m.fd);
    m.fd = -1;
    m.path.clear();
}

bool isStationRunning(const QString& station) {
    const QString path = markPath(station);
    if (!QFileInfo::exists(path)) return false;
    const int fd = ::open(QFile::encodeName(path).constData(), O_RDWR | O_CLOEXEC);
    // A mark that cannot be tested counts as a running program: nothing is cleared on a guess.
    if (fd < 0) return true;
    // The file was opened separately here, so even this process's own mark shows as a conflict.
    // The starting value leaves the station counted as running if the test gives no answer.
    bool conflict = true;
    const bool tested = lockFd(fd, F_WRLCK, true, &conflict);
    ::close(fd);
    return !tested || conflict;
}

// An empty company becomes "0", the number under which attempt deals with the whole program
// instead of one company.
StationGate::StationGate(const QString& action, const QString& station, const QString& company,
                         bool testinstance)
    : action_(stationAction(action)),
      station_(station.trimmed()),
      company_(company.trimmed().isEmpty() ? QStringLiteral("0") : company.trimmed()),
      testinstance_(testinstance) {}

StationGate::~StationGate() = default;

// Reads all rows under the table lock, sorts out who is in the way, then either refuses without a
// commit or writes the own row and commits. The file mark follows only after the commit. After an
// abnormal end it asks the user and calls itself once more.
StationOutcome StationGate::attempt() {
    StationOutcome out;
    refusal_.reset();
    if (action_ == StationAction::Unknown) return out;
    const bool sql = appState().g_sqlverze;
    const qint64 company = company_.toLongLong();
    // The flags in the gate are only ever set here, so they outlive this attempt and tell unlock
    // whether companies or locks have to be cleared.
    auto refuse = [&](StationRefusal r) {
        if (r.clearFirma) p_clearfirma = true;
        if (r.clearZamek) p_clearzamek = true;
        refusal_ = r;
        out.refusal = std::move(r);
        return out;
    };
    // "end" and "resetzamek" never refuse; a lock nobody could record is not taken.
    const bool neverRefuses = action_ == StationAction::End || action_ == StationAction::ResetZamek;
    auto fail = [&](const DbError& e) { return neverRefuses ? out : refuse(failure(e)); };

    auto opened = systemStore();
    if (!opened) return fail(opened.error());
    Store& store = *opened.value();
    // Set inside the transaction and acted on after it, because the question waits for a person.
    bool abnormal = false;
    QString abnormalCompany;
    {
        Transaction t(store);
        if (!t) return fail(t.error());
        if (DbError e = lockTable(store)) return fail(e);
        auto rows = readRows(store);
        if (!rows) return fail(rows.error());

        // The other running workstations, by number; the first of a kind is named.
        const StationRow* any = nullptr;
        const StationRow* inCompany = nullptr;
        const StationRow* companyLock = nullptr;
        const StationRow* programLock = nullptr;
        const StationRow* own = nullptr;
        // Rows of the own name are skipped, so a station does not block itself. A row with neither
        // company nor lock belongs to an idle station and is passed over as well.
        for (const StationRow& r : rows.value()) {
            if (sameName(r.jmeno, station_)) {
                if (!own) own = &r;
                continue;
            }
            // A lock counts even on a row that shows no company.
            if (r.firma == 0 && r.zamek.isEmpty()) continue;
            if (!any) any = &r;
            if (r.firma == company && !inCompany) inCompany = &r;
            if (r.firma == company && r.zamek == QLatin1String("F") && !companyLock)
                companyLock = &r;
            if (r.zamek == QLatin1String("P") && !programLock) programLock = &r;
        }
        // `firma` true means a station's presence is in the way, so its company would have to be
        // cleared; false means its lock is.
        auto refusal = [&](const QString& reason, const StationRow* who, bool firma) {
            StationRefusal r;
            r.reason = reason;
            r.blocker = who ? who->jmeno : QString();
            r.clearFirma = firma;
            r.clearZamek = !firma;
            return r;
        };
        const QDateTime now = clock().now();

        switch (action_) {
            // A start yields only to locks: other stations may work in the same company. Starting
            // also empties the own lock field and the end time, so what an earlier run left there
            // does not survive.
            case StationAction::Start: {
                if (companyLock)
                    return refuse(
                        refusal(sql ? kTextAgendaZamcena : kTextFirmaZamcena, companyLock, false));
                if (programLock) return refuse(refusal(kTextProgramZamcen, programLock, false));
                // A regular end sets `firma` to 0, so a company still in the own row means the
                // last run did not end that way. It is asked only on request, with the local file,
                // in the first instance and once per gate, since a second instance would find the
                // row filled by the first.
                if (own && own->firma != 0 && testinstance_ && !tested_ && !sql &&
                    appState().p_firstinstance) {
                    abnormal = true;
                    abnormalCompany = QString::number(own->firma);
                    break;  // asked outside the transaction, then started again
                }
                const QList<QVariant> values{
                    db(store, QStringLiteral("firma"), Decimal(int64_t(company))),
                    db(store, QStringLiteral("zamek"), QString()),
                    db(store, QStringLiteral("dat_start"), now),
                    db(store, QStringLiteral("dat_end"), QDateTime()),
                    db(store, QStringLiteral("rdp"), remoteDesktop())};
                if (own) {
                    if (DbError e = writeOwn(store, station_,
                                             QStringLiteral("firma = ?, zamek = ?, dat_start = ?, "
                                                            "dat_end = ?, rdp = ?"),
                                             values))
                        return refuse(failure(e));
                } else {
                    // A workstation without its row is written under the lowest free number.
                    out.ownRowMissing = true;
                    if (DbError e = insertStation(store, lowestFreeNumber(rows.value()), station_,
                                                  company, QString(), true))
                        return refuse(failure(e));
                    appendErrorRetry(station_);
                }
                break;
            }
            case StationAction::End:
                // Both a failed write and a missing row leave the outcome without a refusal, so
                // the program can close in either case.
                if (DbError e =
                        writeOwn(store, station_,
                                 QStringLiteral("firma = ?, zamek = ?, dat_end = ?, rdp = ?"),
                                 {db(store, QStringLiteral("firma"), Decimal()),
                                  db(store, QStringLiteral("zamek"), QString()),
                                  db(store, QStringLiteral("dat_end"), now),
                                  db(store, QStringLiteral("rdp"), false)}))
                    return out;
                break;
            case StationAction::SetZamek: {
                // Nobody takes a lock beside another one.
                if (companyLock)
                    return refuse(
                        refusal(sql ? kTextAgendaZamcena : kTextFirmaZamcena, companyLock, false));
                if (programLock) return refuse(refusal(kTextProgramZamcen, programLock, false));
                // A company lock needs that company empty, a program lock needs every other
                // station idle. With one station in company 3, company 5 can be locked but the
                // program cannot.
                if (company != 0 && inCompany)
                    return refuse(
                        refusal(sql ? kTextAgendaSpustena : kTextFirmaSpustena, inCompany, true));
                if (company == 0 && any) return refuse(refusal(kTextProgramSpusten, any, true));
                // A company lock belongs to the company in `firma`, so the lock names it.
                qint64 changed = 0;
                DbError e =
                    company == 0
                        ? writeOwn(store, station_, QStringLiteral("zamek = ?"),
                                   {db(store, QStringLiteral("zamek"), QStringLiteral("P"))},
                                   &changed)
                        : writeOwn(store, station_, QStringLiteral("zamek = ?, firma = ?"),
                                   {db(store, QStringLiteral("zamek"), QStringLiteral("F")),
                                    db(store, QStringLiteral("firma"), Decimal(int64_t(company)))},
                                   &changed);
                if (e) return refuse(failure(e));
                // The update found no row of this name.
                if (changed == 0) {
                    // Without its own row nobody would see the lock: it is written.
                    if (DbError ie = insertStation(
                            store, lowestFreeNumber(rows.value()), station_, company,
                            company == 0 ? QStringLiteral("P") : QStringLiteral("F"), true))
                        return refuse(failure(ie));
                }
                break;
            }
            case StationAction::ResetZamek:
                // Only the lock goes; the station stays entered in its company. The result is not
                // looked at, as this action does not refuse.
                writeOwn(store, station_, QStringLiteral("zamek = ?"),
                         {db(store, QStringLiteral("zamek"), QString())});
                break;
            case StationAction::Unknown:
                break;
        }
        // Nothing has been written by now. Rolling back frees the table, which would otherwise
        // stay locked for the other stations while the message box is open.
        if (abnormal) {
            t.rollback();
        } else if (DbError e = t.commit()) {
            return fail(e);
        }
    }
    // A second instance of the workstation finds the mark held by the first, which stands
    // for both.
    if (action_ == StationAction::Start && !abnormal) holdLivenessMark(station_);
    // The mark goes after the row is committed; until then the station still counts as running for
    // isStationRunning.
    if (action_ == StationAction::End) releaseLivenessMark();

    if (abnormal) {
        // Must be set before attempt is called again below, or the unchanged own row would lead to
        // the same question without end.
        tested_ = true;
        out.abnormalEnd = true;
        out.abnormalCompany = abnormalCompany;
        MessageRequest q{kAbnormalEndQuestion, kTitleWarning, MessageIcon::Exclamation,
                         Buttons::YesNo, 1};
        const bool yes = messages().messageBox(q) == Answer::Yes;
        if (yes) {
            // The program goes on in the company it was repaired in, and says so in its row.
            appState().gs_firma = abnormalCompany;
            company_ = abnormalCompany;
            if (hooks().reindex) hooks().reindex(abnormalCompany);
        }
        writeRestartLog(station_, yes);
        // Tests everything anew, because other stations may have started or locked while the
        // question was open. After a No the start goes on in the company first asked for.
        StationOutcome again = attempt();
        // The second run no longer sees the abnormal end, so it is entered into its outcome here.
        again.abnormalEnd = true;
        again.abnormalCompany = abnormalCompany;
        return again;
    }
    // A refusal returns before this line, so an attempt repeated after unlock can still notice an
    // abnormal end.
    tested_ = true;
    return out;
}

// Asks for the administrator right and a confirmation, clears the rows of stations whose program
// no longer runs, and lets attempt decide again. Each way out before that carries a refusal if the
// gate had one, so the caller stays blocked.
StationOutcome StationGate::unlock() {
    StationOutcome out;
    AccessService access;
    if (access.useraccess(QStringLiteral("administrator"), true).level != kLevelPlny) {
        // The copy keeps the earlier blocker and gets a new reason. `refusal_` itself stays
        // unchanged, so a later call still knows the original cause.
        StationRefusal r = refusal_.value_or(StationRefusal{});
        r.reason = kTextNotAdministrator;
        messages().info(kTextNotAdministrator, kTitleWarning);
        out.refusal = r;
        return out;
    }
    const QString question = QStringLiteral(
        "Tato funkce provede zrušení příznaků připojení ostatních stanic, které vznikly výpadkem "
        "těchto stanic bez regulérního ukončení programu.\n"
        "Přesvědčte se že stanice, která blokuje přístup do programu, skutečně ukončila svoji "
        "činnost.");
    MessageRequest q{question, kTitleWarning, MessageIcon::Exclamation, Buttons::OkCancel, 1};
    if (messages().messageBox(q) != Answer::Ok) {
        out.refusal = refusal_;
        return out;
    }

    auto opened = systemStore();
    if (!opened) {
        out.refusal = failure(opened.error());
        refusal_ = out.refusal;
        return out;
    }
    Store& store = *opened.value();
    const qint64 company = company_.toLongLong();
    // Names are collected here and logged only after the commit.
    QStringList cleared;
    {
        Transaction t(store);
        if (!t) {
            out.refusal = failure(t.error());
            refusal_ = out.refusal;
            return out;
        }
        if (DbError e = lockTable(store)) {
            out.refusal = failure(e);
            refusal_ = out.refusal;
            return out;
        }
        auto rows = readRows(store);
        if (!rows) {
            out.refusal = failure(rows.error());
            refusal_ = out.refusal;
            return out;
        }
        QList<StationRow> others;
        for (const StationRow& r : rows.value())
            if (!sameName(r.jmeno, station_) && (r.firma != 0 || !r.zamek.isEmpty())) others << r;
        // A workstation whose program still runs keeps its marks; one in the way refuses.
        QList<StationRow> stale;
        for (const StationRow& r : others) {
            // For company 0 any station in a company is in the way, otherwise only those in the
            // same one. When company 5 is unlocked, a running station in company 3 without a lock
            // is neither cleared nor an obstacle.
            const bool concerned = company == 0 ? r.firma != 0 : r.firma == company;
            // The mark decides, not the row. The first running station in the way returns before
            // any update, so nothing is cleared by halves.
            if (!isStationRunning(r.jmeno)) {
                stale << r;
            } else if (concerned || !r.zamek.isEmpty()) {
                messages().info(kTextUnlockBusy, kTitleWarning);
                out.refusal = refusal_;
                return out;
            }
        }
        for (const StationRow& r : stale) {
            // The flags come from earlier refusals. With neither set, no station was named as
            // being in the way and no row is touched.
            if (!p_clearfirma && !p_clearzamek) break;
            QString sets = QStringLiteral("firma = ?, rdp = ?");
            // The values must be added in the order of the columns in `sets`, with `cislo` last
            // for the WHERE clause.
            QList<QVariant> values{db(store, QStringLiteral("firma"), Decimal()),
                                   db(store, QStringLiteral("rdp"), false)};
            // The lock field is emptied only if a lock caused a refusal; if only presence did, the
            // company and the remote mark are reset.
            if (p_clearzamek) {
                sets += QStringLiteral(", zamek = ?");
                values << db(store, QStringLiteral("zamek"), QString());
            }
            if (appState().g_sqlverze) {
                sets += QStringLiteral(", dat_end = ?");
                values << db(store, QStringLiteral("dat_end"), clock().now());
            }
            values << db(store, QStringLiteral("cislo"), Decimal(int64_t(r.cislo)));
            auto w = store.exec(
                QStringLiteral("UPDATE stanice SET ") + sets + QStringLiteral(" WHERE cislo = ?"),
                values);
            if (!w) {
                out.refusal = failure(w.error());
                refusal_ = out.refusal;
                return out;
            }
            cleared << r.jmeno;
        }
        if (DbError e = t.commit()) {
            out.refusal = failure(e);
            refusal_ = out.refusal;
            return out;
        }
    }
    // Logged after the commit, so the entry names only stations that were really cleared.
    if (!cleared.isEmpty())
        access.zapisudalost(QStringLiteral("Nouzové odemknutí stanic: ") +
                            cleared.join(QStringLiteral(", ")));
    // The table was free again after the commit and another station may have come in, so the
    // result of a full new attempt counts, not the clearing.
    return attempt();
}

// True means stop and false means go on. With a prompt hook its answer is returned, and it
// receives the gate so that it can call unlock on it. Without one the reason is shown, with the
// blocking station in brackets, and the answer is true.
bool stanicetest(const QString& action, const QString& station, const QString& company,
                 bool testinstance) {
    StationGate gate(action, station, company, testinstance);
    const StationOutcome out = gate.attempt();
    if (!out.refusal) return false;
    if (hooks().prompt) return hooks().prompt(gate);
    QString text = out.refusal->reason;
    if (!out.refusal->blocker.isEmpty())
        text += QStringLiteral("\n(") + out.refusal->blocker + QStringLiteral(")");
    messages().info(text, kTitleWarning);
    return true;
}

// On failure the rows stay empty and `error` is set, so an empty list means no stations only when
// there is no error.
StationList readStations() {
    StationList list;
    auto opened = systemStore();
    if (!opened) {
        list.error = opened.error();
        return list;
    }
    auto rows = readRows(*opened.value());
    if (!rows)
        list.error = rows.error();
    else
        list.rows = rows.value();
    return list;
}

// Gives nothing both for an unknown name and for a table that could not be read; registerStation
// reports the error separately.
std::optional<qint64> stationNumber(const QString& station) {
    const StationList list = readStations();
    for (const StationRow& r : list.rows)
        if (sameName(r.jmeno, station)) return r.cislo;
    return std::nullopt;
}

// Returns the number of a known station without writing anything, so repeated calls give the same
// result. A new one gets the lowest free number.
std::optional<qint64> registerStation(const QString& station, DbError* error) {
    auto opened = systemStore();
    if (!opened) {
        if (error) *error = opened.error();
        return std::nullopt;
    }
    Store& store = *opened.value();
    Transaction t(store);
    // An error of the transaction or the lock is passed on as a failed result, so the single check
    // below covers these two and the reading.
    DbError e = t ? lockTable(store) : t.error();
    auto rows = e ? Result<QList<StationRow>>(e) : readRows(store);
    if (!rows) {
        if (error) *error = rows.error();
        return std::nullopt;
    }
    for (const StationRow& r : rows.value())
        if (sameName(r.jmeno, station)) return r.cislo;
    const qint64 n = lowestFreeNumber(rows.value());
    // Company 0 and an empty lock make the new station idle, so it does not stand in the way of
    // others.
    e = insertStation(store, n, station.trimmed(), 0, QString(), false);
    if (!e) e = t.commit();
    if (e) {
        if (error) *error = e;
        return std::nullopt;
    }
    return n;
}

// Refuses the station in use and users without the administrator right, asks, then removes the
// settings files and last the row. True is returned only when the row's deletion went through.
bool deleteStation(qint64 cislo, const QStringList& companies) {
    // The first character is a prefix and the rest the number. It is compared as a number, so
    // "003" matches 3.
    const QString own = appState().zelvar.p_memstanice.mid(1);
    if (!own.isEmpty() && own.toLongLong() == cislo) {
        messages().info(kTextActiveStation, kTitleWarning);
        return false;
    }
    AccessService access;
    if (access.useraccess(QStringLiteral("administrator"), true).level != kLevelPlny) {
        messages().info(kTextNotAdministrator, kTitleWarning);
        return false;
    }
    const StationList list = readStations();
    if (list.error) {
        messages().info(list.error.message, kTitleWarning);
        return false;
    }
    auto it = std::find_if(list.rows.begin(), list.rows.end(),
                           [&](const StationRow& r) { return r.cislo == cislo; });
    // A number no longer in the table ends without a message.
    if (it == list.rows.end()) return false;
    const QString question = QStringLiteral("Vymazat stanici číslo ") + QString::number(cislo) +
                             QStringLiteral(" \"") + it->jmeno.trimmed() +
                             QStringLiteral("\"\n(včetně všech lokálních nastavení)?");
    if (!messages().ask(question, kTitleQuestion, true)) return false;

    // Padded to three digits, so 7 gives "007"; a longer number such as 1234 stays whole. It is
    // compared with the part of the file name after the last dot.
    const QString extension = QStringLiteral("%1").arg(cislo, 3, 10, QLatin1Char('0'));
    // Every company folder, the first one too: a workstation later given the same number must
    // not inherit these settings.
    for (const QString& company : companies) {
        QDir folder(QDir(appState().dataDir()).filePath(company.trimmed()));
        if (!folder.exists()) continue;
        for (const QFileInfo& f : folder.entryInfoList(QDir::Files))
            if (f.suffix() == extension) QFile::remove(f.absoluteFilePath());
    }
    // The row goes after the files: as long as it exists its number is taken, so no new station
    // can get the number while old settings still lie there. If the deletion fails, the station
    // stays listed and can be deleted again.
    auto opened = systemStore();
    if (!opened) {
        messages().info(opened.error().message, kTitleWarning);
        return false;
    }
    Store& store = *opened.value();
    auto r = store.exec(QStringLiteral("DELETE FROM stanice WHERE cislo = ?"),
                        {db(store, QStringLiteral("cislo"), Decimal(int64_t(cislo)))});
    if (!r) {
        messages().info(r.error().message, kTitleWarning);
        return false;
    }
    // Written only after the deletion succeeded; the name still comes from the list read before
    // it.
    access.zapisudalost(QStringLiteral("Vymazání stanice ") + QString::number(cislo) +
                        QStringLiteral(" \"") + it->jmeno.trimmed() + QStringLiteral("\""));
    return true;
}

}  // namespace zelvar::admin
