// Names of the server databases: the system database is named by the database stem
// `pm_databaze` of the settings file `SQLnastaveni` in Data, the database of company n by the
// stem followed by "_Agenda" and n (stem "zelvar", company 3: "zelvar_Agenda3"). A missing file
// gives an empty stem.
#pragma once

#include <QString>

namespace zelvar::knih {

// The stem from Data/SQLnastaveni, trimmed; empty when the file or the value is missing.
QString sqlDatabaseStem();

// `agenda` empty: the system database; else the database of that company.
QString sql_databasename(const QString& agenda = {});
QString sql_databasename(int agenda);

// The same from a given stem.
QString databaseName(const QString& stem, const QString& agenda);

}  // namespace zelvar::knih
