// The main window's rules without a window: its settings file, the workstation, SYSTEM_ADMIN
// and USERNAME_AGENDA_, the caption, the status line from the holiday calendar, and the
// clean-up that touches only what the program owns.
#include "shell/mainwindowlogic.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>

#include "fakes.h"
#include "knih/core/appstate.h"
#include "knih/data/dataset.h"
#include "knih/data/schema.h"
#include "knih/data/schemaupdate.h"
#include "knih/settings/variables.h"

namespace zelvar::testing {
namespace {

using namespace zelvar::shell;

TEST(ZelvarSettingsFile, DefaultsWithoutAFileAndTheSavedValuesRoundTrip) {
    ScopedFakes fakes;
    const QString path = fakes.path("Data/Zelvar.003");
    ZelvarSettings s;
    // A missing file is reported as false and leaves the defaults in place, so the object can be
    // used either way.
    EXPECT_FALSE(s.read(path));
    EXPECT_EQ(s.firma, "1");
    EXPECT_EQ(s.plocha, "ostatni");
    EXPECT_EQ(s.zvetsenizelvar, 1.0);
    EXPECT_EQ(s.plochabarva, rgbNumber(191, 227, 249));
    EXPECT_FALSE(s.left.has_value());  // the window is centred in its designed size
    EXPECT_FALSE(s.width.has_value());

    s.firma = "2";
    s.left = 10, s.top = 20, s.width = 1000, s.height = 700, s.contr2 = 250;
    s.state = 0;
    s.plocha = "faktury";
    s.czechcollate = true;
    s.zvetsenizelvar = 1.25;
    // With true, position and size are saved too; the next test passes false and finds them
    // absent.
    s.write(path, true);
    ZelvarSettings r;
    ASSERT_TRUE(r.read(path));
    EXPECT_EQ(r.firma, "2");
    // The fields are optional, so comparing with a number also fails if the value was not saved at
    // all.
    EXPECT_EQ(r.left, 10);
    EXPECT_EQ(r.width, 1000);
    EXPECT_EQ(r.contr2, 250);
    EXPECT_EQ(r.plocha, "faktury");
    EXPECT_TRUE(r.czechcollate);
    EXPECT_DOUBLE_EQ(r.zvetsenizelvar, 1.25);
}

TEST(ZelvarSettingsFile, MaximisedKeepsNoGeometryZoomBelowOneAndStatesAreCorrected) {
    ScopedFakes fakes;
    const QString path = fakes.path("Data/Zelvar.001");
    ZelvarSettings s;
    s.left = 50, s.width = 1200;
    s.state = 2;
    // A zoom below 1 does not survive the round trip: 0.5 is read back as 1.0.
    s.zvetsenizelvar = 0.5;
    s.write(path, false);  // closed maximised: position and size are not saved
    ZelvarSettings r;
    ASSERT_TRUE(r.read(path));
    EXPECT_EQ(r.state, 2);
    EXPECT_FALSE(r.left.has_value());
    EXPECT_FALSE(r.width.has_value());
    EXPECT_DOUBLE_EQ(r.zvetsenizelvar, 1.0);

    // A minimised state and negative positions from elsewhere are not taken; the designed
    // colour saved is not applied.
    knih::VariableSet raw;
    raw.set("pm_state", knih::Value(knih::Decimal(1)));
    raw.set("pm_left", knih::Value(knih::Decimal(-30)));
    raw.set("pm_plochabarva", knih::Value(knih::Decimal(12345)));
    raw.set("pm_zvetsenizelvar", knih::Value(knih::Decimal::fromString("0.80")));
    raw.write(path);
    ZelvarSettings m;
    // The second argument is the designed colour. The saved 12345 equals it, so it does not count
    // as the user's choice and kZelvarColour is used instead.
    ASSERT_TRUE(m.read(path, 12345));
    // State 1 becomes 0, the position -30 becomes 0 and the zoom 0.80 becomes 1.0.
    EXPECT_EQ(m.state, 0);
    EXPECT_EQ(m.left, 0);
    EXPECT_EQ(m.plochabarva, kZelvarColour);
    EXPECT_DOUBLE_EQ(m.zvetsenizelvar, 1.0);
}

TEST(ZelvarSettingsFile, PathInTheSharedDataOrTheLocalCopyWhichTakesTheWorkstationFiles) {
    ScopedFakes fakes;
    EXPECT_EQ(zelvarSettingsPath(fakes.programDir(), ".003"),
              QDir(fakes.programDir()).filePath("Data/Zelvar.003"));
    fakes.writeFile("Data/Zelvar.003", "x");
    fakes.writeFile("Data/grid.003", "y");
    fakes.writeFile("Data/grid.004", "z");
    const QString local = fakes.path("local/Data");
    // Asking for the path also has an effect on disk when a local folder is given: the files with
    // this workstation's extension are brought there. For .003 that includes grid.003, while
    // grid.004 stays where it is.
    EXPECT_EQ(zelvarSettingsPath(fakes.programDir(), ".003", local),
              QDir(local).filePath("Zelvar.003"));
    EXPECT_TRUE(QFile::exists(QDir(local).filePath("grid.003")));
    EXPECT_FALSE(QFile::exists(QDir(local).filePath("grid.004")));
}

struct StationCase {
    const char* stationname;  // STATIONNAME line of zelvar.cfg, empty for none
    const char* session;
    const char* client;
    const char* user;
    const char* expected;
};

class WorkstationNameTest : public ::testing::TestWithParam<StationCase> {};

TEST_P(WorkstationNameTest, FirstRuleThatApplies) {
    ScopedFakes fakes;
    const StationCase& c = GetParam();
    // With an empty value no configuration file is written at all, so these cases also cover a
    // program folder without one.
    if (*c.stationname)
        fakes.writeFile("Data/zelvar.cfg", QByteArray("STATIONNAME=") + c.stationname);
    fakes.environment->vars = {
        {"SESSIONNAME", c.session}, {"CLIENTNAME", c.client}, {"USERNAME", c.user}};
    // The part from the # on is expected to be dropped, which leaves KANCELAR.
    fakes.environment->computer = "KANCELAR#novak";
    // The name is padded with blanks to 15 characters: "PC-12" is followed by ten of them. Code
    // that compares names has to allow for this.
    EXPECT_EQ(workstationName(), QString::fromUtf8(c.expected).leftJustified(15, ' '));
}

// STATIONNAME=USERNAME wins even in an RDP session. Otherwise an RDP session gives the client's
// name, an ICA session the user's name, and the console, an empty client name or an empty session
// the computer's name.
INSTANTIATE_TEST_SUITE_P(
    Rules, WorkstationNameTest,
    ::testing::Values(StationCase{"", "RDP-Tcp#3", "PC-12", "novak", "PC-12"},
                      StationCase{"USERNAME", "RDP-Tcp#3", "PC-12", "novak", "novak"},
                      StationCase{"", "ICA-tcp#1", "PC-12", "svoboda", "svoboda"},
                      StationCase{"", "Console", "PC-12", "novak", "KANCELAR"},
                      StationCase{"", "RDP-Tcp#3", "", "novak", "KANCELAR"},
                      StationCase{"", "", "", "", "KANCELAR"}));

TEST(Workstation, NumberExtensionAndLowestFreeNumber) {
    EXPECT_EQ(lowestFreeNumber({}), 1);
    EXPECT_EQ(lowestFreeNumber({1, 2}), 3);
    // Numbers count from 1 and gaps are filled first: with 2 and 5 taken the answer is 1, and with
    // 1, 2 and 4 taken it is 3.
    EXPECT_EQ(lowestFreeNumber({2, 5}), 1);
    EXPECT_EQ(lowestFreeNumber({1, 2, 4}), 3);
    EXPECT_EQ(workstationExtension(lowestFreeNumber({1, 2})), ".003");
    // The number is filled with zeros to three digits, so 12 gives .012.
    EXPECT_EQ(workstationExtension(12), ".012");
}

TEST(Workstation, SystemAdminComparesTheAccountInUpperCaseWithTheListAsWritten) {
    // "novak" becomes NOVAK and is found. The list itself is not converted, so "admin" in the list
    // does not match ADMIN. Blanks after a comma do not matter, and names are compared whole, so
    // NOVAKOVA is no match for NOVAK.
    EXPECT_EQ(systemAdmin("ADMIN,NOVAK", "novak"), "YES");
    EXPECT_EQ(systemAdmin("ADMIN, NOVAK", "Novak"), "YES");
    EXPECT_EQ(systemAdmin("ADMIN,NOVAKOVA", "novak"), "NO");
    EXPECT_EQ(systemAdmin("admin", "admin"), "NO");
    // Without a list or without an account there is no answer, which is kept apart from a plain
    // NO.
    EXPECT_EQ(systemAdmin("", "novak"), "UNDEFINED");
    EXPECT_EQ(systemAdmin("ADMIN", ""), "UNDEFINED");
    EXPECT_FALSE(osAccountName().isEmpty());
}

TEST(Workstation, UsernameAgendaLimitsTheCompanies) {
    EXPECT_TRUE(usernameAgenda("NONE", "1").none);
    // Company 1 is not in the list "3,5", so the first listed one replaces it; company 5 is listed
    // and stays. ALL and an empty setting leave the wanted company alone.
    EXPECT_EQ(usernameAgenda("3,5", "1").company, "3");
    EXPECT_EQ(usernameAgenda("3,5", "5").company, "5");
    EXPECT_EQ(usernameAgenda("ALL", "7").company, "7");
    EXPECT_EQ(usernameAgenda("", "7").company, "7");
}

TEST(ZelvarCaption, VersionDateModesAndSecondInstance) {
    // The date loses its year, so 15.10.2024 appears as "15.10.". The last flag says whether this
    // is the first instance; false adds " (2)" at the end.
    EXPECT_EQ(zelvarCaption("2024.10", "15.10.2024", false, false, true),
              "ZELVAR - účetní a evidenční systém (verze 2024.10 ze dne 15.10.)");
    EXPECT_EQ(zelvarCaption("2024.10", "15.10.2024", true, true, false),
              "ZELVAR - účetní a evidenční systém (verze 2024.10 ze dne 15.10. SQL klient) (2)");
}

TEST(StatusLine, WeekdayDateNameDayPublicHolidayAndTomorrowAcrossTheMonthEnd) {
    // A small calendar in place of the table, asked by month and then day. Days it does not know
    // give no value, and the flag marks public holidays.
    const HolidayLookup lookup = [](int m, int d) -> std::optional<Svatek> {
        if (m == 1 && d == 15) return Svatek{"Alice", false};
        if (m == 1 && d == 16) return Svatek{"Ctirad", false};
        if (m == 1 && d == 31) return Svatek{"Marika", false};
        if (m == 2 && d == 1) return Svatek{"Hynek", false};
        if (m == 5 && d == 1) return Svatek{"Svátek práce", true};
        if (m == 5 && d == 8) return Svatek{"Den vítězství", true};
        if (m == 5 && d == 7) return Svatek{"Stanislav", false};
        return std::nullopt;
    };
    StatusLine s = statusLine(QDate(2024, 1, 15), lookup);
    EXPECT_EQ(s.text, " Pondělí 15.01.2024 (svátek má Alice)");
    EXPECT_EQ(s.toolTip, "Zítra má svátek Ctirad");
    s = statusLine(QDate(2024, 1, 31), lookup);
    // Tomorrow is worked out as a date, so 31 January asks for month 2, day 1 and finds Hynek.
    EXPECT_EQ(s.toolTip, "Zítra má svátek Hynek");
    s = statusLine(QDate(2024, 5, 1), lookup);
    EXPECT_EQ(s.text, " Středa 01.05.2024 (Svátek práce)");
    s = statusLine(QDate(2024, 5, 7), lookup);  // tomorrow is a public holiday: no tooltip
    EXPECT_EQ(s.toolTip, "");
    // No entry for 14 January, so the brackets are left out altogether.
    EXPECT_EQ(statusLine(QDate(2024, 1, 14), lookup).text, " Neděle 14.01.2024");
    // The user's name is trimmed before it is put in quotes; an empty name leaves the text as it
    // was.
    EXPECT_EQ(statusWithUser(" Neděle 14.01.2024", " Novák "),
              " Neděle 14.01.2024, uživatel \"Novák\"");
    EXPECT_EQ(statusWithUser(" Neděle 14.01.2024", ""), " Neděle 14.01.2024");
}

TEST(Svatky, TheCalendarIsSeededOnceAndReadByMonthAndDay) {
    ScopedFakes fakes;
    // The order matters: the tables have to be declared before the system is created, and the
    // calendar can be filled only after that. These calls report an error through their result, so
    // false means success.
    declareShellTables(knih::appSchema());
    ASSERT_FALSE(knih::createSystem());
    auto set = std::make_shared<knih::DataSet>();
    ASSERT_FALSE(seedSvatky(*set));
    ASSERT_FALSE(seedSvatky(*set));  // a second run adds nothing
    const HolidayLookup lookup = svatkyLookup(set);
    EXPECT_EQ(lookup(1, 15)->jmeno, "Alice");
    EXPECT_EQ(lookup(12, 24)->statni, true);
    // 29 February has its own entry, so the calendar serves leap years too, while 30 February
    // gives no value.
    EXPECT_EQ(lookup(2, 29)->jmeno, "Horymír");
    EXPECT_EQ(lookup(12, 31)->jmeno, "Silvestr");
    EXPECT_FALSE(lookup(2, 30).has_value());
    auto count = set->select("SELECT COUNT(*) AS n FROM svatky", {}, "c_n");
    ASSERT_TRUE(count.ok());
    // One row for each day of a leap year; a second seeding that added its rows again would give
    // 732.
    EXPECT_EQ(set->cursor("c_n").number("n"), knih::Decimal(366));
    EXPECT_EQ(statusLine(QDate(2024, 9, 28), lookup).text,
              " Sobota 28.09.2024 (Den české státnosti)");
}

TEST(CleanUp, OnlyFoldersOfGoneInstancesAndOnlyTheProgramsOwnUnderscoreFiles) {
    ScopedFakes fakes;
    const QString temp = fakes.path("tmp");
    const QString running = QDir(temp).filePath("11111111-2222-3333-4444-555555555555");
    const QString gone = QDir(temp).filePath("aaaaaaaa-2222-3333-4444-555555555555");
    const QString foreign = QDir(temp).filePath("bbbbbbbb-2222-3333-4444-555555555555");
    // The returned object holds the folder for as long as it lives, so it has to outlast the
    // clean-up below to play the running instance.
    auto held = holdInstanceFolder(running);
    ASSERT_TRUE(held);
    {
        auto other = holdInstanceFolder(gone);
        ASSERT_TRUE(other);
    }                        // released: that instance is gone, its lock file stays behind
    QDir().mkpath(foreign);  // not made by an instance of ours
    const QStringList removed = removeGoneInstanceFolders(temp);
    // Of the three folders only the released one goes. The held one is still in use, and the one
    // made with mkpath was not set up through holdInstanceFolder, so a name of the right form is
    // not enough for removal.
    EXPECT_EQ(removed, QStringList{gone});
    EXPECT_TRUE(QDir(running).exists());
    EXPECT_TRUE(QDir(foreign).exists());

    fakes.writeFile("_zelvar.tmp", "x");
    fakes.writeFile("_faktura_uzivatele.txt", "keep");
    // The leading underscore alone does not mark a file as the program's own: _zelvar.tmp goes and
    // the user's text file stays.
    removeOwnUnderscoreFiles(fakes.programDir());
    EXPECT_FALSE(QFile::exists(fakes.path("_zelvar.tmp")));
    EXPECT_TRUE(QFile::exists(fakes.path("_faktura_uzivatele.txt")));
}

}  // namespace
}  // namespace zelvar::testing
