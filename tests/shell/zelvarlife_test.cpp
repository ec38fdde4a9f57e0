// The main window's life cycle over fake services: the start's workstation and settings, the
// jobs of the first activation in their order, a refused login, a company switch, reminders,
// the change of user and the closing.
#include "shell/zelvarlife.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>

#include "fakes.h"
#include "knih/core/appstate.h"
#include "knih/settings/variables.h"

namespace zelvar::testing {
namespace {

using namespace zelvar::shell;

struct Recorder {
    QStringList calls;
    bool loginRefused = false;
    bool blocked = false;
    QList<int> stations = {1, 2};

    ZelvarHooks hooks() {
        ZelvarHooks h;
        h.stationNumber = [](const QString&) -> std::optional<int> { return std::nullopt; };
        h.registerStation = [this](const QString& name) -> std::optional<int> {
            const int n = lowestFreeNumber(stations);
            calls << QString("register %1 %2").arg(name).arg(n);
            return n;
        };
        h.stanicetest = [this](const QString& a, const QString& s, const QString& c, bool i) {
            calls << QString("stanicetest %1 %2 %3 %4").arg(a, s.trimmed(), c).arg(i);
            return a == "start" && blocked;
        };
        h.login.hasAdministrator = [] { return true; };
        h.login.pristuptest = [this](bool change) {
            calls << QString("login %1").arg(change);
            if (!loginRefused) knih::appState().zelvar.p_heslo = "GUID-1";
            return loginRefused;
        };
        h.company.companies = []() -> knih::Result<QList<CompanyInfo>> {
            return QList<CompanyInfo>{{"1", "ZELVAR", "J"}, {"2", "Pekárna", "P"}};
        };
        h.company.openOverview = [this](bool tasks) { calls << QString("overview %1").arg(tasks); };
        h.company.defstrom = [this] { calls << "strom " + knih::appState().gs_firma; };
        h.openWindow = [this](const QString& w, const QVariantList& a) {
            QStringList args;
            for (const QVariant& v : a) args << v.toString();
            calls << "open " + w + (args.isEmpty() ? QString() : QString(" " + args.join(",")));
            return QVariant();
        };
        h.wwwInfo = [this] { calls << "wwwinfo"; };
        h.reminderTimer = [this](bool on) { calls << QString("timer %1").arg(on); };
        h.createToolbar = [this] { calls << "toolbar"; };
        h.quit = [this](bool noQuestion) { calls << QString("quit %1").arg(noQuestion); };
        return h;
    }
};

TEST(ZelvarStart, NewWorkstationGetsTheLowestFreeNumberAndTheSettingsChooseTheCompany) {
    ScopedFakes fakes;
    fakes.environment->vars = {{"SESSIONNAME", "RDP-Tcp#1"}, {"CLIENTNAME", "PC-12"}};
    knih::VariableSet saved;
    saved.set("pm_firma", knih::Value(QString("2")));
    saved.write(fakes.path("Data/Zelvar.003"));
    Recorder r;
    ZelvarLife life(r.hooks());
    const ZelvarStart s = life.start();
    ASSERT_TRUE(s.ok);
    EXPECT_EQ(r.calls, QStringList{"register PC-12 3"});
    const knih::AppState& st = knih::appState();
    EXPECT_EQ(st.zelvar.p_jmenostanice, "PC-12          ");
    EXPECT_EQ(st.zelvar.p_memstanice, ".003");
    EXPECT_EQ(st.gs_firma, "2");
    EXPECT_EQ(s.settingsPath, fakes.path("Data/Zelvar.003"));
    EXPECT_EQ(st.zelvar.p_systemadmin, "UNDEFINED");
    EXPECT_EQ(life.p_infoplocha, "NEZZACNEME");
}

TEST(ZelvarStart, AccountRulesComeFromTheOperatingSystemNotFromUsername) {
    ScopedFakes fakes;
    const QString account = osAccountName().toUpper();
    fakes.environment->vars = {{"USERNAME", "ADMIN"}};  // set by anyone: not trusted
    fakes.writeFile("Data/zelvar.cfg", ("SYSTEM_ADMIN=ADMIN," + account + "\nUSERNAME_AGENDA_" +
                                        account + "=4,5\nERROR_LOG=ON\n")
                                           .toUtf8());
    Recorder r;
    ZelvarLife life(r.hooks());
    ASSERT_TRUE(life.start().ok);
    EXPECT_EQ(knih::appState().zelvar.p_systemadmin, "YES");
    EXPECT_EQ(knih::appState().gs_firma, "4");
    EXPECT_EQ(life.p_username_agenda, "4,5");
    EXPECT_TRUE(knih::appState().zelvar.p_errorlog.startsWith("ProgramStart 15.01.2024 10:00:00"));

    fakes.writeFile("Data/zelvar.cfg", ("USERNAME_AGENDA_" + account + "=NONE\n").toUtf8());
    ZelvarLife refused(r.hooks());
    EXPECT_FALSE(refused.start().ok);
    EXPECT_EQ(fakes.messages->texts(), QStringList{kTextNoAgenda});
}

TEST(ZelvarStart, UsernameNamingAListedAdministratorGivesNoRights) {
    ScopedFakes fakes;
    if (osAccountName().toUpper() == "ADMIN") GTEST_SKIP() << "the account itself is ADMIN";
    fakes.environment->vars = {{"USERNAME", "ADMIN"}};
    fakes.writeFile("Data/zelvar.cfg", "SYSTEM_ADMIN=ADMIN\n");
    Recorder r;
    ZelvarLife life(r.hooks());
    ASSERT_TRUE(life.start().ok);
    EXPECT_EQ(knih::appState().zelvar.p_systemadmin, "NO");
}

TEST(ZelvarActivation, FirstActivationRunsTheJobsInOrderOnce) {
    ScopedFakes fakes;
    fakes.clock->current = QDateTime(QDate(2025, 2, 3), QTime(9, 0));
    knih::AppState& st = knih::appState();
    st.g_moduly = "J1FSZO P1FSZO";
    st.g_cisverze = "2024.12";
    Recorder r;
    ZelvarLife life(r.hooks());
    life.start();
    ASSERT_TRUE(life.openCompany());
    fakes.writeFile("Data/1/KurzyAutomatickaAktualizace.003", "");
    life.p_aktivace = true;
    r.calls.clear();
    ASSERT_TRUE(life.activate());
    EXPECT_EQ(r.calls, (QStringList{"toolbar", "stanicetest start PC01 1 1", "login 1",
                                    "overview 1", "wwwinfo", "open uzivatel", "timer 1",
                                    "open sazbydph INIT_SAZBY", "open kurzy AUTOMATICKY"}));
    EXPECT_FALSE(life.p_aktivace);
    r.calls.clear();
    ASSERT_TRUE(life.activate());  // each later activation only refreshes
    EXPECT_TRUE(r.calls.isEmpty());
}

TEST(ZelvarActivation, RefusedLoginClearsThePresenceAndReleasesTheWindow) {
    ScopedFakes fakes;
    Recorder r;
    r.loginRefused = true;
    ZelvarLife life(r.hooks());
    life.start();
    life.openCompany();
    life.p_aktivace = true;
    r.calls.clear();
    EXPECT_FALSE(life.activate());
    EXPECT_EQ(r.calls.last(), "stanicetest end PC01  0");
}

TEST(ZelvarActivation, BlockedCompanyReleasesTheWindow) {
    ScopedFakes fakes;
    Recorder r;
    r.blocked = true;
    ZelvarLife life(r.hooks());
    life.start();
    life.openCompany();
    life.p_aktivace = true;
    EXPECT_FALSE(life.activate());
    EXPECT_FALSE(r.calls.contains("login 1"));
}

TEST(ZelvarActivation, ACompanySwitchReopensWithoutToolbarOrLogin) {
    ScopedFakes fakes;
    Recorder r;
    ZelvarLife life(r.hooks());
    life.start();
    life.openCompany();
    life.p_aktivace = true;
    ASSERT_TRUE(life.activate());
    r.calls.clear();
    life.switchCompany("2", false);
    ASSERT_TRUE(life.activate());
    EXPECT_EQ(knih::appState().gs_firma, "2");
    EXPECT_EQ(knih::appState().g_typuc, "P");
    EXPECT_TRUE(r.calls.contains("strom 2"));
    EXPECT_FALSE(r.calls.contains("toolbar"));
    EXPECT_FALSE(r.calls.contains("login 1"));
    EXPECT_FALSE(life.p_deffirmu);
}

TEST(ZelvarActivation, DataUpdateAfterANewVersionUpdatesFlaggedCompaniesUnderTheProgramLock) {
    ScopedFakes fakes;
    fakes.writeFile("LblUpdate", "");
    fakes.writeFile("Data/3/LblUpdate", "");
    fakes.writeFile("_zelvar.tmp", "");
    Recorder r;
    ZelvarHooks h = r.hooks();
    h.updateRows = [] {
        return QList<ZelvarHooks::UpdateRow>{
            {"1", "ZELVAR", false}, {"2", "Pekárna", true}, {"3", "Spolek", false}};
    };
    h.updateCompanyData = [&r](const QString& folder, const QString&, const QString& caption) {
        r.calls << "update " + QDir(folder).dirName() + " " + caption;
        return !folder.endsWith("2");
    };
    ZelvarLife life(h);
    life.start();
    life.openCompany();
    life.p_aktivace = true;
    r.calls.clear();
    ASSERT_TRUE(life.activate());
    EXPECT_EQ(r.calls.mid(2, 4),
              (QStringList{"stanicetest setzamek PC01  0", "update 1 ZELVAR (1/2)",
                           "update 2 Pekárna (2/2)", "stanicetest resetzamek PC01  0"}));
    EXPECT_FALSE(QFile::exists(fakes.path("LblUpdate")));
    EXPECT_FALSE(QFile::exists(fakes.path("Data/3/LblUpdate")));
    EXPECT_FALSE(QFile::exists(fakes.path("Data/1/LblUpdateAgenda")));
    EXPECT_TRUE(QFile::exists(fakes.path("Data/2/LblUpdateAgenda")));  // failed
    EXPECT_TRUE(QFile::exists(fakes.path("Data/3/LblUpdateAgenda")));  // updated when opened
    EXPECT_FALSE(QFile::exists(fakes.path("_zelvar.tmp")));
}

TEST(ZelvarReminders, DueForEveryoneWithoutLoginAndQuietWhileTheTaskListIsOpen) {
    ScopedFakes fakes;
    Recorder r;
    ZelvarHooks h = r.hooks();
    bool tasksOpen = false;
    h.isOpen = [&tasksOpen](const QString& w) { return tasksOpen && w == "ukoly"; };
    ZelvarLife life(h);
    life.reminderTick();
    EXPECT_TRUE(r.calls.isEmpty());  // no reminder file
    knih::VariableSet f;
    f.set("p_pripomenuti", knih::Value(QString("GUID-2")));
    f.write(fakes.path("Data/1/pripomenuti.mem"));
    life.reminderTick();
    EXPECT_EQ(r.calls, QStringList{"open ukolypripomenuti"});
    knih::appState().zelvar.p_heslo = "GUID-1";
    life.reminderTick();
    EXPECT_EQ(r.calls.size(), 1);
    knih::appState().zelvar.p_heslo = "GUID-2";
    tasksOpen = true;
    life.reminderTick();
    EXPECT_EQ(r.calls.size(), 1);
}

TEST(ZelvarChangeUser, BackButtonEndsTheRunWithoutTheQuestion) {
    ScopedFakes fakes;
    Recorder r;
    r.loginRefused = true;
    ZelvarLife life(r.hooks());
    life.changeUser();
    EXPECT_EQ(r.calls, (QStringList{"login 0", "quit 1"}));
}

TEST(ZelvarClosing, FullCloseClearsThePresenceAndSavesTheSettings) {
    ScopedFakes fakes;
    Recorder r;
    ZelvarLife life(r.hooks());
    const ZelvarStart s = life.start();
    r.calls.clear();
    ZelvarSettings settings = s.settings;
    settings.firma = "2";
    life.destroy(false, settings, true);
    EXPECT_EQ(r.calls, QStringList{"stanicetest end PC01  0"});
    ZelvarSettings back;
    ASSERT_TRUE(back.read(s.settingsPath));
    EXPECT_EQ(back.firma, "2");
    r.calls.clear();
    life.destroy(true, settings, true);  // the switch only saves
    EXPECT_TRUE(r.calls.isEmpty());
}

}  // namespace
}  // namespace zelvar::testing

namespace zelvar::testing {
namespace {

using namespace zelvar::shell;

TEST(ZelvarPrepareData, SqlModeNeedsTheSystemConnectionAndMarksLaterStartsAsLocalCopies) {
    ScopedFakes fakes;
    knih::AppState& s = knih::appState();
    s.g_sqlverze = true;
    s.g_moduly = "JP";
    Recorder r;
    ZelvarHooks h = r.hooks();
    ZelvarLife noConnection(h);
    EXPECT_FALSE(noConnection.prepareData());
    EXPECT_TRUE(QFile::exists(fakes.path("Data/AppLocalSession")));

    h.connectSystem = [&r](bool update) {
        r.calls << QString("system %1").arg(update);
        return true;
    };
    h.serverMinDate = [] { return QDate(1900, 1, 1); };
    ZelvarLife life(h);
    EXPECT_TRUE(life.prepareData());
    EXPECT_EQ(s.g_moduly, "JPQ");
    EXPECT_EQ(s.g_sqlmindate, QDate(1900, 1, 1));
    EXPECT_EQ(r.calls, QStringList{"system 0"});

    h.refreshViewDatabases = [] { return false; };
    ZelvarLife locked(h);
    EXPECT_FALSE(locked.prepareData());
    EXPECT_EQ(fakes.messages->texts(), QStringList{kTextViewsLocked});
}

TEST(ZelvarPrepareData, LocalUpdateRefusedWhileTheCompanyTableIsSharedOrDamaged) {
    ScopedFakes fakes;
    fakes.writeFile("LblUpdate", "");
    Recorder r;
    for (const auto& [error, text] : std::vector<std::pair<knih::DbError, QString>>{
             {knih::DbError::locked(), kTextCompaniesShared},
             {knih::DbError::failed("poškozeno"), kTextCompaniesDamaged}}) {
        fakes.messages->boxes.clear();
        ZelvarHooks h = r.hooks();
        h.testCompanyTable = [e = error] { return e; };
        ZelvarLife life(h);
        life.start();
        EXPECT_FALSE(life.prepareData());
        EXPECT_EQ(fakes.messages->texts(), QStringList{text});
    }
    ZelvarHooks h = r.hooks();
    h.updateSystemData = [&r] {
        r.calls << "system update";
        return true;
    };
    ZelvarLife life(h);
    life.start();
    EXPECT_TRUE(life.prepareData());
    EXPECT_TRUE(r.calls.contains("system update"));
}

}  // namespace
}  // namespace zelvar::testing

namespace zelvar::testing {
namespace {

using namespace zelvar::shell;

TEST(ZelvarActivation, CrmPromptWizardAfterANewVersionAndRetailAutostart) {
    ScopedFakes fakes;
    fakes.writeFile("LblUpdate", "");
    knih::AppState& st = knih::appState();
    st.g_moduly = "J1FSZOC P1FSZOC";
    Recorder r;
    ZelvarHooks h = r.hooks();
    h.login.pristuptest = [](bool) {
        knih::appState().zelvar.p_heslo = "GUID-1";
        knih::appState().zelvar.p_uzivatel = "Novák";
        return false;
    };
    h.crmCount = [](const QString& user) { return user == "Novák" ? 3 : 0; };
    h.retailAutostart = [] { return true; };
    h.updateRows = [] { return QList<ZelvarHooks::UpdateRow>{}; };
    h.openWindow = [&r](const QString& w, const QVariantList& a) {
        r.calls << "open " + w + (a.isEmpty() ? QString() : QString(" " + a.first().toString()));
        return w == "Pruvodce" ? QVariant(QStringLiteral("IDENTIFIKACE")) : QVariant();
    };
    fakes.messages->answers = {knih::Answer::Yes};
    ZelvarLife life(h);
    life.start();
    ASSERT_TRUE(life.openCompany());
    life.p_aktivace = true;
    r.calls.clear();
    ASSERT_TRUE(life.activate());
    EXPECT_EQ(fakes.messages->texts(),
              QStringList{"Nalezeny přidělené aktivity v CRM modulu (3).\nProvést jejich zobrazení?"});
    EXPECT_TRUE(r.calls.contains("open CRM MOJE_PRIDELENO"));
    const qsizetype wizard = r.calls.indexOf("open Pruvodce ZADAT_IDENTIFIKACI");
    ASSERT_GE(wizard, 0);
    EXPECT_EQ(r.calls.at(wizard + 1), "open uzivatel");
    EXPECT_EQ(r.calls.last(), "open sklmprodej AUTOSTART");
    EXPECT_EQ(life.p_infoplocha, "NAPOVEDA");
}

}  // namespace
}  // namespace zelvar::testing
