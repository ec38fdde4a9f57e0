// Czech display names of tables for progress notices.
#pragma once

#include <QString>

namespace zelvar::knih {

// The display name of a table or file name ("C:\DATA\1\FAKVYST.DBF" gives "vystavené
// faktury"): path and extension are ignored and the stem is looked up in lower case; a table
// without a display name gives its stem in lower case.
QString KonvertDbfName(const QString& table);

}  // namespace zelvar::knih
