/*
 * Turns an action word and a list of aliases into new contents for the open views of a window. The
 * action is parsed first; filter actions go to SqlFiltrLogic, list and condition actions build a
 * SELECT whose result lands in a working cursor and is copied from there into the view, and the
 * remaining actions re-run the views with parameters. A failed load sets p_sqlsuccessconnect to
 * false, which is how a caller learns of it, since sql_requery returns nothing. The posting mark
 * is separate: it keeps its own result cursor open for later lookups.
 */
#include "knih/views/sqlrequery.h"

#include <QRegularExpression>

#include "knih/core/appstate.h"
#include "knih/core/services.h"
#include "knih/data/server/serverview.h"
#include "knih/data/sqlcommand.h"
#include "knih/errors/konvertdbfname.h"
#include "knih/views/errorreport.h"
#include "knih/views/localcursor.h"
#include "knih/views/serverviews.h"
#include "knih/views/sqlfiltrlogic.h"

namespace zelvar::knih {

namespace {

// Shared by all loads of loadView, which closes it after each one.
const QString kResult = QStringLiteral("c_SQLList");
// Stays open after the query, because the mark function finds it by this name on each call.
const QString kPosted = QStringLiteral("c_SQLZauctovani");

// Cuts blanks at the end only: " A1  " gives " A1", and a text of blanks alone gives an empty one.
QString rtrimmed(const QString& s) {
    qsizetype n = s.size();
    while (n > 0 && s.at(n - 1) == QLatin1Char(' ')) --n;
    return s.left(n);
}

Value trimmedText(const Value& v) {
    if (auto s = std::get_if<QString>(&v)) return rtrimmed(*s);
    return v;
}

void connectionFailed() {
    MessageRequest m;
    m.text = QStringLiteral("Připojení k SQL serveru se nezdařilo...");
    m.title = QStringLiteral("Upozornění");
    m.icon = MessageIcon::None;
    messages().messageBox(m);
}

// Holds gldatatypecompatibility off while it lives.
class CompatibilityOff {
public:
    // The former value is saved, not assumed to be true, so nested holders and early exits restore
    // it correctly.
    CompatibilityOff() : saved_(appState().gldatatypecompatibility) {
        appState().gldatatypecompatibility = false;
    }
    ~CompatibilityOff() { appState().gldatatypecompatibility = saved_; }

private:
    bool saved_;
};

// "Sklad, ,BANKA" gives sklad and banka. A name given twice stays twice and is processed twice.
QStringList splitAliases(const QString& list) {
    QStringList out;
    for (const QString& part : list.split(QLatin1Char(','))) {
        const QString a = part.trimmed().toLower();
        if (!a.isEmpty()) out << a;
    }
    return out;
}

// The server expression of a list action: a column, or columns joined as the desktop tables
// join them (KLIC+SKLAD: each padded to its width), without trailing blanks. Empty when a part
// is not a column name.
QString listExpression(const Dialect& d, const TableDef& table, const QString& expression) {
    // The parts become SQL text and cannot be bound, so the whole expression is refused unless
    // each part is a plain identifier; "KLIC+" fails on its empty second part.
    static const QRegularExpression identifier(QStringLiteral("^[a-z_][a-z0-9_]*$"));
    QStringList parts;
    for (const QString& p : expression.split(QLatin1Char('+'))) {
        const QString name = p.trimmed().toLower();
        if (!identifier.match(name).hasMatch()) return {};
        parts << name;
    }
    // A single column is compared bare; only joined keys are padded and trimmed.
    if (parts.size() == 1) return d.quote(parts.first());
    const bool tsql = d.name() == QLatin1String("tsql");
    QStringList joined;
    for (int i = 0; i < parts.size(); ++i) {
        const ColumnDef* c = table.findColumn(parts[i]);
        const QString q = d.quote(parts[i]);
        // Padding keeps the parts at fixed offsets: with a first column of width 5, "A1" and "X"
        // join as "A1   X", not "A1X". The last part needs none because its trailing blanks are
        // cut below. A part that is not a Char column of the table is joined as it is.
        if (i == parts.size() - 1 || !c || c->type != ColumnType::Char) {
            joined << q;
        } else if (tsql) {
            // In T-SQL the cast to nchar fills the value with blanks up to the width, the work
            // rpad does in the other branch.
            joined << QStringLiteral("CAST(%1 AS nchar(%2))").arg(q).arg(c->width);
        } else {
            joined << QStringLiteral("rpad(%1, %2)").arg(q).arg(c->width);
        }
    }
    return tsql ? QStringLiteral("RTRIM(") + joined.join(QStringLiteral(" + ")) + u')'
                : QStringLiteral("rtrim(") + joined.join(QStringLiteral(" || ")) + u')';
}

}  // namespace

void showViewRequeryFailed() {
    MessageRequest m;
    m.text = kTextViewRequeryFailed;
    m.title = kTitleWarning;
    m.icon = MessageIcon::Information;
    messages().messageBox(m);
}

// Case and outer blanks of the action do not matter. An unknown or empty word is no error: it
// falls through to Parameters.
RequeryAction requeryAction(const QString& p_akce) {
    RequeryAction a;
    a.text = p_akce.trimmed().toUpper();
    const QString& t = a.text;
    if (t == QLatin1String("SET_FILTER")) {
        a.kind = RequeryKind::SetFilter;
    } else if (t == QLatin1String("RESET_FILTER")) {
        a.kind = RequeryKind::ResetFilter;
    } else if (t == QLatin1String("SET_SELECT")) {
        a.kind = RequeryKind::Select;
    } else if (t == QLatin1String("SET_EMPTY")) {
        a.kind = RequeryKind::Empty;
    } else if (t.startsWith(QLatin1String("SET_")) && t.endsWith(QLatin1String("_IN")) &&
               t.size() > 7) {
        // "SET_" and "_IN" take 7 characters, so "SET_KLIC_IN" with 11 gives the 4 from position
        // 4, "KLIC". The size test refuses "SET__IN", which has nothing between, and "SET_IN",
        // where both ends share one underscore.
        a.kind = RequeryKind::List;
        a.expression = t.mid(4, t.size() - 7);
    } else {
        a.kind = RequeryKind::Parameters;
        a.fetchAll = t == QLatin1String("FETCH_SIZE_FULL");
        a.keepsRestricted = t.startsWith(QLatin1String("SET_"));
    }
    return a;
}

// Whole words are compared, so SET_OSCISLO_OBDOBI does not also take the SET_OSCISLO branch; it is
// the one action that uses key2. Other words give an empty set.
ViewParameters requeryParameters(const QString& p_akce, const Value& key1, const Value& key2) {
    const QString t = p_akce.trimmed().toUpper();
    ViewParameters p;
    if (t == QLatin1String("SET_KLIC")) p.set(ViewParam::Klic, key1);
    if (t == QLatin1String("SET_DOKLAD")) p.set(ViewParam::Doklad, key1);
    if (t == QLatin1String("SET_ICO")) p.set(ViewParam::ICO, key1);
    if (t == QLatin1String("SET_SKLAD") || t == QLatin1String("SET_OBDOBI"))
        p.set(ViewParam::relace, key1);
    if (t == QLatin1String("SET_OSCISLO")) p.set(ViewParam::OsCislo, key1);
    if (t == QLatin1String("SET_OSCISLO_OBDOBI")) {
        p.set(ViewParam::OsCislo, key1);
        p.set(ViewParam::relace, key2);
    }
    return p;
}

void SqlRequery::sql_requery(const QString& p_aliaslist, const QString& p_akce,
                             const Value& p_keyparameter1, const Value& p_keyparameter2,
                             const QList<Value>& values) {
    if (!appState().g_sqlverze) return;
    const RequeryAction action = requeryAction(p_akce);

    // Filter actions are settled before the aliases are checked, because here the alias list names
    // an agenda, which need not be an open view.
    if (action.kind == RequeryKind::SetFilter || action.kind == RequeryKind::ResetFilter) {
        const QString agenda =
            (p_aliaslist.trimmed().isEmpty() ? window_.name : p_aliaslist.trimmed()).toLower();
        if (action.kind == RequeryKind::SetFilter) {
            // Remembered before the filter is opened, so both fields are set whatever comes of it.
            // RESET_FILTER leaves them as they were.
            window_.p_sqlfiltrmem = agenda;
            window_.p_sqlfiltrrelaceklic = p_keyparameter1;
        }
        SqlFiltrLogic filter(set_);
        filter.open(agenda, action.text, p_keyparameter1);
        return;
    }

    // Aliases that are not open drop out silently. The parameter action does not use this list; it
    // goes back to the raw text, where the word ALL has a meaning.
    QStringList open;
    for (const QString& a : splitAliases(p_aliaslist))
        if (set_.isOpen(a)) open << a;

    // The two keys change their meaning with the action: for a list the first is the text of a
    // local SELECT, for a select they are condition and order, SET_EMPTY ignores them, and the
    // parameter action takes them as values.
    switch (action.kind) {
        case RequeryKind::List:
            listAction(action, open, textOf(p_keyparameter1), values);
            return;
        case RequeryKind::Select:
            selectAction(open, textOf(p_keyparameter1).trimmed(), textOf(p_keyparameter2).trimmed(),
                         values);
            return;
        case RequeryKind::Empty:
            for (const QString& a : open) sql_requery_reloaddata(a);
            return;
        default:
            break;
    }
    // An empty list re-runs nothing; reaching every alias of the set takes the explicit word ALL.
    if (p_aliaslist.trimmed().isEmpty()) return;
    parameterAction(action, p_aliaslist,
                    requeryParameters(action.text, p_keyparameter1, p_keyparameter2));
}

void SqlRequery::parameterAction(const RequeryAction& action, const QString& p_aliaslist,
                                 const ViewParameters& params) {
    const QStringList aliases =
        p_aliaslist.trimmed().compare(QLatin1String("ALL"), Qt::CaseInsensitive) == 0
            ? set_.aliases()
            : splitAliases(p_aliaslist);
    ServerViews views(set_);
    for (const QString& alias : aliases) {
        ServerView* v = views.view(alias);
        // With ALL the set may also hold aliases that have no server view; they are passed over.
        if (!v) continue;
        if (action.fetchAll) views.setFetchAll(alias);
        messages().notice(QStringLiteral("Aktualizuji seznam ") +
                              KonvertDbfName(v->cursor().table().name()) + QStringLiteral("..."),
                          NoticeWait::NoWait);
        auto n = v->requery(params);
        // Only a failure that finds the flag still true is shown and followed by a reconnect.
        // While the flag stays false, further failures in the loop are silent, so one lost
        // connection does not raise a message per view.
        if (!n && window_.p_sqlsuccessconnect) {
            window_.p_sqlsuccessconnect = false;
            messages().clearNotice();
            showViewRequeryFailed();
            sql_reconnect();
        }
        // Noted after a failed run too: the list records what was asked for, not what was loaded.
        if (action.keepsRestricted) noteRestricted(alias);
        messages().clearNotice();
    }
}

// An alias enters once, compared without regard to case.
void SqlRequery::noteRestricted(const QString& alias) {
    for (const QString& a : window_.p_sqlnorequerylist)
        if (a.compare(alias, Qt::CaseInsensitive) == 0) return;
    window_.p_sqlnorequerylist << alias.toLower();
}

// The SELECT runs locally once, then the server is asked once per view. Trouble with one view sets
// the flag to false and the loop goes on with the next; a failure of the local SELECT ends the
// action before any view has changed.
void SqlRequery::listAction(const RequeryAction& action, const QStringList& aliases,
                            const QString& select, const QList<Value>& values) {
    auto list = localList(set_, select, values);
    if (!list) {
        window_.p_sqlsuccessconnect = false;
        reportToErrorHandler(
            QStringLiteral("Nepodařilo se vytvořit seznam hodnot poddotazu '") + select + u'\'',
            QStringLiteral("sql_requery"));
        return;
    }
    QList<Value> keys;
    // Joined expressions are trimmed on the server, so the keys must lose their trailing blanks
    // too, or a padded "A1   " might not equal "A1".
    for (const Value& v : list.value().values) keys << trimmedText(v);
    for (const QString& alias : aliases) {
        Cursor* c = set_.find(alias);
        if (!c || c->kind() != Cursor::Kind::View) continue;
        // "IN ()" is not valid SQL, so an empty list empties the view without asking the server.
        // The returned DbError tests true when it holds an error.
        if (keys.isEmpty()) {
            if (sql_requery_reloaddata(alias)) window_.p_sqlsuccessconnect = false;
            continue;
        }
        // Looked up for each view, because the database depends on the stem of its table.
        std::shared_ptr<Store> server = set_.server(databaseKind(c->table().stem()));
        if (!server) {
            window_.p_sqlsuccessconnect = false;
            connectionFailed();
            continue;
        }
        const Dialect& d = server->dialect();
        const QString expression = listExpression(d, c->table(), action.expression);
        if (expression.isEmpty()) {
            window_.p_sqlsuccessconnect = false;
            MessageRequest m;
            m.text = QStringLiteral("SQL serveru se nepodařilo provést příkaz \"") + action.text +
                     QStringLiteral("\"\nNeznámá položka ") + action.expression;
            m.title = QStringLiteral("Upozornění");
            messages().messageBox(m);
            continue;
        }
        const QString head = QStringLiteral("SELECT ") + sql_requery_sqlfieldlist(alias) +
                             QStringLiteral(" FROM ") + d.quote(c->table().name()) +
                             QStringLiteral(" WHERE ") + expression + QStringLiteral(" IN (");
        QString sql;
        QList<Value> bound;
        // Three keys give "IN (?, ?, ?)" with three bound values. Exactly 1000 keys still go this
        // way; 1001 go as one XML value.
        if (keys.size() <= kMaxListParameters) {
            QStringList marks;
            for (int i = 0; i < keys.size(); ++i) marks << QStringLiteral("?");
            sql = head + marks.join(QStringLiteral(", ")) + u')';
            bound = keys;
        } else {
            // The copy keeps the column description that the WITH header needs and takes over the
            // trimmed keys.
            LocalList shipped = list.value();
            shipped.values = keys;
            sql = QStringLiteral("WITH ") +
                  sql_requerylocalcursoraddheader(d, QStringLiteral("zv_sub1"), shipped.column) +
                  u' ' + head + QStringLiteral("SELECT ") + d.quote(QStringLiteral("fv")) +
                  QStringLiteral(" FROM zv_sub1)");
            // One value is enough here, because neither the head nor the sub-select contains a
            // marker of its own.
            bound = {Value(localListXml(shipped))};
        }
        loadView(
            alias, sql, bound,
            QStringLiteral("Načítám ") + KonvertDbfName(c->table().name()) + QStringLiteral("..."));
    }
}

// Condition and order are put into the statement as written and only `values` are bound. The
// condition is prepared once for all aliases, so each named view must have the columns it
// mentions.
void SqlRequery::selectAction(const QStringList& aliases, const QString& condition,
                              const QString& order, const QList<Value>& values) {
    std::shared_ptr<Store> server = set_.server();
    if (!server) {
        window_.p_sqlsuccessconnect = false;
        connectionFailed();
        return;
    }
    const Dialect& d = server->dialect();
    ShippedCondition shipped;
    shipped.condition = condition;
    shipped.values = values;
    // "FROM ?" announces a sub-query over a local cursor, which the server cannot see. Condition
    // and values are then both replaced by the rewritten ones, and must stay together because the
    // markers are matched by order. The test wants exactly one blank before the question mark.
    if (condition.contains(QLatin1String("FROM ?"), Qt::CaseInsensitive)) {
        auto s = sql_requerylocalcursor(set_, d, condition, values);
        if (!s) return;
        shipped = *s;
    }
    for (const QString& alias : aliases) {
        Cursor* c = set_.find(alias);
        if (!c || c->kind() != Cursor::Kind::View) continue;
        // A WITH clause has to open the statement, so it comes before the SELECT.
        QString sql = shipped.with() + QStringLiteral("SELECT ") + sql_requery_sqlfieldlist(alias) +
                      QStringLiteral(" FROM ") + d.quote(c->table().name());
        if (!shipped.condition.isEmpty()) sql += QStringLiteral(" WHERE ") + shipped.condition;
        if (!order.isEmpty()) sql += QStringLiteral(" ORDER BY ") + order;
        CompatibilityOff off;
        loadView(
            alias, sql, shipped.values,
            QStringLiteral("Načítám ") + KonvertDbfName(c->table().name()) + QStringLiteral("..."));
    }
}

// Works in two steps: the server's rows go into the result cursor, then into the view. A negative
// count from sql_command means failure; zero rows is a success that leaves the view empty.
bool SqlRequery::loadView(const QString& alias, const QString& sql, const QList<Value>& values,
                          const QString& message) {
    Cursor& view = set_.cursor(alias);
    SqlOptions o;
    o.cursor = kResult;
    o.message = message;
    o.declared = view.table().columns();
    const qint64 n = sql_command(set_, sql, values, o);
    bool ok = n >= 0;
    if (ok) {
        messages().notice(message, NoticeWait::NoWait);
        if (DbError e = sql_requery_reloaddata(alias, kResult)) {
            ok = false;
            messages().info(e.message);
        }
    }
    if (!ok) window_.p_sqlsuccessconnect = false;
    // Closed after a failure as well, so the next load does not meet old rows under the same name.
    set_.close(kResult);
    messages().clearNotice();
    return ok;
}

QString SqlRequery::sql_requery_sqlfieldlist(const QString& alias) {
    Cursor* c = set_.find(alias);
    if (!c || c->kind() != Cursor::Kind::View) return {};
    // Same server choice as in listAction, so the names are quoted in the dialect of the view's
    // own database.
    std::shared_ptr<Store> server = set_.server(databaseKind(c->table().stem()));
    if (!server) return {};
    return ViewDefinition(c->table()).columnList(server->dialect());
}

DbError SqlRequery::sql_requery_reloaddata(const QString& alias, const QString& result) {
    Cursor* view = set_.find(alias);
    if (!view || view->kind() != Cursor::Kind::View)
        return DbError::notFound(QStringLiteral("Pohled není otevřen: ") + alias);
    DbError e;
    if (result.isEmpty()) {
        e = view->clear();
    } else {
        Cursor* rows = set_.find(result);
        if (!rows) return DbError::notFound(QStringLiteral("Kurzor není otevřen: ") + result);
        const Dialect& d = rows->store().dialect();
        // The result cursor is a temporary table of its own store, hence the temp prefix and the
        // quoting by that store's dialect, not the server's.
        auto n = view->reload(rows->store(),
                              QStringLiteral("SELECT * FROM temp.") + d.quote(rows->alias()));
        if (!n) e = n.error();
    }
    // The fetch state belonged to the former rows. It is dropped, and the view moved to its first
    // row, even when the clear or reload reported an error.
    ServerViews(set_).forgetBatches(alias);
    view->first();
    return e;
}

// Collects the document numbers that occur in the journal and makes p_column a lookup among them.
void SqlRequery::sql_cursorzauctovani(const QString& p_alias, PostingMark& p_column) {
    const AppState& st = appState();
    if (!st.g_sqlverze) return;
    if (p_column && !st.g_selactivate && !st.g_feditulozit) return;
    QString journal, archive, message;
    if (st.g_typuc == QLatin1String("J")) {
        journal = QStringLiteral("pendenik");
        message = QStringLiteral("Připravuji zaúčtování dokladů v peněžním deníku...");
    } else if (st.g_typuc == QLatin1String("P")) {
        journal = QStringLiteral("ucdenik");
        archive = QStringLiteral("udarchiv");
        message = QStringLiteral("Připravuji zaúčtování dokladů v účetním deníku...");
    } else {
        // A function that gives an empty mark still counts as a source, unlike nullptr, so later
        // calls return early until a refresh flag is set.
        p_column = [](const QString&) { return QString(); };
        return;
    }
    // Cleared before the steps that can fail: after a failure the column has no source, and the
    // next call tries again.
    p_column = nullptr;
    const TableDef* documents = appSchema().find(p_alias.trimmed());
    std::shared_ptr<Store> server = set_.server();
    if (!documents || !server) return;
    const Dialect& d = server->dialect();
    const QString doklad = d.quote(QStringLiteral("doklad"));
    // The inner join keeps documents with at least one journal row and the grouping leaves one row
    // each: a document with three journal rows appears once.
    auto part = [&](const QString& table) -> QString {
        return QStringLiteral("SELECT a.") + doklad + QStringLiteral(" FROM ") +
               d.quote(documents->name()) + QStringLiteral(" a INNER JOIN ") + d.quote(table) +
               QStringLiteral(" j ON j.") + doklad + QStringLiteral(" = a.") + doklad +
               QStringLiteral(" GROUP BY a.") + doklad;
    };
    QString sql = part(journal);
    // A number found in both journal and archive appears twice, which does not matter because the
    // mark only asks whether it exists.
    if (!archive.isEmpty()) sql += QStringLiteral(" UNION ALL ") + part(archive);
    SqlOptions o;
    o.cursor = kPosted;
    // The tag name must agree with the one given to lookup in the mark function.
    o.index = QStringLiteral("doklad TAG doklad");
    o.message = message;
    if (const ColumnDef* c = documents->findColumn(QStringLiteral("doklad"))) o.declared = {*c};
    if (sql_command(set_, sql, {}, o) < 0) return;
    // The function holds the set, not the cursor, and finds the cursor anew on each call: once
    // that is closed the mark is empty. The set must outlive the function.
    DataSet* set = &set_;
    p_column = [set](const QString& number) {
        Cursor* posted = set->find(kPosted);
        if (!posted) return QString();
        return posted->lookup({Value(rtrimmed(number))}, QStringLiteral("doklad"))
                   ? QStringLiteral("*")
                   : QString();
    };
}

}  // namespace zelvar::knih
