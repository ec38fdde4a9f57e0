// The installation's configuration file Data/zelvar.cfg: lines KEY=value or KEY;v1;v2;...
// compared in upper case, with ";" or "*" starting a comment in a value.
#pragma once

#include <QString>

namespace zelvar::knih {

// The value of `key` (upper case), its index-th positional value for a KEY;v1;v2 line, or
// `defaultValue` when the file or the key is missing. For USERNAME_AGENDA_<user> keys without
// a line of their own the default becomes USERNAME_AGENDA_DEFAULT's value, or "NONE" when
// lines for other users exist.
QString uzivatelconfig(const QString& key, int index = 1, const QString& defaultValue = {});

}  // namespace zelvar::knih
