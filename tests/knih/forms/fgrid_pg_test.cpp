// The list window in SQL mode against the PostgreSQL server of scripts/pgtest.sh (skipped when
// ZELVAR_PG_PORT is not set): the list opens on the view's first batch and fetches the next
// at its end, a result set is built from the view's rows, and the row about to be opened is
// read again from the server, so a row another workstation changed shows its new values and
// one it deleted is not opened; the caption names the SQL filter in force.
#include <gtest/gtest.h>

#include <QCoreApplication>

#include "../ui/printers.h"
#include "knih/core/guid.h"
#include "knih/data/server/odbcstore.h"
#include "pgserver.h"
#include "knih/data/server/serverview.h"
#include "samplelist.h"

namespace zelvar::testing {
namespace {

class FGridServerTest : public ListFixture {
protected:
    void SetUp() override {
        if (!pgConfigured()) GTEST_SKIP() << kNoPgServer;
        ListFixture::SetUp();
        const QString failed = pg.open(QStringLiteral("l"), {appSchema().find(kSampleTable)});
        ASSERT_TRUE(failed.isEmpty()) << failed.toStdString();
        server = pg.server;
        pg.serveAll();
        // The access rights live on the server too; these tests are about the data.
        created = [](SampleList& w) { w.accessModule.clear(); };
    }
    void TearDown() override {
        ListFixture::TearDown();
        pg.close();
    }
    // Rows written on the server (ico, nazev) as another workstation writes them.
    void serverRows(const QList<QStringList>& rows) {
        const TableDef& t = *appSchema().find(kSampleTable);
        Transaction tx(*server);
        for (const QStringList& r : rows)
            ASSERT_TRUE(server->exec(server->dialect().insert(t, {kGuidColumn, "ico", "nazev"}),
                                     {generateGuid(), r.value(0), r.value(1)}));
        ASSERT_FALSE(tx.commit());
    }
    static void goTo(SampleList& w, const QString& ico) {
        Cursor* c = w.listSource();
        ASSERT_TRUE(c);
        ASSERT_TRUE(c->locate([&](const Cursor& r) { return r.text("ico") == ico; }))
            << ico.toStdString();
        w.Grid1->syncToCursor();
        w.refreshButtons();
    }

    PgTestSchema pg;
    std::shared_ptr<OdbcStore> server;
};

TEST_F(FGridServerTest, OpensOnTheFirstBatchAndFetchesTheNextAtTheEnd) {
    QList<QStringList> rows;
    for (int i = 1; i <= 250; ++i)
        rows << QStringList{QStringLiteral("%1").arg(i, 3, 10, QLatin1Char('0')),
                            QStringLiteral("Firma %1").arg(i)};
    serverRows(rows);
    SampleList* w = shown();
    ASSERT_TRUE(w);
    EXPECT_EQ(w->gridRecordSource(), kSampleTable);
    EXPECT_EQ(w->table()->kind(), Cursor::Kind::View);
    EXPECT_EQ(w->Grid1->cursorModel()->rowCount(), kViewFetchSize);
    w->Grid1->scrollToBottom();
    QCoreApplication::processEvents();
    EXPECT_GT(w->Grid1->cursorModel()->rowCount(), kViewFetchSize);

    // The incremental search's result set comes from the view's rows.
    w->setSelfilter(Condition::prefix("ico", "00"));
    EXPECT_EQ(w->gridRecordSource(), "c_testadresy");
    EXPECT_EQ(w->listSource()->count(), 9);

    // The caption names the SQL filter in force.
    appState().g_sqlfilteractive = QStringLiteral("SQL filtr: Firma");
    w->activate();
    EXPECT_EQ(w->windowTitle(), "Testovací adresy (SQL filtr: Firma)");
    appState().g_sqlfilteractive.clear();
    w->activate();
    EXPECT_EQ(w->windowTitle(), "Testovací adresy");
    delete w;
}

TEST_F(FGridServerTest, TheRowAboutToBeOpenedIsReadAgainFromTheServer) {
    serverRows({{"10", "Adam"}, {"20", "Hora"}, {"30", "Chalupa"}});
    for (const bool resultSet : {false, true}) {
        SCOPED_TRACE(resultSet ? "result set" : "view");
        created = [resultSet](SampleList& w) {
            w.accessModule.clear();
            if (resultSet) w.selfilter = Condition::notEmpty("ico");
        };
        SampleList* w = shown();
        ASSERT_TRUE(w);
        EXPECT_EQ(w->showsResultSet(), resultSet);
        ASSERT_TRUE(server->exec(QStringLiteral("UPDATE testadresy SET nazev = ? WHERE ico = ?"),
                                 {QStringLiteral("Horák"), QStringLiteral("20")}));
        goTo(*w, "20");
        QString shownName;
        SampleListEdit::script() = [&](SampleListEdit& e) {
            shownName = e.TxtNazev->text();
            e.Zpet->click();
        };
        w->Opravit->click();
        EXPECT_EQ(shownName, "Horák");

        // Deleted on the server meanwhile: told, nothing opened, nothing deleted.
        SampleListEdit::actions().clear();
        fakes.messages->boxes.clear();
        ASSERT_TRUE(server->exec(QStringLiteral("DELETE FROM testadresy WHERE ico = ?"),
                                 {QStringLiteral("30")}));
        goTo(*w, "30");
        w->Opravit->click();
        w->Vymazat->click();
        EXPECT_EQ(fakes.messages->texts(), (QStringList{kTextNedohledal, kTextNedohledal}));
        EXPECT_TRUE(SampleListEdit::actions().isEmpty());
        EXPECT_EQ(server->scalar(QStringLiteral("SELECT count(*) FROM testadresy")).value().toInt(),
                  2);
        delete w;
        // Back for the next round.
        serverRows({{"30", "Chalupa"}});
        ASSERT_TRUE(server->exec(QStringLiteral("UPDATE testadresy SET nazev = ? WHERE ico = ?"),
                                 {QStringLiteral("Hora"), QStringLiteral("20")}));
    }
}

}  // namespace
}  // namespace zelvar::testing
