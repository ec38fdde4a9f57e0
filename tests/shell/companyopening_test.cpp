// Opening a company: the register's first company, the fallback to the first row, the agenda
// letters per accounting type, the company line, the payroll period, the identification and
// the order of the steps over fake services; the login wrapper and the outside programs.
#include "shell/companyopening.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>

#include "fakes.h"
#include "knih/core/appstate.h"
#include "knih/settings/variables.h"

namespace zelvar::testing {
namespace {

using namespace zelvar::shell;

// The installation's letters: the single-entry group from J, the double-entry group from P.
const QString kModuly = "J1FSZ2345679ACGIKMOV P1FSZ2345679ACGIKMOV";

struct LettersCase {
    const char* typuc;
    const char* moduly;
    const char* expected;
};

class FirmodulyTest : public ::testing::TestWithParam<LettersCase> {};

TEST_P(FirmodulyTest, LettersOfTheAccountingType) {
    const LettersCase& c = GetParam();
    EXPECT_EQ(firmoduly(c.typuc, QString::fromUtf8(c.moduly)), QString::fromUtf8(c.expected));
}

// Worked through for the first row: the part from J up to P is JFS1; of what follows, P and F are
// in the excluded set and 2 is not, so the result is JFS12. A type other than J, P and N gets its
// letters back unchanged.
INSTANTIATE_TEST_SUITE_P(
    Types, FirmodulyTest,
    ::testing::Values(LettersCase{"J", "JFS1P2F", "JFS12"},    // J..P, then all but JPFSZM1
                      LettersCase{"J", "JFSZ1", "JFSZ1"},      // no P: from J to the end
                      LettersCase{"P", "JFS1PFSZ2", "PFSZ2"},  // from P to the end
                      LettersCase{"N", "J F S P Z1", "FSZ1"},  // without J, P and blanks
                      LettersCase{"X", "JFP", "JFP"}));

// Each letter is checked both ways: one that is missing without being listed fails just like one
// that should have gone. N has to lose both J and P.
TEST(Firmoduly, EveryAgendaButTheOtherBookkeepingAndTheOpeningsAdditions) {
    for (const auto& [type, missing] :
         std::vector<std::pair<QString, QString>>{{"J", "P"}, {"P", "J"}, {"N", "JP"}}) {
        const QString letters = firmoduly(type, kModuly);
        for (QChar c : QString("JPFSZ1O59I"))
            EXPECT_EQ(letters.contains(c), !missing.contains(c))
                << type.toStdString() << " " << c.toLatin1();
    }
    EXPECT_EQ(firmodulyAdditions("1", false), "1G");
    EXPECT_EQ(firmodulyAdditions("2", false), "2GA");
    EXPECT_EQ(firmodulyAdditions("34", false), "34KV");
    EXPECT_EQ(firmodulyAdditions("I", false), "I");
    EXPECT_EQ(firmodulyAdditions("I", true), "I9");
    EXPECT_EQ(firmodulyAdditions("1G", false), "1G");
}

// The trailing blank of the name is cut, and type N gets no text in brackets. The period is the
// month before the date: 10 January 2024 goes back over the year to 202312, and 31 March gives
// 202402 although February has no 31st day.
TEST(CompanyLine, TypeTextAndPayrollPeriod) {
    EXPECT_EQ(companyLine("1", "ZELVAR ", "J"), " 1) \"ZELVAR\"  (Daňová evidence)");
    EXPECT_EQ(companyLine("2", "Novák", "P"), " 2) \"Novák\"  (Podvojné účetnictví)");
    EXPECT_EQ(companyLine("3", "Spolek", "N"), " 3) \"Spolek\"");
    EXPECT_EQ(payrollPeriod(QDate(2024, 1, 10)), "202312");
    EXPECT_EQ(payrollPeriod(QDate(2024, 3, 31)), "202402");
}

// The hooks write what was asked of them into calls, so one list shows both the steps and their
// order. They capture this object by pointer, so it has to outlive them.
struct FakeCompanyServices {
    QList<CompanyInfo> rows;
    QStringList calls;
    bool pristupy = false;
    bool connects = true;

    CompanyOpeningHooks hooks() {
        CompanyOpeningHooks h;
        h.companies = [this]() -> knih::Result<QList<CompanyInfo>> { return rows; };
        h.insertCompany = [this](const CompanyInfo& c) {
            calls << "insert " + c.cislo + " " + c.nazev + " " + c.typuc;
            rows << c;
            return knih::DbError{};
        };
        h.createCompanyData = [this](const QString& c) {
            calls << "data " + c;
            return knih::DbError{};
        };
        h.connectCompany = [this](bool update) {
            calls << QString("connect %1").arg(update);
            return connects;
        };
        h.apidefinice = [this] { calls << "api"; };
        h.defstrom = [this] { calls << "strom"; };
        h.showPrehled = [this](bool v) { calls << QString("prehled %1").arg(v); };
        h.pristupyHasRows = [this] { return pristupy; };
        h.openOverview = [this](bool tasks) { calls << QString("overview %1").arg(tasks); };
        h.defplocha = [this] { calls << "plocha"; };
        h.setCompanyLine = [this](const QString& l) { calls << "line" + l; };
        return h;
    }
};

TEST(Deffirmu, AnEmptyRegisterGetsCompanyOneAndTheStepsRunInOrder) {
    ScopedFakes fakes;
    fakes.clock->current = QDateTime(QDate(2024, 1, 10), QTime(8, 0));
    knih::appState().g_moduly = kModuly;
    FakeCompanyServices services;
    const CompanyOpeningResult r = deffirmu(services.hooks());
    ASSERT_TRUE(r.ok);
    // The company is entered in the register first, then its data are created, and the company
    // line comes last. No connect entry appears, as SQL mode is not set here.
    EXPECT_EQ(services.calls,
              (QStringList{"insert 1 ZELVAR J", "data 1", "api", "strom", "prehled 1", "overview 1",
                           "plocha", "line 1) \"ZELVAR\"  (Daňová evidence)"}));
    const knih::AppState& s = knih::appState();
    EXPECT_EQ(s.gs_firma, "1");
    EXPECT_EQ(s.g_typuc, "J");
    EXPECT_EQ(s.g_firnazev, "ZELVAR");
    EXPECT_EQ(s.g_mzobdobi, "202312");
    EXPECT_TRUE(s.g_firmoduly.contains('F'));
    EXPECT_TRUE(s.g_firmoduly.contains('G'));
    EXPECT_FALSE(s.g_firmoduly.contains('P'));
    EXPECT_TRUE(QDir(fakes.path("Data/1")).exists());
    EXPECT_EQ(*s.g_pathfirma, s.companyDir());
}

TEST(Deffirmu, AMissingRememberedCompanyOpensTheFirstAndTheIdentificationNamesIt) {
    ScopedFakes fakes;
    knih::appState().g_moduly = kModuly;
    knih::appState().gs_firma = "9";
    FakeCompanyServices services;
    services.rows = {{"2", "Pekárna", "P"}, {"4", "Spolek", "N"}};
    services.pristupy = true;  // someone logs in: no overview before the login
    knih::VariableSet id;
    id.set("p_adresa1u", knih::Value(QString("Pekárna Novák s.r.o. ")));
    id.set("p_dicu", knih::Value(QString(" CZ12345678")));
    id.set("p_dphu", knih::Value(false));
    id.write(fakes.path("Data/2/uzivatel.mem"));
    const CompanyOpeningResult r = deffirmu(services.hooks());
    const knih::AppState& s = knih::appState();
    EXPECT_EQ(s.gs_firma, "2");
    EXPECT_EQ(s.g_typuc, "P");
    // The name in the state comes from the identification, while the company line further down
    // still shows the register's name.
    EXPECT_EQ(s.g_firnazev, "Pekárna Novák s.r.o.");
    EXPECT_FALSE(s.gf_platce);
    EXPECT_EQ(r.subject.DIC, "CZ12345678");
    EXPECT_EQ(r.companyLine, " 2) \"Pekárna\"  (Podvojné účetnictví)");
    EXPECT_FALSE(services.calls.contains("overview 1"));
    EXPECT_FALSE(services.calls.contains("overview 0"));
}

TEST(Deffirmu, SqlWithoutConnectionStopsTheOpening) {
    ScopedFakes fakes;
    knih::appState().g_sqlverze = true;
    FakeCompanyServices services;
    services.rows = {{"1", "A", "J", true}};
    services.connects = false;
    EXPECT_FALSE(deffirmu(services.hooks()).ok);
    // The data are created before the connection is tried, and after the refusal none of the later
    // steps, such as the tree or the company line, leaves an entry.
    EXPECT_EQ(services.calls, (QStringList{"data 1", "connect 1"}));
}

TEST(Deffirmu, AfterANewVersionCompaniesWithoutTypeGetTheHint) {
    ScopedFakes fakes;
    fakes.writeFile("LblUpdate", "");
    FakeCompanyServices services;
    services.rows = {{"1", "A", "N"}};
    deffirmu(services.hooks());
    ASSERT_EQ(fakes.messages->boxes.size(), 1u);
    EXPECT_EQ(fakes.messages->boxes[0].request.text, kTextTypUcetnictvi);
    EXPECT_EQ(fakes.messages->boxes[0].request.title, " Doporučení");
}

TEST(SearchPath, HoldsNoDataFolder) {
    for (const QString& p : searchPath("/opt/zelvar"))
        EXPECT_FALSE(p.contains("Data", Qt::CaseInsensitive)) << p.toStdString();
}

TEST(Heslotest, TheCompanyStandsForTheLoginAndComesBack) {
    ScopedFakes fakes;
    knih::appState().gs_firma = "1";
    QStringList seen;
    LoginHooks h;
    h.hasAdministrator = [] { return true; };
    // Notes which company is current at the moment of the login, which is how the switch to 3 can
    // be seen although 1 is back once heslotest returns.
    h.pristuptest = [&](bool change) {
        seen << knih::appState().gs_firma + (change ? " change" : "");
        return true;
    };
    EXPECT_TRUE(heslotest(h, QString("3"), false));
    EXPECT_EQ(seen, QStringList{"3"});
    EXPECT_EQ(knih::appState().gs_firma, "1");
    h.hasAdministrator = [] { return false; };  // no administrator: nobody logs in
    EXPECT_FALSE(heslotest(h, std::nullopt, true));
    // SQL mode without company change: a failed connection ends the login as not refused.
    knih::appState().g_sqlverze = true;
    h.hasAdministrator = [] { return true; };
    h.connect = [](const QString&) { return false; };
    EXPECT_FALSE(heslotest(h, QString("3"), false));
    // On this way out the company is not put back: gs_firma keeps the 3 it was given for the
    // login, unlike after the first call.
    EXPECT_EQ(knih::appState().gs_firma, "3");
}

TEST(Testostrev, ValuesTakenOnlyWhenTheProgramsExist) {
    ScopedFakes fakes;
    fakes.writeFile("ostrev/ostrev7.exe", "");
    fakes.writeFile("hub/hub.exe", "");
    const QString ostrev = fakes.path("ostrev");
    const QString hub = fakes.path("hub/hub.exe");
    // Answers the lookups by key and value name. The QString wrappers are needed because all
    // returns of a lambda without a declared type must agree.
    const OutsidePrograms p = testostrev([&](const QString&, const QString& key, const QString& v) {
        if (key == "Ostrev2001\\Obecne") return ostrev;
        // The folder named here does not exist, so the path must come out empty, whereas the
        // ostrev folder holds a program file and is taken with a slash added.
        if (key.endsWith("pkkb.exe")) return fakes.path("nikde");
        if (v == "PathProg") return QString(" C:\\Tresmona\\ ");
        if (v == "ConnString") return QString("");
        // The stored command has the program in quotes followed by a quoted %1; the expected
        // result is the program path alone, without quotes.
        if (key.startsWith("ZelvarHub")) return QString("\"" + hub + "\" \"%1\"");
        return QString();
    });
    EXPECT_EQ(p.p_ostrevpath, ostrev + "/");
    EXPECT_EQ(p.p_pkkbpath, "");
    EXPECT_EQ(p.p_tresmonapath, "C:\\Tresmona\\");
    EXPECT_EQ(p.p_tresmonaconnstring, "");
    EXPECT_EQ(p.p_zelvarhubfullpath, hub);
}

TEST(Kontrolattoption, OnlyOlderLayoutsInSubfoldersAndNeverTheFolderItself) {
    ScopedFakes fakes;
    fakes.writeFile("sestavy/top.report.json", "{}");
    fakes.writeFile("sestavy/faktury/old.report.json", "{}");
    fakes.writeFile("sestavy/faktury/new.report.json", "{}");
    // Old like its neighbours but not valid JSON, so it is left out of the result.
    fakes.writeFile("sestavy/faktury/broken.report.json", "{");
    fakes.writeFile("sestavy/faktury/stitky/old.label.json", "{}");
    fakes.writeFile("sestavy/.skryte/old.report.json", "{}");
    // Files dated 2020 lie before the limit of 1 January 2024; new.report.json is not in the list
    // below and keeps the time it was written, so it stays untreated.
    const QDateTime old(QDate(2020, 1, 1), QTime(0, 0));
    for (const char* f :
         {"sestavy/top.report.json", "sestavy/faktury/old.report.json",
          "sestavy/faktury/broken.report.json", "sestavy/faktury/stitky/old.label.json",
          "sestavy/.skryte/old.report.json"}) {
        QFile file(fakes.path(f));
        // setFileTime needs an open file, and ReadWrite keeps the content, where WriteOnly alone
        // would empty it.
        file.open(QIODevice::ReadWrite);
        file.setFileTime(old, QFileDevice::FileModificationTime);
    }
    const QStringList treated = kontrolattoption(fakes.path("sestavy"), QDate(2024, 1, 1));
    // The order counts too: the file in the subfolder stitky comes before the one in faktury,
    // which holds it. The files directly in sestavy and in the hidden folder .skryte are missing
    // although both are old.
    EXPECT_EQ(treated, (QStringList{fakes.path("sestavy/faktury/stitky/old.label.json"),
                                    fakes.path("sestavy/faktury/old.report.json")}));
}

}  // namespace
}  // namespace zelvar::testing
