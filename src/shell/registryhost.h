// The shell's view of the window registry: windows open by name through `WindowFactory`, and
// the open base windows are found by name to be brought to the front.
#pragma once

#include "shell/windowhost.h"

namespace zelvar::shell {

class RegistryWindowHost : public WindowHost {
public:
    OpenResult openWindow(const QString& name, const QVariantList& arguments) override;
    bool bringToFront(const QString& name) override;
};

}  // namespace zelvar::shell
