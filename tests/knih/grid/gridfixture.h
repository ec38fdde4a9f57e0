// The tables a grid test needs, declared as the areas declare theirs, in company 12 of a
// temporary program folder: invoices, partners, linked files, terminal batches and a code
// table without a document number.
#pragma once

#include <gtest/gtest.h>

#include "fakes.h"
#include "knih/core/appstate.h"
#include "knih/data/dataset.h"
#include "knih/data/schema.h"
#include "knih/data/schemaupdate.h"
#include "knih/data/sqlcommand.h"

namespace zelvar::testing {

// The schema is shared by the whole process while SetUp runs for each test, so the static flag
// keeps the tables from being added a second time.
inline void declareGridTables() {
    static bool done = false;
    if (done) return;
    done = true;
    Schema& s = appSchema();
    s.add(TableDef(QStringLiteral("fakvyst"), QStringLiteral("qvrj"))
              .c(QStringLiteral("doklad"), 10, RefKind::Document)
              .c(QStringLiteral("ico"), 8, RefKind::Partner)
              .c(QStringLiteral("nazev"), 40)
              .d(QStringLiteral("dat_vyst"))
              .n(QStringLiteral("celkem"), 14, 2)
              .l(QStringLiteral("uhrazeno"))
              .unique(QStringLiteral("doklad"), {QStringLiteral("doklad")}, QString())
              .index(QStringLiteral("nazev"), {QStringLiteral("nazev")}));
    s.add(TableDef(QStringLiteral("adresy"), QStringLiteral("qvrs"))
              .c(QStringLiteral("ico"), 8, RefKind::Partner)
              .c(QStringLiteral("nazev"), 60)
              .index(QStringLiteral("ico"), {QStringLiteral("ico")}));
    // A linked file points to its row by table name and key value, not by guid; the marker tests
    // rely on the pair, since the same key may occur under two tables.
    s.add(TableDef(QStringLiteral("dokumenty"), QStringLiteral("qvrs"))
              .c(QStringLiteral("tabulka"), 20)
              .c(QStringLiteral("klic"), 20)
              .c(QStringLiteral("soubor"), 100));
    s.add(TableDef(QStringLiteral("esdoklady"), QStringLiteral("qvrsk"))
              .c(QStringLiteral("doklad_guid"), 36)
              .c(QStringLiteral("status"), 1));
    // It has no doklad column, which lets a test run a select by document number that must fail.
    s.add(TableDef(QStringLiteral("strediska"), QStringLiteral("qvrs"))
              .c(QStringLiteral("kod"), 10)
              .c(QStringLiteral("nazev"), 40));
}

class GridCompanyTest : public ::testing::Test {
protected:
    // The tables are declared and the company number is set before the system and the company are
    // created. A failed step stops SetUp, and the test body is then not run.
    void SetUp() override {
        declareGridTables();
        appState().gs_firma = QStringLiteral("12");
        ASSERT_FALSE(createSystem());
        ASSERT_FALSE(createCompany(QStringLiteral("12")));
    }

    // Opens one table and returns its cursor, looked up by the alias in the entry. The cursor
    // belongs to `set`, so the reference must not outlive the fixture. A failure is reported with
    // EXPECT because ASSERT cannot be used in a function that returns a value.
    Cursor& open(const QString& table, const QString& stem, const QString& order = {}) {
        QList<DataEntry> entries{{table, stem, table, order}};
        const DbError e = set.open(entries, QStringLiteral("test"));
        EXPECT_FALSE(e) << e.message.toStdString();
        return set.cursor(entries.first().alias);
    }

    // Saved rows of `table`, fields by name.
    void rows(const QString& table, const QString& stem,
              const QList<QList<std::pair<QString, Value>>>& values) {
        Cursor& c = open(table, stem);
        for (const auto& r : values) EXPECT_FALSE(c.appendRow(r));
        // The rows are buffered first and saved by one commit, so an error in saving is reported
        // once for the whole list.
        const CommitResult saved = c.commit();
        EXPECT_TRUE(saved.ok()) << saved.error.message.toStdString();
    }

    // `n` invoices FV000001 ... with names counting down (so the name order is the reverse)
    // and totals of 1.00 ... n.00, written by one statement.
    Cursor& manyInvoices(int n) {
        // The cursor is opened before the rows exist and the statement writes past it, so the
        // requery below is what makes it see them.
        Cursor& c = open(QStringLiteral("fakvyst"), QStringLiteral("qvrj"));
        // The first parameter ends the recursion and the second turns the names round. With n =
        // 10, i = 3 gives FV000003, "Firma 000007" and 300, which is 3.00 as a total. The first
        // row does not depend on the condition, so n should be at least 1.
        const auto written = set.work().exec(
            QStringLiteral("WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n "
                           "WHERE i < ?) INSERT INTO fakvyst (guid, doklad, nazev, celkem) "
                           "SELECT printf('%08X-0000-0000-0000-%012X', i, i), "
                           "printf('FV%06d', i), printf('Firma %06d', ? - i), i * 100 FROM n"),
            {n, n});
        EXPECT_TRUE(written) << written.error().message.toStdString();
        EXPECT_FALSE(c.requery());
        return c;
    }

    // Declared before `set`, so the fakes are destroyed after it and are still in place while its
    // cursors close.
    ScopedFakes fakes;
    DataSet set;
};

}  // namespace zelvar::testing

// GoogleTest finds PrintTo through the namespace of QString, hence the Qt macros, which matter
// when Qt is built inside a namespace. Without it a failed comparison would not show the string as
// readable text.
QT_BEGIN_NAMESPACE
inline void PrintTo(const QString& s, std::ostream* os) { *os << '"' << s.toStdString() << '"'; }
QT_END_NAMESPACE
