// The data path: entries as a window designs them point at the open company's file, or in SQL
// mode at views; opening twice changes nothing.
#include <gtest/gtest.h>

#include <QFileInfo>

#include "fixture.h"
#include "knih/data/sqlitestore.h"

namespace zelvar::testing {
namespace {

// Tables to open are described by DataEntry records, and these tests check what a DataSet makes of
// them. setdatapath and open rewrite the entries in place, and open also puts a cursor in the set
// under the alias it settles on. In local mode the entries lead to SQLite files chosen by the
// company in gs_firma; with g_sqlverze on they become views over the store that setServerStores
// provides. Windows share one DataSet, so opening the same entries again must leave both the
// entries and the cursors as they were.
class DataPathTest : public CompanyTest {};

TEST_F(DataPathTest, LocalEntriesPointAtTheOpenCompanyWhateverTheDesignedFolder) {
    struct Case {
        const char* designed;
        const char* database;
        const char* file;  // under Data/
    };
    // Only the last part of the designed path counts; folder, upper case and extension are
    // dropped. So "..\\DATA\\INIT\\QVRPE.DBC" becomes "data\\12\\qvrpe" and, like qvrj, leads to
    // the company's agenda.db. qvrsys, intrastat and qvrostatni have places outside the company
    // folder.
    const Case cases[] = {
        {"qvrj", "data\\12\\qvrj", "12/agenda.db"},
        {"..\\data\\init\\qvrj", "data\\12\\qvrj", "12/agenda.db"},
        {"..\\DATA\\INIT\\QVRPE.DBC", "data\\12\\qvrpe", "12/agenda.db"},
        {"c:\\x\\qvrsys", "data\\qvrsys", "qvrsys.db"},
        {"intrastat", "data\\intrastat\\intrastat", "intrastat/intrastat.db"},
        {"..\\data\\initost\\qvrostatni", "data\\initost\\qvrostatni", "InitOst/qvrostatni.db"},
    };
    for (const Case& k : cases) {
        DataSet set;
        // The table is fakvyst in each case, although the schema has it under qvrj alone. What is
        // tested is the path, and nothing is opened.
        QList<DataEntry> entries{{"fakvyst", k.designed, "fakvyst", ""}};
        set.setdatapath(entries, "faktury");
        EXPECT_EQ(entries[0].database, k.database) << k.designed;
        EXPECT_EQ(entries[0].file, fakes.path(QStringLiteral("Data/") + k.file)) << k.designed;
        EXPECT_EQ(entries[0].alias, "fakvyst");
    }
}

TEST_F(DataPathTest, LocalOpenUsesCompanyFileAndASecondOpenChangesNothing) {
    {
        // The writer lives in a block of its own, so it is gone before the next set opens the
        // table, and F12 has to come from the file.
        DataSet writer;
        Cursor& w = openTable(writer, "fakvyst", "qvrj");
        ASSERT_FALSE(w.append());
        ASSERT_FALSE(w.set("doklad", QStringLiteral("F12")));
        ASSERT_TRUE(w.commit().ok());
    }
    DataSet set;
    QList<DataEntry> list{{"fakvyst", "..\\data\\init\\qvrj", "fakvyst", "doklad"}};
    ASSERT_FALSE(set.open(list, "faktury"));
    Cursor* first = set.find("fakvyst");
    ASSERT_TRUE(first);
    // Nobody has called first(): a freshly opened table already stands on its first row.
    EXPECT_EQ(first->text("doklad"), "F12");
    EXPECT_EQ(first->order(), "doklad");
    // open writes into the list it is given, so a copy is needed to compare with.
    const QList<DataEntry> after = list;
    ASSERT_FALSE(set.open(list, "faktury"));
    EXPECT_EQ(list[0].database, after[0].database);
    // The same pointer, not just an equal cursor: a window that keeps a reference can go on using
    // it after another open.
    EXPECT_EQ(set.find("fakvyst"), first);
    // The edit window sharing the set works on the list's own cursor.
    QList<DataEntry> edit{{"fakvyst", "qvrj", "fakvyst", ""}};
    ASSERT_FALSE(set.open(edit, "fakturye"));
    EXPECT_EQ(edit[0].alias, "fakvyst");
    EXPECT_EQ(set.aliases(), QStringList{"fakvyst"});
}

TEST_F(DataPathTest, OpeningAnUnknownTableFails) {
    DataSet set;
    QList<DataEntry> list{{"neni", "qvrj", "neni", ""}};
    const DbError e = set.open(list, "x");
    EXPECT_EQ(e.kind, ErrorKind::NotFound);
    EXPECT_EQ(e.message, "Nepodařilo se otevřít tabulku neni");
}

// SQL mode against a stand-in server (another SQLite file with the same tables).
class SqlModeTest : public CompanyTest {
protected:
    void SetUp() override {
        // The base class must go first. It declares the tables that updateSchema copies to the
        // server below, and creates the local files while SQL mode is still off.
        CompanyTest::SetUp();
        SqliteOptions o;
        o.create = true;
        auto s = SqliteStore::open(fakes.path("server.db"), o);
        ASSERT_TRUE(s);
        server = s.value();
        ASSERT_FALSE(updateSchema(*server, appSchema().tables()));
        // Any kind and name of database gets this one store, so the tests can look at the server
        // directly and see what the views wrote.
        setServerStores([this](DatabaseKind, const QString&) { return server; });
        appState().g_sqlverze = true;
    }
    // The function set above captures this test object and must not outlive it.
    void TearDown() override { setServerStores({}); }
    std::shared_ptr<SqliteStore> server;
};

TEST_F(SqlModeTest, EntriesBecomeViewsAndASharingWindowGetsItsOwnAlias) {
    DataSet set;
    QList<DataEntry> list{{"fakvyst", "..\\data\\init\\qvrj", "fakvyst", "doklad"},
                          {"firmy", "qvrsys", "firmy", ""}};
    ASSERT_FALSE(set.open(list, "faktury"));
    // The view's name is the stem of the designed database and the table, joined by an underscore.
    EXPECT_EQ(list[0].table, "qvrj_fakvyst");
    EXPECT_EQ(list[0].database, "Zelvar_SQL_Agenda");
    EXPECT_EQ(list[1].table, "qvrsys_firmy");
    EXPECT_EQ(list[1].database, "Zelvar_SQL");
    EXPECT_EQ(set.cursor("fakvyst").kind(), Cursor::Kind::View);
    EXPECT_EQ(set.cursor("fakvyst").count(), 0);  // views open empty

    QList<DataEntry> edit{{"fakvyst", "qvrj", "fakvyst", ""}};
    ASSERT_FALSE(set.open(edit, "fakturye"));
    // The list already holds the alias fakvyst, so the second window gets its own name added. open
    // writes the alias back into the entry, and callers must take it from there.
    EXPECT_EQ(edit[0].alias, "fakvyst_fakturye");
    EXPECT_TRUE(set.isOpen("fakvyst_fakturye"));

    // A second run over the same entries changes nothing and adds no c_CursorInfo row.
    const QList<DataEntry> before = list;
    ASSERT_FALSE(set.open(list, "faktury"));
    EXPECT_EQ(list[0].alias, before[0].alias);
    EXPECT_EQ(list[0].table, before[0].table);
    Cursor* info = set.cursorInfo();
    ASSERT_TRUE(info);
    QStringList rows;
    for (info->first(); !info->atEnd(); info->next())
        rows << info->text("alias") + QLatin1Char(':') + info->text("order");
    // One row for each open alias, in order of opening, with the order it was opened in. A second
    // run that registered its entries again would show up here as repeated rows.
    EXPECT_EQ(rows, (QStringList{"fakvyst:doklad", "firmy:", "fakvyst_fakturye:"}));
}

TEST_F(SqlModeTest, AViewWritesBackToTheServerByGuidWithConflictDetection) {
    DataSet set;
    auto used = set.use("fakvyst");
    ASSERT_TRUE(used);
    Cursor& v = *used.value();
    ASSERT_FALSE(v.append());
    ASSERT_FALSE(v.set("doklad", QStringLiteral("S1")));
    ASSERT_TRUE(v.commit().ok());
    EXPECT_GT(v.recno(), 0);  // the server's id
    EXPECT_EQ(server->scalar("SELECT doklad FROM fakvyst").value().toString(), "S1");
    // Changed behind the view's back: the view still holds S1 as its original. Its commit of S3
    // then meets S2 on the server, reports the conflict and leaves S2 alone.
    ASSERT_TRUE(server->exec("UPDATE fakvyst SET doklad = 'S2'"));
    ASSERT_FALSE(v.set("doklad", QStringLiteral("S3")));
    EXPECT_EQ(v.commit().status, CommitStatus::Conflict);
    EXPECT_EQ(server->scalar("SELECT doklad FROM fakvyst").value().toString(), "S2");
}

}  // namespace
}  // namespace zelvar::testing
