// The main window `zelvar`: the tree on the left, the desktop above the help pane on the right
// (both splitters), the company and status lines below, the main menu bar `hlavnimenu` and the
// task-reminder timer. Its start, activation jobs, company opening and closing are the rules of
// ZelvarLife (zelvarlife.h); the window only shows them. The tree, desktop and toolbar are put
// into treeHost() and desktopHost() by the desktop library.
#pragma once

#include <QMainWindow>
#include <QVariantMap>
#include <functional>

#include "shell/mainmenu.h"
#include "shell/zelvarlife.h"

class QAction;
class QLabel;
class QLineEdit;
class QMenu;
class QPushButton;
class QSplitter;
class QTextBrowser;
class QTimer;

namespace zelvar::shell {

class ZelvarWindow : public QMainWindow {
    Q_OBJECT
public:
    explicit ZelvarWindow(QWidget* parent = nullptr);
    ~ZelvarWindow() override;

    // The caption of the run: "ZELVAR - účetní a evidenční systém (verze ... )".
    static QString caption();
    // The designed size and splitter positions.
    static ZelvarDesign design();

    // Empty containers (each with a layout) in the window's splitter: the navigation tree goes
    // into treeHost(), the desktop with its tiles into desktopHost().
    QWidget* treeHost() const { return treeHost_; }
    QWidget* desktopHost() const { return desktopHost_; }

    // The services of the life cycle; the program wires the areas' services before start().
    ZelvarHooks& hooks() { return life_.hooks(); }
    ZelvarLife& life() { return life_; }

    // Init, show and the first activation. False when the window did not open or was
    // released by its first activation (the run then ends).
    bool start();
    // Activate: runs again at every activation of the window.
    bool activateWindowJobs();

    // The company services other windows call through the main window.
    void deffirmu();
    static QString firmoduly(const QString& typuc);
    bool heslotest(const std::optional<QString>& company = std::nullopt,
                   bool allowCompanyChange = false);
    bool stanicetest(const QString& action, const QString& station, const QString& company = {},
                     bool testinstance = false);
    // Rebuilds the subject object from the identification (after it was saved).
    void nastavsubjekt();

    // activateform(window, kind, arguments): a list of that kind comes forward, or it opens.
    void activateform(const QString& window, const QString& kind, const QVariantList& arguments);
    // A company switch from the company list: settings saved, the next activation reopens.
    void switchCompany(const QString& company, bool fromLogin);
    // The layout pass after a background change.
    void relayout();
    // destroy(onlySave).
    void destroyWindow(bool onlySave);

    // Redisplays the menu bar: the pads' conditions follow the open company.
    void refreshMenus();
    // Runs a menu item's command (the menu's triggered actions and tests).
    void runMenuCommand(const MenuEntry& entry);
    // The QAction of a menu entry, by its captions from the pad ({"Soubor", "Konec"}).
    QAction* menuAction(const QStringList& path) const;

    // Properties other windows read (the rest live in appState().zelvar).
    QString p_plocha = QStringLiteral("ostatni");
    QString p_plochaakt;
    QString p_nodekey;
    int p_width = 0;
    int p_height = 0;
    QString p_napoveda;
    QString p_helpzdroj;
    bool p_localsession = false;
    QString p_plochaobrazek;
    bool p_zelvarmailclient = false;
    bool p_platebniterminal = false;
    bool p_sqlfiltergrid = false;
    QString p_dravuneparametry = QStringLiteral("VYPNUTO");
    QVariantMap p_api;
    Subject p_osubjekt;
    QString p_subjektdic;
    QString p_subjektguid;
    OutsidePrograms outside;
    // The registry reader of testostrev (none on this platform unless the program installs one).
    RegistryReader registry;
    int p_defaultbackcolor = kZelvarColour;
    double p_oletreefontsizeinit = 0;
    int windowColour = kZelvarColour;

    QLineEdit* txtFirma() const { return txtFirma_; }
    QLineEdit* txtStatus() const { return txtStatus_; }
    QPushButton* cmdPrehled() const { return cmdPrehled_; }
    QTimer* reminderTimer() const { return timPripomenuti_; }
    QSplitter* contr1() const { return contr1_; }
    QSplitter* contr2() const { return contr2_; }
    // The help pane `OleNapoveda` with its heading and buttons (filled by the help pane's code).
    QTextBrowser* helpPane() const { return oleNapoveda_; }
    QLabel* lblNapoveda() const { return lblNapoveda_; }
    QLabel* lblPlocha() const { return lblPlocha_; }
    QPushButton* cmdNapovedaZpet() const { return cmdNapovedaZpet_; }
    QPushButton* cmdNapovedaDale() const { return cmdNapovedaDale_; }

    // The settings the window would save now.
    ZelvarSettings currentSettings() const;

protected:
    void showEvent(QShowEvent* event) override;
    void changeEvent(QEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    // While the layout designer is open the main window cannot be closed.
    void closeEvent(QCloseEvent* event) override;

private:
    bool init();
    void installDefaultHooks();
    void buildMenuBar();
    QMenu* buildPopup(const MenuEntry& popup, QWidget* parent);
    void updatePopup(QMenu* menu);
    void applySettings(const ZelvarSettings& s);
    void showStatus();
    void showPlugins();
    void printerSetup();
    void release();

    ZelvarLife life_;
    ZelvarSettings settings_;
    bool started_ = false;
    bool released_ = false;
    bool centred_ = false;
    bool pluginsReported_ = false;

    QWidget* treeHost_ = nullptr;
    QWidget* desktopHost_ = nullptr;
    QSplitter* contr1_ = nullptr;
    QSplitter* contr2_ = nullptr;
    QLabel* lblStrom_ = nullptr;
    QLabel* lblPlocha_ = nullptr;
    QLabel* lblNapoveda_ = nullptr;
    QTextBrowser* oleNapoveda_ = nullptr;
    QPushButton* cmdNapovedaZpet_ = nullptr;
    QPushButton* cmdNapovedaDale_ = nullptr;
    QPushButton* cmdPrehled_ = nullptr;
    QLineEdit* txtFirma_ = nullptr;
    QLineEdit* txtStatus_ = nullptr;
    QTimer* timPripomenuti_ = nullptr;
    QList<QPair<QMenu*, const MenuEntry*>> pads_;
    QHash<QAction*, const MenuEntry*> entries_;
};

// The main window of the run, null outside its life.
ZelvarWindow* zelvarWindow();

}  // namespace zelvar::shell
