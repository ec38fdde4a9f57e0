#include "shell/titleglobals.h"

#include <QDate>
#include <QDir>

#include "knih/core/appstate.h"

namespace zelvar::shell {

void applyTitleGlobals() {
    knih::AppState& s = knih::appState();
    const QString verze = QString(kLblVerze).remove(QStringLiteral("Verze")).trimmed();
    s.g_cisverze = verze;
    s.g_doverze = verze;
    // Day and month of the date label, year of the version: 17.04.2024.
    s.g_datumverze =
        QDate::fromString(kLblDatum.right(6) + verze.left(verze.indexOf(QLatin1Char('/'))),
                          QStringLiteral("dd.MM.yyyy"));

    const QDir initSys(QDir(s.dataDir()).filePath(QStringLiteral("InitSys")));
    const QStringList sql = initSys.entryList(
        {QStringLiteral("Zelvar_SQL"), QStringLiteral("Zelvar_SQL.*")}, QDir::Files);
    if (!sql.isEmpty()) {
        s.g_sqlverze = true;
        s.g_sqlmindate = QDate(1900, 1, 1);
    }
}

}  // namespace zelvar::shell
