#include "knih/services/registry.h"

#include <QSettings>

namespace zelvar::knih {

namespace {

QSettings::Scope scopeOf(RegistryHive hive) {
    return hive == RegistryHive::LocalMachine ? QSettings::SystemScope : QSettings::UserScope;
}

// The settings key of a registry value: the key path with "/" between its parts, lower case;
// the default value is "Default", as Qt names it on Windows.
QString settingsKey(const QString& key, const QString& name) {
    QStringList parts;
    for (const QString& p : key.split(QLatin1Char('\\'), Qt::SkipEmptyParts))
        parts << p.trimmed().toLower();
    parts << (name.isEmpty() ? QStringLiteral("default") : name.toLower());
    // A slash inside a name would open another group.
    for (QString& p : parts) p.replace(QLatin1Char('/'), QLatin1Char('\\'));
    return parts.join(QLatin1Char('/'));
}

}  // namespace

QString ctiregistry(const QString& name, const QString& key, RegistryHive hive) {
    QSettings s(QSettings::IniFormat, scopeOf(hive), QStringLiteral("Morvane"),
                QStringLiteral("registry"));
    s.setFallbacksEnabled(false);  // the user's hive never answers with the machine's value
    const QVariant v = s.value(settingsKey(key.isEmpty() ? kRegistryProductKey : key, name));
    return v.isValid() ? v.toString() : QString();
}

bool writeRegistry(RegistryHive hive, const QString& key, const QString& name,
                   const QString& value) {
    QSettings s(QSettings::IniFormat, scopeOf(hive), QStringLiteral("Morvane"),
                QStringLiteral("registry"));
    s.setValue(settingsKey(key, name), value);
    s.sync();
    return s.status() == QSettings::NoError;
}

bool pisregistry(const QString& name, const QString& value, const QString& branch) {
    const QString b = branch.trimmed().isEmpty() ? QStringLiteral("Zelvar") : branch.trimmed();
    return writeRegistry(RegistryHive::CurrentUser, QStringLiteral("SOFTWARE\\Morvane\\") + b, name,
                         value);
}

}  // namespace zelvar::knih
