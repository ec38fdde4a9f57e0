// The two marker columns a list's grid may carry: "D" (`ColumnDokument`) for rows that have
// files linked in `dokumenty`, and "H" (`ColumnExterniTerminal`) for documents that came from
// an external terminal (`esdoklady` batches with status "H"). Each is built by one select into
// a work cursor of the list's set, indexed on its key; a row shows its mark when its key is
// found there by a look-up that does not move the cursor.
//
// A marker column has three states while its window is open: not built (its tag empty), built
// (tag "SELECT", cursor open; refreshed on every call) and failed (tag "SELECT", cursor
// closed; never tried again).
#pragma once

#include <QList>
#include <QString>

#include "knih/core/value.h"

namespace zelvar::knih {

class DataSet;

inline const QString kColumnDokument = QStringLiteral("ColumnDokument");
inline const QString kColumnExterniTerminal = QStringLiteral("ColumnExterniTerminal");
inline const QString kSelectDokumenty = QStringLiteral("c_SelectDokumenty");
inline const QString kSelectExterniTerminal = QStringLiteral("c_SelectExterniTerminal");
// The tag of a marker column once it was built.
inline const QString kMarkerTag = QStringLiteral("SELECT");
// The action of `cursorexterniterminal` that first synchronises the dispatch states.
inline const QString kCloudSynchronizace = QStringLiteral("CLOUD_SYNCHRONIZACE");

inline const QString kTextDokumentyWait =
    QStringLiteral("Připravuji seznam svázaných dokumentů...");
inline const QString kTextTerminalWait =
    QStringLiteral("Připravuji seznam dokladů z externího terminálu...");
inline const QString kTextSynchronizaceFailed =
    QStringLiteral("Synchronizace stavu dokladů se nezdařila.");
inline const QString kTitleSynchronizaceFailed = QStringLiteral("Upozornění");
// The tooltip the stock-documents list gives its "H" column.
inline const QString kTextTerminalTooltip =
    QStringLiteral("Dvojklik myši aktualizuje stav expedice");

enum class MarkerState { NotBuilt, Built, Failed };
MarkerState markerState(const QString& columnTag, bool cursorOpen);

// The select of one marker and how a row is matched against its result.
struct MarkerQuery {
    QString sql;          // empty when the table's name cannot be a table
    QList<Value> values;  // bound
    QString cursor;       // the work cursor
    QString index;        // its index clause
    QString keyField;     // the work cursor's key field (also its tag)
    QString rowField;     // the field of the list row looked up
    QString mark;         // "D" or "H"
    QString waitText;
    // The column's expression over `recordSource` for sorting by the marker.
    QString orderExpression;
    QList<Value> orderValues;
};

// "D": the partner list (`adresy`) marks by `ico`, every other list by `doklad`, joined to
// `dokumenty.klic` with `dokumenty.tabulka` the table's name in lower case.
MarkerQuery dokumentyMarker(const QString& table, const QString& recordSource);
// "H": rows whose `guid` is the `doklad_guid` of an `esdoklady` batch with status "H"; with
// local tables a row without a guid never matches.
MarkerQuery terminalMarker(const QString& table, const QString& recordSource, bool localMode);

// Runs the marker's select into its cursor; on failure the cursor is closed. True when built.
bool buildMarker(DataSet& set, const MarkerQuery& query);
// The row's mark: `query.mark` when `key` is in the open cursor, else "".
QString markOf(const DataSet& set, const MarkerQuery& query, const Value& key);

}  // namespace zelvar::knih
