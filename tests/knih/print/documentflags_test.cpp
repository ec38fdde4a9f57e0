// The print flag of a document in the company file: found by number, set by a single-column
// update that keeps a change another workstation saved meanwhile.
#include "knih/print/documentflags.h"

#include <gtest/gtest.h>

#include "fakes.h"
#include "knih/data/dataset.h"
#include "knih/data/schema.h"
#include "knih/data/schemaupdate.h"

namespace zelvar::testing {
namespace {

using namespace zelvar::knih::print;

// The static flag lets repeated calls in one process add the table to the shared schema only once.
// The test calls this before it creates the company.
void declareFakvyst() {
    static bool done = false;
    if (done) return;
    done = true;
    appSchema().add(TableDef(QStringLiteral("fakvyst"), QStringLiteral("qvrj"))
                        .c(QStringLiteral("doklad"), 10, RefKind::Document)
                        .c(QStringLiteral("nazev"), 40)
                        .l(QStringLiteral("akcetisk"))
                        .l(QStringLiteral("akcemail")));
}

// Opens the table under its own name. A returned error counts as true, so EXPECT_FALSE means that
// opening succeeded.
Cursor& open(DataSet& set) {
    QList<DataEntry> entries{{"fakvyst", "qvrj", "fakvyst", {}}};
    EXPECT_FALSE(set.open(entries, QStringLiteral("faktury")));
    return set.cursor(QStringLiteral("fakvyst"));
}

TEST(SqlDocumentFlagsTest, SetsTheFlagAloneAndKeepsOtherChanges) {
    ScopedFakes fakes;
    declareFakvyst();
    appState().gs_firma = QStringLiteral("3");
    ASSERT_FALSE(createSystem());
    ASSERT_FALSE(createCompany(QStringLiteral("3")));
    DataSet mine;
    Cursor& fa = open(mine);
    ASSERT_FALSE(fa.appendRow(
        {{"doklad", QStringLiteral("FV20240001")}, {"nazev", QStringLiteral("Původní")}}));
    ASSERT_TRUE(fa.commit().ok());

    // This commit comes after mine has read the row, so mine still holds "Původní" when it sets
    // the flag.
    DataSet other;  // another workstation renames the document meanwhile
    Cursor& fb = open(other);
    fb.first();
    ASSERT_FALSE(fb.set(QStringLiteral("nazev"), QStringLiteral("Opravený")));
    ASSERT_TRUE(fb.commit().ok());

    SqlDocumentFlags flags(mine);
    // The appended row gave no value for the flag, yet it reads as false; nullopt is kept for a
    // document or table that is not found.
    EXPECT_EQ(flags.flag("fakvyst", "FV20240001", "akcetisk"), std::optional<bool>(false));
    EXPECT_EQ(flags.flag("fakvyst", "FV20249999", "akcetisk"), std::nullopt);
    EXPECT_EQ(flags.flag("adresy; DROP", "FV20240001", "akcetisk"), std::nullopt);
    EXPECT_FALSE(flags.setFlag("fakvyst", "FV20240001", "akcetisk"));
    EXPECT_EQ(flags.flag("fakvyst", "FV20240001", "akcetisk"), std::optional<bool>(true));
    EXPECT_EQ(flags.flag("fakvyst", "FV20240001", "akcemail"), std::optional<bool>(false));

    // A fresh set reads what is stored. Had setFlag written back the whole row held by mine, nazev
    // would be "Původní" again.
    DataSet check;
    Cursor& fc = open(check);
    fc.first();
    EXPECT_EQ(fc.text("nazev"), QStringLiteral("Opravený"));
    EXPECT_TRUE(fc.logical("akcetisk"));
}

}  // namespace
}  // namespace zelvar::testing
