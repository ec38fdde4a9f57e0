// A document saved with its items, payments and number series in one transaction.
#include "knih/data/documentset.h"

#include <gtest/gtest.h>

#include "fixture.h"

namespace zelvar::testing {
namespace {

// A document is spread over four cursors, the invoice, its items, its payments and the number
// series, and saved through one DocumentSet. SetUp opens the tables, stores a series row and adds
// the cursors to doc; edit() then fills their buffers without writing anything. doc.save() writes
// all of them or none, and doc.revert() empties them all. The tests compare the file, read with
// count(), with what the cursors still hold.
class DocumentSetTest : public CompanyTest {
protected:
    int count(const char* table) {
        // This asks the database and not a cursor, so rows that are only buffered are not counted.
        return set.work().scalar(QStringLiteral("SELECT count(*) FROM ") + table).value().toInt();
    }
    // A new invoice F1 with two items, a payment of `payment` and the series moved on.
    void edit(const Decimal& payment) {
        Cursor& h = set.cursor("fakvyst");
        Cursor& i = set.cursor("fvpoloz");
        Cursor& p = set.cursor("fvuhrady");
        Cursor& r = set.cursor("ciselnarada");
        ASSERT_FALSE(h.appendRow({{"doklad", QStringLiteral("F1")}, {"celkem", Decimal(300)}}));
        ASSERT_FALSE(i.appendRow({{"symbol", QStringLiteral("F1")}, {"cena", Decimal(100)}}));
        ASSERT_FALSE(i.appendRow({{"symbol", QStringLiteral("F1")}, {"cena", Decimal(200)}}));
        ASSERT_FALSE(p.appendRow({{"symbol", QStringLiteral("F1")}, {"castka", payment}}));
        // The series row already exists, and set() works on the current row, so the cursor has to
        // be placed on it first.
        r.first();
        ASSERT_FALSE(r.set("posledni", Decimal(1)));
    }
    void SetUp() override {
        CompanyTest::SetUp();
        QList<DataEntry> entries{{"fakvyst", "qvrj", "fakvyst", ""},
                                 {"fvpoloz", "qvrj", "fvpoloz", ""},
                                 {"fvuhrady", "qvrj", "fvuhrady", ""},
                                 {"ciselnarada", "qvrs", "ciselnarada", ""}};
        ASSERT_FALSE(set.open(entries, "faktury"));
        Cursor& r = set.cursor("ciselnarada");
        // Saved separately, before the document: each later save then mixes new rows in three
        // tables with a change to an existing row in the fourth.
        ASSERT_FALSE(r.appendRow({{"rada", QStringLiteral("FV")}}));
        ASSERT_TRUE(r.commit().ok());
        // The order matters to the failure test: fvuhrady comes third, with two tables of new rows
        // before it and the series after it.
        doc.add(set.cursor("fakvyst"))
            .add(set.cursor("fvpoloz"))
            .add(set.cursor("fvuhrady"))
            .add(set.cursor("ciselnarada"));
    }
    DataSet set;
    // Declared after set and therefore destroyed before it, while the cursors added to it still
    // exist.
    DocumentSet doc;
};

TEST_F(DocumentSetTest, SavesAllTablesTogether) {
    edit(Decimal(300));
    ASSERT_TRUE(doc.save().ok());
    EXPECT_EQ(count("fakvyst"), 1);
    EXPECT_EQ(count("fvpoloz"), 2);
    EXPECT_EQ(count("fvuhrady"), 1);
    EXPECT_EQ(set.work().scalar("SELECT posledni FROM ciselnarada").value().toInt(), 1);
    EXPECT_FALSE(doc.hasChanges());
}

TEST_F(DocumentSetTest, AFailureOnTheThirdTableWritesNothingAndKeepsTheBuffers) {
    // A width of 10 with two decimals leaves 10 - 1 - 2 = 7 digits before the point, and this
    // amount has 9.
    edit(Decimal::fromString("123456789.00"));  // too wide for fvuhrady.castka N(10,2)
    const CommitResult r = doc.save();
    EXPECT_EQ(r.status, CommitStatus::Failed);
    EXPECT_EQ(r.error.message,
              "Upozornění: přeplněna hodnota numerické položky castka: 123456789.00");
    EXPECT_EQ(count("fakvyst"), 0);
    EXPECT_EQ(count("fvpoloz"), 0);
    EXPECT_EQ(count("fvuhrady"), 0);
    // The series must not move on without its invoice, or a number would be missing from it.
    EXPECT_EQ(set.work().scalar("SELECT posledni FROM ciselnarada").value().toInt(), 0);
    EXPECT_TRUE(set.cursor("fakvyst").hasChanges());
    // The cursor counts its buffered rows, so it still has both items although the table is empty.
    EXPECT_EQ(set.cursor("fvpoloz").count(), 2);
    // Corrected, the same buffers save.
    Cursor& p = set.cursor("fvuhrady");
    p.first();
    ASSERT_FALSE(p.set("castka", Decimal(300)));
    ASSERT_TRUE(doc.save().ok());
    EXPECT_EQ(count("fvpoloz"), 2);
    EXPECT_EQ(count("fvuhrady"), 1);
}

TEST_F(DocumentSetTest, RevertDropsEveryBuffer) {
    edit(Decimal(300));
    doc.revert();
    EXPECT_FALSE(doc.hasChanges());
    EXPECT_EQ(set.cursor("fvpoloz").count(), 0);
    // With nothing left to write, saving succeeds and adds no rows.
    EXPECT_TRUE(doc.save().ok());
    EXPECT_EQ(count("fakvyst"), 0);
}

TEST_F(DocumentSetTest, RenumbersItemsInTheirOrder) {
    Cursor& i = set.cursor("fvpoloz");
    // The old numbers are deliberately out of sequence. Numbering by position gives 1, 2, 3,
    // whereas going by the old values would give 2, 1, 3.
    for (int n : {7, 3, 9}) ASSERT_FALSE(i.appendRow({{"poradi", Decimal(n)}}));
    ASSERT_FALSE(DocumentSet::renumber(i, "poradi"));
    QStringList got;
    for (i.first(); !i.atEnd(); i.next()) got << i.number("poradi").toString();
    EXPECT_EQ(got, (QStringList{"1", "2", "3"}));
}

}  // namespace
}  // namespace zelvar::testing
