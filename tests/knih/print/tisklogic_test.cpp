// Rules of the print dialogs: arguments and folders, the layout list, the printer choice and
// the local-printer filter, the batch states and the print record of a document.
#include "knih/print/tisklogic.h"

#include <gtest/gtest.h>

#include <map>

#include "fakes.h"

namespace zelvar::testing {
namespace {

using namespace zelvar::knih::print;

// One band without objects is enough, as these tests look at names and folders and print nothing.
const QByteArray kLayout = R"({"bands": {"detail": {"height": 4, "objects": []}}})";

// Two steps are checked apart: normalizeArgs only rewrites the text, while resolveFolder looks on
// the disk and gives nothing when the folder cannot be used.
TEST(TiskArgsTest, FolderIsNormalisedAndFoundInAnyCase) {
    ScopedFakes fakes;
    appState().programDir = fakes.programDir();
    fakes.writeFile(QStringLiteral("sestavy/fakturace/faktury tuzemské/a.report.json"), kLayout);
    const TiskArgs a =
        normalizeArgs({QStringLiteral(""), QStringLiteral("Fakturace/faktury tuzemské"),
                       QStringLiteral("stitky")});
    // "Fakturace/faktury tuzemské" gets sestavy in front, small letters, backslashes and one at
    // the end.
    EXPECT_EQ(a.p_cesta, QStringLiteral("sestavy\\fakturace\\faktury tuzemské\\"));
    EXPECT_EQ(a.p_mode, QStringLiteral("STITKY"));
    EXPECT_TRUE(a.p_doklad.isEmpty());
    const QString expected =
        QDir(fakes.path(QStringLiteral("sestavy/fakturace/faktury tuzemské"))).absolutePath();
    // The last spelling already starts with sestavy, which must not be put in front a second time.
    for (const char* given : {"Fakturace/faktury tuzemské", "FAKTURACE\\FAKTURY TUZEMSKÉ",
                              "sestavy\\fakturace\\Faktury Tuzemské\\"})
        EXPECT_EQ(resolveFolder(QString::fromUtf8(given)), expected) << given;
    // Refused are a path that climbs out with "..", a folder that does not exist and a path with a
    // drive.
    for (const char* refused : {"fakturace/../../Data", "neexistuje", "c:/windows"})
        EXPECT_FALSE(resolveFolder(QString::fromUtf8(refused))) << refused;
}

// The shown name gets a capital first letter and small ones after it, so "zALOHA" becomes
// "Zaloha"; the list is then in the order of these names.
TEST(TiskArgsTest, LayoutsListedSortedWithFirstLetterUpper) {
    ScopedFakes fakes;
    fakes.writeFile(QStringLiteral("s/zALOHA.report.json"), kLayout);
    fakes.writeFile(QStringLiteral("s/faktura S RAZÍTKEM.report.json"), kLayout);
    fakes.writeFile(QStringLiteral("s/Adresy.label.json"), kLayout);
    const auto list = layoutList(fakes.path(QStringLiteral("s")), report::LayoutKind::Report);
    // Three files but two entries: the label layout is left out when reports are asked for.
    ASSERT_EQ(list.size(), 2);
    EXPECT_EQ(list[0].display, QStringLiteral("Faktura s razítkem"));
    EXPECT_EQ(list[1].display, QStringLiteral("Zaloha"));
    // The wanted layout is found in any case. An unknown one falls back to the first entry, and an
    // empty list gives -1, which must be checked before it is used as an index.
    EXPECT_EQ(chooseLayout(list, QStringLiteral("ZALOHA")), 1);
    EXPECT_EQ(chooseLayout(list, QStringLiteral("jiná")), 0);
    EXPECT_EQ(chooseLayout({}, QStringLiteral("jiná")), -1);
}

// One row for choosePrinter. The remembered position counts from 1, while expected is an index
// from 0, with -1 for no printer.
struct PrinterCase {
    const char* what;
    QStringList names;
    QString remembered, systemDefault;
    int position;
    bool remote;
    int expected;
};

// GoogleTest finds this by the argument type and uses it to show the case by its words when it
// fails.
void PrintTo(const PrinterCase& c, std::ostream* os) { *os << c.what; }

class ChoosePrinterTest : public ::testing::TestWithParam<PrinterCase> {};

TEST_P(ChoosePrinterTest, Order) {
    const PrinterCase& c = GetParam();
    EXPECT_EQ(choosePrinter(c.names, c.remembered, c.systemDefault, c.position, c.remote),
              c.expected)
        << c.what;
}

// Indexes 0, 1 and 2 in the cases below refer to this order.
const QStringList kThree{QStringLiteral("HP LaserJet"), QStringLiteral("Tiskárna účtárna"),
                         QStringLiteral("PDF")};

// Each row lets a later rule decide by making the earlier ones miss. "PDF" gives 2 although the
// default is entry 0; position 3 gives index 2, but position 4 is beyond three names and gives 0;
// "pdf" does not match "PDF". In the remote row, "Kyocera" before "relace" leads to index 1.
INSTANTIATE_TEST_SUITE_P(
    Cases, ChoosePrinterTest,
    ::testing::Values(PrinterCase{"remembered exact wins over default", kThree, "PDF",
                                  "HP LaserJet", 1, false, 2},
                      PrinterCase{"default trimmed, upper, no diacritics", kThree, "gone",
                                  "  tiskarna UCTARNA ", 1, false, 1},
                      PrinterCase{"remembered position when the list has it", kThree, "gone",
                                  "other", 3, false, 2},
                      PrinterCase{"first when the position is beyond the list", kThree, "gone", "",
                                  4, false, 0},
                      PrinterCase{"exact name is case sensitive", kThree, "pdf", "", 0, false, 0},
                      PrinterCase{"older session picks by the stem",
                                  {QStringLiteral("Laser (přesměrováno relací 7)"),
                                   QStringLiteral("Kyocera (relace 9)")},
                                  "Kyocera (relace 3)",
                                  "",
                                  0,
                                  true,
                                  1},
                      PrinterCase{"empty list", {}, "PDF", "PDF", 1, false, -1}));

// The session number comes from SessionID or, when that is missing, from the last part of TEMP.
// Names that carry this number are kept, and so are those with the client's name.
TEST(LocalPrintersTest, FilterKeepsThisSessionOrGivesBackAll) {
    ScopedFakes fakes;
    fakes.environment->vars.insert(QStringLiteral("SessionID"), QStringLiteral("5"));
    const QStringList names{QStringLiteral("Laser (přesměrováno relací 5)"),
                            QStringLiteral("Kyocera (relace 5)"),
                            QStringLiteral("Kancelář (relace 4)"), QStringLiteral("PC01 pdf")};
    // Passed by reference: the filter clears it when no printer fits, so the box in the dialog can
    // follow.
    bool ticked = true;
    // The client name is trimmed and compared without regard to case, so " pc01 " keeps "PC01
    // pdf". Only the printer of session 4 drops out.
    EXPECT_EQ(filterLocalPrinters(names, QStringLiteral(" pc01 "), ticked),
              (QStringList{names[0], names[1], names[3]}));
    EXPECT_TRUE(ticked);
    fakes.environment->vars.remove(QStringLiteral("SessionID"));
    // The ending backslash is ignored and the number read is 4, which leaves only "Kancelář
    // (relace 4)". The client name is empty now and keeps nothing.
    fakes.environment->vars.insert(QStringLiteral("TEMP"), QStringLiteral("C:\\Temp\\4\\"));
    EXPECT_EQ(filterLocalPrinters(names, {}, ticked), (QStringList{names[2]}));
    fakes.environment->vars.insert(QStringLiteral("TEMP"), QStringLiteral("C:\\Temp\\8"));
    // Session 8 has no printer, so the full list comes back instead of an empty one and the tick
    // is cleared.
    EXPECT_EQ(filterLocalPrinters(names, {}, ticked), names);
    EXPECT_FALSE(ticked);
    fakes.environment->vars.insert(QStringLiteral("SESSIONNAME"), QStringLiteral("RDP-Tcp#3"));
    // SESSIONNAME alone is not enough; the client name must be there too.
    EXPECT_FALSE(remoteSession());
    fakes.environment->vars.insert(QStringLiteral("CLIENTNAME"), QStringLiteral("NB7"));
    EXPECT_TRUE(remoteSession());
}

// START turns into CYKLUS and whatever follows is kept, so START_MAIL_ZAMESTNANCI becomes
// CYKLUS_MAIL_ZAMESTNANCI. A CYKLUS state leads to itself, so the batch does not end by going
// through these steps; something has to clear it.
TEST(BatchTest, StatesCaptionsAndNext) {
    struct Case {
        const char* state;
        BatchState kind;
        const char* next;
        const char* tisk;
    } cases[] = {{"", BatchState::None, "", "Tisk"},
                 {"START", BatchState::Start, "CYKLUS", "Tisk bloku"},
                 {"START_MAIL", BatchState::StartMail, "CYKLUS_MAIL", "Odeslat maily"},
                 {"START_MAIL_ZAMESTNANCI", BatchState::StartMail, "CYKLUS_MAIL_ZAMESTNANCI",
                  "Odeslat maily"},
                 {"CYKLUS", BatchState::Cyklus, "CYKLUS", "Tisk"},
                 {"CYKLUS_MAIL", BatchState::CyklusMail, "CYKLUS_MAIL", "Tisk"}};
    for (const Case& c : cases) {
        const QString s = QString::fromUtf8(c.state);
        EXPECT_EQ(batchState(s), c.kind) << c.state;
        EXPECT_EQ(nextBatchState(s), QString::fromUtf8(c.next)) << c.state;
        // Only the START states change the caption. In the CYKLUS states it is plain "Tisk" again.
        EXPECT_EQ(buttonCaptions(s).tisk, QString::fromUtf8(c.tisk)) << c.state;
    }
    const ButtonCaptions start = buttonCaptions(QStringLiteral("START"));
    EXPECT_EQ(start.zpet, QStringLiteral("Přerušit"));
    EXPECT_EQ(start.nahled, QStringLiteral("Náhled dokl."));
}

// Documents in memory; every flag write is recorded as (table, doklad, column).
class FakeFlags : public DocumentFlags {
public:
    // The key is the table with the document number and column joined into one string. A missing
    // key means an unknown document, which differs from a stored false.
    std::map<std::pair<QString, QString>, bool> rows;
    QStringList updates;
    std::optional<bool> flag(const QString& table, const QString& doklad,
                             const QString& column) override {
        auto it = rows.find({table, doklad + column});
        if (it == rows.end()) return std::nullopt;
        return it->second;
    }
    DbError setFlag(const QString& table, const QString& doklad, const QString& column) override {
        rows[{table, doklad + column}] = true;
        updates << table + QLatin1Char(' ') + doklad + QLatin1Char(' ') + column;
        return {};
    }
};

class PrintRecordTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The one known document, not yet printed; "akcetisk" is the column joined to its number.
        flags.rows[{QStringLiteral("fakvyst"), QStringLiteral("FV20240001akcetisk")}] = false;
        context.flags = &flags;
        context.audit = [this](const QString& a) { audits << a; };
    }
    // Passed through normalizeArgs, so zapisreport gets the folder in the same form as from the
    // dialog.
    TiskArgs invoice(const char* folder = "Fakturace/faktury tuzemské") {
        return normalizeArgs({QString(), QString::fromUtf8(folder), QString(),
                              QStringLiteral("12345678"), QStringLiteral("FV20240001")});
    }
    ScopedFakes fakes;
    FakeFlags flags;
    QStringList audits;
    PrintRecordContext context;
};

// True means that printing may go on. The record is made on the way: the flag, the audit entry and
// the mark g_selactivate.
TEST_F(PrintRecordTest, FirstPrintSetsFlagAuditAndRefresh) {
    EXPECT_TRUE(zapisreport(QStringLiteral("TISK"), invoice(), context));
    EXPECT_EQ(flags.updates, QStringList{QStringLiteral("fakvyst FV20240001 akcetisk")});
    EXPECT_EQ(audits, QStringList{QStringLiteral("TISK")});
    EXPECT_TRUE(appState().g_selactivate);
    EXPECT_TRUE(fakes.messages->boxes.empty());
}

TEST_F(PrintRecordTest, RepeatedPrintAsksWithNoPreselectedUnlessBatch) {
    context.upozorneniOpakovanyReport = true;
    // The flag is still false, so no question comes up even though it is turned on.
    ASSERT_TRUE(zapisreport(QStringLiteral("TISK"), invoice(), context));
    fakes.messages->answers = {Answer::No};
    // False stops the print, and the audit count stays at 1.
    EXPECT_FALSE(zapisreport(QStringLiteral("TISK"), invoice(), context));
    ASSERT_EQ(fakes.messages->boxes.size(), 1u);
    const MessageRequest& q = fakes.messages->boxes[0].request;
    EXPECT_EQ(q.text, QStringLiteral("Provést opakovaný tisk dokladu?"));
    EXPECT_EQ(q.title, QStringLiteral("Upozornění"));
    EXPECT_EQ(q.buttons, Buttons::YesNo);
    EXPECT_EQ(q.defaultButton, 2);
    EXPECT_EQ(audits.size(), 1);
    fakes.messages->answers = {Answer::Yes};
    // A confirmed repeat is audited again, but the flag is already set and is not written a second
    // time.
    EXPECT_TRUE(zapisreport(QStringLiteral("TISK"), invoice(), context));
    EXPECT_EQ(audits.size(), 2);
    // Within a batch the repeated print goes through without a question, so the boxes stay at the
    // two from above.
    appState().g_tiskblok = QStringLiteral("CYKLUS");
    EXPECT_TRUE(zapisreport(QStringLiteral("TISK"), invoice(), context));
    EXPECT_EQ(fakes.messages->boxes.size(), 2u);
    // Three prints went through and the flag was written once, by the first.
    EXPECT_EQ(flags.updates.size(), 1);
}

// Having nowhere to record a print is no reason to refuse it: zapisreport still returns true and
// leaves the flags, the audit and g_selactivate alone.
TEST_F(PrintRecordTest, OtherFoldersAndUnknownDocumentsRecordNothing) {
    // An empty table name means that the folder's documents have no print flag.
    struct Case {
        const char* folder;
        const char* table;
    } cases[] = {{"Fakturace/faktury zahraniční", "fakvyst"},
                 {"objednávky/vystavené objednávky", "objvyst"},
                 {"objednávky/nájemní smlouvy", "objprij"},
                 {"objednávky/servis", "objprij"},
                 {"Sklad/prodejky", "skldokla"},
                 {"pokladna/doklad RPDP", "pokladna"},
                 {"Interní doklady/doklad", ""}};
    for (const Case& c : cases)
        EXPECT_EQ(documentTable(QString::fromUtf8(c.folder)), QString::fromUtf8(c.table))
            << c.folder;
    EXPECT_TRUE(zapisreport(QStringLiteral("TISK"), invoice("Interní doklady/doklad"), context));
    // Here the folder does have a table, but the number is not in it, so the flag comes back as
    // nullopt.
    TiskArgs unknown = invoice();
    unknown.p_doklad = QStringLiteral("FV20249999");
    EXPECT_TRUE(zapisreport(QStringLiteral("TISK"), unknown, context));
    EXPECT_TRUE(flags.updates.isEmpty());
    EXPECT_TRUE(audits.isEmpty());
    EXPECT_FALSE(appState().g_selactivate);
}

}  // namespace
}  // namespace zelvar::testing
