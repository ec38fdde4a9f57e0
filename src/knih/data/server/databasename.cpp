/*
 * Builds server database names from a stem that is read from the settings file again on each call,
 * adding a company suffix when one is given.
 */
#include "knih/data/server/databasename.h"

#include "knih/settings/variables.h"
#include "knih/settings/windowsettings.h"

namespace zelvar::knih {

QString sqlDatabaseStem() {
    // The settings file the SQL setup window writes with savevariables into Data.
    const WindowSettings settings(QStringLiteral("SQLnastaveni"), nullptr, nullptr);
    const QString path = settings.memstanice(QStringLiteral("SQLnastaveni"), kVariableFileExtension,
                                             QStringLiteral("Data"));
    VariableSet vars;
    if (vars.read(path) != ReadResult::Read) return {};
    const Variable* v = vars.find(QStringLiteral("pm_databaze"));
    // An array has no single text, and std::get<Value> would throw on it, so it is treated like a
    // missing variable.
    if (!v || isArray(*v)) return {};
    return textOf(std::get<Value>(*v)).trimmed();
}

QString databaseName(const QString& stem, const QString& agenda) {
    const QString s = stem.trimmed();
    const QString a = agenda.trimmed();
    // No suffix is added for a blank company, which leaves the system database's name.
    if (a.isEmpty()) return s;
    return s + QStringLiteral("_Agenda") + a;
}

QString sql_databasename(const QString& agenda) { return databaseName(sqlDatabaseStem(), agenda); }

QString sql_databasename(int agenda) { return sql_databasename(QString::number(agenda)); }

}  // namespace zelvar::knih
