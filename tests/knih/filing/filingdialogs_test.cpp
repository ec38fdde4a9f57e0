// The filing dialogs offscreen: first opening from the company identification, the values kept
// for the company, the workplace choice and the web form filler's request.
#include <gtest/gtest.h>

#include <QApplication>
#include <QDir>
#include <QPointer>
#include <QPushButton>

#include "fakes.h"
#include "knih/controls/cobox.h"
#include "knih/controls/edtbox.h"
#include "knih/controls/txtbox.h"
#include "knih/core/appstate.h"
#include "knih/data/schemaupdate.h"
#include "knih/filing/csszportal.h"
#include "knih/filing/danovyportal.h"
#include "knih/records/parametrystore.h"
#include "knih/ui/windowfactory.h"

namespace zelvar::knih {
namespace {

// Stands for the code lists with one office, 3200, and one workplace, 3202. Other codes and towns
// give nullopt, so a test can tell a looked-up value from one that was left alone.
class FakeCodes : public FilingCodeLists {
public:
    std::optional<CodeEntry> office(const QString& code) override {
        if (code == QLatin1String("3200")) return CodeEntry{code, QStringLiteral("Jihomoravský kraj")};
        return std::nullopt;
    }
    std::optional<QString> officeUfo(const QString& code) override {
        return code == QLatin1String("3200") ? std::optional<QString>(QStringLiteral("461"))
                                             : std::nullopt;
    }
    // Keeps the first two characters and appends 00: workplace 3202 or 3203 leads to office 3200,
    // which office() knows, while a prefix of 20 leads to 2000 and gives nullopt.
    std::optional<CodeEntry> officeByPrefix(const QString& prefix) override {
        return office(prefix.left(2) + QStringLiteral("00"));
    }
    std::optional<CodeEntry> workplaceForTown(const QString& town) override {
        if (town.trimmed().toUpper().startsWith(QLatin1String("BRNO")))
            return CodeEntry{QStringLiteral("3202"), QStringLiteral("Brno I")};
        return std::nullopt;
    }
};

// The dialog makes its own client through httpFactory, so a test has no instance to ask. The
// request and the answer are therefore static: the test sets answer() beforehand and reads last()
// afterwards. Both keep their content from one test to the next.
class RecordingHttp : public HttpClient {
public:
    static HttpRequest& last() {
        static HttpRequest r;
        return r;
    }
    static HttpResponse& answer() {
        static HttpResponse a;
        return a;
    }
    HttpResponse post(const HttpRequest& request) override {
        last() = request;
        return answer();
    }
};

// The code-list picker answering with one row.
class AnsweringPicker : public FBase {
public:
    static QVariantMap& row() {
        static QVariantMap r;
        return r;
    }
    explicit AnsweringPicker(QWidget* p) : FBase(QStringLiteral("intrastatseznam"), p) {}

protected:
    // The whole choice takes place while the window starts: the row goes into the result, then the
    // window releases itself. No user input is needed, and the fields can be checked right after
    // click().
    bool init(const WindowRequest&) override {
        WindowResult r;
        r.opened = true;
        r.object = row();
        setResult(r);
        release();
        return true;
    }
};

// Routes the dialogs' outside sources to fakes. The fakes member is constructed before the
// constructor body runs and destroyed after the destructor body, so both bodies work in the faked
// environment.
class FilingDialogs : public ::testing::Test {
protected:
    FilingDialogs() {
        appState().declared = true;
        QDir(appState().companyDir()).mkpath(QStringLiteral("."));
        DanovyPortal::codeListsFactory() = [] {
            return std::unique_ptr<FilingCodeLists>(std::make_unique<FakeCodes>());
        };
        DanovyPortal::httpFactory() = [] {
            return std::unique_ptr<HttpClient>(std::make_unique<RecordingHttp>());
        };
        // Reads identity at each call instead of copying it, so a test can change or reset it
        // before an opening. The lambda holds this, which ties it to the fixture's lifetime.
        filingIdentitySource() = [this] { return identity; };
        WindowFactory::instance().registerWindow(
            QStringLiteral("intrastatseznam"), [](QWidget* p) { return new AnsweringPicker(p); });
        identity = FilingIdentity{};
        identity->dic = QStringLiteral("CZ12345678");
        identity->ico = QStringLiteral("12345678");
        identity->nazev = QStringLiteral("Alfa s.r.o.");
        identity->ulice1 = QStringLiteral("Masarykova 123/4");
        identity->obec = QStringLiteral("Brno");
        identity->psc = QStringLiteral("602 00");
    }
    ~FilingDialogs() override {
        // A picker is deleted with the dialog it was opened from.
        QList<QPointer<FBase>> open;
        // The picker may stand in the same list as its dialog. Its QPointer turns null when the
        // dialog takes it along, and deleting null does nothing; with plain pointers it would be
        // deleted twice.
        for (FBase* w : FBase::openWindows()) open << w;
        for (const QPointer<FBase>& w : open) delete w.data();
        WindowFactory::instance().unregisterWindow(QStringLiteral("intrastatseznam"));
        // This source points at the fixture and must not outlast it.
        filingIdentitySource() = nullptr;
        CsszPortal::overviewSource() = nullptr;
    }

    // The caller gets a plain pointer; a window still open at the end is deleted by the fixture's
    // destructor. The check is EXPECT because gtest's ASSERT macros need a function returning
    // void.
    template <typename W>
    W* open() {
        auto* w = new W;
        EXPECT_TRUE(w->start(WindowRequest{}));
        return w;
    }

    testing::ScopedFakes fakes;
    std::optional<FilingIdentity> identity;
};

TEST_F(FilingDialogs, TaxDialogStartsFromTheIdentificationAndKeepsItsValues) {
    auto* d = open<DanovyPortal>();
    EXPECT_EQ(d->CobTypSubjektu->currentText(), QStringLiteral("P - Právnická osoba"));
    EXPECT_FALSE(d->TxtJmeno->isEnabled());
    EXPECT_FALSE(d->TxtPrijmeni->isEnabled());
    EXPECT_FALSE(d->TxtTitul->isEnabled());
    EXPECT_TRUE(d->EdtNazev->isEnabled());
    EXPECT_EQ(d->TxtUlice->text(), QStringLiteral("Masarykova"));
    EXPECT_EQ(d->TxtCisloPopisne->text(), QStringLiteral("123"));
    EXPECT_EQ(d->TxtCisloOrientacni->text(), QStringLiteral("4"));
    // Neither code stands in the identification. The town Brno gives workplace 3202 through
    // workplaceForTown, and its first two digits match office 3200, whose name comes from the same
    // lists.
    EXPECT_EQ(d->TxtKodUzemnihoPracoviste->text(), QStringLiteral("3202"));
    EXPECT_EQ(d->TxtKodFinancnihoUradu->text(), QStringLiteral("3200"));
    EXPECT_EQ(d->TxtFinancniUrad->text(), QStringLiteral("Jihomoravský kraj"));
    EXPECT_EQ(d->TxtDatum->value(), Value(Date(fakes.clock->today())));
    EXPECT_EQ(d->TxtSestavilMail->maxLength(), 36);
    d->TxtSestavilPrijmeni->setText(QStringLiteral("Nová"));
    d->close();

    // The stored values win over the identification at the next opening.
    identity->ulice1 = QStringLiteral("Jiná 9");
    // The source now offers Jiná 9, so Masarykova in this second dialog can come from the stored
    // values alone.
    auto* again = open<DanovyPortal>();
    EXPECT_EQ(again->TxtSestavilPrijmeni->text(), QStringLiteral("Nová"));
    EXPECT_EQ(again->TxtUlice->text(), QStringLiteral("Masarykova"));
    EXPECT_FALSE(again->p_aktualizacemem);
    again->close();
}

TEST_F(FilingDialogs, ChoosingAWorkplaceOfAnotherOfficeChangesTheOffice) {
    identity.reset();
    auto* d = open<DanovyPortal>();
    d->TxtKodFinancnihoUradu->setText(QStringLiteral("2000"));
    // The office typed above begins with 20, the chosen workplace with 32. They do not belong
    // together, so the office follows the workplace: code 3200 and its name from the lists.
    AnsweringPicker::row() = {{QStringLiteral("klic"), QStringLiteral("3202")},
                              {QStringLiteral("popis"), QStringLiteral("Brno I")}};
    d->CmdKodUzemnihoPracoviste->click();
    EXPECT_EQ(d->TxtKodUzemnihoPracoviste->text(), QStringLiteral("3202"));
    EXPECT_EQ(d->TxtKodFinancnihoUradu->text(), QStringLiteral("3200"));
    EXPECT_EQ(d->TxtFinancniUrad->text(), QStringLiteral("Jihomoravský kraj"));
    // Another workplace of the same office leaves the office alone.
    d->TxtFinancniUrad->setText(QStringLiteral("ponechat"));
    // 3203 also begins with 32, like the office already shown. The marker text put in the name
    // field would be overwritten if the dialog looked the office up again.
    AnsweringPicker::row() = {{QStringLiteral("klic"), QStringLiteral("3203")},
                              {QStringLiteral("popis"), QStringLiteral("Brno II")}};
    d->CmdKodUzemnihoPracoviste->click();
    EXPECT_EQ(d->TxtFinancniUrad->text(), QStringLiteral("ponechat"));
    AnsweringPicker::row() = {{QStringLiteral("klic"), QStringLiteral("60200")},
                              {QStringLiteral("popis"), QStringLiteral("Brno")}};
    d->CmdPsc->click();
    EXPECT_EQ(d->TxtPsc->text(), QStringLiteral("602 00"));
    d->close();
}

TEST_F(FilingDialogs, WebFillerPostsTheFilingAsMultipart) {
    QDir(appState().dataDir()).mkpath(QStringLiteral("InitOst/xml_šablony"));
    // A minimal template in the place where exportxmlinit looks for DPHDP3. Its nazevSW is empty,
    // so the program name found later in the posted text was filled in by the export.
    fakes.writeFile(QStringLiteral("Data/InitOst/xml_šablony/DPHDP3.XML"),
                    "<Pisemnost nazevSW=\"\" verzeSW=\"\"><DPHDP3 verzePis=\"\"><VetaP dic=\"\"/></DPHDP3></Pisemnost>");
    auto* d = open<DanovyPortal>();
    d->cmdTisk(QStringLiteral("EXPORT_XML"));  // no host: nothing happens
    d->exportxmlinit(QStringLiteral("DPHDP3"), QStringLiteral("01.01"));
    ASSERT_TRUE(d->AppXML->isLoaded());
    EXPECT_EQ(d->p_kodufo, QStringLiteral("0"));
    d->p_webfiller = QStringLiteral("http://adis/DPHDP3");

    // The body of a good answer is an address, and that same address must reach the shell to be
    // opened.
    RecordingHttp::answer() = HttpResponse{true, 200, QStringLiteral("OK"), "https://formserver/f/1", {}};
    d->exportxmlportal();
    const HttpRequest& r = RecordingHttp::last();
    EXPECT_TRUE(r.url.endsWith(QStringLiteral("/webfiller/FormService/Filler.OpenForm")));
    EXPECT_TRUE(r.url.startsWith(QStringLiteral("https://")));
    ASSERT_EQ(r.headers.size(), 1);
    EXPECT_EQ(r.headers[0].second, QByteArray("multipart/form-data; Charset=utf-8; boundary=Boundary"));
    // A multipart body opens each part with two hyphens and the boundary named in the header, and
    // an empty line separates the part's headers from its content. The closing line has two more
    // hyphens at the end, which tell the receiver that the body is complete.
    EXPECT_TRUE(r.body.startsWith("--Boundary\r\nContent-Disposition: form-data; name=\"file-upload\"; "
                                  "filename=\"file.xml\"\r\nContent-Type: text/xml\r\n\r\n"));
    EXPECT_TRUE(r.body.contains("<Pisemnost xmlns=\"http://adis/DPHDP3\""));
    EXPECT_TRUE(r.body.contains("nazevSW=\"ZELVAR - účetní a evidenční systém\""));
    EXPECT_TRUE(r.body.endsWith("\r\n--Boundary--\r\n"));
    ASSERT_FALSE(fakes.shell->calls.empty());
    EXPECT_EQ(fakes.shell->calls.back().target, QStringLiteral("https://formserver/f/1"));
    EXPECT_TRUE(d->p_webfiller.isEmpty()) << "one hand-over only";

    // Three ways to fail: a status of 500 is shown with its number and reason, a 200 with nothing
    // in the body gives no address to open, and a request that got no answer ends in the form
    // server message.
    struct Case {
        HttpResponse answer;
        QString message;
    } cases[] = {
        {HttpResponse{true, 500, QStringLiteral("Internal Server Error"), "x", {}},
         QStringLiteral("Chyba připojení \"500 Internal Server Error\"...")},
        {HttpResponse{true, 200, QStringLiteral("OK"), "", {}}, QStringLiteral("Chyba připojení k serveru...")},
        {HttpResponse{false, 0, {}, {}, QStringLiteral("refused")}, kTextNoFormServer},
    };
    for (const Case& c : cases) {
        fakes.messages->boxes.clear();
        RecordingHttp::answer() = c.answer;
        // Called directly because the earlier export has emptied p_webfiller. The boxes were
        // cleared first, so the size of 1 counts this round's message alone.
        EXPECT_FALSE(d->exportwebfiller());
        ASSERT_EQ(fakes.messages->boxes.size(), 1u);
        EXPECT_EQ(fakes.messages->boxes[0].request.text, c.message);
    }
    d->close();
}

TEST_F(FilingDialogs, LocalFillerGetsTheFilingFromThePerUserFolderOnly) {
    QDir(appState().dataDir()).mkpath(QStringLiteral("InitOst/xml_šablony"));
    fakes.writeFile(
        QStringLiteral("Data/InitOst/xml_šablony/DPHDP3.XML"),
        "<Pisemnost nazevSW=\"\"><DPHDP3 verzePis=\"\"><VetaP dic=\"\"/></DPHDP3></Pisemnost>");
    const auto savedFiller = DanovyPortal::fillerInstallDir();
    QString fillerDir;
    // Captured by reference, so the answer changes when fillerDir is assigned further down.
    DanovyPortal::fillerInstallDir() = [&fillerDir] { return fillerDir; };
    auto* d = open<DanovyPortal>();
    d->exportxmlinit(QStringLiteral("DPHDP3"), QStringLiteral("01.01"));
    ASSERT_TRUE(d->AppXML->isLoaded());
    const QDir tmp(QDir(fakes.environment->localData).filePath(QStringLiteral("tmp")));
    auto filings = [&tmp] { return tmp.entryList(QDir::Files); };

    // No hand-over to the filler: no filing with personal data is left behind.
    struct Case {
        // An https address goes to the shell as it stands, an http one is refused with the form
        // server message, and a bare name is looked up among the local templates. The export
        // empties p_zfofile, so each round sets it again.
        QString zfo;
        QString message;
        QString opened;
    } cases[] = {
        {QStringLiteral("https://formserver.602.cz/ff/dphdp3.zfo"), QString(),
         QStringLiteral("https://formserver.602.cz/ff/dphdp3.zfo")},
        {QStringLiteral("http://sablony.test/dphdp3.zfo"), kTextNoFormServer, QString()},
        {QStringLiteral("DPHDP3"), QString(), QString()},  // no local template
    };
    for (const Case& c : cases) {
        fakes.messages->boxes.clear();
        fakes.shell->calls.clear();
        d->p_zfofile = c.zfo;
        d->exportxmlportal();
        EXPECT_TRUE(d->p_zfofile.isEmpty());
        EXPECT_EQ(fakes.messages->texts(),
                  c.message.isEmpty() ? QStringList() : QStringList{c.message})
            << c.zfo.toStdString();
        if (c.opened.isEmpty()) {
            EXPECT_TRUE(fakes.shell->calls.empty()) << c.zfo.toStdString();
        } else {
            ASSERT_EQ(fakes.shell->calls.size(), 1u);
            EXPECT_EQ(fakes.shell->calls[0].target, c.opened);
        }
        EXPECT_TRUE(filings().isEmpty()) << c.zfo.toStdString();
    }

    // A local template without the filler installed: the question, and nothing left behind.
    QDir(appState().dataDir()).mkpath(QStringLiteral("InitOst/zfo_šablony"));
    // The template for DPHDP3 is found under that name with _01 added.
    fakes.writeFile(QStringLiteral("Data/InitOst/zfo_šablony/DPHDP3_01.zfo"), "zfo");
    fakes.messages->boxes.clear();
    fakes.messages->answers.push_back(Answer::No);
    d->p_zfofile = QStringLiteral("DPHDP3");
    d->exportxmlportal();
    EXPECT_EQ(fakes.messages->boxes.size(), 1u);
    EXPECT_TRUE(filings().isEmpty());

    // The installed filler gets the template and the filing, written in the per-user folder.
    fillerDir = fakes.path(QStringLiteral("602"));
    // The file can be empty, as the fake shell records the start instead of running it.
    fakes.writeFile(QStringLiteral("602/Filler/Filler602.exe"), "");
    fakes.shell->calls.clear();
    d->p_zfofile = QStringLiteral("DPHDP3");
    d->exportxmlportal();
    ASSERT_EQ(fakes.shell->calls.size(), 1u);
    EXPECT_EQ(fakes.shell->calls[0].kind, QStringLiteral("start"));
    ASSERT_EQ(fakes.shell->calls[0].arguments.size(), 2);
    EXPECT_TRUE(fakes.shell->calls[0].arguments[0].endsWith(QStringLiteral("/DPHDP3_01.zfo")));
    // The second argument is the filing. This time it must still be there after the export,
    // because the started program is given its path.
    const QFileInfo filing(fakes.shell->calls[0].arguments[1]);
    EXPECT_EQ(filing.absolutePath(), tmp.absolutePath());
    QFile f(filing.absoluteFilePath());
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_TRUE(f.readAll().contains("<Pisemnost"));
    d->close();
    DanovyPortal::fillerInstallDir() = savedFiller;
}

TEST_F(FilingDialogs, SocialSecurityDialogKeepsCompanyValuesOverTheOverview) {
    // The tables must be declared before the company files are created from them, and the
    // parameter store comes after both. ASSERT_FALSE means success here: the create calls return
    // an error, if there is one.
    declareRecordsTables(appSchema());
    ASSERT_FALSE(createSystem());
    ASSERT_FALSE(createCompany(appState().gs_firma));
    installParametryStore();
    CsszPortal::overviewSource() = [] {
        return std::optional<CsszOverviewValues>(
            CsszOverviewValues{QStringLiteral("OSSZ Brno"), QStringLiteral("502"), QStringLiteral("12345678901")});
    };
    auto* d = open<CsszPortal>();
    EXPECT_EQ(d->TxtKodOSSZ->text(), QStringLiteral("502"));
    // The field holds ten characters: 12345678901 from the overview loses its last digit, as the
    // fourteen digits set below lose their last four.
    EXPECT_EQ(d->txtVariabilniSymbol->text(), QStringLiteral("1234567890"));
    EXPECT_EQ(d->TxtFirmaICO->text(), QStringLiteral("12345678"));
    EXPECT_EQ(d->EdtFirmaNazev->value(), QStringLiteral("Alfa s.r.o."));
    d->TxtKodOSSZ->setText(QStringLiteral("701"));
    d->txtVariabilniSymbol->setText(QStringLiteral("12345678901234"));
    EXPECT_EQ(d->txtVariabilniSymbol->text().size(), 10);
    d->close();

    auto* again = open<CsszPortal>();
    // The overview still offers 502; 701 comes from what was stored at close.
    EXPECT_EQ(again->TxtKodOSSZ->text(), QStringLiteral("701"));
    EXPECT_EQ(again->TxtNazevOSSZ->text(), QStringLiteral("OSSZ Brno"));
    again->close();
}

}  // namespace
}  // namespace zelvar::knih
