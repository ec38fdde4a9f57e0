// The API settings read from the company's Parametry rows: which blocks count, the values they
// give, credentials opened from the secret store and never shown, and a company switch.
#include "shell/panes/apidefinice.h"

#include <gtest/gtest.h>

#include "fakes.h"
#include "knih/data/dataset.h"
#include "knih/data/schemaupdate.h"
#include "knih/records/parametrystore.h"
#include "knih/secrets/secretstore.h"

namespace zelvar::shell::panes {
namespace {

using knih::appState;
using testing::ScopedFakes;

// Each test starts with two companies, each with its own tables, and company 1 current. row()
// writes into whichever company is current, and read() evaluates the rows as workstation PC01, so
// a test is a few rows followed by one read.
class ApiTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The tables are declared and the local folder is set before anything is created, because
        // the system and the companies are built on both. The create calls return something that
        // tests false on success.
        knih::declareRecordsTables(knih::appSchema());
        appState().g_localappdatapath = fakes.path(QStringLiteral("local"));
        ASSERT_FALSE(knih::createSystem());
        // gs_firma names the company being worked on, so it is switched before each creation. The
        // loop ends on "2", which is why company 1 is set again afterwards.
        for (const char* c : {"1", "2"}) {
            appState().gs_firma = QString::fromLatin1(c);
            ASSERT_FALSE(knih::createCompany(QString::fromLatin1(c)));
        }
        appState().gs_firma = QStringLiteral("1");
    }
    // Appends one row and commits it through a DataSet of its own, so that the separate DataSet in
    // read() finds it. An ASSERT in here leaves only this helper; the calling test goes on and
    // fails in its own checks.
    void row(const QString& user, const QString& modul, const QString& xml) {
        knih::DataSet set;
        auto c = set.use(QStringLiteral("parametry"));
        ASSERT_TRUE(c.ok());
        ASSERT_FALSE((*c)->appendRow({{QStringLiteral("username"), user},
                                      {QStringLiteral("modul"), modul},
                                      {QStringLiteral("parameters"), xml}}));
        ASSERT_TRUE((*c)->commit().ok());
    }
    static QString doc(const QString& body) {
        return QStringLiteral("<?xml version=\"1.0\"?><parametry>") + body +
               QStringLiteral("</parametry>");
    }
    // The station name is padded with blanks while the rows hold plain "PC01", so every test that
    // expects a block also proves that the padding doesn't spoil the match.
    ApiSettings read() {
        knih::DataSet set;
        return apidefinice(set, QStringLiteral("PC01           "));
    }
    // Seals with the shared store instance, the one whose texts apidefinice can open again.
    QString sealed(const QString& plain) { return knih::SecretStore::instance().seal(plain); }

    ScopedFakes fakes;
};

// Each of the four rows fails for a different reason: another workstation, no user name, aktivace
// 1 instead of 2, and a module that isn't an API block. One row wrongly accepted would set its own
// member, so the failing line tells which rule broke.
TEST_F(ApiTest, BlocksOfThisWorkstationOnly) {
    row(QStringLiteral("PC02"), QStringLiteral("APIWFLOW"),
        doc(QStringLiteral("<aktivace>2</aktivace><id>cizi</id>")));
    // An active block without a user name doesn't count for this module. DRAVUNEKPARAMETRY is the
    // contrast: the next test stores it without a user name and expects it to be read.
    row(QString(), QStringLiteral("APICREDITCHECK"),
        doc(QStringLiteral("<aktivace>2</aktivace><nazevuctu>firma</nazevuctu>")));
    row(QStringLiteral("PC01"), QStringLiteral("APIREDQUE"),
        doc(QStringLiteral("<aktivace>1</aktivace><uzivatel>vypnuto</uzivatel>")));
    row(QString(), QStringLiteral("NEAPI"), doc(QStringLiteral("<aktivace>2</aktivace>")));
    const ApiSettings api = read();
    EXPECT_FALSE(api.WorkFlow);
    EXPECT_FALSE(api.Wflow);
    EXPECT_FALSE(api.Creditcheck);
    EXPECT_FALSE(api.Redque);
    EXPECT_FALSE(api.Dravune);
}

TEST_F(ApiTest, ActiveBlocksWithTheirValuesAndOpenedCredentials) {
    // The module is in mixed case here, and the elements come both as KontrolaObjednavkyPrijate
    // and as nazevuctu, so names have to match regardless of case. One arg call fills both markers
    // in a single pass, so a percent sign inside the first sealed text can't be mistaken for a
    // marker.
    row(QStringLiteral("PC01"), QStringLiteral("ApiCreditCheck"),
        doc(QStringLiteral(
                "<aktivace>2</aktivace><KontrolaObjednavkyPrijate>true</KontrolaObjednavkyPrijate>"
                "<kontrolaskladovevydejky>false</kontrolaskladovevydejky>"
                "<nazevuctu>ucet1</nazevuctu><heslo>%1</heslo><hashcode>%2</hashcode>")
                .arg(sealed(QStringLiteral("tajneheslo")), sealed(QStringLiteral("hash123")))));
    row(QStringLiteral("PC01"), QStringLiteral("APIWFLOW"),
        doc(QStringLiteral("<aktivace>2</aktivace><id>klient</id><secret>%1</secret>"
                           "<organizace>org</organizace><zdrojovydokument>2</zdrojovydokument>")
                .arg(sealed(QStringLiteral("klientsecret")))));
    // This block has no aktivace element; its zpusobsynchronizace decides whether it exists. The
    // value 3 is turned into EVIDENCE.
    row(QString(), QStringLiteral("DRAVUNEKPARAMETRY"),
        doc(QStringLiteral("<zpusobsynchronizace>3</zpusobsynchronizace><klic>K1</klic>"
                           "<testovaciprostredi>true</testovaciprostredi>")));
    const ApiSettings api = read();
    ASSERT_TRUE(api.Creditcheck);
    EXPECT_TRUE(api.Creditcheck->KontrolaObjednavkyPrijate);
    EXPECT_FALSE(api.Creditcheck->KontrolaSkladoveVydejky);
    // The element for this check is absent from the XML, and an absent switch reads as false, the
    // same as one written as false.
    EXPECT_FALSE(api.Creditcheck->KontrolaFakturyVystavene);
    EXPECT_EQ(api.Creditcheck->NazevUctu, QStringLiteral("ucet1"));
    EXPECT_EQ(api.Creditcheck->Heslo.reveal(), QStringLiteral("tajneheslo"));
    EXPECT_EQ(api.Creditcheck->HashCode.reveal(), QStringLiteral("hash123"));
    ASSERT_TRUE(api.Wflow);
    EXPECT_TRUE(api.WorkFlow);
    EXPECT_EQ(api.Wflow->Secret.reveal(), QStringLiteral("klientsecret"));
    EXPECT_EQ(api.Wflow->ZdrojovyDokument, QStringLiteral("KOPIE"));
    ASSERT_TRUE(api.Dravune);
    EXPECT_EQ(api.Dravune->ZpusobSynchronizace, QStringLiteral("EVIDENCE"));
    EXPECT_TRUE(api.Dravune->testovaciProstredi);
    EXPECT_FALSE(api.Dravune->SynchronizaceSkladoveKarty);

    // The trace line names the blocks and never a credential.
    const QString trace = api.describe();
    EXPECT_TRUE(trace.contains(QStringLiteral("Creditcheck")));
    for (const char* secret : {"tajneheslo", "hash123", "klientsecret"})
        EXPECT_FALSE(trace.contains(QString::fromLatin1(secret))) << secret;
}

TEST_F(ApiTest, CredentialInClearOrForeignIsNotUsed) {
    // A second store in a folder of its own. A text it seals is well formed but can't be opened by
    // the shared store.
    knih::SecretStore other(fakes.path(QStringLiteral("jinde")));
    row(QStringLiteral("PC01"), QStringLiteral("APIREDQUE"),
        doc(QStringLiteral(
            "<aktivace>2</aktivace><uzivatel>u</uzivatel><heslo>heslovcisteme</heslo>")));
    row(QStringLiteral("PC01"), QStringLiteral("APIWFLOW"),
        doc(QStringLiteral("<aktivace>2</aktivace><secret>%1</secret>")
                .arg(other.seal(QStringLiteral("cizi")))));
    const ApiSettings api = read();
    // The block itself survives a credential that can't be used; only the credential comes out
    // empty. A caller therefore has to test isEmpty() and can't rely on the block being present.
    ASSERT_TRUE(api.Redque);
    EXPECT_TRUE(api.Redque->Heslo.isEmpty());
    ASSERT_TRUE(api.Wflow);
    EXPECT_TRUE(api.Wflow->Secret.isEmpty());
}

TEST_F(ApiTest, SourceDocumentAndSynchronisationValues) {
    // Only "2" selects KOPIE. The value "1", an empty one and the unlisted "3" all end as WEB.
    const struct {
        const char* zdroj;
        const char* expected;
    } zdroje[] = {{"2", "KOPIE"}, {"1", "WEB"}, {"", "WEB"}, {"3", "WEB"}};
    for (const auto& z : zdroje)
        EXPECT_EQ(zdrojovyDokument(QString::fromLatin1(z.zdroj)), QString::fromLatin1(z.expected));

    // "1" and an empty value mean no block at all. "5" is different: the block exists but its
    // method is empty, so the presence of the block doesn't guarantee a known method. The value 3
    // is covered by the test of active blocks.
    const struct {
        const char* zpusob;
        bool block;
        const char* expected;
    } zpusoby[] = {{"1", false, ""},
                   {"", false, ""},
                   {"2", true, "DOKLAD"},
                   {"4", true, "AGENDA"},
                   {"5", true, ""}};
    for (const auto& z : zpusoby) {
        knih::DataSet set;
        // Clears the row of the previous pass so that each value is read alone. The first pass has
        // nothing to delete, so zero is accepted.
        ASSERT_GE(set.work().exec(QStringLiteral("DELETE FROM parametry")).value(), 0);
        row(QString(), QStringLiteral("DRAVUNEKPARAMETRY"),
            doc(QStringLiteral("<zpusobsynchronizace>%1</zpusobsynchronizace>")
                    .arg(QString::fromLatin1(z.zpusob))));
        const ApiSettings api = read();
        EXPECT_EQ(api.Dravune.has_value(), z.block) << z.zpusob;
        // The check above doesn't stop the test when it fails, and reading through an empty
        // optional is undefined, so the value is compared only when the block is there.
        if (api.Dravune)
            EXPECT_EQ(api.Dravune->ZpusobSynchronizace, QString::fromLatin1(z.expected));
    }
}

TEST_F(ApiTest, CompanySwitchDescribesTheNewCompanyOnly) {
    row(QStringLiteral("PC01"), QStringLiteral("APIWFLOW"),
        doc(QStringLiteral("<aktivace>2</aktivace>")));
    // Company 1 is read first on purpose: settings kept from this call would show up in the read
    // for company 2 below.
    EXPECT_TRUE(read().WorkFlow);
    appState().gs_firma = QStringLiteral("2");
    const ApiSettings api = read();
    EXPECT_FALSE(api.WorkFlow);
    EXPECT_FALSE(api.Wflow);
}

TEST_F(ApiTest, MissingTableGivesNoBlocks) {
    row(QStringLiteral("PC01"), QStringLiteral("APIWFLOW"),
        doc(QStringLiteral("<aktivace>2</aktivace>")));
    {
        // The inner scope closes this DataSet before read() opens its own. The row was stored
        // first, so the block is missing because of the dropped table and not for want of data.
        knih::DataSet set;
        ASSERT_TRUE(set.work().exec(QStringLiteral("DROP TABLE parametry")).ok());
    }
    const ApiSettings api = read();
    EXPECT_FALSE(api.WorkFlow);
    EXPECT_FALSE(api.Wflow);
}

}  // namespace
}  // namespace zelvar::shell::panes
