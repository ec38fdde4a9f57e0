// The view requery of SQL mode: `sql_requery` re-fills views of a window's set of open tables
// with all rows, with the rows view parameters admit, with the result of a condition (which
// may use the window's local cursors through sub-queries, see localcursor.h), with the rows
// whose key is in a locally computed list, or with nothing; it also applies or drops the saved
// SQL filter of an agenda (sqlfiltrlogic.h). `sql_cursorzauctovani` gives a document list's
// posting mark. In local mode both return at once.
//
//   SqlViewWindow props{"skldoklady"};
//   SqlRequery rq(set, props);
//   props.p_sqlsuccessconnect = true;
//   rq.sql_requery("sklpohyb", "SET_SELECT",
//                  "symbol IN (SELECT doklad FROM ?c_vyber) AND sklad = ?", "symbol", {sklad});
//   if (!props.p_sqlsuccessconnect) ...
//
// Every value is bound: the list of the SET_<expr>_IN action travels as one parameter per
// value, a sub-query's local rows as one XML parameter.
#pragma once

#include <QList>
#include <QString>
#include <QStringList>
#include <functional>

#include "knih/core/value.h"
#include "knih/data/dataset.h"
#include "knih/data/server/viewparams.h"

namespace zelvar::knih {

// The two lines shown when a view could not be fetched again.
inline const QString kTextViewRequeryFailed = QStringLiteral(
    "Nepodařilo se provést aktualizaci vzdáleného pohledu dat z SQL serveru.\n"
    "Ukončete bez uložení rozpracované formuláře a znovu je otevřete ze základní plochy "
    "programu, aby došlo k novému načtení dat.");
void showViewRequeryFailed();

// The properties of the window the requery works for (the window keeps them).
struct SqlViewWindow {
    QString name;  // the window's name: the agenda of a filter action without one
    // False after a failed reload; while it is false a failed re-run shows no message. Callers
    // set it true before a series of reloads and test it afterwards.
    bool p_sqlsuccessconnect = true;
    // Aliases whose views this window keeps restricted by a parameter action.
    QStringList p_sqlnorequerylist = {QString()};
    QString p_sqlfiltrmem = {};       // the agenda of the SQL filter last applied
    Value p_sqlfiltrrelaceklic = {};  // the relation key given with it
};

// What an action does.
enum class RequeryKind {
    SetFilter,    // "SET_FILTER"
    ResetFilter,  // "RESET_FILTER"
    List,         // "SET_" + expression + "_IN"
    Select,       // "SET_SELECT"
    Empty,        // "SET_EMPTY"
    Parameters,   // any other action: re-run the views with view parameters
};
struct RequeryAction {
    RequeryKind kind = RequeryKind::Parameters;
    QString text;                  // the action in capitals
    QString expression;            // List: the text between "SET_" and "_IN"
    bool fetchAll = false;         // "FETCH_SIZE_FULL"
    bool keepsRestricted = false;  // begins with "SET_": the alias joins p_sqlnorequerylist
};
RequeryAction requeryAction(const QString& p_akce);
// The view parameters of a parameter action (a fresh set, the action's pairs on).
ViewParameters requeryParameters(const QString& p_akce, const Value& key1, const Value& key2);

// The posting mark a document list's column shows for a document number ("*" or "");
// no function: the column has no source.
using PostingMark = std::function<QString(const QString& doklad)>;

class SqlRequery {
public:
    // Lists of more values than this travel as one XML parameter (servers limit the number
    // of parameters of a statement).
    static constexpr int kMaxListParameters = 1000;

    SqlRequery(DataSet& set, SqlViewWindow& window) : set_(set), window_(window) {}

    // `values` bind the markers of a SET_SELECT condition (those inside its sub-queries go to
    // their local run) or of the local SELECT of a list action.
    void sql_requery(const QString& p_aliaslist, const QString& p_akce = {},
                     const Value& p_keyparameter1 = {}, const Value& p_keyparameter2 = {},
                     const QList<Value>& values = {});

    // The view's column list for the server: `id`, `guid` and every column, quoted, in the
    // view's order; empty when the alias is not an open view or there is no server.
    QString sql_requery_sqlfieldlist(const QString& alias);
    // Replaces the view's rows by those of the result cursor `result` (empty: empties the
    // view). Buffered changes are dropped; the rows arrive as saved, later edits of them are
    // written back by `guid`.
    DbError sql_requery_reloaddata(const QString& alias, const QString& result = {});

    // Sets the posting mark of a document list over `p_alias` (pokladna, banka, interni,
    // skldokla ...) from the journal rows, when the column has no source yet or a refresh
    // flag (g_selactivate, g_feditulozit) is set. SQL mode only.
    void sql_cursorzauctovani(const QString& p_alias, PostingMark& p_column);

private:
    void listAction(const RequeryAction& action, const QStringList& aliases, const QString& select,
                    const QList<Value>& values);
    void selectAction(const QStringList& aliases, const QString& condition, const QString& order,
                      const QList<Value>& values);
    void parameterAction(const RequeryAction& action, const QString& p_aliaslist,
                         const ViewParameters& params);
    // Runs a select of the view into c_SQLList and re-fills the view from it.
    bool loadView(const QString& alias, const QString& sql, const QList<Value>& values,
                  const QString& message);
    void noteRestricted(const QString& alias);

    DataSet& set_;
    SqlViewWindow& window_;
};

}  // namespace zelvar::knih
