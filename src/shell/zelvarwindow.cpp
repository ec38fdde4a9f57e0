/*
 * Builds the main window with its tree, desktop, help pane, status line and menu bar, and ties it
 * to the life cycle that knows no widgets. The life cycle decides what happens and calls back
 * through hooks filled by the constructor; the window does the screen side and releases itself
 * when a step is refused. Starting runs the preparation, shows the window and runs the activation
 * jobs; later activations do so only while a life cycle flag is raised. Menu items come from a
 * table whose conditions are asked again on use. The started and released flags guard against late
 * jobs and a second save.
 */
#include "shell/zelvarwindow.h"

#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QCursor>
#include <QDir>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QPageSetupDialog>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPrinter>
#include <QPushButton>
#include <QScreen>
#include <QSplitter>
#include <QStatusBar>
#include <QTextBrowser>
#include <QTextEdit>
#include <QTimer>
#include <QVBoxLayout>
#include <cstdio>

#include "knih/core/appstate.h"
#include "knih/core/services.h"
#include "knih/data/dataset.h"
#include "knih/data/schema.h"
#include "knih/forms/fgrid.h"
#include "knih/ui/fbase.h"
#include "knih/ui/windowhooks.h"
#include "shell/plugins.h"
#include "shell/qvrapp.h"
#include "shell/windowhost.h"

namespace zelvar::shell {

namespace {

// Empties itself when the window is destroyed, so zelvarWindow() then returns null.
QPointer<ZelvarWindow> g_zelvar;

// Red sits in the lowest byte: 0xFF8000 gives red 0, green 128 and blue 255.
QColor colourOf(int rgb) { return QColor(rgb & 0xFF, (rgb >> 8) & 0xFF, (rgb >> 16) & 0xFF); }

QLabel* heading(const QString& text, QWidget* parent) {
    auto* l = new QLabel(text, parent);
    QFont f = l->font();
    f.setBold(true);
    l->setFont(f);
    return l;
}

// The holiday lookup of the status line; nothing when the calendar is not declared.
HolidayLookup holidays() {
    if (!knih::appSchema().find(QStringLiteral("svatky"))) return {};
    auto set = std::make_shared<knih::DataSet>();
    // A failed seeding gives the same empty lookup as a missing calendar, so the status line goes
    // on without holidays.
    if (knih::DbError e = seedSvatky(*set)) return {};
    return svatkyLookup(set);
}

void openLink(const QString& target) {
    if (Qvrapp* app = oapp())
        app->shellexecute(target);
    else
        knih::shell().open(target, {}, {}, false);
}

}  // namespace

ZelvarWindow* zelvarWindow() { return g_zelvar.data(); }

ZelvarDesign ZelvarWindow::design() { return {}; }

// Without a valid version date the plain text g_doverze takes its place; a valid 5 March 2024
// shows as 05.03.2024.
QString ZelvarWindow::caption() {
    const knih::AppState& s = knih::appState();
    return zelvarCaption(s.g_cisverze,
                         s.g_datumverze.isValid()
                             ? s.g_datumverze.toString(QStringLiteral("dd.MM.yyyy"))
                             : s.g_doverze,
                         s.g_sqlverze, s.g_oapplocalsession.has_value(), s.p_firstinstance);
}

// The order counts: the hooks use the widgets and the timer, so they are installed after these
// exist, and the menu bar is built last. No settings or data are loaded here; start() sees to
// that.
ZelvarWindow::ZelvarWindow(QWidget* parent) : QMainWindow(parent), life_(ZelvarHooks{}) {
    g_zelvar = this;
    setObjectName(QStringLiteral("zelvar"));
    setWindowTitle(kZelvarCaption);
    setMinimumSize(680, 200);
    const ZelvarDesign d = design();
    resize(d.width, d.height);

    // Contr2: tree | right side; Contr1: desktop / help pane.
    contr2_ = new QSplitter(Qt::Horizontal, this);
    contr2_->setObjectName(QStringLiteral("Contr2"));
    auto* left = new QWidget(contr2_);
    left->setObjectName(QStringLiteral("ShpStrom"));
    auto* leftLayout = new QVBoxLayout(left);
    leftLayout->setContentsMargins(4, 4, 2, 4);
    lblStrom_ = heading(QStringLiteral("Hlavní nabídka"), left);
    lblStrom_->setObjectName(QStringLiteral("LblStrom"));
    leftLayout->addWidget(lblStrom_);
    treeHost_ = new QWidget(left);
    treeHost_->setObjectName(QStringLiteral("treeHost"));
    (new QVBoxLayout(treeHost_))->setContentsMargins(0, 0, 0, 0);
    leftLayout->addWidget(treeHost_, 1);

    contr1_ = new QSplitter(Qt::Vertical, contr2_);
    contr1_->setObjectName(QStringLiteral("Contr1"));
    auto* top = new QWidget(contr1_);
    top->setObjectName(QStringLiteral("ShpPlocha"));
    auto* topLayout = new QVBoxLayout(top);
    topLayout->setContentsMargins(2, 4, 4, 2);
    lblPlocha_ = heading(QStringLiteral("Modul"), top);
    lblPlocha_->setObjectName(QStringLiteral("LblPlocha"));
    topLayout->addWidget(lblPlocha_);
    desktopHost_ = new QWidget(top);
    desktopHost_->setObjectName(QStringLiteral("desktopHost"));
    (new QVBoxLayout(desktopHost_))->setContentsMargins(0, 0, 0, 0);
    desktopHost_->setMinimumHeight(20);
    topLayout->addWidget(desktopHost_, 1);

    auto* help = new QWidget(contr1_);
    help->setObjectName(QStringLiteral("ShpNapoveda"));
    auto* helpLayout = new QVBoxLayout(help);
    helpLayout->setContentsMargins(2, 2, 4, 4);
    auto* helpBar = new QHBoxLayout;
    lblNapoveda_ = heading(QStringLiteral("Nápověda"), help);
    lblNapoveda_->setObjectName(QStringLiteral("LblNapoveda"));
    helpBar->addWidget(lblNapoveda_, 1);
    cmdPrehled_ = new QPushButton(QStringLiteral("Přehled"), help);
    cmdPrehled_->setObjectName(QStringLiteral("CmdPrehled"));
    cmdPrehled_->setVisible(false);
    cmdNapovedaZpet_ = new QPushButton(QStringLiteral("<"), help);
    cmdNapovedaZpet_->setObjectName(QStringLiteral("CmdNapovedaZpet"));
    cmdNapovedaDale_ = new QPushButton(QStringLiteral(">"), help);
    cmdNapovedaDale_->setObjectName(QStringLiteral("CmdNapovedaDale"));
    for (QPushButton* b : {cmdPrehled_, cmdNapovedaZpet_, cmdNapovedaDale_}) helpBar->addWidget(b);
    helpLayout->addLayout(helpBar);
    oleNapoveda_ = new QTextBrowser(help);
    oleNapoveda_->setObjectName(QStringLiteral("OleNapoveda"));
    oleNapoveda_->setOpenLinks(false);
    oleNapoveda_->setMinimumHeight(20);
    helpLayout->addWidget(oleNapoveda_, 1);
    // eventFilter() turns Esc on these buttons into the quit protocol.
    for (QPushButton* b : {cmdPrehled_, cmdNapovedaZpet_, cmdNapovedaDale_})
        b->installEventFilter(this);
    left->setMinimumWidth(100);
    top->setMinimumWidth(150);
    connect(cmdNapovedaZpet_, &QPushButton::clicked, oleNapoveda_, &QTextBrowser::backward);
    connect(cmdNapovedaDale_, &QPushButton::clicked, oleNapoveda_, &QTextBrowser::forward);
    connect(cmdPrehled_, &QPushButton::clicked, this, [] {
        // A click shows its messages and hands the focus back to the tree afterwards.
        windowHost().openWindow(QStringLiteral("qvprehled"),
                                {QVariant::fromValue<QObject*>(zelvarWindow()), false});
    });

    // On a resize the right side and the desktop take the difference, while the tree and the help
    // pane keep their size.
    contr2_->setStretchFactor(0, 0);
    contr2_->setStretchFactor(1, 1);
    contr1_->setStretchFactor(0, 1);
    contr1_->setStretchFactor(1, 0);
    contr2_->setSizes({d.contr2, d.width - d.contr2});
    contr1_->setSizes({d.contr1, d.height - d.contr1});
    setCentralWidget(contr2_);

    txtFirma_ = new QLineEdit(this);
    txtFirma_->setObjectName(QStringLiteral("TxtFirma"));
    txtFirma_->setReadOnly(true);
    txtStatus_ = new QLineEdit(this);
    txtStatus_->setObjectName(QStringLiteral("TxtStatus"));
    txtStatus_->setReadOnly(true);
    statusBar()->addWidget(txtFirma_);
    statusBar()->addWidget(txtStatus_, 1);

    timPripomenuti_ = new QTimer(this);
    timPripomenuti_->setObjectName(QStringLiteral("TimPripomenuti"));
    // One tick a minute, given in milliseconds. The timer stays off until the life cycle calls the
    // reminderTimer hook.
    timPripomenuti_->setInterval(60000);
    connect(timPripomenuti_, &QTimer::timeout, this, [this] { life_.reminderTick(); });

    installDefaultHooks();
    buildMenuBar();
}

// Saves only a window that started and was not yet released; destroyWindow(false) sets released_
// itself, so an earlier full close is not repeated.
ZelvarWindow::~ZelvarWindow() {
    if (started_ && !released_) destroyWindow(false);
    knih::appState().zelvar.exists = false;
}

void ZelvarWindow::installDefaultHooks() {
    ZelvarHooks& h = life_.hooks();
    // Only the value goes back; whether the window opened and its error text are not passed to the
    // life cycle.
    h.openWindow = [](const QString& w, const QVariantList& a) {
        return windowHost().openWindow(w, a).value;
    };
    h.isOpen = [](const QString& w) { return knih::FBase::findOpen(w) != nullptr; };
    // Starting a running timer begins its minute anew, so a company switch leaves a full interval
    // before the next reminder.
    h.reminderTimer = [this](bool on) {
        if (on)
            timPripomenuti_->start();
        else
            timPripomenuti_->stop();
    };
    h.company.showPrehled = [this](bool visible) { cmdPrehled_->setVisible(visible); };
    h.company.showMenus = [this] { refreshMenus(); };
    h.company.setCompanyLine = [this](const QString& line) {
        txtFirma_->setText(line);
        // The company line is as wide as its text (and 20 pixels); the status line takes the rest.
        txtFirma_->setFixedWidth(txtFirma_->fontMetrics().horizontalAdvance(line) + 20);
    };
    // The second argument is true here and false for the button CmdPrehled; tasks mode adds UKOLY
    // as a third one.
    h.company.openOverview = [](bool tasksMode) {
        QVariantList args{QVariant::fromValue<QObject*>(zelvarWindow()), true};
        if (tasksMode) args << QStringLiteral("UKOLY");
        windowHost().openWindow(QStringLiteral("qvprehled"), args);
    };
    // This default closes without a question whichever value it gets. close() still passes through
    // closeEvent(), which may keep the window open.
    h.quit = [this](bool) {
        life_.p_konecclick = true;
        close();
    };
}

// The company must be open before nastavsubjekt() reads its folder. The job flag is raised last,
// so a refused step leaves no jobs waiting; the status line is shown twice because the opening may
// change what it reads.
bool ZelvarWindow::init() {
    knih::AppState& s = knih::appState();
    // Resolution below what the window needs: said once, the start goes on.
    if (QScreen* screen = QGuiApplication::primaryScreen();
        screen && screen->geometry().width() < 800)
        knih::messages().info(kTextLowResolution);
    p_localsession = s.g_oapplocalsession.has_value();
    p_dravuneparametry = QStringLiteral("VYPNUTO");
    outside = testostrev(registry);
    s.g_testmzdy2021 = true;
    setWindowTitle(caption());

    const ZelvarStart start = life_.start(p_defaultbackcolor);
    if (!start.ok) return false;
    settings_ = start.settings;
    applySettings(settings_);
    showStatus();
    if (!life_.prepareData()) return false;
    if (!life_.openCompany()) return false;
    nastavsubjekt();
    showStatus();
    life_.p_aktivace = true;
    return true;
}

void ZelvarWindow::applySettings(const ZelvarSettings& s) {
    const ZelvarDesign d = design();
    p_plocha = s.plocha;
    p_plochaobrazek = s.plochaobrazek;
    p_zelvarmailclient = s.zelvarmailclient;
    p_platebniterminal = s.platebniterminal;
    p_sqlfiltergrid = s.sqlfiltergrid;
    windowColour = s.plochabarva;
    resize(s.width.value_or(d.width), s.height.value_or(d.height));
    // A saved position counts as placed, so showEvent() will not centre the window; if only one
    // coordinate was saved, the other becomes 0.
    if (s.left || s.top) {
        move(s.left.value_or(0), s.top.value_or(0));
        centred_ = true;
    }
    const int c2 = s.contr2.value_or(d.contr2);
    // The second pane gets the rest, but at least 1: a saved 900 in a window 700 wide would
    // otherwise give -200.
    contr2_->setSizes({c2, std::max(1, width() - c2)});
    const int c1 = s.contr1.value_or(d.contr1);
    contr1_->setSizes({c1, std::max(1, height() - c1)});
    QPalette pal = palette();
    pal.setColor(QPalette::Window, colourOf(windowColour));
    setPalette(pal);
    menuBar()->setPalette(pal);
    // These design values hold until relayout() replaces them with the real size.
    p_width = d.width;
    p_height = d.height - 74;
    // The tree's font grows with the zoom.
    if (p_oletreefontsizeinit <= 0) p_oletreefontsizeinit = treeHost_->font().pointSizeF();
    if (s.zvetsenizelvar != 1.0 && p_oletreefontsizeinit > 0) {
        QFont f = treeHost_->font();
        f.setPointSizeF(p_oletreefontsizeinit * s.zvetsenizelvar);
        treeHost_->setFont(f);
    }
}

ZelvarSettings ZelvarWindow::currentSettings() const {
    // Starting from the loaded settings keeps the values that are not taken over below.
    ZelvarSettings s = settings_;
    const knih::AppState& st = knih::appState();
    s.firma = st.gs_firma;
    // A maximized window saves the size it will return to, not the full screen. A negative
    // position is saved as 0.
    const QRect g = normalGeometry().isValid() ? normalGeometry() : geometry();
    s.left = std::max(0, g.x());
    s.top = std::max(0, g.y());
    s.width = g.width();
    s.height = g.height();
    if (!contr1_->sizes().isEmpty()) s.contr1 = contr1_->sizes().first();
    if (!contr2_->sizes().isEmpty()) s.contr2 = contr2_->sizes().first();
    // start() reads 2 back and shows the window maximized; destroyWindow() takes 0 for the normal
    // state.
    s.state = isMaximized() ? 2 : (isMinimized() ? 1 : 0);
    s.plocha = p_plocha;
    s.plochaobrazek = p_plochaobrazek;
    s.plochabarva = windowColour;
    s.czechcollate = st.zelvar.p_czechcollate;
    s.selectonentry = st.zelvar.p_selectonentry;
    s.zelvarmailclient = p_zelvarmailclient;
    s.platebniterminal = p_platebniterminal;
    s.sqlfiltergrid = p_sqlfiltergrid;
    // A zoom below 1.0 is raised, so 0.8 is saved as 1.0.
    s.zvetsenizelvar = std::max(1.0, st.zelvar.p_zvetsenizelvar);
    return s;
}

// Worked out afresh each time, because the date and the logged-in user may have changed since the
// last call.
void ZelvarWindow::showStatus() {
    const StatusLine line = statusLine(knih::clock().today(), holidays());
    txtStatus_->setText(statusWithUser(line.text, knih::appState().zelvar.p_uzivatel));
    txtStatus_->setToolTip(line.toolTip);
}

bool ZelvarWindow::start() {
    if (!init()) {
        released_ = true;
        return false;
    }
    // Must be set before the jobs, since activateWindowJobs() refuses a window that has not
    // started.
    started_ = true;
    if (settings_.state == 2)
        showMaximized();
    else
        show();
    if (!activateWindowJobs()) {
        release();
        return false;
    }
    // The jobs may have closed the window without failing, so its visibility decides the answer.
    return isVisible();
}

bool ZelvarWindow::activateWindowJobs() {
    if (!started_ || released_) return false;
    // Noted beforehand because activate() lowers the flag while reopening the company.
    const bool reopened = life_.p_deffirmu;
    if (!life_.activate()) return false;
    if (reopened) nastavsubjekt();
    showStatus();
    return true;
}

void ZelvarWindow::release() {
    // Set before hide(), so an activation change caused by the hiding queues no jobs.
    released_ = true;
    life_.p_konecclick = true;
    hide();
    // A released window ends the run (nothing happens before the event loop runs).
    QCoreApplication::quit();
}

// Opens the company at once instead of waiting for the next activation; a refusal ends the run.
void ZelvarWindow::deffirmu() {
    if (!life_.openCompany()) {
        release();
        return;
    }
    nastavsubjekt();
}

QString ZelvarWindow::firmoduly(const QString& typuc) {
    return shell::firmoduly(typuc, knih::appState().g_moduly);
}

bool ZelvarWindow::heslotest(const std::optional<QString>& company, bool allowCompanyChange) {
    // True means refused. The status line is redrawn in either case, as the login may have changed
    // the user.
    const bool refused = shell::heslotest(hooks().login, company, allowCompanyChange);
    showStatus();
    return refused;
}

bool ZelvarWindow::stanicetest(const QString& action, const QString& station,
                               const QString& company, bool testinstance) {
    return hooks().stanicetest && hooks().stanicetest(action, station, company, testinstance);
}

void ZelvarWindow::nastavsubjekt() {
    const knih::AppState& s = knih::appState();
    p_osubjekt = shell::nastavsubjekt(readIdentification(s.companyDir()), s.g_firnazev);
    // These two repeat fields of the subject, so a company change must come through here to keep
    // them in step.
    p_subjektdic = p_osubjekt.DIC;
    p_subjektguid = p_osubjekt.GUID;
}

void ZelvarWindow::switchCompany(const QString& company, bool fromLogin) {
    p_plochaakt.clear();
    p_napoveda.clear();
    // The company changes before the save, because currentSettings() takes gs_firma and the file
    // is to name the new one.
    life_.switchCompany(company, fromLogin);
    destroyWindow(true);
}

void ZelvarWindow::destroyWindow(bool onlySave) {
    const ZelvarSettings s = currentSettings();
    life_.destroy(onlySave, s, s.state == 0);
    // On a partial save the window DravuneParametry is told END_AGENDA, but only when the text
    // contains MOD_AGENDA; the starting value VYPNUTO does not.
    if (onlySave && p_dravuneparametry.contains(QLatin1String("MOD_AGENDA")))
        windowHost().openWindow(QStringLiteral("DravuneParametry"), {QStringLiteral("END_AGENDA")});
    // After a full close no reminder may come, and the destructor must not save again.
    if (!onlySave) {
        timPripomenuti_->stop();
        released_ = true;
    }
}

void ZelvarWindow::relayout() {
    const QString picture = p_plochaobrazek;
    // The selector names the host, so its child widgets do not take the picture. An empty sheet
    // removes an earlier picture when the path is blank or the file is gone.
    desktopHost_->setStyleSheet(
        !picture.isEmpty() && QFileInfo(picture).isFile()
            ? QStringLiteral("#desktopHost { border-image: url(%1); }").arg(picture)
            : QString());
    p_width = width();
    p_height = height();
}

void ZelvarWindow::showEvent(QShowEvent* event) {
    // Centres once, and not over a saved position or a maximized window. A frame of 1000 by 700 in
    // an available area of 1920 by 1040 starting at 0,0 goes to 460,170.
    if (!centred_ && !(windowState() & Qt::WindowMaximized)) {
        centred_ = true;
        if (QScreen* screen = this->screen()) {
            QRect frame = frameGeometry();
            frame.moveCenter(screen->availableGeometry().center());
            move(frame.topLeft());
        }
    }
    QMainWindow::showEvent(event);
    std::fprintf(stderr, "Okno zelvar otevřeno\n");
}

void ZelvarWindow::changeEvent(QEvent* event) {
    QMainWindow::changeEvent(event);
    if (event->type() == QEvent::ActivationChange && isActiveWindow() && started_ && !released_ &&
        (life_.p_deffirmu || life_.p_aktivace)) {
        // Jobs are not run from inside the event: the activation may open modal windows.
        QTimer::singleShot(0, this, [this] {
            // A false answer also comes from a window released in the meantime, hence the check
            // before releasing.
            if (!activateWindowJobs() && !released_) release();
        });
    }
}

void ZelvarWindow::resizeEvent(QResizeEvent* event) {
    QMainWindow::resizeEvent(event);
    if (width() > 0 && height() > 0) relayout();
}

bool ZelvarWindow::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::KeyPress &&
        static_cast<QKeyEvent*>(event)->key() == Qt::Key_Escape &&
        (watched == cmdPrehled_ || watched == cmdNapovedaZpet_ || watched == cmdNapovedaDale_)) {
        // Esc is consumed even without a quit hook, so the button does not get to see it.
        if (hooks().quit) hooks().quit(false);
        return true;
    }
    return QMainWindow::eventFilter(watched, event);
}

void ZelvarWindow::closeEvent(QCloseEvent* event) {
    // An ignored close event leaves the window open, also when the close came from the quit hook.
    if (!knih::mainWindowClosable()) {
        event->ignore();
        return;
    }
    QMainWindow::closeEvent(event);
}

// --- The main menu bar ---

void ZelvarWindow::buildMenuBar() {
    QMenuBar* bar = menuBar();
    bar->setObjectName(QStringLiteral("hlavnimenu"));
    for (const MenuEntry& pad : hlavnimenu()) {
        QMenu* menu = buildPopup(pad, bar);
        bar->addMenu(menu);
        // pads_, entries_ and the click handlers keep addresses into the menu table, so the table
        // must outlive the window and must not be rebuilt meanwhile.
        pads_ << qMakePair(menu, &pad);
    }
    refreshMenus();
}

// Calls itself for nested popups. Each action made from an item goes into entries_, which leads
// from the action back to its table entry; separators are left out.
QMenu* ZelvarWindow::buildPopup(const MenuEntry& popup, QWidget* parent) {
    auto* menu = new QMenu(popup.markedCaption(), parent);
    menu->setObjectName(popup.name);
    for (const MenuEntry& e : popup.items) {
        if (e.command == MenuCommand::Separator) {
            menu->addSeparator();
            continue;
        }
        QAction* a = nullptr;
        if (e.command == MenuCommand::Popup) {
            QMenu* sub = buildPopup(e, menu);
            a = menu->addMenu(sub);
        } else {
            const bool bound =
                e.command == MenuCommand::ExportList || e.command == MenuCommand::Plugins;
            if (bound) {
                // Export and the plug-ins also serve the list windows above the main window.
                a = menu->addAction(e.markedCaption());
                a->setShortcut(QKeySequence(e.shortcut));
                a->setShortcutContext(Qt::ApplicationShortcut);
                // The action belongs to the main window as well as to the popup, and the
                // application context lets its shortcut work while another window is active.
                addAction(a);
            } else {
                // F1, F5, Alt+F4 and the editing keys keep their own bindings (the application
                // object, the quit protocol, the focused control): the menu only shows them.
                a = menu->addAction(e.shortcutText.isEmpty()
                                        ? e.markedCaption()
                                        : e.markedCaption() + u'\t' + e.shortcutText);
            }
            const MenuEntry* entry = &e;
            connect(a, &QAction::triggered, this, [this, entry] {
                // The condition is asked again: a shortcut reaches an item whose popup is closed.
                if (menuEnabled(entry->when, currentMenuContext())) runMenuCommand(*entry);
            });
        }
        if (!e.status.isEmpty()) a->setStatusTip(e.status);
        entries_.insert(a, &e);
    }
    connect(menu, &QMenu::aboutToShow, this, [this, menu] { updatePopup(menu); });
    // Done once here because a shortcut can come before the popup was ever opened, and a disabled
    // action ignores its shortcut.
    updatePopup(menu);
    return menu;
}

void ZelvarWindow::updatePopup(QMenu* menu) {
    const MenuContext c = currentMenuContext();
    // Separators have no entry, so the lookup gives null and they are skipped.
    for (QAction* a : menu->actions())
        if (const MenuEntry* e = entries_.value(a)) a->setEnabled(menuEnabled(e->when, c));
}

void ZelvarWindow::refreshMenus() {
    const MenuContext c = currentMenuContext();
    for (const auto& [menu, pad] : pads_) {
        menu->menuAction()->setEnabled(menuEnabled(pad->when, c));
        updatePopup(menu);
        // The search goes down through all levels, so popups within popups are covered too.
        for (QMenu* sub : menu->findChildren<QMenu*>()) updatePopup(sub);
    }
}

QAction* ZelvarWindow::menuAction(const QStringList& path) const {
    const MenuEntry* target = findMenuEntry(path);
    if (!target) return nullptr;
    // Top-level pads are not in entries_, so a path of one step is looked up in pads_.
    if (path.size() == 1)
        for (const auto& [menu, pad] : pads_)
            if (pad == target) return menu->menuAction();
    return entries_.key(target, nullptr);
}

void ZelvarWindow::activateform(const QString& window, const QString& kind,
                                const QVariantList& arguments) {
    const QList<knih::FBase*> open = knih::FBase::openWindows();
    // infos keeps the order of open, so the found index fits both lists. Only grids fill in a
    // source.
    QList<OpenWindowInfo> infos;
    for (knih::FBase* w : open) {
        OpenWindowInfo info{w->windowName(), w->isListWindow(), {}};
        if (auto* list = qobject_cast<knih::FGrid*>(w)) info.source = list->p_source;
        infos << info;
    }
    const int found = findActivateTarget(infos, window, kind);
    if (found >= 0) {
        // An open window is brought up as it is; the arguments are used only when a new one is
        // opened.
        knih::FBase* w = open.at(found);
        w->show();
        w->raise();
        w->activateWindow();
        return;
    }
    windowHost().openWindow(window, arguments);
}

void ZelvarWindow::runMenuCommand(const MenuEntry& e) {
    knih::AppState& s = knih::appState();
    // Works on a copy, so the table keeps its %1 for the next company: an argument "A%1" becomes
    // "A12" for company 12. The type check leaves arguments that are not text untouched.
    QVariantList args = e.arguments;
    for (QVariant& a : args)
        if (a.typeId() == QMetaType::QString && a.toString().contains(QLatin1String("%1")))
            a = a.toString().arg(s.gs_firma);
    switch (e.command) {
        case MenuCommand::BringOrOpen:
            if (!windowHost().bringToFront(e.window)) windowHost().openWindow(e.window, args);
            break;
        case MenuCommand::Open:
            windowHost().openWindow(e.window, args);
            break;
        case MenuCommand::ListByKind:
            activateform(e.window, e.kind, args);
            break;
        case MenuCommand::CatalogView:
            // An open catalog is reused rather than hidden behind a new one.
            if (!windowHost().bringToFront(e.window)) windowHost().openWindow(e.window, args);
            break;
        case MenuCommand::Toolkit: {
            QWidget* focus = QApplication::focusWidget();
            const QString what = e.window;
            if (what == QLatin1String("pagesetup")) {
                printerSetup();
            } else if (what == QLatin1String("help")) {
                if (Qvrapp* app = oapp()) app->handleKey(QStringLiteral("F1"));
            } else if (focus) {
                // Slot names are case-sensitive, so selectall is turned into selectAll; other
                // names are used as they stand. A control without such a slot is left unchanged.
                const QByteArray member =
                    what == QLatin1String("selectall") ? QByteArray("selectAll") : what.toLatin1();
                if (what == QLatin1String("find") || what == QLatin1String("replace")) {
                    // The focused window's own search keys.
                    const QKeySequence keys(what == QLatin1String("find")
                                                ? QStringLiteral("Ctrl+F")
                                                : QStringLiteral("Ctrl+R"));
                    QKeyEvent press(QEvent::KeyPress, keys[0].key(), keys[0].keyboardModifiers());
                    QApplication::sendEvent(focus, &press);
                } else {
                    QMetaObject::invokeMethod(focus, member.constData());
                }
            }
            break;
        }
        case MenuCommand::ChangeUser:
            life_.changeUser();
            showStatus();
            break;
        case MenuCommand::PrinterSetup:
            printerSetup();
            break;
        case MenuCommand::Refresh:
            if (Qvrapp* app = oapp()) app->zelvarrefresh();
            break;
        case MenuCommand::Quit:
            if (hooks().quit) hooks().quit(false);
            break;
        case MenuCommand::ExportList: {
            // The command's shortcut works across the application, so the active window is what
            // counts, not this one. A window that is no grid gives a null list.
            QWidget* active = QApplication::activeWindow();
            auto* list = qobject_cast<knih::FGrid*>(active);
            switch (exportAction(list && list->isListWindow(), active == this)) {
                case ExportAction::RunListExport:
                    list->export_();
                    break;
                case ExportAction::ShowMessage:
                    knih::messages().info(kTextExportNoList);
                    break;
                case ExportAction::Nothing:
                    break;
            }
            break;
        }
        case MenuCommand::Plugins:
            showPlugins();
            break;
        case MenuCommand::RemoteSupport:
            openLink(kRemoteSupportLink);
            break;
        case MenuCommand::Web:
            // An entry without an address part leads to the download page for the current mode;
            // otherwise the part is added to the site address.
            openLink(e.window.isEmpty() ? downloadPage(s.g_sqlverze) : kMakerSite + e.window);
            break;
        case MenuCommand::Mail:
            if (Qvrapp* app = oapp()) app->ostatni_emwww(QStringLiteral("E"), QString(), e.window);
            break;
        case MenuCommand::DownloadPlugins:
            if (hooks().downloadUserPlugins)
                hooks().downloadUserPlugins();
            else
                knih::messages().info(kTextNoPluginDownload, knih::kTitleInfo);
            break;
        // A popup's action is connected like the others, so its command can arrive here and does
        // nothing.
        case MenuCommand::Popup:
        case MenuCommand::Separator:
            break;
    }
}

void ZelvarWindow::printerSetup() {
    // A failing dialog reports nothing.
    try {
        QPrinter printer;
        QPageSetupDialog dialog(&printer, this);
        dialog.exec();
    } catch (...) {
    }
}

void ZelvarWindow::showPlugins() {
    const QString programDir = knih::appState().programDir;
    const QString folder = QDir(programDir).filePath(kPluginFolder);
    const QByteArray key = distributorPublicKey();
    // The key fetched above serves both this listing and the start of the chosen file;
    // pluginsReported_ carries over from one call to the next.
    const QStringList files = pluginsForPopup(folder, key, pluginsReported_);
    if (files.isEmpty()) return;
    QMenu popup(this);
    // The caption is only for display; the file name travels in the action's data. Closing the
    // popup without a choice gives null and runs nothing.
    for (const QString& f : files) popup.addAction(pluginCaption(f))->setData(f);
    if (QAction* chosen = popup.exec(QCursor::pos()))
        runPlugin(programDir, chosen->data().toString(), key);
}

}  // namespace zelvar::shell
