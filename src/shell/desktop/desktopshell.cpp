/*
 * Joins the tree, desktop, toolbar and quit protocol around one main window and routes events
 * between them. Tree, tiles and toolbar can all switch the desktop through plocha_.show, while
 * Esc, the close box and the quit hook lead to quit_.cmdkonec. The parts share hooks_, which takes
 * a fresh company context at each call. companyOpened or defplocha must have run before a resize
 * rebuilds anything, because built_ holds it back until then.
 */
#include "shell/desktop/desktopshell.h"

#include <QApplication>
#include <QCloseEvent>
#include <QLabel>
#include <QLayout>
#include <QMainWindow>
#include <QMenuBar>
#include <QToolButton>

#include "knih/ui/fbase.h"
#include "knih/ui/windowhooks.h"
#include "shell/desktop/contbase.h"
#include "shell/desktop/plochawidget.h"
#include "shell/desktop/qvrtoolapp.h"
#include "shell/desktop/stromwidget.h"

namespace zelvar::shell::desktop {

namespace {

QPointer<DesktopShell>& installed() {
    static QPointer<DesktopShell> shell;
    return shell;
}

// The desktop pane with the help pane hook.
class HelpingPlocha : public PlochaWidget {
public:
    using PlochaWidget::PlochaWidget;
    std::function<void(const QString&)> help;
    std::function<void()> built;
    void showHelpPage(const QString& page) override {
        if (help) help(page);
    }
    // defplocha calls this as its last step, after it has stored p_plochaakt, so the hook sees the
    // finished state of the desktop.
    void restorePointer() override {
        PlochaWidget::restorePointer();
        if (built) built();
    }
};

void paint(QWidget* w, const QColor& c) {
    QPalette p = w->palette();
    p.setColor(QPalette::Window, c);
    p.setColor(QPalette::Button, c);
    w->setPalette(p);
    w->setAutoFillBackground(true);
}

}  // namespace

void showProgramHelp(const QString& topic) {
    // pressF1 takes no topic, so the binding has to come first.
    knih::bindF1(topic);
    knih::pressF1();
}

// Answers the quit protocol's questions about windows. openWindows and bringToFront share
// windows_: an index is a place in the list made by the latest openWindows call, and a window
// destroyed since then is a null QPointer, which bringToFront passes over.
class DesktopShell::QtQuitHost : public QuitHost {
public:
    explicit QtQuitHost(DesktopShell& shell) : shell_(shell) {}

    bool mainWindowExists() const override { return shell_.window_ != nullptr; }

    void closeCalendarAndCalculator() override {
        for (knih::FBase* w : knih::FBase::openWindows())
            if (w->windowName().compare(QLatin1String("kalendar"), Qt::CaseInsensitive) == 0 &&
                w->isVisible())
                w->close();
    }

    // No value means that no visible window is active, which differs from false, an active window
    // that is not modal. A modal Qt widget settles the answer at once; otherwise FBase windows are
    // asked through isModalWindow and the rest through Qt.
    std::optional<bool> activeWindowModal() const override {
        if (QApplication::activeModalWidget()) return true;
        QWidget* active = QApplication::activeWindow();
        // A window closed a moment ago may still be reported active.
        if (!active || !active->isVisible()) return std::nullopt;
        if (const auto* base = qobject_cast<knih::FBase*>(active)) return base->isModalWindow();
        return active->isModal();
    }

    std::vector<OpenWindowState> openWindows() const override {
        std::vector<OpenWindowState> out;
        windows_.clear();
        for (QWidget* w : QApplication::topLevelWidgets()) {
            if (!w->isVisible() || w == shell_.window_) continue;
            const auto* base = qobject_cast<knih::FBase*>(w);
            const bool modal = base ? base->isModalWindow() : w->isModal();
            out.push_back({base ? base->windowName() : w->objectName(), modal});
            windows_.push_back(w);
        }
        return out;
    }

    void bringToFront(int index) override {
        if (index < 0 || index >= int(windows_.size()) || !windows_[index]) return;
        windows_[index]->raise();
        windows_[index]->activateWindow();
    }

    void endEventLoop() override { QCoreApplication::exit(0); }

private:
    DesktopShell& shell_;
    mutable std::vector<QPointer<QWidget>> windows_;
};

// The initialisers run in the header's member order, and that order matters: desktop_,
// oblibeneStore_ and hooks_ must exist before plocha_ takes them. toolbarActions_ can refer to
// quit_, which is built later, because its lambda only captures this.
DesktopShell::DesktopShell(QMainWindow& window, QWidget* treeHost, QWidget* desktopHost)
    : QObject(&window),
      window_(&window),
      hooks_{[this] { return CompanyContext::current(p_ostrevpath, p_pkkbpath); },
             &showProgramHelp},
      quitHost_(std::make_unique<QtQuitHost>(*this)),
      desktop_(new HelpingPlocha(desktopHost)),
      plocha_(*desktop_, oblibeneStore_, hooks_),
      strom_(windows_, hooks_, [this](const QString& d) { plocha_.show(d); }),
      tileClick_(windows_, hooks_, [this](const QString& d) { plocha_.show(d); }),
      toolbarActions_(windows_, {hooks_,
                                 [this] { plocha_.show(kOblibene); },
                                 [this](bool nomessage) { quit_.cmdkonec(nomessage); },
                                 {}}),
      quit_(*quitHost_,
            QuitProtocol::standardJobs(windows_, [this] { return p_dravuneparametry; })),
      tree_(new StromWidget(strom_, treeHost)),
      toolbar_(new Qvrtoolapp(toolbarActions_, &window)) {
    auto* plochaView = static_cast<HelpingPlocha*>(desktop_);
    plochaView->help = [this](const QString& page) {
        if (onHelpPage) onHelpPage(page);
    };
    plochaView->built = [this] {
        if (onDesktopBuilt) onDesktopBuilt();
    };
    // A main window with a desktop heading of its own shows the desktop's heading there.
    for (QLabel* l : window.findChildren<QLabel*>(QStringLiteral("LblPlocha")))
        if (l != desktop_->heading()) desktop_->useHeading(l);
    if (treeHost->layout()) treeHost->layout()->addWidget(tree_);
    if (desktopHost->layout()) desktopHost->layout()->addWidget(desktop_);
    window.addToolBar(Qt::TopToolBarArea, toolbar_);
    // Otherwise a right click on the window's bars could offer QMainWindow's own menu, from which
    // the toolbar can be hidden.
    window.setContextMenuPolicy(Qt::NoContextMenu);

    tree_->onEscape = [this] { quit_.cmdkonec(); };
    connect(desktop_, &PlochaWidget::tileClicked, this,
            [this](ContBase* t) { tileClicked(t, false); });
    connect(desktop_, &PlochaWidget::tilePictureClicked, this,
            [this](ContBase* t) { tileClicked(t, true); });
    connect(desktop_, &PlochaWidget::tileRightClicked, this,
            [this](ContBase* t) { oblibene(t->objectName()); });
    // Tile positions depend on the desktop's width, so a resize works them out again, with
    // painting off to keep the half-built state from showing. invalidate comes first because
    // defplocha returns at once while the wanted desktop counts as built.
    desktop_->onResized = [this] {
        if (!built_) return;
        window_->setUpdatesEnabled(false);
        plocha_.invalidate();
        plocha_.defplocha(QStringLiteral("Resize"));
        window_->setUpdatesEnabled(true);
    };

    knih::setQuitHook([this] { quit_.cmdkonec(); });
    window.installEventFilter(this);
    installed() = this;
}

// The quit hook captures this shell, so it is emptied here, but only while this shell is the
// installed one; a later shell has put its own hook in place.
DesktopShell::~DesktopShell() {
    if (installed() == this) knih::setQuitHook({});
}

void DesktopShell::companyOpened() {
    defstrom(QStringLiteral("define"));
    plocha_.invalidate();
    plocha_.defplocha();
    built_ = true;
}

// Only the mode "define", in any case and with outer spaces ignored, renews the tree widget and
// the toolbar buttons; other modes reach strom_ alone.
void DesktopShell::defstrom(const QString& mode, const QString& key) {
    strom_.defstrom(mode, key);
    if (mode.trimmed().compare(QLatin1String("define"), Qt::CaseInsensitive) == 0) {
        tree_->rebuild();
        toolbar_->updateButtons(hooks_.companyNow());
    }
}

void DesktopShell::defplocha(const QString& mode) {
    plocha_.defplocha(mode);
    // From the first build on, a change of the desktop's width places the tiles again.
    built_ = true;
}

void DesktopShell::oblibene(const QString& tileName) { plocha_.oblibene(tileName); }

// The definition is copied first, as the click can switch the desktop and clear the view that
// holds the tile. Disabling comes before the action, so a second click meanwhile is dropped by the
// check at the top.
void DesktopShell::tileClicked(ContBase* tile, bool picture) {
    if (!tile->isEnabled()) return;
    const TileDef def = tile->def();
    if (tileDisablesItself(def)) tile->setEnabled(false);
    if (picture)
        tileClick_.clickPicture(def);
    else
        tileClick_.click(def);
}

void DesktopShell::defibarvy(const QColor& windowColour, const QColor& designedColour) {
    // The toolbar's palette serves as the record of the last colour painted: the same colour again
    // leaves everything as it is, frames and menu bar included.
    if (toolbar_->palette().color(QPalette::Window) == windowColour) return;
    paint(toolbar_, windowColour);
    for (QToolButton* b : toolbar_->findChildren<QToolButton*>()) paint(b, windowColour);
    paint(toolbar_->filler(), windowColour);
    for (QWidget* frame : {static_cast<QWidget*>(tree_), desktop_->area()}) {
        // With the designed colour the frames get no paint of their own: the default palette
        // returns and the parent's background shows through.
        if (windowColour == designedColour) {
            frame->setPalette(QPalette());
            frame->setAutoFillBackground(false);
        } else {
            paint(frame, windowColour);
        }
    }
    defibarvymenu(windowColour);
}

void DesktopShell::defibarvymenu(const QColor& windowColour) {
    if (!window_) return;
    QMenuBar* bar = window_->menuBar();
    paint(bar, windowColour);
    bar->update();
}

bool DesktopShell::eventFilter(QObject* watched, QEvent* event) {
    // A close request runs the quit protocol, which ends the run when the user confirms.
    if (watched == window_ && event->type() == QEvent::Close && !quit_.p_konecclick) {
        // This close event is refused whatever follows; one passes the filter only once
        // quit_.p_konecclick is set.
        event->ignore();
        // While the layout designer is open the main window stays.
        if (knih::mainWindowClosable()) quit_.cmdkonec();
        return true;
    }
    return QObject::eventFilter(watched, event);
}

DesktopShell* installDesktop(QMainWindow& window, QWidget* treeHost, QWidget* desktopHost) {
    auto* shell = new DesktopShell(window, treeHost, desktopHost);
    shell->companyOpened();
    return shell;
}

DesktopShell* desktopShell() { return installed(); }

}  // namespace zelvar::shell::desktop
