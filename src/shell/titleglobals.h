// What the title window fixes for the whole run before it shows itself: the version globals
// from its version labels, and SQL mode from the SQL template files in Data/InitSys.
#pragma once

#include <QString>

namespace zelvar::shell {

inline const QString kLblVerze = QStringLiteral("Verze 2024/01");
inline const QString kLblDatum = QStringLiteral("ze dne 17.04.");

// Sets g_cisverze, g_doverze and g_datumverze from the labels, and g_sqlverze with
// g_sqlmindate when Data/InitSys holds a file named Zelvar_SQL with any extension.
void applyTitleGlobals();

}  // namespace zelvar::shell
