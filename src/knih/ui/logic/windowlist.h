// The list of open windows `g_screenforms` / `g_screenformcount` as the window set-up keeps it,
// the trace lines windows append to the main window's trace, the decision of `formscontrol`
// and the view a closing list hands to the window beneath it in SQL mode.
#pragma once

#include <QDateTime>
#include <QString>
#include <QStringList>
#include <optional>
#include <vector>

#include "knih/core/appstate.h"
#include "knih/core/decimal.h"

namespace zelvar::knih {

// Appends the window's name as the last entry and counts it.
void screenformsAdd(AppState& state, const QString& name);
// Removes the last entry holding the name (the entries behind it move up) and counts it off;
// at count 0 the list keeps its one empty element. False when no entry holds the name.
bool screenformsRemove(AppState& state, const QString& name);

// "hh:mm:ss name.suffix" ended by CR LF.
QString traceLine(const QDateTime& time, const QString& windowName, const QString& suffix);

// What a closing window knows of its current record for the trace.
struct DestroyTraceInfo {
    std::optional<qint64> recno;   // "/n:"
    std::optional<Decimal> radek;  // "/r:" numeric `radek` in reach
    std::optional<QString> klic;   // "/k:" text `klic` in reach, trimmed
};

// "hh:mm:ss name.Destroy/n:5/r:3/k:ABC" ended by CR LF; parts not available are left out.
QString destroyTraceLine(const QDateTime& time, const QString& windowName,
                         const DestroyTraceInfo& info);

// Appends a line to the main window's trace when the trace is active.
void appendTrace(AppState& state, const QString& line);

// `formscontrol`: true when the listed windows must be activated again in list order, so that
// the modal window (the last listed) ends on top: the list has an entry, the frontmost window
// is not its last one, and the window directly behind the frontmost is modal.
bool formscontrolNeedsReorder(const AppState& state, const QString& frontmostName,
                              bool behindFrontmostIsModal);

// Lists whose closing never refreshes the window beneath (they refresh their views themselves).
bool closeRequeryExempt(const QString& windowName);

// The view alias a closing list hands to the window beneath it: its record source without a
// leading "c_" ("pdpocatv" hands on "pdnazpoc"); empty when the window is exempt or any window
// on screen keeps the alias in its `p_sqlnorequerylist` (any letter case).
QString closeRequeryAlias(const QString& windowName, const QString& recordSource,
                          const std::vector<QStringList>& noRequeryLists);

}  // namespace zelvar::knih
