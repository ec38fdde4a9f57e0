// The view requery and the SQL filter against a real PostgreSQL server over ODBC
// (scripts/pgtest.sh starts one and exports ZELVAR_PG_*): a window's set of open tables in SQL
// mode with the views of `fakvyst` and `katalog`. Each test works in a schema of its own.
#include <gtest/gtest.h>

#include <QCoreApplication>

#include "fixture.h"
#include "knih/core/guid.h"
#include "knih/data/server/odbcstore.h"
#include "pgserver.h"
#include "knih/data/sqlcommand.h"
#include "knih/ui/windowfactory.h"
#include "knih/views/serverviews.h"
#include "knih/views/sqlfiltr.h"
#include "knih/views/sqlfiltrlogic.h"
#include "knih/views/sqlrequery.h"

namespace zelvar::knih {
namespace {

using Fields = QList<std::pair<QString, Value>>;
using testing::localCursor;

::testing::AssertionResult ran(Store& store, const QString& sql,
                               const QList<QVariant>& values = {}) {
    auto r = store.exec(sql, values);
    if (r) return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure()
           << sql.toStdString() << ": " << r.error().message.toStdString() << " "
           << r.error().detail.toStdString();
}

// Sorts the texts itself, so the checks do not depend on the order in which the view keeps its
// rows. An empty cursor gives an empty list. The walk moves the cursor, so an earlier seek is
// lost.
QStringList sorted(Cursor& c, const QString& field) {
    QStringList out;
    for (bool ok = c.first(); ok; ok = c.next()) out << c.text(field);
    out.sort();
    return out;
}

// Each test gets a fresh schema with the tables listed in SetUp, and a set with fakvyst and
// katalog open as views. Test rows are inserted directly on the server, so a view shows them only
// after a requery.
class ViewsOnPostgres : public ::testing::Test {
protected:
    void SetUp() override {
        // A skip leaves SetUp here, but GoogleTest still calls TearDown, which then meets a null
        // set; resetting a null unique_ptr does nothing.
        if (!pgConfigured()) GTEST_SKIP() << kNoPgServer;
        testing::declareViewTestTables();
        std::vector<const TableDef*> tables;
        for (const char* name : {"fakvyst", "katalog", "ucdenik", "udarchiv"})
            tables.push_back(appSchema().find(QString::fromLatin1(name)));
        const QString failed = pg.open(QStringLiteral("v"), tables);
        ASSERT_TRUE(failed.isEmpty()) << failed.toStdString();
        server = pg.server;
        pg.serveAll();
        // Replaces the real reconnect with one that counts the attempts and returns false. It
        // captures this, so TearDown has to clear it before the fixture is destroyed.
        setSqlReconnect([this] {
            ++reconnects;
            return false;
        });
        set = std::make_unique<DataSet>();
        QList<DataEntry> entries{{"fakvyst", "qvrj", "fakvyst", ""},
                                 {"katalog", "qvrsk", "katalog", ""}};
        const DbError e = set->open(entries, "faktury");
        ASSERT_FALSE(e) << e.message.toStdString();
    }
    // The set goes first, while the server schema behind its open tables still exists.
    void TearDown() override {
        set.reset();
        setSqlReconnect({});
        pg.close();
    }

    // Writes past the set, straight to the server. The guid is added here because an edited row
    // finds its way back to the server by it. A failed ASSERT leaves only this helper, not the
    // calling test.
    void insert(const QString& table, const Fields& fields) {
        const TableDef& t = *appSchema().find(table);
        QStringList cols{kGuidColumn};
        QList<QVariant> values{generateGuid()};
        for (const auto& [name, value] : fields) {
            cols << name;
            values << server->dialect().toDb(value, t.findColumn(name));
        }
        ASSERT_TRUE(ran(*server, server->dialect().insert(t, cols), values));
    }
    // Row i has amount i and a date i days after 1 January 2024; odd rows get ico 25701234, even
    // rows 11111111. The expected lists rest on this: row 3 is FV0003 with an odd row's ico, and
    // 250 invoices hold 125 of each.
    void invoices(int n) {
        Transaction fill(*server);
        for (int i = 1; i <= n; ++i)
            insert("fakvyst", {{"doklad", QStringLiteral("FV%1").arg(i, 4, 10, QChar('0'))},
                               {"ico", i % 2 ? "25701234" : "11111111"},
                               {"dat_vyst", Date(2024, 1, 1).addDays(i)},
                               {"celkem", Decimal(i)}});
        ASSERT_FALSE(fill.commit());
    }
    void catalog() {
        const char* rows[][3] = {{"K001", "SROUB", "8590001"},
                                 {"K002", "SROUB", "8590002"},
                                 {"K003", "MATICE", "8590003"},
                                 {"M001", "MATICE", "7001"},
                                 {"M002", "PODLOZKA", "7002"}};
        for (const auto& r : rows)
            insert("katalog", {{"klic", r[0]}, {"skupina", r[1]}, {"kod", r[2]}});
    }
    SqlRequery rq() { return SqlRequery(*set, window); }
    Cursor& fa() { return set->cursor("fakvyst"); }
    Cursor& kat() { return set->cursor("katalog"); }
    QStringList boxes() const { return fakes.messages->texts(); }

    testing::ScopedFakes fakes;
    std::shared_ptr<OdbcStore> server;
    std::unique_ptr<DataSet> set;
    PgTestSchema pg;
    int reconnects = 0;
    SqlViewWindow window{"faktury"};
};

TEST_F(ViewsOnPostgres, SelectFillsTheViewsWithAllRowsOrWithTheConditionsRows) {
    invoices(149);
    // Brings the table to 150 rows, more than the 100 that a plain requery loads at first, so the
    // full count below shows that SET_SELECT does not stop at a batch.
    insert("fakvyst", {{"doklad", "FV0150"}, {"dat_vyst", Date()}});
    catalog();
    SqlRequery rq(*set, window);
    // Empty keys: every row of each view at once, without WHERE or ORDER BY; a name that is
    // not open is skipped.
    rq.sql_requery("fakvyst, katalog, neni", "SET_SELECT");
    EXPECT_TRUE(window.p_sqlsuccessconnect);
    EXPECT_TRUE(boxes().isEmpty()) << boxes().join('|').toStdString();
    EXPECT_EQ(fa().count(), 150);
    EXPECT_EQ(kat().count(), 5);
    EXPECT_FALSE(ServerViews(*set).view("fakvyst")->canFetchMore());
    EXPECT_TRUE(fakes.messages->noticeTexts().contains("Načítám vystavené faktury..."));
    // The server's empty date arrives as an empty date.
    ASSERT_TRUE(fa().seek({QString("FV0150")}, "doklad"));
    EXPECT_TRUE(fa().date("dat_vyst").isEmpty());

    // The values are bound to the question marks in order. Above 140 the odd rows, which carry
    // this ico, are 141, 143, 145, 147 and 149; FV0150 was inserted without an ico and drops out.
    rq.sql_requery("fakvyst", "SET_SELECT", "celkem > ? AND ico = ?", "doklad DESC",
                   {Decimal(140), QString("25701234")});
    ASSERT_TRUE(window.p_sqlsuccessconnect);
    // The server sorts; the view keeps its rows in its own order (record number or index).
    EXPECT_EQ(sorted(fa(), "doklad"),
              (QStringList{"FV0141", "FV0143", "FV0145", "FV0147", "FV0149"}));
    ASSERT_TRUE(fa().seek({QString("FV0149")}, "doklad"));
    EXPECT_EQ(fa().number("celkem"), Decimal(149));
    EXPECT_EQ(fa().date("dat_vyst"), Date(2024, 1, 1).addDays(149));
    EXPECT_FALSE(set->isOpen("c_SQLList"));

    // The rows arrive as saved; an edit goes back to the server by guid.
    ASSERT_FALSE(fa().hasChanges());
    // This changes the view only; commit() sends it. The check then reads the server directly, so
    // the view's own copy cannot hide a lost update.
    ASSERT_FALSE(fa().set("celkem", Decimal::fromString("1000.50")));
    ASSERT_TRUE(fa().commit().ok());
    auto stored = server->scalar("SELECT celkem FROM fakvyst WHERE doklad = 'FV0149'");
    EXPECT_EQ(stored.value().toString(), "1000.50");
}

TEST_F(ViewsOnPostgres, SubqueriesOverLocalCursorsTravelAsBoundLists) {
    invoices(20);
    localCursor(*set, "c_vyber", {"doklad"}, {{"FV0003"}, {"FV0004"}, {"FV0017"}, {"FV0004"}});
    // The last ico holds characters that are special in SQL or XML, so a list put together without
    // escaping would break the statement. It matches no invoice.
    localCursor(*set, "c_firmy", {"ico", "druh"},
                {{"25701234", "A"}, {"11111111", "B"}, {"O'Neil & <Co>", "A"}});
    SqlRequery rq(*set, window);
    // The literal contains brackets and ?z, which are plain text and no subquery. The refusal
    // expected below comes from the server, which shows that the condition got through the parser
    // with that literal in it.
    rq.sql_requery("fakvyst", "SET_SELECT",
                   "doklad IN (SELECT doklad FROM ?c_vyber) AND ico IN "
                   "(SELECT ico FROM ?c_firmy WHERE druh = ?) AND nazev_neni_zde = 'x (y) FROM ?z' "
                   "OR doklad = ?",
                   {}, {QString("A"), QString("FV0010")});
    // The condition names a column the table lacks: the server refuses and says so.
    EXPECT_FALSE(window.p_sqlsuccessconnect);
    ASSERT_EQ(boxes().size(), 1);
    EXPECT_TRUE(boxes()[0].startsWith("SQL serveru se nepodařilo provést příkaz \"WITH zv_sub1"));

    fakes.messages->boxes.clear();
    // A failure leaves the flag false until the caller raises it again, so it is set by hand
    // before the next run is judged.
    window.p_sqlsuccessconnect = true;
    // The names ?c_vyber and ?c_firmy use up no value: A goes to druh and FV0010 to doklad. FV0003
    // and FV0017 are odd, so their ico belongs to druh A; FV0004 has the ico of druh B and drops
    // out; FV0010 enters through the OR.
    rq.sql_requery("fakvyst", "SET_SELECT",
                   "(doklad IN (SELECT doklad FROM ?c_vyber) AND ico IN "
                   "(SELECT ico FROM ?c_firmy WHERE druh = ?)) OR doklad = ?",
                   {}, {QString("A"), QString("FV0010")});
    EXPECT_TRUE(window.p_sqlsuccessconnect);
    EXPECT_TRUE(boxes().isEmpty()) << boxes().join('|').toStdString();
    EXPECT_EQ(sorted(fa(), "doklad"), (QStringList{"FV0003", "FV0010", "FV0017"}));

    // A condition that does not parse touches no view.
    rq.sql_requery("fakvyst", "SET_SELECT", "doklad IN (SELECT doklad FROM ?c_vyber");
    EXPECT_EQ(fa().count(), 3);
    ASSERT_EQ(boxes().size(), 1);
    EXPECT_TRUE(boxes()[0].startsWith("Chyba rozkladu podmínky SQL dotazu: "));
}

TEST_F(ViewsOnPostgres, SetDokladKeepsTheViewRestrictedFetchSizeFullDoesNot) {
    invoices(250);
    catalog();
    SqlRequery rq(*set, window);
    rq.sql_requery("fakvyst", "SET_DOKLAD", "FV02");
    EXPECT_TRUE(window.p_sqlsuccessconnect);
    EXPECT_EQ(fa().count(), 51);  // FV0200 .. FV0250
    EXPECT_EQ(window.p_sqlnorequerylist, (QStringList{QString(), "fakvyst"}));
    EXPECT_TRUE(fakes.messages->noticeTexts().contains("Aktualizuji seznam vystavené faktury..."));
    rq.sql_requery("FAKVYST", "SET_DOKLAD", "FV01");
    EXPECT_EQ(window.p_sqlnorequerylist, (QStringList{QString(), "fakvyst"}));

    // All rows, in batches: the grid fetches the rest through the same view.
    rq.sql_requery("fakvyst");
    // A requery without an action loads one batch of 100. fetchMore() then adds another 100, which
    // leaves 50 of the 250 on the server.
    EXPECT_EQ(fa().count(), 100);
    ServerView* v = ServerViews(*set).view("fakvyst");
    ASSERT_TRUE(v);
    ASSERT_TRUE(v->canFetchMore());
    EXPECT_EQ(v->fetchMore().value(), 100);

    // ALL reaches the views open in the set, so katalog is filled although it was not named. The
    // action adds nothing to p_sqlnorequerylist, where fakvyst remains from SET_DOKLAD.
    rq.sql_requery("ALL", "FETCH_SIZE_FULL");
    EXPECT_EQ(fa().count(), 250);
    EXPECT_EQ(kat().count(), 5);
    EXPECT_EQ(window.p_sqlnorequerylist, (QStringList{QString(), "fakvyst"}));
    EXPECT_TRUE(ServerViews(*set).fetchesAll("katalog"));
    // From now on the view takes all rows at once.
    rq.sql_requery("fakvyst", "SET_ICO", "2570");
    EXPECT_EQ(fa().count(), 125);
    EXPECT_FALSE(ServerViews(*set).view("fakvyst")->canFetchMore());
    EXPECT_TRUE(boxes().isEmpty()) << boxes().join('|').toStdString();
}

TEST_F(ViewsOnPostgres, AListActionSelectsTheKeysOfALocalSelect) {
    catalog();
    SqlRequery rq(*set, window);
    rq.sql_requery("katalog", "SET_SELECT");
    ASSERT_EQ(kat().count(), 5);
    // The select for the keys runs over this local cursor, not over a server table. With vybrano
    // bound to A it yields K002 and M001 and leaves out X.
    localCursor(*set, "c_klice", {"klic", "vybrano"}, {{"K002", "A"}, {"M001", "A"}, {"X", "N"}});
    rq.sql_requery("katalog", "SET_KLIC_IN", "SELECT klic FROM c_klice WHERE vybrano = ?", {},
                   {QString("A")});
    EXPECT_TRUE(window.p_sqlsuccessconnect);
    EXPECT_EQ(sorted(kat(), "klic"), (QStringList{"K002", "M001"}));

    // A local select without rows empties the views.
    rq.sql_requery("katalog, fakvyst", "SET_KLIC_IN", "SELECT klic FROM c_klice WHERE vybrano = ?",
                   {}, {QString("Z")});
    // An empty key list must mean no rows; dropping the condition instead would bring back the
    // whole catalogue.
    EXPECT_EQ(kat().count(), 0);
    EXPECT_EQ(fa().count(), 0);
    EXPECT_TRUE(window.p_sqlsuccessconnect);

    // A long list travels as one XML parameter instead of a parameter per value.
    TableDef many("c_mnoho", QString());
    many.c("klic", 10);
    auto c = set->createCursor(many);
    ASSERT_TRUE(c);
    // The filler keys occur nowhere in the catalogue and push the list past the limit. K003 is
    // appended last, so a list cut short would lose the one key that matches.
    for (int i = 0; i < SqlRequery::kMaxListParameters + 200; ++i)
        ASSERT_FALSE(c.value()->appendRow({{"klic", QStringLiteral("Z%1").arg(i)}}));
    ASSERT_FALSE(c.value()->appendRow({{"klic", QString("K003")}}));
    rq.sql_requery("katalog", "SET_KLIC_IN", "SELECT klic FROM c_mnoho");
    EXPECT_TRUE(window.p_sqlsuccessconnect);
    EXPECT_EQ(sorted(kat(), "klic"), (QStringList{"K003"}));
    EXPECT_TRUE(boxes().isEmpty()) << boxes().join('|').toStdString();

    rq.sql_requery("katalog", "SET_EMPTY");
    EXPECT_EQ(kat().count(), 0);
}

TEST_F(ViewsOnPostgres, AnEmployeeAndAPeriodKeepThatEmployeesAbsencesOfThatMonth) {
    const TableDef mneprit = TableDef("mneprit", "qvrmz").c("os_cislo", 10).d("od").d("do");
    // insert() looks tables up in the schema by name, so the definition is added there as well as
    // created on the server.
    appSchema().add(mneprit);
    for (const QString& sql : server->dialect().createTable(mneprit))
        ASSERT_TRUE(ran(*server, sql));
    // 1 and 29 February lie on the edges of period 202402, 2024 being a leap year, and 1 March is
    // just outside. Employee 00011 begins with 0001, so matching by beginning, as SET_DOKLAD does,
    // would wrongly let it in.
    const std::pair<const char*, Date> rows[] = {{"0001", Date(2024, 2, 1)},
                                                 {"0001", Date(2024, 2, 29)},
                                                 {"0001", Date(2024, 3, 1)},
                                                 {"0002", Date(2024, 2, 10)},
                                                 {"00011", Date(2024, 2, 10)}};
    for (const auto& [osCislo, od] : rows)
        insert("mneprit", {{"os_cislo", QString::fromLatin1(osCislo)}, {"od", od}});
    QList<DataEntry> entries{{"mneprit", "qvrmz", "mneprit", ""}};
    ASSERT_FALSE(set->open(entries, "faktury"));
    rq().sql_requery("mneprit", "SET_OSCISLO_OBDOBI", "0001", "202402");
    EXPECT_TRUE(window.p_sqlsuccessconnect);
    Cursor& c = set->cursor("mneprit");
    QStringList got;
    for (bool ok = c.first(); ok; ok = c.next())
        got << c.text("os_cislo") + u' ' + c.date("od").toIso();
    got.sort();
    EXPECT_EQ(got, (QStringList{"0001 2024-02-01", "0001 2024-02-29"}));
    EXPECT_TRUE(window.p_sqlnorequerylist.contains("mneprit"));
}

TEST_F(ViewsOnPostgres, TwoFailedRerunsInARowShowTheMessageOnce) {
    invoices(3);
    SqlRequery rq(*set, window);
    rq.sql_requery("fakvyst");
    ASSERT_EQ(fa().count(), 3);
    // With its table gone, each later requery of this view is refused by the server.
    ASSERT_TRUE(ran(*server, "DROP TABLE fakvyst"));
    rq.sql_requery("fakvyst", "SET_DOKLAD", "FV");
    // The first failure set p_sqlsuccessconnect to false, and while it stays false a further
    // failure is silent. This run therefore adds neither a message nor a reconnect attempt.
    rq.sql_requery("fakvyst", "SET_DOKLAD", "FV");
    EXPECT_FALSE(window.p_sqlsuccessconnect);
    ASSERT_EQ(fakes.messages->boxes.size(), 1u);
    const MessageRequest& m = fakes.messages->boxes[0].request;
    EXPECT_EQ(m.text,
              "Nepodařilo se provést aktualizaci vzdáleného pohledu dat z SQL serveru.\n"
              "Ukončete bez uložení rozpracované formuláře a znovu je otevřete ze základní plochy "
              "programu, aby došlo k novému načtení dat.");
    EXPECT_EQ(m.title, " Upozornění");
    EXPECT_EQ(m.icon, MessageIcon::Information);
    EXPECT_EQ(reconnects, 1);
    // The view keeps what it held.
    EXPECT_EQ(fa().count(), 3);
    // A caller starting a new series sees the next failure again.
    window.p_sqlsuccessconnect = true;
    rq.sql_requery("fakvyst");
    EXPECT_EQ(fakes.messages->boxes.size(), 2u);
}

TEST_F(ViewsOnPostgres, SqlFiltrFetchesOnlyTheRowsWithinTheLimits) {
    // FV1002 is one day too early, FV1003 falls on the first allowed day, and FV2001 belongs to
    // another series. F%1001 and FX1001 tell a literal percent sign from a wildcard.
    const std::pair<const char*, Date> rows[] = {
        {"FV1001", Date(2024, 2, 1)}, {"FV1002", Date(2023, 12, 31)}, {"FV1003", Date(2024, 1, 1)},
        {"FV2001", Date(2024, 3, 1)}, {"F%1001", Date(2024, 2, 1)},   {"FX1001", Date(2024, 2, 1)},
    };
    for (const auto& [doklad, datum] : rows)
        insert("fakvyst", {{"doklad", QString::fromLatin1(doklad)}, {"dat_vyst", datum}});
    catalog();

    SqlFiltrLogic dialog(*set);
    ASSERT_EQ(dialog.open("fakvyst"), SqlFiltrLogic::Opening::Show);
    dialog.choices.doklad0 = dialog.choices.datum0 = true;
    dialog.choices.doklad = "fv1";
    dialog.choices.datum = Date(2024, 1, 1);
    ASSERT_TRUE(dialog.aktivovat());
    EXPECT_EQ(sorted(fa(), "doklad"), (QStringList{"FV1001", "FV1003"}));
    EXPECT_EQ(appState().g_sqlfilteractive, "SQL filtr na doklad \"FV1\" od data \"01.01.2024\"");
    EXPECT_TRUE(appState().g_selactivate);

    // The list applies the stored filter when it opens, and remembers the agenda.
    rq().sql_requery("fakvyst", "RESET_FILTER");
    EXPECT_EQ(fa().count(), 6);
    // With an empty view name p_sqlfiltrmem takes the window's own name, faktury; the call below
    // names a view and that name replaces it.
    rq().sql_requery("", "SET_FILTER");
    EXPECT_EQ(window.p_sqlfiltrmem, "faktury");
    rq().sql_requery("fakvyst", "SET_FILTER");
    EXPECT_EQ(window.p_sqlfiltrmem, "fakvyst");
    EXPECT_EQ(sorted(fa(), "doklad"), (QStringList{"FV1001", "FV1003"}));

    // A ticked series left empty admits every number.
    dialog.choices.datum0 = false;
    dialog.choices.doklad = "";
    ASSERT_TRUE(dialog.aktivovat());
    EXPECT_EQ(fa().count(), 6);

    // A wildcard in the series is a literal character.
    dialog.choices.datum0 = false;
    dialog.choices.doklad = "F%";
    // Taken as a pattern, F% would match all six numbers, since each begins with F; as plain text
    // it fits only F%1001.
    ASSERT_TRUE(dialog.aktivovat());
    EXPECT_EQ(sorted(fa(), "doklad"), (QStringList{"F%1001"}));
    EXPECT_EQ(appState().g_sqlfilteractive, "SQL filtr na doklad \"F%\"");

    // The catalog agenda: series and date are greyed, a group limits the catalog.
    SqlFiltrLogic katalog(*set);
    ASSERT_EQ(katalog.open("katalog"), SqlFiltrLogic::Opening::Show);
    EXPECT_FALSE(katalog.seriesEnabled());
    EXPECT_TRUE(katalog.catalogEnabled());
    katalog.choices.doklad0 = true;  // greyed: it limits nothing
    katalog.choices.doklad = "K";
    katalog.choices.skupina0 = true;
    katalog.choices.skupina = "matice";
    ASSERT_TRUE(katalog.aktivovat());
    // M001 does not begin with K, so its presence shows that the greyed series was ignored. The
    // lower-case matice found the group MATICE.
    EXPECT_EQ(sorted(kat(), "klic"), (QStringList{"K003", "M001"}));
    EXPECT_EQ(appState().g_sqlfilteractive, "SQL filtr");
    EXPECT_TRUE(boxes().isEmpty()) << boxes().join('|').toStdString();

    // The dialog opened by a list with "SET_FILTER" re-fills that list's views silently.
    struct Faktury : FBase {
        Faktury(DataSet* s) : FBase("faktury"), set(s) {
            setAttribute(Qt::WA_DeleteOnClose, false);
        }
        // Gives the filter the set of the window that opened it, and so the views to fill. The
        // pointer is borrowed; the fixture owns the set.
        DataSet* dataSession() const override { return set; }
        DataSet* set;
    } list(set.get());
    registerSqlfiltr();
    rq().sql_requery("fakvyst", "RESET_FILTER");
    ASSERT_EQ(fa().count(), 6);
    const WindowResult r =
        WindowFactory::instance().open("sqlfiltr", {"fakvyst", "SET_FILTER", ""}, &list);
    // opened is true with no window: the action was carried out from the choices last stored for
    // fakvyst, the series F%, so there was nothing to show.
    EXPECT_TRUE(r.opened);
    EXPECT_FALSE(r.window);
    EXPECT_EQ(sorted(fa(), "doklad"), (QStringList{"F%1001"}));
    WindowFactory::instance().unregisterWindow("sqlfiltr");
}

TEST_F(ViewsOnPostgres, ThePostingMarkComesFromTheJournalAndItsArchive) {
    invoices(3);
    // Two journal rows for FV0001 must still give a single star. FV0002 is found only in the
    // archive, and FV0003 is in neither table yet.
    insert("ucdenik", {{"doklad", "FV0001"}, {"castka", Decimal(1)}});
    insert("ucdenik", {{"doklad", "FV0001"}, {"castka", Decimal(2)}});
    insert("udarchiv", {{"doklad", "FV0002"}, {"castka", Decimal(3)}});
    appState().g_typuc = "P";
    PostingMark mark;
    rq().sql_cursorzauctovani("fakvyst", mark);
    ASSERT_TRUE(mark);
    EXPECT_EQ(mark("FV0001"), "*");
    EXPECT_EQ(mark("FV0002"), "*");
    EXPECT_EQ(mark("FV0003"), "");
    EXPECT_TRUE(fakes.messages->noticeTexts().contains(
        "Připravuji zaúčtování dokladů v účetním deníku..."));

    // With a source and no refresh flag nothing is read again.
    insert("ucdenik", {{"doklad", "FV0003"}, {"castka", Decimal(4)}});
    // The new journal row stays unseen, because mark answers from what was read earlier. Only
    // g_feditulozit, set below, makes the call read the tables again.
    rq().sql_cursorzauctovani("fakvyst", mark);
    EXPECT_EQ(mark("FV0003"), "");
    appState().g_feditulozit = true;
    rq().sql_cursorzauctovani("fakvyst", mark);
    EXPECT_EQ(mark("FV0003"), "*");

    // A company without an accounting type shows nothing.
    appState().g_typuc = "";
    rq().sql_cursorzauctovani("fakvyst", mark);
    // The mark is still callable but returns an empty text, even for FV0001, which had its star a
    // moment ago.
    ASSERT_TRUE(mark);
    EXPECT_EQ(mark("FV0001"), "");
    EXPECT_TRUE(boxes().isEmpty()) << boxes().join('|').toStdString();
}

}  // namespace
}  // namespace zelvar::knih
