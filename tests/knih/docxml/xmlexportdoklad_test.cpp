// The export of a list's current document: the rows and columns of each kind, the supplier,
// the file dialog with the last export folder, and the file written whole or reported.
#include "knih/docxml/xmlexportdoklad.h"

#include <gtest/gtest.h>

#include <QDir>

#include "fixture.h"

namespace zelvar::knih {
namespace {

using namespace zelvar::testing;

// Exports single documents and compares the written XML with the rows put in. A test adds rows,
// opens the list's table in the fixture's set and places the cursor; the export then reads the
// current row, collects items and contacts, and writes either to a given path or to the one the
// save dialog returns. The fake dialog records what it was offered and gives a prepared answer.
// Which tables happen to be open in the set matters, since an open catalog adds columns to the
// items.
class FakeSaveDialog : public SaveFileDialog {
public:
    struct Call {
        QString folder, defaultName, extension, prompt;
    };
    std::vector<Call> calls;
    QString answer;
    QString saveFileName(const QString& folder, const QString& defaultName,
                         const QString& extension, const QString& prompt) override {
        calls.push_back({folder, defaultName, extension, prompt});
        // An empty answer stands for a cancelled dialog, and this is the state a new fake starts
        // in.
        return answer;
    }
};

class XmlExport : public DocumentTest {
protected:
    // Opens the table in the fixture's set and leaves the cursor on the wanted document. The
    // reference stays usable after the return because the set belongs to the fixture and not to
    // this method.
    Cursor& listOn(const QString& table, const QString& doklad) {
        auto c = set.use(table);
        EXPECT_TRUE(c) << c.error().message.toStdString();
        EXPECT_TRUE(c.value()->seek({Value(doklad)}, QStringLiteral("doklad")));
        return *c.value();
    }
    XmlDocument exported(const QString& window, const QString& source, const QString& doklad) {
        // Each call writes to this one path; the result is loaded before returning, so a test can
        // hold two exported documents at once.
        const QString path = fakes.path("export/doklad.xml");
        const DbError e = xmlexportdoklad({window, source, set, listOn(source, doklad)}, path);
        EXPECT_FALSE(e) << e.message.toStdString();
        return xmlload(path);
    }
    void writeSupplier() {
        // A setting has the element's name between p_ and u: p_icou gives ico. Two values test the
        // tidying: "110 00" is exported as 11000 and "0800 " as 0800.
        writeIdentification({{"p_icou", "87654321"},
                             {"p_dicu", "CZ87654321"},
                             {"p_adresa1u", "Želva dodavatel s.r.o."},
                             {"p_pscu", "110 00"},
                             {"p_adresa4u", "Praha 1"},
                             {"p_kodbankyu", "0800 "},
                             {"p_ibanu", "CZ6508000000192000145399"}});
    }
    DataSet set;
};

TEST_F(XmlExport, IssuedInvoiceGivesHeaderItsTwoItemsAndTheSupplier) {
    addIssuedInvoice();
    writeSupplier();
    const XmlDocument doc = exported("faktury", "fakvyst", "FV24001");
    ASSERT_TRUE(doc);
    // One header, two items and one supplier make the four.
    EXPECT_EQ(countOf(doc, "/doklad/*"), 4);
    EXPECT_EQ(countOf(doc, "/doklad/c_zahlavi"), 1);
    EXPECT_EQ(countOf(doc, "/doklad/c_polozky"), 2);
    EXPECT_EQ(countOf(doc, "/doklad/c_dodavatel"), 1);
    // No sibling follows, so the supplier closes the document.
    EXPECT_EQ(countOf(doc, "/doklad/c_dodavatel/following-sibling::*"), 0);

    // The nine fakvyst columns in declared order, then the three contacts taken from adresy.
    EXPECT_EQ(childNames(doc, "/doklad/c_zahlavi"),
              QStringList({"doklad", "ico", "adresa1", "dat_vyst", "dat_splat", "celkem",
                           "uhrazeno", "storno", "poznamka", "telefon", "mobil", "mail"}));
    struct Expect {
        const char* xpath;
        const char* text;
    };
    // The values show the text forms: dates as year-month-day, an unset date as empty, logicals as
    // true or false, and the total 1234.5 filled up to the two decimals of its column. The note
    // has to come back with & and < intact, and www is empty because the settings have no value
    // for it.
    const Expect header[] = {
        {"/doklad/c_zahlavi/doklad", "FV24001"},
        {"/doklad/c_zahlavi/dat_vyst", "2024-01-15"},
        {"/doklad/c_zahlavi/dat_splat", ""},
        {"/doklad/c_zahlavi/celkem", "1234.50"},
        {"/doklad/c_zahlavi/uhrazeno", "true"},
        {"/doklad/c_zahlavi/storno", "false"},
        {"/doklad/c_zahlavi/poznamka", "Děkujeme & <těšíme> se"},
        {"/doklad/c_zahlavi/telefon", "+420 111 222 333"},
        {"/doklad/c_zahlavi/mobil", "777 888 999"},
        {"/doklad/c_zahlavi/mail", "fakturace@odberatel.cz"},
        {"/doklad/c_dodavatel/ico", "87654321"},
        {"/doklad/c_dodavatel/adresa1", "Želva dodavatel s.r.o."},
        {"/doklad/c_dodavatel/psc", "11000"},
        {"/doklad/c_dodavatel/kodbanky", "0800"},
        {"/doklad/c_dodavatel/www", ""},
    };
    for (const Expect& e : header) {
        SCOPED_TRACE(e.xpath);
        EXPECT_EQ(texts(doc, e.xpath), QStringList{QString::fromUtf8(e.text)});
    }
    // All sixteen elements are written although the settings fill only seven, so a reader can rely
    // on each being there.
    EXPECT_EQ(
        childNames(doc, "/doklad/c_dodavatel"),
        QStringList({"ico", "dic", "adresa1", "adresa2", "adresa3", "psc", "adresa4", "telefon",
                     "fax", "mail", "www", "nazbanky", "cisuctu", "kodbanky", "iban", "bic"}));
    // Only this document's items, in the item table's order, without catalog columns while
    // the catalog is not open.
    EXPECT_EQ(texts(doc, "/doklad/c_polozky/radek"), QStringList({"1", "2"}));
    EXPECT_EQ(texts(doc, "/doklad/c_polozky/mnozstvi"), QStringList({"10.000", "1.500"}));
    EXPECT_EQ(texts(doc, "/doklad/c_polozky/cena"), QStringList({"20.50", "1000.00"}));
    EXPECT_EQ(childNames(doc, "/doklad/c_polozky"),
              QStringList({"symbol", "radek", "klic", "text", "mnozstvi", "cena"}));
}

TEST_F(XmlExport, ItemsCarryCatalogCodeAndEanWhenTheCatalogIsOpen) {
    addIssuedInvoice();
    add("katalog", {{{"klic", QStringLiteral("SROUB")},
                     {"kod", QStringLiteral("S-M8")},
                     {"ean", QStringLiteral("8590000000012")}}});
    // The rows were added through another set, so the catalog has to be opened in this one before
    // the export can use it.
    ASSERT_TRUE(set.use("katalog"));
    const XmlDocument doc = exported("faktury", "fakvyst", "FV24001");
    // NEZNAMY is not in the catalog, yet its item gets an empty kod and ean, so both items have
    // the same elements.
    EXPECT_EQ(texts(doc, "/doklad/c_polozky/kod"), QStringList({"S-M8", ""}));
    EXPECT_EQ(texts(doc, "/doklad/c_polozky/ean"), QStringList({"8590000000012", ""}));
    // The first six names are the item's own columns, checked in the test before; the catalog
    // columns follow them.
    EXPECT_EQ(childNames(doc, "/doklad/c_polozky").mid(6), QStringList({"kod", "ean"}));
}

TEST_F(XmlExport, PartnerMissingFromTheAddressBookGivesEmptyContacts) {
    // No row is added to adresy, so the ico 99999999 finds no partner.
    add("fakvyst", {{{"doklad", QStringLiteral("FV24009")}, {"ico", QStringLiteral("99999999")}}});
    const XmlDocument doc = exported("faktury", "fakvyst", "FV24009");
    for (const char* x :
         {"/doklad/c_zahlavi/telefon", "/doklad/c_zahlavi/mobil", "/doklad/c_zahlavi/mail"})
        EXPECT_EQ(texts(doc, x), QStringList{QString()}) << x;
    EXPECT_EQ(countOf(doc, "/doklad/c_polozky"), 0);
    EXPECT_EQ(countOf(doc, "/doklad/c_dodavatel"), 0);  // no identification settings
}

TEST_F(XmlExport, ReceivedInvoiceHasReverseChargeLinesOnlyWhenItHasSomeAndNoSupplier) {
    // The settings are written on purpose, so the missing supplier below comes from the kind of
    // document and not from missing settings.
    writeSupplier();
    // The two invoices are opposites: FP1 has an item and no reverse charge lines, FP2 has two
    // such lines and no item.
    add("fakprij", {{{"doklad", QStringLiteral("FP1")}}, {{"doklad", QStringLiteral("FP2")}}});
    add("fppoloz", {{{"symbol", QStringLiteral("FP1")}, {"text", QStringLiteral("Materiál")}}});
    add("fppolrch", {{{"symbol", QStringLiteral("FP2")}, {"zaklad", Decimal(100)}},
                     {{"symbol", QStringLiteral("FP2")}, {"zaklad", Decimal(50)}}});
    const XmlDocument first = exported("faktury", "fakprij", "FP1");
    EXPECT_EQ(countOf(first, "/doklad/c_polozky"), 1);
    EXPECT_EQ(countOf(first, "/doklad/c_reversecharge"), 0);
    EXPECT_EQ(countOf(first, "/doklad/c_dodavatel"), 0);
    const XmlDocument second = exported("faktury", "fakprij", "FP2");
    // Both lines of FP2 come in the order they were added, each with the two decimals of zaklad.
    EXPECT_EQ(texts(second, "/doklad/c_reversecharge/zaklad"), QStringList({"100.00", "50.00"}));
    EXPECT_EQ(countOf(second, "/doklad/c_polozky/following-sibling::c_reversecharge"), 0);
}

TEST(ExportKinds, FollowTheListAndItsBook) {
    struct Case {
        const char* window;
        const char* source;
        const char* header;  // nullptr: not exported
        const char* items;
        const char* name;
    };
    // The source decides between issued and received where one window serves both, and the second
    // case shows that letter case is ignored. A window such as pebanka needs no source, but
    // faktury without one gives no kind.
    const Case cases[] = {
        {"faktury", "fakvyst", "fakvyst", "fvpoloz", "Faktura číslo "},
        {"FAKTURY", "FakPrij", "fakprij", "fppoloz", "Faktura číslo "},
        {"pepokladna", "", "pokladna", "pokpoloz", "Pokladní doklad číslo "},
        {"pebanka", "", "banka", "bankpoloz", "Bankovní doklad číslo "},
        {"peinterni", "", "interni", "intpoloz", "Interní doklad číslo "},
        {"skldoklady", "", "skldokla", "sklpohyb", "Skladový doklad číslo "},
        {"objednavky", "objvyst", "objvyst", "ovpoloz", "Objednávka číslo "},
        {"objednavky", "objprij", "objprij", "oppoloz", "Objednávka číslo "},
        {"faktury", "", nullptr, nullptr, nullptr},
        {"adresy", "adresy", nullptr, nullptr, nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.window) + "/" + c.source);
        const std::optional<ExportKind> k = exportKind(c.window, c.source);
        // Checked first and fatally, because the lines below dereference the kind.
        ASSERT_EQ(k.has_value(), c.header != nullptr);
        // For a list that is not exported the expected texts are null pointers, so there is
        // nothing to compare.
        if (!k) continue;
        EXPECT_EQ(k->header, c.header);
        EXPECT_EQ(k->items, c.items);
        EXPECT_EQ(k->defaultName, QString::fromUtf8(c.name));
    }
}

TEST_F(XmlExport, WithoutAPathAsksForTheFileAndKeepsItsFolderForTheNextExport) {
    // The slashes test both uses of the number: they become underscores in the offered file name,
    // but stay in the exported element.
    add("fakvyst", {{{"doklad", QStringLiteral("FV/24/1")}}});
    Cursor& row = listOn("fakvyst", "FV/24/1");
    FakeSaveDialog dialog;

    // Cancelled: nothing written, no folder kept.
    ASSERT_FALSE(xmlexportdoklad({"faktury", "fakvyst", set, row}, {}, &dialog));
    ASSERT_EQ(dialog.calls.size(), 1u);
    // No export has been made yet, so there is no kept folder to offer.
    EXPECT_EQ(dialog.calls[0].folder, QString());
    EXPECT_EQ(dialog.calls[0].defaultName, QStringLiteral("Faktura číslo FV_24_1"));
    EXPECT_EQ(dialog.calls[0].extension, QStringLiteral("xml"));
    EXPECT_EQ(dialog.calls[0].prompt, QStringLiteral("Název souboru:"));
    const QString settings = appState().companyDir() + QStringLiteral("/XMLExport.001");
    EXPECT_FALSE(QFile::exists(settings));

    // The folder has to exist at the later exports, since a kept folder is offered only while it
    // is there.
    QDir().mkpath(fakes.path("vystup"));
    dialog.answer = fakes.path("vystup/faktura.xml");
    ASSERT_FALSE(xmlexportdoklad({"faktury", "fakvyst", set, row}, {}, &dialog));
    EXPECT_EQ(texts(xmlload(dialog.answer), "/doklad/c_zahlavi/doklad"), QStringList{"FV/24/1"});
    VariableSet vars;
    // Fatal, like the check after it, because the value of pm_cesta is dereferenced below.
    ASSERT_EQ(vars.read(settings), ReadResult::Read);
    ASSERT_TRUE(vars.find("pm_cesta"));
    // Only the folder is kept, without the file name: vystup/faktura.xml leaves vystup.
    EXPECT_EQ(textOf(std::get<Value>(*vars.find("pm_cesta"))), fakes.path("vystup"));

    // Cancelling is enough here, as the folder is offered before the user answers.
    dialog.answer.clear();
    ASSERT_FALSE(xmlexportdoklad({"faktury", "fakvyst", set, row}, {}, &dialog));
    EXPECT_EQ(dialog.calls.back().folder, fakes.path("vystup"));
    // A kept folder that is gone is not offered.
    QDir(fakes.path("vystup")).removeRecursively();
    ASSERT_FALSE(xmlexportdoklad({"faktury", "fakvyst", set, row}, {}, &dialog));
    EXPECT_EQ(dialog.calls.back().folder, QString());
}

TEST_F(XmlExport, WithAPathCreatesItsFolderAndAnotherListExportsNothing) {
    addIssuedInvoice();
    Cursor& row = listOn("fakvyst", "FV24001");
    // None of the three nested folders exists beforehand.
    const QString path = fakes.path("a/b/c/doklad.xml");
    ASSERT_FALSE(xmlexportdoklad({"faktury", "fakvyst", set, row}, path));
    EXPECT_EQ(countOf(xmlload(path), "/doklad/c_polozky"), 2);

    const QString other = fakes.path("jiny/doklad.xml");
    // A list without an export kind ends without an error and before its target folder is made, so
    // neither file nor folder appears.
    ASSERT_FALSE(xmlexportdoklad({"adresy", "adresy", set, row}, other));
    EXPECT_FALSE(QFile::exists(other));
    EXPECT_FALSE(QDir(fakes.path("jiny")).exists());
}

TEST_F(XmlExport, AFileThatCannotBeWrittenIsReported) {
    addIssuedInvoice();
    // A plain file takes the name that the path needs for a folder, so the folder cannot be
    // created and the write has to fail.
    fakes.writeFile("prekazka", "x");
    const DbError e = xmlexportdoklad({"faktury", "fakvyst", set, listOn("fakvyst", "FV24001")},
                                      fakes.path("prekazka/d.xml"));
    // The failure comes back as the returned error, and the caller can tell it by this message.
    EXPECT_EQ(e.message, kTextFileWriteFailed);
}

TEST_F(XmlExport, TemporaryAttachmentLivesUntilThePrintDialogCloses) {
    addIssuedInvoice();
    // Declared outside the inner block because it is needed after the attachment has been
    // destroyed.
    QString path;
    {
        // The constructor makes the export under a temporary name of its own, and the destructor
        // removes the file. An export failure is kept in error(), which is why it is checked
        // before the path is used.
        TemporaryDocumentXml attachment({"faktury", "fakvyst", set, listOn("fakvyst", "FV24001")});
        ASSERT_FALSE(attachment.error());
        path = attachment.path();
        EXPECT_TRUE(path.startsWith(QDir::tempPath() + QStringLiteral("/_")));
        EXPECT_TRUE(path.endsWith(QStringLiteral(".XML")));
        EXPECT_EQ(countOf(xmlload(path), "/doklad/c_zahlavi"), 1);
    }
    // The end of the block destroyed the attachment, so anything that sends the file must finish
    // while the object lives.
    EXPECT_FALSE(QFile::exists(path));
}

}  // namespace
}  // namespace zelvar::knih
