// The service operations of the cloud links against a scripted fake exchange: the token, the
// download into importdok, the report after a save with the source document, the code-list
// export and the settings test.
#include <gtest/gtest.h>

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include "cloudfixture.h"
#include "knih/core/appstate.h"
#include "knih/data/sqlcommand.h"

// Google Test finds this by argument-dependent lookup, so it stands in the global namespace, where
// QString is declared. It makes a failed comparison print readable text.
inline void PrintTo(const QString& s, std::ostream* os) { *os << '"' << s.toStdString() << '"'; }

namespace zelvar::knih::testing {
namespace {

// A body that is not valid JSON comes back as an empty object, so compare against expected
// contents and not against an empty object.
QJsonValue bodyJson(const CloudRequest& r) {
    const QJsonDocument d = QJsonDocument::fromJson(r.body);
    return d.isArray() ? QJsonValue(d.array()) : QJsonValue(d.object());
}

// The blank middle entry must be skipped: the import test expects requests for a1 and b2 only.
const QByteArray kList =
    "<ArrayOfGuid xmlns=\"http://schemas.microsoft.com/2003/10/Serialization/Arrays\">"
    "<guid>a1</guid><guid> </guid><guid>b2</guid></ArrayOfGuid>";

QByteArray wflowDoc(const char* number, const char* kind, const char* total) {
    // A null kind leaves the Type element out altogether, which the import treats differently from
    // a kind of OutgoingInvoice: the first gives evidence FP, the second leaves it empty.
    QByteArray kindXml = kind ? QByteArray("<Type><Kind>") + kind + "</Kind></Type>" : QByteArray();
    return QByteArray("<Document><Number>") + number + "</Number>" + kindXml +
           "<IssueDate>2024-03-05T10:00:00</IssueDate><PartnerName>Dodavatel a.s.</PartnerName>"
           "<TotalAmount>" +
           total + "</TotalAmount></Document>";
}

// ---- token ---------------------------------------------------------------------------------

TEST(CloudToken, AnswerWithoutTokenIsAFailureShowingTheBody) {
    CloudCompany co;
    // The status is 200, so only the lack of access_token makes this a failure. The body is then
    // shown as it came, after a blank line.
    co.http.on("POST", "connect/token", 200, R"({"error":"invalid_client"})");
    co.links()->wflow(QStringLiteral("IMPORT"));
    EXPECT_EQ(
        co.fakes.messages->texts(),
        QStringList{"Nepodařilo se získat podpisový token.\n\n{\"error\":\"invalid_client\"}"});
    EXPECT_EQ(co.fakes.messages->boxes[0].request.title, kTitleWarning);
    EXPECT_EQ(co.fakes.messages->boxes[0].request.icon, MessageIcon::Information);
    EXPECT_EQ(co.http.requests.size(), 1u);  // nothing after the token
    EXPECT_EQ(co.statusTexts, (QStringList{"Získávám podpisový token ...", ""}));
}

TEST(CloudToken, FormValuesAreEncodedAndTheTokenIsReadByAParser) {
    CloudCompany co;
    // Another field comes first and a space stands before the colon, so a search for a fixed run
    // of characters would miss the token.
    co.http.on("POST", "connect/token", 200,
               R"({"scope":"uccl_common_api","access_token" : "tok-9","token_type":"Bearer"})");
    co.http.on("GET", "/ORG7/account", 200, "{}");
    co.links()->wflow(QStringLiteral("TEST"));
    EXPECT_EQ(co.fakes.messages->texts(), QStringList{"Test nastavení parametrů proběhl OK."});
    const CloudRequest& t = co.http.requests[0];
    EXPECT_TRUE(t.url.startsWith(kWflowIdentity + "connect/token?random=_"));
    EXPECT_EQ(FakeCloudHttp::header(t, "Content-Type"), "application/x-www-form-urlencoded");
    // é is encoded as its two UTF-8 bytes %C3%A9, & as %26 and = as %3D; a raw & would end the
    // secret and start a new field.
    EXPECT_EQ(t.body,
              "client_id=klient&client_secret=tajn%C3%A9%26x%3D1&grant_type="
              "client_credentials&scope=uccl_common_api");
    EXPECT_TRUE(FakeCloudHttp::header(t, "Authorization").isEmpty());
    EXPECT_EQ(FakeCloudHttp::header(co.http.requests[1], "Authorization"), "Bearer tok-9");

    // Emptied so that index 0 is the second service's token request; the scripted rules stay, and
    // the token rule answers again.
    co.http.requests.clear();
    co.fakes.messages->boxes.clear();
    co.links()->redque(QStringLiteral("TEST"));
    // The space goes out as %20 and the plus as %2B, since a bare + in a form body is read as a
    // space.
    EXPECT_EQ(co.http.requests[0].body,
              "grant_type=password&client_id=cli_diduda&username=ucetni&password=heslo%201%2B");
    EXPECT_EQ(co.fakes.messages->texts(), QStringList{"Test nastavení parametrů proběhl OK."});
    EXPECT_EQ(co.http.requests.size(), 1u);  // the token alone tests the second service
}

TEST(CloudToken, ATokenThatCannotBeAHeaderValueIsNoToken) {
    CloudCompany co;
    // The JSON escapes decode to a real carriage return and line feed. Such a token would end the
    // Authorization header and start another one, so it must be handled like a missing token, with
    // no request after the first.
    co.http.on("POST", "connect/token", 200, R"({"access_token":"abc\r\nX-Evil: 1"})");
    co.links()->wflow(QStringLiteral("IMPORT"));
    EXPECT_EQ(co.http.requests.size(), 1u);
    ASSERT_EQ(co.fakes.messages->texts().size(), 1);
    EXPECT_TRUE(
        co.fakes.messages->texts()[0].startsWith("Nepodařilo se získat podpisový token.\n\n"));
}

TEST(CloudToken, PlainHttpAddressesAreRefusedBeforeAnythingIsSent) {
    CloudCompany co;
    CloudLinkSettings s = testSettings();
    // Only the identity address is changed, and the check still comes before the token request:
    // the message names the address and no request is recorded.
    s.Wflow->addresses.identity = QStringLiteral("http://id.wflow.test/");
    co.links(s)->wflow(QStringLiteral("IMPORT"));
    EXPECT_TRUE(co.http.requests.empty());
    EXPECT_EQ(co.fakes.messages->texts(),
              QStringList{"Adresa serveru cloudové služby musí začínat https:// "
                          "(http://id.wflow.test/)."});
}

// ---- IMPORT --------------------------------------------------------------------------------

TEST(CloudImport, FirstServiceStoresEachDocumentAndMarksItAfterTheSave) {
    CloudCompany co;
    co.acceptTokens();
    co.http.on("GET", "/ORG7/documents/toexport\\?exclude=false&random=", 200, kList);
    co.http.on("GET", "/ORG7/documents/a1\\?random", 200, wflowDoc("FA-1", nullptr, "1210.50"));
    co.http.on("GET", "/ORG7/documents/b2\\?random", 200,
               wflowDoc("FA-2", "OutgoingInvoice", "99"));
    // Only a1 gets optional fields. The same request for b2 matches no rule and is answered 404,
    // and b2 is still stored and marked, with an empty poznamka.
    co.http.on("GET", "/ORG7/documents/a1/properties", 200,
               R"([{"name":"Projekt","value":"Alfa"},{"name":"Pobočka","value":"Brno"}])");
    co.links()->wflow(QStringLiteral("IMPORT"));

    EXPECT_TRUE(co.fakes.messages->texts().isEmpty())
        << co.fakes.messages->texts().join("|").toStdString();
    // Each document is finished before the next is fetched: content, optional fields, then the PUT
    // that marks it.
    EXPECT_EQ(co.http.calls(),
              (QStringList{"POST connect/token", "GET ORG7/documents/toexport?exclude=false",
                           "GET ORG7/documents/a1", "GET ORG7/documents/a1/properties",
                           "PUT ORG7/documents/a1/task/export/processed?success=true",
                           "GET ORG7/documents/b2", "GET ORG7/documents/b2/properties",
                           "PUT ORG7/documents/b2/task/export/processed?success=true"}));
    for (size_t i = 1; i < co.http.requests.size(); ++i)
        EXPECT_EQ(FakeCloudHttp::header(co.http.requests[i], "Authorization"), "Bearer tok-123");
    EXPECT_EQ(FakeCloudHttp::header(co.http.requests[1], "Accept"), "application/xml");

    const auto rows = co.rows("importdok", {"doklad_id", "api", "datum", "firma", "doklad",
                                            "celkem", "evidence", "stav", "poznamka"});
    ASSERT_EQ(rows.size(), 2);
    // The two property values are joined with a comma into poznamka, and the time is cut from
    // IssueDate.
    EXPECT_EQ(rows[0], (QStringList{"a1", "WFLOW", "2024-03-05", "Dodavatel a.s.", "FA-1",
                                    "1210.50", "FP", "", "Alfa, Brno"}));
    EXPECT_EQ(rows[1], (QStringList{"b2", "WFLOW", "2024-03-05", "Dodavatel a.s.", "FA-2", "99.00",
                                    "", "", ""}));
    const auto data = co.rows("importdok", {"data"});
    // The service's text has no XML declaration, so one is put in front before storing.
    EXPECT_TRUE(data[0][0].startsWith("<?xml version=\"1.0\" encoding=\"UTF-8\"?><Document>"));
    EXPECT_EQ(co.statusTexts.first(), "Získávám podpisový token ...");
    EXPECT_TRUE(co.statusTexts.contains("Stahuji doklady ..."));
    EXPECT_TRUE(co.statusTexts.contains("Získávám volitelná pole ..."));
    EXPECT_EQ(co.statusTexts.last(), "");
}

TEST(CloudImport, DownloadingAgainKeepsGuidApiAndTheStateOfAUsedDocument) {
    CloudCompany co;
    co.acceptTokens();
    // Stands for a row from an earlier download that already carries a state. insert() generates
    // its guid, so it is read back for the comparison.
    co.insert("importdok", {{"doklad_id", QString("a1")},
                            {"api", QString("WFLOW")},
                            {"stav", QString("FP")},
                            {"poznamka", QString("stará")}});
    const QString before = co.rows("importdok", {"guid"})[0][0];
    co.http.on("GET", "toexport", 200, "<ArrayOfGuid><guid>a1</guid></ArrayOfGuid>");
    // The question mark right after a1 keeps this rule off the address of the optional fields,
    // which goes on with a slash.
    co.http.on("GET", "/ORG7/documents/a1\\?", 200, wflowDoc("FA-1", "IncomingInvoice", "5"));
    co.http.on("GET", "/properties", 500, "chyba");  // no optional fields this time
    co.links()->wflow(QStringLiteral("IMPORT"));

    const auto rows = co.rows("importdok", {"guid", "api", "stav", "doklad", "poznamka"});
    ASSERT_EQ(rows.size(), 1);
    // guid, api and stav survive while doklad is filled in from the new download. poznamka is
    // overwritten too: with the optional fields failing, the old note gives way to an empty one.
    EXPECT_EQ(rows[0], (QStringList{before, "WFLOW", "FP", "FA-1", ""}));
}

TEST(CloudImport, ARowThatCannotBeSavedIsNotMarkedAtTheService) {
    CloudCompany co;
    co.acceptTokens();
    co.http.on("GET", "toexport", 200, "<ArrayOfGuid><guid>a1</guid><guid>b2</guid></ArrayOfGuid>");
    // The fifteen-digit total is what makes the save fail; the message has to name celkem.
    co.http.on("GET", "/ORG7/documents/a1\\?", 200, wflowDoc("FA-1", nullptr, "123456789012345"));
    co.http.on("GET", "/ORG7/documents/b2\\?", 404);  // not downloadable: skipped silently
    co.links()->wflow(QStringLiteral("IMPORT"));

    // Marking a document that has no stored row would tell the service it was processed although
    // nothing was kept.
    EXPECT_TRUE(co.http.matching("PUT", "processed").empty());
    ASSERT_EQ(co.fakes.messages->texts().size(), 1);
    EXPECT_TRUE(co.fakes.messages->texts()[0].contains("celkem"));
    EXPECT_TRUE(co.rows("importdok", {"doklad_id"}).isEmpty());
}

TEST(CloudImport, ListFailuresAreShownAndNothingIsDownloaded) {
    // The first case shows the service's own text for an error status, the second the fixed text
    // for an answer of 200 without a body.
    for (const auto& [status, body, text] :
         {std::tuple{500L, QByteArray("Služba nedostupná"), QString("Služba nedostupná")},
          std::tuple{200L, QByteArray(), QString("Nepodařilo se načíst seznam dokladů.")}}) {
        CloudCompany co;
        co.acceptTokens();
        co.http.on("GET", "toexport", status, body);
        co.http.on("POST", "IdsForExport", status, body);
        co.links()->wflow(QStringLiteral("IMPORT"));
        co.links()->redque(QStringLiteral("IMPORT"));
        EXPECT_EQ(co.fakes.messages->texts(), (QStringList{text, text}));
        EXPECT_EQ(co.http.requests.size(), 4u);
    }
}

TEST(CloudImport, SecondServiceReadsIdsWithAParserAndMarksEachSavedDocument) {
    CloudCompany co;
    co.acceptTokens();
    // The key written DocumentID still counts, the empty id is dropped, and the note that merely
    // contains documentId text must not yield an id zz.
    co.http.on("POST", "/v1/documents/list/IdsForExport\\?random", 200,
               R"({"items":[{"documentId":"r1"},{"DocumentID":"r2"},{"documentId":""}],)"
               R"("note":"documentId\":\"zz"})");
    co.http.on("GET", "/v1/documents/r1/file/export\\?exportFormat=XML&random", 200,
               "<?xml version=\"1.0\" encoding=\"UTF-8\"?><Document><FileName>sken.pdf</FileName>"
               "<date_issued_sm><FieldValue>2024-02-01</FieldValue></date_issued_sm>"
               "<issued_by_name_sm><FieldValue>Prodejce</FieldValue></issued_by_name_sm>"
               "<invoice_number_sm><FieldValue>R-77</FieldValue></invoice_number_sm>"
               "<amount_to_be_paid><FieldValue>1210</FieldValue></amount_to_be_paid>"
               "<Poznamka><FieldValue>Pozn.</FieldValue></Poznamka></Document>");
    // The inner element is not closed, so parsing fails. The row is stored all the same with empty
    // fields and celkem 0.00, and the document is marked.
    co.http.on("GET", "/v1/documents/r2/file/export", 200, "<Document><broken></Document>");
    co.links()->redque(QStringLiteral("IMPORT"));

    EXPECT_EQ(co.http.calls(),
              (QStringList{"POST connect/token", "POST v1/documents/list/IdsForExport",
                           "GET v1/documents/r1/file/export?exportFormat=XML",
                           "PATCH v1/documents/markAsExported",
                           "GET v1/documents/r2/file/export?exportFormat=XML",
                           "PATCH v1/documents/markAsExported"}));
    EXPECT_EQ(bodyJson(co.http.requests[1]).toObject().value("control").toObject().value("take"),
              100);
    EXPECT_EQ(FakeCloudHttp::header(co.http.requests[1], "Accept"), "text/plain");
    EXPECT_EQ(QJsonDocument::fromJson(co.http.requests[3].body).array(),
              (QJsonArray{QJsonObject{{"documentId", "r1"}}}));
    // The document that does not parse is kept with its text; the parser's reason was shown.
    EXPECT_EQ(co.fakes.messages->texts().size(), 1);
    const auto rows = co.rows("importdok", {"doklad_id", "api", "datum", "firma", "doklad",
                                            "celkem", "evidence", "poznamka", "soubor"});
    ASSERT_EQ(rows.size(), 2);
    EXPECT_EQ(rows[0], (QStringList{"r1", "REDQUE", "2024-02-01", "Prodejce", "R-77", "1210.00",
                                    "FP", "Pozn.", "sken.pdf"}));
    EXPECT_EQ(rows[1], (QStringList{"r2", "REDQUE", "", "", "", "0.00", "", "", ""}));
    EXPECT_TRUE(co.rows("importdok", {"data"})[0][0].startsWith("<?xml version=\"1.0\" encoding"));
    // This document brings its own XML declaration, so no second one may be added.
    EXPECT_EQ(co.rows("importdok", {"data"})[0][0].count("<?xml"), 1);
}

// ---- UPDATE --------------------------------------------------------------------------------

class CloudUpdate : public ::testing::Test {
protected:
    void SetUp() override {
        co.acceptTokens();
        co.insert("importdok", {{"guid", QString(kImportGuid)},
                                {"doklad_id", QString("a1")},
                                {"api", QString("WFLOW")},
                                {"soubor", QString("..\\sken 1.pdf")}});
        // importdok_guid repeats the guid of the importdok row above, which ties the invoice to
        // the downloaded document.
        co.insert("fakprij", {{"doklad", QString("FP2400012")},
                              {"text", QString("Nákup \"papíru\"")},
                              {"konsymbol", QString("0308")},
                              {"specsymbol", QString("77")},
                              {"dat_vyst", Date(2024, 3, 5)},
                              {"importdok_guid", QString(kImportGuid)}});
        auto c = co.set->use("fakprij");
        ASSERT_TRUE(c);
        // Leaves fakprij open on its only row, the state in which the tests call UPDATE_NOVA. A
        // failed ASSERT here keeps the test body from running.
        c.value()->first();
    }
    // Paths are relative to the program folder, as dokumenty.cesta holds them, so the two can be
    // compared directly. The order of several files is not fixed, so tests check the count first.
    QStringList files() const {
        QStringList out;
        QDirIterator it(co.fakes.path("Dokumenty"), QDir::Files, QDirIterator::Subdirectories);
        while (it.hasNext()) out << QDir(co.fakes.programDir()).relativeFilePath(it.next());
        return out;
    }
    static constexpr const char* kImportGuid = "11111111-2222-3333-4444-555555555555";
    CloudCompany co;
};

TEST_F(CloudUpdate, FirstServiceCopyStaysInsideItsFolderWhateverTheServiceNamesIt) {
    // The folder name expected below is this name without its outer spaces, the slash and the
    // colon. The change goes into shared state, and the next CloudCompany constructor sets the
    // name again.
    appState().g_firnazev = QStringLiteral(" Firma A/B: Čížek ");
    // Only the part after the last backslash may become the file name, so the name has to end as
    // zelvar inside the document's folder; the text after the semicolon is not part of it.
    co.http.on("GET", "/ORG7/documents/a1/files/main/download", 200, "%PDF-1.4",
               {{"content-disposition", "attachment; filename=..\\..\\zelvar; size=8"}});
    co.links()->wflow(QStringLiteral("UPDATE_NOVA"), QStringLiteral("a1"));

    EXPECT_TRUE(co.fakes.messages->texts().isEmpty())
        << co.fakes.messages->texts().join("|").toStdString();
    // No rule covers this PUT, so it is answered 404, yet the empty message list above and the
    // stav FP below show that the link carries on to the copy.
    const auto put = co.http.matching("PUT", "/ORG7/documents\\?random");
    ASSERT_EQ(put.size(), 1u);
    EXPECT_EQ(bodyJson(put[0]).toObject(), (QJsonObject{{"id", "a1"},
                                                        {"internalCode", "FP2400012"},
                                                        {"description", "Nákup \"papíru\""},
                                                        {"constantSymbol", "0308"},
                                                        {"specificSymbol", "77"}}));
    EXPECT_EQ(FakeCloudHttp::header(put[0], "Content-Type"), "application/json");
    EXPECT_EQ(co.rows("importdok", {"stav"}), (QList<QStringList>{{"FP"}}));

    const QStringList stored = files();
    ASSERT_EQ(stored.size(), 1);
    // The date folder comes from dat_vyst, written 2024.03.05, and a guid folder of 36 characters
    // separates files that share a name.
    const QRegularExpression path(QStringLiteral(
        "^Dokumenty/Faktury přijaté/Firma AB Čížek/2024\\.03\\.05/[0-9A-F-]{36}/zelvar$"));
    EXPECT_TRUE(path.match(stored[0]).hasMatch()) << stored[0].toStdString();
    QFile f(co.fakes.path(stored[0]));
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_EQ(f.readAll(), "%PDF-1.4");
    EXPECT_EQ(co.rows("dokumenty", {"tabulka", "klic", "radek", "popis", "cesta"}),
              (QList<QStringList>{
                  {"fakprij", "FP2400012", "1", "Faktura přijatá číslo FP2400012", stored[0]}}));
}

TEST_F(CloudUpdate, SourceDocumentFailuresLeaveTheStateSetAndAddNoLinkedFile) {
    struct Case {
        long status;
        QByteArray disposition;
        QString text;
    };
    // In the first case no semicolon ends the unquoted name, and in the second the name is just
    // the parent folder; both count as no name. In the third the name is usable but the download
    // itself fails.
    for (const Case& c :
         {Case{200, "attachment; filename=faktura.pdf", "Stažení názvu dokumentu se nezdařilo."},
          Case{200, "attachment; filename=\"..\";", "Stažení názvu dokumentu se nezdařilo."},
          Case{404, "attachment; filename=a.pdf;", "Stažení zdrojového dokumentu se nezdařilo."}}) {
        // Keeps just the token rule from SetUp and drops the download rule of the previous pass,
        // which would otherwise answer first.
        co.http.rules.resize(1);
        co.fakes.messages->boxes.clear();
        co.http.on("GET", "download", c.status, "x", {{"content-disposition", c.disposition}});
        co.links()->wflow(QStringLiteral("UPDATE_NOVA"), QStringLiteral("a1"));
        EXPECT_EQ(co.fakes.messages->texts(), QStringList{c.text});
        // A failed copy does not undo the state, and the later passes leave FP as it is instead of
        // adding it twice.
        EXPECT_EQ(co.rows("importdok", {"stav"}), (QList<QStringList>{{"FP"}}));
        EXPECT_TRUE(co.rows("dokumenty", {"cesta"}).isEmpty());
        EXPECT_TRUE(files().isEmpty());
    }
}

TEST_F(CloudUpdate, WebLinkAndAStateAlreadyHeld) {
    // A second row that must keep its empty stav, so an update that touched more than a1 would
    // show.
    co.insert("importdok", {{"guid", QString("99999999-2222-3333-4444-555555555555")},
                            {"doklad_id", QString("zz")}});
    // FP is already part of the value, so it must stay FP FV and not become FP FV FP.
    sql_command(*co.set, "UPDATE importdok SET stav = ? WHERE doklad_id = ?",
                {QString("FP FV"), QString("a1")});
    co.links(testSettings("WEB"))->wflow(QStringLiteral("UPDATE_NOVA"), QStringLiteral("a1"));
    EXPECT_EQ(co.rows("importdok", {"stav"}), (QList<QStringList>{{"FP FV"}, {""}}));
    EXPECT_EQ(co.rows("dokumenty", {"cesta"}),
              (QList<QStringList>{{"https://web.wflow.test/org/ORG7/documents/detail/a1"}}));
    // With WEB the linked path is the document's page at the service, so nothing is downloaded.
    EXPECT_TRUE(co.http.matching("GET", "download").empty());
}

TEST_F(CloudUpdate, SecondServiceReportsTheNumberAndFieldsAndCopiesUnderTheStoredName) {
    co.http.on("GET", "/v1/documents/a1/file\\?random", 200, "PDF");
    // The id has spaces around it, yet the addresses and bodies below carry a1. The stored name is
    // reduced to its last part, sken 1.pdf.
    co.links()->redque(QStringLiteral("UPDATE_NOVA"), QStringLiteral(" a1 "),
                       QStringLiteral("..\\sken 1.pdf"));
    const auto patches = co.http.matching("PATCH", ".");
    ASSERT_EQ(patches.size(), 2u);
    EXPECT_EQ(QJsonDocument::fromJson(patches[0].body).array(),
              (QJsonArray{QJsonObject{{"documentId", "a1"},
                                      {"accoutingProviderDocumentNumber", "FP2400012"}}}));
    EXPECT_TRUE(patches[1].url.startsWith(kRedqueApi + "v1/documents/a1?random="));
    EXPECT_EQ(bodyJson(patches[1]).toObject(),
              (QJsonObject{
                  {"fields", QJsonObject{{"constant_symbol_sm", QJsonObject{{"value", "0308"}}},
                                         {"specific_symbol_sm", QJsonObject{{"value", "77"}}},
                                         {"note", QJsonObject{{"value", "Nákup \"papíru\""}}}}}}));
    const QStringList stored = files();
    ASSERT_EQ(stored.size(), 1);
    EXPECT_TRUE(stored[0].endsWith("/sken 1.pdf")) << stored[0].toStdString();

    co.http.requests.clear();
    co.links()->redque(QStringLiteral("UPDATE_NOVA"), QStringLiteral("a1"), QString());
    EXPECT_EQ(co.fakes.messages->texts(), QStringList{"Stažení názvu dokumentu se nezdařilo."});
    // This service's file name comes from the caller, so an empty one stops the copy before any
    // download request.
    EXPECT_TRUE(co.http.matching("GET", "/file").empty());
}

// ---- EXPORT and TEST -----------------------------------------------------------------------

class CloudExport : public ::testing::Test {
protected:
    void SetUp() override {
        co.acceptTokens();
        // The choice of period depends on this date: with the clock in November 2023, only a
        // clendph row of 202301 is exported, none of 202401 or 202201.
        co.fakes.clock->current = QDateTime(QDate(2023, 11, 20), QTime(9, 0));
        co.insert("stredisk", {{"cislo", QString("S1")}, {"nazev", QString("Výroba")}});
        // An empty nazev makes the export leave out description for the first service and send the
        // bare S2 as the value for the second.
        co.insert("stredisk", {{"cislo", QString("S2")}, {"nazev", QString("")}});
        co.insert("fzpuspla", {{"text", QString("Hotově")}});
        // One row of five passes, P21. U21 has another typ, P* has an asterisk in its key, and N21
        // and O21 belong to other periods.
        for (const auto& [obdobi, typ, klic] :
             {std::tuple{"202301", "P", "P21"}, std::tuple{"202301", "U", "U21"},
              std::tuple{"202301", "P", "P*"}, std::tuple{"202401", "P", "N21"},
              std::tuple{"202201", "P", "O21"}})
            co.insert("clendph", {{"obdobi", QString(obdobi)},
                                  {"typ", QString(typ)},
                                  {"klic", QString(klic)},
                                  {"nazev", QString("Řádek")}});
        // Apart from key and text the two rows differ only in ducet, and only PK1 with 321000 is
        // expected in the export.
        co.insert("udpredk", {{"klic", QString("PK1")},
                              {"text", QString("Materiál")},
                              {"mucet", QString("501000")},
                              {"ducet", QString("321000")}});
        co.insert("udpredk", {{"klic", QString("PK2")},
                              {"text", QString("Jiné")},
                              {"mucet", QString("501000")},
                              {"ducet", QString("331000")}});
        co.insert("udosnova", {{"ucet", QString("501000")}, {"nazev", QString("Spotřeba")}});
        co.insert("udosnova", {{"ucet", QString("321000")}, {"nazev", QString("Dodavatelé")}});
    }
    CloudCompany co;
};

TEST_F(CloudExport, FirstServiceSendsAllSevenRegisters) {
    co.http.on("PATCH", "/ORG7/registers/", 200);
    co.links()->wflow(QStringLiteral("EXPORT"));
    const auto sent = co.http.matching("PATCH", ".");
    ASSERT_EQ(sent.size(), 7u);
    QStringList names;
    for (const auto& r : sent) names << r.url.section('/', -1).section('?', 0, 0);
    EXPECT_EQ(names, (QStringList{"CostCenters", "Contracts", "Activities", "PaymentMethods",
                                  "VatReturnLines", "AccountingRules", "ChartOfAccounts"}));
    auto body = [&](int i) { return QJsonDocument::fromJson(sent[size_t(i)].body).array(); };
    EXPECT_EQ(body(0), (QJsonArray{QJsonObject{{"code", "S1"}, {"description", "Výroba"}},
                                   QJsonObject{{"code", "S2"}}}));
    // zakazky has no rows, and its empty list is still sent.
    EXPECT_EQ(body(1), QJsonArray());
    EXPECT_EQ(body(3), (QJsonArray{QJsonObject{{"code", "Hotově"}}}));
    EXPECT_EQ(body(4), (QJsonArray{QJsonObject{{"code", "P21"}, {"description", "Řádek"}}}));
    EXPECT_EQ(body(5), (QJsonArray{QJsonObject{{"code", "PK1"}, {"description", "Materiál"}}}));
    // Both accounts are in udosnova, but 321000 must not appear in this list.
    EXPECT_EQ(body(6), (QJsonArray{QJsonObject{{"code", "501000"}, {"description", "Spotřeba"}}}));
    EXPECT_EQ(co.fakes.messages->texts(), QStringList{"Export číselníků proběhl OK."});
    EXPECT_TRUE(co.statusTexts.contains("Exportuji CostCenters..."));
}

TEST_F(CloudExport, AnyListNotAnsweredOkTurnsTheMessageButAllAreSent) {
    // The narrow rule has to come first, as the broad one below also matches Activities.
    co.http.on("PATCH", "/registers/Activities", 500);
    co.http.on("PATCH", "/registers/", 200);
    co.links()->wflow(QStringLiteral("EXPORT"));
    EXPECT_EQ(co.http.matching("PATCH", ".").size(), 7u);
    EXPECT_EQ(co.fakes.messages->texts(),
              QStringList{"Při exportu číselníků se vyskytla chyba přenosu."});
}

TEST_F(CloudExport, SecondServiceUpdatesAFoundEnumCreatesAMissingOneAndNeverGuesses) {
    // The three look-up rules are used in turn: the first two answer once each, for Středisko and
    // Zakázka, and the third gives an empty list to the five look-ups left.
    co.http.on("POST", "/v1/enums/list", 200,
               R"([{"id":"e-17","name":"Středisko","values":[{"id":"v1"}]}])", {}, true);
    co.http.on("POST", "/v1/enums/list", 503, "", {}, true);  // Zakázka: look-up fails
    co.http.on("POST", "/v1/enums/list", 200, "[]");
    co.http.on("PUT", "/v1/enums/e-17\\?ignoreMissingValues&random", 200);
    // The question mark after enums keeps this rule from matching the look-up address enums/list.
    co.http.on("POST", "/v1/enums\\?ignoreMissingValues&random", 200);
    co.links()->redque(QStringLiteral("EXPORT"));

    const auto lookups = co.http.matching("POST", "/v1/enums/list");
    ASSERT_EQ(lookups.size(), 7u);
    EXPECT_EQ(bodyJson(lookups[0]).toObject(), (QJsonObject{{"text", "Středisko"}}));
    const auto updates = co.http.matching("PUT", "/v1/enums/");
    ASSERT_EQ(updates.size(), 1u);
    // The values are rebuilt from the table rows; v1 from the look-up is not sent back.
    EXPECT_EQ(
        bodyJson(updates[0]).toObject(),
        (QJsonObject{{"name", "Středisko"},
                     {"values", QJsonArray{QJsonObject{{"key", "S1"}, {"value", "S1 (Výroba)"}},
                                           QJsonObject{{"key", "S2"}, {"value", "S2"}}}},
                     {"ignoreMissingValues", true}}));
    // Zakázka's look-up failed: no second enum of that name, and the export is not OK.
    const auto creates = co.http.matching("POST", "/v1/enums\\?");
    ASSERT_EQ(creates.size(), 5u);
    QStringList created;
    for (const auto& r : creates) created << bodyJson(r).toObject().value("name").toString();
    EXPECT_EQ(created,
              (QStringList{"Činnost", "Způsob úhrady", "Členění DPH", "Předkontace", "Protiúčet"}));
    EXPECT_EQ(bodyJson(creates[1]).toObject().value("values").toArray(),
              (QJsonArray{QJsonObject{{"key", "Hotově"}, {"value", "Hotově"}}}));
    EXPECT_EQ(bodyJson(creates[0]).toObject().value("values").toArray(), QJsonArray());
    EXPECT_EQ(co.fakes.messages->texts(),
              QStringList{"Při exportu číselníků se vyskytla chyba přenosu."});
}

TEST_F(CloudExport, ListsThatAreNotDeclaredGoOutEmpty) {
    Schema only;
    only.add(*appSchema().find("stredisk"));
    co.http.on("PATCH", "/registers/", 200);
    auto links = co.links();
    links->setSchema(only);
    links->wflow(QStringLiteral("EXPORT"));
    const auto sent = co.http.matching("PATCH", ".");
    ASSERT_EQ(sent.size(), 7u);
    EXPECT_EQ(QJsonDocument::fromJson(sent[0].body).array().size(), 2);
    // fzpuspla, for one, has a row in the company, yet without a declaration its list goes out as
    // [].
    for (size_t i = 1; i < 7; ++i) EXPECT_EQ(sent[i].body, "[]");
}

TEST_F(CloudExport, AListThatCannotBeReadIsNotSentEmpty) {
    // The table is gone from the store but still declared in the schema, so reading it fails. The
    // test above has the opposite case, tables that exist but are not declared.
    ASSERT_TRUE(co.set->work().exec("DROP TABLE cinnosti"));
    co.http.on("PATCH", "/registers/", 200);
    co.links()->wflow(QStringLiteral("EXPORT"));
    EXPECT_TRUE(co.http.matching("PATCH", "/registers/Activities").empty());
    EXPECT_EQ(co.http.matching("PATCH", ".").size(), 6u);
    // One message for the failed read and then the closing one for the whole export.
    ASSERT_EQ(co.fakes.messages->texts().size(), 2);
    EXPECT_EQ(co.fakes.messages->texts()[1], "Při exportu číselníků se vyskytla chyba přenosu.");
}

TEST(CloudTest, FirstServiceAsksForTheAccount) {
    CloudCompany co;
    co.acceptTokens();
    // Used up by the first run, so the second run falls through to the rule below and succeeds.
    co.http.on("GET", "/ORG7/account", 401, "Neplatná organizace", {}, true);
    co.http.on("GET", "/ORG7/account", 200, "{}");
    co.links()->wflow(QStringLiteral("TEST"));
    co.links()->wflow(QStringLiteral("TEST"));
    EXPECT_EQ(co.fakes.messages->texts(),
              (QStringList{"Chyba nastavení parametrů.\n\nNeplatná organizace",
                           "Test nastavení parametrů proběhl OK."}));
    // Index 1 is the account request of the first run; index 0 is its token request.
    EXPECT_EQ(FakeCloudHttp::header(co.http.requests[1], "Accept"), "application/json");
}

}  // namespace
}  // namespace zelvar::knih::testing
