// The program's tables: every area declares its tables into the one schema before any file is
// created or updated, and the open company's files are brought up to that schema.
#pragma once

#include "knih/data/error.h"

namespace zelvar::shell {

// Declares the tables of every area built so far into `appSchema()`; safe to call twice.
void declareProgramTables();

// Creates or updates the system file and the open company's file (`gs_firma`) from the schema
// and installs the company's stores that other libraries reach through hooks.
knih::DbError openCompanyData();

}  // namespace zelvar::shell
