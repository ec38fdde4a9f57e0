// Registers `tisk`, `sstisk` and `sslabel` in the window registry (replacing their stubs). The
// program calls it once at start, with installSystemPrinting().
#pragma once

namespace zelvar::knih::print {

void registerPrintWindows();

}  // namespace zelvar::knih::print
