// The window registry as the tree, the tiles, the toolbar and the quit protocol reach it: open
// windows are the framework's base windows; the invoice and order lists are told apart by
// their book (`p_source`, or the book they were opened with while they are still stubs).
#pragma once

#include "shell/desktop/desktopcontext.h"

namespace zelvar::knih {
class FBase;
}

namespace zelvar::shell::desktop {

class RegistryDesktopWindows : public DesktopWindows {
public:
    bool isOpen(const QString& name) const override;
    bool bringToFront(const QString& name) override;
    bool bringListToFront(const QString& name, const QString& source) override;
    knih::WindowResult open(const QString& name, const knih::WindowArgs& args) override;

    // The book of an open invoice or order list in lower case ("fakvyst", "objprij").
    static QString listSource(const knih::FBase& window);
};

}  // namespace zelvar::shell::desktop
