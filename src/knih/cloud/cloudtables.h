// Tables of the cloud links: `importdok` (downloaded documents, company file) and, unless the
// code-list area declares it first, the least of `dokumenty` (files linked to records).
#pragma once

#include "knih/data/schema.h"

namespace zelvar::knih {

inline const QString kTableImportDok = QStringLiteral("importdok");
inline const QString kTableDokumenty = QStringLiteral("dokumenty");

void declareCloudTables(Schema& schema);

}  // namespace zelvar::knih
