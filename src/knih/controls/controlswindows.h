// Registers the shared dialogs of this library in the window registry under their names:
// `kalendar`, `input`, `inputrok`, `zoommemo`, `datumsestavy` and `ssmemo`. The program calls
// it once at start; until then the registry opens their stubs.
#pragma once

namespace zelvar::knih {

void registerControlsWindows();

}  // namespace zelvar::knih
