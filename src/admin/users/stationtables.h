// The workstation table `stanice` of the system file: one row per workstation ever started,
// with the company it has open and the lock it holds.
#pragma once

#include "knih/data/schema.h"

namespace zelvar::admin {

using zelvar::knih::Schema;

// Adds `stanice` to `schema` (the program's: appSchema()).
//   cislo      workstation number, unique; its three digits are the extension of the
//              workstation's settings files
//   jmeno      workstation name (15 characters), by which every action finds its own row
//   firma      company open on the workstation, 0 when the program is not running there
//   zamek      "" none, "P" program lock, "F" lock of the company in `firma`
//   dat_start  last start or change of company; dat_end last regular end (emptied at start)
//   rdp        the program runs in a remote desktop session
void declareStationTables(Schema& schema);

}  // namespace zelvar::admin
