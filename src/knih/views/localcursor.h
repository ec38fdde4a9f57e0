// Sub-queries over local cursors in a condition for the server, and the local lists they
// stand for. A condition such as
//
//   symbol IN (SELECT doklad FROM ?c_skldokla WHERE druh = ?)
//
// names a cursor of the window (`?c_skldokla`). The sub-query runs on the local engine; its
// values travel to the server as one bound XML parameter, which the statement turns into a
// list of distinct values (a common table expression `zv_sub1 (fv)` before the SELECT), and
// the sub-query becomes `SELECT fv FROM zv_sub1`. The local rows never become SQL text.
//
// Markers `?` of the condition bind values in order: those inside a sub-query go to its local
// run, the others to the server.
#pragma once

#include <QList>
#include <QString>
#include <QStringList>
#include <optional>
#include <vector>

#include "knih/core/value.h"
#include "knih/data/dataset.h"
#include "knih/data/schema.h"

namespace zelvar::knih {

class Dialect;

// Texts of the condition parse.
inline const QString kTextConstantOpen = QStringLiteral("Textová konstanta není ukončena");
inline const QString kTextParseFailed = QStringLiteral("Chyba rozkladu podmínky SQL dotazu: ");

// One sub-query: positions of its "(", of its " from ?" and of its ")".
struct Subquery {
    int open = 0;
    int from = 0;
    int close = 0;
};

struct ConditionParse {
    QString error;  // empty when the condition parsed
    // The outermost sub-queries, in the order they appear (a sub-query inside another one is
    // part of that one's local run).
    std::vector<Subquery> subqueries;
    // Positions of the value markers, and of the `?` before the cursor names.
    std::vector<int> markers;
    std::vector<int> cursors;
    bool ok() const { return error.isEmpty(); }
};

// The condition with every string constant ("...", '...', [...]) replaced by as many
// underscores; nullopt with `error` for a constant that does not end.
std::optional<QString> maskConstants(const QString& condition, QString* error);
// Finds the sub-queries (every " from ?" in any case, outside string constants) and markers.
ConditionParse parseSubqueries(const QString& condition);

// The first column of a local select: its declaration and its values, one per row.
struct LocalList {
    ColumnDef column;  // named like the column (lower case); typed by what it comes from
    QList<Value> values;
};
// Runs `select` on the local engine (the set's work store: its temporary cursors and views).
Result<LocalList> localList(DataSet& set, const QString& select, const QList<Value>& values = {});
// The list as XML: <root><r><doklad>FV1</doklad></r>...</root>, one element r per row with the
// column's element inside; a value as the server stores it (an empty date as its empty date).
QString localListXml(const LocalList& list);

// The declaration of one shipped list for the server: `name (fv) AS (...)`, the distinct
// values of the bound XML parameter read as the column's type (Czech collation for text).
QString sql_requerylocalcursoraddheader(const Dialect& server, const QString& name,
                                        const ColumnDef& column);

// A condition whose sub-queries were shipped.
struct ShippedCondition {
    QStringList declarations;  // before the statement: "WITH " + declarations joined by ", "
    QString condition;         // each sub-query replaced by a select from its list
    QList<Value> values;       // the statement's values in marker order: the XML lists first
    // "WITH a, b " or "" when nothing was shipped.
    QString with() const;
};

// sql_requerylocalcursor: ships the sub-queries of `condition` for `server`. A condition that
// does not parse shows "Chyba rozkladu podmínky SQL dotazu: " with the error and the condition;
// a sub-query that cannot run locally goes to the global error handler ("Nepodařilo se vytvořit
// seznam hodnot poddotazu '...'"). Both give nullopt, and nothing is sent.
std::optional<ShippedCondition> sql_requerylocalcursor(DataSet& set, const Dialect& server,
                                                       const QString& condition,
                                                       const QList<Value>& values = {});

}  // namespace zelvar::knih
