/*
 * Checks the application object Qvrapp and the globals around it against a faked shell, clock,
 * environment and message boxes. Building a Qvrapp sets the instance GUID and the session formats,
 * and destroying it puts the earlier formats back, so block scopes are used to look at both ends.
 * def_globvari() fills appState() from the clock and the program folder, which have to be prepared
 * before the call. The session formats, appState() and the window host are shared by the whole
 * process, which is why several tests put them back. Keys and addresses are followed through to
 * the calls the fake shell recorded.
 */
#include "shell/qvrapp.h"

#include <gtest/gtest.h>

#include <QRegularExpression>

#include "fakes.h"
#include "helpers.h"
#include "knih/core/appstate.h"
#include "knih/settings/variables.h"
#include "shell/globvari.h"
#include "shell/sessionformats.h"
#include "shell/windowhost.h"

namespace zelvar::testing {
namespace {

using shell::Qvrapp;
using shell::sessionFormats;

// Fakes with the instance mark kept in the test's own folder.
struct AppFakes : ScopedFakes {
    // Done in the constructor so that the variable is in place before a test builds its Qvrapp.
    AppFakes() { environment->vars.insert("XDG_RUNTIME_DIR", path("run")); }
};

TEST(Qvrapp, MakesAnInstanceGuidOfThirtySixUpperCaseCharacters) {
    AppFakes fakes;
    Qvrapp app;
    // Five groups of 8, 4, 4, 4 and 12 digits make 32, and the four hyphens bring it to 36
    // characters. Lower-case digits do not match.
    static const QRegularExpression form(
        "^[0-9A-F]{8}-[0-9A-F]{4}-[0-9A-F]{4}-[0-9A-F]{4}-[0-9A-F]{12}$");
    // The test never sets this value itself; it is there once the application object has been
    // built.
    EXPECT_TRUE(form.match(knih::appState().p_instanceguid).hasMatch())
        << knih::appState().p_instanceguid.toStdString();
    EXPECT_TRUE(form.match(Qvrapp::generateguid()).hasMatch());
    // A further call must give a different value, while the one in appState() stays the mark of
    // this instance.
    EXPECT_NE(Qvrapp::generateguid(), knih::appState().p_instanceguid);
}

TEST(Qvrapp, SetsTheProgramFormatsAndRestoresTheEarlierOnes) {
    AppFakes fakes;
    // The saved help file has to exist, because the restoring step skips a help file that is gone;
    // the comparison of the whole structure below would then fail.
    fakes.writeFile("napoveda.chm", "starší nápověda");
    // sessionFormats() hands out a reference to shared state, so it is first cleared of whatever
    // earlier tests left in it.
    sessionFormats() = shell::SessionFormats{};
    sessionFormats().helpFile = fakes.path("napoveda.chm");
    sessionFormats().collation = "GENERAL";
    const shell::SessionFormats before = sessionFormats();
    {
        // The earlier formats are saved here and come back when the object is destroyed at the
        // closing brace. The reference taken next sees later changes as well, since it points at
        // the shared structure.
        Qvrapp app;
        const shell::SessionFormats& f = sessionFormats();
        EXPECT_EQ(f.dateFormat, shell::DateFormat::German);
        EXPECT_TRUE(f.century);
        EXPECT_TRUE(f.hours24);
        EXPECT_TRUE(f.seconds);
        EXPECT_EQ(f.decimalPoint, ",");
        EXPECT_EQ(f.dateSeparator, ".");
        EXPECT_EQ(f.decimals, 3);
        EXPECT_EQ(f.firstDayOfWeek, 1);
        EXPECT_EQ(f.lockAttempts, 5);
        EXPECT_EQ(f.collation, "GENERAL");  // left to each window's own set of tables
        // The size is asserted first because index 24 is the last valid one of 25. The saved text
        // value carries its own quotation marks.
        ASSERT_EQ(app.g_env().size(), 25u);
        EXPECT_EQ(app.g_env()[24].value, "\"GENERAL\"");
        // The program changes them again in between.
        sessionFormats().decimals = 7;
        sessionFormats().dateFormat = shell::DateFormat::Ansi;
        sessionFormats().collation = "CZECH";
    }
    EXPECT_EQ(sessionFormats(), before);

    // A saved help file that is gone by the end is not set back.
    {
        Qvrapp app;
        // The file disappears while the object lives, so the destructor finds a saved path that no
        // longer leads anywhere.
        QFile::remove(fakes.path("napoveda.chm"));
    }
    EXPECT_NE(sessionFormats().helpFile, before.helpFile);
    // Leaves default formats behind for the tests that follow in the same process.
    sessionFormats() = shell::SessionFormats{};
}

TEST(DefGlobvari, PayrollPeriodIsThePreviousCalendarMonth) {
    struct Case {
        QDate today;
        const char* period;
    };
    // January has to step back over the year, 2024/01 giving 202312. The two 31 March cases have
    // no matching day in February and must still give 02, in a leap year and in an ordinary one.
    for (const Case& c : {Case{QDate(2024, 1, 15), "202312"}, Case{QDate(2024, 3, 31), "202402"},
                          Case{QDate(2023, 3, 31), "202302"}, Case{QDate(2024, 12, 1), "202411"}}) {
        AppFakes fakes;
        // The period is worked out from the clock inside def_globvari(), so the date must be set
        // before the call.
        fakes.clock->current = QDateTime(c.today, QTime(8, 0));
        shell::def_globvari();
        EXPECT_EQ(knih::appState().g_mzobdobi, c.period) << c.today.toString().toStdString();
    }
}

TEST(DefGlobvari, GivesEveryGlobalItsInitialValueBeforeAnyCompanyOpens) {
    AppFakes fakes;
    knih::AppState& s = knih::appState();
    s.gs_firma = "7";  // left over from an earlier run in the same process
    s.g_typuc = "P";
    s.g_screenforms = {"faktury"};
    s.g_screenformcount = 1;
    s.g_pathfirma = "x";
    shell::def_globvari();
    EXPECT_EQ(s.gs_firma, "1");
    EXPECT_EQ(s.g_typuc, "N");
    EXPECT_TRUE(s.gf_platce);
    EXPECT_EQ(s.g_moduly, "JFSZ12345679ACGIKMOVPFSZ12345679ACGIKMOV");
    // The optional is emptied, which is a different state from holding an empty string.
    EXPECT_FALSE(s.g_pathfirma.has_value());
    EXPECT_EQ(s.g_sqlhandle, -1);
    EXPECT_EQ(s.g_sqlfiltrvariables.size(), 2);
    EXPECT_TRUE(s.g_sqlfiltrvariables[0].contains("p_OsCislo0"));
    EXPECT_TRUE(s.g_sqlfiltrvariables[1].contains("p_OsCislo"));
    // The reset list is not empty: it holds one blank name while the count is 0. Code walking the
    // open windows must therefore go by the count and not by the length of the list.
    EXPECT_EQ(s.g_screenforms, QStringList{QString()});
    EXPECT_EQ(s.g_screenformcount, 0);
    // The equality holds exactly because the fake clock stands still between the call and the
    // check.
    EXPECT_EQ(s.g_errorretrydatetime, fakes.clock->current);
    EXPECT_TRUE(s.g_cisverze.isEmpty());
    EXPECT_TRUE(s.declared);
}

TEST(DefGlobvari, DeveloperMarkerSelectsMachineCollation) {
    for (const bool developer : {false, true}) {
        AppFakes fakes;
        // The mere presence of the file decides, as its content is empty. Without it the collation
        // is copied from the session formats, here CZECH.
        if (developer) fakes.writeFile("LblVyvoj", "");
        sessionFormats().collation = "CZECH";
        shell::def_globvari();
        EXPECT_EQ(knih::appState().g_collate, developer ? "MACHINE" : "CZECH");
        sessionFormats() = shell::SessionFormats{};
    }
}

TEST(VersionRule, ComparesYearAndMonthAsText) {
    struct Case {
        const char* running;
        const char* rule;
        bool applies;
    };
    // Comparing as text works because the year has four digits and the month always two: "2019/10"
    // beats "2019/05" at the first digit of the month. Equal versions count as reached.
    for (const Case& c : {Case{"2020/01", "2019/12", true}, Case{"2019/10", "2019/05", true},
                          Case{"2019/05", "2019/05", true}, Case{"2019/04", "2019/05", false}}) {
        EXPECT_EQ(knih::versionAtLeast(c.running, c.rule), c.applies) << c.running << " " << c.rule;
    }
}

// Stands in for the real windows and notes the names in the order they are asked for. Reporting
// success lets the caller go on to the next window.
class RecordingHost : public shell::WindowHost {
public:
    QStringList fronted;
    shell::OpenResult openWindow(const QString&, const QVariantList&) override { return {}; }
    bool bringToFront(const QString& name) override {
        fronted << name;
        return true;
    }
};

TEST(Zelvarrefresh, BringsTheOpenWindowsToTheFrontInTheirOrder) {
    struct Case {
        QStringList screenforms;
        int count;
        QStringList fronted;
    };
    for (const Case& c :
         {Case{{QString()}, 0, {}},
          Case{{"faktury", "adresy", "sklad"}, 3, {"faktury", "adresy", "sklad"}}}) {
        AppFakes fakes;
        auto host = std::make_shared<RecordingHost>();
        shell::setWindowHost(host);
        Qvrapp app;
        knih::appState().g_screenforms = c.screenforms;
        knih::appState().g_screenformcount = c.count;
        EXPECT_TRUE(app.handleKey("F5"));  // F5 is bound to zelvarrefresh
        EXPECT_EQ(host->fronted, c.fronted);
        // The host is process-wide; taking it out keeps later rounds and tests from reaching this
        // recorder.
        shell::setWindowHost(nullptr);
    }
}

TEST(Qvrapp, F1OpensTheHelpFileOfTheProgramFolder) {
    AppFakes fakes;
    Qvrapp app;
    EXPECT_TRUE(app.handleKey("F1"));
    ASSERT_EQ(fakes.shell->calls.size(), 1u);
    EXPECT_EQ(fakes.shell->calls[0].kind, "open");
    EXPECT_EQ(fakes.shell->calls[0].target, fakes.path("zelvar.chm"));
}

TEST(Qvrapp, DoEntersTheEventLoopOnlyWhenTheMainWindowStaysOpen) {
    for (const bool stays : {false, true}) {
        AppFakes fakes;
        int loops = 0;
        // The first hook answers whether the main window stays open. The second stands for the
        // event loop: the comma expression counts the call and then returns 0 as its result. The
        // third is left empty.
        Qvrapp app({[&] { return stays; }, [&] { return ++loops, 0; }, {}});
        app.do_();
        EXPECT_EQ(loops, stays ? 1 : 0);
    }
}

// One row of the address table: what is asked for, what the settings and the user answer, and what
// must come of it. Message boxes and notices are compared as separate lists, so a text that
// arrives by the wrong way fails the case.
struct EmwwwCase {
    const char* title;
    QString kind, address, whose;
    QMap<QString, QString> settings;  // values of Data/pm_emwww
    std::vector<Answer> answers;
    QString opened;  // empty: nothing opened
    bool result;
    QStringList boxes;
    QStringList notices;
};

// googletest finds this by argument-dependent lookup and prints the title of a failing row instead
// of the raw bytes of the structure.
void PrintTo(const EmwwwCase& c, std::ostream* os) { *os << c.title; }

class OstatniEmwww : public ::testing::TestWithParam<EmwwwCase> {};

TEST_P(OstatniEmwww, OpensTheRightAddressOrSaysWhyNot) {
    const EmwwwCase& c = GetParam();
    AppFakes fakes;
    // Queued before the call, because the question is asked and answered inside ostatni_emwww().
    for (Answer a : c.answers) fakes.messages->answers.push_back(a);
    Qvrapp::Hooks hooks;
    // A name missing from the row gives nullopt, not an empty text. That leaves the choice of the
    // address to the program, as in the row with the maker's mail, which has no settings and still
    // opens one.
    hooks.emwwwSetting = [&](const QString& name) -> std::optional<QString> {
        if (c.settings.contains(name)) return c.settings.value(name);
        return std::nullopt;
    };
    Qvrapp app(hooks);

    EXPECT_EQ(app.ostatni_emwww(c.kind, c.address, c.whose), c.result) << c.title;
    QString target = c.opened;
    // The rows carry a placeholder because the token is supplied by the program. Targets without
    // the placeholder stay as they are.
    target.replace("<token>", Qvrapp::supportToken());
    if (target.isEmpty()) {
        EXPECT_TRUE(fakes.shell->calls.empty()) << c.title;
    } else {
        // Asserted, not merely expected, since the next line reads the first element.
        ASSERT_EQ(fakes.shell->calls.size(), 1u) << c.title;
        EXPECT_EQ(fakes.shell->calls[0].target, target) << c.title;
    }
    EXPECT_EQ(fakes.messages->texts(), c.boxes) << c.title;
    EXPECT_EQ(fakes.messages->noticeTexts(), c.notices) << c.title;
}

// Compared as a whole, so the odd spacing and the blank at the end are part of the expected text.
const QString kNoAt = "e-Mailová adresa neobsahuje\"@\",přesto pokračovat ?! ";
const QString kEmpty = "Internetová adresa je prázdná, aktivace neproběhne.";

INSTANTIATE_TEST_SUITE_P(
    Cases, OstatniEmwww,
    ::testing::Values(
        EmwwwCase{
            "maker's mail", "E", "", "MORV", {}, {}, "mailto:podpora@morvane.cz", true, {}, {}},
        EmwwwCase{"maker's web from settings",
                  "I",
                  "",
                  "MORV",
                  {{"pm_emwww_wwwmorv", "www.zelvar.example"}},
                  {},
                  "http://www.zelvar.example",
                  true,
                  {},
                  {}},
        EmwwwCase{"distributor's mail without at sign, declined",
                  "E",
                  "",
                  "COMP",
                  {{"pm_emwww_emcomp", "obchod.example.cz"}},
                  {Answer::No},
                  "",
                  false,
                  {kNoAt},
                  {}},
        EmwwwCase{"distributor's mail without at sign, accepted",
                  "E",
                  "",
                  "COMP",
                  {{"pm_emwww_emcomp", "obchod.example.cz"}},
                  {Answer::Yes},
                  "mailto:obchod.example.cz",
                  true,
                  {kNoAt},
                  {}},
        EmwwwCase{"distributor's support page",
                  "I",
                  "",
                  "COMP",
                  {},
                  {},
                  "http://www.morvane.cz/podpora/podpora.php?pass=<token>",
                  true,
                  {},
                  {}},
        EmwwwCase{"empty address and empty whose", "I", "", "", {}, {}, "", false, {kEmpty}, {}},
        EmwwwCase{"own address trimmed",
                  "E",
                  "  jan@firma.cz ",
                  "",
                  {},
                  {},
                  "mailto:jan@firma.cz",
                  true,
                  {},
                  {}},
        EmwwwCase{"unknown pair keeps the address",
                  "E",
                  "jan@firma.cz",
                  "XYZ",
                  {},
                  {},
                  "mailto:jan@firma.cz",
                  true,
                  {},
                  {"nesrovnalost email, www účetnictví"}},
        EmwwwCase{"unknown kind opens nothing",
                  "X",
                  "adresa",
                  "",
                  {},
                  {},
                  "",
                  false,
                  {},
                  {"nesrovnalost email, www", "nesrovnalost email, www ShellExecute"}}));

TEST(OstatniEmwww, TakesTheDistributorsAddressFromTheSettingsFile) {
    AppFakes fakes;
    knih::VariableSet file;
    // The address has no at sign on purpose. The question it provokes proves that the value was
    // read from the file, without anything having to be opened.
    file.set("pm_emwww_emcomp", knih::Value(QStringLiteral("obchod.example.cz")));
    file.write(fakes.path("Data/pm_emwww.mem"));
    fakes.messages->answers.push_back(Answer::No);
    // Built without hooks, so the settings come from the file written above.
    Qvrapp app;
    EXPECT_FALSE(app.ostatni_emwww("E", "", "COMP"));
    EXPECT_EQ(fakes.messages->texts(), QStringList{kNoAt});
    EXPECT_TRUE(fakes.shell->calls.empty());
}

TEST(OstatniEmwww, AskingAboutTheAtSignPreselectsNo) {
    AppFakes fakes;
    Qvrapp app;
    app.ostatni_emwww("E", "bez-zavinace", "");
    ASSERT_EQ(fakes.messages->boxes.size(), 1u);
    const MessageRequest& r = fakes.messages->boxes[0].request;
    EXPECT_EQ(r.title, "e-Mail");
    EXPECT_EQ(r.buttons, Buttons::YesNo);
    // Buttons are counted from one, so 2 is the second of Yes and No. A user who just presses
    // Enter therefore declines.
    EXPECT_EQ(r.defaultButton, 2);
    EXPECT_EQ(r.icon, MessageIcon::Information);
    EXPECT_TRUE(fakes.shell->calls.empty());

    // A single blank is trimmed to nothing and gets the message for an empty address. The boxes
    // accumulate over both calls, hence index 1.
    app.ostatni_emwww("I", " ", "");
    ASSERT_EQ(fakes.messages->boxes.size(), 2u);
    EXPECT_EQ(fakes.messages->boxes[1].request.title, "Internet");
    EXPECT_EQ(fakes.messages->boxes[1].request.icon, MessageIcon::Exclamation);
}

}  // namespace
}  // namespace zelvar::testing
