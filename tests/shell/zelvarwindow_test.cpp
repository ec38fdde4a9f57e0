// The main window offscreen: its first start without a settings file, the settings it saves
// and reopens with, the company and status lines, the menu bar following the company and the
// menu's own commands.
#include "shell/zelvarwindow.h"

#include <gtest/gtest.h>

#include <QAction>
#include <QCryptographicHash>
#include <QApplication>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QScreen>
#include <QSplitter>
#include <QTimer>

#include "fakes.h"
#include "knih/core/appstate.h"
#include "knih/data/schema.h"
#include "knih/data/schemaupdate.h"
#include "knih/forms/fgrid.h"
#include "shell/windowhost.h"

namespace zelvar::testing {
namespace {

using namespace zelvar::shell;

class ZelvarWindowTest : public ::testing::Test {
protected:
    ScopedFakes fakes;
    void SetUp() override {
        fakes.clock->current = QDateTime(QDate(2024, 1, 15), QTime(10, 0));
        knih::appState().g_moduly = "J1FSZO P1FSZO";
        declareShellTables(knih::appSchema());
        ASSERT_FALSE(knih::createSystem());
    }
};

TEST_F(ZelvarWindowTest, FirstStartIsCentredInTheDesignedSizeWithCompanyOne) {
    ZelvarWindow w;
    ASSERT_TRUE(w.start());
    EXPECT_TRUE(w.isVisible());
    EXPECT_EQ(w.size(), QSize(ZelvarWindow::design().width, ZelvarWindow::design().height));
    const QRect screen = w.screen()->availableGeometry();
    EXPECT_LE(std::abs(w.frameGeometry().center().x() - screen.center().x()), 2);
    EXPECT_EQ(knih::appState().gs_firma, "1");
    EXPECT_EQ(w.p_plocha, "ostatni");
    EXPECT_EQ(knih::appState().zelvar.p_zvetsenizelvar, 1.0);
    EXPECT_EQ(w.palette().color(QPalette::Window), QColor(191, 227, 249));
    EXPECT_EQ(w.txtFirma()->text(), " 1) \"ZELVAR\"  (Daňová evidence)");
    EXPECT_EQ(w.txtStatus()->text(), " Pondělí 15.01.2024 (svátek má Alice)");
    EXPECT_EQ(w.txtStatus()->toolTip(), "Zítra má svátek Ctirad");
    EXPECT_TRUE(w.cmdPrehled()->isVisibleTo(&w));  // letter 1
    EXPECT_TRUE(w.reminderTimer()->isActive());
    EXPECT_EQ(w.reminderTimer()->interval(), 60000);
    EXPECT_EQ(knih::appState().zelvar.p_memstanice, ".001");
    EXPECT_TRUE(w.treeHost()->layout());
    EXPECT_TRUE(w.desktopHost()->layout());
}

TEST_F(ZelvarWindowTest, ClosedMaximisedReopensMaximisedAndTheCompanyIsRemembered) {
    {
        ZelvarWindow w;
        ASSERT_TRUE(w.start());
        knih::appState().gs_firma = "1";
        w.showMaximized();
        QCoreApplication::processEvents();
        w.destroyWindow(false);
    }
    ZelvarSettings saved;
    ASSERT_TRUE(saved.read(fakes.path("Data/Zelvar.001")));
    EXPECT_EQ(saved.state, 2);
    EXPECT_FALSE(saved.width.has_value());
    ZelvarWindow again;
    ASSERT_TRUE(again.start());
    EXPECT_TRUE(again.isMaximized());
}

bool enabledIn(ZelvarWindow& w, const QStringList& path) {
    QAction* a = w.menuAction(path);
    EXPECT_TRUE(a) << path.join(" > ").toStdString();
    if (!a) return false;
    // Popups evaluate their items when they open.
    if (path.size() > 1)
        if (QAction* parent = w.menuAction(path.mid(0, path.size() - 1)); parent && parent->menu())
            Q_EMIT parent->menu()->aboutToShow();
    return a->isEnabled();
}

TEST_F(ZelvarWindowTest, TheBarFollowsTheCompanyWithoutBeingRebuilt) {
    ZelvarWindow w;
    ASSERT_TRUE(w.start());
    EXPECT_EQ(w.menuBar()->actions().size(), 8);
    QAction* danova = w.menuAction({"Účetnictví", "Daňová evidence"});
    QAction* podvojne = w.menuAction({"Účetnictví", "Podvojné účetnictví"});
    EXPECT_TRUE(enabledIn(w, {"Účetnictví", "Daňová evidence"}));
    EXPECT_FALSE(enabledIn(w, {"Účetnictví", "Podvojné účetnictví"}));
    EXPECT_FALSE(enabledIn(w, {"Soubor", "Změna uživatele"}));  // nobody logged in

    knih::appState().g_typuc = "P";
    w.refreshMenus();
    EXPECT_EQ(w.menuAction({"Účetnictví", "Daňová evidence"}), danova);
    EXPECT_FALSE(enabledIn(w, {"Účetnictví", "Daňová evidence"}));
    EXPECT_TRUE(enabledIn(w, {"Účetnictví", "Podvojné účetnictví"}));
    EXPECT_EQ(w.menuAction({"Účetnictví", "Podvojné účetnictví"}), podvojne);

    knih::appState().g_typuc = "N";
    knih::appState().g_firmoduly = "SZ";
    w.refreshMenus();
    EXPECT_FALSE(enabledIn(w, {"Účetnictví"}));
    EXPECT_FALSE(enabledIn(w, {"Fakturace"}));
    EXPECT_TRUE(enabledIn(w, {"Fakturace", "Ostatní funkce", "Roční převod"}));
    EXPECT_FALSE(enabledIn(w, {"Úpravy", "Externí úlohy"}));
}

TEST_F(ZelvarWindowTest, ExportWithTheMainWindowActiveShowsTheMessage) {
    ZelvarWindow w;
    ASSERT_TRUE(w.start());
    w.activateWindow();
    QApplication::setActiveWindow(&w);
    w.menuAction({"Úpravy", "Export dat"})->trigger();
    EXPECT_EQ(fakes.messages->texts(),
              QStringList{"Nejdříve je třeba otevřít seznam položek pro export..."});
    EXPECT_EQ(fakes.messages->boxes.back().request.title, " Upozornění");
}

TEST_F(ZelvarWindowTest, ExportWithAListActiveGoesToTheList) {
    ZelvarWindow w;
    ASSERT_TRUE(w.start());
    knih::FGrid list("adresy");
    list.show();
    QApplication::setActiveWindow(&list);
    ASSERT_EQ(QApplication::activeWindow(), &list);
    w.menuAction({"Úpravy", "Export dat"})->trigger();
    EXPECT_TRUE(fakes.messages->boxes.empty());
}

TEST_F(ZelvarWindowTest, ChangeOfUserLeftByTheBackButtonEndsWithoutTheQuestion) {
    ZelvarWindow w;
    QStringList calls;
    w.hooks().login.hasAdministrator = [] { return true; };
    w.hooks().login.pristuptest = [&calls](bool) {
        calls << "login";
        return false;
    };
    ASSERT_TRUE(w.start());
    knih::appState().zelvar.p_heslo = "GUID-1";
    w.hooks().login.pristuptest = [&calls](bool) {
        calls << "login";
        return true;  // back button
    };
    w.hooks().quit = [&calls](bool noQuestion) { calls << QString("quit %1").arg(noQuestion); };
    w.runMenuCommand(*findMenuEntry({"Soubor", "Změna uživatele"}));
    EXPECT_EQ(calls, (QStringList{"login", "login", "quit 1"}));
    EXPECT_TRUE(fakes.messages->boxes.empty());
}

TEST_F(ZelvarWindowTest, WebAndMailItemsGoToTheMakersPages) {
    ZelvarWindow w;
    ASSERT_TRUE(w.start());
    w.runMenuCommand(*findMenuEntry({"Nápověda", "Stažení programů"}));
    w.runMenuCommand(*findMenuEntry({"Úpravy", "Vzdálená podpora"}));
    ASSERT_EQ(fakes.shell->calls.size(), 2u);
    EXPECT_EQ(fakes.shell->calls[0].target, "https://www.morvane.cz/cz/aktualni-verze-programu/");
    EXPECT_TRUE(fakes.shell->calls[1].target.endsWith("/download/TeamViewerQS_cs.exe"));
}

// Remembers which windows are open, so a second open of the same name can be seen.
class OpenWindowsHost : public WindowHost {
public:
    QStringList log;
    QStringList open;
    OpenResult openWindow(const QString& name, const QVariantList& arguments) override {
        QStringList args;
        for (const QVariant& a : arguments) args << a.toString();
        log << "open " + name + ": " + args.join(", ");
        open << name.toLower();
        return {true, {}, {}};
    }
    bool bringToFront(const QString& name) override {
        if (!open.contains(name.toLower())) return false;
        log << "front " + name;
        return true;
    }
};

TEST_F(ZelvarWindowTest, TheCatalogViewReusesTheOpenCatalogInsteadOfPilingUpWindows) {
    ZelvarWindow w;
    ASSERT_TRUE(w.start());
    auto host = std::make_shared<OpenWindowsHost>();
    setWindowHost(host);
    w.runMenuCommand(*findMenuEntry({"Fakturace", "Ostatní funkce", "Katalog"}));
    w.runMenuCommand(*findMenuEntry({"Fakturace", "Ostatní funkce", "Katalog"}));
    w.runMenuCommand(*findMenuEntry({"Sklady", "Skladové karty"}));
    setWindowHost(nullptr);
    ASSERT_FALSE(host->log.isEmpty());
    EXPECT_TRUE(host->log[0].startsWith("open katalog")) << host->log[0].toStdString();
    EXPECT_EQ(host->log.mid(1), (QStringList{"front katalog", "front katalog"}));
    EXPECT_EQ(host->open, QStringList{"katalog"});
}

TEST_F(ZelvarWindowTest, AnUnsignedPluginLeavesTheExternalTasksItemDisabled) {
    fakes.writeFile("Externi/exm_abc", "abc program");
    fakes.writeFile("Externi/manifest.txt",
                    "exm_abc " + QCryptographicHash::hash("abc program", QCryptographicHash::Sha256)
                                     .toHex());
    fakes.writeFile("Externi/manifest.sig", QByteArray(64, 'x'));  // not the distributor's
    knih::appState().programDir = fakes.programDir();
    ZelvarWindow w;
    ASSERT_TRUE(w.start());
    EXPECT_FALSE(enabledIn(w, {"Úpravy", "Externí úlohy"}));
}

TEST_F(ZelvarWindowTest, ANoAgendaAccountDoesNotOpenTheWindow) {
    const QString account = osAccountName().toUpper();
    fakes.writeFile("Data/zelvar.cfg", ("USERNAME_AGENDA_" + account + "=NONE\n").toUtf8());
    ZelvarWindow w;
    EXPECT_FALSE(w.start());
    EXPECT_FALSE(w.isVisible());
    EXPECT_EQ(fakes.messages->texts(), QStringList{kTextNoAgenda});
}

}  // namespace
}  // namespace zelvar::testing

#include "admin/companies/companyregister.h"
#include "shell/programtables.h"
#include "shell/zelvarwiring.h"

namespace zelvar::testing {
namespace {

TEST(ZelvarServices, AFreshInstallationGetsCompanyOneAndTheWorkstationsItsNumbers) {
    ScopedFakes fakes;
    fakes.clock->current = QDateTime(QDate(2024, 9, 28), QTime(10, 0));
    ASSERT_FALSE(shell::openCompanyData());
    {
        shell::ZelvarWindow w;
        shell::installZelvarServices(w);
        ASSERT_TRUE(w.start());
        EXPECT_EQ(w.txtFirma()->text(), " 1) \"ZELVAR\"  (Daňová evidence)");
        EXPECT_EQ(w.txtStatus()->text(), " Sobota 28.09.2024 (Den české státnosti)");
        EXPECT_EQ(knih::appState().zelvar.p_memstanice, ".001");
        w.destroyWindow(false);
    }
    admin::CompanyRegister reg;
    ASSERT_FALSE(reg.open());
    const auto rows = reg.companies();
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_EQ(rows[0].nazev, "ZELVAR");
    EXPECT_EQ(rows[0].typuc, "J");

    fakes.environment->computer = "PC02";
    shell::ZelvarWindow second;
    shell::installZelvarServices(second);
    ASSERT_TRUE(second.start());
    EXPECT_EQ(knih::appState().zelvar.p_memstanice, ".002");
    EXPECT_TRUE(QFile::exists(fakes.path("Data/Zelvar.001")));
}

}  // namespace
}  // namespace zelvar::testing
