// `kontrcisrady` "Kontrola spojitosti číselných řad": the numbers of one document book issued
// on or after a date, in number order, and a protocol line after every number whose successor
// in the same series (same first three characters) is not its next number.
#pragma once

#include <QString>
#include <QStringList>
#include <functional>

#include "knih/core/date.h"
#include "knih/data/dataset.h"

namespace zelvar::admin {

inline const QString kTextSpojitostOk = QStringLiteral("Kontrola spojitosti proběhla v pořádku");
inline const QString kTextNespojitost = QStringLiteral("Nespojitost číselné řady za dokladem č.");
inline const QString kTextProtokolNadpis =
    QStringLiteral("Protokol kontroly spojitosti číselných řad k ");

// The protocol lines of `numbers` (already in ascending order).
QStringList gapLines(const QStringList& numbers);

// Prints the protocol cursor `c_info` with the heading (the window opens `tisk` with the report
// "Protokol" of the folder "System").
using ProtocolPrinter = std::function<void(knih::DataSet& set, const QString& heading)>;

// "OK": checks the book `alias` (a document table with `doklad` and `dat_vyst`) from `od`;
// prints the protocol or says all is well. False when the book could not be read.
bool kontrcisrady(knih::DataSet& set, const QString& alias, const knih::Date& od,
                  const ProtocolPrinter& print);

}  // namespace zelvar::admin
