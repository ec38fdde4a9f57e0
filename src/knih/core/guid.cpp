#include "knih/core/guid.h"

#include <QUuid>

namespace zelvar::knih {

QString generateGuid() {
    // A random (version 4) UUID from the system's random source.
    const QUuid id = QUuid::createUuid();
    if (id.isNull()) return QString();
    return id.toString(QUuid::WithoutBraces).toUpper();
}

// The 8-4-4-4-12 pattern of hexadecimal digits; either letter case is a valid key.
bool isGuidText(const QString& text) {
    if (text.size() != 36) return false;
    for (int i = 0; i < 36; ++i) {
        const QChar c = text[i];
        if (i == 8 || i == 13 || i == 18 || i == 23) {
            if (c != QLatin1Char('-')) return false;
        } else if (!((c >= QLatin1Char('0') && c <= QLatin1Char('9')) ||
                     (c >= QLatin1Char('A') && c <= QLatin1Char('F')) ||
                     (c >= QLatin1Char('a') && c <= QLatin1Char('f')))) {
            return false;
        }
    }
    return true;
}

}  // namespace zelvar::knih
