// Tables of the automation API: the request table `apimethods` of the system database (one
// row per request: its identifier is the row's `guid`, then `method`, `agenda`, `request` and
// the answer `response`), and, until the address book declares them, the partner tables
// `adresy` and `adrkontakt` with the columns the API reads.
#pragma once

#include "knih/data/schema.h"

namespace zelvar::knih::api {

inline const QString kApiMethodsTable = QStringLiteral("apimethods");

// Adds `apimethods` to `schema`, and `adresy` and `adrkontakt` only when nobody declared them.
void declareApiTables(Schema& schema);

}  // namespace zelvar::knih::api
