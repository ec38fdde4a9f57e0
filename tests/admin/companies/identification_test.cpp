// The company identification record: first opening, the files and the company-wide copy, the
// subject GUID shared with another company of the same IČO and DIČ, the logo, the checks.
#include "admin/companies/identification.h"

#include <QDir>

#include "fakehooks.h"
#include "fixture.h"
#include "knih/core/guid.h"
#include "knih/settings/hooks.h"
#include "knih/settings/variables.h"

namespace zelvar::testing {
namespace {

using namespace zelvar::admin;

// A fixed GUID, easy to tell from the generated ones, so a test can see whether a subject was
// taken over, kept or replaced.
const QString kGuid3 = QStringLiteral("AAAAAAAA-BBBB-CCCC-DDDD-EEEEEEEEEEEE");

class CompaniesIdentTest : public CompaniesTest {
protected:
    // Company 7 becomes the current one and gets its own tables before the parameter store is
    // installed. Company 3 gets only a register row; a test that needs its identification file
    // writes it with writeUzivatel.
    void SetUp() override {
        CompaniesTest::SetUp();
        appState().gs_firma = QStringLiteral("7");
        ASSERT_FALSE(createCompany(QStringLiteral("7")));
        settingsHooks().parametry = installParametryStore();
        firmy({{1, QStringLiteral("ZELVAR")},
               {3, QStringLiteral("Tři"), QStringLiteral("J"), 0, false, false, QStringLiteral("")},
               {7, QStringLiteral("Sedm")}});
    }
    // The hooks are global, so the store is released here and does not reach into the next test.
    void TearDown() override { settingsHooks().parametry.reset(); }

    // Writes just the three values that decide on a shared subject, as if the given company had
    // saved its identification before.
    static void writeUzivatel(int cislo, const QString& ico, const QString& dic,
                              const QString& guid) {
        VariableSet v;
        v.set(QStringLiteral("p_icou"), Value(ico));
        v.set(QStringLiteral("p_dicu"), Value(dic));
        v.set(QStringLiteral("p_guidu"), Value(guid));
        v.write(
            QDir(CompanyRegister::companyFolder(cislo)).filePath(QStringLiteral("uzivatel.mem")));
    }

    FakeCompanyHooks hooks;
};

// Goes through the life of the record: no file, so defaults and a new GUID; a save; then a second
// opening that has to manage without uzivatel.mem.
TEST_F(CompaniesIdentTest, FirstOpeningGivesDefaultsAndSavingWritesBothFilesAndTheCopy) {
    IdentifikaceLogic l(hooks);
    l.open();
    EXPECT_FALSE(l.fileExisted());
    EXPECT_TRUE(l.values.platce);
    EXPECT_TRUE(l.values.adresa1.isEmpty());
    EXPECT_TRUE(isGuidText(l.values.guid));
    l.values.adresa1 = QStringLiteral("Pekařství Novák s.r.o.");
    l.values.psc = QStringLiteral("602 00");
    l.pobocka = QStringLiteral("BRNO");
    ASSERT_TRUE(l.ulozit());
    EXPECT_TRUE(exists(QStringLiteral("Data/7/uzivatel.mem")));
    EXPECT_TRUE(exists(QStringLiteral("Data/7/uzivatel.001")));
    EXPECT_EQ(appState().g_firnazev, QStringLiteral("Pekařství Novák s.r.o."));
    EXPECT_TRUE(hooks.calls.contains(QStringLiteral("nastavsubjekt")));
    const Identifikace back = readIdentifikace(7);
    EXPECT_EQ(back.psc, QStringLiteral("602 00"));
    EXPECT_EQ(back.guid, l.values.guid);
    const auto memo = settingsHooks().parametry->load(QString(), QStringLiteral("uzivatel"));
    ASSERT_TRUE(memo);
    EXPECT_TRUE(memo->contains("<adresa1>"));
    // The branch is not part of the company-wide copy. The second opening below still has to show
    // BRNO, so it must come from somewhere other than this copy.
    EXPECT_FALSE(memo->contains("BRNO"));

    // Without the file the company-wide copy fills the form.
    QFile::remove(fakes.path(QStringLiteral("Data/7/uzivatel.mem")));
    IdentifikaceLogic again(hooks);
    again.open();
    EXPECT_EQ(again.values.adresa1, QStringLiteral("Pekařství Novák s.r.o."));
    EXPECT_EQ(again.pobocka, QStringLiteral("BRNO"));
}

// Company 7 starts with its own GUID and a device registered under it. Once its IČO and DIČ equal
// those of company 3, saving must take over the GUID of company 3 and carry it into the file, the
// register and the device row.
TEST_F(CompaniesIdentTest, SameIcoAndDicTakesTheOtherCompanysSubject) {
    writeUzivatel(3, QStringLiteral("25596641"), QStringLiteral("CZ25596641"), kGuid3);
    IdentifikaceLogic l(hooks);
    l.open();
    // Kept before the save, which replaces the GUID in the form; the device row has to carry the
    // old one to show that it is rewritten.
    const QString old = l.values.guid;
    {
        // The inner block closes this data set before ulozit() works with the same table.
        DataSet s;
        ASSERT_TRUE(s.use(QStringLiteral("zarizeni")));
        Cursor& z = s.cursor(QStringLiteral("zarizeni"));
        ASSERT_FALSE(z.appendRow({{QStringLiteral("typ"), Value(QStringLiteral("terminal"))},
                                  {QStringLiteral("subjekt_guid"), Value(old)}}));
        ASSERT_TRUE(z.commit().ok());
    }
    l.values.ico = QStringLiteral("25596641");
    // The spaces around the DIČ must not prevent the match with company 3.
    l.values.dic = QStringLiteral(" CZ25596641 ");
    ASSERT_TRUE(l.ulozit());
    EXPECT_EQ(l.values.guid, kGuid3);
    EXPECT_EQ(readIdentifikace(7).guid, kGuid3);
    CompanyRegister reg;
    EXPECT_EQ(reg.find(3)->subjekt_guid, kGuid3);
    EXPECT_EQ(reg.find(7)->subjekt_guid, kGuid3);
    // A data set opened after the save, so the check reads the stored row and not an older cursor.
    DataSet s;
    ASSERT_TRUE(s.use(QStringLiteral("zarizeni")));
    s.cursor(QStringLiteral("zarizeni")).first();
    EXPECT_EQ(s.cursor(QStringLiteral("zarizeni")).text(QStringLiteral("subjekt_guid")), kGuid3);
}

// The file written first gives company 7 a known GUID. A changed IČO alone keeps it; with one
// terminal in use, the next change brings a newly generated GUID. Neither number has a correct
// check digit, but that does not stop a save.
TEST_F(CompaniesIdentTest, IcoAloneKeepsTheSubjectUnlessTerminalsAreUsed) {
    writeUzivatel(7, QStringLiteral("25596641"), QStringLiteral("CZ1"), kGuid3);
    IdentifikaceLogic l(hooks);
    l.open();
    l.values.ico = QStringLiteral("12345678");
    ASSERT_TRUE(l.ulozit());
    EXPECT_EQ(l.values.guid, kGuid3);
    hooks.terminals = 1;
    l.values.ico = QStringLiteral("87654321");
    ASSERT_TRUE(l.ulozit());
    EXPECT_NE(l.values.guid, kGuid3);
    EXPECT_TRUE(isGuidText(l.values.guid));
}

TEST_F(CompaniesIdentTest, LogoChoiceAndPlace) {
    IdentifikaceLogic l(hooks);
    l.open();
    // Refused by its extension, with a message; the form stays usable for the choices that follow.
    EXPECT_FALSE(l.chooseLogo(QStringLiteral("/tmp/logo.pdf")));
    EXPECT_EQ(fakes.messages->texts(),
              QStringList{QStringLiteral(
                  "Zvolte cestu k souboru s příponou png, jpg, gif, bmp, gif, ico, tif")});
    touch(QStringLiteral("obrazky/logo.png"), "png");
    ASSERT_TRUE(l.chooseLogo(fakes.path(QStringLiteral("obrazky/logo.png"))));
    ASSERT_TRUE(l.ulozit());
    // A logo inside the program folder is stored relative to it, and the message count of 1 below
    // shows that nothing more was said.
    EXPECT_EQ(readIdentifikace(7).logocesta, QStringLiteral("obrazky/logo.png"));
    EXPECT_EQ(fakes.messages->texts().size(), 1);
    // Outside the program folder the full path is kept and the save gives a message. The extension
    // is accepted in capitals, and the test creates no file at this path.
    ASSERT_TRUE(l.chooseLogo(QStringLiteral("/srv/jinde/logo.JPG")));
    ASSERT_TRUE(l.ulozit());
    EXPECT_EQ(fakes.messages->texts().last(), kTextLogoMimo);
    EXPECT_EQ(readIdentifikace(7).logocesta, QStringLiteral("/srv/jinde/logo.JPG"));
    // Removing the logo asks first, and this is the Yes it gets.
    fakes.messages->answers = {Answer::Yes};
    l.zrusitLogo();
    EXPECT_TRUE(l.values.logocesta.isEmpty());
}

// The first seven digits of 25596641, weighted 8 down to 2, add up to 176. That is divisible by
// 11, which calls for the check digit 1, so the ending 2 fails. An empty IČO passes, seven digits
// do not. A valid IBAN leaves the remainder 1 modulo 97; raising its check digits from 65 to 66
// makes it 2.
TEST(CompaniesIdentChecksTest, IcoAndIban) {
    EXPECT_TRUE(icoValid(QStringLiteral("25596641")));
    EXPECT_TRUE(icoValid(QStringLiteral("")));
    EXPECT_FALSE(icoValid(QStringLiteral("25596642")));
    EXPECT_FALSE(icoValid(QStringLiteral("2559664")));
    EXPECT_TRUE(ibanValid(QStringLiteral("CZ65 0800 0000 1920 0014 5399")));
    EXPECT_FALSE(ibanValid(QStringLiteral("CZ66 0800 0000 1920 0014 5399")));
}

TEST_F(CompaniesIdentTest, BadIcoOnlyWarns) {
    IdentifikaceLogic l(hooks);
    l.open();
    l.values.ico = QStringLiteral("25596642");
    // The save succeeds in spite of the warning, and the wrong number is stored as typed.
    ASSERT_TRUE(l.ulozit());
    EXPECT_EQ(fakes.messages->texts(), QStringList{kTextIcoChybne});
    EXPECT_EQ(readIdentifikace(7).ico, QStringLiteral("25596642"));
}

}  // namespace
}  // namespace zelvar::testing
