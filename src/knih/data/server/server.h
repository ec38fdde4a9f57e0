// Server mode ("SQL mode") of the data layer: the stores over ODBC (Qt's QODBC driver) to
// SQL Server or PostgreSQL with their dialects, the database names of the system and of each
// company, the views generated from the schema with their parameter restrictions and
// progressive fetching, and `sql_seek` of a view.
#pragma once

#include "knih/data/server/databasename.h"
#include "knih/data/server/odbcstore.h"
#include "knih/data/server/postgresdialect.h"
#include "knih/data/server/serverview.h"
#include "knih/data/server/tsqldialect.h"
#include "knih/data/server/viewparams.h"
