/*
 * Saves, checks and numbers the records of a window's data set and tells the user about failures.
 * Most record operations reach their row through cursorOf, where an empty alias means the table
 * selected in the host. primarykey and reverseupdatedrecord turn a saved row back into a new one
 * by the same steps: scatter, deleteOwnRow, append, gather. strinkr does the arithmetic for
 * document series and for new codes. Exact comparison is one setting shared by the whole process,
 * while the file probes serve testexclusiveopen and usexcl takes its lock on the program's own
 * connection.
 */
#include "knih/records/qvrappf.h"

#include <sqlite3.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QSet>
#include <functional>

#include "knih/core/appstate.h"
#include "knih/core/cp1250.h"
#include "knih/core/services.h"
#include "knih/data/sqlcommand.h"
#include "knih/data/sqlitestore.h"

#if defined(__unix__) || defined(__APPLE__)
#include <fcntl.h>
#endif

namespace zelvar::knih {

namespace {

QString rtrimmed(const QString& s) {
    qsizetype n = s.size();
    while (n > 0 && s.at(n - 1) == QLatin1Char(' ')) --n;
    return s.left(n);
}

// Gives the text that codes are collected by and typed searches are matched against. Logical
// values become "T" or "F"; an invalid time and any type not listed give an empty text.
QString textOfValue(const Value& v) {
    if (auto s = std::get_if<QString>(&v)) return *s;
    if (auto d = std::get_if<Decimal>(&v)) return d->toString();
    if (auto d = std::get_if<Date>(&v)) return d->toText();
    if (auto t = std::get_if<QDateTime>(&v))
        return t->isValid() ? t->toString(QStringLiteral("dd.MM.yyyy HH:mm:ss")) : QString();
    if (auto b = std::get_if<bool>(&v)) return *b ? QStringLiteral("T") : QStringLiteral("F");
    return {};
}

// The message of a failure the user has to see, once.
void tell(const DbError& e) { messages().info(e.message, kTitleWarning); }

// The flag on counts only while no hook is installed. Set both hooks together: with only one of
// them, reading and writing would use different places.
struct Exact {
    bool on = true;
    std::function<bool()> get;
    std::function<void(bool)> set;
};

Exact& exact() {
    static Exact e;
    return e;
}

bool allDigits(const QString& s) {
    if (s.isEmpty()) return false;
    for (QChar c : s)
        if (c < QLatin1Char('0') || c > QLatin1Char('9')) return false;
    return true;
}

// Codes in order: two numbers by their value, anything else as text.
int compareCodes(const QString& a, const QString& b) {
    if (allDigits(a) && allDigits(b)) {
        // Leading zeros go but the last digit stays, so "000" becomes "0". The longer rest is then
        // the greater number: "007" against "12" compares "7" with "12" and gives -1. No
        // conversion to an integer is made, so codes of any length compare without overflow.
        auto strip = [](const QString& s) {
            qsizetype i = 0;
            while (i < s.size() - 1 && s.at(i) == QLatin1Char('0')) ++i;
            return s.mid(i);
        };
        const QString x = strip(a), y = strip(b);
        if (x.size() != y.size()) return x.size() < y.size() ? -1 : 1;
        return x.compare(y);
    }
    return a.compare(b);
}

// Deletes the saved row `recno` of `cursor` by its key alone (the row the caller has just
// written itself); the buffer of no other row is written.
CommitResult deleteOwnRow(Cursor& cursor) {
    // Taken before the removal, because the write below needs it to name the row.
    const qint64 recno = cursor.recno();
    if (DbError e = cursor.remove()) return CommitResult::from(e, recno);
    if (recno < 0) return {};  // never saved: removing it from the buffer is all
    return cursor.overwrite(recno);
}

// A busy database file is tried again for the retries of the program's lock policy.
int probeBusy(void* start, int count) {
    auto* since = static_cast<QDateTime*>(start);
    Clock& c = clock();
    if (count == 0) *since = c.now();
    if (since->msecsTo(c.now()) >= qint64(kLockRetries) * kLockPauseMs) return 0;
    c.sleepMs(kLockPollMs);
    return 1;
}

enum class Probe { Free, InUse, NotDatabase };

// Through SQLite, which keeps the locks of this process's own connections on the file intact
// (opening and closing the file in any other way would drop them).
Probe probeDatabase(const QString& path) {
    sqlite3* db = nullptr;
    const QByteArray name = QFile::encodeName(path);
    // Without the create flag a missing file is not made by the probe; the open fails and the
    // answer stays InUse.
    int rc = sqlite3_open_v2(name.constData(), &db, SQLITE_OPEN_READWRITE, nullptr);
    // The answer for every failure not recognised below, so a file that cannot be opened or stays
    // locked counts as in use.
    Probe result = Probe::InUse;
    if (rc == SQLITE_OK) {
        QDateTime since;
        sqlite3_busy_handler(db, &probeBusy, &since);
        // Gaining the exclusive lock is the proof that nobody else is working in the file. Nothing
        // is written, and the rollback gives the lock back at once.
        rc = sqlite3_exec(db, "BEGIN EXCLUSIVE", nullptr, nullptr, nullptr);
        if (rc == SQLITE_OK) {
            sqlite3_exec(db, "ROLLBACK", nullptr, nullptr, nullptr);
            // The low byte is the primary result code; the mask drops the extended part, so every
            // variant of "not a database" is caught.
            result = Probe::Free;
        } else if ((rc & 0xff) == SQLITE_NOTADB) {
            result = Probe::NotDatabase;
        }
    }
    // Also needed after a failed open, which can still hand back a handle.
    sqlite3_close_v2(db);
    return result;
}

// Any other file: it must open for writing and no other program may hold a lock on it.
bool otherFileFree(const QString& path) {
    QFile f(path);
    if (!f.open(QIODevice::ReadWrite)) return false;
#if defined(F_OFD_GETLK)
    // A zeroed structure with SEEK_SET describes the whole file, as length 0 means up to its end.
    // The call takes no lock: it replaces l_type with the type of a conflicting lock, or with
    // F_UNLCK when there is none.
    struct flock lock {};
    lock.l_type = F_WRLCK;
    lock.l_whence = SEEK_SET;
    if (fcntl(f.handle(), F_OFD_GETLK, &lock) == 0 && lock.l_type != F_UNLCK) return false;
#elif defined(F_GETLK)
    struct flock lock {};
    lock.l_type = F_WRLCK;
    lock.l_whence = SEEK_SET;
    if (fcntl(f.handle(), F_GETLK, &lock) == 0 && lock.l_type != F_UNLCK) return false;
#endif
    return true;
}

// The SQLite probe has to come first. otherFileFree opens and closes the file itself, which must
// not happen to a database this process has open, so it runs only after SQLite has ruled a
// database out.
bool fileFree(const QString& path) {
    switch (probeDatabase(path)) {
        case Probe::Free:
            return true;
        case Probe::InUse:
            return false;
        case Probe::NotDatabase:
            break;
    }
    return otherFileFree(path);
}

QString exclusiveFailure(const QString& table) {
    return QStringLiteral("Programu se nepodařilo výhradně otevřít soubor \"") + table +
           QStringLiteral("\". Operační systém, nebo některý z uživatelů, jej nadále používají.");
}

}  // namespace

// --- copies of records -----------------------------------------------------------------

RecordValues scatter(const Cursor& cursor) {
    RecordValues out;
    for (const ColumnDef& c : cursor.table().columns()) out.append({c.name, cursor.value(c.name)});
    return out;
}

// Fields the target lacks are skipped, so the two tables need not match. The first refused value
// stops the copying, and the fields set before it keep their new values.
DbError gather(Cursor& cursor, const RecordValues& values) {
    for (const auto& [name, value] : values) {
        if (!cursor.hasField(name)) continue;
        if (DbError e = cursor.set(name, value)) return e;
    }
    return {};
}

// --- messages of duplicate keys ---------------------------------------------------------

QString duplicateKeyMessage(const QString& table) {
    // Built at the first call. The keys are in lower case, which is why the table name is lowered
    // for the lookup; a table not listed gets the general message.
    static const QHash<QString, QString> messagesByTable = [] {
        const QString document = QStringLiteral("Nelze uložit duplicitní číslo dokladu.");
        const QString sequence = QStringLiteral("Nelze uložit duplicitní pořadové číslo věty.");
        QHash<QString, QString> m;
        m.insert(QStringLiteral("adresy"), QStringLiteral("Nelze uložit duplicitní IČ."));
        for (const char* t :
             {"fakvyst", "fakprij", "objvyst", "objprij", "pokladna", "banka", "skldokla"})
            m.insert(QString::fromLatin1(t), document);
        for (const char* t : {"stredisk", "zakazky", "cinnosti"})
            m.insert(QString::fromLatin1(t), sequence);
        return m;
    }();
    return messagesByTable.value(table.toLower(),
                                 QStringLiteral("Nelze uložit duplicitní klíč věty."));
}

// --- exact comparison -------------------------------------------------------------------

void setExactComparisonHooks(std::function<bool()> get, std::function<void(bool)> set) {
    exact().get = std::move(get);
    exact().set = std::move(set);
}

bool exactComparison() { return exact().get ? exact().get() : exact().on; }

void setExactComparison(bool on) {
    if (exact().set)
        exact().set(on);
    else
        exact().on = on;
}

// With exact comparison on, only trailing blanks are ignored. With it off the left text has to
// begin with the right one, so the order of arguments matters: "Praha" equals "Pra", but "Pra"
// does not equal "Praha". An empty right side equals everything.
bool textEquals(const QString& left, const QString& right) {
    if (exactComparison()) return rtrimmed(left) == rtrimmed(right);
    if (right.isEmpty()) return true;
    // Pads the left side with blanks, so "Pra" still equals "Pra " when the right text carries
    // trailing blanks.
    const QString l = left.size() < right.size() ? left.leftJustified(right.size()) : left;
    return l.startsWith(right);
}

// --- the service object -----------------------------------------------------------------

Cursor* Qvrappf::cursorOf(const QString& alias) const {
    const QString a = alias.isEmpty() ? host_.selectedAlias() : alias;
    if (a.isEmpty()) return nullptr;
    return host_.dataSet().find(a);
}

DbError Qvrappf::apprec(const QString& alias) {
    Cursor* c = cursorOf(alias);
    if (!c) return DbError::notFound(QStringLiteral("Tabulka není otevřena: ") + alias);
    return c->append();
}

// Removes the row in the cursor only; unlike deleteOwnRow it does not follow with a write.
DbError Qvrappf::delrec() {
    Cursor* c = cursorOf({});
    if (!c) return DbError::notFound(QStringLiteral("Tabulka není otevřena"));
    return c->remove();
}

// Pending changes of all open tables are dropped before the windows close, so none of them is left
// waiting for a connection that is gone. The result is always false so that a failing save can
// return it directly.
bool Qvrappf::connectionBroken() {
    messages().info(kTextConnectionBroken, kTitleWarning);
    DataSet& set = host_.dataSet();
    for (const QString& a : set.aliases()) {
        Cursor& c = set.cursor(a);
        if (c.hasChanges()) c.revert();
    }
    host_.closeWithOpener();
    return false;
}

// Returns true only when the row is saved, at once or after the user agreed to overwrite. In the
// other cases the user has been told or asked, so the caller should not show a second message.
// Except after a lost connection, the edits are not reverted here.
bool Qvrappf::tableupdate() {
    Cursor* c = cursorOf({});
    if (!c) {
        tell(DbError::notFound(QStringLiteral("Tabulka není otevřena")));
        return false;
    }
    const CommitResult r = c->commitRow();
    if (r.ok()) return true;
    switch (r.status) {
        case CommitStatus::Duplicate:
            messages().info(duplicateKeyMessage(c->table().name()), kTitleDuplicate);
            return false;
        case CommitStatus::Conflict: {
            MessageRequest q;
            q.text = kTextOverwriteQuestion;
            q.title = kTitleWarning;
            q.icon = MessageIcon::Question;
            q.buttons = Buttons::YesNo;
            // The second button, No, is the default, so a hasty Enter does not overwrite another
            // user's change.
            q.defaultButton = 2;
            if (messages().messageBox(q) != Answer::Yes) return false;
            // Uses the row number reported by the failed commit. This write can fail in its own
            // ways, so duplicate, lost connection and other errors are told apart once more.
            const CommitResult o = c->overwrite(r.recno);
            if (o.ok()) return true;
            if (o.status == CommitStatus::Duplicate)
                messages().info(duplicateKeyMessage(c->table().name()), kTitleDuplicate);
            else if (o.error.kind == ErrorKind::Connection)
                return connectionBroken();
            else
                tell(o.error);  // a row deleted meanwhile cannot be written over
            return false;
        }
        default:
            if (r.error.kind == ErrorKind::Connection) return connectionBroken();
            tell(r.error);
            return false;
    }
}

// Checks after saving whether the key value of the current row is unique; in SQL mode it answers
// true without looking. When the value occurs more than once, the saved row is deleted and its
// contents return as a new unsaved row. False therefore means the record is not validly stored and
// the user has to correct it.
bool Qvrappf::primarykey(const QString& field) {
    if (appState().g_sqlverze) return true;
    Cursor* c = cursorOf({});
    if (!c) {
        tell(DbError::notFound(QStringLiteral("Tabulka není otevřena")));
        return false;
    }
    const ColumnDef* column = c->table().findColumn(field);
    if (!column) {
        tell(DbError::notFound(QStringLiteral("Položka nenalezena: ") + field));
        return false;
    }
    Store& store = c->store();
    const Dialect& d = store.dialect();
    auto n =
        store.scalar(QStringLiteral("SELECT COUNT(*) FROM ") + d.quote(c->table().name()) +
                         QStringLiteral(" WHERE ") + d.quote(column->name) + QStringLiteral(" = ?"),
                     {d.toDb(c->value(column->name), column)});
    if (!n) {
        tell(n.error());
        return false;
    }
    // The current row is already in the table and counts itself, so 1 is the normal result and 2
    // or more means a duplicate.
    if (n.value().toLongLong() <= 1) return true;

    // The values must be copied before the delete, since afterwards the cursor no longer stands on
    // that row.
    const RecordValues values = scatter(*c);
    const CommitResult removed = deleteOwnRow(*c);
    if (!removed.ok()) {
        tell(removed.error);
        return false;
    }
    if (DbError e = c->append()) {
        tell(e);
        return false;
    }
    if (DbError e = gather(*c, values)) {
        tell(e);
        return false;
    }
    messages().info(kTextPrimaryKey, kTitleWarning);
    return false;
}

// For a record that is not new, only the message is shown. For a new one the saved row becomes an
// unsaved one again, and its document number is offered back to the series, so that it can be
// issued again.
DbError Qvrappf::reverseupdatedrecord(const QString& alias, bool isNew) {
    messages().info(kTextReverseUpdated, kTitleWarning);
    if (!isNew) return {};
    if (!alias.isEmpty()) host_.select(alias);
    Cursor* c = cursorOf({});
    if (!c) return DbError::notFound(QStringLiteral("Tabulka není otevřena: ") + alias);

    const RecordValues values = scatter(*c);
    const CommitResult removed = deleteOwnRow(*c);
    if (!removed.ok()) {
        // The document stays saved, so its number stays taken: the series is left alone.
        tell(removed.error);
        return removed.error;
    }
    if (DbError e = c->append()) return e;
    if (DbError e = gather(*c, values)) return e;

    QString doklad;
    for (const auto& [name, value] : values)
        if (name == QLatin1String("doklad") && std::holds_alternative<QString>(value))
            doklad = rtrimmed(std::get<QString>(value));
    // The first three characters are the series and the rest is the number; a shorter text has no
    // number to return.
    if (doklad.size() <= 3) return {};
    const QString rada = doklad.left(3);
    const QString cislo = doklad.mid(3);
    // The series follows the failed number when it would issue the number right after it.
    auto following = strinkr(cislo);
    if (!following) return {};
    DbError error;
    // With document "FV1000123" the series is "FV1" and the number "000123", so cislo goes back to
    // "000123" only if it is still "000124". If someone has drawn another number meanwhile, the
    // condition matches no row and the series stays as it is, which is not an error.
    const qint64 n = sql_command(host_.dataSet(),
                                 QStringLiteral("UPDATE cisrady SET cislo = ? WHERE rada = ? AND "
                                                "cislo = ?"),
                                 {cislo, rada, rtrimmed(following.value())}, {}, &error);
    if (n < 0) return error;
    return {};
}

// The key field is left out of the test because it may be filled in while the rest is still blank.
// Without an open table the record counts as empty.
bool Qvrappf::emptyrec(const QString& keyField, const QString& alias) const {
    Cursor* c = cursorOf(alias);
    if (!c) return true;
    for (const ColumnDef& col : c->table().columns()) {
        if (col.name.compare(keyField.trimmed(), Qt::CaseInsensitive) == 0) continue;
        if (!isEmptyValue(c->value(col.name))) return false;
    }
    return true;
}

// Changes oldValue to newValue in all rows that also meet the condition. Returns what sql_command
// reports, or -1 when the table or field is unknown; the reason goes to error if the caller passed
// one.
qint64 Qvrappf::replvalue(const QString& alias, const QString& field, const Value& oldValue,
                          const Value& newValue, const QString& condition,
                          const QList<Value>& conditionValues, DbError* error) {
    if (error) *error = {};
    host_.setCaption(QStringLiteral("Opravuji evidenci \"") + alias + QLatin1Char('"'));
    DataSet& set = host_.dataSet();
    const TableDef* def = set.findDef(alias);
    const ColumnDef* column = def ? def->findColumn(field) : nullptr;
    if (!def || !column) {
        const DbError e =
            DbError::notFound(QStringLiteral("Položka nenalezena: ") + alias + '.' + field);
        if (error) *error = e;
        return -1;
    }
    QString sql = QStringLiteral("UPDATE ") + def->name() + QStringLiteral(" SET ") + column->name +
                  QStringLiteral(" = ? WHERE ") + column->name + QStringLiteral(" = ?");
    // The brackets keep an OR inside the condition from reaching rows that do not hold the old
    // value.
    if (!condition.trimmed().isEmpty())
        sql += QStringLiteral(" AND (") + condition + QLatin1Char(')');
    // The order follows the question marks in the statement: new value, old value, then those of
    // the condition.
    QList<Value> values{newValue, oldValue};
    values << conditionValues;
    return sql_command(set, sql, values, {}, error);
}

// Reopens a table under its lower-case name and selects it; mode "SET" asks for exclusive use, any
// other text for shared. The table is closed first, so after a false result it is no longer open.
// In SQL mode the table is simply reopened, without any lock.
bool Qvrappf::usexcl(const QString& table, const QString& mode) {
    DataSet& set = host_.dataSet();
    const QString alias = table.trimmed().toLower();
    const bool exclusive = mode.trimmed().compare(QLatin1String("SET"), Qt::CaseInsensitive) == 0;
    set.close(alias);
    const TableDef* def = appSchema().find(alias);
    auto fail = [&] {
        messages().info(exclusiveFailure(table.trimmed()), kTitleWarning);
        return false;
    };
    if (!def) return fail();

    if (appState().g_sqlverze) {
        if (!set.use(def->name(), alias)) return fail();
        host_.select(alias);
        return true;
    }

    // Exclusive use of a local table is the company file's: this connection keeps the lock
    // it takes until the table is reopened shared.
    Store& store = set.work();
    const DatabaseKind kind = databaseKind(def->stem());
    const QString schema =
        kind == DatabaseKind::System ? QStringLiteral("qvrsys") : QStringLiteral("main");
    const QString pragma = QStringLiteral("PRAGMA ") + schema + QStringLiteral(".locking_mode = ");
    const bool writable = kind == DatabaseKind::Company || kind == DatabaseKind::System;
    if (exclusive && writable) {
        // BEGIN cannot run inside a transaction that is already open on this connection.
        if (store.depth() > 0) return fail();
        if (!store.exec(pragma + QStringLiteral("EXCLUSIVE"))) return fail();
        if (!store.exec(QStringLiteral("BEGIN EXCLUSIVE"))) {
            store.exec(pragma + QStringLiteral("NORMAL"));
            return fail();
        }
        if (!store.exec(QStringLiteral("COMMIT"))) {
            store.exec(QStringLiteral("ROLLBACK"));
            store.exec(pragma + QStringLiteral("NORMAL"));
            return fail();
        }
    } else if (writable) {
        // Normal locking again; the held lock goes at the next access of the file.
        store.exec(pragma + QStringLiteral("NORMAL"));
        store.scalar(QStringLiteral("SELECT COUNT(*) FROM ") + schema +
                     QStringLiteral(".sqlite_master"));
    }
    if (!set.use(def->name(), alias)) {
        // The table could not be opened, so the lock taken above is given up; the query is the
        // file access that actually lets it go.
        if (exclusive && writable) {
            store.exec(pragma + QStringLiteral("NORMAL"));
            store.scalar(QStringLiteral("SELECT COUNT(*) FROM ") + schema +
                         QStringLiteral(".sqlite_master"));
        }
        return fail();
    }
    host_.select(alias);
    return true;
}

// Returns "OK" when every file in the folder with one of the comma-separated extensions is free,
// otherwise "FAIL". A folder with no matching files gives "OK". The caption shown before is put
// back at the end.
QString Qvrappf::testexclusiveopen(const QString& folder, const QString& extensions) {
    const QString caption = host_.caption();
    host_.setCaption(kCaptionTestExclusive);
    QString dirPath = folder;
    dirPath.replace(QLatin1Char('\\'), QLatin1Char('/'));
    const QDir dir(dirPath);
    const QFileInfoList files = dir.entryInfoList(QDir::Files | QDir::Hidden, QDir::Name);
    QString result = QStringLiteral("OK");
    for (const QString& part : extensions.split(QLatin1Char(','))) {
        const QString ext = part.trimmed();
        if (ext.isEmpty()) continue;
        for (const QFileInfo& f : files) {
            if (f.suffix().compare(ext, Qt::CaseInsensitive) != 0) continue;
            if (!fileFree(f.absoluteFilePath())) {
                result = QStringLiteral("FAIL");
                // Leaves only the loop over files; the remaining extensions are still tested, but
                // nothing sets the result back to "OK".
                break;
            }
        }
    }
    host_.setCaption(caption);
    return result;
}

// Remembers the present mode in p_exact for the overload without arguments, then switches. There
// is room for one saved mode only: a second call before the restore overwrites the first. Any text
// other than "on" switches exact comparison off.
void Qvrappf::setexact(const QString& mode) {
    p_exact = exactComparison() ? QStringLiteral("ON") : QStringLiteral("OFF");
    setExactComparison(mode.trimmed().compare(QLatin1String("on"), Qt::CaseInsensitive) == 0);
}

void Qvrappf::setexact() {
    setExactComparison(p_exact.trimmed().compare(QLatin1String("ON"), Qt::CaseInsensitive) == 0);
}

// Builds up the searched text key by key and moves the grid to the first row whose field begins
// with it, ignoring case. Keys outside the accepted range, among them the space (32), go on to the
// grid.
void Qvrappf::keybseek(SeekList& list, int keyCode, const QString& field, int searchItem) {
    constexpr int kDelete = 7;
    constexpr int kBackspace = 127;
    if (!((keyCode >= 33 && keyCode <= 255) || keyCode == kDelete)) {
        list.gridKeyPress(keyCode);
        return;
    }
    if (list.searchItem() != searchItem) list.setSearchItem(searchItem);
    QString text = list.searchText();
    if (keyCode == kDelete) {
        // An empty text skips the search below, so the grid stays on its row.
        text.clear();
    } else if (keyCode == kBackspace) {
        if (!text.isEmpty()) text.chop(1);
    } else {
        // Trailing blanks of the shown text are cut so that the new character joins the last typed
        // one. The key code is a Windows-1250 byte, which gives accented letters their proper
        // character.
        text = rtrimmed(text) + fromCp1250(QByteArray(1, char(keyCode))).toUpper();
    }
    Cursor* c = list.gridTable();
    if (c && !text.isEmpty()) {
        const qint64 here = c->recno();
        const qsizetype n = text.size();
        const bool found = c->locate(
            [&](const Cursor& r) { return textOfValue(r.value(field)).toUpper().left(n) == text; });
        if (!found) {
            // No row matches, so the last character is taken back and the cursor returns to where
            // it was. With "NOV" matching and "NOVX" not, the search text stays "NOV".
            text.chop(1);
            if (here != 0) c->goTo(here);
        }
    }
    list.setSearchText(text);
}

// Adds or subtracts one on the digits that end the text and leaves the part before them alone:
// "FV099" becomes "FV100", and "100" decremented becomes "099". The result may take width
// characters, or the length of the given text when width is 0; a longer one is an overflow. It is
// padded with blanks to the original length.
Result<QString> Qvrappf::strinkr(const QString& text, bool decrement, int width) {
    const qsizetype length = text.size();
    const qsizetype room = width > 0 ? width : length;
    const QString code = rtrimmed(text);
    qsizetype start = code.size();
    while (start > 0 && code.at(start - 1) >= QLatin1Char('0') &&
           code.at(start - 1) <= QLatin1Char('9'))
        --start;
    QString digits = code.mid(start);
    auto overflow = [&] {
        return DbError{ErrorKind::Overflow, errnum::kNumericOverflow, kTextOverflow + code, code};
    };
    if (decrement) {
        // Borrowing from the right; a number of zeros (or none) has nothing to give.
        qsizetype i = digits.size() - 1;
        // Trailing zeros turn into nines until a digit can lend one, so the number keeps its width
        // and its leading zeros.
        while (i >= 0 && digits.at(i) == QLatin1Char('0')) {
            digits[i] = QLatin1Char('9');
            --i;
        }
        if (i < 0) return overflow();
        digits[i] = QChar(digits.at(i).unicode() - 1);
    } else {
        qsizetype i = digits.size() - 1;
        while (i >= 0 && digits.at(i) == QLatin1Char('9')) {
            digits[i] = QLatin1Char('0');
            --i;
        }
        // All digits were nines, or there were none, so a 1 goes in front: "99" becomes "100",
        // which overflows in a width of 2 but fits in 3. "A " becomes "A1".
        if (i < 0)
            digits.prepend(QLatin1Char('1'));
        else
            digits[i] = QChar(digits.at(i).unicode() + 1);
    }
    const QString result = code.left(start) + digits;
    if (result.size() > room) return overflow();
    return result.leftJustified(length, QLatin1Char(' '));
}

// Cuts the first item off the text and returns it without trailing blanks. From "a;b;c" with ";"
// it returns "a" and leaves "b;c". When the separator is empty or not found, the whole text is the
// item and the text is left empty, which ends a caller's loop.
QString Qvrappf::dejretez(QString& text, const QString& separator) {
    const qsizetype at = separator.isEmpty() ? -1 : text.indexOf(separator);
    if (at < 0) {
        const QString item = rtrimmed(text);
        text.clear();
        return item;
    }
    const QString item = rtrimmed(text.left(at));
    text = text.mid(at + separator.size());
    return item;
}

// Looks for the lowest unused code that directly follows an existing one not below start. With
// codes 1, 2 and 5 and start "1" the successors are 2, 3 and 6; 2 is taken, so the result is "3".
Result<QString> Qvrappf::noveporadovecislo(const QString& alias, const QString& field,
                                           const QString& start) {
    DataSet& set = host_.dataSet();
    const TableDef* def = set.findDef(alias);
    const ColumnDef* column = def ? def->findColumn(field) : nullptr;
    if (!def || !column)
        return DbError::notFound(QStringLiteral("Položka nenalezena: ") + alias + '.' + field);
    const QString into = QStringLiteral("c_noveporadovecislo");
    auto n = set.select(
        QStringLiteral("SELECT DISTINCT ") + column->name + QStringLiteral(" FROM ") + def->name(),
        {}, into, {*column});
    if (!n) return n.error();
    QStringList codes;
    Cursor& rows = set.cursor(into);
    for (bool ok = rows.first(); ok; ok = rows.next())
        codes << rtrimmed(textOfValue(rows.value(column->name)));
    // The temporary result is closed once its codes are copied, so the alias does not stay in the
    // data set.
    set.close(into);

    // A character column limits the new code to its own width; for other types the limit is 20
    // characters.
    const int room = column->type == ColumnType::Char ? column->width : 20;
    const QSet<QString> used(codes.begin(), codes.end());
    const QString from = rtrimmed(start);
    std::optional<QString> best;
    for (const QString& code : codes) {
        if (compareCodes(code, from) < 0) continue;
        auto next = strinkr(code, false, room);
        if (!next) continue;  // no room for a greater code
        const QString candidate = rtrimmed(next.value());
        if (used.contains(candidate)) continue;
        // The codes come in no particular order, so every candidate is compared and the lowest
        // kept.
        if (!best || compareCodes(candidate, *best) < 0) best = candidate;
    }
    return best.value_or(QStringLiteral("1"));
}

}  // namespace zelvar::knih
