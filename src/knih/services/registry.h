// Registry values of the program (`ctiregistry`, `pisregistry`) kept in QSettings files: one
// file per hive (the user's and the machine's), keys by their path, compared without regard
// to letter case as the registry compares them. A missing key or value reads as empty text.
#pragma once

#include <QString>

namespace zelvar::knih {

enum class RegistryHive { CurrentUser, LocalMachine };

inline const QString kRegistryProductKey = QStringLiteral("SOFTWARE\\Morvane\\Zelvar");

// The value `name` (empty: the key's default value) of `key` in `hive`; empty when missing.
QString ctiregistry(const QString& name, const QString& key = kRegistryProductKey,
                    RegistryHive hive = RegistryHive::CurrentUser);

// Writes `value` under the current user's key SOFTWARE\Morvane\<branch>, creating it.
// False when the settings file cannot be written.
bool pisregistry(const QString& name, const QString& value,
                 const QString& branch = QStringLiteral("Zelvar"));

// Writes a value anywhere (tests and the program's installer set the machine values).
bool writeRegistry(RegistryHive hive, const QString& key, const QString& name,
                   const QString& value);

}  // namespace zelvar::knih
