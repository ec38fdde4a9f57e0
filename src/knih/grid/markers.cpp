/*
 * Writes the selects behind the two marker columns, runs them into work cursors and looks up the
 * keys of list rows there. The MarkerQuery from dokumentyMarker or terminalMarker goes first to
 * buildMarker and then, unchanged, to markOf, which relies on the cursor and key field it names.
 * Table names enter the SQL text after the isTableName check, while the compared values are bound.
 * An empty `sql` means that no select could be made, and buildMarker treats it as a failure.
 */
#include "knih/grid/markers.h"

#include <QRegularExpression>

#include "knih/data/dataset.h"
#include "knih/data/sqlcommand.h"

namespace zelvar::knih {

namespace {

// Only a plain name goes into the statement's text; anything else builds no marker.
bool isTableName(const QString& name) {
    static const QRegularExpression plain(QStringLiteral("^[A-Za-z_][A-Za-z0-9_]*$"));
    return plain.match(name).hasMatch();
}

}  // namespace

// Once the tag is set, the cursor alone tells a built marker from a failed one.
MarkerState markerState(const QString& columnTag, bool cursorOpen) {
    if (columnTag.trimmed().isEmpty()) return MarkerState::NotBuilt;
    return cursorOpen ? MarkerState::Built : MarkerState::Failed;
}

MarkerQuery dokumentyMarker(const QString& table, const QString& recordSource) {
    MarkerQuery q;
    const QString t = table.toLower();
    const bool partners = t == QLatin1String("adresy");
    q.keyField = partners ? QStringLiteral("ico") : QStringLiteral("doklad");
    q.rowField = q.keyField;
    q.cursor = kSelectDokumenty;
    q.index = q.keyField + QStringLiteral(" TAG ") + q.keyField;
    q.mark = QStringLiteral("D");
    q.waitText = kTextDokumentyWait;
    // The query returned here already names its cursor, so buildMarker can still close it.
    if (!isTableName(t) || !isTableName(recordSource)) return q;
    const QString key = t + QLatin1Char('.') + q.keyField;
    // The grouping leaves one row per key, however many files are linked to it.
    q.sql = QStringLiteral("SELECT ") + key + QStringLiteral(" FROM ") + t +
            QStringLiteral(" JOIN dokumenty ON dokumenty.klic = ") + key +
            QStringLiteral(" WHERE dokumenty.tabulka = ? GROUP BY ") + key;
    q.values = {t};
    // The subquery is tied to the row of the record source, not to `t`: for "c_fakvyst" it
    // compares dokumenty.klic with c_fakvyst.doklad.
    q.orderExpression =
        QStringLiteral(
            "(CASE WHEN EXISTS (SELECT 1 FROM dokumenty WHERE dokumenty.tabulka = ? "
            "AND dokumenty.klic = ") +
        recordSource + QLatin1Char('.') + q.keyField + QStringLiteral(") THEN 'D' ELSE '' END)");
    q.orderValues = {t};
    return q;
}

MarkerQuery terminalMarker(const QString& table, const QString& recordSource, bool localMode) {
    MarkerQuery q;
    const QString t = table.toLower();
    q.keyField = QStringLiteral("doklad_guid");
    q.rowField = QStringLiteral("guid");
    q.cursor = kSelectExterniTerminal;
    q.index = q.keyField + QStringLiteral(" TAG ") + q.keyField;
    q.mark = QStringLiteral("H");
    q.waitText = kTextTerminalWait;
    if (!isTableName(t) || !isTableName(recordSource)) return q;
    q.sql = QStringLiteral("SELECT esdoklady.doklad_guid FROM ") + t +
            QStringLiteral(" JOIN esdoklady ON ") + t +
            QStringLiteral(".guid = esdoklady.doklad_guid WHERE esdoklady.status = ?");
    q.values = {QStringLiteral("H")};
    if (localMode) {
        // Without this condition an empty guid would join an `esdoklady` row whose doklad_guid is
        // empty too.
        q.sql += QStringLiteral(" AND ") + t + QStringLiteral(".guid <> ''");
    }
    q.orderExpression = QStringLiteral(
                            "(CASE WHEN EXISTS (SELECT 1 FROM esdoklady WHERE esdoklady.status = ? "
                            "AND esdoklady.doklad_guid = ") +
                        recordSource + QStringLiteral(".guid) THEN 'H' ELSE '' END)");
    q.orderValues = {QStringLiteral("H")};
    return q;
}

bool buildMarker(DataSet& set, const MarkerQuery& query) {
    // Starting at -1 sends a query without SQL down the same path as a failed select. A select
    // that finds 0 rows still counts as built.
    qint64 n = -1;
    if (!query.sql.isEmpty())
        n = sql_command(set, query.sql, query.values,
                        {.cursor = query.cursor, .index = query.index, .message = query.waitText});
    if (n < 0) {
        set.close(query.cursor);
        return false;
    }
    return true;
}

QString markOf(const DataSet& set, const MarkerQuery& query, const Value& key) {
    const Cursor* c = set.find(query.cursor);
    // A closed cursor or an empty key gives no mark, and the look-up is not reached.
    if (!c || textOf(key).isEmpty()) return {};
    return c->lookup({key}, query.keyField) ? query.mark : QString();
}

}  // namespace zelvar::knih
