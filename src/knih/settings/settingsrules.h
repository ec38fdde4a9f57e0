// Naming rules shared by the settings stores (private to this library).
#pragma once

#include <QString>
#include <QStringList>

#include "knih/settings/controls.h"

namespace zelvar::knih::settingsrules {

// "ChbDatum0" is kept as pm_Datum0: the name from its fourth character on.
inline QString controlVariable(const QString& controlName) {
    return QStringLiteral("pm_") + controlName.mid(3);
}

// A list entry ".p_zpus_dph" is kept as pm_zpus_dph: the name after its first underscore, or
// the bare name when it has none.
inline QString entryProperty(const QString& entry) {
    const qsizetype dot = entry.lastIndexOf(u'.');
    return dot < 0 ? entry : entry.mid(dot + 1);
}
inline QString entryVariable(const QString& entry) {
    const qsizetype underscore = entry.indexOf(u'_');
    return QStringLiteral("pm_") +
           (underscore < 0 ? entryProperty(entry) : entry.mid(underscore + 1));
}

inline QStringList listEntries(const QString& list) {
    QStringList out;
    for (const QString& part : list.split(u','))
        if (!part.trimmed().isEmpty()) out << part.trimmed();
    return out;
}

// Controls of any class that have a value and a data-source property.
inline bool selectableValueControl(const SettingsControl& c) {
    return c.hasValue() && c.hasControlSource();
}

}  // namespace zelvar::knih::settingsrules
