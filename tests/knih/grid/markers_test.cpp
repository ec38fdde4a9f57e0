// The marker selects over a company's files: which rows get "D" and "H", what a failed
// select leaves, and the three states of a marker column.
#include "knih/grid/markers.h"

#include <gtest/gtest.h>

#include "gridfixture.h"

namespace zelvar::testing {
namespace {

using Fields = QList<std::pair<QString, Value>>;

class MarkersTest : public GridCompanyTest {
protected:
    void SetUp() override {
        // The base must run first, since rows() opens tables of the company it creates.
        GridCompanyTest::SetUp();
        // "222" is both a document number here and a partner's ico below, so a select that ignored
        // the table name of a linked file would mark this invoice by mistake.
        rows("fakvyst", "qvrj",
             {{{"doklad", "FV1"}}, {{"doklad", "FV2"}}, {{"doklad", "FV3"}}, {{"doklad", "222"}}});
        rows("adresy", "qvrs", {{{"ico", "111"}}, {{"ico", "222"}}});
        rows("dokumenty", "qvrs",
             {{{"tabulka", "fakvyst"}, {"klic", "FV2"}},
              {{"tabulka", "fakvyst"}, {"klic", "FV2"}},  // two files, one mark
              {{"tabulka", "adresy"}, {"klic", "FV3"}},   // another table's key
              {{"tabulka", "adresy"}, {"klic", "222"}}});
    }
};

TEST_F(MarkersTest, ThePartnerListMarksByIcoAndOtherListsByDocumentNumber) {
    struct Case {
        const char* table;
        const char* keyField;
        QStringList marked;
        QStringList plain;
    };
    // A link marks a row only if the listed table has that key: FV3 is linked under adresy, but no
    // partner has that ico, so it stays plain in both lists. An empty key has no mark.
    const Case cases[] = {
        {"fakvyst", "doklad", {"FV2"}, {"FV1", "FV3", "222", ""}},
        {"adresy", "ico", {"222"}, {"111", "FV3"}},
    };
    for (const Case& c : cases) {
        // The record source carries the working prefix, yet the key field found must be that of
        // the table behind it.
        const MarkerQuery q =
            dokumentyMarker(QString::fromUtf8(c.table), QStringLiteral("c_") + c.table);
        EXPECT_EQ(q.keyField, QString::fromUtf8(c.keyField));
        EXPECT_EQ(q.rowField, QString::fromUtf8(c.keyField));
        ASSERT_TRUE(buildMarker(set, q)) << c.table;
        // The work cursor holds one row per marked key, so the two files of FV2 count once.
        EXPECT_EQ(set.cursor(kSelectDokumenty).count(), c.marked.size()) << c.table;
        for (const QString& key : c.marked)
            EXPECT_EQ(markOf(set, q, key), "D") << key.toStdString();
        for (const QString& key : c.plain) EXPECT_EQ(markOf(set, q, key), "") << key.toStdString();
    }
    // One wait text for each of the two selects; looking up the marks shows none.
    EXPECT_EQ(fakes.messages->noticeTexts().count("Připravuji seznam svázaných dokumentů..."), 2);
}

TEST_F(MarkersTest, AFailedSelectClosesTheWorkCursorAndMarksNothing) {
    const MarkerQuery good = dokumentyMarker("fakvyst", "fakvyst");
    ASSERT_TRUE(buildMarker(set, good));
    ASSERT_TRUE(set.isOpen(kSelectDokumenty));
    struct Case {
        const char* name;
        MarkerQuery query;
        int notices;  // the select ran (its wait text) or not
    };
    // The first two get as far as the wait text and fail in the select. The third is refused by
    // its name before anything runs, hence no notice.
    const Case cases[] = {
        {"table without doklad", dokumentyMarker("strediska", "strediska"), 1},
        {"no such table", dokumentyMarker("neni", "neni"), 1},
        {"not a table name", dokumentyMarker("fakvyst; DELETE FROM dokumenty", "fakvyst"), 0},
    };
    for (const Case& c : cases) {
        // The good select is built again for each case, so there is an open cursor for the failing
        // one to close; otherwise the check that it is closed would prove nothing. The notices are
        // cleared after it, so only the failing select is counted.
        ASSERT_TRUE(buildMarker(set, good));
        fakes.messages->notices.clear();
        EXPECT_FALSE(buildMarker(set, c.query)) << c.name;
        EXPECT_FALSE(set.isOpen(kSelectDokumenty)) << c.name;
        // Asked with the good query on purpose: the mark FV2 had a moment ago must not survive the
        // failure.
        EXPECT_EQ(markOf(set, good, QStringLiteral("FV2")), "") << c.name;
        EXPECT_EQ(int(fakes.messages->notices.size()), c.notices) << c.name;
        EXPECT_TRUE(fakes.messages->boxes.empty()) << c.name;  // local mode reports nothing
    }
    // All four links are still there, so the DELETE inside the table name was not carried out.
    EXPECT_EQ(open("dokumenty", "qvrs").count(), 4);
}

TEST_F(MarkersTest, TerminalBatchesMarkTheirDocumentsAndLocallyNeverABlankGuid) {
    // The rows were saved without naming a guid, so the guids are read back through the cursor,
    // found by document number.
    Cursor& fa = open("fakvyst", "qvrj");
    ASSERT_TRUE(fa.seek({QStringLiteral("FV1")}, "doklad"));
    const QString fv1 = fa.guid();
    ASSERT_TRUE(fa.seek({QStringLiteral("FV2")}, "doklad"));
    const QString fv2 = fa.guid();
    // FV3 without a guid, as rows imported from old files may be.
    ASSERT_TRUE(set.work().exec(QStringLiteral("UPDATE fakvyst SET guid = '' WHERE doklad = ?"),
                                {QStringLiteral("FV3")}));
    rows("esdoklady", "qvrsk",
         {{{"doklad_guid", fv1}, {"status", "H"}},
          {{"doklad_guid", fv2}, {"status", "X"}},  // not turned into a document
          {{"doklad_guid", ""}, {"status", "H"}}});
    struct Case {
        bool localMode;
        qint64 rows;
    };
    // Locally only fv1 qualifies, which is one row. Otherwise the batch with the blank guid is
    // selected too, which makes two. fv2 is left out both times because its status is not "H".
    for (const Case c : {Case{true, 1}, Case{false, 2}}) {
        const MarkerQuery q = terminalMarker("fakvyst", "c_fakvyst", c.localMode);
        ASSERT_TRUE(buildMarker(set, q));
        EXPECT_EQ(set.cursor(kSelectExterniTerminal).count(), c.rows) << c.localMode;
        EXPECT_EQ(markOf(set, q, fv1), "H");
        EXPECT_EQ(markOf(set, q, fv2), "");
        // The lookup itself gives nothing for a blank key, so FV3 stays unmarked even when the
        // cursor holds a blank guid.
        EXPECT_EQ(markOf(set, q, QString()), "");
    }
    EXPECT_TRUE(fakes.messages->noticeTexts().contains(
        "Připravuji seznam dokladů z externího terminálu..."));
}

TEST(MarkerState, ATagAndAnOpenCursorTellTheThreeStates) {
    // The tag decides first: while it is empty the marker counts as not built, even if a cursor is
    // open. With a tag set, a closed cursor means that the select was tried and failed.
    EXPECT_EQ(markerState("", false), MarkerState::NotBuilt);
    EXPECT_EQ(markerState("", true), MarkerState::NotBuilt);
    EXPECT_EQ(markerState("SELECT", true), MarkerState::Built);
    EXPECT_EQ(markerState("SELECT", false), MarkerState::Failed);
}

}  // namespace
}  // namespace zelvar::testing
