// The export and the mailing checks in SQL mode against the PostgreSQL server of the test
// command (scripts/pgtest.sh): every row is read from the server by bound parameters. Each
// test works in a schema of its own; skipped when ZELVAR_PG_PORT is not set.
#include <gtest/gtest.h>

#include <QCoreApplication>

#include "fixture.h"
#include "knih/data/server/odbcstore.h"
#include "pgserver.h"
#include "knih/docxml/mailing.h"
#include "knih/docxml/xmlexportdoklad.h"

namespace zelvar::knih {
namespace {

using namespace zelvar::testing;

// Repeats the export and the mailing check with the tables held by a database server. SetUp first
// builds the ordinary fixture, then opens a server schema with the listed tables and directs the
// data layer to it, so the same add helper and data sets are used as in the other tests. The calls
// have to keep that order, because the table definitions come from the schema that the base SetUp
// declares. Without a configured server each test is skipped.
class OnPostgres : public DocumentTest {
protected:
    void SetUp() override {
        // Skipping returns from SetUp and leaves out the test body, but GoogleTest still runs
        // TearDown, so close() is also called when nothing was opened.
        if (!pgConfigured()) GTEST_SKIP() << kNoPgServer;
        DocumentTest::SetUp();
        std::vector<const TableDef*> tables;
        // The tables these tests read or write have to be listed here; one used by a new test must
        // be added.
        for (const char* t :
             {"fakvyst", "fvpoloz", "fakprij", "fppoloz", "fppolrch", "adresy", "katalog"})
            tables.push_back(appSchema().find(QString::fromLatin1(t)));
        // The result is the error text, empty on success.
        const QString failed = pg.open(QStringLiteral("d"), tables);
        ASSERT_TRUE(failed.isEmpty()) << failed.toStdString();
        server = pg.server;
        // Has to come before the first row is added, so that add and the tested code use the same
        // store.
        pg.serveAll();
    }
    void TearDown() override { pg.close(); }
    PgTestSchema pg;
    std::shared_ptr<Store> server;
};

TEST_F(OnPostgres, ExportsTheDocumentReadFromTheServer) {
    addIssuedInvoice();
    // Only SROUB gets a catalog row, so the second item, with the key NEZNAMY, shows the case
    // without a match.
    add("katalog", {{{"klic", QStringLiteral("SROUB")}, {"kod", QStringLiteral("S-M8")}}});
    add("fakprij", {{{"doklad", QStringLiteral("FP1")}}});
    add("fppolrch", {{{"symbol", QStringLiteral("FP1")}, {"zaklad", Decimal(100)}}});
    writeIdentification({{"p_icou", "87654321"}});
    DataSet set;
    // Opened in the set handed to the export, because items get kod and ean only while the catalog
    // is open there.
    ASSERT_TRUE(set.use("katalog"));
    auto list = set.use("fakvyst");
    ASSERT_TRUE(list);
    // The export takes the document the cursor stands on, so the cursor is moved to FV24001 first.
    ASSERT_TRUE(
        list.value()->locate([](const Cursor& c) { return c.text("doklad") == "FV24001"; }));

    const QString path = fakes.path("export/fv.xml");
    const DbError e = xmlexportdoklad({"faktury", "fakvyst", set, *list.value()}, path);
    ASSERT_FALSE(e) << e.message.toStdString() << " / " << e.detail.toStdString();
    const XmlDocument doc = xmlload(path);
    EXPECT_EQ(countOf(doc, "/doklad/c_zahlavi"), 1);
    EXPECT_EQ(texts(doc, "/doklad/c_zahlavi/dat_vyst"), QStringList{"2024-01-15"});
    // A list with one empty string: the element is written even though the date was never set.
    EXPECT_EQ(texts(doc, "/doklad/c_zahlavi/dat_splat"), QStringList{QString()});
    EXPECT_EQ(texts(doc, "/doklad/c_zahlavi/celkem"), QStringList{"1234.50"});
    EXPECT_EQ(texts(doc, "/doklad/c_zahlavi/uhrazeno"), QStringList{"true"});
    EXPECT_EQ(texts(doc, "/doklad/c_zahlavi/mobil"), QStringList{"777 888 999"});
    // The three decimals of the column hold for values read from the server too: 10 gives 10.000
    // and 1.5 gives 1.500.
    EXPECT_EQ(texts(doc, "/doklad/c_polozky/mnozstvi"), QStringList({"10.000", "1.500"}));
    EXPECT_EQ(texts(doc, "/doklad/c_polozky/kod"), QStringList({"S-M8", ""}));
    EXPECT_EQ(texts(doc, "/doklad/c_dodavatel/ico"), QStringList{"87654321"});

    auto received = set.use("fakprij");
    ASSERT_TRUE(received && received.value()->first());
    // Writes to the same path again; the document loaded above is already in memory and does not
    // depend on the file.
    ASSERT_FALSE(xmlexportdoklad({"faktury", "fakprij", set, *received.value()}, path));
    EXPECT_EQ(texts(xmlload(path), "/doklad/c_reversecharge/zaklad"), QStringList{"100.00"});
}

class ServerList : public MailingList {
public:
    explicit ServerList(DataSet& set) : set_(set) {}
    DataSet& dataSet() override { return set_; }
    Cursor& rows() override { return set_.cursor("fakvyst"); }
    bool limitedByCondition() const override { return false; }
    void goTo(qint64 recno) override { rows().goTo(recno); }
    void activate() override {}

private:
    DataSet& set_;
};

// Counts the calls so that the test can show that the print path was never reached.
class NoPrint : public PrintPath {
public:
    int calls = 0;
    void mytisk_menu(const QString&) override { ++calls; }
};

TEST_F(OnPostgres, MailingFindsPartnersWithoutAnAddressOnTheServer) {
    // The value "bez" has no @, so partner 222 is treated as having no address, while 111 passes.
    add("adresy", {{{"ico", QStringLiteral("111")}, {"mail", QStringLiteral("a@alfa.cz")}},
                   {{"ico", QStringLiteral("222")}, {"mail", QStringLiteral("bez")}}});
    add("fakvyst", {{{"doklad", QStringLiteral("FV1")},
                     {"ico", QStringLiteral("111")},
                     {"adresa1", QStringLiteral("Alfa")},
                     {"dat_vyst", Date(2024, 1, 15)}},
                    {{"doklad", QStringLiteral("FV2")},
                     {"ico", QStringLiteral("222")},
                     {"adresa1", QStringLiteral("Beta")},
                     {"dat_vyst", Date(2024, 1, 15)}}});
    DataSet set;
    ASSERT_TRUE(set.use("fakvyst"));
    ServerList list(set);
    NoPrint print;
    // Both invoices have the same date, so the date check passes and the address check is the one
    // that refuses, naming only Beta.
    ASSERT_FALSE(dokladyodeslatmailem(list, print, "formfaktura"));
    EXPECT_EQ(fakes.messages->texts(),
              QStringList{QStringLiteral("V seznamu jsou doklady bez e-mailové adresy.\n(Beta)")});
    EXPECT_EQ(print.calls, 0);
}

}  // namespace
}  // namespace zelvar::knih
