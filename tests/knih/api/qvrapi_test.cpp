// The automation API in process: finding the request row, the checks before a method runs,
// getclients and its answer, importisdoc, the configuration and SQL-mode failures.
#include "knih/api/qvrapi.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>

#include "apifixture.h"
#include "knih/access/accesstables.h"
#include "knih/api/apianswer.h"
#include "knih/core/appstate.h"

// Puts request rows into a temporary program folder, lets a Qvrapi object answer them in the same
// process, and checks the response, the exit code, the audit rows and the log. The fixture gives
// each test two companies with known partners, and its ask helper does the whole round from
// inserting the row to reading the response. Responses are parsed into a status and an error text,
// so most checks do not depend on the layout of the XML. Expected names, counts and orders rest on
// the rows inserted in SetUp; a partner added there changes several tests. The last test exercises
// the headless message handler on its own.
inline void PrintTo(const QString& s, std::ostream* os) { *os << '"' << s.toStdString() << '"'; }

namespace zelvar::knih::api {
namespace {

using testing::ApiFolder;
using testing::kApiKey;
using testing::kApiUser;
using zelvar::testing::ScopedFakes;

// The filter test repeats this value as literal XML, so both places must change together.
const QString kPartnerGuid = QStringLiteral("0A1B2C3D-0000-4000-8000-000000000001");

// The status and error of an answer; status "text" when it is no Result document.
struct Answer {
    QString status;
    QString error;
    // Nodes taken from the document point into its memory, so the Answer has to outlive each node
    // a test holds.
    pugi::xml_document doc;
};

// Returns a pointer because an xml_document cannot be copied and nodes refer to it.
std::unique_ptr<Answer> parse(const QString& response) {
    auto a = std::make_unique<Answer>();
    const QByteArray b = response.toUtf8();
    // Text that does not parse and well-formed XML with another root end the same way, as "text"
    // with an empty error.
    if (!a->doc.load_buffer(b.constData(), size_t(b.size())) || !a->doc.child("Result")) {
        a->status = QStringLiteral("text");
        return a;
    }
    // A missing attribute or element gives an empty string, since pugixml lets a null handle be
    // read. A success answer therefore has an empty error.
    a->status = QString::fromUtf8(a->doc.child("Result").attribute("status").value());
    a->error = QString::fromUtf8(a->doc.child("Result").child("Error").text().get());
    return a;
}

// Lists the names of the child elements in document order, recursively, without the name of n
// itself. Children a (holding b and c) and d give "a(b,c),d". Text nodes are skipped, so an empty
// element and one with text look the same, while repeated elements appear as often as they occur.
QString shape(const pugi::xml_node& n) {
    QStringList parts;
    for (pugi::xml_node c = n.first_child(); c; c = c.next_sibling()) {
        if (c.type() != pugi::node_element) continue;
        const QString inner = shape(c);
        parts << QString::fromUtf8(c.name()) + (inner.isEmpty() ? QString() : "(" + inner + ")");
    }
    return parts.join(',');
}

// Each test gets its own folder with companies 1 and 2. The order of the members matters: folder
// is initialised from fakes.programDir(), so fakes must be declared before it.
class ApiTest : public ::testing::Test {
protected:
    ScopedFakes fakes;
    ApiFolder folder{fakes.programDir(), {1, 2}};
    // Counts the requests of one test, so that each call of ask gets its own identifier.
    int serial = 0;

    // The same user and key exist in both companies, so a test can switch the agenda without
    // changing the credentials. Company 1 has four partners and company 2 has one, which makes the
    // names in an answer show which company was read.
    void SetUp() override {
        folder.addUser(1, kApiUser, kApiKey, rightcode::kPlny);
        folder.addUser(2, kApiUser, kApiKey, rightcode::kPlny);
        folder.insert(1, "adresy",
                      {{"guid", Value(kPartnerGuid)},
                       {"ico", Value(QString("1234567801"))},
                       {"dic", Value(QString("CZ12345678"))},
                       {"adresa1", Value(QString("Alfa s.r.o."))},
                       {"adresa2", Value(QString("Hlavní 1"))},
                       {"adresa4", Value(QString("Brno"))},
                       {"psc", Value(Decimal(60200))},
                       {"stat", Value(QString("Česká republika"))},
                       {"mail", Value(QString("obchod@alfa.cz\nucetni@alfa.cz"))},
                       {"telefon", Value(QString("777 111 222"))}});
        // This partner and the next share the first eight digits of their ico with Alfa s.r.o. and
        // name it in ico_faktur. They are thus found by the same subId filter and also count as
        // its delivery addresses.
        folder.insert(1, "adresy",
                      {{"ico", Value(QString("1234567802"))},
                       {"adresa1", Value(QString("Alfa sklad"))},
                       {"adresa4", Value(QString("Blansko"))},
                       {"psc", Value(Decimal(67801))},
                       {"ico_faktur", Value(QString("1234567801"))}});
        folder.insert(1, "adresy",
                      {{"ico", Value(QString("1234567803"))},
                       {"adresa1", Value(QString("Alfa prodejna"))},
                       {"ico_faktur", Value(QString("1234567801"))}});
        // The only partner with both a phone and a mobile number. The spaces are deliberate test
        // data: without them the two fields join to 602000111603999.
        folder.insert(1, "adresy",
                      {{"ico", Value(QString("87654321"))},
                       {"adresa1", Value(QString("Beta a.s."))},
                       {"telefon", Value(QString("602 000 111"))},
                       {"mobil", Value(QString("603 999"))}});
        // Inserted out of order on purpose. Sorted by surname and then by first name, the last
        // row, Adam Dvořák, comes first; sorting by surname alone would leave Adam and Jan
        // undecided.
        const char* contacts[][3] = {{"Novák", "Petr", "petr@alfa.cz"},
                                     {"Dvořák", "Jan", "jan@alfa.cz"},
                                     {"Dvořák", "Adam", "adam@alfa.cz\nadam@doma.cz"}};
        for (const auto& k : contacts)
            folder.insert(1, "adrkontakt",
                          {{"ico", Value(QString("1234567801"))},
                           {"prijmeni", Value(QString::fromUtf8(k[0]))},
                           {"jmeno", Value(QString::fromUtf8(k[1]))},
                           {"mail", Value(QString::fromUtf8(k[2]))},
                           {"obec", Value(QString("Brno"))},
                           {"psc", Value(Decimal(60200))}});
        // Its ico shares no digits pattern with company 1, and its name is the sign that company 2
        // answered.
        folder.insert(2, "adresy",
                      {{"ico", Value(QString("11111111"))}, {"adresa1", Value(QString("Gama"))}});
    }

    // Writes a request row, answers it and returns the response.
    QString ask(const QString& method, const QString& agenda, const QString& request,
                int* code = nullptr) {
        // The number is padded to twelve decimal digits, so the first request of a test ends in
        // 000000000001 and the identifier keeps the length of a GUID.
        const QString id =
            QStringLiteral("5E3B6F0A-1111-4222-8333-%1").arg(++serial, 12, 10, QChar('0'));
        folder.request(id, method, agenda, request);
        // A new object for each request, as each request of an outside caller gets a new process.
        Qvrapi api;
        const int c = api.do_(id);
        if (code) *code = c;
        return folder.response(id);
    }

    // Gives an empty list for a refused request as well as for a success without partners, so a
    // test expecting no names must check the status too.
    QStringList clientNames(const QString& response) {
        auto a = parse(response);
        QStringList names;
        for (pugi::xml_node c : a->doc.child("Result").child("clients").children("client"))
            names << QString::fromUtf8(c.child("name").text().get());
        return names;
    }
};

// The two identifiers differ in their last digit, and the case is crossed: one row is stored in
// upper case and asked for in lower case, the other the reverse. This catches a lookup that
// converts just one side.
TEST_F(ApiTest, FindsTheRowWithoutRegardToCaseAndAnswersOnce) {
    folder.request("ABCDEF01-2345-4789-ABCD-EF0123456789", "getclients", "1",
                   ApiFolder::clientsRequest());
    folder.request("abcdef01-2345-4789-abcd-ef0123456780", "getclients", "1",
                   ApiFolder::clientsRequest());
    Qvrapi lower;
    EXPECT_EQ(lower.do_("abcdef01-2345-4789-abcd-ef0123456789"), apiexit::kAnswered);
    EXPECT_EQ(parse(folder.response("ABCDEF01-2345-4789-ABCD-EF0123456789"))->status, "success");
    Qvrapi upper;
    EXPECT_EQ(upper.do_("ABCDEF01-2345-4789-ABCD-EF0123456780"), apiexit::kAnswered);
    EXPECT_EQ(parse(folder.response("abcdef01-2345-4789-abcd-ef0123456780"))->status, "success");
    // No such row: nothing written, and the caller learns it from the exit code.
    Qvrapi none;
    EXPECT_EQ(none.do_("00000000-0000-0000-0000-000000000000"), apiexit::kNoRequest);
    // Nobody could close a message box in an unattended run, so even a missing row must not raise
    // one.
    EXPECT_TRUE(fakes.messages->boxes.empty());
}

TEST_F(ApiTest, AnEmptyAgendaIsTheDefaultAgendaOrOne) {
    // value(0) gives an empty string for an empty list, so a refused request fails the comparison
    // instead of reading past the end.
    EXPECT_EQ(clientNames(ask("getclients", "", ApiFolder::clientsRequest())).value(0),
              "Alfa s.r.o.");
    // The blanks around the 2 are part of the test: the default agenda must still be read as
    // company 2. The last check shows that an agenda in the row wins over this default.
    folder.writeConfig(
        "<cfg><api><enabled>true</enabled><defaultagenda> 2 </defaultagenda></api></cfg>");
    EXPECT_EQ(clientNames(ask("getclients", "", ApiFolder::clientsRequest())), QStringList{"Gama"});
    EXPECT_EQ(clientNames(ask("getclients", "1", ApiFolder::clientsRequest())).size(), 4);
}

// The first request proves that case and surrounding blanks of the method do not matter. The loop
// then sends names that must all be refused with the same error; getclients2 shows that the whole
// name is compared, not its beginning.
TEST_F(ApiTest, OnlyTheMethodsForCallersRun) {
    EXPECT_EQ(parse(ask(" GetClients ", "1", ApiFolder::clientsRequest()))->status, "success");
    for (const char* method : {"do", "parameters", "wflow", "", "getclients2"}) {
        SCOPED_TRACE(method);
        const QString response = ask(method, "1", ApiFolder::clientsRequest());
        auto a = parse(response);
        EXPECT_EQ(a->status, "failed");
        EXPECT_EQ(a->error, kErrorInvalidMethod);
        // A refusal carries the same XML declaration as other answers, including the CRLF after
        // it, which the parsed document would not show.
        EXPECT_TRUE(response.startsWith("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n"));
    }
}

// Alfa s.r.o. is the only partner with a dic, so this filter leaves one client to inspect in
// detail.
TEST_F(ApiTest, GetclientsAnswersInTheOrderOfTheProtocol) {
    const QString response =
        ask("getclients", "1", ApiFolder::clientsRequest("<vatId>CZ12345678</vatId>"));
    auto a = parse(response);
    ASSERT_EQ(a->status, "success");
    const pugi::xml_node clients = a->doc.child("Result").child("clients");
    ASSERT_EQ(std::distance(clients.children("client").begin(), clients.children("client").end()),
              1);
    const pugi::xml_node c = clients.child("client");
    // The comparison covers both order and number of elements. The partner has two delivery
    // addresses and three contacts, yet one shippingAddress and one contact are expected, so the
    // answer carries just the first of each.
    EXPECT_EQ(shape(c),
              "guid,name,email,phone,billingAddress(company,subId,vatId,address(streetLine1,"
              "streetLine2,city,zip,country)),shippingAddresses(shippingAddress(name,address("
              "streetLine1,streetLine2,city,zip,country))),contacts(contact(name,email,phone,"
              "streetLine1,streetLine2,city,zip))");
    // Paths are relative to the client. A path that does not exist gives an empty string, not a
    // failure.
    auto at = [&](const char* path) {
        return QString::fromUtf8(c.first_element_by_path(path).text().get());
    };
    EXPECT_EQ(at("guid"), kPartnerGuid);
    // The mail field holds two addresses on separate lines, and the email of the client is the
    // first line alone. The email of the contact below keeps both lines.
    EXPECT_EQ(at("email"), "obchod@alfa.cz");
    EXPECT_EQ(at("phone"), "777 111 222");
    EXPECT_EQ(at("billingAddress/subId"), "1234567801");
    EXPECT_EQ(at("billingAddress/address/zip"), "60200");
    EXPECT_EQ(at("billingAddress/address/country"), "Česká republika");
    // The first of two delivery addresses, the first of three contacts by surname and name.
    EXPECT_EQ(at("shippingAddresses/shippingAddress/name"), "Alfa sklad");
    EXPECT_EQ(at("shippingAddresses/shippingAddress/address/city"), "Blansko");
    EXPECT_EQ(at("contacts/contact/name"), "Adam Dvořák");
    EXPECT_EQ(at("contacts/contact/email"), "adam@alfa.cz\nadam@doma.cz");
    // An empty string alone would also fit a missing element; the shape check above proves that
    // streetLine2 is there.
    EXPECT_EQ(at("contacts/contact/streetLine2"), "");
}

// Each case names a filter and the partners it must find, in order. Filters combine with "and":
// subId 12345678 alone finds three partners, and with the vatId added just the one that has it.
TEST_F(ApiTest, GetclientsFilters) {
    struct Case {
        const char* filter;
        QStringList names;
    };
    const QStringList alfa{"Alfa s.r.o.", "Alfa sklad", "Alfa prodejna"};
    // subId matches the start of the ico, so 12345678 finds 1234567801 to 1234567803. Phone
    // numbers are compared without spaces: "777 111 222" is found as 777111222. Values with quotes
    // and SQL text count as plain text and match nobody. The misspelt subid shows that element
    // names are case-sensitive and that an unknown filter is ignored, which returns all four
    // partners.
    for (const Case& c :
         {Case{"<subId>12345678</subId>", alfa}, Case{"<subId>87654321</subId>", {"Beta a.s."}},
          Case{"", alfa + QStringList{"Beta a.s."}},
          Case{"<GUID>0A1B2C3D-0000-4000-8000-000000000001</GUID>", {"Alfa s.r.o."}},
          Case{"<phone>777111222</phone>", {"Alfa s.r.o."}},
          // The joined phone and mobile number are compared, not the phone alone.
          Case{"<phone>602000111</phone>", {}},
          Case{"<phone>602000111603999</phone>", {"Beta a.s."}},
          Case{"<subId>12345678</subId><vatId>CZ12345678</vatId>", {"Alfa s.r.o."}},
          Case{"<vatId>x' OR '1'='1</vatId>", {}},
          Case{"<GUID>'; DROP TABLE adresy; --</GUID>", {}},
          Case{"<subid>87654321</subid>", alfa + QStringList{"Beta a.s."}}}) {
        SCOPED_TRACE(c.filter);
        const QString response =
            ask("getclients", "1", ApiFolder::clientsRequest(QString::fromUtf8(c.filter)));
        // A filter that finds nobody is still a success, with an empty client list.
        EXPECT_EQ(parse(response)->status, "success");
        // The lists are compared with their order, which here is both the insertion order and the
        // order by ico.
        EXPECT_EQ(clientNames(response), c.names);
    }
    // A partner with neither delivery addresses nor contacts has neither element.
    auto beta = parse(ask("getclients", "1", ApiFolder::clientsRequest("<subId>87654321</subId>")));
    const pugi::xml_node c = beta->doc.child("Result").child("clients").child("client");
    EXPECT_FALSE(c.child("shippingAddresses"));
    EXPECT_FALSE(c.child("contacts"));
    // An unset psc must give an empty zip, not the number 0.
    EXPECT_EQ(QString::fromUtf8(c.first_element_by_path("billingAddress/address/zip").text().get()),
              "");
}

TEST_F(ApiTest, RefusesWithoutPartnerData) {
    // The three users differ in one respect each: two have a valid key but too low a right, the
    // third has the full right but no stored key. This separates the credentials error from the
    // address-book error.
    folder.addUser(1, "bezexportu", "klic-b", rightcode::kBeztisku);
    folder.addUser(1, "zadny", "klic-z", rightcode::kZadny);
    folder.addUser(1, "bezklice", {}, rightcode::kPlny);
    struct Case {
        const char* name;
        QString agenda;
        QString request;
        QString error;
    };
    // The cases follow the checks: agenda, credentials, right, size. "1; DROP TABLE adresy" must
    // not be read as agenda 1 with a tail. An empty key in the request must not match the user
    // whose stored key is empty. The oversized request is a valid one followed by kMaxRequestBytes
    // blanks, so it exceeds the limit whatever the length of the document before them.
    const QList<Case> cases{
        {"injectedAgenda", "1; DROP TABLE adresy", ApiFolder::clientsRequest(), kErrorAgenda},
        {"unknownAgenda", "7", ApiFolder::clientsRequest(), kErrorAgenda},
        {"zeroAgenda", "0", ApiFolder::clientsRequest(), kErrorAgenda},
        {"wrongKey", "1", ApiFolder::clientsRequest({}, kApiUser, "spatny"), kErrorCredentials},
        {"noKey", "1", "<Request><Parameters><apiUser>eshop</apiUser></Parameters></Request>",
         kErrorCredentials},
        {"unknownUser", "1", ApiFolder::clientsRequest({}, "cizi", kApiKey), kErrorCredentials},
        {"userWithoutKey", "1", ApiFolder::clientsRequest({}, "bezklice", ""), kErrorCredentials},
        {"noExport", "1", ApiFolder::clientsRequest({}, "bezexportu", "klic-b"),
         kErrorRightAddressBook},
        {"noAccess", "1", ApiFolder::clientsRequest({}, "zadny", "klic-z"), kErrorRightAddressBook},
        {"tooLarge", "1",
         ApiFolder::clientsRequest() + QString(int(kMaxRequestBytes), QLatin1Char(' ')),
         kErrorTooLarge},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const QString response = ask("getclients", c.agenda, c.request);
        auto a = parse(response);
        EXPECT_EQ(a->status, "failed");
        EXPECT_EQ(a->error, c.error);
        // Looks at the raw text, so a partner name is found wherever it stands, even beside a
        // failed status.
        EXPECT_EQ(response.indexOf("Alfa"), -1);
    }
    // The tables are all there.
    EXPECT_EQ(clientNames(ask("getclients", "1", ApiFolder::clientsRequest())).size(), 4);

    // The enabled element is left out, not set to false: a configuration that does not mention it
    // counts as disabled.
    folder.writeConfig("<cfg><api><defaultagenda>1</defaultagenda></api></cfg>");
    auto disabled = parse(ask("getclients", "1", ApiFolder::clientsRequest()));
    EXPECT_EQ(disabled->status, "failed");
    EXPECT_EQ(disabled->error, kErrorDisabled);
    EXPECT_TRUE(fakes.messages->boxes.empty());
}

// A success, a wrong key and a failing method each leave one audit row, hence three. The query is
// ordered by id and scalar takes the first row, so the text checked is that of the first request.
TEST_F(ApiTest, EveryRequestThatReachesACompanyIsAudited) {
    ask("getclients", "1", ApiFolder::clientsRequest());
    ask("getclients", "1", ApiFolder::clientsRequest({}, kApiUser, "spatny"));
    ask("importisdoc", "1", ApiFolder::clientsRequest());
    EXPECT_EQ(folder.auditRows(1), 3);
    auto r =
        folder.store(1)->scalar("SELECT popis FROM akce WHERE jmeno = ? ORDER BY id", {kApiUser});
    EXPECT_EQ(r.value().toString(), "API getclients: success");
}

// The elements are left open, so the request cannot be parsed. The response is then plain text
// instead of a Result document, which parse reports as "text".
TEST_F(ApiTest, AMalformedRequestIsAnsweredWithTheParserReason) {
    const QString response = ask("getclients", "1", "<Request><Parameters>");
    EXPECT_FALSE(response.isEmpty());
    EXPECT_EQ(parse(response)->status, "text");
    EXPECT_EQ(response.indexOf("Alfa"), -1);
}

// User and key are right, so the refusal comes from the method itself and not from the credentials
// check.
TEST_F(ApiTest, ImportisdocFailsWithAReasonUntilInvoicesCanBeReceived) {
    const QString isdoc = "<Request><Parameters><apiUser>eshop</apiUser><apiKey>" + kApiKey +
                          "</apiKey></Parameters><Invoice xmlns=\"http://isdoc.cz/namespace/2013\" "
                          "version=\"6.0.2\"/></Request>";
    auto a = parse(ask("ImportIsdoc", "1", isdoc));
    EXPECT_EQ(a->status, "failed");
    EXPECT_EQ(a->error, kErrorIsdocUnavailable);
}

// Without a configuration the response stays empty, so the caller learns of the failure from the
// exit code and the log file.
TEST_F(ApiTest, AMissingConfigurationIsLoggedAndAnswersNothing) {
    QFile::remove(fakes.path("Data/ApiConfig.xml"));
    int code = 0;
    const QString response = ask("getclients", "1", ApiFolder::clientsRequest(), &code);
    EXPECT_EQ(code, apiexit::kNoConfig);
    EXPECT_TRUE(response.isEmpty());
    EXPECT_TRUE(fakes.messages->boxes.empty());
    QFile log(fakes.path("Data/Api.log"));
    ASSERT_TRUE(log.open(QIODevice::ReadOnly));
    EXPECT_TRUE(QString::fromUtf8(log.readAll()).contains("ApiConfig.xml"));
}

// One request is tried twice: first with no store to be had, then with the stores available again.
// The first try must leave the row unanswered, so that the second can answer the same identifier.
TEST_F(ApiTest, SqlModeWithoutServerLeavesTheErrorFileTheNextRequestDeletes) {
    appState().g_sqlverze = true;
    // The lambda holds this by reference, so setting it later is enough to bring the server back
    // without installing new stores.
    bool reachable = false;
    // Stands in for the server with the files of the folder: the system database is number 0
    // there, and a company database has the number of its agenda. The request row inserted below
    // is therefore visible in SQL mode as well.
    setServerStores([&](DatabaseKind kind, const QString& agenda) -> std::shared_ptr<Store> {
        if (!reachable) return nullptr;
        return folder.store(kind == DatabaseKind::System ? 0 : agenda.toInt());
    });
    int code = 0;
    const QString id = "7F000000-0000-4000-8000-000000000001";
    folder.request(id, "getclients", "1", ApiFolder::clientsRequest());
    {
        Qvrapi api;
        code = api.do_(id);
    }
    EXPECT_EQ(code, apiexit::kNoConnection);
    EXPECT_TRUE(folder.response(id).isEmpty());
    // With no connection there is no row to write to, so the failure goes to a file in the form of
    // a Result document.
    QFile error(fakes.path("Data/ApiError.XML"));
    ASSERT_TRUE(error.open(QIODevice::ReadOnly));
    auto a = parse(QString::fromUtf8(error.readAll()));
    EXPECT_EQ(a->status, "failed");
    EXPECT_EQ(a->error, kErrorApi);
    // Closed before the second try, which has to delete the file; Windows refuses to delete a file
    // that is open.
    error.close();

    reachable = true;
    {
        Qvrapi api;
        code = api.do_(id);
    }
    EXPECT_EQ(code, apiexit::kAnswered);
    EXPECT_FALSE(QFile::exists(fakes.path("Data/ApiError.XML")));
    // The same clients as in file mode.
    EXPECT_EQ(clientNames(folder.response(id)).size(), 4);
    // Both settings are global and the lambda refers to a local variable and to the fixture, so
    // they are reset before the test returns.
    setServerStores({});
    appState().g_sqlverze = false;
}

}  // namespace
}  // namespace zelvar::knih::api

namespace zelvar::knih::api {
namespace {

// Calls the handler directly. A yes/no question must be answered No, so an overwrite nobody
// confirmed does not happen, while a plain notice gets Ok. Both texts must reach the log, each
// after a word for its kind.
TEST(HeadlessMessages, ShowNothingLogAndAnswerNo) {
    zelvar::testing::ScopedFakes fakes;
    HeadlessMessages m;
    EXPECT_EQ(m.messageBox({"Přepsat?", kTitleQuestion, MessageIcon::Question, Buttons::YesNo}),
              knih::Answer::No);
    EXPECT_EQ(m.messageBox({"Chyba čtení", kTitleError, MessageIcon::Critical, Buttons::Ok}),
              knih::Answer::Ok);
    QFile log(fakes.path("Data/Api.log"));
    ASSERT_TRUE(log.open(QIODevice::ReadOnly));
    const QString text = QString::fromUtf8(log.readAll());
    EXPECT_TRUE(text.contains("Dotaz: Přepsat?"));
    EXPECT_TRUE(text.contains("Chyba: Chyba čtení"));
}

}  // namespace
}  // namespace zelvar::knih::api
