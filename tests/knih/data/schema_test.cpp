// Schema as data: declarations create a company file and bring an older file up to date.
#include <gtest/gtest.h>

#include "fixture.h"
#include "knih/data/sqlitestore.h"

namespace zelvar::testing {
namespace {

// Compares the application schema, as plain definitions, with what SQLite really holds after
// tables are created or updated. One test reads the definitions from appSchema() and then the
// indexes of a work store. Another builds a company file from a cut-down definition, closes it,
// runs createCompany() over it twice and reopens it to inspect the result. The last needs no
// database and checks the width rule for numeric columns. indexes() asks SQLite's own catalogue,
// sorted by name so that lists can be compared.
class SchemaTest : public CompanyTest {
protected:
    QStringList indexes(Store& s, const QString& table) {
        QStringList out;
        auto st = s.prepare("SELECT name FROM pragma_index_list(?) ORDER BY name");
        st->bind(0, table);
        st->exec();
        while (st->next()) out << st->value(0).toString();
        return out;
    }
};

TEST_F(SchemaTest, ReferenceColumnsAreAlwaysIndexedAndFoundFromTheSchema) {
    const TableDef* f = appSchema().find("fvpoloz");
    ASSERT_TRUE(f);
    QStringList tags;
    for (const auto& x : f->allIndexes()) tags << x.tag;
    EXPECT_EQ(tags, (QStringList{"symbol", "klic"}));
    QStringList refs;
    for (const auto& r : appSchema().references(RefKind::Document))
        refs << r.table->name() + QLatin1Char('.') + r.column->name;
    EXPECT_EQ(refs, (QStringList{"fakvyst.doklad", "fvpoloz.symbol", "fvuhrady.symbol",
                                 "ucdenik.doklad"}));
    DataSet set;
    EXPECT_EQ(indexes(set.work(), "fvpoloz"),
              (QStringList{"fvpoloz_guid", "fvpoloz_klic", "fvpoloz_symbol"}));
}

TEST_F(SchemaTest, AnOlderFileGetsMissingTablesColumnsAndIndexesAndKeepsItsRows) {
    const QString file = fakes.path("Data/5/agenda.db");
    {
        // The file as an older version left it: fakvyst without celkem and the nazev index.
        TableDef old("fakvyst", "qvrj");
        old.c("doklad", 10).unique("doklad", {"doklad"}, QString());
        QDir().mkpath(fakes.path("Data/5"));
        auto s = SqliteStore::open(file, {.create = true}).value();
        // A returned error converts to true, so ASSERT_FALSE means the update succeeded.
        ASSERT_FALSE(updateSchema(*s, {&old}));
        ASSERT_TRUE(s->exec("INSERT INTO fakvyst (guid, doklad) VALUES ('G', 'F1')"));
    }
    ASSERT_FALSE(createCompany("5"));
    ASSERT_FALSE(createCompany("5"));  // a second run finds nothing to do
    auto s = SqliteStore::open(file).value();
    EXPECT_TRUE(s->columns("fakvyst").contains("celkem"));
    EXPECT_TRUE(indexes(*s, "fakvyst").contains("fakvyst_nazev"));
    EXPECT_TRUE(s->tables().contains("fvpoloz"));
    // In SQL, || gives NULL as soon as one operand is NULL, so "F1:0:" also proves that the old
    // row got 0 and an empty text in the new columns.
    EXPECT_EQ(
        s->scalar("SELECT doklad || ':' || celkem || ':' || nazev FROM fakvyst").value().toString(),
        "F1:0:");
}

TEST_F(SchemaTest, NumericWidthCountsSignDigitsAndPoint) {
    struct Case {
        int width, decimals;
        const char* value;
        bool fits;
    };
    // Width counts characters: at width 5 with two decimals "-9.99" takes five and fits, "-10.00"
    // takes six and does not.
    const Case cases[] = {
        {5, 2, "99.99", true},
        {5, 2, "100.00", false},
        {5, 2, "-9.99", true},
        {5, 2, "-10.00", false},
        {4, 0, "9999", true},
        {4, 0, "-999", true},
        {4, 0, "-1000", false},
        {14, 2, "99999999999.99", true},
        {14, 2, "99999999999.995", false},  // rounds up to a twelfth digit
    };
    for (const Case& k : cases) {
        ColumnDef c{"x", ColumnType::Numeric, k.width, k.decimals};
        EXPECT_EQ(fitNumeric(Decimal::fromString(k.value), c).has_value(), k.fits) << k.value;
    }
}

}  // namespace
}  // namespace zelvar::testing
