// Hands a failure of this library to the global error handler. The handler's headers and the
// data layer's cannot meet in one file (both declare their error kinds), so it lives apart.
#pragma once

#include <QString>

namespace zelvar::knih {

// Raises `message` as a program error of the code unit `program` (number 1098).
void reportToErrorHandler(const QString& message, const QString& program);

}  // namespace zelvar::knih
