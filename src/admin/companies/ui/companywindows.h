// Registers the windows of the company register in the window registry: `firmy`, `firmye`,
// `firmyf`, `firmypristup`, `firmyaktualizace`, `uzivatel`, `param_global`, `kontrcisrady`.
#pragma once

namespace zelvar::knih {
class WindowFactory;
}

namespace zelvar::admin {

void registerCompanyWindows(knih::WindowFactory& factory);

}  // namespace zelvar::admin
