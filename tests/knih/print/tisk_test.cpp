// The print dialogs offscreen over a work table of one invoice, with a fake printer list, a
// print sink that records each job and a preview that records what it was given.
#include "knih/print/ui/tisk.h"

#include <gtest/gtest.h>

#include <QCheckBox>
#include <QComboBox>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLabel>
#include <QLineEdit>
#include <QMenuBar>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>

#include "fakes.h"
#include "knih/data/dataset.h"
#include "knih/designer/ui/designerwindow.h"
#include "knih/print/ui/printwindows.h"
#include "knih/print/ui/sstisk.h"
#include "knih/ui/windowfactory.h"
#include "knih/ui/windowhooks.h"

namespace zelvar::testing {
namespace {

using namespace zelvar::knih::print;

// The lists are read on each call, so a test can change names between two dialogs; empty names
// stand for a computer without a printer.
class FakePrinters : public PrinterList {
public:
    QStringList names;
    // Need not be spelled as in names, which lets a test check how the dialog matches the two.
    QString systemDefault;
    QList<PrinterInfo> printers() const override {
        QList<PrinterInfo> out;
        for (const QString& n : names) out.append({n, QStringLiteral("LPT1:")});
        return out;
    }
    QString defaultPrinter() const override { return systemDefault; }
};

// One call of the sink, with the range and copies exactly as the dialog passed them.
struct Job {
    QString title, printer;
    int from, to, copies, pages;
};

class FakeSink : public PrintSink {
public:
    std::vector<Job> jobs;
    // An empty error means success, so the dialog goes on as after a real print.
    report::ReportError print(const report::Document& d, const QString& printer,
                              const report::PageRange& range, int copies) override {
        jobs.push_back({d.title, printer, range.from, range.to, copies, d.pageCount()});
        return {};
    }
};

// Knows one document and keeps one state for it, whatever table or column is asked for. Any other
// number gives nullopt, as for a document that is not in the file.
class FakeFlags : public DocumentFlags {
public:
    bool printed = false;
    // Counts the writes, because printed alone could not tell one write from several.
    int updates = 0;
    std::optional<bool> flag(const QString&, const QString& doklad, const QString&) override {
        if (doklad != QLatin1String("FV20240001")) return std::nullopt;
        return printed;
    }
    DbError setFlag(const QString&, const QString&, const QString&) override {
        printed = true;
        ++updates;
        return {};
    }
};

// The title is pasted into the JSON as it is, so it must hold no quote or backslash. The only
// object prints c_fa.doklad, which ties these layouts to the cursor c_fa made in SetUp.
QByteArray layoutNamed(const char* title) {
    return QByteArray(R"({"title": ")") + title +
           R"(", "bands": {"detail": {"height": 5, "objects": [{"type": "text", "name": "d",
              "x": 0, "y": 0, "width": 60, "height": 5, "expr": "c_fa.doklad"}]}}})";
}

// Ends with a slash so that a file name can be appended. The dialogs are given the same folder in
// other letter case.
const char* kFaktury = "sestavy/fakturace/faktury tuzemské/";

class PrintDialogTest : public ::testing::Test {
protected:
    // Everything a dialog asks for is put in place before one is opened: printers, sink, preview,
    // parameter reader, layouts and the work table. The hooks are global, so TearDown has to take
    // them back.
    void SetUp() override {
        appState().programDir = fakes.programDir();
        appState().zelvar.p_memstanice = QStringLiteral(".001");
        printers->names = {QStringLiteral("HP LaserJet"), QStringLiteral("Tiskárna účtárna"),
                           QStringLiteral("PDF")};
        // Differs from the list entry "Tiskárna účtárna" in case and diacritics, so the dialog
        // preselects that printer only if it compares the names without them.
        printers->systemDefault = QStringLiteral("TISKARNA UCTARNA");
        setPrinterList(printers);
        setPrintSink(sink);
        setPreviewHandler(
            [this](std::shared_ptr<const report::Document> d) { previews << d->title; });
        // Returns the member at the time of the call, so a test may change upozorneni after SetUp
        // and before it prints.
        setTiskParametrReader([this](const QString&, const QString&) { return upozorneni; });
        // The print choices outlive a dialog and are shared by the process; without this reset the
        // printer or layout chosen in one test could be preselected in the next.
        printProcess() = {};
        registerPrintWindows();
        // Written first and with a small letter, so the order and the capital letter seen in the
        // list come from the dialog and not from the files.
        fakes.writeFile(QString::fromUtf8(kFaktury) + QStringLiteral("zálohová.report.json"),
                        layoutNamed("Zálohová"));
        fakes.writeFile(QString::fromUtf8(kFaktury) + QStringLiteral("Faktura.report.json"),
                        layoutNamed("Faktura"));
        auto c = set.createCursor(
            TableDef(QStringLiteral("c_fa"), QString()).c(QStringLiteral("doklad"), 10));
        ASSERT_TRUE(c.ok());
        ASSERT_FALSE(
            c.value()->appendRow({{QStringLiteral("doklad"), QStringLiteral("FV20240001")}}));
        // The table only points to the cursor and the flags; both belong to the fixture and live
        // as long as the test's dialogs.
        table.cursor = c.value();
        table.flags = &flags;
        table.audit = [this](const QString& a) { audits << a; };
    }
    // The preview handler and the parameter reader hold this, so they must be gone before the
    // fixture is destroyed.
    void TearDown() override {
        setPrinterList(nullptr);
        setPrintSink(nullptr);
        setPreviewHandler({});
        setTiskParametrReader({});
        printProcess() = {};
    }
    // The arguments go by position: layout, folder, mode, then two more, the last of which is the
    // document number. An empty layout leaves the choice to the user, and an empty mode means
    // reports, not labels.
    static WindowArgs invoiceArgs() {
        return {QString(), QStringLiteral("Fakturace/faktury tuzemské"), QString(),
                QStringLiteral("12345678"), QStringLiteral("FV20240001")};
    }
    // A dialog started as the registry starts it, left open for the test to drive.
    std::unique_ptr<Tisk> openTisk(const WindowArgs& args = invoiceArgs()) {
        auto w = std::make_unique<Tisk>();
        // The unique_ptr owns the dialog. If closing it deleted it as well, the same object would
        // be deleted twice, and tests could not look at it after a click.
        w->setAttribute(Qt::WA_DeleteOnClose, false);
        EXPECT_TRUE(w->start({QStringLiteral("tisk"), args, openMode(args)}));
        return w;
    }

    ScopedFakes fakes;
    std::shared_ptr<FakePrinters> printers = std::make_shared<FakePrinters>();
    std::shared_ptr<FakeSink> sink = std::make_shared<FakeSink>();
    QStringList previews;
    // The parameter is text; "TRUE" turns on the question before a repeated print.
    QString upozorneni = QStringLiteral("FALSE");
    FakeFlags flags;
    QStringList audits;
    DataSet set;
    // Declared last and so destroyed first, before the flags and the set it refers to.
    ReportTable table;
};

// Each case opens the dialog through the factory, as the program does, and expects one message and
// no window. The cases differ in what is missing: the cursor, the printers, or a layout of the
// wanted kind in the folder.
TEST_F(PrintDialogTest, RefusesWithoutCursorPrinterOrLayouts) {
    // Makes the folder exist without a layout in it, so the refusal comes from the empty list and
    // not from a missing folder.
    fakes.writeFile(QStringLiteral("sestavy/prázdná/poznámka.txt"), "x");
    struct Case {
        const char* what;
        bool cursor;
        bool printers;
        const char* folder;
        const char* text;
        MessageIcon icon;
    } cases[] = {
        {"no cursor", false, true, "Fakturace/faktury tuzemské",
         "Není definován kurzor pro výstupní sestavu", MessageIcon::Information},
        {"no printer", true, false, "Fakturace/faktury tuzemské",
         "Nemáte nainstalovanou tiskárnu ve windows", MessageIcon::Exclamation},
        {"folder without layouts", true, true, "Prázdná", "Sestava nenalezena",
         MessageIcon::Exclamation},
        {"labels in a report folder", true, true, "Fakturace/faktury tuzemské",
         "Sestava nenalezena", MessageIcon::Exclamation},
    };
    for (const Case& c : cases) {
        // Each case expects exactly one box, so those of the case before must go.
        fakes.messages->boxes.clear();
        printers->names = c.printers ? QStringList{QStringLiteral("PDF")} : QStringList{};
        // The table is current only while this object lives. The optional leaves it out for the
        // case without a cursor and ends it with each pass of the loop.
        std::optional<ScopedReportTable> current;
        if (c.cursor) current.emplace(table);
        // The label mode hangs on the start of the description: rewording that text would turn the
        // case into a plain report, for which the folder does have layouts.
        const bool labels = QString::fromUtf8(c.what).startsWith(QLatin1String("labels"));
        const WindowResult r = WindowFactory::instance().open(
            QStringLiteral("tisk"), {QString(), QString::fromUtf8(c.folder),
                                     labels ? QStringLiteral("STITKY") : QString()});
        EXPECT_FALSE(r.opened) << c.what;
        ASSERT_EQ(fakes.messages->boxes.size(), 1u) << c.what;
        EXPECT_EQ(fakes.messages->boxes[0].request.text, QString::fromUtf8(c.text)) << c.what;
        // The title starts with a space here, unlike the one the simple dialogs use.
        EXPECT_EQ(fakes.messages->boxes[0].request.title, QStringLiteral(" Upozornění"));
        EXPECT_EQ(fakes.messages->boxes[0].request.icon, c.icon) << c.what;
    }
    EXPECT_TRUE(sink->jobs.empty());
}

// Covers what the user sees on opening, then a preview, then the two ways a fixed layout in the
// first argument can end: found, or not in the folder.
TEST_F(PrintDialogTest, OpensWithLayoutsPrinterAndCaptions) {
    ScopedReportTable current(table);
    auto w = openTisk();
    EXPECT_EQ(w->windowTitle(), QStringLiteral("Nastavení tisku"));
    ASSERT_EQ(w->sestavy()->count(), 2);
    EXPECT_EQ(w->sestavy()->itemText(0), QStringLiteral("Faktura"));
    EXPECT_EQ(w->sestavy()->itemText(1), QStringLiteral("Zálohová"));
    EXPECT_TRUE(w->sestavy()->isEnabled());
    EXPECT_EQ(w->tiskarny()->currentText(), QStringLiteral("Tiskárna účtárna"));
    EXPECT_EQ(w->zpet()->text(), QStringLiteral("&Zpět"));
    EXPECT_EQ(w->nahled()->text(), QStringLiteral("&Náhled"));
    EXPECT_EQ(w->tisk()->text(), QStringLiteral("&Tisk"));
    // The page fields open up only with the check box ticked.
    EXPECT_FALSE(w->od()->isEnabled());
    w->chbStranky()->setChecked(true);
    EXPECT_TRUE(w->od()->isEnabled());
    // The box for local printers belongs to remote sessions; this one is local.
    EXPECT_TRUE(w->lokalniTiskarny()->isHidden());
    // A preview renders the chosen layout, the first in the list, and hands it to the preview
    // handler; the sink stays empty.
    w->nahled()->click();
    EXPECT_EQ(previews, QStringList{QStringLiteral("Faktura")});
    EXPECT_TRUE(sink->jobs.empty());
    EXPECT_EQ(flags.updates, 0);  // a preview records nothing

    // A fixed layout is the only, read-only entry.
    auto fixed =
        openTisk({QStringLiteral("ZÁLOHOVÁ"), QStringLiteral("fakturace/faktury tuzemské")});
    // The name is found regardless of case and shown as the list spells it, not as the caller did.
    ASSERT_EQ(fixed->sestavy()->count(), 1);
    EXPECT_EQ(fixed->sestavy()->itemText(0), QStringLiteral("Zálohová"));
    EXPECT_FALSE(fixed->sestavy()->isEnabled());
    // A fixed layout missing in the folder: the folder's list, editable.
    auto missing =
        openTisk({QStringLiteral("Neexistuje"), QStringLiteral("fakturace/faktury tuzemské")});
    EXPECT_EQ(missing->sestavy()->count(), 2);
    EXPECT_TRUE(missing->sestavy()->isEnabled());
}

// The batch state steers the dialog: START shows it with batch captions, printing moves the state
// to CYKLUS, and in CYKLUS the next document prints with no window at all.
TEST_F(PrintDialogTest, BatchPrintsFollowingDocumentsWithTheFirstChoices) {
    ScopedReportTable current(table);
    // Set before the dialog opens, because the captions are expected as soon as it is there.
    appState().g_tiskblok = QStringLiteral("START");
    {
        auto w = openTisk();
        EXPECT_EQ(w->zpet()->text(), QStringLiteral("&Přerušit"));
        EXPECT_EQ(w->nahled()->text(), QStringLiteral("&Náhled dokl."));
        EXPECT_EQ(w->tisk()->text(), QStringLiteral("&Tisk bloku"));
        // Printer 2 is "PDF" and layout 1 is "Zálohová". Both differ from what is preselected, so
        // the second job can get them only from the choices made here.
        w->tiskarny()->setCurrentIndex(2);
        w->sestavy()->setCurrentIndex(1);
        w->kopie()->setValue(3);
        w->tisk()->click();
    }
    EXPECT_EQ(appState().g_tiskblok, QStringLiteral("CYKLUS"));
    ASSERT_EQ(sink->jobs.size(), 1u);
    // Changed to 1 on purpose: the second job must still print 3 copies.
    printProcess().kopie = 1;  // the next document takes the copies from the folder's settings
    const WindowResult r = WindowFactory::instance().open(QStringLiteral("tisk"), invoiceArgs());
    EXPECT_TRUE(r.opened);
    // The document was printed without showing a dialog, so opened is true while there is no
    // window. A caller must not take opened as a promise of a window.
    EXPECT_EQ(r.window, nullptr);
    ASSERT_EQ(sink->jobs.size(), 2u);
    for (const Job& j : sink->jobs) {
        EXPECT_EQ(j.printer, QStringLiteral("PDF"));
        EXPECT_EQ(j.title, QStringLiteral("Zálohová"));
        EXPECT_EQ(j.copies, 3);
    }
    EXPECT_EQ(appState().g_tiskblok, QStringLiteral("CYKLUS"));

    // Going back from the first dialog breaks the batch off: the state is emptied, so no later
    // document prints by itself, and the job count stays at 2.
    appState().g_tiskblok = QStringLiteral("START");
    openTisk()->zpet()->click();
    EXPECT_TRUE(appState().g_tiskblok.isEmpty());
    EXPECT_EQ(sink->jobs.size(), 2u);
}

// Prints the same invoice three times: the first sets the flag and writes the audit, the second
// asks and is refused, the third runs in a batch and does not ask.
TEST_F(PrintDialogTest, PrintRecordAndRepeatedPrintQuestion) {
    ScopedReportTable current(table);
    upozorneni = QStringLiteral("TRUE");
    // The question is turned on but the flag is still false, so this print goes through without a
    // box.
    openTisk()->tisk()->click();
    EXPECT_EQ(flags.updates, 1);
    EXPECT_EQ(audits, QStringList{QStringLiteral("TISK")});
    EXPECT_TRUE(fakes.messages->boxes.empty());
    ASSERT_EQ(sink->jobs.size(), 1u);

    // Must be queued before the click, since the question is answered during it. The flag set by
    // the first print is what raises it.
    fakes.messages->answers = {Answer::No};
    openTisk()->tisk()->click();
    ASSERT_EQ(fakes.messages->boxes.size(), 1u);
    EXPECT_EQ(fakes.messages->boxes[0].request.text,
              QStringLiteral("Provést opakovaný tisk dokladu?"));
    // Button 2 of Yes and No is No, so a bare Enter does not print the document again.
    EXPECT_EQ(fakes.messages->boxes[0].request.defaultButton, 2);
    EXPECT_EQ(sink->jobs.size(), 1u);  // No prints nothing
    EXPECT_EQ(audits.size(), 1);

    appState().g_tiskblok = QStringLiteral("START");
    openTisk()->tisk()->click();
    EXPECT_EQ(fakes.messages->boxes.size(), 1u);  // never asked in a batch
    // The refused print added no job, so the batch print is the second and not the third.
    EXPECT_EQ(sink->jobs.size(), 2u);
    appState().g_tiskblok.clear();
}

// Runs a report and then labels, because the same check box and number fields mean different
// things in the two modes.
TEST_F(PrintDialogTest, PageRangeAndLabelMode) {
    ScopedReportTable current(table);
    {
        auto w = openTisk();
        w->chbStranky()->setChecked(true);
        w->od()->setValue(2);
        w->doStrany()->setValue(3);
        w->tisk()->click();
        ASSERT_EQ(sink->jobs.size(), 1u);
        // The values of both fields reach the job unchanged.
        EXPECT_EQ(sink->jobs[0].from, 2);
        EXPECT_EQ(sink->jobs[0].to, 3);
    }
    fakes.writeFile(QStringLiteral("sestavy/katalog/štítky/Malé.label.json"),
                    R"({"label": {"columns": 3, "rows": 8, "width": 70, "height": 37},
                        "bands": {"detail": {"height": 37, "objects": []}}})");
    // The mode is given in small letters and still counts as STITKY.
    auto w = openTisk({QString(), QStringLiteral("Katalog/štítky"), QStringLiteral("stitky")});
    // For labels the box stands for the position on the sheet at which to start, as its tool tip
    // says. A last page makes no sense there, so the second field is hidden.
    EXPECT_EQ(w->chbStranky()->text(), QStringLiteral("Od pozice"));
    EXPECT_EQ(w->chbStranky()->toolTip(),
              QStringLiteral("Pořadové číslo (pozice) štítku na stránce"));
    EXPECT_TRUE(w->doStrany()->isHidden());
    EXPECT_EQ(w->lblSestavy()->text(),
              QStringLiteral("Formát tiskové sestavy  (počet položek: 1) "));
    w->kopie()->setValue(3);
    w->tisk()->click();
    ASSERT_EQ(sink->jobs.size(), 2u);
    // Passing 3 on to the printer as well would multiply the labels: 3 rows printed 3 times.
    EXPECT_EQ(sink->jobs[1].copies, 1);  // the copies are the label rows
    // The one update comes from the invoice printed at the start of this test.
    EXPECT_EQ(flags.updates, 1);         // labels write no print record
}

// Two connections of one remote user: session 4, where a printer is chosen, and session 9, where
// the same printer has a new name.
TEST_F(PrintDialogTest, RemoteSessionLocalPrintersAndNotices) {
    ScopedReportTable current(table);
    // A session counts as remote when SESSIONNAME and CLIENTNAME are both there; SessionID then
    // tells which printers belong to it.
    fakes.environment->vars.insert(QStringLiteral("SESSIONNAME"), QStringLiteral("RDP-Tcp#2"));
    fakes.environment->vars.insert(QStringLiteral("CLIENTNAME"), QStringLiteral("NB7"));
    fakes.environment->vars.insert(QStringLiteral("SessionID"), QStringLiteral("4"));
    // Two of the three names carry session 4, which gives 2 entries with the filter and 3 without
    // it.
    printers->names = {QStringLiteral("HP (přesměrováno relací 4)"),
                       QStringLiteral("Kyocera (relace 4)"), QStringLiteral("Sál (relace 9)")};
    // With no system default, the preselected printer has to come from the remembered choice or
    // from the list itself.
    printers->systemDefault.clear();
    {
        auto w = openTisk();
        EXPECT_FALSE(w->lokalniTiskarny()->isHidden());
        EXPECT_TRUE(w->lokalniTiskarny()->isChecked());
        EXPECT_EQ(w->tiskarny()->count(), 2);
        w->lokalniTiskarny()->setChecked(false);
        EXPECT_EQ(w->tiskarny()->count(), 3);
        // Ticked again so that index 1 is taken from the filtered list, where it is "Kyocera
        // (relace 4)".
        w->lokalniTiskarny()->setChecked(true);
        w->tiskarny()->setCurrentIndex(1);
        // Ticking the box raises the notice at once, without waiting for a print.
        w->korekceDiakritiky()->setChecked(true);
        ASSERT_EQ(fakes.messages->boxes.size(), 1u);
        EXPECT_TRUE(fakes.messages->boxes[0].request.text.startsWith(QStringLiteral(
            "Zapnuli jste tisk přes meziovladač, který zajistí korektní tisk diakritiky\r"
            "z programu ZELVAR na všech typech tiskáren.\r")));
        EXPECT_EQ(fakes.messages->boxes[0].request.title, QStringLiteral("Upozornění"));
        // Leaving by Zpět is enough to remember the printer and the diacritics box; nothing has
        // been printed.
        w->zpet()->click();
    }
    // A new connection: the remembered "Kyocera (relace 4)" is found by the part before "relace".
    fakes.environment->vars.insert(QStringLiteral("SessionID"), QStringLiteral("9"));
    // Both printers belong to the new session and "Kyocera" stands second, so simply taking the
    // first entry would give "Sál (relace 9)".
    printers->names = {QStringLiteral("Sál (relace 9)"), QStringLiteral("Kyocera (relace 9)")};
    auto w = openTisk();
    EXPECT_EQ(w->tiskarny()->currentText(), QStringLiteral("Kyocera (relace 9)"));
    EXPECT_TRUE(w->korekceDiakritiky()->isChecked());  // kept from the last closing
}

// The layout is valid JSON but its expression names an unknown value, so the dialog opens normally
// and the error shows only when the report is built for printing.
TEST_F(PrintDialogTest, BrokenLayoutIsReportedAndTheDialogStays) {
    ScopedReportTable current(table);
    fakes.writeFile(QStringLiteral("sestavy/pokladna/doklad/Chybný.report.json"),
                    R"({"bands": {"detail": {"height": 5, "objects": [{"type": "text",
                        "name": "x", "x": 0, "y": 0, "width": 9, "height": 5,
                        "expr": "neznama_hodnota"}]}}})");
    auto w = openTisk({QString(), QStringLiteral("pokladna/doklad")});
    w->tisk()->click();
    ASSERT_EQ(fakes.messages->boxes.size(), 1u);
    // Only the end of the message is compared, since the part before it may vary with the error.
    EXPECT_TRUE(fakes.messages->boxes[0].request.text.endsWith(
        QStringLiteral("\nZvolený formát tiskové sestavy je poškozen.\nPokuste se zvolit z "
                       "nabídky jiný formát tiskové sestavy.")));
    EXPECT_TRUE(sink->jobs.empty());
    // The dialog must stay open so that the user can pick another layout.
    EXPECT_FALSE(w->released());
}

// The simple dialog takes a layout name and no folder, and offers all pages or a range. The flag
// in its constructor chooses between the report form (false) and the label form (true).
TEST_F(PrintDialogTest, SimpleDialogs) {
    ScopedReportTable current(table);
    // Lies directly in sestavy, where the simple dialog looks for the name it is given.
    fakes.writeFile(QStringLiteral("sestavy/grafyuzivdefi.report.json"), layoutNamed("Grafy"));
    Sstisk w(false);
    // The dialog is a local variable; deleting it on close would free memory that was never
    // allocated with new.
    w.setAttribute(Qt::WA_DeleteOnClose, false);
    ASSERT_TRUE(w.start({QStringLiteral("sstisk"), {QStringLiteral("grafyuzivdefi")}}));
    EXPECT_EQ(w.windowTitle(), QStringLiteral("Nastavení tisku"));
    EXPECT_TRUE(w.vse()->isChecked());
    EXPECT_FALSE(w.od()->isEnabled());
    // Copies stay within 1 and 9999: a step beyond either end leaves the value as it is.
    w.kopie()->stepDown();
    EXPECT_EQ(w.kopie()->value(), 1);
    w.kopie()->setValue(9999);
    w.kopie()->stepUp();
    EXPECT_EQ(w.kopie()->value(), 9999);
    w.kopie()->setValue(2);
    w.stranky()->setChecked(true);
    EXPECT_TRUE(w.od()->isEnabled());
    w.od()->setValue(2);
    w.doStrany()->setValue(3);
    // Switching back to all pages must win over the 2 and 3 still left in the fields, so the job
    // gets 1 to 9999.
    w.vse()->setChecked(true);
    w.tisk()->click();
    ASSERT_EQ(sink->jobs.size(), 1u);
    EXPECT_EQ(sink->jobs[0].title, QStringLiteral("Grafy"));
    // The simple dialog passes on the system default as it is spelled, without looking for the
    // matching list entry as the larger dialog does.
    EXPECT_EQ(sink->jobs[0].printer, QStringLiteral("TISKARNA UCTARNA"));
    EXPECT_EQ(sink->jobs[0].from, 1);
    EXPECT_EQ(sink->jobs[0].to, 9999);
    EXPECT_EQ(sink->jobs[0].copies, 2);

    // Only the printers are taken away; the layout still exists, so the refusal is about the
    // printer alone.
    printers->names.clear();
    const WindowResult refused =
        WindowFactory::instance().open(QStringLiteral("sstisk"), {QStringLiteral("grafyuzivdefi")});
    EXPECT_FALSE(refused.opened);
    ASSERT_EQ(fakes.messages->boxes.size(), 1u);
    EXPECT_EQ(fakes.messages->boxes[0].request.text,
              QStringLiteral("Nemáte nainstalovanou tiskárnu ve windows"));
    EXPECT_EQ(fakes.messages->boxes[0].request.title, QStringLiteral("Upozornění"));
    // The label form starts although the printer list is still empty at this point.
    Sstisk label(true);
    label.setAttribute(Qt::WA_DeleteOnClose, false);
    EXPECT_TRUE(label.start({QStringLiteral("sslabel"), {QStringLiteral("adresy")}}));
}

// --- The layout designer from the dialog ---------------------------------------------------

QJsonObject layoutJson(const QString& path) {
    // Reads the file back from disk, so the tests check what was really saved. If it cannot be
    // opened, the result is an empty object and the comparisons that follow fail too.
    QFile f(path);
    EXPECT_TRUE(f.open(QIODevice::ReadOnly)) << path.toStdString();
    return QJsonDocument::fromJson(f.readAll()).object();
}

// Follows a layout through the designer: edit, save, save under a new name. After it closes, the
// folder's report layouts get the A4 page and the dialog keeps only the button that was used.
TEST_F(PrintDialogTest, ModifikaceEditsSavesAsAndNormalisesTheFolder) {
    // The layouts were written just now: their file date is the clock's today.
    fakes.clock->current = QDateTime::currentDateTime();
    ScopedReportTable current(table);
    auto w = openTisk();
    ASSERT_EQ(w->sestavy()->itemText(0), "Faktura");
    // isVisibleTo tells whether the button would show together with the dialog, so it works
    // whether or not the dialog itself is on screen.
    EXPECT_TRUE(w->modifikace()->isVisibleTo(w.get()));
    EXPECT_TRUE(w->xmodifikace()->isVisibleTo(w.get()));
    bool ran = false;
    // The runner takes the place of the designer's own loop and is called during the click. A
    // failed ASSERT inside leaves only this function, and without ran a designer that never opened
    // would pass unnoticed.
    setDesignerRunner([&](designer::DesignerWindow& d) {
        ran = true;
        EXPECT_EQ(d.document().name(), "Faktura");
        EXPECT_EQ(d.document().kind(), report::LayoutKind::Report);
        // The screen menu is there and the main window may not close while the designer is.
        ASSERT_TRUE(d.screenMenu());
        EXPECT_EQ(d.screenMenu()->actions().size(), 3);
        EXPECT_FALSE(mainWindowClosable());
        d.selectObject(0, 0);
        d.objectEdit("text")->setText("Faktura č.");
        // setText does not emit editingFinished, as typing and leaving the field would. The edit
        // is taken over on that signal, so it is sent by hand.
        Q_EMIT d.objectEdit("text")->editingFinished();
        d.objectEdit("expr")->setText("");
        Q_EMIT d.objectEdit("expr")->editingFinished();
        EXPECT_TRUE(d.save());
        // A name may not lead to another folder, with either kind of slash. Each refusal shows a
        // message and leaves the document under its old name.
        for (const char* bad : {"../Faktura", "jinam/Faktura", "a\\b"}) {
            EXPECT_FALSE(d.saveAs(QString::fromUtf8(bad))) << bad;
            EXPECT_EQ(d.document().name(), "Faktura");
        }
        // Comes after save(), so "Faktura" already holds the edit and the new name adds a second
        // file beside it.
        EXPECT_TRUE(d.saveAs("Nová faktura"));
    });
    w->modifikace()->click();
    // The runner refers to local variables of this test and must not outlive them.
    setDesignerRunner({});
    ASSERT_TRUE(ran);
    EXPECT_TRUE(mainWindowClosable());
    EXPECT_EQ(fakes.messages->boxes.size(), 3u);  // the three refused names
    EXPECT_TRUE(w->modifikace()->isVisibleTo(w.get()));
    EXPECT_FALSE(w->xmodifikace()->isVisibleTo(w.get()));
    // The list of this dialog stays as it was.
    EXPECT_EQ(w->sestavy()->count(), 2);

    const QString folder = fakes.path(QString::fromUtf8(kFaktury));
    // Read only after the click has returned, when both the save and the page change of the folder
    // are done.
    const QJsonObject saved = layoutJson(folder + "Faktura.report.json");
    const QJsonObject object =
        saved["bands"].toObject()["detail"].toObject()["objects"].toArray().at(0).toObject();
    EXPECT_EQ(object["text"].toString(), "Faktura č.");
    // Every report layout of the folder changed today prints on A4 of any printer.
    for (const char* name : {"Faktura", "Nová faktura", "zálohová"})
        EXPECT_EQ(layoutJson(folder + QString::fromUtf8(name) + ".report.json")["page"]
                      .toObject()["size"]
                      .toString(),
                  "A4")
            << name;

    // The next dialog lists the new layout.
    auto next = openTisk();
    // "Nová faktura" sorts between the two old layouts, which shows that the list is sorted anew
    // and not just extended.
    QStringList listed;
    for (int i = 0; i < next->sestavy()->count(); ++i) listed << next->sestavy()->itemText(i);
    EXPECT_EQ(listed, (QStringList{"Faktura", "Nová faktura", "Zálohová"}));
}

// The counterpart of the test above: this button removes the page format instead of setting A4,
// and it does so for the reports of the folder even when a label was edited.
TEST_F(PrintDialogTest, XModifikaceOnALabelLayoutClearsThePageFormatOfReportsOnly) {
    fakes.clock->current = QDateTime::currentDateTime();
    const QString folder = QStringLiteral("sestavy/katalog/štítky/");
    fakes.writeFile(folder + "Adresní.label.json",
                    R"({"label": {"columns": 3, "rows": 8}, "bands": {"detail": {"height": 30}}})");
    // A report beside the label, with a page format to lose. The label mode does not list it, but
    // the change of the folder still reaches it.
    fakes.writeFile(folder + "Přehled.report.json",
                    R"({"page": {"size": "A4", "orientation": "landscape"},
                        "bands": {"detail": {"height": 5}}})");
    ScopedReportTable current(table);
    auto w = openTisk({QString(), QStringLiteral("Katalog/Štítky"), QStringLiteral("STITKY")});
    bool ran = false;
    setDesignerRunner([&](designer::DesignerWindow& d) {
        ran = true;
        EXPECT_EQ(d.document().kind(), report::LayoutKind::Label);
        // The field is found by its object name, so renaming it in the designer breaks this test.
        auto* rows = d.findChild<QLineEdit*>("page:rows");
        ASSERT_TRUE(rows);
        rows->setText("7");
        Q_EMIT rows->editingFinished();
        EXPECT_TRUE(d.save());
    });
    w->xmodifikace()->click();
    setDesignerRunner({});
    ASSERT_TRUE(ran);
    EXPECT_FALSE(w->modifikace()->isVisibleTo(w.get()));
    const QJsonObject label = layoutJson(fakes.path(folder + "Adresní.label.json"));
    // Down from 8 to 7, so the edit in the designer reached the file.
    EXPECT_EQ(label["label"].toObject()["rows"].toInt(), 7);
    EXPECT_FALSE(label.contains("page"));
    // The whole page entry goes, the landscape orientation along with the size.
    EXPECT_FALSE(layoutJson(fakes.path(folder + "Přehled.report.json")).contains("page"));
}

}  // namespace
}  // namespace zelvar::testing
