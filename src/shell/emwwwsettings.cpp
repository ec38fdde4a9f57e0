/*
 * Reads the settings file afresh on every call, so a changed address takes effect without a
 * restart.
 */
#include "shell/emwwwsettings.h"

#include <QDir>

#include "knih/core/appstate.h"
#include "knih/settings/variables.h"
#include "knih/settings/windowsettings.h"

namespace zelvar::shell {

std::optional<QString> emwwwSetting(const QString& variable) {
    const QString path = QDir(knih::appState().dataDir())
                             .filePath(QStringLiteral("pm_emwww.") + knih::kVariableFileExtension);
    knih::VariableSet set;
    if (set.read(path) != knih::ReadResult::Read) return std::nullopt;
    const knih::Variable* v = set.find(variable);
    // An array is turned away before std::get, which would throw if the variable did not hold a
    // single value.
    if (!v || knih::isArray(*v)) return std::nullopt;
    const knih::Value& value = std::get<knih::Value>(*v);
    if (knih::typeOf(value) != knih::ValueType::Text) return std::nullopt;
    return knih::textOf(value);
}

}  // namespace zelvar::shell
