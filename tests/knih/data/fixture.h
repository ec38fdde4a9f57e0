// Tables a test needs, declared the way the areas declare theirs, and a company folder in a
// temporary program folder: company 12 and the system database, empty.
#pragma once

#include <gtest/gtest.h>

#include "fakes.h"
#include "knih/core/appstate.h"
#include "knih/data/dataset.h"
#include "knih/data/schema.h"
#include "knih/data/schemaupdate.h"

namespace zelvar::testing {

// The data tests share this schema, company folder and set of helpers. declareTestTables fills the
// program-wide appSchema() once; CompanyTest::SetUp then selects company 12 and creates the system
// and company files, and openTable opens a single table the way a window would. The order counts,
// since the tables have to be declared before the files are made. The functions at the end turn
// errors, decimals and strings into readable text for failed assertions.
inline void declareTestTables() {
    // A static in an inline function is one variable for the whole program, whichever test file
    // calls it. SetUp runs before each test, and without the flag it would add the same tables to
    // the schema again.
    static bool done = false;
    if (done) return;
    done = true;
    Schema& s = appSchema();
    // Tests repeat several of these values literally: the width 40 of nazev, the 14 and 2 of
    // celkem and the message for a duplicate doklad. Changing one here changes what they must
    // expect.
    s.add(TableDef(QStringLiteral("fakvyst"), QStringLiteral("qvrj"))
              .c(QStringLiteral("doklad"), 10, RefKind::Document)
              .c(QStringLiteral("ico"), 8, RefKind::Partner)
              .c(QStringLiteral("nazev"), 40)
              .d(QStringLiteral("dat_vyst"))
              .n(QStringLiteral("celkem"), 14, 2)
              .l(QStringLiteral("uhrazeno"))
              .m(QStringLiteral("poznamka"))
              .unique(QStringLiteral("doklad"), {QStringLiteral("doklad")},
                      QStringLiteral("Faktura s tímto číslem již existuje."))
              .index(QStringLiteral("nazev"), {QStringLiteral("nazev")})
              .index(QStringLiteral("dat_vyst"), {QStringLiteral("dat_vyst")}));
    // No unique index here, so many items can share one symbol, as the document and multi-process
    // tests need.
    s.add(TableDef(QStringLiteral("fvpoloz"), QStringLiteral("qvrj"))
              .c(QStringLiteral("symbol"), 10, RefKind::Document)
              .n(QStringLiteral("poradi"), 4, 0)
              .c(QStringLiteral("klic"), 20, RefKind::Catalog)
              .n(QStringLiteral("mnozstvi"), 12, 3)
              .n(QStringLiteral("cena"), 14, 2));
    // castka is narrower than celkem in fakvyst, which lets a test make the payment alone fail
    // while the invoice saves.
    s.add(TableDef(QStringLiteral("fvuhrady"), QStringLiteral("qvrj"))
              .c(QStringLiteral("symbol"), 10, RefKind::Document)
              .d(QStringLiteral("datum"))
              .n(QStringLiteral("castka"), 10, 2));
    s.add(TableDef(QStringLiteral("ciselnarada"), QStringLiteral("qvrs"))
              .c(QStringLiteral("rada"), 3)
              .n(QStringLiteral("posledni"), 7, 0)
              .unique(QStringLiteral("rada"), {QStringLiteral("rada")}, QString()));
    // The key is the pair: the same klic may appear under different values of sklad, but only once
    // under each.
    s.add(TableDef(QStringLiteral("sklkarty"), QStringLiteral("qvrsk"))
              .c(QStringLiteral("sklad"), 10)
              .c(QStringLiteral("klic"), 20, RefKind::Catalog)
              .c(QStringLiteral("nazev"), 40)
              .unique(QStringLiteral("skladklic"),
                      {QStringLiteral("sklad"), QStringLiteral("klic")}, QString()));
    s.add(TableDef(QStringLiteral("adresy"), QStringLiteral("qvrs"))
              .c(QStringLiteral("ico"), 8, RefKind::Partner)
              .c(QStringLiteral("nazev"), 60)
              .index(QStringLiteral("nazev"), {QStringLiteral("nazev")}));
    s.add(TableDef(QStringLiteral("ucdenik"), QStringLiteral("qvrpu"))
              .c(QStringLiteral("doklad"), 10, RefKind::Document)
              .c(QStringLiteral("ucet"), 6)
              .n(QStringLiteral("castka"), 14, 2)
              .d(QStringLiteral("dat_uc"))
              .index(QStringLiteral("jendoklad"), {QStringLiteral("doklad")})
              .index(QStringLiteral("ucet"), {QStringLiteral("ucet")}));
    s.add(TableDef(QStringLiteral("firmy"), QStringLiteral("qvrsys"))
              .n(QStringLiteral("cislo"), 4, 0)
              .c(QStringLiteral("nazev"), 60));
}

// A program folder with company 12 open and its empty file.
class CompanyTest : public ::testing::Test {
protected:
    void SetUp() override {
        declareTestTables();
        // Set before anything is opened, because data paths are worked out from it.
        appState().gs_firma = QStringLiteral("12");
        ASSERT_FALSE(createSystem());
        ASSERT_FALSE(createCompany(QStringLiteral("12")));
    }
    // Opens `tables` in `set` the way a window's data environment lists them.
    static Cursor& openTable(DataSet& set, const QString& table, const QString& stem,
                             const QString& order = {}) {
        // The table name also serves as the alias that is asked for.
        QList<DataEntry> entries{{table, stem, table, order}};
        const DbError e = set.open(entries, QStringLiteral("test"));
        EXPECT_FALSE(e) << e.message.toStdString();
        // The alias is read back from the entry, because open may have changed it, as it does in
        // SQL mode when the name is taken.
        return set.cursor(entries.first().alias);
    }
    // As a member it is built before SetUp runs, so the temporary program folder is there when the
    // company is created.
    ScopedFakes fakes;
};

inline QString str(const DbError& e) { return e.message + QStringLiteral(" / ") + e.detail; }

}  // namespace zelvar::testing

// Printing values in assertion messages.
namespace zelvar::knih {
// GoogleTest finds PrintTo by the namespace of the argument, so this one has to stand beside
// Decimal and not among the test helpers.
inline void PrintTo(const Decimal& d, std::ostream* os) { *os << d.toString().toStdString(); }
}  // namespace zelvar::knih
// QString is in the global namespace unless Qt was built with one of its own; the macros put the
// function in the right place either way.
QT_BEGIN_NAMESPACE
inline void PrintTo(const QString& s, std::ostream* os) { *os << '"' << s.toStdString() << '"'; }
QT_END_NAMESPACE
