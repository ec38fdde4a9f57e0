// The protocol of a long operation: the work cursor `c_info` with the text field `text`, filled
// line by line through `info` and printed at the end with the report `Protokol` of the folder
// `System`.
#pragma once

#include <QString>

#include "knih/data/dataset.h"

namespace zelvar::knih {

inline const QString kInfoCursor = QStringLiteral("c_info");

// Creates (or empties) `c_info` in `set` with `text` of `width` characters (0: a memo) and,
// with `withDoklad`, a ten-character `doklad`.
DbError createInfo(DataSet& set, int width = 120, bool withDoklad = false);
// Appends one row with `line` (and `doklad`) to `c_info`, creating it when it is not open.
DbError info(DataSet& set, const QString& line, const QString& doklad = {});

}  // namespace zelvar::knih
