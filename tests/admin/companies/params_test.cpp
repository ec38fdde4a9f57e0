// The module parameters and the number-series gap check.
#include "admin/companies/kontrcisrady.h"
#include "admin/companies/paramglobal.h"
#include "fixture.h"

namespace zelvar::testing {
namespace {

using namespace zelvar::admin;

TEST_F(CompaniesTest, ParamGlobalWritesTheFileAndTheList) {
    // No file has been saved yet, so the full list applies.
    EXPECT_EQ(ParamGlobal::load().onluct(), kOnluctAll);
    ParamGlobal p;
    p.ban = true;
    p.save();
    // A flag switched on takes its letters out of the list: ban alone leaves these eight, and all
    // five flags together leave an empty list, as checked further down.
    EXPECT_EQ(g_onluct(), QStringLiteral("POIDFVSK"));
    EXPECT_TRUE(exists(QStringLiteral("Data/1/pm_parametry.001")));
    // The list is a global reached by reference. Filling it up again makes sure the shorter list
    // below can come only from the saved file; the last line of the test restores it for later
    // tests.
    g_onluct() = kOnluctAll;  // a new start
    loadOnluct();
    EXPECT_EQ(g_onluct(), QStringLiteral("POIDFVSK"));
    ParamGlobal all{true, true, true, true, true};
    EXPECT_EQ(all.onluct(), QString());
    g_onluct() = kOnluctAll;
}

TEST(CompaniesGapLinesTest, Series) {
    struct Case {
        QStringList numbers;
        QStringList lines;
    };
    const QString n = kTextNespojitost;
    // A line names the last number before a break, one line per break however many numbers are
    // missing: 002 to 009 gives just FV002. A repeated number counts as a break too. The step from
    // 099 to 100 is none, nor is a change of prefix, as from FP002 to FV005.
    const std::vector<Case> cases = {
        {{"FV00001", "FV00002", "FV00004"}, {n + "FV00002"}},
        {{"FV001", "FV002", "FV009"}, {n + "FV002"}},
        {{"FV001", "FV001", "FV002"}, {n + "FV001"}},
        {{"FV001"}, {}},
        {{}, {}},
        {{"FV099", "FV100", "FV101"}, {}},
        {{"FP001", "FP002", "FV005", "FV006"}, {}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(gapLines(c.numbers), c.lines) << c.numbers.join(u',').toStdString();
}

class CompaniesGapCheckTest : public CompaniesTest {
protected:
    void SetUp() override {
        CompaniesTest::SetUp();
        DataSet s;
        ASSERT_TRUE(s.use(QStringLiteral("fakvyst")));
        Cursor& f = s.cursor(QStringLiteral("fakvyst"));
        // Stored out of order and with one document of 2023, so the check has to sort by number
        // and respect the start date.
        const std::vector<std::pair<const char*, Date>> rows = {{"FV00004", Date(2024, 3, 1)},
                                                                {"FV00001", Date(2024, 1, 5)},
                                                                {"FV00002", Date(2024, 2, 1)},
                                                                {"FV00099", Date(2023, 12, 1)}};
        for (const auto& [d, dat] : rows)
            ASSERT_FALSE(f.appendRow({{QStringLiteral("doklad"), Value(QString::fromLatin1(d))},
                                      {QStringLiteral("dat_vyst"), Value(dat)}}));
        ASSERT_TRUE(f.commit().ok());
        // Opened after the commit above, so the tests work on a set that sees all four rows.
        ASSERT_TRUE(set.use(QStringLiteral("fakvyst")));
    }
    DataSet set;
};

TEST_F(CompaniesGapCheckTest, ProtocolGoesToThePrintDialog) {
    QStringList printed;
    QString heading;
    // From 1 January 2024 the numbers are 1, 2 and 4, which gives one line, after FV00002. Were
    // FV00099 of 2023 counted, 4 to 99 would add a second. The lines are copied inside the
    // callback because c_info is closed once the call returns.
    ASSERT_TRUE(kontrcisrady(set, QStringLiteral("fakvyst"), Date(2024, 1, 1),
                             [&](DataSet& s, const QString& h) {
                                 heading = h;
                                 Cursor& info = s.cursor(QStringLiteral("c_info"));
                                 for (info.first(); !info.atEnd(); info.next())
                                     printed << info.text(QStringLiteral("text"));
                             }));
    EXPECT_EQ(printed,
              QStringList{QStringLiteral("Nespojitost číselné řady za dokladem č.FV00002")});
    EXPECT_EQ(heading, QStringLiteral("Protokol kontroly spojitosti číselných řad k 15.01.2024"));
    EXPECT_FALSE(set.isOpen(QStringLiteral("c_info")));
}

TEST_F(CompaniesGapCheckTest, NoGapSaysSo) {
    bool printed = false;
    // From 15 February only FV00004 remains, and a single number cannot have a gap. The print
    // callback stays unused and one message box reports the result; the call returns true as it
    // does with a gap.
    ASSERT_TRUE(kontrcisrady(set, QStringLiteral("fakvyst"), Date(2024, 2, 15),
                             [&](DataSet&, const QString&) { printed = true; }));
    EXPECT_FALSE(printed);
    ASSERT_EQ(fakes.messages->boxes.size(), 1u);
    EXPECT_EQ(fakes.messages->boxes[0].request.text, kTextSpojitostOk);
    EXPECT_EQ(fakes.messages->boxes[0].request.title, QStringLiteral("Info"));
}

}  // namespace
}  // namespace zelvar::testing
