// The main window's services from the areas that provide them: the company register, the
// workstation registry and its gate, the login, the company update, and the company list's
// calls back into the main window (the switch). The program calls it once, before start().
#pragma once

namespace zelvar::shell {

class ZelvarWindow;

void installZelvarServices(ZelvarWindow& window);

}  // namespace zelvar::shell
