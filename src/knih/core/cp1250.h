// Windows-1250 (Central European) text codec for files whose format requires that code page
// (settings XML, bank files, authority exports). Characters that the code page lacks become "?".
#pragma once

#include <QByteArray>
#include <QString>

namespace zelvar::knih {

QByteArray toCp1250(const QString& text);
QString fromCp1250(const QByteArray& bytes);

}  // namespace zelvar::knih
