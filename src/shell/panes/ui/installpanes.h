// The one call that gives the main window its help pane (the browser's pages, the information
// page, the pane's modes after every desktop build), the API settings `p_api` at every company
// opening, and registers the windows `qvprehled` (the overview page into the pane),
// `zelvarpar`, `qvoapl` and `qvaktuality`. Call it after installDesktop, before start().
#pragma once

#include <QVariantMap>

#include "knih/ui/fbase.h"
#include "shell/panes/apidefinice.h"
#include "shell/panes/ui/helppanewidget.h"

namespace zelvar::shell {
class ZelvarWindow;
}

namespace zelvar::shell::panes {

HelpPaneController* installPanes(ZelvarWindow& window);

// Registers the windows of this library in the window registry.
void registerPanesWindows();

// `p_api` as the main window's property: the blocks and their plain settings, no credential
// (those stay in currentApi()).
QVariantMap apiMap(const ApiSettings& api);

// The overview `qvprehled(p_zelvar, p_nomessage, p_mode)`: builds the page, points the help pane
// at it and declines to open. In the XML mode the document goes to the property
// `p_zelvarickyprehledxml` of the object passed first.
class QvprehledWindow : public knih::FBase {
    Q_OBJECT
public:
    explicit QvprehledWindow(QWidget* parent = nullptr);

protected:
    bool init(const knih::WindowRequest& request) override;
};

}  // namespace zelvar::shell::panes
