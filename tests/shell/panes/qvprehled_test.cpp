// The company overview over minimal tables with the columns the overview reads: the rows of an
// empty company, outstanding amounts at today, bank books, revenues and costs, tasks, the tax
// calendar, escaping of the data's texts, the XML form and where the page goes.
#include "shell/panes/qvprehled.h"

#include <gtest/gtest.h>

#include <QFile>

#include "fakes.h"
#include "knih/core/cp1250.h"
#include "knih/data/dataset.h"
#include "knih/data/schemaupdate.h"
#include "overviewfixture.h"
#include "shell/panes/helppane.h"

namespace zelvar::shell::panes {
namespace {

using knih::appState;
using knih::Date;
using knih::Decimal;
using knih::TableDef;
using testing::ScopedFakes;

// Fixture with a newly created company 3. Tests add rows with add(), adjust hidden, bankLimit or
// identity, call run() and pick rows from the page with rowOf().
class OverviewTest : public ::testing::Test {
protected:
    // The tables are declared before the system and company are created, and gs_firma matches the
    // number given to createCompany. Both create calls return something that is true on failure,
    // hence ASSERT_FALSE.
    void SetUp() override {
        declareFixtureTables();
        appState().g_localappdatapath = fakes.path(QStringLiteral("local"));
        appState().gs_firma = QStringLiteral("3");
        // P makes the revenue and cost rows come from ucdenik; with J they come from pendenik.
        appState().g_typuc = QStringLiteral("P");
        ASSERT_FALSE(knih::createSystem());
        ASSERT_FALSE(knih::createCompany(QStringLiteral("3")));
        QFile t(QStringLiteral(ZELVAR_PANES_TEMPLATE));
        ASSERT_TRUE(t.open(QIODevice::ReadOnly));
        fakes.writeFile(QStringLiteral("Data/InitOst/přehled.htm"), t.readAll());
        // The callbacks read the fixture's members when they are called, so a test can change
        // hidden, bankLimit or identity between two runs.
        sources.canSee = [this](const QString& agenda) { return !hidden.contains(agenda); };
        // An empty optional means no limit; only the bank books can be limited here.
        sources.bookLimit = [this](const QString& agenda) -> std::optional<Decimal> {
            if (agenda == QLatin1String("banka")) return bankLimit;
            return std::nullopt;
        };
        sources.identity = [this] { return identity; };
        sources.puparametr = [](const QString&, const QString& d) { return d; };
    }
    // Works in a data set of its own and commits before returning, so the separate set that run()
    // opens sees the row. A failed assertion leaves only this helper and the test goes on.
    void add(const QString& table, const QList<std::pair<QString, knih::Value>>& values) {
        knih::DataSet set;
        auto c = set.use(table);
        ASSERT_TRUE(c.ok()) << c.error().message.toStdString();
        ASSERT_FALSE((*c)->appendRow(values));
        ASSERT_TRUE((*c)->commit().ok());
    }
    // Each call builds a new data set and a new Qvprehled, so rows added since the last call are
    // seen. The default nomessage stands for an automatic run, which holds messages back and may
    // change the returned mode.
    OverviewResult run(OverviewMode mode = OverviewMode::Prehled, bool nomessage = true,
                       const QString& infoplocha = kModeNapoveda) {
        knih::DataSet set;
        Qvprehled q(set, sources);
        OverviewRequest r;
        r.mode = mode;
        r.nomessage = nomessage;
        r.station = QStringLiteral("PC01");
        r.p_infoplocha = infoplocha;
        return q.run(r);
    }
    // The text of the overview row with that title.
    static QString rowOf(const QString& page, const QString& title) {
        // A row opens with its title in bold and one space, and its text runs to the end of the
        // paragraph. The space is part of the search, so the returned text starts right at the
        // first word or amount.
        const QString start = QStringLiteral("<b>") + title + QStringLiteral("</b> ");
        const int at = page.indexOf(start);
        // A marker instead of an empty string, so an absent row can't be taken for one without
        // text.
        if (at < 0) return QStringLiteral("(chybí)");
        const int from = at + start.size();
        return page.mid(from, page.indexOf(QStringLiteral("</p>"), from) - from);
    }
    // The fake clock stands at Monday 15 January 2024, 10:00, as the calendar and XML tests show;
    // rows dated up to 14 days back stay in the same month and year.
    QDate today() const { return fakes.clock->current.date(); }

    ScopedFakes fakes;
    OverviewSources sources;
    QStringList hidden;
    std::optional<Decimal> bankLimit;
    CompanyIdentity identity;
};

const QString kZeroes =
    QStringLiteral("k dnešnímu dni <b>0,00 Kč</b>, z toho po splatnosti <b>0,00 Kč</b>");

// Shows which rows survive without data: receivables, payables, bank and cash stay with zeroes,
// while rows such as invoices or orders vanish. With no tax dates the page asks for the calendar
// to be updated, and with no identity the company line falls back to the number in gs_firma.
TEST_F(OverviewTest, CompanyWithoutDocuments) {
    const OverviewResult r = run();
    ASSERT_TRUE(r.written);
    EXPECT_EQ(rowOf(r.html, QStringLiteral("Pohledávky")), kZeroes);
    EXPECT_EQ(rowOf(r.html, QStringLiteral("Závazky")), kZeroes);
    EXPECT_EQ(rowOf(r.html, QStringLiteral("Stav bankovních účtů")),
              QStringLiteral("<b>0,00 Kč</b>"));
    EXPECT_EQ(rowOf(r.html, QStringLiteral("Stav hotovosti")), QStringLiteral("<b>0,00 Kč</b>"));
    for (const char* absent : {"Faktury", "Zálohové faktury", "Výnosy", "Náklady", "Objednávky",
                               "Zakázky", "Neuhrazené zálohy"})
        EXPECT_EQ(rowOf(r.html, QString::fromUtf8(absent)), QStringLiteral("(chybí)")) << absent;
    EXPECT_TRUE(r.html.contains(QStringLiteral("Nejsou žádné úkoly")));
    EXPECT_TRUE(r.html.contains(QStringLiteral("<b>Aktualizujte daňový kalendář</b>")));
    EXPECT_TRUE(r.html.contains(QStringLiteral("<b>Firma 3</b>")));
    EXPECT_EQ(fakes.messages->noticeTexts(), QStringList{kTextGenerating});
    EXPECT_EQ(fakes.messages->clears, 1);
}

// uhrazeno equals celkem on both invoices, so the date of the payment row decides. FV1's 1000 is
// paid only tomorrow and was due yesterday, so it is both outstanding and overdue.
TEST_F(OverviewTest, PaymentDatedTomorrowIsStillOutstanding) {
    add(QStringLiteral("fakvyst"), {{"doklad", QStringLiteral("FV1")},
                                    {"druh", QStringLiteral("F")},
                                    {"dat_vyst", Date(today().addDays(-10))},
                                    {"dat_splat", Date(today().addDays(-1))},
                                    {"celkem", Decimal(1000)},
                                    {"uhrazeno", Decimal(1000)}});
    add(QStringLiteral("fakvuhra"), {{"symbol", QStringLiteral("FV1")},
                                     {"cena", Decimal(1000)},
                                     {"dat_uhrady", Date(today().addDays(1))}});
    // Paid yesterday: nothing outstanding.
    add(QStringLiteral("fakvyst"), {{"doklad", QStringLiteral("FV2")},
                                    {"dat_vyst", Date(today())},
                                    {"dat_splat", Date(today().addDays(10))},
                                    {"celkem", Decimal(250)},
                                    {"uhrazeno", Decimal(250)}});
    add(QStringLiteral("fakvuhra"), {{"symbol", QStringLiteral("FV2")},
                                     {"cena", Decimal(250)},
                                     {"dat_uhrady", Date(today().addDays(-1))}});
    const OverviewResult r = run();
    EXPECT_EQ(rowOf(r.html, QStringLiteral("Pohledávky")),
              QStringLiteral(
                  "k dnešnímu dni <b>1 000,00 Kč</b>, z toho po splatnosti <b>1 000,00 Kč</b>"));
    // Invoiced amounts go by dat_vyst and ignore payment: only FV2 is issued today (250), while
    // January and the year also hold FV1 from 5 January, 1000 + 250 = 1250. FV2 has no druh set
    // and is counted all the same.
    EXPECT_EQ(rowOf(r.html, QStringLiteral("Faktury")),
              QStringLiteral(
                  "dnes <b>250,00 Kč</b>, za leden <b>1 250,00 Kč</b>, letos <b>1 250,00 Kč</b>"));
}

// A book's balance is its opening amount plus its movements: Hlavní 800 + 200 = 1000. The EUR book
// has two sums, 500 in crowns from celkem and 10 + 20 = 30 in its currency from pocatstavz and
// menacelkem; only the crown amounts enter the total of 1500.
TEST_F(OverviewTest, BankBooks) {
    add(QStringLiteral("sezbank"),
        {{"cislo", Decimal(1)}, {"nazev", QStringLiteral("Hlavní")}, {"pocatstav", Decimal(800)}});
    add(QStringLiteral("sezbank"), {{"cislo", Decimal(2)},
                                    {"nazev", QStringLiteral("Eurový")},
                                    {"mena", QStringLiteral("EUR")},
                                    {"pocatstavz", Decimal(10)}});
    add(QStringLiteral("banka"), {{"banka", Decimal(1)}, {"celkem", Decimal(200)}});
    add(QStringLiteral("banka"),
        {{"banka", Decimal(2)}, {"celkem", Decimal(500)}, {"menacelkem", Decimal(20)}});
    OverviewResult r = run();
    EXPECT_EQ(
        rowOf(r.html, QStringLiteral("Stav bankovních účtů")),
        QStringLiteral("<b>1 500,00 Kč</b> (Hlavní <b>1 000,00 Kč</b>, Eurový <b>500,00 Kč</b> "
                       "/<b>30,00 EUR</b>)"));
    // Limited to book 1: that book alone, the total only; the cash books are all seen.
    add(QStringLiteral("sezpokl"), {{"cislo", Decimal(1)}, {"nazev", QStringLiteral("A")}});
    add(QStringLiteral("sezpokl"), {{"cislo", Decimal(2)}, {"nazev", QStringLiteral("B")}});
    add(QStringLiteral("pokladna"),
        {{"pokladna", Decimal(1)}, {"druh", QStringLiteral("P")}, {"celkem", Decimal(300)}});
    // Cash movements carry their direction in druh: P adds and V subtracts, so book B holds 100 -
    // 40 = 60 and both books together 360.
    add(QStringLiteral("pokladna"),
        {{"pokladna", Decimal(2)}, {"druh", QStringLiteral("P")}, {"celkem", Decimal(100)}});
    add(QStringLiteral("pokladna"),
        {{"pokladna", Decimal(2)}, {"druh", QStringLiteral("V")}, {"celkem", Decimal(40)}});
    bankLimit = Decimal(1);
    r = run();
    EXPECT_EQ(rowOf(r.html, QStringLiteral("Stav bankovních účtů")),
              QStringLiteral("<b>1 000,00 Kč</b>"));
    EXPECT_EQ(rowOf(r.html, QStringLiteral("Stav hotovosti")),
              QStringLiteral("<b>360,00 Kč</b> (A <b>300,00 Kč</b>, B <b>60,00 Kč</b>)"));
    // Without the right to the bank agenda there is no bank row.
    hidden << QStringLiteral("banka");
    // bankLimit is still 1 at this point; the missing right removes the row even so.
    r = run();
    EXPECT_EQ(rowOf(r.html, QStringLiteral("Stav bankovních účtů")), QStringLiteral("(chybí)"));
}

TEST_F(OverviewTest, RevenuesAndCostsByPeriod) {
    // A revenue this month (not today), a cost today; the revenue account on the debit side
    // reduces revenues.
    add(QStringLiteral("ucdenik"), {{"mucet", QStringLiteral("311000")},
                                    {"ducet", QStringLiteral("602000")},
                                    {"cena", Decimal(1000)},
                                    {"dat_zapisu", Date(today().addDays(-5))}});
    add(QStringLiteral("ucdenik"), {{"mucet", QStringLiteral("602000")},
                                    {"ducet", QStringLiteral("311000")},
                                    {"cena", Decimal(100)},
                                    {"dat_zapisu", Date(today().addDays(-5))}});
    add(QStringLiteral("ucdenik"), {{"mucet", QStringLiteral("501000")},
                                    {"ducet", QStringLiteral("321000")},
                                    {"cena", Decimal(300)},
                                    {"dat_zapisu", Date(today())}});
    const OverviewResult r = run();
    // 1000 - 100 = 900. No revenue was booked today, so the part for today is left out rather than
    // shown as zero.
    EXPECT_EQ(rowOf(r.html, QStringLiteral("Výnosy")),
              QStringLiteral("za leden <b>900,00 Kč</b>, letos <b>900,00 Kč</b>"));
    EXPECT_EQ(
        rowOf(r.html, QStringLiteral("Náklady")),
        QStringLiteral("dnes <b>300,00 Kč</b>, za leden <b>300,00 Kč</b>, letos <b>300,00 Kč</b>"));
    // Revenues minus costs for each period: today 0 - 300 = -300, for January and the year 900 -
    // 300 = 600. Today appears here though the revenue row has no such part.
    EXPECT_EQ(rowOf(r.html, QStringLiteral("Rozdíl")),
              QStringLiteral(
                  "dnes <b>-300,00 Kč</b>, za leden <b>600,00 Kč</b>, letos <b>600,00 Kč</b>"));
    EXPECT_TRUE(r.html.contains(QStringLiteral("<br>\n<p class=\"prehled\"><b>Výnosy</b>")));
    EXPECT_FALSE(r.html.contains(QStringLiteral("<br>\n<p class=\"prehled\"><b>Náklady</b>")));
}

// When revenues are missing, the costs row becomes the first of the group and takes over the empty
// line, so the group is still set off from the rows above.
TEST_F(OverviewTest, CostsWithoutRevenuesHaveOneEmptyLine) {
    add(QStringLiteral("ucdenik"), {{"mucet", QStringLiteral("501000")},
                                    {"ducet", QStringLiteral("321000")},
                                    {"cena", Decimal(300)},
                                    {"dat_zapisu", Date(today())}});
    const OverviewResult r = run();
    EXPECT_EQ(rowOf(r.html, QStringLiteral("Výnosy")), QStringLiteral("(chybí)"));
    EXPECT_TRUE(r.html.contains(QStringLiteral("<br>\n<p class=\"prehled\"><b>Náklady</b>")));
    EXPECT_FALSE(r.html.contains(QStringLiteral("<br>\n<p class=\"prehled\"><b>Rozdíl</b>")));
}

// With type J the number in the code selects the rows: P01 and P09 count as revenue, 100 + 5 =
// 105, and P10 does not; V21 and V29 count as costs, 40 + 2 = 42, and V30 does not. The large
// amounts on P10 and V30 make a shifted bound obvious.
TEST_F(OverviewTest, SingleEntryRevenuesAndCostsByCodeNumber) {
    appState().g_typuc = QStringLiteral("J");
    const struct {
        const char* kod;
        int cena;
    } rows[] = {{"P01", 100}, {"P09", 5}, {"P10", 1000}, {"V21", 40}, {"V29", 2}, {"V30", 700}};
    for (const auto& r : rows)
        add(QStringLiteral("pendenik"), {{"kod", QString::fromLatin1(r.kod)},
                                         {"cena", Decimal(r.cena)},
                                         {"dat_zapisu", Date(today())}});
    const OverviewResult r = run();
    EXPECT_EQ(
        rowOf(r.html, QStringLiteral("Výnosy")),
        QStringLiteral("dnes <b>105,00 Kč</b>, za leden <b>105,00 Kč</b>, letos <b>105,00 Kč</b>"));
    EXPECT_EQ(
        rowOf(r.html, QStringLiteral("Náklady")),
        QStringLiteral("dnes <b>42,00 Kč</b>, za leden <b>42,00 Kč</b>, letos <b>42,00 Kč</b>"));
}

// Tasks come out by start date, not in the order added: the one of 11 January precedes that of 12
// January, and the finished one (D) of 10 January is dropped. State P adds the red note that the
// task is in progress; N adds none.
TEST_F(OverviewTest, TasksAreEscapedAndCompletedOnesLeftOut) {
    add(QStringLiteral("ukoly"),
        {{"stav", QStringLiteral("P")},
         {"zahajeni", Date(2024, 1, 12)},
         {"predmet", QStringLiteral("Zkontrolovat <b>DPH</b> & {firma}")},
         {"poznamka", QStringLiteral("řádek 1\nřádek <script>2</script>")}});
    add(QStringLiteral("ukoly"), {{"stav", QStringLiteral("D")},
                                  {"zahajeni", Date(2024, 1, 10)},
                                  {"predmet", QStringLiteral("Hotovo")}});
    add(QStringLiteral("ukoly"), {{"stav", QStringLiteral("N")},
                                  {"zahajeni", Date(2024, 1, 11)},
                                  {"predmet", QStringLiteral("Nový")}});
    const OverviewResult r = run();
    // Escaping has to come before line breaks are turned into markup, or the break itself would be
    // shown as text. Braces are replaced by numeric entities as well. A task without a note ends
    // after its title, with no dash.
    EXPECT_TRUE(r.html.contains(QStringLiteral(
        "<b>čtvrtek 11.01. Nový</b> </p>\n<p class=\"ukoly\"><b>pátek 12.01. Zkontrolovat "
        "&lt;b&gt;DPH&lt;/b&gt; &amp; &#123;firma&#125; <font color=\"#FF0000\">(probíhá)"
        "</font></b> - řádek 1<br>řádek &lt;script&gt;2&lt;/script&gt;</p>")))
        << r.html.toStdString();
    EXPECT_FALSE(r.html.contains(QStringLiteral("Hotovo")));
    EXPECT_FALSE(r.html.contains(QStringLiteral("<script>")));
}

// U1 stands in v of the first row and in neither column of the second, which is left out. The
// third row has U2 in v but k empty, and it is listed for U1 too.
TEST_F(OverviewTest, TasksOfTheLoggedInUser) {
    add(QStringLiteral("ukoly"), {{"v", QStringLiteral("U1")},
                                  {"k", QStringLiteral("U2")},
                                  {"zahajeni", Date(2024, 1, 1)},
                                  {"predmet", QStringLiteral("moje")}});
    add(QStringLiteral("ukoly"), {{"v", QStringLiteral("U2")},
                                  {"k", QStringLiteral("U3")},
                                  {"zahajeni", Date(2024, 1, 2)},
                                  {"predmet", QStringLiteral("cizi")}});
    add(QStringLiteral("ukoly"), {{"v", QStringLiteral("U2")},
                                  {"zahajeni", Date(2024, 1, 3)},
                                  {"predmet", QStringLiteral("vsem")}});
    // Built by hand because the fixture's run() has no parameter for p_heslo, which selects the
    // user.
    knih::DataSet set;
    Qvprehled q(set, sources);
    OverviewRequest req;
    req.mode = OverviewMode::Ukoly;
    req.p_heslo = QStringLiteral("U1");
    req.station = QStringLiteral("PC01");
    const OverviewResult r = q.run(req);
    EXPECT_TRUE(r.html.contains(QStringLiteral("moje")));
    EXPECT_TRUE(r.html.contains(QStringLiteral("vsem")));
    EXPECT_FALSE(r.html.contains(QStringLiteral("cizi")));
    // The task page: its own title, no overview, calendar or company line.
    EXPECT_EQ(r.title, kTitleTasks);
    EXPECT_FALSE(r.html.contains(kTitleOverview));
    EXPECT_FALSE(r.html.contains(QStringLiteral("Pohledávky")));
    EXPECT_FALSE(r.html.contains(QStringLiteral("Daňový kalendář:")));
    EXPECT_FALSE(r.html.contains(QStringLiteral("pozadi-container.gif")));
    EXPECT_FALSE(r.html.contains(QStringLiteral("Firma 3")));
}

// Without tasks the task page is not written. nomessage decides whether the user is told: the
// first run adds one message, the second none, so the count stays at 1.
TEST_F(OverviewTest, TaskPageWithoutTasks) {
    OverviewResult r = run(OverviewMode::Ukoly, false);
    EXPECT_FALSE(r.written);
    EXPECT_EQ(fakes.messages->texts(), QStringList{kTextNoTasksRight});
    r = run(OverviewMode::Ukoly, true);
    EXPECT_FALSE(r.written);
    EXPECT_EQ(fakes.messages->texts().size(), 1);
    // Without access to accounting the overview becomes the task page.
    hidden << QStringLiteral("ucetnictvi");
    r = run(OverviewMode::Prehled, false);
    EXPECT_FALSE(r.written);
    EXPECT_EQ(fakes.messages->texts().size(), 2);
}

// Both ends of the range count: from Monday 15 January, days 0 and 14 (29 January) are listed,
// days -1 and 15 are not. In popis the line break is kept as a break in the page and the trailing
// space is trimmed.
TEST_F(OverviewTest, TaxCalendarOfTheNextFourteenDays) {
    for (int d : {-1, 0, 14, 15})
        add(QStringLiteral("dankalendar"), {{"datum", Date(today().addDays(d))},
                                            {"nazev", QStringLiteral("Termín %1").arg(d)},
                                            {"popis", QStringLiteral("DPH\nkontrolní hlášení ")}});
    const OverviewResult r = run();
    EXPECT_TRUE(r.html.contains(
        QStringLiteral("<b>pondělí 15.01. Termín 0</b> DPH<br>kontrolní hlášení</p>")));
    EXPECT_TRUE(r.html.contains(QStringLiteral("<b>pondělí 29.01. Termín 14</b>")));
    EXPECT_FALSE(r.html.contains(QStringLiteral("Termín 15")));
    EXPECT_FALSE(r.html.contains(QStringLiteral("Termín -1")));
}

TEST_F(OverviewTest, CompanyLineAndFile) {
    // The members are filled by position. The empty fourth one leaves no gap in the line, and the
    // last two are joined with a slash as account and bank code.
    identity = {true,      QStringLiteral("Želva & syn s.r.o."), QStringLiteral("12345678"),
                QString(), QStringLiteral("123456789"),          QStringLiteral("0100")};
    const OverviewResult r = run(OverviewMode::Prehled, true, kModeNezzacneme);
    EXPECT_TRUE(r.html.contains(
        QStringLiteral("<b>Želva &amp; syn s.r.o., </b>IČ 12345678, účet 123456789/0100")));
    EXPECT_EQ(r.file, overviewFilePath(QStringLiteral("PC01")));
    EXPECT_TRUE(r.file.startsWith(fakes.path(QStringLiteral("local/temp"))));
    EXPECT_EQ(r.url, QUrl::fromLocalFile(r.file));
    EXPECT_EQ(r.title, kTitleOverview);
    // The mode returned depends on the one passed in: an automatic run turns kModeNezzacneme into
    // kModeNezzacnemePrehled, but kModeNapoveda into kModePrehled, as checked further down.
    EXPECT_EQ(r.infoplocha, kModeNezzacnemePrehled);
    QFile f(r.file);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    // The file is in Windows-1250, so it has to be decoded before it can be compared with the page
    // text; equality also shows that no character was lost in the conversion.
    EXPECT_EQ(knih::fromCp1250(f.readAll()), r.html);
    // Pictures from the program's Data/InitOst/přehled_gif.
    EXPECT_TRUE(r.html.contains(
        QUrl::fromLocalFile(fakes.path(QStringLiteral("Data/InitOst/přehled_gif/"))).toString() +
        QStringLiteral("pozadi-container.gif")));
    // Automatic: PREHLED; with messages the mode stays.
    EXPECT_EQ(run(OverviewMode::Prehled, true).infoplocha, kModePrehled);
    EXPECT_EQ(run(OverviewMode::Prehled, false).infoplocha, kModeNapoveda);
}

// A missing template ends the run before the progress notice is shown, so neither a page nor a
// notice is left behind.
TEST_F(OverviewTest, MissingTemplateDoesNothing) {
    QFile::remove(fakes.path(QStringLiteral("Data/InitOst/přehled.htm")));
    const OverviewResult r = run();
    EXPECT_FALSE(r.written);
    EXPECT_TRUE(fakes.messages->noticeTexts().isEmpty());
}

// Amounts in the XML have a dot, two decimals and no grouping, 1234.5 as 1234.50, and the text is
// returned in the result with no file path. The advance invoice sum without rows stays as an empty
// element, a bank book without a currency reports CZK, and the hidden cash agenda drops its
// element.
TEST_F(OverviewTest, XmlForm) {
    identity = {true, QStringLiteral("Želva"), {}, {}, {}, {}};
    add(QStringLiteral("fakvyst"), {{"doklad", QStringLiteral("FV1")},
                                    {"dat_vyst", Date(today())},
                                    {"dat_splat", Date(today())},
                                    {"celkem", Decimal::fromString("1234.5")}});
    add(QStringLiteral("sezbank"),
        {{"cislo", Decimal(1)}, {"nazev", QStringLiteral("Hlavní")}, {"pocatstav", Decimal(5)}});
    hidden << QStringLiteral("pokladna");
    const OverviewResult r = run(OverviewMode::Xml);
    ASSERT_TRUE(r.written);
    EXPECT_TRUE(r.file.isEmpty());
    EXPECT_TRUE(r.xml.startsWith(QStringLiteral("<?xml version=\"1.0\" encoding=\"UTF-8\"?>")));
    EXPECT_TRUE(r.xml.contains(QStringLiteral("<NazevFirmy>Želva</NazevFirmy>")));
    EXPECT_TRUE(
        r.xml.contains(QStringLiteral("<DatumPrehledu>15.01.2024 10:00:00</DatumPrehledu>")));
    EXPECT_TRUE(r.xml.contains(QStringLiteral("<DatumCelkem>1234.50</DatumCelkem>")));
    EXPECT_TRUE(r.xml.contains(QStringLiteral("<Neuhrazeno>1234.50</Neuhrazeno>")));
    EXPECT_TRUE(r.xml.contains(QStringLiteral("<DatumZalohyCelkem/>")));
    EXPECT_TRUE(r.xml.contains(QStringLiteral("<Mena>CZK</Mena>")));
    EXPECT_FALSE(r.xml.contains(QStringLiteral("<Hotovost>")));
    EXPECT_FALSE(r.xml.contains(QStringLiteral("ObjednavkyVystavene")));
    EXPECT_TRUE(r.xml.contains(QStringLiteral("<Obrat>")));
}

// Sunday is day 7 in Qt's week, the end of the range where a name table is easily off by one.
// -1234567.891 is rounded to two decimals, and both kinds of quote are escaped, so the text also
// fits inside an attribute.
TEST(OverviewTexts, MonthAndWeekdayNames) {
    EXPECT_EQ(getmonthname(QDate(2024, 2, 1)), QStringLiteral("únor"));
    EXPECT_EQ(getmonthname(QDate(2024, 7, 1)), QStringLiteral("červenec"));
    EXPECT_EQ(weekdayName(QDate(2024, 1, 14)), QStringLiteral("neděle"));
    EXPECT_EQ(overviewAmount(Decimal::fromString("-1234567.891")),
              QStringLiteral("<b>-1 234 567,89 Kč</b>"));
    EXPECT_EQ(htmlEscape(QStringLiteral("<a href='x'>&\"</a>")),
              QStringLiteral("&lt;a href=&#39;x&#39;&gt;&amp;&quot;&lt;/a&gt;"));
}

// Ten integer digits are the room the page plans for; a larger total is still shown whole
// (never cut or replaced by overflow marks), also when the rounding carries into an 11th digit.
TEST(OverviewTexts, AmountsOfTenAndMoreIntegerDigits) {
    // An empty currency gives Kč. In the last case the half rounds up, and 9999999999.995 becomes
    // 10 000 000 000,00 with eleven integer digits.
    const struct {
        const char* amount;
        const char* currency;
        const char* shown;
    } cases[] = {
        {"1234567890.12", "", "<b>1 234 567 890,12 Kč</b>"},
        {"9999999999.99", "", "<b>9 999 999 999,99 Kč</b>"},
        {"-9999999999.99", "", "<b>-9 999 999 999,99 Kč</b>"},
        {"12345678901.23", "", "<b>12 345 678 901,23 Kč</b>"},
        {"-12345678901.23", "EUR", "<b>-12 345 678 901,23 EUR</b>"},
        {"9999999999.995", "", "<b>10 000 000 000,00 Kč</b>"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(overviewAmount(Decimal::fromString(QString::fromUtf8(c.amount)),
                                 QString::fromUtf8(c.currency)),
                  QString::fromUtf8(c.shown))
            << c.amount;
}

}  // namespace
}  // namespace zelvar::shell::panes
