/*
 * Runs one statement text against local storage or the SQL server and turns the outcome into a row
 * count, an error and, in SQL mode, a message box. sql_command picks one of three paths by the
 * first word of the statement: reading into a cursor, changing rows inside a transaction, or
 * passing the text to the server. sql_seek and sql_useview work on cursors and tables of the same
 * DataSet. The storage mode comes from appState().g_sqlverze, and the two installed hooks are
 * shared by the whole process.
 */
#include "knih/data/sqlcommand.h"

#include <QFileInfo>
#include <QRegularExpression>

#include "knih/core/appstate.h"
#include "knih/core/services.h"
#include "knih/data/binding.h"

namespace zelvar::knih {

namespace {

// The hook lives in a function-local static, so it exists as soon as it is first touched, even if
// another library installs it during static initialisation.
std::function<QString(const QString&)>& displayNameHook() {
    static std::function<QString(const QString&)> f;
    return f;
}

std::function<bool()>& reconnectHook() {
    static std::function<bool()> f;
    return f;
}

QString displayName(const QString& table) {
    if (displayNameHook()) return displayNameHook()(table);
    return QFileInfo(table).completeBaseName().toLower();
}

// Stops at an opening parenthesis as well as at a space. Blank text gives an empty word, which
// sql_command handles on its last path.
QString firstWord(const QString& s) {
    const QString t = s.trimmed();
    int i = 0;
    while (i < t.size() && !t.at(i).isSpace() && t.at(i) != QLatin1Char('(')) ++i;
    return t.left(i).toUpper();
}

// The word after the first `keyword` (any case), without brackets or quotes.
QString wordAfter(const QString& s, const QString& keyword) {
    // A plain text search, not SQL parsing; callers pass the keyword with its trailing space. In
    // DELETE FROM [dbo].[FakVyst] WHERE, the word [dbo].[FakVyst] loses its brackets, then the
    // part up to the last dot, and comes back as fakvyst.
    const int at = s.indexOf(keyword, 0, Qt::CaseInsensitive);
    if (at < 0) return {};
    int i = at + keyword.size();
    while (i < s.size() && s.at(i).isSpace()) ++i;
    int j = i;
    while (j < s.size() && !s.at(j).isSpace() && s.at(j) != QLatin1Char(',') &&
           s.at(j) != QLatin1Char('('))
        ++j;
    QString w = s.mid(i, j - i);
    w.remove(QLatin1Char('[')).remove(QLatin1Char(']')).remove(QLatin1Char('"'));
    const int dot = w.lastIndexOf(QLatin1Char('.'));
    if (dot >= 0) w = w.mid(dot + 1);
    return w.toLower();
}

// The mere presence of the file LblVyvoj beside the program counts; its content is not read.
// connectionFailed then adds the failing statement to its message.
bool developerRun() {
    return QFileInfo::exists(appState().programDir + QStringLiteral("/LblVyvoj"));
}

void connectionFailed(const QString& statement) {
    MessageRequest m;
    m.text = QStringLiteral("Připojení k SQL serveru se nezdařilo...");
    if (developerRun()) m.text += QLatin1Char('\n') + statement;
    m.title = QStringLiteral("Upozornění");
    m.icon = MessageIcon::None;
    messages().messageBox(m);
}

void showInfo(const QString& text) {
    MessageRequest m;
    m.text = text;
    m.title = QStringLiteral("Upozornění");
    m.icon = MessageIcon::Information;
    messages().messageBox(m);
}

// "doklad TAG doklad", "sklad+klic TAG skladklic", "UPPER(nazev) TAG nazev".
std::optional<IndexDef> parseIndexClause(const QString& clause) {
    static const QRegularExpression re(QStringLiteral("^(.*)\\s+TAG\\s+(\\w+)\\s*$"),
                                       QRegularExpression::CaseInsensitiveOption);
    const auto m = re.match(clause.trimmed());
    if (!m.hasMatch()) return std::nullopt;
    IndexDef x;
    x.tag = m.captured(2).toLower();
    // Takes the last word before closing parentheses, so UPPER(nazev) contributes the bare column
    // nazev and the function is dropped. The clause sklad+klic TAG skladklic gives the tag
    // skladklic with the columns sklad and klic, in that order.
    static const QRegularExpression ident(QStringLiteral("(\\w+)\\s*\\)*\\s*$"));
    for (const QString& part : m.captured(1).split(QLatin1Char('+'))) {
        const auto w = ident.match(part.trimmed());
        // One part without a word, such as the empty one after a trailing plus sign, rejects the
        // whole clause.
        if (!w.hasMatch()) return std::nullopt;
        x.columns << w.captured(1).toLower();
    }
    return x;
}

void setError(DbError* out, const DbError& e) {
    if (out) *out = e;
}

}  // namespace

void setTableDisplayName(std::function<QString(const QString&)> name) {
    displayNameHook() = std::move(name);
}

void setSqlReconnect(std::function<bool()> reconnect) { reconnectHook() = std::move(reconnect); }

// The hook is tested before the call because calling an empty std::function throws.
bool sql_reconnect() { return reconnectHook() && reconnectHook()(); }

// The server stores an empty date as its minimum date, so in SQL mode that day must count as empty
// too. In local mode 1900-01-01 is an ordinary date.
bool emptydate(const Date& date) {
    if (date.isEmpty()) return true;
    if (!appState().g_sqlverze) return false;
    const QDate min =
        appState().g_sqlmindate.isValid() ? appState().g_sqlmindate : QDate(1900, 1, 1);
    return date.qdate() == min;
}

// Returns -1 on failure on every path. A wait text that was shown is cleared before a message box
// appears, and new exits must keep that order.
qint64 sql_command(DataSet& set, const QString& command, const QList<Value>& values,
                   const SqlOptions& options, DbError* error) {
    // Resets the caller's error first, so an object reused from an earlier failure does not still
    // report it after a success.
    setError(error, {});
    const bool sqlMode = appState().g_sqlverze;
    const QString kind = firstWord(command);
    const QString cursorName =
        options.cursor.isEmpty() ? QStringLiteral("c_SQLSelect") : options.cursor;

    if (kind == QLatin1String("SELECT") || kind == QLatin1String("WITH")) {
        // The name found here serves the wait text alone; the statement itself is passed on
        // unchanged.
        const QString table = wordAfter(command, QStringLiteral("FROM "));
        messages().notice(options.message.isEmpty() ? QStringLiteral("Načítám ") +
                                                          displayName(table) + QStringLiteral("...")
                                                    : options.message,
                          NoticeWait::NoWait);
        auto n = set.select(command, values, cursorName, options.declared);
        // A failed read is tried once more after a successful reconnection, whatever the failure
        // was. Repeating a read changes no data; the changing paths below have no such retry. If
        // the second attempt fails, its error is the one reported.
        if (!n && sqlMode && reconnectHook() && reconnectHook()())
            n = set.select(command, values, cursorName, options.declared);
        if (!n) {
            messages().clearNotice();
            setError(error, n.error());
            if (sqlMode)
                showInfo(QStringLiteral("SQL serveru se nepodařilo provést příkaz \"") + command +
                         QStringLiteral("\"\n") + n.error().message);
            return -1;
        }
        if (!options.index.isEmpty()) {
            auto x = parseIndexClause(options.index);
            // The result cursor is already filled at this point, yet a malformed clause or a
            // failed index still makes the command return -1.
            DbError e = x ? set.cursor(cursorName).addIndex(*x)
                          : DbError::failed(QStringLiteral("Chybný index: ") + options.index);
            if (e) {
                messages().clearNotice();
                setError(error, e);
                return -1;
            }
        }
        messages().clearNotice();
        return n.value();
    }

    if (kind == QLatin1String("UPDATE") || kind == QLatin1String("DELETE")) {
        const bool update = kind == QLatin1String("UPDATE");
        const QString table = update ? wordAfter(command, QStringLiteral("UPDATE "))
                                     : wordAfter(command, QStringLiteral("FROM "));
        messages().notice(!options.message.isEmpty()
                              ? options.message
                              : (update ? QStringLiteral("Aktualizuji data v databázi \"")
                                        : QStringLiteral("Odstraňuji data z databáze \"")) +
                                    table + QStringLiteral("\"..."),
                          NoticeWait::NoWait);
        // Local mode changes the work store, SQL mode the server. A missing store is reported as a
        // lost connection before anything is bound.
        std::shared_ptr<Store> store = sqlMode ? set.server() : set.workStore();
        if (!store) {
            messages().clearNotice();
            connectionFailed(command);
            setError(error, {ErrorKind::Connection, errnum::kConnectionLost,
                             QStringLiteral("Připojení k SQL serveru se nezdařilo..."), command});
            return -1;
        }
        std::vector<const TableDef*> tables;
        // An unknown table does not stop the statement; bindValues then gets an empty list of
        // definitions.
        if (const TableDef* t = set.findDef(table)) tables.push_back(t);
        const auto bound = bindValues(store->dialect(), command, values, tables);
        DbError failure;
        qint64 n = -1;
        {
            // The inner block ends the Transaction object before a message box can open, so it
            // does not live on while the user reads. The count reaches n only after a successful
            // commit, so a failed commit also yields -1.
            Transaction t(*store);
            if (!t) {
                failure = t.error();
            } else if (auto r = store->exec(command, bound); !r) {
                failure = r.error();
            } else if (DbError e = t.commit()) {
                failure = e;
            } else {
                n = r.value();
            }
        }
        messages().clearNotice();
        if (failure) {
            // The caller gets the error in both modes, but messages are shown in SQL mode alone. A
            // duplicate has its own text for UPDATE; other failures show the connection message.
            setError(error, failure);
            if (sqlMode) {
                if (update && failure.kind == ErrorKind::Duplicate)
                    showInfo(QStringLiteral("Nepodařilo se uložit duplicitní hodnotu položky."));
                else
                    connectionFailed(command);
            }
            return -1;
        }
        // Open cursors over the table show the change.
        if (!sqlMode && n > 0) {
            // Only cursors opened directly on a table are read again, not results of a SELECT. The
            // name in table was lowered by wordAfter and is compared exactly.
            for (const QString& a : set.aliases()) {
                Cursor& c = set.cursor(a);
                if (c.kind() == Cursor::Kind::Table && c.table().name() == table) c.requery();
            }
        }
        return n;
    }

    // Statements of SQL mode only.
    if (kind != QLatin1String("INSERT"))
        messages().notice(
            options.message.isEmpty() ? QStringLiteral("Zpracovávám data...") : options.message,
            NoticeWait::NoWait);
    // In local mode the store stays null, so an INSERT or a batch ends in the connection error
    // without running.
    std::shared_ptr<Store> store = sqlMode ? set.server() : nullptr;
    DbError failure =
        store ? DbError{}
              : DbError{ErrorKind::Connection, errnum::kConnectionLost,
                        QStringLiteral("Připojení k SQL serveru se nezdařilo..."), command};
    if (store) {
        if (auto r = store->exec(command, bindValues(store->dialect(), command, values, {})); !r)
            failure = r.error();
    }
    messages().clearNotice();
    if (failure) {
        setError(error, failure);
        connectionFailed(command);
        return -1;
    }
    // The result is the row count of a cursor already open under that name, or 0 without one; it
    // is not the number of rows the statement changed.
    Cursor* c = set.find(cursorName);
    return c ? c->count() : 0;
}

// Translates the tag into columns and key values, then either seeks in an index or asks the server
// for the row. An unknown alias, column or index gives false without a message.
bool sql_seek(DataSet& set, const Value& key, const QString& alias, const QString& tag) {
    Cursor* c = set.find(alias);
    if (!c) return false;
    const TableDef& def = c->table();
    const QString a = alias.toLower(), t = tag.toLower();
    QStringList columns;
    QList<Value> keys;
    QString localTag = t;
    if (a == QLatin1String("sklkarty") && t == QLatin1String("skladklic")) {
        const ColumnDef* sklad = def.findColumn(QStringLiteral("sklad"));
        const int w = sklad ? sklad->width : 0;
        // Splits the joined key at the width of sklad. With a width of 3, the key "01 ABC" gives
        // 01 and ABC after trimming, so the first part must be padded to full width.
        const QString text = textOf(key);
        columns << QStringLiteral("sklad") << QStringLiteral("klic");
        keys << Value(text.left(w).trimmed()) << Value(text.mid(w).trimmed());
    } else {
        // Changes just the index used for the local seek; the column compared stays doklad.
        if (a == QLatin1String("ucdenik") && t == QLatin1String("doklad") &&
            def.findIndex(QStringLiteral("jendoklad")))
            localTag = QStringLiteral("jendoklad");
        columns << t;
        keys << key;
    }
    for (const auto& col : columns)
        if (!def.findColumn(col)) return false;

    if (!appState().g_sqlverze || c->kind() == Cursor::Kind::Table) {
        const IndexDef* x = def.findIndex(localTag);
        if (!x) return false;
        // The seek key follows the index's column order and stops at the first column without a
        // value, so it can be a leading part of a longer index.
        QList<Value> seekKey;
        for (const auto& col : x->columns) {
            const int i = columns.indexOf(col);
            if (i < 0) break;
            seekKey << keys[i];
        }
        if (seekKey.isEmpty() || !c->seek(seekKey, localTag)) return false;
        // A successful seek is not accepted as proof of equality: the row's values are compared
        // with the key, and text must match exactly, including case. The key text is trimmed first
        // so that padding does not cause a miss.
        for (int i = 0; i < columns.size(); ++i) {
            const Value have = c->value(columns[i]);
            const Value want = std::holds_alternative<QString>(keys[i])
                                   ? Value(textOf(keys[i]).trimmed())
                                   : keys[i];
            if (std::holds_alternative<QString>(have) ? textOf(have) != textOf(want)
                                                      : !(have == want))
                return false;
        }
        return true;
    }

    // SQL mode: the first matching row becomes the view's only row.
    std::shared_ptr<Store> server = set.server(databaseKind(def.stem()));
    if (!server) return false;
    const Dialect& d = server->dialect();
    QStringList conds;
    QList<QVariant> bound;
    for (int i = 0; i < columns.size(); ++i) {
        conds << d.quote(columns[i]) + QStringLiteral(" = ?");
        bound << d.toDb(keys[i], def.findColumn(columns[i]));
    }
    // For skladklic the condition is sklad = ? AND klic = ?, with quoted names. No order is given,
    // so when several rows match, the engine chooses which one is returned.
    const QString sql = d.selectLimited(QStringLiteral("*"), d.quote(def.name()),
                                        conds.join(QStringLiteral(" AND ")), QString(), 1);
    auto n = c->reload(*server, sql, bound, true);
    return n && n.value() > 0;
}

// For "fakvyst IN 0 ALIAS c_x" the table is fakvyst and the alias c_x; the words between them are
// ignored. Collapsing white space first lets the marker " ALIAS " be found after tabs or double
// spaces, and its 7 characters are skipped. Without the marker an empty alias is passed on.
bool sql_useview(DataSet& set, const QString& p_alias, const QString& p_agenda) {
    const QString text = p_alias.simplified();
    const QString table = text.section(QLatin1Char(' '), 0, 0).toLower();
    QString alias;
    const int at = text.indexOf(QStringLiteral(" ALIAS "), 0, Qt::CaseInsensitive);
    if (at >= 0) {
        alias = text.mid(at + 7).trimmed();
        alias.remove(QLatin1Char('(')).remove(QLatin1Char(')'));
        alias = alias.trimmed().toLower();
    }
    // DataSet::use shows "Nepodařilo se otevřít tabulku ..." for a table it does not know.
    return bool(set.use(table, alias, p_agenda.trimmed()));
}

}  // namespace zelvar::knih
