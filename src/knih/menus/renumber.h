// The widget-free work of `puradkovani`: the rows of an open table or view that meet a
// condition get the row numbers `radek` 1 to n in a given order, or, with the keep-numbers
// flag, the numbers they already hold, sorted ascending, handed out again in the new order.
//
//   RenumberRequest r{"pokladna", "radek", Condition::equals("pokladna", Decimal(1))};
//   auto done = renumberRows(set, r, [&](int k, int n) { caption(renumberCaption(k, n)); });
//
// Only `radek` is written: each changed row by its key with its old number in the condition,
// all of them in one transaction, so another workstation's change of any other field of
// those rows survives; a row that already holds its number is not written. A concurrent
// change of `radek` itself is overwritten (the order is the one asked for). The caller's
// other buffered rows stay buffered.
#pragma once

#include <QString>
#include <QStringList>
#include <functional>

#include "knih/conditions/condition.h"
#include "knih/data/error.h"

namespace zelvar::knih {

class DataSet;

inline const QString kRenumberField = QStringLiteral("radek");

struct RenumberRequest {
    QString alias;        // open table or view with a numeric field `radek`
    QString order;        // fields of the wanted order, comma-separated: "dat_vyst,druh,radek"
    Condition condition;  // the rows renumbered; no condition: every row
    bool keepNumbers = false;
};

struct RenumberOutcome {
    int rows = 0;     // rows that meet the condition
    int written = 0;  // rows whose number changed
};

// Called for the k-th of n rows, k = 1 .. n, before the row is numbered.
using RenumberProgress = std::function<void(int k, int n)>;

// The alias keeps its record (or the last row processed when it stood past the end, or where
// it stood when there were no rows). An unknown alias, a table without `radek`, an unknown
// order field or a condition that does not fit the table is the error; nothing is written.
Result<RenumberOutcome> renumberRows(DataSet& set, const RenumberRequest& request,
                                     const RenumberProgress& progress = {});

// The order text as field names: "dat_vyst, druh,radek" -> dat_vyst, druh, radek.
QStringList renumberOrderFields(const QString& order);

// "Čísluji seznam " + k / n × 100 rounded, right-aligned in three characters, + "%".
QString renumberCaption(int k, int n);
// The progress bar's width: the whole part of k / n × (frame width − 6).
int renumberBarWidth(int k, int n, int frameWidth);

}  // namespace zelvar::knih
