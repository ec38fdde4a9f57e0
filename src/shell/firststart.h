// The first start of an installation: when the program folder has no Data folder yet, it is
// built from the templates (InitSys, Init, ...): the system configuration Data/zelvar.cfg and
// the folder of the first company, Data/1, with the company templates. The folder is built
// beside Data and renamed into place, so an interrupted first start leaves no half Data.
#pragma once

#include <QString>

namespace zelvar::shell {

// True when Data was created now. `templates` may be empty or missing: Data and Data/1 are
// then created empty.
bool ensureDataFolder(const QString& programDir, const QString& templates);

}  // namespace zelvar::shell
