// A company with a cash-book table `pokladna` whose documents carry a row number `radek`.
#pragma once

#include <gtest/gtest.h>

#include "fakes.h"
#include "knih/core/appstate.h"
#include "knih/data/cursor.h"
#include "knih/data/dataset.h"
#include "knih/data/schema.h"
#include "knih/data/schemaupdate.h"

namespace zelvar::testing {

// The tests fill it by position, as in {1, "A", 5}, so the order of the fields matters. The date
// is last and has a default, so rows that do not need one leave it out.
struct BookRow {
    int pokladna;
    const char* doklad;
    int radek;
    Date dat_vyst = {};
};

// The schema is shared by the whole process while SetUp runs for each test; the flag keeps the
// tables from being added twice.
inline void declareBookTable() {
    static bool done = false;
    if (done) return;
    done = true;
    appSchema().add(TableDef(QStringLiteral("pokladna"), QStringLiteral("qvrpu"))
                        .n(QStringLiteral("pokladna"), 3, 0)
                        .c(QStringLiteral("doklad"), 10, RefKind::Document)
                        .d(QStringLiteral("dat_vyst"))
                        .n(QStringLiteral("radek"), 6, 0)
                        .c(QStringLiteral("text"), 40));
    appSchema().add(TableDef(QStringLiteral("sezpokl"), QStringLiteral("qvrpu"))
                        .n(QStringLiteral("cislo"), 3, 0)
                        .c(QStringLiteral("nazev"), 40));
}

class BookTest : public ::testing::Test {
protected:
    // The tables are declared first so that they are known when the company's data is created. The
    // create calls return an error, so false means success.
    void SetUp() override {
        declareBookTable();
        appState().gs_firma = QStringLiteral("12");
        ASSERT_FALSE(createSystem());
        ASSERT_FALSE(createCompany(QStringLiteral("12")));
    }
    // The cursor belongs to the DataSet, which must therefore outlive the returned reference.
    static Cursor& open(DataSet& set) {
        QList<DataEntry> entries{{QStringLiteral("pokladna"), QStringLiteral("qvrpu"),
                                  QStringLiteral("pokladna"), QString()}};
        const DbError e = set.open(entries, QStringLiteral("test"));
        EXPECT_FALSE(e) << e.message.toStdString();
        return set.cursor(QStringLiteral("pokladna"));
    }
    // Rows are buffered and committed together at the end, after which other connections can see
    // them. They are stored in the order given.
    static void fill(Cursor& c, const std::vector<BookRow>& rows) {
        for (const BookRow& r : rows)
            ASSERT_FALSE(c.appendRow({{QStringLiteral("pokladna"), Decimal(r.pokladna)},
                                      {QStringLiteral("doklad"), QString::fromUtf8(r.doklad)},
                                      {QStringLiteral("dat_vyst"), r.dat_vyst},
                                      {QStringLiteral("radek"), Decimal(r.radek)}}));
        ASSERT_TRUE(c.commit().ok());
    }
    // Row numbers by document, as stored (read through a connection of its own).
    static std::map<QString, int> stored() {
        // A separate DataSet sees only committed values, never the buffer of the cursor under
        // test. The map is keyed by document, so a test needs distinct document names.
        DataSet other;
        Cursor& c = open(other);
        std::map<QString, int> out;
        for (c.first(); !c.atEnd(); c.next())
            out[c.text(QStringLiteral("doklad"))] =
                int(c.number(QStringLiteral("radek")).toInt64());
        return out;
    }
    ScopedFakes fakes;
};

}  // namespace zelvar::testing
