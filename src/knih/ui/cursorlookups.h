// The data-layer look-ups of `identifikacepobocka`: a branch row of `pobocky` by the upper-cased
// branch code in its index `uppobocka`, a seller row of `skljmena` by name in its index `jmeno`.
// Each leaves the cursor on the row it was on.
#pragma once

#include <optional>

#include "knih/data/cursor.h"
#include "knih/ui/logic/baseops.h"

namespace zelvar::knih {

std::optional<BranchContacts> pobockaContacts(Cursor& pobocky, const QString& upperCode);
std::optional<SellerContacts> skljmenaContacts(Cursor& skljmena, const QString& name);

}  // namespace zelvar::knih
