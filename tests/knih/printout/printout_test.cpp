// The print output over a work table of one invoice: names of files and attachments, the
// e-mail texts of TextyTisk, the PDF password (checked with the qpdf tool), the archive copies,
// the export formats, and the print dialog calling the output through its handler.
#include "knih/printout/printout.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QPushButton>

#include "fakes.h"
#include "knih/data/cursor.h"
#include "knih/data/dataset.h"
#include "knih/data/schema.h"
#include "knih/print/ui/tisk.h"

namespace zelvar::testing {
namespace {

using namespace zelvar::knih::printout;
namespace print = zelvar::knih::print;
using zelvar::knih::DataSet;
using zelvar::knih::TableDef;
using zelvar::knih::Value;

// Checks the print output at two levels. The name and key functions are called directly with
// literal inputs, while the fixture tests run mailReport, archiveCopies and exportToFile over
// layouts written into the fakes' program folder. A request names the layout and document, and the
// printed row comes from the current ReportTable. Callbacks that SetUp installs catch what is
// sent, so the tests read the outcome from sent, attachment and records, and TearDown clears them
// because they are global. The last test works from the other end: it drives the print dialog and
// checks which calls reach a recording handler.
const char* kFolder = "sestavy/fakturace/faktury tuzemské/";

// The title goes into the JSON unescaped, so it must not contain a quote or a backslash. The
// single text object prints c_fa.doklad, which is how a test can recognise the invoice number in
// the rendered file.
QByteArray layout(const char* title) {
    return QByteArray(R"({"title": ")") + title +
           R"(", "bands": {"detail": {"height": 5, "objects": [{"type": "text", "name": "d",
              "x": 0, "y": 0, "width": 60, "height": 5, "expr": "c_fa.doklad"}]}}})";
}

// Gives the exit code of qpdf, or -1 when the tool cannot be started or runs longer than 30
// seconds. A missing tool therefore fails the checks that expect 0 instead of skipping them.
int qpdfExit(const QStringList& args) {
    QProcess p;
    p.start(QStringLiteral("qpdf"), args);
    if (!p.waitForFinished(30000)) return -1;
    return p.exitCode();
}

// The document part brings its own leading blank and keeps only plain capitals, digits and the
// hyphen here: "fáv 00.12-3Ž" becomes " 0012-3". In the archive name blanks and dots turn into
// underscores, so that leading blank becomes the separator, and an empty number leaves no trailing
// underscore. The mail name cuts the layout at " - " and keeps dots, as "Sestava v1.2" shows.
TEST(PrintoutNames, DocumentPartAndFileNames) {
    const struct {
        const char* layout;
        const char* doklad;
        const char* part;
        const char* archive;
        const char* attachment;
    } cases[] = {
        {"Faktura", "FAV0000123", " FAV0000123", "Faktura_FAV0000123.pdf", "Faktura FAV0000123"},
        {"Faktura - s logem", "FAV0000123", " FAV0000123", "Faktura_-_s_logem_FAV0000123.pdf",
         "Faktura FAV0000123"},
        {"Faktura", "fáv 00.12-3Ž", " 0012-3", "Faktura_0012-3.pdf", "Faktura 0012-3"},
        {"Sestava v1.2", "", "", "Sestava_v1_2.pdf", "Sestava v1.2"},
    };
    for (const auto& c : cases) {
        const QString l = QString::fromUtf8(c.layout);
        const QString d = QString::fromUtf8(c.doklad);
        EXPECT_EQ(documentPart(d), QString::fromUtf8(c.part)) << c.doklad;
        EXPECT_EQ(archiveFileName(l, d), QString::fromUtf8(c.archive)) << c.layout;
        EXPECT_EQ(layoutMailName(l) + documentPart(d), QString::fromUtf8(c.attachment)) << c.layout;
    }
    // An exported file keeps its blanks, unlike the archive name, but the dot of "v1.2" still
    // becomes an underscore.
    EXPECT_EQ(exportBaseName(QStringLiteral("Faktura v1.2"), QStringLiteral("FAV1")),
              QStringLiteral("Faktura v1_2 FAV1"));
    // The number is trimmed and joined without a separator, so this name differs from that of the
    // PDF copy of the same document.
    EXPECT_EQ(isdocFileName(QStringLiteral("Faktura"), QStringLiteral(" FAV0000123 ")),
              QStringLiteral("FakturaFAV0000123.ISDOC"));
    // The leading "sestavy" and the closing separator are dropped, backslashes become slashes and
    // the capital is lowered. The archive test relies on this form for its subfolders.
    EXPECT_EQ(folderBelowSestavy(QStringLiteral("sestavy\\Fakturace\\faktury tuzemské\\")),
              QStringLiteral("fakturace/faktury tuzemské"));
    // A path that climbs with ".." gives an empty result, not a shortened path.
    EXPECT_TRUE(folderBelowSestavy(QStringLiteral("sestavy\\..\\..\\etc")).isEmpty());
}

TEST(PrintoutTexts, KeyAndPatternOfTextyTisk) {
    // The key takes either kind of slash, lowers the case, puts "sestavy\" in front and the format
    // after a comma. The folder here is written with a capital and a forward slash to show both
    // conversions.
    const QString key =
        textyTiskKey(QStringLiteral("Fakturace/faktury tuzemské"), false, QStringLiteral("pdf"));
    EXPECT_EQ(key, QStringLiteral("sestavy\\fakturace\\faktury tuzemské,pdf"));
    // The flag appends the advance-invoice suffix to the folder name before the comma, after the
    // trailing backslash has been removed.
    EXPECT_EQ(
        textyTiskKey(QStringLiteral("fakturace\\faktury tuzemské\\"), true, QStringLiteral("html")),
        QStringLiteral("sestavy\\fakturace\\faktury tuzemské zálohy (proformafaktury),html"));
    // A pattern is trimmed, compared without regard to case, and may use * and ?. It may start in
    // the middle of the key, so "faktury*,pdf" matches without its parent folder, but it must
    // reach the end: the folder without ",pdf" is contained in the key and still does not match.
    const struct {
        const char* modul;
        bool matches;
    } cases[] = {
        {"fakturace\\faktury tuzemské,pdf", true},
        {"  FAKTURACE\\Faktury tuzemské,PDF ", true},
        {"faktury*,pdf", true},
        {"faktury tuzemsk?,pdf", true},
        {"fakturace\\faktury tuzemské,html", false},
        {"objednávky,pdf", false},
        {"fakturace\\faktury tuzemské", false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(textyTiskMatches(QString::fromUtf8(c.modul), key), c.matches) << c.modul;
    EXPECT_TRUE(
        defaultMailBody(QStringLiteral("pdf"))
            .endsWith(QStringLiteral("na stránkách www.zelvar.cz v sekci \"Stáhněte si\".")));
    EXPECT_EQ(defaultMailBody(QStringLiteral("html")), kHtmlMailBody);
}

// Two data sets keep the roles apart: work holds the printed invoice c_fa, while caller stands for
// the calling window, with the partner table and, when a test adds it, the table of mail texts.
class PrintoutTest : public ::testing::Test {
protected:
    void SetUp() override {
        zelvar::knih::appState().programDir = fakes.programDir();
        // The title inside this layout, "Faktura s logem", differs from its file name "Faktura - s
        // logem", so a test can tell which of the two a subject was made from.
        fakes.writeFile(
            QString::fromUtf8(kFolder) + QStringLiteral("Faktura - s logem.report.json"),
            layout("Faktura s logem"));
        fakes.writeFile(QString::fromUtf8(kFolder) + QStringLiteral("Faktura.report.json"),
                        layout("Faktura"));
        auto c = work.createCursor(TableDef(QStringLiteral("c_fa"), QString())
                                       .c(QStringLiteral("doklad"), 10)
                                       .c(QStringLiteral("druh"), 1));
        ASSERT_TRUE(c.ok());
        // appendRow returns an error that converts to true on failure, hence ASSERT_FALSE for a
        // successful append.
        ASSERT_FALSE(c.value()->appendRow({{QStringLiteral("doklad"), QStringLiteral("FAV0000123")},
                                           {QStringLiteral("druh"), QStringLiteral("F")}}));
        // The cursor stays in work. The table is already the current one through the member
        // current, so setting the pointer is enough for the output to find the row.
        table.cursor = c.value();
        auto a = caller.createCursor(TableDef(QStringLiteral("adresy"), QString())
                                         .c(QStringLiteral("ico"), 12)
                                         .c(QStringLiteral("adresa1"), 60)
                                         .c(QStringLiteral("mail"), 60)
                                         .c(QStringLiteral("pdfheslo"), 20));
        ASSERT_TRUE(a.ok());
        ASSERT_FALSE(
            a.value()->appendRow({{QStringLiteral("ico"), QStringLiteral("12345678")},
                                  {QStringLiteral("adresa1"), QStringLiteral("Odběratel a.s.")},
                                  {QStringLiteral("mail"), QStringLiteral("nakup@odberatel.cz")}}));
        adresy = a.value();
        // Takes the place of the mail window and answers that the mail was accepted. The file has
        // to be read inside the call, because mailReport deletes it afterwards. With several
        // attachments only the first path before ";" is read, and a file that cannot be opened
        // leaves attachment empty, so content of an earlier mail cannot pass for it.
        setMailDispatch([this](const zelvar::knih::mail::SendmailArgs& m) {
            sent.push_back(m);
            const QString file = m.p_attachpath.section(';', 0, 0);
            QFile f(file);
            attachment = f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
            if (onSend) onSend(file);
            return true;
        });
        // Each parameter answers with the default the caller asked for, so no stored setting
        // influences the results.
        setParameterReader([](const QString&, const QString&, const QString& def) { return def; });
    }
    // The callbacks are global and capture the fixture or locals of a test. Left installed, they
    // would refer to destroyed objects when a later test prints.
    void TearDown() override {
        setMailDispatch({});
        setParameterReader({});
        setIsdocWriter({});
        setPartnerPicker({});
    }
    // The arguments go by position: layout, folder, an empty third value, partner number and
    // document number. The partner number must equal the ico of the row in adresy for the
    // recipient to be found. The layout path is built from the same name, so only the two layouts
    // written in SetUp can be rendered.
    print::OutputRequest request(const QString& layoutName, const QString& tiskblok = {}) {
        print::OutputRequest r;
        r.args = print::normalizeArgs({layoutName, QStringLiteral("Fakturace/faktury tuzemské"),
                                       QString(), QStringLiteral("12345678"),
                                       QStringLiteral("FAV0000123")});
        r.layoutPath =
            fakes.path(QString::fromUtf8(kFolder) + layoutName + QStringLiteral(".report.json"));
        r.caller = &caller;
        r.tiskblok = tiskblok;
        // The answer is read when the output asks, so a test may change recordAnswer between two
        // calls.
        r.printRecord = [this](const QString& action) {
            records << action;
            return recordAnswer;
        };
        return r;
    }
    // The first call creates the table in caller and later calls only append, so one test can line
    // up several rows. A failing ASSERT leaves just this helper, not the test that called it.
    void textyTisk(const QString& modul, const QString& predmet, const QString& text) {
        if (!caller.isOpen(kTableTextyTisk)) {
            ASSERT_TRUE(caller
                            .createCursor(TableDef(kTableTextyTisk, QString())
                                              .c(QStringLiteral("modul"), 254)
                                              .c(QStringLiteral("predmet"), 254)
                                              .m(QStringLiteral("text")))
                            .ok());
        }
        ASSERT_FALSE(caller.cursor(kTableTextyTisk)
                         .appendRow({{QStringLiteral("modul"), Value(modul)},
                                     {QStringLiteral("predmet"), Value(predmet)},
                                     {QStringLiteral("text"), Value(text)}}));
    }

    // Declared first and so destroyed last, after the data sets and the report table.
    ScopedFakes fakes;
    DataSet work;
    DataSet caller;
    // Points into caller, which owns the cursor.
    zelvar::knih::Cursor* adresy = nullptr;
    print::ReportTable table;
    // Has to follow table, which it makes current: members are built in this order and destroyed
    // in reverse, so table outlives it.
    print::ScopedReportTable current{table};
    std::vector<zelvar::knih::mail::SendmailArgs> sent;
    QByteArray attachment;
    // Called with the path of the first attachment while the file still exists, the one moment
    // when an outside tool can look at it.
    std::function<void(const QString&)> onSend;
    QStringList records;
    bool recordAnswer = true;
};

TEST_F(PrintoutTest, MailOfTheInvoiceWithoutTextyTisk) {
    EXPECT_TRUE(mailReport(request(QStringLiteral("Faktura - s logem")), QStringLiteral("pdf")));
    ASSERT_EQ(sent.size(), 1u);
    const auto& m = sent[0];
    // Without a batch block the mail is opened for editing; the batch test below expects the
    // opposite.
    EXPECT_TRUE(m.p_edit);
    EXPECT_EQ(m.p_name, QStringList{QStringLiteral("Odběratel a.s.")});
    EXPECT_EQ(m.p_adress, QStringList{QStringLiteral("nakup@odberatel.cz")});
    // The layout's title is "Faktura s logem", so this value shows that the subject comes from the
    // file name cut at " - ".
    EXPECT_EQ(m.p_subject, QStringLiteral("Faktura"));
    EXPECT_EQ(m.p_attachname, QStringLiteral("Faktura FAV0000123"));
    EXPECT_EQ(m.p_text, defaultMailBody(QStringLiteral("pdf")));
    EXPECT_TRUE(m.p_attachpath.endsWith(QStringLiteral(".pdf")));
    EXPECT_TRUE(attachment.startsWith("%PDF"));
    EXPECT_TRUE(m.p_mode.isEmpty());
    // The print record is asked exactly once, with the action MAIL.
    EXPECT_EQ(records, QStringList{QStringLiteral("MAIL")});
    // The report file goes once handed over.
    EXPECT_FALSE(QFile::exists(m.p_attachpath));
    EXPECT_EQ(fakes.messages->noticeTexts(), QStringList{kTextGenerating});
}

TEST_F(PrintoutTest, TextyTiskRowGivesSubjectAndBodyWhenNotEmpty) {
    // This row does not match and stands first, so the test would fail if the lookup took the
    // first row without comparing patterns.
    textyTisk(QStringLiteral("objednávky,pdf"), QStringLiteral("Jiný"),
              QStringLiteral("Jiný text"));
    textyTisk(QStringLiteral(" fakturace\\faktury tuzemské,pdf "),
              QStringLiteral("Faktura za služby"), QStringLiteral("Dobrý den,\nzasíláme fakturu."));
    EXPECT_TRUE(mailReport(request(QStringLiteral("Faktura - s logem")), QStringLiteral("pdf")));
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0].p_subject, QStringLiteral("Faktura za služby"));
    EXPECT_EQ(sent[0].p_text, QStringLiteral("Dobrý den,\nzasíláme fakturu."));
    // An empty subject keeps the layout's; an HTML mail looks up ",html".
    caller.cursor(kTableTextyTisk).first();
    // Rewrites the "objednávky" row to match only the HTML key, leaving its text "Jiný text". The
    // second mail must then combine that text with the subject from the layout.
    ASSERT_FALSE(caller.cursor(kTableTextyTisk)
                     .set(QStringLiteral("modul"), Value(QStringLiteral("faktury*,html"))));
    ASSERT_FALSE(caller.cursor(kTableTextyTisk).set(QStringLiteral("predmet"), Value(QString())));
    EXPECT_TRUE(mailReport(request(QStringLiteral("Faktura")), QStringLiteral("html")));
    EXPECT_EQ(sent[1].p_subject, QStringLiteral("Faktura"));
    EXPECT_EQ(sent[1].p_text, QStringLiteral("Jiný text"));
    EXPECT_TRUE(sent[1].p_attachpath.endsWith(QStringLiteral(".html")));
}

TEST_F(PrintoutTest, PartnerWithPdfPasswordGetsAnEncryptedPdf) {
    adresy->first();
    ASSERT_FALSE(adresy->set(QStringLiteral("pdfheslo"), Value(QStringLiteral("tajne123"))));
    // Starting at -1 makes the checks for 0 fail when onSend was never called.
    int needs = -1, empty = -1, withPassword = -1;
    // qpdf has to run inside the callback, since the encrypted file is gone once mailReport
    // returns.
    onSend = [&](const QString& file) {
        needs = qpdfExit({QStringLiteral("--requires-password"), file});
        empty = qpdfExit({QStringLiteral("--password="), QStringLiteral("--check"), file});
        withPassword =
            qpdfExit({QStringLiteral("--password=tajne123"), QStringLiteral("--check"), file});
    };
    EXPECT_TRUE(mailReport(request(QStringLiteral("Faktura")), QStringLiteral("pdf")));
    EXPECT_EQ(needs, 0);  // 0: the file needs a password
    EXPECT_NE(empty, 0);  // neither user nor owner password is empty
    EXPECT_EQ(withPassword, 0);
}

TEST_F(PrintoutTest, RefusedPrintRecordOrBrokenLayoutSendsNothing) {
    // The refusal is tested with a good layout and the broken layout with a willing record, so
    // each failure has a single cause.
    recordAnswer = false;
    EXPECT_FALSE(mailReport(request(QStringLiteral("Faktura")), QStringLiteral("pdf")));
    EXPECT_TRUE(sent.empty());
    recordAnswer = true;
    fakes.writeFile(QString::fromUtf8(kFolder) + QStringLiteral("Faktura.report.json"), "{");
    EXPECT_FALSE(mailReport(request(QStringLiteral("Faktura")), QStringLiteral("pdf")));
    EXPECT_TRUE(sent.empty());
    // Counts the boxes of both attempts together: the two failures produce one message box, not
    // two.
    EXPECT_EQ(fakes.messages->boxes.size(), 1u);
}

TEST_F(PrintoutTest, BatchMailAndDataAttachment) {
    fakes.writeFile(QStringLiteral("tmp/FAV0000123.isdoc"), "<Invoice/>");
    // The block name CYKLUS_MAIL marks a mail sent as part of a batch, which is why p_edit is
    // expected to be false.
    print::OutputRequest r = request(QStringLiteral("Faktura"), QStringLiteral("CYKLUS_MAIL"));
    r.args.p_cestapriloha = fakes.path(QStringLiteral("tmp/FAV0000123.isdoc"));
    EXPECT_TRUE(mailReport(r, QStringLiteral("pdf")));
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_FALSE(sent[0].p_edit);
    // Names and paths are parallel lists joined by ";", the report first and the data file second,
    // with the document's name repeated for each.
    EXPECT_EQ(sent[0].p_attachname, QStringLiteral("Faktura FAV0000123;Faktura FAV0000123"));
    EXPECT_TRUE(sent[0].p_attachpath.endsWith(QStringLiteral(";") + r.args.p_cestapriloha));
    // The hint about the ISDOC file is added on a line of its own after the normal body.
    EXPECT_TRUE(sent[0].p_text.endsWith(QStringLiteral("\r\n") + kHintIsdoc));
    EXPECT_TRUE(QFile::exists(r.args.p_cestapriloha));  // the caller's to delete
}

TEST_F(PrintoutTest, ArchiveCopiesWhenTheFoldersExist) {
    QString isdocPath;
    setIsdocWriter([&isdocPath](const print::OutputRequest&, const QString& path) {
        isdocPath = path;
        return true;
    });
    // The archive folders do not exist yet, and their presence is the switch: the call must
    // neither write a file nor ask the ISDOC writer.
    archiveCopies(request(QStringLiteral("Faktura")));
    EXPECT_TRUE(QDir(fakes.programDir()).entryList(QDir::Files).isEmpty());
    EXPECT_TRUE(isdocPath.isEmpty());
    // Only the two top folders are made here. The subfolder of the PDF copy has to be created by
    // archiveCopies itself, from the lowered form of the request's folder.
    QDir(fakes.programDir()).mkpath(kArchivPdf);
    QDir(fakes.programDir()).mkpath(kArchivIsdoc);
    print::OutputRequest r = request(QStringLiteral("Faktura"));
    archiveCopies(r);
    const QString pdf = fakes.path(
        kArchivPdf + QStringLiteral("/fakturace/faktury tuzemské/Faktura_FAV0000123.pdf"));
    ASSERT_TRUE(QFile::exists(pdf));
    QFile f(pdf);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_TRUE(f.readAll().startsWith("%PDF"));
    // The writer is a stub that just notes its path, so this checks the place and name of the
    // ISDOC file but not its content.
    EXPECT_EQ(isdocPath,
              fakes.path(kArchivIsdoc +
                         QStringLiteral("/fakturace/faktury tuzemské/FakturaFAV0000123.ISDOC")));
    EXPECT_TRUE(fakes.messages->boxes.empty());
}

TEST_F(PrintoutTest, ExportFormats) {
    print::OutputRequest r = request(QStringLiteral("Faktura"));
    // The empty entry stands for a path without an extension, which is refused with the same
    // message as doc and xls.
    for (const char* refused : {"doc", "xls", ""}) {
        const QString path =
            fakes.path(QStringLiteral("export/Faktura FAV0000123") +
                       (*refused ? QStringLiteral(".") + QString::fromUtf8(refused) : QString()));
        EXPECT_FALSE(exportToFile(r, path)) << refused;
        EXPECT_EQ(fakes.messages->texts().last(), kTextWordNeeded);
    }
    // Refused exports must leave nothing behind, not even the target folder.
    EXPECT_FALSE(QDir(fakes.path(QStringLiteral("export"))).exists());
    QDir().mkpath(fakes.path(QStringLiteral("export")));
    // The dot inside the base name becomes an underscore while the one before the extension stays:
    // "Faktura v1.2.html" is stored as "Faktura v1_2.html".
    EXPECT_TRUE(exportToFile(r, fakes.path(QStringLiteral("export/Faktura v1.2.html"))));
    QFile html(fakes.path(QStringLiteral("export/Faktura v1_2.html")));
    ASSERT_TRUE(html.open(QIODevice::ReadOnly));
    EXPECT_TRUE(html.readAll().contains("FAV0000123"));
    EXPECT_TRUE(exportToFile(r, fakes.path(QStringLiteral("export/a.mht"))));
    QFile mht(fakes.path(QStringLiteral("export/a.mht")));
    ASSERT_TRUE(mht.open(QIODevice::ReadOnly));
    EXPECT_TRUE(mht.readAll().startsWith("MIME-Version: 1.0\r\nContent-Type: multipart/related"));
    // The extension of the last successful export, a.mht, is remembered in the workstation
    // settings.
    EXPECT_EQ(print::readWorkstationSettings().p_exportext, QStringLiteral("mht"));
}

// The print dialog reaches the output through its handler.
class RecordingHandler : public print::PrintOutputHandler {
public:
    QStringList calls;
    bool exportReport(const print::OutputRequest&) override {
        calls << QStringLiteral("export");
        return true;
    }
    // The block name follows a blank even when it is empty, so a mail outside a batch is recorded
    // as "mail pdf " with a trailing blank.
    void mail(const print::OutputRequest& r, const QString& format) override {
        calls << QStringLiteral("mail ") + format + QLatin1Char(' ') + r.tiskblok;
    }
    void archiveCopies(const print::OutputRequest& r) override {
        calls << QStringLiteral("archive ") + r.args.p_doklad + QLatin1Char(' ') +
                     QFileInfo(r.layoutPath).fileName();
    }
    bool offersSettings(const print::OutputRequest&) override { return false; }
    void settings(const print::OutputRequest&) override {}
};

// Offers one fixed printer, so the dialog does not depend on the printers of the machine.
class OnePrinter : public print::PrinterList {
public:
    QList<print::PrinterInfo> printers() const override {
        return {{QStringLiteral("PDF"), QString()}};
    }
    QString defaultPrinter() const override { return QStringLiteral("PDF"); }
};

// An empty ReportError means success, so the dialog goes on as after a real print although no page
// is produced.
class NullSink : public print::PrintSink {
public:
    zelvar::knih::report::ReportError print(const zelvar::knih::report::Document&, const QString&,
                                            const zelvar::knih::report::PageRange&, int) override {
        return {};
    }
};

TEST_F(PrintoutTest, PrintDialogCallsTheOutputs) {
    auto handler = std::make_shared<RecordingHandler>();
    print::setPrintOutputHandler(handler);
    print::setPrinterList(std::make_shared<OnePrinter>());
    print::setPrintSink(std::make_shared<NullSink>());
    print::setTiskParametrReader([](const QString&, const QString& d) { return d; });
    table.audit = [](const QString&) {};
    // Reports each document flag as not set and accepts each change without storing it.
    struct NoFlags : print::DocumentFlags {
        std::optional<bool> flag(const QString&, const QString&, const QString&) override {
            return false;
        }
        zelvar::knih::DbError setFlag(const QString&, const QString&, const QString&) override {
            return {};
        }
    } flags;
    table.flags = &flags;
    const zelvar::knih::WindowArgs args{QStringLiteral("Faktura"),
                                        QStringLiteral("Fakturace/faktury tuzemské"), QString(),
                                        QStringLiteral("12345678"), QStringLiteral("FAV0000123")};
    {
        print::Tisk w;
        // The window lives on the stack, so Qt must not delete it when it closes.
        w.setAttribute(Qt::WA_DeleteOnClose, false);
        ASSERT_TRUE(w.start({QStringLiteral("tisk"), args, zelvar::knih::openMode(args)}));
        EXPECT_FALSE(w.ostatni()->isHidden());
        // Printing and then entry 1 of the other outputs must give exactly two calls: the archive
        // copies first, then the PDF mail.
        w.print();
        w.ostatniAction(1);
    }
    EXPECT_EQ(handler->calls, (QStringList{QStringLiteral("archive FAV0000123 Faktura.report.json"),
                                           QStringLiteral("mail pdf ")}));
    // The silent documents of a batch e-mail.
    handler->calls.clear();
    // With the batch block set, start() alone has to send the mail: the test calls neither print()
    // nor ostatniAction(), and no archive copy is expected.
    zelvar::knih::appState().g_tiskblok = QStringLiteral("CYKLUS_MAIL");
    {
        print::Tisk w;
        w.setAttribute(Qt::WA_DeleteOnClose, false);
        ASSERT_TRUE(w.start({QStringLiteral("tisk"), args, zelvar::knih::openMode(args)}));
    }
    EXPECT_EQ(handler->calls, QStringList{QStringLiteral("mail pdf CYKLUS_MAIL")});
    // The block name and the handlers below are shared by the whole process, so they are put back
    // before another test runs.
    zelvar::knih::appState().g_tiskblok.clear();
    print::setPrintOutputHandler(nullptr);
    print::setPrinterList(nullptr);
    print::setPrintSink(nullptr);
    print::setTiskParametrReader({});
}

}  // namespace
}  // namespace zelvar::testing
