// The company editor: numbers of new companies and copies, the year-transfer copy, the type
// list, the save that builds the company folder, and the deletion of a company.
#include "admin/companies/firmyelogic.h"
#include "fakehooks.h"
#include "fixture.h"

namespace zelvar::testing {
namespace {

using namespace zelvar::admin;

// Both functions look for a free number but start at different places. A new company gets the
// first gap after the lowest number in use: 1, 2, 3, 5 gives 4, while 2, 3 also gives 4 because
// the free 1 in front is not filled. A copy gets the first free number above its source, so
// copying 5 gives 6 although 4 is free.
TEST(CompanyNumberTest, NewAndCopyNumbers) {
    const std::vector<int> a{1, 2, 3, 5};
    EXPECT_EQ(newCompanyNumber(a), 4);
    EXPECT_EQ(copyCompanyNumber(a, 2), 4);
    EXPECT_EQ(copyCompanyNumber(a, 5), 6);
    EXPECT_EQ(newCompanyNumber({2, 3}), 4);
    EXPECT_EQ(newCompanyNumber({}), 1);
    EXPECT_EQ(copyCompanyNumber({1, 10000, 10001}, 10000), 10002);
}

// Each occurrence of the old year in the name moves on by one; a name without that year stays as
// it is, so a transferred company can end up with the same name as its source.
TEST(CompanyNumberTest, YearTransferName) {
    EXPECT_EQ(prevodName(QStringLiteral("Účetnictví 2023"), 2023),
              QStringLiteral("Účetnictví 2024"));
    EXPECT_EQ(prevodName(QStringLiteral("Firma"), 2023), QStringLiteral("Firma"));
    EXPECT_EQ(prevodName(QStringLiteral("2023 a 2023"), 2023), QStringLiteral("2024 a 2024"));
}

// The shared starting point is companies 1, 2, 3 and 5. The missing 4 matters: most tests expect a
// new company or a copy to land there and look for its files in Data/4. Company 2 has type P and a
// subject GUID, company 3 has type N, and Data/Init holds one template file whose presence in a
// company folder shows that the folder was built from the templates.
class CompaniesEditTest : public CompaniesTest {
protected:
    void SetUp() override {
        CompaniesTest::SetUp();
        firmy({{1, QStringLiteral("ZELVAR")},
               {2, QStringLiteral("Účetnictví 2023"), QStringLiteral("P"), 2023, false, false,
                QStringLiteral("11111111-2222-3333-4444-555555555555")},
               {3, QStringLiteral("Bez účetnictví"), QStringLiteral("N")},
               {5, QStringLiteral("Pět")}});
        touch(QStringLiteral("Data/Init/sablona.txt"), "šablona");
    }
    // The result of find() is used unchecked, so the number must exist in the register.
    qint64 idOf(int cislo) { return reg.find(cislo)->id; }

    FakeCompanyHooks hooks;
    CompanyRegister reg;
};

// open() tests false on success, as the ASSERT_FALSE around it shows, while ulozit() returns true
// on success. The id passed to open() is the row the list stood on; it only supplies defaults
// here, such as the type.
TEST_F(CompaniesEditTest, NewCompanyGetsTheFirstGapAndItsFolderFromTheTemplates) {
    FirmyeLogic e(reg, FirmyeAction::New, 0, hooks);
    ASSERT_FALSE(e.open(idOf(2)));
    EXPECT_EQ(e.cislo, 4);
    EXPECT_EQ(e.obdobi, 2024);
    EXPECT_TRUE(e.typeEnabled());
    EXPECT_EQ(e.typeEntries().size(), 3);
    EXPECT_EQ(e.typEntry, 1);  // the type of the row the list stood on
    e.nazev = QStringLiteral("Nová");
    ASSERT_TRUE(e.ulozit());
    // A new register reads the row as it was stored, not as the editor's own register object may
    // hold it.
    const auto row = CompanyRegister().find(4);
    ASSERT_TRUE(row);
    EXPECT_EQ(row->nazev, QStringLiteral("Nová"));
    EXPECT_EQ(row->typuc, QStringLiteral("P"));
    EXPECT_TRUE(row->zalohovat);
    EXPECT_TRUE(row->aktualizace);
    EXPECT_TRUE(exists(QStringLiteral("Data/4/sablona.txt")));
    EXPECT_TRUE(exists(QStringLiteral("Data/4/agenda.db")));
    EXPECT_TRUE(hooks.calls.contains(QStringLiteral("initVykazy 4")));
    EXPECT_TRUE(appState().g_feditulozit);
}

// The year transfer takes its folder from company 2, not from the templates: both touched files
// and the database arrive in Data/4, and sablona.txt must not. The type is fixed to that of the
// source, so the list has a single entry.
TEST_F(CompaniesEditTest, CopyKeepsTypeAndSubjectAndCopiesTheFolder) {
    touch(QStringLiteral("Data/2/uzivatel.mem"), "x");
    touch(QStringLiteral("Data/2/LblPuvykazy_PlnyRozsah_2018"));
    // Gives the source company an agenda.db, which the copy is later expected to contain.
    ASSERT_FALSE(createCompany(QStringLiteral("2")));
    FirmyeLogic e(reg, FirmyeAction::CopPrevod, 2023, hooks);
    ASSERT_FALSE(e.open(idOf(2)));
    EXPECT_EQ(e.cislo, 4);
    EXPECT_EQ(e.nazev, QStringLiteral("Účetnictví 2024"));
    EXPECT_EQ(e.nameCaption(), QStringLiteral("Nový název"));
    EXPECT_FALSE(e.dalsiEnabled());
    EXPECT_FALSE(e.typeEnabled());
    EXPECT_EQ(e.typeEntries(), QStringList{QStringLiteral("Podvojné")});
    ASSERT_TRUE(e.ulozit());
    const auto row = CompanyRegister().find(4);
    ASSERT_TRUE(row);
    EXPECT_EQ(row->typuc, QStringLiteral("P"));
    EXPECT_EQ(row->subjekt_guid, QStringLiteral("11111111-2222-3333-4444-555555555555"));
    EXPECT_TRUE(row->zalohovat && row->aktualizace);
    EXPECT_EQ(row->obdobi, 2024);
    EXPECT_TRUE(exists(QStringLiteral("Data/4/uzivatel.mem")));
    EXPECT_TRUE(exists(QStringLiteral("Data/4/LblPuvykazy_PlnyRozsah_2018")));
    EXPECT_TRUE(exists(QStringLiteral("Data/4/agenda.db")));
    EXPECT_FALSE(exists(QStringLiteral("Data/4/sablona.txt")));
    // The whole call list is compared, so it proves two things: the source is locked and then
    // released again, and no initVykazy call is made, unlike for a new company.
    EXPECT_EQ(hooks.calls, (QStringList{QStringLiteral("stanicetest setzamek 2"),
                                        QStringLiteral("stanicetest resetzamek 2")}));
}

TEST_F(CompaniesEditTest, CopyOfFiveGetsSix) {
    FirmyeLogic e(reg, FirmyeAction::Cop, 0, hooks);
    ASSERT_FALSE(e.open(idOf(5)));
    EXPECT_EQ(e.cislo, 6);
}

// The source is locked by another workstation, so the save fails, and after zpet() neither a row
// nor a folder for number 4 may remain.
TEST_F(CompaniesEditTest, CopyIsRefusedWhileOthersWorkInTheSource) {
    hooks.lockedElsewhere = {2};
    FirmyeLogic e(reg, FirmyeAction::Cop, 0, hooks);
    ASSERT_FALSE(e.open(idOf(2)));
    EXPECT_FALSE(e.ulozit());
    e.zpet();
    EXPECT_FALSE(CompanyRegister().find(4));
    EXPECT_FALSE(exists(QStringLiteral("Data/4")));
}

// Data/4 holds a database although no company 4 is registered. Answering No to the first question
// brings the second message and refuses the save; answering Yes keeps the data and has them
// updated through aktudata. The templates are not copied in either case, since they would mix with
// the found data.
TEST_F(CompaniesEditTest, FoundDataAreUpdatedOrLeftAlone) {
    touch(QStringLiteral("Data/4/agenda.db"), "stará data");
    {
        FirmyeLogic e(reg, FirmyeAction::New, 0, hooks);
        ASSERT_FALSE(e.open(idOf(1)));
        fakes.messages->answers = {Answer::No, Answer::Ok};
        EXPECT_FALSE(e.ulozit());
        EXPECT_EQ(fakes.messages->texts(), (QStringList{kTextStarsiData, kTextSlozkaObsazena}));
        e.zpet();
    }
    EXPECT_FALSE(CompanyRegister().find(4));
    EXPECT_FALSE(exists(QStringLiteral("Data/4/sablona.txt")));
    FirmyeLogic e(reg, FirmyeAction::New, 0, hooks);
    ASSERT_FALSE(e.open(idOf(1)));
    e.nazev = QStringLiteral("Stará");
    fakes.messages->answers = {Answer::Yes};
    EXPECT_TRUE(e.ulozit());
    EXPECT_TRUE(hooks.calls.contains(QStringLiteral("aktudata Stará")));
    EXPECT_FALSE(exists(QStringLiteral("Data/4/sablona.txt")));
}

// The number is chosen in open() but has to be checked again in ulozit(): 4 was free when the form
// opened and is taken by the time it is saved. The refusal must come before the folder is touched.
TEST_F(CompaniesEditTest, NumberTakenMeanwhileByAnotherWorkstationIsRefused) {
    FirmyeLogic e(reg, FirmyeAction::New, 0, hooks);
    ASSERT_FALSE(e.open(idOf(1)));
    EXPECT_EQ(e.cislo, 4);
    firmy({{4, QStringLiteral("Cizí")}});
    EXPECT_FALSE(e.ulozit());
    EXPECT_EQ(fakes.messages->texts(),
              QStringList{QStringLiteral("Duplicitní pořadové číslo firmy (\"Cizí\")")});
    EXPECT_FALSE(exists(QStringLiteral("Data/4/sablona.txt")));
}

// Company 2 already has accounting of type P, so its type is locked; company 3 has type N and may
// still change. Entry 0 is stored as J. Editing never builds a folder, so the template must not
// appear in Data/3.
TEST_F(CompaniesEditTest, EditingChangesOnlyTheTypeOfACompanyWithoutAccounting) {
    FirmyeLogic p(reg, FirmyeAction::Edi, 0, hooks);
    ASSERT_FALSE(p.open(idOf(2)));
    EXPECT_FALSE(p.typeEnabled());
    EXPECT_FALSE(p.cisloEnabled());
    FirmyeLogic n(reg, FirmyeAction::Edi, 0, hooks);
    ASSERT_FALSE(n.open(idOf(3)));
    EXPECT_TRUE(n.typeEnabled());
    n.typEntry = 0;
    ASSERT_TRUE(n.ulozit());
    EXPECT_EQ(CompanyRegister().find(3)->typuc, QStringLiteral("J"));
    EXPECT_FALSE(exists(QStringLiteral("Data/3/sablona.txt")));
}

TEST_F(CompaniesEditTest, EditorSaveKeepsOrAsksAboutAnotherWorkstationsChange) {
    // Another workstation changes company 3 while the editor shows it.
    auto changeMeanwhile = [](const char* column, const Value& v) {
        // The change goes through a data set of its own, so the open editor does not learn of it
        // before it saves. An ASSERT that fails in here leaves only the lambda, not the test.
        DataSet s;
        ASSERT_TRUE(s.use(QStringLiteral("firmy")));
        Cursor& f = s.cursor(QStringLiteral("firmy"));
        ASSERT_TRUE(f.locate(
            [](const Cursor& c) { return c.number(QStringLiteral("cislo")) == Decimal(3); }));
        f.set(QString::fromLatin1(column), v);
        ASSERT_TRUE(f.commit().ok());
    };
    const QString question = QStringLiteral("Záznam byl modifikován jiným uživatelem. Přepsat?");
    {
        // Another column: kept, nothing asked.
        FirmyeLogic e(reg, FirmyeAction::Edi, 0, hooks);
        ASSERT_FALSE(e.open(idOf(3)));
        changeMeanwhile("zalohovat", Value(true));
        e.nazev = QStringLiteral("Jinak");
        EXPECT_TRUE(e.ulozit());
        EXPECT_TRUE(fakes.messages->boxes.empty());
        EXPECT_EQ(CompanyRegister().find(3)->nazev, QStringLiteral("Jinak"));
        EXPECT_TRUE(CompanyRegister().find(3)->zalohovat);
        // A further save of the same form is no conflict with itself.
        e.obdobi = 2025;
        EXPECT_TRUE(e.ulozit());
        EXPECT_TRUE(fakes.messages->boxes.empty());
    }
    // The same column: asked; No keeps the other workstation's value.
    FirmyeLogic e(reg, FirmyeAction::Edi, 0, hooks);
    // The form has to be opened before the foreign change, otherwise it would simply load the new
    // name and there would be no conflict to ask about.
    ASSERT_FALSE(e.open(idOf(3)));
    changeMeanwhile("nazev", Value(QStringLiteral("Jiný název")));
    e.nazev = QStringLiteral("Můj název");
    fakes.messages->answers = {Answer::No};
    EXPECT_FALSE(e.ulozit());
    EXPECT_EQ(fakes.messages->texts(), QStringList{question});
    e.zpet();
    EXPECT_EQ(CompanyRegister().find(3)->nazev, QStringLiteral("Jiný název"));
}

// The right is missing only in company 3, which is the one being edited and later the source of
// the copy. Both saves must be refused, so for a copy the right is asked in the source and not in
// the new number.
TEST_F(CompaniesEditTest, TheRightIsAskedInTheCompanyBeingChanged) {
    hooks.withoutRight = {3};
    FirmyeLogic e(reg, FirmyeAction::Edi, 0, hooks);
    ASSERT_FALSE(e.open(idOf(3)));
    e.nazev = QStringLiteral("Jinak");
    EXPECT_FALSE(e.ulozit());
    EXPECT_EQ(fakes.messages->texts(), QStringList{kTextBezPrava.arg(3)});
    e.zpet();
    EXPECT_EQ(CompanyRegister().find(3)->nazev, QStringLiteral("Bez účetnictví"));
    FirmyeLogic copy(reg, FirmyeAction::Cop, 0, hooks);
    ASSERT_FALSE(copy.open(idOf(3)));
    EXPECT_FALSE(copy.ulozit());
}

// The first argument is the number entered, the second the one before it. 0 and the used 5 are
// refused with a message each, and the form keeps 4; 7 is accepted, so a number need not be the
// first free one.
TEST_F(CompaniesEditTest, NumberCheck) {
    FirmyeLogic e(reg, FirmyeAction::New, 0, hooks);
    ASSERT_FALSE(e.open(idOf(1)));
    EXPECT_FALSE(e.validateCislo(0, 4));
    EXPECT_FALSE(e.validateCislo(5, 4));
    EXPECT_EQ(e.cislo, 4);
    EXPECT_EQ(fakes.messages->texts(),
              (QStringList{kTextZadejtePoradi,
                           QStringLiteral("Duplicitní pořadové číslo firmy (\"Pět\")")}));
    EXPECT_TRUE(e.validateCislo(7, 4));
}

// Company 1 and the open company, here 2, are refused with a message alone. For company 5 each
// obstacle is tried by itself, which is why the lock is cleared before the right is taken away;
// the row has to survive all of them.
TEST_F(CompaniesEditTest, DeletionRefusals) {
    appState().gs_firma = QStringLiteral("2");
    EXPECT_FALSE(vymazatFirmu(reg, idOf(1), hooks));
    EXPECT_FALSE(vymazatFirmu(reg, idOf(2), hooks));
    EXPECT_EQ(fakes.messages->texts(), (QStringList{kTextAgendu1, kTextAktualniAgendu}));
    EXPECT_EQ(fakes.messages->boxes[0].request.title, kTitleRuseni);
    // Declining either question deletes nothing; so does another workstation in it.
    fakes.messages->answers = {Answer::Yes, Answer::No};
    EXPECT_FALSE(vymazatFirmu(reg, idOf(5), hooks));
    hooks.lockedElsewhere = {5};
    fakes.messages->answers = {Answer::Yes, Answer::Yes};
    EXPECT_FALSE(vymazatFirmu(reg, idOf(5), hooks));
    hooks.lockedElsewhere.clear();
    hooks.withoutRight = {5};
    EXPECT_FALSE(vymazatFirmu(reg, idOf(5), hooks));
    EXPECT_TRUE(CompanyRegister().find(5));
}

// Only files lying directly in the company folder are deleted. Data/5 has no subfolder and
// disappears completely, while Data/3 loses uzivatel.mem but stays, because zaloha with its backup
// is kept.
TEST_F(CompaniesEditTest, DeletionRemovesRowAndFolderButKeepsSubfolders) {
    touch(QStringLiteral("Data/5/agenda.db"), "x");
    touch(QStringLiteral("Data/3/uzivatel.mem"), "x");
    touch(QStringLiteral("Data/3/zaloha/stara.zip"), "x");
    fakes.messages->answers = {Answer::Yes, Answer::Yes};
    EXPECT_TRUE(vymazatFirmu(reg, idOf(5), hooks));
    const QStringList texts = fakes.messages->texts();
    EXPECT_EQ(texts.at(0), QStringLiteral("Vymazat firmu číslo 5 \"Pět\" ?"));
    EXPECT_EQ(texts.at(1), QStringLiteral("Budou nevratně vymazána všechna data firmy číslo 5 "
                                          "\"Pět\".\nDoporučujeme před touto akcí provést zálohu "
                                          "dat.\n\nVymazat s konečnou platností firmu \"Pět\" ?"));
    EXPECT_EQ(fakes.messages->boxes[1].request.title, QStringLiteral(" Upozornění !!!"));
    EXPECT_FALSE(CompanyRegister().find(5));
    EXPECT_FALSE(exists(QStringLiteral("Data/5")));
    // Each deletion asks two questions, so the second one needs its own pair of answers.
    fakes.messages->answers = {Answer::Yes, Answer::Yes};
    EXPECT_TRUE(vymazatFirmu(reg, idOf(3), hooks));
    EXPECT_FALSE(exists(QStringLiteral("Data/3/uzivatel.mem")));
    EXPECT_TRUE(exists(QStringLiteral("Data/3/zaloha/stara.zip")));
}

// A second row with number 5 is added and its id is taken from the end of the list. One Yes
// removes just that row, so find(5) still returns the other one and the data they share must stay
// on disk.
TEST_F(CompaniesEditTest, DuplicateRowIsDeletedAloneOrWithTheCompany) {
    firmy({{5, QStringLiteral("Pět znovu")}});
    touch(QStringLiteral("Data/5/agenda.db"), "x");
    fakes.messages->answers = {Answer::Yes};
    const qint64 dup = reg.companies().back().id;
    EXPECT_TRUE(vymazatFirmu(reg, dup, hooks));
    EXPECT_EQ(fakes.messages->texts(), QStringList{kTextDuplicitniZadani});
    EXPECT_TRUE(CompanyRegister().find(5));
    EXPECT_TRUE(exists(QStringLiteral("Data/5/agenda.db")));
}

TEST_F(CompaniesEditTest, SqlModeDeletionDropsTheDatabase) {
    // Only the server step differs; the register is the local one here.
    fakes.messages->answers = {Answer::Yes, Answer::Yes};
    // The id is read and the register opened before SQL mode is switched on, so both still work on
    // the local data.
    const qint64 id = idOf(5);
    CompanyRegister local;
    ASSERT_FALSE(local.open());
    appState().g_sqlverze = true;
    EXPECT_TRUE(vymazatFirmu(local, id, hooks)) << fakes.messages->texts().join(u'|').toStdString();
    // appState() is global, so the flag is put back. The check above is an EXPECT, which lets the
    // test reach this line even when the deletion fails.
    appState().g_sqlverze = false;
    EXPECT_TRUE(hooks.calls.contains(QStringLiteral("sql DROP_DATABASE_AGENDA5")));
}

}  // namespace
}  // namespace zelvar::testing
