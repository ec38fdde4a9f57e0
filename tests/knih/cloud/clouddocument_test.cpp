// A downloaded document turned into the work rows of a received invoice, and the `workflow`
// entry of the invoice windows.
#include <gtest/gtest.h>

#include "cloudfixture.h"
#include "knih/data/sqlcommand.h"

// Feeds invoice documents of two services through the links object of a test company and reads the
// result back from the work cursors c_zahlavi (header), c_dodavatel (supplier) and c_polozky
// (items). The conversion also adds missing accounting codes to the company tables and reports VAT
// rates without a header column in a message, so those are checked as well. The workflow tests go
// one level higher: an action name selects either the import of a chosen row or an update sent to
// the service of an invoice. The sample documents at the top serve several tests, so a change in
// them moves expected values in more than one place.
inline void PrintTo(const QString& s, std::ostream* os) { *os << '"' << s.toStdString() << '"'; }

namespace zelvar::knih::testing {
namespace {

// The sample covers the variants the conversion must handle: dates with a time, with a time zone
// and bare; two VAT lines at 0 %; a rate of 5 % without a header column; and three item lines with
// full, absent and partial accounting. CostCenter ST9 and Activity C1 occur more than once, so the
// adding of missing codes is tested against duplicates.
const char* kWflowXml = R"(<?xml version="1.0" encoding="UTF-8"?>
<Document>
  <Number>FA-2024-001</Number>
  <InvoiceType>CreditNote</InvoiceType>
  <IssueDate>2024-03-05T00:00:00</IssueDate>
  <DueDate>2024-03-19T00:00:00+01:00</DueDate>
  <VATDate>2024-03-04</VATDate>
  <VariableSymbol>2024001</VariableSymbol>
  <ConstantSymbol>0308</ConstantSymbol>
  <SpecificSymbol>77</SpecificSymbol>
  <PartnerName>Dodavatel a.s.</PartnerName>
  <PartnerIC>12345678</PartnerIC>
  <PartnerVAT>CZ12345678</PartnerVAT>
  <PartnerAddress>Hlavní 1, Brno</PartnerAddress>
  <AccountNo>123456789</AccountNo>
  <BankCode>0100</BankCode>
  <TotalAmount>1234.50</TotalAmount>
  <RoundingAmount>-0.20</RoundingAmount>
  <VATs>
    <DocumentVAT><Rate>10</Rate><Base>100</Base><Tax>10</Tax></DocumentVAT>
    <DocumentVAT><Rate>15</Rate><Base>200</Base><Tax>30</Tax></DocumentVAT>
    <DocumentVAT><Rate>21</Rate><Base>300</Base><Tax>63</Tax></DocumentVAT>
    <DocumentVAT><Rate>0</Rate><Base>40</Base><Tax>0</Tax></DocumentVAT>
    <DocumentVAT><Rate>0</Rate><Base>2.5</Base><Tax>0</Tax></DocumentVAT>
    <DocumentVAT><Rate>5</Rate><Base>100</Base><Tax>5</Tax></DocumentVAT>
  </VATs>
  <Accounting>
    <CostCenter><Code>ST9</Code><Description>Nové středisko</Description></CostCenter>
    <Contract><Code>Z1</Code><Description>Zakázka jedna</Description></Contract>
    <Activity><Code>C1</Code><Description>Prodej</Description></Activity>
    <PaymentMethod><Code>Příkaz k úhradě</Code></PaymentMethod>
    <VATReturnLine><Code>P21</Code></VATReturnLine>
    <AccountingRule><Code>PK5</Code></AccountingRule>
    <ContraAccount><Code>321000</Code></ContraAccount>
  </Accounting>
  <Lines>
    <DocumentLine><Description>Papír</Description><Quantity>2</Quantity>
      <UnitPrice>100</UnitPrice><VATRate>21</VATRate>
      <Accounting><CostCenter><Code>ST9</Code><Description>Nové středisko</Description></CostCenter>
        <Contract><Code>Z2</Code></Contract><Activity><Code>C1</Code></Activity>
        <AccountingRule><Code>PK1</Code></AccountingRule></Accounting></DocumentLine>
    <DocumentLine><Description>Toner</Description><Quantity>1.5</Quantity>
      <UnitPrice>10.10</UnitPrice><VATRate>21</VATRate></DocumentLine>
    <DocumentLine><Description>Kniha</Description><Quantity>3</Quantity>
      <UnitPrice>50</UnitPrice><VATRate>10</VATRate>
      <Accounting><CostCenter><Code>ST1</Code></CostCenter></Accounting></DocumentLine>
  </Lines>
</Document>)";

// Builds a document of the second service, where each value sits in a FieldValue element inside
// the named one. The two parameters are the sources of the payment method, the rest is fixed.
// Items are repeated elements directly under Document, and the second has no item_unit.
QString redqueXml(const QString& zpusobUhrady, const QString& method) {
    auto f = [](const char* name, const QString& value) {
        // Both places are filled in one call, so a value containing a percent sign and a digit
        // would not be taken for a placeholder. Values go in unescaped and must not contain XML
        // markup.
        return QStringLiteral("<%1><FieldValue>%2</FieldValue></%1>")
            .arg(QString::fromUtf8(name), value);
    };
    return QStringLiteral("<?xml version=\"1.0\" encoding=\"UTF-8\"?><Document>") +
           f("variable_symbol_sm", "555") + f("constant_symbol_sm", "0008") +
           f("specific_symbol_sm", "") + f("date_issued_sm", "2024-02-01") +
           f("date_due_sm", "2024-02-15") + f("date_taxable_supply_sm", "2024-01-31") +
           f("invoice_number_sm", "R-77") + f("total_amount_excl_vat_21_sm", "1000") +
           f("vat_21_sm", "210") + f("total_amount_excl_vat_12_sm", "50") + f("vat_12_sm", "6") +
           f("total_amount_excl_vat_10_sm", "10") + f("vat_10_sm", "1") +
           f("total_amount_excl_vat_0_sm", "7") + f("total_amount_excl_vat_5_sm", "20") +
           f("vat_5_sm", "1") + f("rounding", "0.30") + f("total_amount_sm", "1305.30") +
           f("Stredisko", "S1") + f("Zakazka", "") + f("ZpusobUhrady", zpusobUhrady) +
           f("method_of_payment", method) + f("CleneniDPH", "P21") + f("Predkontace", "PK1") +
           f("Protiucet", "321000") + f("issued_by_id_sm", "87654321") +
           f("issued_by_vatid_sm", "CZ87654321") + f("issued_by_name_sm", "Prodejce s.r.o.") +
           f("issued_by_address", "Dlouhá 5") + f("issued_by_zip", "110 00") +
           f("issued_by_city", "Praha") + f("bank_account_sm", "19-2000145399") +
           f("bank_code_sm", "0800") + QStringLiteral("<Items>") + f("item_name", "Služba") +
           f("item_count", "2") + f("item_unit", "hod") + f("item_price_base", "100") +
           f("item_vat_rate", "21") + QStringLiteral("</Items><Items>") +
           f("item_name", "Doprava") + f("item_count", "1") + f("item_price_base", "12.34") +
           f("item_vat_rate", "12") + QStringLiteral("</Items></Document>");
}

// The members are set by position, so their order must match ImportDokRow. The guid is expected
// again in importdok_guid of the header.
ImportDokRow row(const QString& api, const QString& data) {
    return {QStringLiteral("AAAAAAAA-2222-3333-4444-555555555555"),
            api,
            data,
            QStringLiteral("d1"),
            {}};
}

// Gives a field as text whatever its type. Decimals keep the places of their field, as in "1.0000"
// or "300.00", so the expected strings check the scale as well as the value; dates come out in ISO
// form.
QString text(Cursor& c, const char* field) {
    const Value v = c.value(QString::fromUtf8(field));
    if (const auto* d = std::get_if<Decimal>(&v)) return d->toString();
    if (const auto* d = std::get_if<Date>(&v)) return d->toIso();
    return textOf(v);
}

// Reads one field over all rows. The cursor is left behind the last row, so a caller wanting a
// single row afterwards must move it first.
QStringList columnOf(Cursor& c, const char* field) {
    QStringList out;
    for (c.first(); !c.atEnd(); c.next()) out << text(c, field);
    return out;
}

// ST1 is in the company before the import, so the test can tell an existing code, which keeps its
// name, from the new ST9.
TEST(CloudDocument, FirstServiceHeaderSupplierAndItems) {
    CloudCompany co;
    co.insert("stredisk", {{"cislo", QString("ST1")}, {"nazev", QString("Hlavní")}});
    auto links = co.links();
    ASSERT_TRUE(links->wflowdatovaveta(row("WFLOW", QString::fromUtf8(kWflowXml))));

    Cursor& h = co.set->cursor("c_zahlavi");
    ASSERT_EQ(h.count(), 1);
    h.first();
    // The rates 10 and 15 % share the first pair of columns: 100 + 200 = 300.00 and 10 + 30 =
    // 40.00. The rate 21 % has the second pair, and the two 0 % lines add up to 40 + 2.5 = 42.50
    // in cena0. The issue date fills both dat_vyst and dat_uzp, while VATDate goes to dppd_dodav.
    // CreditNote becomes the type D.
    const QList<std::pair<const char*, QString>> header{
        {"importdok_guid", "AAAAAAAA-2222-3333-4444-555555555555"},
        {"typ", "D"},
        {"varsymbol", "2024001"},
        {"konsymbol", "0308"},
        {"specsymbol", "77"},
        {"dat_vyst", "2024-03-05"},
        {"dat_uzp", "2024-03-05"},
        {"dat_splat", "2024-03-19"},
        {"evid_cislo", "FA-2024-001"},
        {"dppd_dodav", "2024-03-04"},
        {"zaokrouhleni", "-0.20"},
        {"celkem", "1234.50"},
        {"sleva_proc", "1.0000"},
        {"cena1", "300.00"},
        {"dph1", "40.00"},
        {"cena2", "300.00"},
        {"dph2", "63.00"},
        {"cena0", "42.50"},
        {"cena", "0.00"},
        {"stredisko", "ST9"},
        {"zakazka", "Z1"},
        {"cinnost", "C1"},
        {"zpusplatby", "Příkaz k úhradě"},
        {"clen_dph", "P21"},
        {"predkont", "PK5"},
        {"pumucet", "321000"}};
    for (const auto& [field, expected] : header) EXPECT_EQ(text(h, field), expected) << field;

    Cursor& d = co.set->cursor("c_dodavatel");
    d.first();
    EXPECT_EQ(text(d, "ico"), "12345678");
    EXPECT_EQ(text(d, "dic"), "CZ12345678");
    EXPECT_EQ(text(d, "adresa1"), "Dodavatel a.s.");
    EXPECT_EQ(text(d, "adresa2"), "Hlavní 1, Brno");
    EXPECT_EQ(text(d, "cisuctu"), "123456789");
    EXPECT_EQ(text(d, "kodbanky"), "0100");

    Cursor& p = co.set->cursor("c_polozky");
    EXPECT_EQ(columnOf(p, "radek"), (QStringList{"1", "2", "3"}));
    EXPECT_EQ(columnOf(p, "text"), (QStringList{"Papír", "Toner", "Kniha"}));
    // Quantity times unit price: 1.5 × 10.10 = 15.15. The price with VAT is rounded to two places:
    // 15.15 × 1.21 = 18.3315 gives 18.33, and the book at 10 % gives 150 × 1.10 = 165.00.
    EXPECT_EQ(columnOf(p, "cena"), (QStringList{"200.00", "15.15", "150.00"}));
    EXPECT_EQ(columnOf(p, "cena_vcdph"), (QStringList{"242.00", "18.33", "165.00"}));
    EXPECT_EQ(columnOf(p, "cenaj"), (QStringList{"100.0000", "10.1000", "50.0000"}));
    // The second line has no accounting of its own and takes the first line's codes.
    EXPECT_EQ(columnOf(p, "stredisko"), (QStringList{"ST9", "ST9", "ST1"}));
    // The third line has accounting with just a CostCenter. Its other codes stay empty; they are
    // filled neither from the first line nor from the header, which has Z1 and PK5.
    EXPECT_EQ(columnOf(p, "zakazka"), (QStringList{"Z2", "Z2", ""}));
    EXPECT_EQ(columnOf(p, "cinnost"), (QStringList{"C1", "C1", ""}));
    EXPECT_EQ(columnOf(p, "predkont"), (QStringList{"PK1", "PK1", ""}));

    // Missing codes are added once each, with the description of their accounting element.
    EXPECT_EQ(co.rows("stredisk", {"cislo", "nazev"}),
              (QList<QStringList>{{"ST1", "Hlavní"}, {"ST9", "Nové středisko"}}));
    // Z2 comes from an item line without a description, so it is added with an empty name.
    EXPECT_EQ(co.rows("zakazky", {"cislo", "nazev"}),
              (QList<QStringList>{{"Z1", "Zakázka jedna"}, {"Z2", ""}}));
    EXPECT_EQ(co.rows("cinnosti", {"cislo", "nazev"}), (QList<QStringList>{{"C1", "Prodej"}}));

    // The 5 % rate has no header columns: it is told, not lost unnoticed.
    ASSERT_EQ(co.fakes.messages->texts().size(), 1);
    EXPECT_EQ(co.fakes.messages->texts()[0],
              "Doklad obsahuje DPH v sazbě, pro kterou hlavička faktury nemá sloupec; doplňte ji "
              "na faktuře ručně:\nsazba 5 %: základ 100,00, DPH 5,00");
}

// The smallest useful document: the item stands directly under Document, without a Lines element,
// and is still found. Missing amounts become 0.00, missing codes and the type stay empty, and none
// of this causes a message or a new code.
TEST(CloudDocument, FirstServiceWithoutAccountingOrVatLines) {
    CloudCompany co;
    ASSERT_TRUE(co.links()->wflowdatovaveta(
        row("WFLOW",
            "<Document><Number>1</Number><DocumentLine><Description>A</Description>"
            "</DocumentLine></Document>")));
    Cursor& h = co.set->cursor("c_zahlavi");
    h.first();
    EXPECT_EQ(text(h, "stredisko"), "");
    EXPECT_EQ(text(h, "cena1"), "0.00");
    EXPECT_EQ(text(h, "typ"), "");
    EXPECT_TRUE(co.fakes.messages->texts().isEmpty());
    EXPECT_EQ(co.set->cursor("c_polozky").count(), 1);
    EXPECT_TRUE(co.rows("stredisk", {"cislo"}).isEmpty());
}

// The payment field is left empty and the method is CARD, so zpusplatby comes from the translated
// method.
TEST(CloudDocument, SecondServiceHeaderSupplierAndItems) {
    CloudCompany co;
    ASSERT_TRUE(co.links()->redquedatovaveta(row("REDQUE", redqueXml("", "CARD"))));
    Cursor& h = co.set->cursor("c_zahlavi");
    h.first();
    // Here 12 and 10 % share the first pair of columns: 50 + 10 = 60.00 and 6 + 1 = 7.00. The 5 %
    // amounts are kept out of them and appear in the message below. As with the first service, the
    // issue date also fills dat_uzp, and the date of taxable supply goes to dppd_dodav.
    const QList<std::pair<const char*, QString>> header{{"varsymbol", "555"},
                                                        {"konsymbol", "0008"},
                                                        {"dat_vyst", "2024-02-01"},
                                                        {"dat_uzp", "2024-02-01"},
                                                        {"dat_splat", "2024-02-15"},
                                                        {"dppd_dodav", "2024-01-31"},
                                                        {"evid_cislo", "R-77"},
                                                        {"cena1", "60.00"},
                                                        {"dph1", "7.00"},
                                                        {"cena2", "1000.00"},
                                                        {"dph2", "210.00"},
                                                        {"cena0", "7.00"},
                                                        {"zaokrouhleni", "0.30"},
                                                        {"celkem", "1305.30"},
                                                        {"stredisko", "S1"},
                                                        {"zpusplatby", "Platební karta"},
                                                        {"clen_dph", "P21"},
                                                        {"predkont", "PK1"},
                                                        {"pumucet", "321000"},
                                                        {"typ", ""}};
    for (const auto& [field, expected] : header) EXPECT_EQ(text(h, field), expected) << field;
    Cursor& d = co.set->cursor("c_dodavatel");
    d.first();
    // The document has "110 00"; the space is removed on the way to psc.
    EXPECT_EQ(text(d, "psc"), "11000");
    EXPECT_EQ(text(d, "adresa4"), "Praha");
    EXPECT_EQ(text(d, "ico"), "87654321");
    Cursor& p = co.set->cursor("c_polozky");
    EXPECT_EQ(columnOf(p, "text"), (QStringList{"Služba", "Doprava"}));
    // The second item has no unit, which must give an empty text and not the unit of the item
    // before it.
    EXPECT_EQ(columnOf(p, "jednotka"), (QStringList{"hod", ""}));
    EXPECT_EQ(columnOf(p, "cena"), (QStringList{"200.00", "12.34"}));
    // Rounded to two places at the item's own rate: 12.34 × 1.12 = 13.8208 gives 13.82.
    EXPECT_EQ(columnOf(p, "cena_vcdph"), (QStringList{"242.00", "13.82"}));
    EXPECT_EQ(
        co.fakes.messages->texts(),
        QStringList{"Doklad obsahuje DPH v sazbě, pro kterou hlavička faktury nemá "
                    "sloupec; doplňte ji na faktuře ručně:\nsazba 5 %: základ 20,00, DPH 1,00"});
}

// The two sources of the payment method as they stand in the document, and the text expected in
// the invoice header.
struct PaymentCase {
    const char* zpusobUhrady;
    const char* method;
    const char* expected;
};
// GoogleTest finds this through the namespace of PaymentCase and uses it to show a failing
// parameter; without it the struct would be printed as raw bytes.
inline void PrintTo(const PaymentCase& c, std::ostream* os) {
    *os << c.zpusobUhrady << "/" << c.method;
}

// Holds no state of its own: each case builds its own company, so no case sees the work rows of
// another.
class CloudPaymentMethod : public ::testing::TestWithParam<PaymentCase> {};

// Goes through the whole conversion of a document, not a separate translation function, so it also
// covers the choice between the two source fields.
TEST_P(CloudPaymentMethod, WordsOfTheSecondService) {
    CloudCompany co;
    ASSERT_TRUE(co.links()->redquedatovaveta(
        row("REDQUE", redqueXml(QString::fromUtf8(GetParam().zpusobUhrady),
                                QString::fromUtf8(GetParam().method)))));
    Cursor& h = co.set->cursor("c_zahlavi");
    h.first();
    EXPECT_EQ(text(h, "zpusplatby"), QString::fromUtf8(GetParam().expected));
}

// Known methods are translated without regard to case, as CARD and transfer show. An unknown one
// is passed on in lower case (BITCOIN gives bitcoin), and an empty one stays empty. In the last
// case both fields are filled: Hotově wins and card is not looked at.
INSTANTIATE_TEST_SUITE_P(Words, CloudPaymentMethod,
                         ::testing::Values(PaymentCase{"", "CARD", "Platební karta"},
                                           PaymentCase{"", "transfer", "Příkaz k úhradě"},
                                           PaymentCase{"", "CashOnDelivery", "Dobírka"},
                                           PaymentCase{"", "MealTicket", "Stravenka"},
                                           PaymentCase{"", "BITCOIN", "bitcoin"},
                                           PaymentCase{"", "", ""},
                                           PaymentCase{"Hotově", "card", "Hotově"}));

// Each document that fails must add exactly one message, which is why the count goes from 1 to 2.
TEST(CloudDocument, ADocumentThatDoesNotParseGivesFalseWithTheReason) {
    CloudCompany co;
    auto links = co.links();
    EXPECT_FALSE(links->wflowdatovaveta(row("WFLOW", "<Document><a></Document>")));
    EXPECT_EQ(co.fakes.messages->texts().size(), 1);
    // Stored text that is not XML is never taken for a file name.
    co.fakes.writeFile("Data/doklad.xml", "<Document/>");
    EXPECT_FALSE(links->redquedatovaveta(row("REDQUE", "Data/doklad.xml")));
    EXPECT_EQ(co.fakes.messages->texts().size(), 2);
}

// Walks through the outcomes of one import action in turn: no chooser, nothing chosen, an unknown
// service, then each of the two services. The same links object is used throughout, so the later
// steps also show that a failed import does not block the next.
TEST(CloudWorkflow, ImportChoosesARowAndMapsItByItsService) {
    CloudCompany co;
    auto links = co.links();
    EXPECT_FALSE(links->workflow("IMPORT_FAKTURY_PRIJATE"));  // no list to choose from
    std::optional<ImportDokRow> chosen;
    QString askedWith;
    // The lambda holds chosen by reference, so each later assignment changes what the next import
    // receives. While chosen is empty, the chooser acts like a user who picked nothing, and the
    // action gives false.
    links->setChooser([&](const QString& action) {
        askedWith = action;
        return chosen;
    });
    EXPECT_FALSE(links->workflow("IMPORT_FAKTURY_PRIJATE"));
    EXPECT_EQ(askedWith, "IMPORT_FAKTURY_PRIJATE");
    // The document is a good one, so the false comes from the unknown service name.
    chosen = row(" JINY ", QString::fromUtf8(kWflowXml));
    EXPECT_FALSE(links->workflow("IMPORT_FAKTURY_PRIJATE"));
    // The lower case and the trailing blank must not keep the row from its service.
    chosen = row("wflow ", QString::fromUtf8(kWflowXml));
    EXPECT_TRUE(links->workflow("IMPORT_FAKTURY_PRIJATE"));
    EXPECT_EQ(co.set->cursor("c_polozky").count(), 3);
    chosen = row("REDQUE", redqueXml("", ""));
    EXPECT_TRUE(links->workflow("IMPORT_FAKTURY_PRIJATE"));
    EXPECT_EQ(co.set->cursor("c_polozky").count(), 2);  // the work rows were replaced
    // An action name that is not handled counts as done and gives true.
    EXPECT_TRUE(links->workflow("NECO"));
    // Importing works from the stored text of the row and sends nothing to a service.
    EXPECT_TRUE(co.http.requests.empty());
}

// The result is true in all three updates, whether or not a service was called, so the recorded
// requests are what tells the cases apart.
TEST(CloudWorkflow, UpdateReachesTheServiceOfTheRowWhenItsLinkIsConfigured) {
    CloudCompany co;
    co.acceptTokens();
    // The guid ties the invoice to this row; the row in turn names the service and the document
    // identifier r5 that appears in the last request.
    co.insert("importdok", {{"guid", QString("AAAAAAAA-2222-3333-4444-555555555555")},
                            {"doklad_id", QString("r5")},
                            {"api", QString("REDQUE")},
                            {"soubor", QString("a.pdf")}});
    co.insert("fakvyst", {{"doklad", QString("FV1")},
                          {"importdok_guid", QString("AAAAAAAA-2222-3333-4444-555555555555")}});
    // This invoice has no importdok_guid, so there is no document whose service could be told.
    co.insert("fakprij", {{"doklad", QString("FP1")}});
    ASSERT_TRUE(co.set->use("fakvyst"));
    ASSERT_TRUE(co.set->use("fakprij"));
    // The update works on the current row of the invoice table, so both cursors are placed on
    // their single invoice first.
    co.set->cursor("fakvyst").first();
    co.set->cursor("fakprij").first();

    // The row belongs to the second service, whose settings are taken out here. The update must
    // then end quietly instead of turning to the first service.
    CloudLinkSettings onlyWflow = testSettings();
    onlyWflow.Redque.reset();
    EXPECT_TRUE(co.links(onlyWflow)->workflow("UPDATE_FAKTURA_VYSTAVENA"));
    EXPECT_TRUE(co.http.requests.empty());
    EXPECT_TRUE(co.links()->workflow("UPDATE_FAKTURA_PRIJATA"));  // invoice without a document
    EXPECT_TRUE(co.http.requests.empty());

    EXPECT_TRUE(co.links()->workflow("UPDATE_FAKTURA_VYSTAVENA"));
    // The order counts: a token first, then the mark as exported, then the change of the document
    // itself.
    EXPECT_EQ(co.http.calls(),
              (QStringList{"POST connect/token", "PATCH v1/documents/markAsExported",
                           "PATCH v1/documents/r5"}));
    EXPECT_EQ(co.rows("importdok", {"stav"}), (QList<QStringList>{{"FV"}}));
    EXPECT_TRUE(co.rows("dokumenty", {"cesta"}).isEmpty());  // not a new invoice
}

}  // namespace
}  // namespace zelvar::knih::testing
