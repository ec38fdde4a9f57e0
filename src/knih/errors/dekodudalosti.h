// The user text of a failed save or lock, for windows that report data errors themselves
// (the application object's `dekod_udalosti`). The record and the buffer stay as they are; the
// caller decides what follows.
#pragma once

#include <QString>

namespace zelvar::knih {

// errnum: the engine's error number; message: the error text, may be empty; alias: the current
// alias, named by the file-in-use notice.
void dekod_udalosti(int errnum, const QString& message = {}, const QString& alias = {});

}  // namespace zelvar::knih
