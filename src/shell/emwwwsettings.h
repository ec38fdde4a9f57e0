// The maker's and distributor's addresses kept in the settings file Data/pm_emwww.
#pragma once

#include <QString>
#include <optional>

namespace zelvar::shell {

// The text value of `variable` in Data/pm_emwww; nullopt when the file or the value is
// missing or not a text.
std::optional<QString> emwwwSetting(const QString& variable);

}  // namespace zelvar::shell
