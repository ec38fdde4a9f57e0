// The company list's filter as structured choices, kept per workstation, and the data update of
// all shown companies.
#include "admin/companies/companyupdate.h"
#include "admin/companies/firmyfilter.h"
#include "admin/companies/firmylogic.h"
#include "fakehooks.h"
#include "fixture.h"

namespace zelvar::testing {
namespace {

using namespace zelvar::admin;

// Four companies whose type, period and backup flag differ, so that each condition splits them in
// its own way: 1 and 6 are of type J, 1 and 5 have the backup flag set.
class CompaniesFilterTest : public CompaniesTest {
protected:
    void SetUp() override {
        CompaniesTest::SetUp();
        firmy({{1, QStringLiteral("ZELVAR"), QStringLiteral("J"), 2023, true, true},
               {4, QStringLiteral("Zemědělská Agrofirma"), QStringLiteral("P"), 2024},
               {5, QStringLiteral("Pekárna"), QStringLiteral("N"), 2024, true},
               {6, QStringLiteral("Agro Šest"), QStringLiteral("J"), 2022}});
    }
    // Runs the filter through a new FirmyLogic over the shared register and returns the numbers in
    // the order of the list, so the expected vectors check order as well as membership.
    std::vector<int> shown(const FirmyFilter& f) {
        FirmyLogic logic(reg, FirmyMode::Select, hooks);
        std::vector<int> out;
        for (const CompanyRow& r : logic.shownRows(f.condition())) out.push_back(r.cislo);
        return out;
    }

    FakeCompanyHooks hooks;
    CompanyRegister reg;
};

TEST_F(CompaniesFilterTest, ConditionsOfTheDialog) {
    FirmyFilter od5;
    od5.cisloOn = true;
    od5.cisloOd = 5;
    // Leaving the lower bound copies 5 into the upper one. The range becomes 5 to 5, which is why
    // company 6 is not shown.
    FirmyFilter::leaveOd(od5.cisloOd, od5.cisloDo);
    EXPECT_EQ(od5.cisloDo, 5);
    EXPECT_EQ(shown(od5), (std::vector<int>{5}));

    FirmyFilter nazev;
    nazev.nazevOn = true;
    // The surrounding spaces and the letter case do not count, and the text may stand anywhere in
    // the name: "Zemědělská Agrofirma" and "Agro Šest" both match.
    nazev.nazev = QStringLiteral(" agro ");
    EXPECT_EQ(shown(nazev), (std::vector<int>{4, 6}));
    nazev.nazevNeg = true;
    EXPECT_EQ(shown(nazev), (std::vector<int>{1, 5}));

    FirmyFilter typ;
    typ.typOn = true;
    // Conditions switched on together must all hold. The period 2023 to 2024 leaves 1, 4 and 5,
    // and the type then drops 4 (P) and 5 (N).
    typ.typEntry = 0;
    typ.obdobiOn = true;
    typ.obdobiOd = 2023;
    typ.obdobiDo = 2024;
    EXPECT_EQ(shown(typ), (std::vector<int>{1}));

    FirmyFilter zal;
    zal.archivaceOn = true;
    zal.archivaceEntry = 0;
    EXPECT_EQ(shown(zal), (std::vector<int>{1, 5}));
    zal.archivaceNeg = true;
    EXPECT_EQ(shown(zal), (std::vector<int>{4, 6}));

    EXPECT_TRUE(FirmyFilter().condition().isNone());
}

TEST_F(CompaniesFilterTest, ChoicesAndListSettingsAreKeptPerWorkstation) {
    FirmyFilter f;
    f.nazevOn = true;
    f.nazev = QStringLiteral("Agro");
    f.trvale = true;
    f.save();
    const FirmyFilter back = FirmyFilter::load();
    EXPECT_TRUE(back.nazevOn);
    EXPECT_EQ(back.nazev, QStringLiteral("Agro"));
    EXPECT_TRUE(back.trvale);
    // Not set above, so this is the default, which has to come back unchanged too.
    EXPECT_EQ(back.archivaceEntry, 1);
    EXPECT_TRUE(exists(QStringLiteral("Data/firmyf.001")));

    FirmySettings s;
    s.hledsel = 2;
    s.selorder = QStringLiteral("nazev");
    s.selfilter = f.condition();
    s.permanentfilter = true;
    s.save();
    const FirmySettings r = FirmySettings::load();
    EXPECT_EQ(r.hledsel, 2);
    EXPECT_EQ(r.selorder, QStringLiteral("nazev"));
    EXPECT_TRUE(r.selfilter == f.condition());
    EXPECT_TRUE(r.permanentfilter);
    EXPECT_TRUE(exists(QStringLiteral("Data/firmy.001")));
}

TEST_F(CompaniesFilterTest, UpdateOfAllShownCompanies) {
    FirmyLogic logic(reg, FirmyMode::Select, hooks);
    // One Yes answers the question before the run. No company has a marker file yet, so no hook
    // may be called, not even for a lock.
    fakes.messages->answers = {Answer::Yes};
    EXPECT_EQ(aktualizaceVsech(logic.shownRows({}), hooks), 0);
    EXPECT_EQ(fakes.messages->texts(), (QStringList{kTextAktualizaceVsech, kTextVseAktualizovano}));
    EXPECT_TRUE(hooks.calls.isEmpty());

    touch(QStringLiteral("Data/6/LblUpdateAgenda"), "x");
    touch(QStringLiteral("Data/4/LblUpdateAgenda"), "x");
    // Both 4 and 6 are marked, but 4 is held by another workstation. It must be passed over with
    // its marker kept, so that a later run can still update it, while 6 is updated.
    hooks.lockedElsewhere = {4};
    fakes.messages->answers = {Answer::Yes};
    EXPECT_EQ(aktualizaceVsech(logic.shownRows({}), hooks), 1);
    EXPECT_TRUE(exists(QStringLiteral("Data/4/LblUpdateAgenda")));
    EXPECT_FALSE(exists(QStringLiteral("Data/6/LblUpdateAgenda")));
    EXPECT_TRUE(hooks.calls.contains(QStringLiteral("aktudata Agro Šest")));
}

TEST_F(CompaniesFilterTest, SqlModeConnectsToEachCompanyAndBack) {
    appState().g_sqlverze = true;
    FirmyLogic logic(reg, FirmyMode::Select, hooks);
    std::vector<CompanyRow> rows;
    // The rows are read with SQL mode off, because this test sets up no server store and the
    // register lies in the local files. The mode goes on again just for the update.
    appState().g_sqlverze = false;
    rows = logic.shownRows({});
    appState().g_sqlverze = true;
    QStringList captions;
    fakes.messages->answers = {Answer::Yes};
    aktualizaceVsech(rows, hooks, [&](const QString& c) { captions << c; });
    appState().g_sqlverze = false;
    // One connection for each of the four companies and a fifth back to company 1, which is also
    // the current company again at the end.
    EXPECT_EQ(hooks.calls.count(QStringLiteral("sql SETCONNECTION_ZELVAR_SQL")), 5);
    EXPECT_EQ(captions.first(), QStringLiteral("Aktualizuji agendu ZELVAR(1/4)"));
    EXPECT_EQ(appState().gs_firma, QStringLiteral("1"));
}

}  // namespace
}  // namespace zelvar::testing
