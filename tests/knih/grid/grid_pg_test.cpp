// The grid over a server view against the PostgreSQL server of scripts/pgtest.sh (skipped when
// ZELVAR_PG_PORT is not set): the view opens on its first batch and the grid fetches the next
// one when it scrolls to the end.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QTest>

#include "fakes.h"
#include "knih/core/guid.h"
#include "knih/data/server/odbcstore.h"
#include "pgserver.h"
#include "knih/data/server/serverview.h"
#include "knih/data/sqlitestore.h"
#include "knih/grid/cgrid.h"
#include "knih/grid/viewbatches.h"

namespace zelvar::knih {
namespace {

// The smallest table that gives the grid a column to show. The insert below also fills
// kGuidColumn, which is not listed here.
TableDef fakvyst() {
    return TableDef(QStringLiteral("fakvyst"), QStringLiteral("qvrj"))
        .c(QStringLiteral("doklad"), 10, RefKind::Document)
        .index(QStringLiteral("doklad"), {QStringLiteral("doklad")}, true);
}

class GridOverView : public ::testing::Test {
protected:
    void SetUp() override {
        // A skip in SetUp leaves out the test body, but TearDown still runs, so pg.close() is also
        // called when nothing was opened.
        if (!pgConfigured()) GTEST_SKIP() << kNoPgServer;
        // The flag is global to the process; TearDown puts it back so that tests run later in the
        // same process do not inherit server mode.
        appState().g_sqlverze = true;
        const QString failed = pg.open(QStringLiteral("g"));
        ASSERT_TRUE(failed.isEmpty()) << failed.toStdString();
        server = pg.server;
        auto w = SqliteStore::openMemory();
        ASSERT_TRUE(w);
        work = w.value();
    }
    void TearDown() override {
        appState().g_sqlverze = false;
        pg.close();
    }

    testing::ScopedFakes fakes;
    PgTestSchema pg;
    std::shared_ptr<OdbcStore> server;
    std::shared_ptr<SqliteStore> work;
};

TEST_F(GridOverView, TheGridFetchesTheViewsNextBatchAtItsEnd) {
    const TableDef t = fakvyst();
    // The dialect gives a list of statements for one table, and they are run one by one in its
    // order.
    for (const QString& sql : server->dialect().createTable(t)) ASSERT_TRUE(server->exec(sql));
    {
        // One transaction covers the 250 inserts, and the inner block ends it before the view is
        // opened. The numbers are padded to three digits, so 7 becomes FV007 and text order equals
        // number order.
        Transaction tx(*server);
        for (int i = 1; i <= 250; ++i)
            ASSERT_TRUE(server->exec(
                server->dialect().insert(t, {kGuidColumn, "doklad"}),
                {generateGuid(), QStringLiteral("FV%1").arg(i, 3, 10, QLatin1Char('0'))}));
        ASSERT_FALSE(tx.commit());
    }
    auto opened = ServerView::open(work, server, t);
    ASSERT_TRUE(opened) << opened.error().message.toStdString();
    const std::shared_ptr<ServerView> view = opened.value();
    // The value of a requery is the number of rows fetched: one batch, not the 250 rows of the
    // table.
    ASSERT_EQ(view->requery().value(), kViewFetchSize);

    CGrid grid;
    GridColumn doklad;
    doklad.name = QStringLiteral("Column1");
    doklad.controlSource = QStringLiteral("fakvyst.doklad");
    grid.addColumn(doklad);
    // The grid gets the view's cursor and, separately, the batches through which it can ask the
    // view for more rows.
    grid.setRecordSource(QStringLiteral("fakvyst"), view->cursorPtr(), batchesOf(view));
    grid.resize(300, 200);
    grid.show();
    // Scrolling needs a laid-out viewport, so the test waits for a real window and then lets the
    // pending events run before it counts rows.
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&grid));
    QCoreApplication::processEvents();
    EXPECT_EQ(grid.cursorModel()->rowCount(), 100);
    // The first batch gave 100 rows; one scroll to the end adds 100 and the next adds the
    // remaining 50. Going to the top first makes every pass a real move to the end, and the events
    // in between let the grid react.
    for (int expected : {200, 250}) {
        grid.scrollToTop();
        QCoreApplication::processEvents();
        grid.scrollToBottom();
        QCoreApplication::processEvents();
        EXPECT_EQ(grid.cursorModel()->rowCount(), expected);
    }
    EXPECT_FALSE(view->canFetchMore());
    // The model must agree with the view that nothing is left, or the grid would go on asking at
    // its end.
    EXPECT_FALSE(grid.cursorModel()->canFetchMore({}));
    EXPECT_EQ(grid.cursorModel()->index(249, 0).data().toString(), "FV250");
    // Fetching and scrolling moved neither the grid's current row nor the cursor, although the
    // view has been read to its last row.
    EXPECT_EQ(grid.currentIndex().row(), 0);
    EXPECT_EQ(view->cursor().text("doklad"), "FV001");  // batches keep the position
}

}  // namespace
}  // namespace zelvar::knih
