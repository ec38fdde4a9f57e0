// Tables of the company register: `firmy` (one row per company) and `zarizeni` (registered
// external devices keyed to a legal subject), both in the system database `qvrsys`.
// The company identification `uzivatel` is a settings file of the company folder, not a table
// (identification.h).
#pragma once

#include "knih/data/schema.h"

namespace zelvar::admin {

// Adds `firmy` and `zarizeni` to `schema` (the program's: knih::appSchema()).
void declareCompanyTables(knih::Schema& schema);

// Accounting types of `firmy.typuc`.
inline const QString kTypucDanova = QStringLiteral("J");    // single-entry tax records
inline const QString kTypucPodvojne = QStringLiteral("P");  // double-entry bookkeeping
inline const QString kTypucZadne = QStringLiteral("N");     // no accounting

// The list's text of an accounting type ("Daňová evid.", "Podvojné úč.", "Žádné").
QString typucText(const QString& typuc);

}  // namespace zelvar::admin
