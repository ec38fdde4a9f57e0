// The archive after a save: folders per kind, company and day, file names that stay in the
// archive, the archived rows, and the post to the configured server through a fake client.
#include "knih/docxml/archivdokladyxml.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QDirIterator>

#include "fixture.h"
#include "knih/docxml/webexport.h"

namespace zelvar::knih {
namespace {

using namespace zelvar::testing;

// Each test stores rows, opens them in the shared data set as the edit window would, and then
// calls archive. Two outputs are switched on separately: an existing archive folder brings the XML
// files, and a settings file for the company brings the post to a server. Results are read back
// from disk, from the requests recorded here, from the list caption and from the fake messages.
// Requests pile up over several calls, so a test that counts them must clear them or expect the
// running total.
class FakeHttp : public HttpClient {
public:
    std::vector<HttpRequest> requests;
    // The default is an answered 200. A default-constructed response stands for a server that gave
    // no answer.
    HttpResponse response{true, 200, QStringLiteral("OK"), "{\"ok\":true}", {}};
    HttpResponse post(const HttpRequest& request) override {
        requests.push_back(request);
        return response;
    }
};

// Stands in for the list window whose caption receives the export marker. Tests set and read the
// text directly.
class FakeList : public CaptionHolder {
public:
    QString text = QStringLiteral("Faktury vystavené");
    QString caption() const override { return text; }
    void setCaption(const QString& c) override { text = c; }
};

class Archive : public DocumentTest {
protected:
    void SetUp() override {
        DocumentTest::SetUp();
        // The store lives inside the program folder, which is why "local" turns up in the folder
        // listing below and why the search for the key covers its files as well.
        secrets = std::make_unique<SecretStore>(fakes.path("local"));
    }
    // The edit window's set on the saved invoice and its item view.
    void openInvoice(const QString& doklad) {
        // The ASSERTs here end this helper and not the calling test, so a failed seek shows up
        // first here and then in later expectations.
        auto h = set.use("fakvyst");
        ASSERT_TRUE(h);
        ASSERT_TRUE(h.value()->seek({Value(doklad)}, "doklad"));
        auto items = set.use("fvpoloz", "FVPolozV");
        ASSERT_TRUE(items);
        // setFilter returns an error that is true on failure, hence ASSERT_FALSE. The filter ties
        // the item view to this invoice, because symbol holds the document number.
        ASSERT_FALSE(items.value()->setFilter("symbol = ?", {Value(doklad)}));
        // The result is ignored because an invoice may have no items, as in the file name test.
        items.value()->first();
    }
    ArchiveResult archive(const QString& table, const QString& action = "editovat") {
        // A new object for each call means that nothing it holds can link two saves. What carries
        // over is the data set, the files, the secret store and the caption.
        DocumentArchive a(set, http, *secrets);
        return a.archivdokladyxml(table, action, &list);
    }
    // This gives the path without creating the folder. Tests that want files must make it
    // themselves.
    QString archiveRoot() const {
        return fakes.path(QStringLiteral("Archiv dokladů ve formátu XML"));
    }
    // Paths are relative and sorted because the iterator promises no order. Without an archive
    // folder the list is empty.
    QStringList archivedFiles() const {
        QStringList out;
        QDirIterator it(archiveRoot(), QDir::Files, QDirIterator::Subdirectories);
        while (it.hasNext()) out << QDir(archiveRoot()).relativeFilePath(it.next());
        out.sort();
        return out;
    }
    // The number in the file name must match the p_dicu given to writeIdentification, or the
    // archive finds no settings.
    void settingsFile(const QByteArray& content) {
        fakes.writeFile("Data/ExportDokladyXMLApi_CZ87654321.cfg", content);
    }

    DataSet set;
    FakeHttp http;
    FakeList list;
    // Built in SetUp, since its folder comes from the fakes after the base fixture is ready.
    std::unique_ptr<SecretStore> secrets;
};

TEST_F(Archive, DoesNothingWithoutTheFolderOrTheSettingsFile) {
    addIssuedInvoice();
    writeIdentification({{"p_dicu", "CZ87654321"}});
    openInvoice("FV24001");
    const ArchiveResult r = archive("fakvyst");
    EXPECT_FALSE(r.error);
    // Reachable stays true when no post was attempted. False is kept for a server that was
    // configured but could not be used.
    EXPECT_TRUE(r.reachable);
    // The archive must not create its own root, because the folder's existence is the switch.
    EXPECT_FALSE(QDir(archiveRoot()).exists());
    EXPECT_TRUE(http.requests.empty());
    EXPECT_TRUE(fakes.messages->notices.empty());
}

TEST_F(Archive, OneFilePerDayInThatDaysFolder) {
    addIssuedInvoice();
    openInvoice("FV24001");
    QDir().mkpath(archiveRoot());
    ASSERT_FALSE(archive("fakvyst").error);
    // A second save on the same day replaces the first file, so one name is expected after two
    // calls.
    ASSERT_FALSE(archive("fakvyst").error);
    const QString first = QStringLiteral(
        "Faktury vystavené/agenda 12/2024.01.15/Faktura vystavená číslo FV24001.xml");
    EXPECT_EQ(archivedFiles(), QStringList{first});

    // The invoice is unchanged here. Moving the clock alone leads to the folder 2024.01.16, and
    // the file from the day before stays.
    fakes.clock->current = fakes.clock->current.addDays(1);
    ASSERT_FALSE(archive("fakvyst").error);
    EXPECT_EQ(archivedFiles(),
              QStringList({first, QStringLiteral("Faktury vystavené/agenda 12/2024.01.16/"
                                                 "Faktura vystavená číslo FV24001.xml")}));
    EXPECT_TRUE(http.requests.empty());
}

TEST_F(Archive, DocumentNumbersNeverNameAFileOutsideTheArchive) {
    struct Case {
        const char* doklad;
        const char* file;
    };
    // Slash, backslash, colon, asterisk and question mark each become one underscore, while dots
    // stay: "../../../e" gives ".._.._.._e" and "a:b*?" gives "a_b__". Dots alone cannot form a
    // parent folder, because the fixed text before the number belongs to the same path component.
    const Case cases[] = {
        {"FV/24/1", "Faktura vystavená číslo FV_24_1.xml"},
        {"..\\..\\x", "Faktura vystavená číslo .._.._x.xml"},
        {"../../../e", "Faktura vystavená číslo .._.._.._e.xml"},
        {"..", "Faktura vystavená číslo ...xml"},
        {"a:b*?", "Faktura vystavená číslo a_b__.xml"},
    };
    QDir().mkpath(archiveRoot());
    for (const Case& c : cases) {
        SCOPED_TRACE(c.doklad);
        add("fakvyst", {{{"doklad", QString::fromUtf8(c.doklad)}}});
        openInvoice(c.doklad);
        ASSERT_FALSE(archive("fakvyst").error);
        const QString expected =
            QStringLiteral("Faktury vystavené/agenda 12/2024.01.15/") + QString::fromUtf8(c.file);
        EXPECT_TRUE(archivedFiles().contains(expected)) << archivedFiles().join("\n").toStdString();
        // Only the file name is altered; the header inside keeps the number as entered.
        EXPECT_EQ(texts(xmlload(archiveRoot() + u'/' + expected), "/doklad/c_zahlavi/doklad"),
                  QStringList{QString::fromUtf8(c.doklad)});
    }
    // The equal count proves that no two numbers fell on one file and that no extra file was
    // written.
    EXPECT_EQ(archivedFiles().size(), int(std::size(cases)));
    // Nothing beside the archive folder in the program folder but what was there.
    EXPECT_EQ(QDir(fakes.programDir()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot),
              QStringList({"Archiv dokladů ve formátu XML", "Data", "local"}));
}

TEST_F(Archive, HoldsTheSavedRowWithItsGuidAndTheItemsAsTheWindowHoldsThem) {
    addIssuedInvoice();
    openInvoice("FV24001");
    Cursor& items = set.cursor("fvpolozv");
    // The cursor leaves the first item, so the archive has to start again from the top to write
    // both items and then return to this row.
    items.next();
    const qint64 here = items.recno();
    QDir().mkpath(archiveRoot());
    ASSERT_FALSE(archive("fakvyst").error);
    EXPECT_EQ(items.recno(), here);

    const XmlDocument doc =
        xmlload(archiveRoot() +
                QStringLiteral(
                    "/Faktury vystavené/agenda 12/2024.01.15/Faktura vystavená číslo FV24001.xml"));
    // The comparison is exact, so it fixes both the set of columns and their order, with the guid
    // last.
    EXPECT_EQ(childNames(doc, "/doklad/c_zahlavi"),
              QStringList({"doklad", "ico", "adresa1", "dat_vyst", "dat_splat", "celkem",
                           "uhrazeno", "storno", "poznamka", "guid"}));
    EXPECT_EQ(texts(doc, "/doklad/c_zahlavi/guid"), QStringList{set.cursor("fakvyst").guid()});
    EXPECT_EQ(texts(doc, "/doklad/c_zahlavi/uhrazeno"), QStringList{"true"});
    EXPECT_EQ(texts(doc, "/doklad/c_polozky/text"),
              QStringList({QStringLiteral("Šroub M8"), QStringLiteral("Práce")}));
}

TEST_F(Archive, CodeListsGiveTheHeaderAloneAndAContractItsPartner) {
    const QStringList partner = add("adresy", {{{"ico", QStringLiteral("12345678")},
                                                {"adresa1", QStringLiteral("Partner a.s.")},
                                                {"psc", QStringLiteral("602 00")},
                                                {"www", QStringLiteral("https://partner.cz")}}});
    // Z1 points to the partner by the guid that add returned, and Z2 has no partner at all.
    add("zakazky", {{{"cislo", QStringLiteral("Z1")}, {"firma_guid", partner[0]}},
                    {{"cislo", QStringLiteral("Z2")}}});
    add("stredisk", {{{"cislo", QStringLiteral("10")}, {"nazev", QStringLiteral("Dílna")}}});
    QDir().mkpath(archiveRoot());
    const QString day = QStringLiteral("/agenda 12/2024.01.15/");

    auto zakazky = set.use("zakazky");
    ASSERT_TRUE(zakazky);
    ASSERT_TRUE(zakazky.value()->first());
    ASSERT_FALSE(archive("zakazky").error);
    XmlDocument doc =
        xmlload(archiveRoot() + "/Zakázky" + day + QStringLiteral("Zakázka číslo Z1.xml"));
    // Two children are the header and the partner. For Z2 below, the partner element is left out
    // instead of being written empty, which gives one.
    EXPECT_EQ(countOf(doc, "/doklad/*"), 2);
    // Only ico, adresa1, psc and www were filled in above, yet the unfilled fields must be present
    // too.
    EXPECT_EQ(childNames(doc, "/doklad/c_firma"),
              QStringList({"ico", "dic", "adresa1", "adresa2", "adresa3", "psc", "adresa4",
                           "telefon", "mobil", "mail", "www"}));
    EXPECT_EQ(texts(doc, "/doklad/c_firma/adresa1"), QStringList{"Partner a.s."});
    EXPECT_EQ(texts(doc, "/doklad/c_firma/psc"), QStringList{"602 00"});

    ASSERT_TRUE(zakazky.value()->next());
    ASSERT_FALSE(archive("zakazky").error);
    doc = xmlload(archiveRoot() + "/Zakázky" + day + QStringLiteral("Zakázka číslo Z2.xml"));
    EXPECT_EQ(countOf(doc, "/doklad/*"), 1);

    auto stredisk = set.use("stredisk");
    ASSERT_TRUE(stredisk && stredisk.value()->first());
    ASSERT_FALSE(archive("stredisk").error);
    doc = xmlload(archiveRoot() + "/Střediska" + day + QStringLiteral("Středisko číslo 10.xml"));
    EXPECT_EQ(countOf(doc, "/doklad/*"), 1);
    EXPECT_EQ(texts(doc, "/doklad/c_zahlavi/nazev"), QStringList{"Dílna"});

    // A table that is not archived.
    ASSERT_FALSE(archive("adresy").error);
    // The three files are Z1, Z2 and 10. The address table adds none, and that is no error.
    EXPECT_EQ(archivedFiles().size(), 3);
}

TEST_F(Archive, PostsToTheConfiguredServerWithTheCommandOfTheAction) {
    addIssuedInvoice();
    // The spaces around the number must be trimmed, or the settings file would not be found.
    writeIdentification({{"p_dicu", " CZ87654321 "}});
    openInvoice("FV24001");
    struct Case {
        const char* server;
        const char* action;
        const char* url;
    };
    // Adding and copying send create; the other actions, the empty one included, send update. The
    // command joins the address by what is there: "?" when it has no query, "&" after firma=12,
    // and nothing more after a bare "?".
    const Case cases[] = {
        {"https://api.example.cz/doklady", "pridat",
         "https://api.example.cz/doklady?command=create"},
        {"https://api.example.cz/doklady", "kopirovat",
         "https://api.example.cz/doklady?command=create"},
        {"https://api.example.cz/doklady?firma=12", "opravit",
         "https://api.example.cz/doklady?firma=12&command=update"},
        {"https://api.example.cz/doklady", "editovat",
         "https://api.example.cz/doklady?command=update"},
        {"https://api.example.cz/doklady?", "", "https://api.example.cz/doklady?command=update"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.server);
        // This also covers the file format: a line starting with an asterisk and an empty line are
        // skipped, the key matches in any letter case, and the carriage return doesn't end up in
        // the address.
        settingsFile("* export dokladu\n\nAPISERVER_FakVyst=" + QByteArray(c.server) + "\r\n");
        // Clearing in each round makes the count of one and index 0 belong to the current case.
        http.requests.clear();
        const ArchiveResult r = archive("fakvyst", c.action);
        EXPECT_TRUE(r.reachable);
        ASSERT_EQ(http.requests.size(), 1u);
        EXPECT_EQ(http.requests[0].url, QString::fromUtf8(c.url));
    }
    // After the loop this is the request of the last case, since the earlier ones were cleared.
    const HttpRequest& last = http.requests[0];
    EXPECT_EQ(last.headers,
              (QList<QPair<QByteArray, QByteArray>>{{"Content-Type", "application/xml"}}));
    DocumentArchive a(set, http, *secrets);
    // The document is built again from the same open cursors, so the post must carry the same
    // bytes and have left the cursors in place.
    EXPECT_EQ(last.body, a.archiveXml(*archiveKind("fakvyst")).value().toBytes());
    EXPECT_EQ(fakes.messages->noticeTexts().first(), QStringLiteral("Exportuji data na cloud ..."));
    EXPECT_EQ(fakes.messages->notices.front().wait, NoticeWait::NoWait);
    EXPECT_FALSE(QDir(archiveRoot()).exists());  // the server alone was configured
}

TEST_F(Archive, TheAccessKeyMovesIntoTheSecretStoreAndIsNeverLogged) {
    addIssuedInvoice();
    writeIdentification({{"p_dicu", "CZ87654321"}});
    openInvoice("FV24001");
    // The key value itself contains "=", so a line may be split only at its first one.
    settingsFile(
        "ApiServer_fakvyst=https://api.example.cz/d\n"
        "ApiKeyName_fakvyst=X-Api-Key\n"
        "ApiKeyValue_fakvyst=tajny=klic-123\n"
        "LogFile=export.log\n");
    // The first save finds the key in the settings file and moves it. The second finds no such
    // line any more and must send the same header from the secret store.
    for (int save = 0; save < 2; ++save) {
        SCOPED_TRACE(save);
        ASSERT_TRUE(archive("fakvyst", "pridat").reachable);
        ASSERT_EQ(http.requests.size(), size_t(save + 1));
        EXPECT_EQ(http.requests.back().headers,
                  (QList<QPair<QByteArray, QByteArray>>{{"Content-Type", "application/xml"},
                                                        {"X-Api-Key", "tajny=klic-123"}}));
    }
    // Just the line with the value disappears. The header name stays, as later posts still need
    // it.
    const QByteArray settings = readAll(fakes.path("Data/ExportDokladyXMLApi_CZ87654321.cfg"));
    EXPECT_EQ(settings,
              "ApiServer_fakvyst=https://api.example.cz/d\nApiKeyName_fakvyst=X-Api-Key\n"
              "LogFile=export.log\n");
    QDirIterator it(fakes.programDir(), QDir::Files, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString file = it.next();
        // The search uses the tail of the key, so it would also find a value cut at its inner "=".
        // It reads the store's own files too, which therefore must not hold the key in plain text.
        EXPECT_FALSE(readAll(file).contains("klic-123")) << file.toStdString();
    }
    // Two saves leave one response, so the log is overwritten and not appended to.
    EXPECT_EQ(readAll(fakes.path("export.log")), "Status: 200, OK\nResponse text:\n{\"ok\":true}");
    for (const QString& t : fakes.messages->noticeTexts() + fakes.messages->texts())
        EXPECT_FALSE(t.contains(QStringLiteral("klic-123")));
}

TEST_F(Archive, MarksTheListWithTheOutcomeAndLogsTheResponse) {
    addIssuedInvoice();
    writeIdentification({{"p_dicu", "CZ87654321"}});
    openInvoice("FV24001");
    // The log path is relative to the program folder, and its subfolder must exist beforehand.
    QDir().mkpath(fakes.path("logy"));
    settingsFile("ApiServer_fakvyst=https://api.example.cz/d\nlogfile=logy/api.log\n");

    http.response = {true, 500, QStringLiteral("Internal Server Error"), "chyba", {}};
    // A status of 500 is still an answer, so the server counts as reachable and the failure shows
    // only in the caption and the log.
    EXPECT_TRUE(archive("fakvyst").reachable);
    EXPECT_EQ(list.text, QStringLiteral("Faktury vystavené (API export fail)"));
    EXPECT_EQ(readAll(fakes.path("logy/api.log")),
              "Status: 500, Internal Server Error\nResponse text:\nchyba");

    http.response = {true, 200, QStringLiteral("OK"), "", {}};
    EXPECT_TRUE(archive("fakvyst").reachable);
    // The new marker replaces the fail marker instead of following it.
    EXPECT_EQ(list.text, QStringLiteral("Faktury vystavené (API export OK)"));
    EXPECT_EQ(readAll(fakes.path("logy/api.log")), "Status: 200, OK\nResponse text:\n");

    // A log in a folder that does not exist is not written.
    settingsFile("ApiServer_fakvyst=https://api.example.cz/d\nLogFile=chybi/api.log\n");
    // A log that can't be written doesn't turn the post into a failure.
    EXPECT_TRUE(archive("fakvyst").reachable);
    EXPECT_FALSE(QDir(fakes.path("chybi")).exists());
}

TEST_F(Archive, AnUnreachableOrPlainHttpServerGivesFalseAndChangesNothing) {
    addIssuedInvoice();
    writeIdentification({{"p_dicu", "CZ87654321"}});
    openInvoice("FV24001");
    QDir().mkpath(archiveRoot());
    // Starting from an earlier marker makes both a changed and a removed caption visible.
    list.text = QStringLiteral("Faktury vystavené (API export OK)");

    settingsFile("ApiServer_fakvyst=https://api.example.cz/d\nLogFile=api.log\n");
    http.response = {};
    ArchiveResult r = archive("fakvyst");
    EXPECT_FALSE(r.error);
    EXPECT_FALSE(r.reachable);
    // The attempt is recorded although no answer came. The same total after the second call shows
    // that the plain http address was refused before sending.
    EXPECT_EQ(http.requests.size(), 1u);

    settingsFile(
        "ApiServer_fakvyst=http://api.example.cz/d\nApiKeyName_fakvyst=K\n"
        "ApiKeyValue_fakvyst=v\nLogFile=api.log\n");
    http.response = HttpResponse{true, 200, QStringLiteral("OK"), {}, {}};
    r = archive("fakvyst");
    EXPECT_FALSE(r.reachable);
    EXPECT_EQ(http.requests.size(), 1u);  // nothing sent in clear

    EXPECT_FALSE(QFile::exists(fakes.path("api.log")));
    EXPECT_EQ(list.text, QStringLiteral("Faktury vystavené (API export OK)"));
    EXPECT_EQ(archivedFiles().size(), 1);  // the archive itself was written
    // One clear for each of the two calls: the messages are cleared even when the post fails.
    EXPECT_EQ(fakes.messages->clears, 2);
}

TEST_F(Archive, ATableWithoutAServerIsNotPosted) {
    addIssuedInvoice();
    writeIdentification({{"p_dicu", "CZ87654321"}});
    openInvoice("FV24001");
    // Server keys are per table, so an entry for fakprij does not apply to fakvyst.
    settingsFile("ApiServer_fakprij=https://api.example.cz/d\n");
    EXPECT_TRUE(archive("fakvyst").reachable);
    EXPECT_TRUE(http.requests.empty());
    EXPECT_TRUE(fakes.messages->notices.empty());
    EXPECT_EQ(list.text, QStringLiteral("Faktury vystavené"));
}

TEST(ApiExportCaption, ReplacesTheEarlierMarker) {
    EXPECT_EQ(apiExportCaption("Faktury", true), QStringLiteral("Faktury (API export OK)"));
    // The old marker is cut off before the new one is added, in both directions, so repeated
    // exports never lengthen the caption.
    EXPECT_EQ(apiExportCaption("Faktury (API export OK)", false),
              QStringLiteral("Faktury (API export fail)"));
    EXPECT_EQ(apiExportCaption("Faktury (API export fail)", true),
              QStringLiteral("Faktury (API export OK)"));
}

}  // namespace
}  // namespace zelvar::knih
