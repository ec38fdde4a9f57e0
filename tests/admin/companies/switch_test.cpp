// The switch of the current company and its refusals, the picker modes, the Windows user's
// restriction, the search and the flag actions of the company list.
#include "admin/companies/firmylogic.h"
#include "fakehooks.h"
#include "fixture.h"
#include "knih/report/report.h"

namespace zelvar::testing {
namespace {

using namespace zelvar::admin;

// The tests share one register of four companies with number 1 as the current one. The logic is
// built inside each test because its mode and the state of the hooks differ from test to test.
class CompaniesSwitchTest : public CompaniesTest {
protected:
    void SetUp() override {
        CompaniesTest::SetUp();
        // Numbers 2 and 5 both contain "agro" in different letter case, which the search test
        // needs. Number 2 carries the type P that the print test reads back, and number 4 stays
        // free so that the restore test can bring it in as a new row.
        firmy({{1, QStringLiteral("ZELVAR")},
               {2, QStringLiteral("Zemědělská Agrofirma"), QStringLiteral("P")},
               {3, QStringLiteral("Truhlářství Novák")},
               {5, QStringLiteral("Agro Pět")}});
    }
    // FirmyLogic and findCompany work with row ids, while the tests speak in company numbers. The
    // result of find is dereferenced at once, so the number must belong to a stored company.
    qint64 idOf(int cislo) { return reg.find(cislo)->id; }

    // The logic works on this very object and not on a copy: a test may change a setting after the
    // logic was built, and it reads the recorded calls from here.
    FakeCompanyHooks hooks;
    CompanyRegister reg;
};

struct RefusalCase {
    const char* name;
    // Puts one obstacle in the way on a fake that otherwise allows everything, so the text of the
    // box tells which check refused.
    std::function<void(FakeCompanyHooks&)> arrange;
    int cislo;
    QString text;
    QString title;
};

TEST_F(CompaniesSwitchTest, EachRefusalLeavesTheCurrentCompany) {
    // The first case needs no obstacle because company 1 is already the current one. The others
    // aim at company 3, otherwise they would stop at that same check and never reach their own.
    // The case of open windows expects a box with an empty title.
    const std::vector<RefusalCase> cases = {
        {"current", [](FakeCompanyHooks&) {}, 1, kTextPuvodniFirma, kTitleVolbaFirmy},
        {"windows", [](FakeCompanyHooks& h) { h.windowsOpen = 1; }, 3, kTextOstatniUlohy,
         QString()},
        {"login", [](FakeCompanyHooks& h) { h.loginOk = false; }, 3, kTextNeplatneHeslo,
         kTitleUpozorneni},
        {"locked", [](FakeCompanyHooks& h) { h.lockedElsewhere = {3}; }, 3, kTextFirmaUzamcena,
         kTitleUpozorneni},
    };
    for (const RefusalCase& c : cases) {
        SCOPED_TRACE(c.name);
        // A new fake for each case keeps the obstacle and the recorded calls of one case out of
        // the next. The message boxes belong to the fixture and are therefore cleared by hand.
        FakeCompanyHooks h;
        c.arrange(h);
        fakes.messages->boxes.clear();
        FirmyLogic logic(reg, FirmyMode::Select, h);
        EXPECT_EQ(logic.vybrat(idOf(c.cislo)), Choice::Refused);
        EXPECT_EQ(appState().gs_firma, QStringLiteral("1"));
        // Exactly one box means that the checks stop at the first refusal. It is an ASSERT because
        // the next lines index into the list.
        ASSERT_EQ(fakes.messages->boxes.size(), 1u);
        EXPECT_EQ(fakes.messages->boxes[0].request.text, c.text);
        EXPECT_EQ(fakes.messages->boxes[0].request.title, c.title);
        // The calls are joined into one string so that a part of an entry can be looked for. A
        // plain contains on the list would need the whole entry with its arguments.
        EXPECT_FALSE(h.calls.join(u',').contains(QStringLiteral("companyChosen")));
    }
}

TEST_F(CompaniesSwitchTest, SwitchRegistersLogsInAndFlagsTheMainWindow) {
    FirmyLogic logic(reg, FirmyMode::Select, hooks);
    EXPECT_EQ(logic.vybrat(idOf(3)), Choice::Switched);
    EXPECT_EQ(appState().gs_firma, QStringLiteral("3"));
    // The whole list is compared, so an extra call or another order fails too: the password is
    // tested before the station is registered, and companyChosen comes last, when nothing can
    // refuse the switch any more.
    EXPECT_EQ(hooks.calls,
              (QStringList{QStringLiteral("heslotest 3"), QStringLiteral("stanicetest start 3"),
                           QStringLiteral("companyChosen 3 1")}));
    EXPECT_TRUE(fakes.messages->boxes.empty());
}

TEST_F(CompaniesSwitchTest, LoginModeSkipsWindowsTestAndPassword) {
    // Open windows refuse the switch in Select mode, as the refusal test shows. Here they must not
    // matter, and the list of calls below also has no password test in it.
    hooks.windowsOpen = 2;
    FirmyLogic logic(reg, FirmyMode::SelectHeslo, hooks);
    EXPECT_EQ(logic.vybrat(idOf(2)), Choice::Switched);
    EXPECT_EQ(hooks.calls, (QStringList{QStringLiteral("stanicetest start 2"),
                                        QStringLiteral("companyChosen 2 0")}));
    EXPECT_FALSE(logic.managementButtons());
}

TEST_F(CompaniesSwitchTest, PickerReturnsNumberWithoutUpdateOrSwitch) {
    // The marker file would bring up the question about the data update in Select mode. A picker
    // only hands a number back, so it must leave the marker unnoticed.
    touch(QStringLiteral("Data/5/LblUpdateAgenda"), "x");
    FirmyLogic logic(reg, FirmyMode::SelectCislo, hooks);
    EXPECT_EQ(logic.vybrat(idOf(5)), Choice::Returned);
    EXPECT_EQ(logic.chosen()->cislo, 5);
    // Company 1 is the current one, which Select mode refuses. For a picker it is a valid answer
    // like any other number.
    FirmyLogic same(reg, FirmyMode::SelectCislo, hooks);
    EXPECT_EQ(same.vybrat(idOf(1)), Choice::Returned);
    // Checked after both pickers, so it covers the two of them: no password, no station, no update
    // and no notice of a chosen company.
    EXPECT_TRUE(hooks.calls.isEmpty());
    EXPECT_TRUE(fakes.messages->boxes.empty());
    EXPECT_EQ(appState().gs_firma, QStringLiteral("1"));
}

TEST_F(CompaniesSwitchTest, CompanyAwaitingUpdateAsksAndUpdatesUnderItsLock) {
    touch(QStringLiteral("Data/3/LblUpdateAgenda"), "x");
    // The answer has to be in place before vybrat runs, because the question is asked and answered
    // inside that call.
    fakes.messages->answers = {Answer::Yes};
    FirmyLogic logic(reg, FirmyMode::Select, hooks);
    EXPECT_EQ(logic.vybrat(idOf(3)), Choice::Switched);
    EXPECT_EQ(fakes.messages->boxes[0].request.text,
              QStringLiteral("Vybrali jste agendu, ve které nebyla provedena po instalaci nové "
                             "verze programu aktualizace dat.\n(Způsob aktualizace agendy "
                             "nastavíte v seznamu firem volbou \"Aktualizace\").\nPřejete si "
                             "provést tuto aktualizaci a vstup do agendy?"));
    // Only the first three calls are compared, since those of the switch itself may follow. The
    // lock has to be taken before the update starts and given back after it ends.
    EXPECT_EQ(hooks.calls.mid(0, 3), (QStringList{QStringLiteral("stanicetest setzamek 3"),
                                                  QStringLiteral("aktudata Truhlářství Novák"),
                                                  QStringLiteral("stanicetest resetzamek 3")}));
    // The marker goes away with a successful update. The next test shows that it stays after a
    // failed one.
    EXPECT_FALSE(exists(QStringLiteral("Data/3/LblUpdateAgenda")));
}

TEST_F(CompaniesSwitchTest, DeclinedOrFailedUpdateKeepsTheOldCompany) {
    touch(QStringLiteral("Data/3/LblUpdateAgenda"), "x");
    fakes.messages->answers = {Answer::No};
    FirmyLogic logic(reg, FirmyMode::Select, hooks);
    EXPECT_EQ(logic.vybrat(idOf(3)), Choice::Refused);
    // A No leaves not even a lock behind: the question comes before the first call to the hooks.
    EXPECT_TRUE(hooks.calls.isEmpty());

    // The same logic is used again. The marker is still there after the No, so the question comes
    // a second time, and this time the update itself fails.
    hooks.updateOk = false;
    fakes.messages->answers = {Answer::Yes};
    EXPECT_EQ(logic.vybrat(idOf(3)), Choice::Refused);
    // The lock must be given back after a failure as well, or the company would stay locked for
    // the others. The marker stays, so the update remains due.
    EXPECT_TRUE(hooks.calls.contains(QStringLiteral("stanicetest resetzamek 3")));
    EXPECT_TRUE(exists(QStringLiteral("Data/3/LblUpdateAgenda")));
    EXPECT_EQ(appState().gs_firma, QStringLiteral("1"));
}

TEST_F(CompaniesSwitchTest, WindowsUserRestriction) {
    // The restriction is text: NONE, a list of numbers or ALL. A new logic is built after each
    // change, so the test does not depend on when the logic reads it.
    hooks.agenda = QStringLiteral("NONE");
    FirmyLogic none(reg, FirmyMode::Select, hooks);
    EXPECT_FALSE(none.openingAllowed());
    EXPECT_EQ(fakes.messages->texts(), QStringList{kTextZadnaAgenda});

    hooks.agenda = QStringLiteral("2,5");
    FirmyLogic some(reg, FirmyMode::Select, hooks);
    EXPECT_TRUE(some.openingAllowed());
    // An empty condition adds no filter of its own, so what is missing here was left out by the
    // restriction alone: 2 and 5 remain of the four companies.
    const auto shown = some.shownRows({});
    ASSERT_EQ(shown.size(), 2u);
    EXPECT_EQ(shown[0].cislo, 2);
    EXPECT_EQ(shown[1].cislo, 5);
    // The default number 1 is not shown: the list stands on its first row.
    EXPECT_EQ(some.initialRow(shown, 1), shown[0].id);

    hooks.agenda = QStringLiteral("ALL");
    EXPECT_EQ(FirmyLogic(reg, FirmyMode::Select, hooks).shownRows({}).size(), 4u);
}

TEST_F(CompaniesSwitchTest, SearchByNumberAndByPartOfTheName) {
    FirmyLogic logic(reg, FirmyMode::Select, hooks);
    const auto shown = logic.shownRows({});
    // The second argument picks the column, 1 for the number and 2 for the name. The last one is
    // the id of the row to continue after, with 0 for a search from the top. Blanks around the
    // number are ignored.
    EXPECT_EQ(findCompany(shown, 1, QStringLiteral(" 3 "), 0), idOf(3));
    EXPECT_FALSE(findCompany(shown, 1, QStringLiteral("33"), 0));
    // The name matches in any part and any letter case: "agro" finds "Zemědělská Agrofirma" first,
    // then "Agro Pět" when the search goes on from there. After that the result is empty, as the
    // search does not start over from the top.
    const auto first = findCompany(shown, 2, QStringLiteral("agro"), 0);
    EXPECT_EQ(first, idOf(2));
    const auto next = findCompany(shown, 2, QStringLiteral("agro"), *first);
    EXPECT_EQ(next, idOf(5));
    EXPECT_FALSE(findCompany(shown, 2, QStringLiteral("agro"), *next));
}

TEST_F(CompaniesSwitchTest, ClearingUpdateFlagsNeverTouchesTheCurrentCompany) {
    CompanyRegister other;
    // Adds a fifth company to the four of SetUp instead of replacing them; the counts below rely
    // on it.
    firmy({{7, QStringLiteral("Sedm"), QStringLiteral("J"), 0, false, true}});
    {
        DataSet s;
        ASSERT_TRUE(s.use(QStringLiteral("firmy")));
        Cursor& f = s.cursor(QStringLiteral("firmy"));
        // The flag is set on every row, the current company included. Otherwise the test could not
        // tell a row that was spared from one that never had the flag.
        for (f.first(); !f.atEnd(); f.next()) f.set(QStringLiteral("aktualizace"), true);
        ASSERT_TRUE(f.commit().ok());
    }
    FirmyLogic logic(reg, FirmyMode::Select, hooks);
    fakes.messages->answers = {Answer::Yes};
    // Five companies are flagged, 1, 2, 3, 5 and 7. The current one is left out, so four are
    // changed although all five were passed in.
    EXPECT_EQ(logic.zrusitAktualizace(logic.shownRows({})), 4);
    for (const CompanyRow& r : stored()) EXPECT_EQ(r.aktualizace, r.cislo == 1) << r.cislo;
    EXPECT_TRUE(appState().g_selactivate);
}

TEST_F(CompaniesSwitchTest, BackupFlagsChangeOnlyTheShownRows) {
    FirmyLogic logic(reg, FirmyMode::Select, hooks);
    // Both ends belong to the range, so 2 to 3 gives two rows. Companies 1 and 5 lie outside and
    // must keep their flag unset.
    const Condition filtr = Condition::range(QStringLiteral("cislo"), Decimal(2), Decimal(3));
    fakes.messages->answers = {Answer::Yes};
    EXPECT_EQ(logic.nastavitZalohovani(logic.shownRows(filtr), true), 2);
    EXPECT_EQ(fakes.messages->boxes[0].request.text, kTextNastavitZalohovani);
    EXPECT_EQ(fakes.messages->boxes[0].request.defaultButton, 2);
    for (const CompanyRow& r : stored()) EXPECT_EQ(r.zalohovat, r.cislo == 2 || r.cislo == 3);
    fakes.messages->answers = {Answer::No};
    // A declined question gives -1, which keeps it apart from a count of changed rows.
    EXPECT_EQ(logic.nastavitZalohovani(logic.shownRows({}), false), -1);
}

TEST_F(CompaniesSwitchTest, FlagSaveKeepsAnotherWorkstationsChangeOfOtherColumns) {
    FirmyLogic logic(reg, FirmyMode::Select, hooks);
    // These rows are read before the rename below and so still hold the old name of company 3. A
    // save that wrote whole rows back would undo the rename; the flag has to be written alone.
    const auto shown = logic.shownRows({});
    {
        DataSet s;  // another workstation renames company 3 meanwhile
        ASSERT_TRUE(s.use(QStringLiteral("firmy")));
        Cursor& f = s.cursor(QStringLiteral("firmy"));
        ASSERT_TRUE(f.locate(
            [](const Cursor& c) { return c.number(QStringLiteral("cislo")) == Decimal(3); }));
        f.set(QStringLiteral("nazev"), QStringLiteral("Nový název"));
        ASSERT_TRUE(f.commit().ok());
    }
    fakes.messages->answers = {Answer::Yes};
    EXPECT_EQ(logic.nastavitZalohovani(shown, true), 4);
    for (const CompanyRow& r : stored()) {
        EXPECT_TRUE(r.zalohovat);
        if (r.cislo == 3) EXPECT_EQ(r.nazev, QStringLiteral("Nový název"));
    }
}

TEST_F(CompaniesSwitchTest, RestoreFromOldCopyOverwritesAndAddsRows) {
    // The register lost its rows but one.
    {
        DataSet s;
        ASSERT_TRUE(s.use(QStringLiteral("firmy")));
        Cursor& f = s.cursor(QStringLiteral("firmy"));
        for (f.first(); !f.atEnd(); f.next())
            if (f.number(QStringLiteral("cislo")) != Decimal(1)) f.remove();
        ASSERT_TRUE(f.commit().ok());
    }
    FirmyLogic logic(reg, FirmyMode::Select, hooks);
    // Nothing to restore from yet: the offer depends on the file Firmy.old, which the next block
    // creates.
    EXPECT_FALSE(logic.obnovaOffered());
    {
        // The file does not exist, so it has to be opened with the create option. The block ends
        // the life of this store before the logic reads the file.
        auto old = SqliteStore::open(fakes.path(QStringLiteral("Data/Firmy.old")),
                                     SqliteOptions{.create = true});
        ASSERT_TRUE(old);
        ASSERT_TRUE(
            old.value()
                ->exec(QStringLiteral("CREATE TABLE firmy (cislo INTEGER, nazev TEXT, typuc TEXT)"))
                .ok());
        // Number 1 is also in the register and number 4 is not, so one row is overwritten and one
        // added. That makes the 2 that obnovaSeznamu returns, and also the two rows stored
        // afterwards.
        ASSERT_TRUE(
            old.value()
                ->exec(QStringLiteral(
                    "INSERT INTO firmy VALUES (1, 'Stará jednička', 'P'), (4, 'Čtyři', 'J')"))
                .ok());
    }
    EXPECT_TRUE(logic.obnovaOffered());
    fakes.messages->answers = {Answer::Yes};
    EXPECT_EQ(logic.obnovaSeznamu(), 2);
    EXPECT_EQ(fakes.messages->boxes[0].request.text, kTextObnovaSeznamu);
    const auto rows = stored();
    ASSERT_EQ(rows.size(), 2u);
    EXPECT_EQ(rows[0].nazev, QStringLiteral("Stará jednička"));
    EXPECT_EQ(rows[0].typuc, QStringLiteral("P"));
    EXPECT_EQ(rows[1].cislo, 4);
}

TEST_F(CompaniesSwitchTest, PrintTableHoldsTheShownRowsByNumber) {
    // The numbers are given in descending order on purpose: the print table must still begin with
    // 2, so it is sorted by number and not by the restriction.
    hooks.agenda = QStringLiteral("5,2");
    FirmyLogic logic(reg, FirmyMode::Select, hooks);
    auto c = logic.tiskSeznam(logic.shownRows({}));
    ASSERT_TRUE(c);
    // A reference into what c holds, so c has to stay alive as long as the cursor is used.
    Cursor& s = *c.value();
    EXPECT_EQ(s.table().name(), QStringLiteral("c_seznam"));
    EXPECT_EQ(s.count(), 2);
    s.first();
    EXPECT_EQ(s.number(QStringLiteral("cislo")), Decimal(2));
    EXPECT_EQ(s.text(QStringLiteral("typuc")), QStringLiteral("P"));
}

TEST_F(CompaniesSwitchTest, ShippedLayoutPrintsThePrintTable) {
    FirmyLogic logic(reg, FirmyMode::Select, hooks);
    auto c = logic.tiskSeznam(logic.shownRows({}));
    ASSERT_TRUE(c);
    report::CursorRows rows(*c.value());
    // The layout is read from the source tree and not from a test copy, so a change of the shipped
    // file that no longer fits the columns of the print table shows up here.
    const auto doc = report::renderLayoutFile(
        QStringLiteral(ZELVAR_SOURCE_DIR "/sestavy/seznamy/Seznam účtovaných firem.report.json"),
        rows, {});
    ASSERT_TRUE(doc) << doc.error().message.toStdString();
    const QString page = doc->pageText(0).join(u'\n');
    EXPECT_TRUE(page.contains(QStringLiteral("Zemědělská Agrofirma")));
    EXPECT_TRUE(page.contains(QStringLiteral("Podvojné úč.")));
    EXPECT_TRUE(page.contains(QStringLiteral("Počet firem: 4")));
}

TEST(FirmyModeTest, Normalised) {
    // The mode arrives as a loose window argument: a logical true means Select, a text is matched
    // in any letter case, and an empty value falls back to Plain.
    EXPECT_EQ(firmyMode(Value(true)), FirmyMode::Select);
    EXPECT_EQ(firmyMode(Value(QStringLiteral("select_cislo"))), FirmyMode::SelectCislo);
    EXPECT_EQ(firmyMode(Value(QStringLiteral("Cop_Prevod"))), FirmyMode::CopPrevod);
    EXPECT_EQ(firmyMode(Value()), FirmyMode::Plain);
    EXPECT_FALSE(isSelectMode(FirmyMode::CopPrevod));
    EXPECT_FALSE(asksManagementRight(FirmyMode::SelectObject));
}

}  // namespace
}  // namespace zelvar::testing
