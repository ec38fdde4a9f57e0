// The main window's navigation tree, tile desktop, toolbar and quit protocol put together:
// `installDesktop` places the tree into the window's tree host, the desktop into its desktop
// host, docks the toolbar, makes Alt+F4, Esc in the tree and the window's close box run the
// quit protocol, and builds the tree and desktop of the open company. The main window calls
// `companyOpened` after every company opening and reads `plocha().p_plocha` for its settings.
#pragma once

#include <QColor>
#include <QObject>
#include <QPointer>
#include <functional>
#include <memory>

#include "shell/desktop/plocha.h"
#include "shell/desktop/quitprotocol.h"
#include "shell/desktop/registrywindows.h"
#include "shell/desktop/strom.h"
#include "shell/desktop/tiles.h"
#include "shell/desktop/toolbar.h"

class QMainWindow;
class QWidget;

namespace zelvar::shell::desktop {

class PlochaWidget;
class Qvrtoolapp;
class StromWidget;
class ContBase;

class DesktopShell : public QObject {
    Q_OBJECT
public:
    DesktopShell(QMainWindow& window, QWidget* treeHost, QWidget* desktopHost);
    ~DesktopShell() override;

    // Main window properties the tree, tiles and quit protocol read.
    QString p_ostrevpath;
    QString p_pkkbpath;
    QString p_dravuneparametry = QStringLiteral("VYPNUTO");

    // After a company opening: the tree anew, the toolbar's company buttons, the desktop
    // rebuilt.
    void companyOpened();

    void defstrom(const QString& mode, const QString& key = {});
    void defplocha(const QString& mode = {});
    void oblibene(const QString& tileName);
    // `defibarvy`: the toolbar and its buttons take the window colour; the tree and desktop
    // frames too unless it is the designed colour; `defibarvymenu` paints the menu bar.
    void defibarvy(const QColor& windowColour, const QColor& designedColour);
    void defibarvymenu(const QColor& windowColour);

    Strom& strom() { return strom_; }
    Plocha& plocha() { return plocha_; }
    QuitProtocol& quit() { return quit_; }
    StromWidget* tree() const { return tree_; }
    PlochaWidget* desktop() const { return desktop_; }
    Qvrtoolapp* toolbar() const { return toolbar_; }

    // The help pane shows a desktop's help page (set by the help pane).
    std::function<void(const QString& page)> onHelpPage;
    // After every build of the desktop (the main window keeps p_plocha for its settings).
    std::function<void()> onDesktopBuilt;
    // The cloud data core's mode; unset: p_dravuneparametry.
    std::function<QString()> dravuneSource;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    class QtQuitHost;
    void tileClicked(ContBase* tile, bool picture);

    QPointer<QMainWindow> window_;
    RegistryDesktopWindows windows_;
    FileOblibeneStore oblibeneStore_;
    DesktopHooks hooks_;
    std::unique_ptr<QtQuitHost> quitHost_;
    PlochaWidget* desktop_;
    Plocha plocha_;
    Strom strom_;
    TileClick tileClick_;
    ToolbarActions toolbarActions_;
    QuitProtocol quit_;
    StromWidget* tree_;
    Qvrtoolapp* toolbar_;
    bool built_ = false;
};

// Wires the desktop parts into a main window with the two hosts (owned by the window) and
// builds the open company's tree and desktop; `installDesktop(ZelvarWindow&)` of
// installdesktop.h passes the main window's hosts.
DesktopShell* installDesktop(QMainWindow& window, QWidget* treeHost, QWidget* desktopHost);
// The installed one, null before.
DesktopShell* desktopShell();

// The program's help at a topic (F1's viewer).
void showProgramHelp(const QString& topic);

}  // namespace zelvar::shell::desktop
