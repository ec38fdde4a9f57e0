// Record keys and instance marks: a new GUID as 36 upper-case hexadecimal characters in groups
// 8-4-4-4-12, without braces; an empty text when none could be made.
#pragma once

#include <QString>

namespace zelvar::knih {

QString generateGuid();
bool isGuidText(const QString& text);

}  // namespace zelvar::knih
