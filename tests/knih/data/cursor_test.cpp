// Cursor over a company table: positions, values as stored, order and seek, buffering with
// commit and revert, conflicts and refusals.
#include "knih/data/cursor.h"

#include <gtest/gtest.h>

#include "fixture.h"
#include "knih/core/guid.h"
#include "knih/data/sqlitestore.h"

namespace zelvar::testing {
namespace {

// The tests open the invoice table fakvyst in a fresh company folder, edit it through a cursor,
// and check the result through the cursor, through SQL or through a second DataSet. On a company
// table append, set and remove change a buffer; commit writes it and revert drops it. Calls such
// as append and set return an error object that is false on success, hence the ASSERT_FALSE around
// them. Where two DataSets appear, they act as two users with a connection each. The last two
// tests add temporary cursors, whose changes reach SQL at once.
class CursorTest : public CompanyTest {
protected:
    // Invoices with the given numbers and names, saved.
    Cursor& invoices(DataSet& set, const QList<std::pair<QString, QString>>& rows) {
        // No order is passed, so a test that depends on key order has to call setOrder itself.
        Cursor& c = openTable(set, QStringLiteral("fakvyst"), QStringLiteral("qvrj"));
        for (const auto& [doklad, nazev] : rows) {
            // append makes the new row current, so the two set calls below apply to it. EXPECT is
            // used because ASSERT returns without a value and cannot stand in a function that
            // returns a reference.
            EXPECT_FALSE(c.append());
            EXPECT_FALSE(c.set(QStringLiteral("doklad"), doklad));
            EXPECT_FALSE(c.set(QStringLiteral("nazev"), nazev));
        }
        // One commit saves all the rows, so a test starts with an empty buffer and rows that
        // already have their final record numbers.
        EXPECT_TRUE(c.commit().ok());
        return c;
    }
};

TEST_F(CursorTest, MovesOverRowsAndStopsAtBothEnds) {
    DataSet set;
    Cursor& c = invoices(set, {{"F1", "a"}, {"F2", "b"}, {"F3", "c"}});
    ASSERT_TRUE(c.first());
    EXPECT_EQ(c.text("doklad"), "F1");
    // The comma operator moves first and reads afterwards: next() goes from F1 to F2, and second
    // holds F2's record number. Of the two next() calls below, the first reaches F3 and the second
    // runs off the end.
    const qint64 second = (c.next(), c.recno());
    EXPECT_TRUE(c.next());
    EXPECT_FALSE(c.next());
    EXPECT_TRUE(c.atEnd());
    EXPECT_EQ(c.text("doklad"), "");  // at the end: the empty value
    EXPECT_TRUE(c.last());
    EXPECT_EQ(c.text("doklad"), "F3");
    EXPECT_TRUE(c.prev());
    // From F3 the first prev() gave F2 and this one gives F1, so the third has nowhere to go and
    // reports the beginning.
    EXPECT_TRUE(c.prev());
    EXPECT_FALSE(c.prev());
    EXPECT_TRUE(c.atBegin());
    EXPECT_TRUE(c.goTo(second));
    EXPECT_EQ(c.text("doklad"), "F2");
    EXPECT_FALSE(c.goTo(999));
    EXPECT_EQ(c.recno(), second);  // a failed goTo does not move
}

TEST_F(CursorTest, RecordNumbersAreNeverReused) {
    DataSet set;
    Cursor& c = invoices(set, {{"F1", "a"}, {"F2", "b"}});
    c.last();
    // The row with the highest number is the case that matters: a plain SQLite integer key takes
    // the highest existing number plus one, and would hand out this number again once the row is
    // gone.
    const qint64 last = c.recno();
    ASSERT_FALSE(c.remove());
    ASSERT_TRUE(c.commit().ok());
    ASSERT_FALSE(c.append());
    ASSERT_FALSE(c.set("doklad", QStringLiteral("F3")));
    ASSERT_TRUE(c.commit().ok());
    // Read after the commit, when the new row has exchanged its temporary negative number for the
    // one in the file.
    EXPECT_GT(c.recno(), last);
    EXPECT_TRUE(isGuidText(c.guid()));
}

TEST_F(CursorTest, StoresValuesExactlyAsTheirColumnsHoldThem) {
    struct Case {
        const char* field;
        Value in;
        Value out;
    };
    // Each case gives a field, the value set and the value another connection must read. Halves
    // round away from zero: 12345678901.345 becomes .35, where rounding to even would give .34,
    // and -0.005 becomes -0.01 instead of 0.00. Trailing blanks go from nazev but stay in
    // poznamka.
    const Case cases[] = {
        {"nazev", QStringLiteral("Novák   "), QStringLiteral("Novák")},  // no trailing blanks
        {"nazev", QString(50, QLatin1Char('x')), QString(40, QLatin1Char('x'))},  // width 40
        {"celkem", Decimal::fromString("0.1") + Decimal::fromString("0.2"),
         Decimal::fromString("0.30")},
        {"celkem", Decimal::fromString("12345678901.345"), Decimal::fromString("12345678901.35")},
        {"celkem", Decimal::fromString("-0.005"), Decimal::fromString("-0.01")},
        {"dat_vyst", Date(), Date()},
        {"dat_vyst", Date(2024, 2, 29), Date(2024, 2, 29)},
        {"uhrazeno", true, true},
        {"poznamka", QStringLiteral("řádek 1\nřádek 2  "), QStringLiteral("řádek 1\nřádek 2  ")},
    };
    for (const Case& k : cases) {
        DataSet set;
        Cursor& c = openTable(set, "fakvyst", "qvrj");
        ASSERT_FALSE(c.append());
        ASSERT_FALSE(c.set(k.field, k.in)) << k.field;
        ASSERT_TRUE(c.commit().ok()) << k.field;
        // This has to follow the commit. Before it the row has a temporary number that means
        // nothing to the other connection.
        const qint64 id = c.recno();
        DataSet other;  // another connection reads what the file holds
        Cursor& r = openTable(other, "fakvyst", "qvrj");
        ASSERT_TRUE(r.goTo(id));
        EXPECT_EQ(r.value(k.field), k.out) << k.field;
        // doklad stays empty in each case and has a unique index, so the row is removed before the
        // next case saves another one with the same key.
        ASSERT_FALSE(c.remove());
        ASSERT_TRUE(c.commit().ok());
    }
}

TEST_F(CursorTest, EmptyDateIsNullAndNumbersAreScaledIntegersInTheFile) {
    DataSet set;
    Cursor& c = openTable(set, "fakvyst", "qvrj");
    ASSERT_FALSE(c.append());
    ASSERT_FALSE(c.set("celkem", Decimal::fromString("1234.50")));
    ASSERT_TRUE(c.commit().ok());
    // typeof returns SQLite's storage class. dat_vyst was never set and must be null, and celkem
    // keeps two decimals as a whole number: 1234.50 times 100 is 123450.
    auto row = set.work().scalar(
        "SELECT typeof(dat_vyst) || ':' || typeof(celkem) || ':' || celkem FROM fakvyst");
    EXPECT_EQ(row.value().toString(), "null:integer:123450");
}

TEST_F(CursorTest, RefusesANumberTooWideNamingFieldAndValue) {
    DataSet set;
    Cursor& c = openTable(set, "fakvyst", "qvrj");
    ASSERT_FALSE(c.append());
    ASSERT_FALSE(c.set("doklad", QStringLiteral("F1")));
    // The width of 14 includes the point and both decimals, so 14 - 1 - 2 leaves 11 digits, and
    // this value has 12. set() still accepts it; the width is checked at commit.
    ASSERT_FALSE(c.set("celkem", Decimal::fromString("123456789012.00")));  // N(14,2): 11 digits
    const CommitResult r = c.commit();
    EXPECT_EQ(r.status, CommitStatus::Failed);
    EXPECT_EQ(r.error.number, 39);
    EXPECT_EQ(r.error.message,
              "Upozornění: přeplněna hodnota numerické položky celkem: 123456789012.00");
    EXPECT_EQ(c.number("celkem"), Decimal::fromString("123456789012"));  // kept, not set to 0
    EXPECT_EQ(set.work().scalar("SELECT count(*) FROM fakvyst").value().toInt(), 0);
    // The largest value that fits, with 11 digits before the point. The failed commit kept the row
    // in the buffer, so correcting the one field is enough to save it.
    ASSERT_FALSE(c.set("celkem", Decimal::fromString("99999999999.99")));
    EXPECT_TRUE(c.commit().ok());
}

TEST_F(CursorTest, RefusesAValueOfAnotherType) {
    DataSet set;
    Cursor& c = openTable(set, "fakvyst", "qvrj");
    ASSERT_FALSE(c.append());
    // A wrong type is refused by set() itself, unlike a number that is too wide, which waits for
    // the commit.
    const DbError e = c.set("celkem", QStringLiteral("sto"));
    EXPECT_EQ(e.number, errnum::kTypeMismatch);
    EXPECT_EQ(c.set("neni", QStringLiteral("x")).kind, ErrorKind::NotFound);
}

TEST_F(CursorTest, SeekFindsByTagAndAMissLeavesTheCursorAtTheEnd) {
    DataSet set;
    // F2 is appended before F1, so F1 coming first below proves that the tag decides the order.
    Cursor& c = invoices(set, {{"F2", "Beta"}, {"F1", "Alfa"}, {"F3", "Gama"}});
    ASSERT_FALSE(c.setOrder("doklad"));
    c.first();
    EXPECT_EQ(c.text("doklad"), "F1");
    // The list holds one value for each field of the current tag, here just doklad.
    EXPECT_TRUE(c.seek({QStringLiteral("F3")}));
    EXPECT_EQ(c.text("nazev"), "Gama");
    // Callers must test the result before they read fields: after a miss the cursor no longer
    // stands on a row, and text fields read as empty.
    EXPECT_FALSE(c.seek({QStringLiteral("F9")}));
    EXPECT_TRUE(c.atEnd());
    EXPECT_EQ(c.setOrder("neni").number, errnum::kTagNotFound);
}

TEST_F(CursorTest, LookupDoesNotMoveAndSeesBufferedKeys) {
    DataSet set;
    Cursor& c = invoices(set, {{"F1", "a"}, {"F2", "b"}});
    c.first();
    const qint64 here = c.recno();
    // The tag is named in the call, so no setOrder is needed, and the result is a record number,
    // or nothing on a miss.
    EXPECT_TRUE(c.lookup({QStringLiteral("F2")}, "doklad").has_value());
    EXPECT_EQ(c.recno(), here);
    // The lookups below must follow the buffer and not the file: the row is found under F7 and no
    // longer under F1, although the file still says F1. revert turns that round again.
    ASSERT_FALSE(c.set("doklad", QStringLiteral("F7")));  // buffered, not saved
    EXPECT_EQ(c.lookup({QStringLiteral("F7")}, "doklad"), here);
    EXPECT_FALSE(c.lookup({QStringLiteral("F1")}, "doklad").has_value());
    c.revert();
    EXPECT_EQ(c.lookup({QStringLiteral("F1")}, "doklad"), here);
}

TEST_F(CursorTest, LocateAndFilterSelectRows) {
    DataSet set;
    Cursor& c = invoices(set, {{"F1", "a"}, {"F2", "b"}, {"F3", "b"}});
    auto isB = [](const Cursor& x) { return x.text("nazev") == "b"; };
    // The cursor still stands on F3 from the appending, and F3 matches too, so landing on F2 shows
    // that locate searches from the first row. locateNext goes on from the current one.
    ASSERT_TRUE(c.locate(isB));
    EXPECT_EQ(c.text("doklad"), "F2");
    ASSERT_TRUE(c.locateNext(isB));
    EXPECT_EQ(c.text("doklad"), "F3");
    EXPECT_FALSE(c.locateNext(isB));
    EXPECT_TRUE(c.atEnd());
    ASSERT_FALSE(c.setFilter("nazev = ?", {QStringLiteral("b  ")}));  // bound, blanks ignored
    // count() respects the filter: F2 and F3 are counted and F1 is not.
    EXPECT_EQ(c.count(), 2);
    ASSERT_TRUE(c.first());
    EXPECT_EQ(c.text("doklad"), "F2");
}

TEST_F(CursorTest, BufferedChangesAreInvisibleToOthersUntilCommitAndRevertable) {
    DataSet set, other;
    Cursor& c = invoices(set, {{"F1", "a"}});
    Cursor& o = openTable(other, "fakvyst", "qvrj");
    c.first();
    ASSERT_FALSE(c.set("nazev", QStringLiteral("změna")));
    ASSERT_FALSE(c.append());
    ASSERT_FALSE(c.set("doklad", QStringLiteral("F2")));
    EXPECT_LT(c.recno(), 0);  // appended, not saved
    EXPECT_EQ(c.count(), 2);
    // Without a fresh query the count of 1 could simply be an old result; after it, the number is
    // what the file holds.
    o.requery();
    EXPECT_EQ(o.count(), 1);
    o.first();
    EXPECT_EQ(o.text("nazev"), "a");
    // revert undoes both kinds of change, the edited field of F1 and the whole appended row.
    c.revert();
    EXPECT_EQ(c.count(), 1);
    EXPECT_FALSE(c.hasChanges());
    c.first();
    EXPECT_EQ(c.text("nazev"), "a");
}

TEST_F(CursorTest, DeletedRowsAreSkippedAndGoneAfterCommit) {
    DataSet set;
    Cursor& c = invoices(set, {{"F1", "a"}, {"F2", "b"}, {"F3", "c"}});
    c.first();
    c.next();
    ASSERT_FALSE(c.remove());
    // remove() leaves the cursor at the place of the deleted row. From F2 one step therefore leads
    // to F3, and a loop that deletes and moves on skips nothing.
    EXPECT_TRUE(c.next());  // the row after the deleted one
    EXPECT_EQ(c.text("doklad"), "F3");
    EXPECT_EQ(c.count(), 2);
    ASSERT_TRUE(c.commit().ok());
    EXPECT_EQ(set.work().scalar("SELECT group_concat(doklad) FROM fakvyst").value().toString(),
              "F1,F3");
}

TEST_F(CursorTest, DuplicateKeyGivesTheTablesOwnMessageAndWritesNothing) {
    DataSet set;
    Cursor& c = invoices(set, {{"F1", "a"}});
    ASSERT_FALSE(c.append());
    // This row is valid and stands before the duplicate. The count of 1 in the file afterwards
    // shows that one bad row holds back the whole commit.
    ASSERT_FALSE(c.set("doklad", QStringLiteral("F2")));
    ASSERT_FALSE(c.append());
    ASSERT_FALSE(c.set("doklad", QStringLiteral("F1")));
    const CommitResult r = c.commit();
    EXPECT_EQ(r.status, CommitStatus::Duplicate);
    EXPECT_EQ(r.error.number, 1884);
    // The text is the one given to the unique index on doklad in declareTestTables.
    EXPECT_EQ(r.error.message, "Faktura s tímto číslem již existuje.");
    EXPECT_EQ(set.work().scalar("SELECT count(*) FROM fakvyst").value().toInt(), 1);
    EXPECT_EQ(c.count(), 3);  // both new rows still in the buffer
    // The cursor is still on the row appended last, the one with the duplicate key. Renamed to F3
    // it saves together with F2, which makes 1 + 2 = 3 rows.
    ASSERT_FALSE(c.set("doklad", QStringLiteral("F3")));
    EXPECT_TRUE(c.commit().ok());
    EXPECT_EQ(set.work().scalar("SELECT count(*) FROM fakvyst").value().toInt(), 3);
}

TEST_F(CursorTest, ConflictKeepsTheOtherChangeAndOverwriteTouchesOnlyThatRow) {
    DataSet mine, theirs;
    Cursor& m = invoices(mine, {{"F1", "a"}, {"F2", "b"}});
    Cursor& t = openTable(theirs, "fakvyst", "qvrj");
    m.first();
    // Both cursors must have read the row before either one commits. The conflict arises because m
    // still holds the old celkem as its original when t has already written another.
    t.first();
    ASSERT_FALSE(m.set("celkem", Decimal(100)));
    ASSERT_FALSE(t.set("celkem", Decimal(200)));
    ASSERT_FALSE(t.set("poznamka", QStringLiteral("jejich")));
    ASSERT_TRUE(t.commit().ok());
    const CommitResult r = m.commit();
    EXPECT_EQ(r.status, CommitStatus::Conflict);
    EXPECT_EQ(r.error.number, 1585);
    EXPECT_EQ(r.recno, m.recno());
    // The file holds their 200 as 20000, the amount in hundredths, so the refused commit wrote
    // nothing over it.
    EXPECT_EQ(mine.work().scalar("SELECT celkem FROM fakvyst WHERE doklad='F1'").value().toInt(),
              20000);

    // A change of other columns of the same row is no conflict: both are kept.
    ASSERT_FALSE(t.set("nazev", QStringLiteral("jejich název")));
    ASSERT_TRUE(t.commit().ok());

    // The queued answer goes to the question that commitAskingOverwrite puts after the conflict.
    // With Yes it writes m's row after all.
    fakes.messages->answers = {Answer::Yes};
    EXPECT_TRUE(commitAskingOverwrite(m).ok());
    EXPECT_EQ(fakes.messages->texts(),
              QStringList{"Záznam byl modifikován jiným uživatelem. Přepsat?"});
    auto v = mine.work().scalar(
        "SELECT group_concat(doklad || '=' || celkem || '/' || poznamka || '/' || nazev, ';') "
        "FROM fakvyst");
    // Only celkem comes from m, 100 stored as 10000. The note and the name are those t saved, so
    // overwriting does not put m's old copies of the other columns back. F2 is unchanged.
    EXPECT_EQ(v.value().toString(), "F1=10000/jejich/jejich název;F2=0//b");
}

TEST_F(CursorTest, ConflictAnsweredNoKeepsTheBuffer) {
    DataSet mine, theirs;
    Cursor& m = invoices(mine, {{"F1", "a"}});
    Cursor& t = openTable(theirs, "fakvyst", "qvrj");
    m.first();
    t.first();
    ASSERT_FALSE(m.set("nazev", QStringLiteral("moje")));
    ASSERT_FALSE(t.set("nazev", QStringLiteral("jejich")));
    ASSERT_TRUE(t.commit().ok());
    fakes.messages->answers = {Answer::No};
    // With No the conflict is handed back to the caller and the edit stays in the buffer.
    EXPECT_EQ(commitAskingOverwrite(m).status, CommitStatus::Conflict);
    EXPECT_EQ(m.text("nazev"), "moje");
    EXPECT_TRUE(m.hasChanges());
    ASSERT_FALSE(m.refresh());  // takes their row as the original, keeps my change
    EXPECT_EQ(m.oldValue("nazev"), Value(QStringLiteral("jejich")));
    // This commit compares with the original that refresh has just brought in. Against the older
    // original "a" it would be the same conflict again.
    EXPECT_TRUE(m.commit().ok());
}

TEST_F(CursorTest, DeletingARowChangedMeanwhileIsAConflict) {
    DataSet mine, theirs;
    Cursor& m = invoices(mine, {{"F1", "a"}});
    Cursor& t = openTable(theirs, "fakvyst", "qvrj");
    m.first();
    t.first();
    ASSERT_FALSE(t.set("nazev", QStringLiteral("jejich")));
    ASSERT_TRUE(t.commit().ok());
    // remove() only marks the row, so the conflict shows at the commit. m never touched nazev, yet
    // their change to it counts, since deleting the row would lose it.
    ASSERT_FALSE(m.remove());
    EXPECT_EQ(m.commit().status, CommitStatus::Conflict);
    EXPECT_EQ(mine.work().scalar("SELECT count(*) FROM fakvyst").value().toInt(), 1);
}

TEST_F(CursorTest, ReadingNeverWrites) {
    DataSet set;
    invoices(set, {{"F1", "a"}});
    DataSet reader;
    Cursor& r = openTable(reader, "fakvyst", "qvrj", "doklad");
    // total_changes() counts the rows changed through one connection since it was opened. Both
    // readings must therefore come from the reader's own connection, and the first is taken after
    // the table is open.
    const qint64 before = reader.work().scalar("SELECT total_changes()").value().toLongLong();
    r.first();
    // seek and the lookup below name no tag; they use the order doklad given when the table was
    // opened.
    r.seek({QStringLiteral("F1")});
    r.lookup({QStringLiteral("F1")});
    r.refresh();
    r.requery();
    (void)r.value("dat_vyst");
    EXPECT_EQ(reader.work().scalar("SELECT total_changes()").value().toLongLong(), before);
}

TEST_F(CursorTest, TemporaryCursorIsUnbufferedAndKeepsItsUniqueIndex) {
    DataSet set;
    TableDef fields("c_klice", "");
    fields.c("klic", 20).n("mnozstvi", 12, 3).unique("klic", {"klic"}, QString());
    auto c = set.createCursor(fields);
    ASSERT_TRUE(c) << str(c.error()).toStdString();
    Cursor& k = *c.value();
    ASSERT_FALSE(k.appendRow({{"klic", QStringLiteral("B")}, {"mnozstvi", Decimal(2)}}));
    ASSERT_FALSE(k.appendRow({{"klic", QStringLiteral("A")}, {"mnozstvi", Decimal(1)}}));
    // There is no commit to wait for, so the duplicate is reported by appendRow itself. The
    // refused row is dropped, as the sum at the end shows.
    EXPECT_EQ(k.appendRow({{"klic", QStringLiteral("A")}}).kind, ErrorKind::Duplicate);
    EXPECT_FALSE(k.hasChanges());
    ASSERT_FALSE(k.setOrder("klic"));
    k.first();
    EXPECT_EQ(k.text("klic"), "A");
    EXPECT_EQ(k.set("klic", QStringLiteral("B")).kind, ErrorKind::Duplicate);
    // A refused set puts the old value back, so the row does not keep a key that breaks the index.
    EXPECT_EQ(k.text("klic"), "A");
    // SQL sees it at once.
    EXPECT_EQ(set.work().scalar("SELECT sum(mnozstvi) FROM c_klice").value().toInt(), 3000);
}

TEST_F(CursorTest, StoredNameNamesTheRowsTableInItsStore) {
    DataSet set;
    Cursor& fa = invoices(set, {{"F1", "a"}, {"F2", "b"}});
    TableDef fields("c_klice", "");
    fields.c("klic", 20);
    Cursor& k = *set.createCursor(fields).value();
    ASSERT_FALSE(k.appendRow({{"klic", QStringLiteral("A")}}));
    // One table of the company file and one temporary table: for both, storedName() must be a name
    // that SQL on the cursor's own store() understands, and the counts must agree.
    for (const Cursor* c : {&fa, &k}) {
        const auto n = c->store().scalar("SELECT count(*) FROM " + c->storedName());
        ASSERT_TRUE(n) << str(n.error()).toStdString();
        EXPECT_EQ(n.value().toLongLong(), c->count()) << c->storedName().toStdString();
    }
}

}  // namespace
}  // namespace zelvar::testing
