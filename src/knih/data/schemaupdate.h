// Creating and updating files from the declared schema: a new company's file gets every
// company table; an existing file gets its missing tables, columns and indexes (the data update
// after a new version runs this). Nothing is ever dropped or changed in type.
#pragma once

#include <vector>

#include "knih/data/error.h"
#include "knih/data/schema.h"
#include "knih/data/store.h"

namespace zelvar::knih {

// Adds what is missing of `tables` to `store`, in one transaction.
DbError updateSchema(Store& store, const std::vector<const TableDef*>& tables);

// Creates (or updates) Data/<company>/agenda.db with the company tables of appSchema().
DbError createCompany(const QString& company);
// Creates (or updates) Data/qvrsys.db with the system tables of appSchema().
DbError createSystem();

}  // namespace zelvar::knih
