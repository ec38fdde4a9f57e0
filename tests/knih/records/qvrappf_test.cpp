// The record services of the service object on real company files: adding, deleting and
// saving with the conflict question and the duplicate-key messages, the duplicate check after
// a local save, undoing a new document with its number series, renaming, exclusive use and
// the probe of files in use, and the incremental search of a list.
#include <gtest/gtest.h>
#include <sqlite3.h>

#include <QFile>
#include <QSqlDatabase>
#include <QSqlDriver>

#include "fixture.h"
#include "knih/core/guid.h"
#include "knih/data/collation.h"
#include "knih/data/sqlitedialect.h"
#include "knih/data/sqlitestore.h"

#if defined(__linux__)
#include <fcntl.h>
#endif

namespace zelvar::testing {
namespace {

// The tests drive Qvrappf through a TestHost: a table is opened and selected, a record is changed
// in the cursor's buffer, and a service saves, undoes or renames it, reporting through fake
// message boxes. Results are checked twice, in the cursor and in the file, the latter over a
// separate connection that sees only committed data. A second DataSet plays another workstation.
// The SqlMode tests repeat part of this against FlakyServer, a Store that can be told to fail.
// Apprec, delrec and tableupdate name no table, so the right one must be selected before them.
QString s(const char* utf8) { return QString::fromUtf8(utf8); }

// Mind the two kinds of result: apprec, delrec and the cursor's set are false when nothing went
// wrong, while tableupdate is true when the record was saved.
class Qvrappf_ : public RecordsTest {
protected:
    TestHost host;
    // Declared after host, which it is built on, so that host is constructed first and destroyed
    // last.
    Qvrappf appf{host};
};

TEST_F(Qvrappf_, ApprecGivesANewRecordWhoseGuidSurvivesACopy) {
    rows(s("adresy"), {{{"ico", s("12345678")}, {"nazev", s("Alfa")}, {"mesto", s("Brno")}}});
    Cursor& a = host.open(s("adresy"), s("ico"));
    ASSERT_TRUE(a.first());
    const QString source = a.guid();
    // Taken before apprec, because afterwards the cursor stands on the new record.
    const RecordValues copy = scatter(a);

    ASSERT_FALSE(appf.apprec());
    const QString fresh = a.guid();
    // New records have a negative number until they are saved.
    EXPECT_LT(a.recno(), 0);
    EXPECT_TRUE(isGuidText(fresh));
    EXPECT_NE(fresh, source);
    ASSERT_FALSE(gather(a, copy));
    // The copy brought ico 12345678 along, which the unique index would refuse beside the source
    // row.
    ASSERT_FALSE(a.set(s("ico"), s("87654321")));
    EXPECT_EQ(a.guid(), fresh);
    EXPECT_EQ(a.text(s("mesto")), "Brno");

    EXPECT_TRUE(appf.tableupdate());
    EXPECT_FALSE(appf.apprecrecall);  // rows are really deleted: nothing is reused
    // Counting distinct guids gives 2 only if the copy was stored as a second row with a guid of
    // its own.
    EXPECT_EQ(stored(s("SELECT COUNT(DISTINCT guid) FROM adresy WHERE mesto = 'Brno'")).toInt(), 2);
}

TEST_F(Qvrappf_, DelrecDeletesTheRowWhenItIsSaved) {
    rows(s("adresy"), {{{"ico", s("11111111")}}, {{"ico", s("22222222")}}});
    Cursor& a = host.open(s("adresy"), s("ico"));
    ASSERT_TRUE(a.seek({s("11111111")}));
    // Only the buffer knows of the deletion at this point; the file still has both rows until the
    // row is committed.
    ASSERT_FALSE(appf.delrec());
    EXPECT_FALSE(a.lookup({s("11111111")}));  // gone for searches before the save
    EXPECT_EQ(stored(s("SELECT COUNT(*) FROM adresy")).toInt(), 2);

    ASSERT_TRUE(a.commitRow().ok());  // the list saves the current row at once
    EXPECT_EQ(stored(s("SELECT group_concat(ico) FROM adresy")).toString(), "22222222");
    EXPECT_FALSE(a.seek({s("11111111")}));
}

// Another workstation saves the same row between my reading and my saving.
TEST_F(Qvrappf_, AConflictAsksAndNoKeepsTheEditsYesOverwritesThatRowOnly) {
    rows(s("adresy"), {{{"ico", s("11111111")}, {"nazev", s("Alfa")}},
                       {{"ico", s("22222222")}, {"nazev", s("Beta")}}});
    Cursor& mine = host.open(s("adresy"), s("ico"));
    // A separate set with its own buffer, so its edits meet mine only in the file.
    DataSet theirs;
    Cursor& their = *theirs.use(s("adresy")).value();

    ASSERT_TRUE(mine.seek({s("22222222")}));
    ASSERT_FALSE(mine.set(s("mesto"), s("Praha")));  // another row of my buffer
    // Back to the row that will be in conflict; tableupdate saves the current row, while the edit
    // of 22222222 stays buffered.
    ASSERT_TRUE(mine.seek({s("11111111")}));
    ASSERT_FALSE(mine.set(s("nazev"), s("Alfa moje")));
    ASSERT_TRUE(their.locate([](const Cursor& c) { return c.text("ico") == "11111111"; }));
    ASSERT_FALSE(their.set(s("nazev"), s("Alfa jejich")));
    // Has to come after my set has read the row and before it saves, otherwise there is no
    // conflict to ask about.
    ASSERT_TRUE(their.commit().ok());

    fakes.messages->answers = {Answer::No};
    EXPECT_FALSE(appf.tableupdate());
    ASSERT_EQ(fakes.messages->boxes.size(), 1u);
    const MessageRequest& q = fakes.messages->boxes[0].request;
    EXPECT_EQ(q.text, s("Záznam byl modifikován jiným uživatelem. Přepsat?"));
    EXPECT_EQ(q.title, s(" Upozornění"));
    EXPECT_EQ(q.buttons, Buttons::YesNo);
    EXPECT_EQ(q.icon, MessageIcon::Question);
    // No is not an undo: my value stays in the buffer, the other user's stays in the file, and the
    // same save can be tried again.
    EXPECT_EQ(mine.text(s("nazev")), s("Alfa moje"));
    EXPECT_TRUE(mine.rowChanged());
    EXPECT_EQ(stored(s("SELECT nazev FROM adresy WHERE ico = '11111111'")).toString(),
              s("Alfa jejich"));

    fakes.messages->answers = {Answer::Yes};
    EXPECT_TRUE(appf.tableupdate());
    EXPECT_EQ(stored(s("SELECT nazev FROM adresy WHERE ico = '11111111'")).toString(),
              s("Alfa moje"));
    // The other buffered row was not forced along.
    EXPECT_EQ(stored(s("SELECT mesto FROM adresy WHERE ico = '22222222'")).toString(), "");
    // "Praha" is still waiting to be saved.
    EXPECT_TRUE(mine.hasChanges());
}

// Yes cannot overwrite a row that no longer exists. After the question a second message without a
// choice appears, the save reports failure, and the row is not created again.
TEST_F(Qvrappf_, YesOverARowDeletedMeanwhileIsNoSuccess) {
    rows(s("adresy"), {{{"ico", s("11111111")}, {"nazev", s("Alfa")}}});
    Cursor& mine = host.open(s("adresy"), s("ico"));
    ASSERT_TRUE(mine.first());
    ASSERT_FALSE(mine.set(s("nazev"), s("Alfa moje")));
    DataSet theirs;
    Cursor& their = *theirs.use(s("adresy")).value();
    ASSERT_TRUE(their.first());
    ASSERT_FALSE(their.remove());
    ASSERT_TRUE(their.commit().ok());

    fakes.messages->answers = {Answer::Yes};
    EXPECT_FALSE(appf.tableupdate());
    EXPECT_EQ(fakes.messages->texts(),
              (QStringList{s("Záznam byl modifikován jiným uživatelem. Přepsat?"),
                           s("Záznam byl modifikován jiným uživatelem.")}));
    EXPECT_EQ(stored(s("SELECT COUNT(*) FROM adresy")).toInt(), 0);
    // The user's edits are kept even though there is no row left to write them to.
    EXPECT_TRUE(mine.rowChanged());
}

// Each table's unique index refuses the second record, and the wording depends on the table. A
// refused save must leave the record and its value in place, so that correcting the one field is
// enough to save it.
TEST_F(Qvrappf_, ADuplicateKeyShowsTheTablesMessageAndKeepsTheRecord) {
    const struct {
        const char* table;
        const char* field;
        const char* taken;
        const char* free;
        const char* message;
    } cases[] = {
        {"adresy", "ico", "12345678", "12345679", "Nelze uložit duplicitní IČ."},
        {"fakprij", "doklad", "FP10000001", "FP10000002", "Nelze uložit duplicitní číslo dokladu."},
        {"stredisk", "cislo", "7", "8", "Nelze uložit duplicitní pořadové číslo věty."},
        {"cisrady", "rada", "FV1", "FV2", "Nelze uložit duplicitní klíč věty."},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.table);
        fakes.messages->boxes.clear();
        rows(s(c.table), {{{c.field, s(c.taken)}}});
        Cursor& t = host.open(s(c.table));
        ASSERT_FALSE(appf.apprec());
        ASSERT_FALSE(t.set(s(c.field), s(c.taken)));

        EXPECT_FALSE(appf.tableupdate());
        ASSERT_EQ(fakes.messages->boxes.size(), 1u);
        EXPECT_EQ(fakes.messages->boxes[0].request.text, s(c.message));
        EXPECT_EQ(fakes.messages->boxes[0].request.title, s("Upozornění"));
        EXPECT_TRUE(t.rowChanged());
        EXPECT_EQ(t.text(s(c.field)), s(c.taken));

        ASSERT_FALSE(t.set(s(c.field), s(c.free)));  // the user corrects the value
        EXPECT_TRUE(appf.tableupdate());
        // Two rows are the one that took the key and the corrected one; the refused attempt added
        // none.
        EXPECT_EQ(stored(s("SELECT COUNT(*) FROM ") + s(c.table)).toInt(), 2);
    }
}

// The table has no unique index, so the duplicate gets into the file and only the check after the
// save can find it. Primarykey then takes the saved row out of the file again and leaves its
// values in the window as a new record.
TEST_F(Qvrappf_, PrimarykeyTurnsADuplicatedSaveBackIntoANewRecord) {
    rows(s("texty"), {{{"kod", s("A1")}, {"text", s("první")}}});
    Cursor& t = host.open(s("texty"), s("kod"));
    ASSERT_FALSE(appf.apprec());
    ASSERT_FALSE(t.set(s("kod"), s("A1")));
    ASSERT_FALSE(t.set(s("text"), s("druhý")));
    ASSERT_TRUE(appf.tableupdate());  // no unique index: another workstation's number
    EXPECT_EQ(stored(s("SELECT COUNT(*) FROM texty")).toInt(), 2);

    // False means the key was found twice; the caller must not treat the record as stored.
    EXPECT_FALSE(appf.primarykey(s("kod")));
    EXPECT_EQ(fakes.messages->texts(),
              QStringList{s("Nepodařilo se uložit jedinečný klíč, zopakujte prosím operaci")});
    EXPECT_EQ(fakes.messages->boxes[0].request.title, s(" Upozornění"));
    EXPECT_EQ(stored(s("SELECT group_concat(text) FROM texty")).toString(), s("první"));
    EXPECT_LT(t.recno(), 0);  // a new record, not saved, with the user's values
    EXPECT_EQ(t.text(s("kod")), "A1");
    EXPECT_EQ(t.text(s("text")), s("druhý"));

    ASSERT_FALSE(t.set(s("kod"), s("A2")));
    ASSERT_TRUE(appf.tableupdate());
    // With A2 the key is unique, so the answer is true and no further message appears.
    EXPECT_TRUE(appf.primarykey(s("kod")));
    EXPECT_EQ(stored(s("SELECT group_concat(kod || '=' || text, ';') FROM texty")).toString(),
              s("A1=první;A2=druhý"));
    EXPECT_EQ(fakes.messages->boxes.size(), 1u);
}

// A new invoice was saved with the number the series issued, then its items failed.
TEST_F(Qvrappf_, ReverseupdatedrecordPutsTheSeriesBackOnlyWhenItStillFollows) {
    rows(s("cisrady"), {{{"rada", s("FP1")}, {"cislo", s("0000124")}},
                        {{"rada", s("FP2")}, {"cislo", s("0000125")}}});
    // A document number is three characters of series and seven of number: FP10000123 is FP1 and
    // 0000123. The series is put back only if it stands exactly one higher. For FP1, 0000123 + 1 =
    // 0000124 matches, so it returns to 0000123; for FP2 it stands at 0000125, and going back
    // would issue 0000124 twice.
    const struct {
        const char* doklad;
        const char* rada;
        const char* after;
    } cases[] = {
        {"FP10000123", "FP1", "0000123"},  // nobody took a number since: issued again
        {"FP20000123", "FP2", "0000125"},  // 0000124 was taken meanwhile: untouched
    };
    Cursor& fa = host.open(s("fakprij"), s("doklad"));
    for (const auto& c : cases) {
        SCOPED_TRACE(c.doklad);
        fakes.messages->boxes.clear();
        host.select(s("fakprij"));
        ASSERT_FALSE(appf.apprec());
        ASSERT_FALSE(fa.set(s("doklad"), s(c.doklad)));
        ASSERT_FALSE(fa.set(s("celkem"), Decimal::fromString(s("1210.50"))));
        // The document has to be in the file first, since the call below undoes a finished save.
        ASSERT_TRUE(appf.tableupdate());

        // The second argument says that the document is new; with false, as in the last part,
        // neither the row nor the series is touched.
        EXPECT_FALSE(appf.reverseupdatedrecord(s("fakprij"), true));
        EXPECT_EQ(fakes.messages->texts(),
                  QStringList{s("Programu nedokončil transakci uložení položek v zadaném čase, "
                                "zopakujte prosím operaci.")});
        EXPECT_EQ(stored(s("SELECT COUNT(*) FROM fakprij")).toInt(), 0);
        // The row left the file but lives on as an unsaved record with its number and amount, so
        // the user can repeat the save.
        EXPECT_LT(fa.recno(), 0);
        EXPECT_EQ(fa.text(s("doklad")), s(c.doklad));
        EXPECT_EQ(fa.number(s("celkem")), Decimal::fromString(s("1210.50")));
        EXPECT_EQ(
            stored(s("SELECT cislo FROM cisrady WHERE rada = '") + s(c.rada) + "'").toString(),
            s(c.after));
        // Discards the unsaved record before the next case adds another.
        fa.revert();
    }

    // A document that existed before keeps its record and its series.
    rows(s("fakprij"), {{{"doklad", s("FP10000120")}}});
    // The row was written over another connection, so the open cursor has to read the table again
    // before it can seek it.
    ASSERT_FALSE(fa.requery());
    ASSERT_TRUE(fa.seek({s("FP10000120")}));
    EXPECT_FALSE(appf.reverseupdatedrecord(s("fakprij"), false));
    EXPECT_EQ(stored(s("SELECT COUNT(*) FROM fakprij")).toInt(), 1);
    EXPECT_EQ(stored(s("SELECT cislo FROM cisrady WHERE rada = 'FP1'")).toString(), "0000123");
}

// A record counts as empty if nothing but its key is filled in. A text of blanks is empty too,
// while a logical field set to true is not. The key's name is matched regardless of case, as "KOD"
// shows.
TEST_F(Qvrappf_, EmptyrecLooksAtEveryFieldButTheKey) {
    Cursor& t = host.open(s("texty"));
    const struct {
        const char* field;
        Value value;
        bool empty;
    } cases[] = {
        {"kod", s("A1"), true},
        {"text", s(" "), true},
        {"text", s("něco"), false},
        {"tisk", true, false},
    };
    for (const auto& c : cases) {
        ASSERT_FALSE(appf.apprec());
        ASSERT_FALSE(t.set(s(c.field), c.value));
        EXPECT_EQ(appf.emptyrec(s("KOD")), c.empty) << c.field;
        // Naming the table gives the same answer as relying on the selected one.
        EXPECT_EQ(appf.emptyrec(s("kod"), s("texty")), c.empty) << c.field;
        // Takes the added record away, so each case is judged on a record with a single field set.
        t.revert();
    }
}

TEST_F(Qvrappf_, ReplvalueRenamesTheValueWithBoundValues) {
    // The apostrophe in 11'1 would end the literal if the value were pasted into the SQL text; it
    // works only when bound.
    rows(s("fakprij"), {{{"doklad", s("FP1")}, {"ico", s("11'1")}},
                        {{"doklad", s("FP2")}, {"ico", s("11'1")}},
                        {{"doklad", s("FP3")}, {"ico", s("222")}}});
    Cursor& fa = host.open(s("fakprij"), s("doklad"));

    // Returns the number of rows changed: FP1 and FP2 have the old value, FP3 does not.
    EXPECT_EQ(appf.replvalue(s("fakprij"), s("ico"), s("11'1"), s("333")), 2);
    EXPECT_EQ(host.captions.back(), s("Opravuji evidenci \"fakprij\""));
    ASSERT_TRUE(fa.seek({s("FP2")}));
    EXPECT_EQ(fa.text(s("ico")), "333");  // the window's table shows the change

    // The extra condition narrows the change, and its value is bound as well: FP1 and FP2 both
    // hold 333 now, but only FP1 is renamed.
    EXPECT_EQ(
        appf.replvalue(s("fakprij"), s("ico"), s("333"), s("444"), s("doklad = ?"), {s("FP1")}), 1);
    EXPECT_EQ(appf.replvalue(s("fakprij"), s("ico"), s("999"), s("444")), 0);
    EXPECT_EQ(stored(s("SELECT group_concat(doklad || '=' || ico, ';') FROM fakprij")).toString(),
              s("FP1=444;FP2=333;FP3=222"));
    DbError e;
    // The field does not exist, so the result is -1 with the reason in e. That keeps a failure
    // apart from 0, which means no row had the value.
    EXPECT_EQ(appf.replvalue(s("fakprij"), s("nic"), s("1"), s("2"), {}, {}, &e), -1);
    EXPECT_EQ(e.kind, ErrorKind::NotFound);
}

TEST_F(Qvrappf_, UsexclHoldsTheCompanyFileUntilTheTableIsReopenedShared) {
    rows(s("adresy"), {{{"ico", s("11111111")}, {"nazev", s("Alfa")}}});
    DataSet other;
    Store& theirs = other.work();
    const QString failure =
        s("Programu se nepodařilo výhradně otevřít soubor \"adresy\". Operační systém, nebo "
          "některý z uživatelů, jej nadále používají.");
    {
        // Another workstation is in the middle of a save.
        Transaction t(theirs);
        // The write makes this connection hold SQLite's write lock, which stands in the way of
        // exclusive use until the block ends.
        ASSERT_TRUE(theirs.exec(s("UPDATE adresy SET mesto = 'Brno'")));
        EXPECT_FALSE(appf.usexcl(s("adresy"), s("SET")));
        EXPECT_EQ(fakes.messages->texts(), QStringList{failure});
        EXPECT_EQ(fakes.messages->boxes[0].request.title, s(" Upozornění"));
    }

    // Succeeds because leaving the block has ended the other transaction.
    ASSERT_TRUE(appf.usexcl(s("adresy"), s("SET")));
    EXPECT_EQ(host.selectedAlias(), "adresy");
    // While the file is held, a writer on another connection gets a Locked error instead of
    // changing it.
    auto blocked = theirs.exec(s("UPDATE adresy SET mesto = 'Brno'"));
    ASSERT_FALSE(blocked);
    EXPECT_EQ(blocked.error().kind, ErrorKind::Locked);
    // The window itself works on the table meanwhile.
    Cursor& a = host.set.cursor(s("adresy"));
    ASSERT_TRUE(a.first());
    ASSERT_FALSE(a.set(s("nazev"), s("Alfa nová")));
    // The holder must not lock itself out: saving from the window works during exclusive use.
    EXPECT_TRUE(appf.tableupdate());

    // RES gives the file up and opens the table shared again, so the other connection's write now
    // goes through.
    ASSERT_TRUE(appf.usexcl(s("adresy"), s("RES")));
    EXPECT_TRUE(theirs.exec(s("UPDATE adresy SET mesto = 'Brno'")));
    // Both changes are there: the name saved under exclusive use and the town written after it.
    EXPECT_EQ(stored(s("SELECT nazev || '/' || mesto FROM adresy")).toString(),
              s("Alfa nová/Brno"));
    // The only message is the one from the first, refused attempt.
    EXPECT_EQ(fakes.messages->boxes.size(), 1u);
    EXPECT_FALSE(appf.usexcl(s("neznama"), s("SET")));
}

TEST_F(Qvrappf_, TestexclusiveopenFailsOnAFileInUse) {
    const QString folder = fakes.path(s("Data/12")) + "\\";
    // Gives the folder a file of a second kind, so that the kinds can be told apart below.
    fakes.writeFile(s("Data/12/poznamka.txt"), "text");
    EXPECT_EQ(appf.testexclusiveopen(folder, s("db")), "OK");
    // The list of kinds may have blanks and capitals.
    EXPECT_EQ(appf.testexclusiveopen(folder, s("TXT, db")), "OK");
    // A folder without files of the kind is no obstacle, and a forward slash at the end works as
    // well as a backslash.
    EXPECT_EQ(appf.testexclusiveopen(fakes.path(s("Data")) + "/", s("xyz")), "OK");
    // The caption shows the check while it runs and must be put back afterwards, whatever the
    // result; it is checked again after a FAIL.
    EXPECT_EQ(host.captions.back(), s("Adresář"));
    EXPECT_TRUE(
        host.captions.contains(s("Kontroluji, zda nejsou data otevřená z jiné aplikace...")));

    {
        DataSet other;
        Transaction t(other.work());
        ASSERT_TRUE(other.work().exec(s("UPDATE adresy SET mesto = 'Brno'")));
        // One file in use is enough to fail the whole list, although the txt file is free, as the
        // next check shows.
        EXPECT_EQ(appf.testexclusiveopen(folder, s("txt,db")), "FAIL");
        EXPECT_EQ(appf.testexclusiveopen(folder, s("txt")), "OK");
    }
    // The lock went with the transaction, so the same probe passes again.
    EXPECT_EQ(appf.testexclusiveopen(folder, s("db")), "OK");
    EXPECT_EQ(stored(s("SELECT COUNT(*) FROM adresy")).toInt(), 0);
    EXPECT_EQ(host.captions.back(), s("Adresář"));

#if defined(__linux__) && defined(F_OFD_SETLK)
    // Another program holding a lock on a file of the kind.
    QFile held(fakes.path(s("Data/12/poznamka.txt")));
    ASSERT_TRUE(held.open(QIODevice::ReadWrite));
    // Zeroed start and length make the lock cover the whole file, and Linux requires l_pid to be 0
    // for this kind of lock.
    struct flock lock {};
    lock.l_type = F_WRLCK;
    lock.l_whence = SEEK_SET;
    // An F_OFD_SETLK lock belongs to this open file, not to the process. An ordinary F_SETLK lock
    // would not conflict with a probe made by the same process, and the test could not play
    // another program.
    ASSERT_EQ(fcntl(held.handle(), F_OFD_SETLK, &lock), 0);
    EXPECT_EQ(appf.testexclusiveopen(folder, s("txt")), "FAIL");
    // Closing the file releases the lock.
    held.close();
    EXPECT_EQ(appf.testexclusiveopen(folder, s("txt")), "OK");
#endif
}

// The grid of a list window with its search combo and search box.
struct FakeList : SeekList {
    Cursor* table = nullptr;
    int item = 1;
    // Counts the calls, so the test can tell one switch of the search item from a repeated one.
    int itemChanges = 0;
    QString text;
    // The keys that keybseek did not use itself but passed on to the grid.
    std::vector<int> gridKeys;

    Cursor* gridTable() override { return table; }
    int searchItem() const override { return item; }
    void setSearchItem(int i) override {
        item = i;
        ++itemChanges;
    }
    QString searchText() const override { return text; }
    void setSearchText(const QString& t) override { text = t; }
    void gridKeyPress(int key) override { gridKeys.push_back(key); }
};

// Each step depends on the text and row left by the one before. In the index on nazev the rows
// stand as Alfa, Beta, Bětka. "b" becomes "B" and finds Beta, "ě" narrows it to Bětka, and "x"
// matches nothing and is dropped; after Backspace the search for "B" goes back to Beta.
TEST_F(Qvrappf_, KeybseekNarrowsTheSearchKeyByKey) {
    rows(s("adresy"), {{{"ico", s("1")}, {"nazev", s("Beta")}},
                       {{"ico", s("2")}, {"nazev", s("Alfa")}},
                       {{"ico", s("3")}, {"nazev", s("Bětka")}}});
    FakeList list;
    // Opened in the order of nazev, the field that is searched.
    list.table = &host.open(s("adresy"), s("nazev"));
    const struct {
        int key;
        const char* text;
        const char* row;
    } steps[] = {
        {'b', "B", "Beta"},   {0xEC, "BĚ", "Bětka"},  // ě in the program's code page
        {'x', "BĚ", "Bětka"},  // nothing further: the key is dropped, the row stays
        {127, "B", "Beta"},    // Backspace
        {127, "", "Beta"},    {127, "", "Beta"},  // Backspace on an empty text changes nothing
        {'a', "A", "Alfa"},   {7, "", "Alfa"},    // Delete empties the text
        {13, "", "Alfa"},                         // Enter belongs to the grid
        {'B', "B", "Beta"},
    };
    for (const auto& st : steps) {
        // The last argument is the search item that belongs to nazev. The list starts at 1, so the
        // first key switches it to 2 and the later ones find it already set.
        appf.keybseek(list, st.key, s("nazev"), 2);
        EXPECT_EQ(list.text, s(st.text)) << "key " << st.key;
        EXPECT_EQ(list.table->text(s("nazev")), s(st.row)) << "key " << st.key;
    }
    // Backspace and Delete are used up by the search; only Enter reaches the grid.
    EXPECT_EQ(list.gridKeys, std::vector<int>{13});
    EXPECT_EQ(list.itemChanges, 1);
    EXPECT_EQ(list.item, 2);
}

// --- SQL mode: the company's tables on a server ---------------------------------------------

// Texts go to a server never as NULL (Qt's SQLite driver would bind an empty one so).
class ServerTexts : public SqliteDialect {
public:
    QVariant toDb(const Value& value, const ColumnDef* column) const override {
        const QVariant v = SqliteDialect::toDb(value, column);
        // Only null texts are replaced. Null values of other types still go out as NULL.
        if (v.typeId() == QMetaType::QString && v.toString().isNull())
            return QVariant(QStringLiteral(""));
        return v;
    }
};

// A server over a SQLite file whose connection can be cut.
class FlakyServer : public Store {
public:
    // Gives nullptr if the file cannot be opened, which SetUp checks before using the server.
    static std::shared_ptr<FlakyServer> open(const QString& path) {
        // Qt identifies connections by name throughout the process; reusing a name would replace
        // the connection that has it.
        static int n = 0;
        const QString name = QStringLiteral("zelvar_records_server_%1").arg(++n);
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), name);
        db.setDatabaseName(path);
        if (!db.open()) return nullptr;
        const QVariant h = db.driver()->handle();
        // SQLite keeps collations per connection, so this one needs its own registration before a
        // statement uses the Czech order. The handle exists only once the database is open, hence
        // after open().
        registerCzechCollation(*static_cast<sqlite3* const*>(h.constData()));
        // The constructor is private, so std::make_shared could not call it.
        return std::shared_ptr<FlakyServer>(new FlakyServer(db, name));
    }
    // The order matters. Open transactions are rolled back and prepared statements dropped while
    // the connection still works. Then db_ is replaced by an empty object, because removeDatabase
    // needs every copy of the connection gone, the member included.
    ~FlakyServer() override {
        while (depth() > 0) rollback();
        dropStatements();
        db_.close();
        db_ = QSqlDatabase();
        QSqlDatabase::removeDatabase(name_);
    }
    // A cut connection shows up here as a missing statement plus an error, the way a caller would
    // meet a lost server.
    std::unique_ptr<Statement> prepare(const QString& sql, DbError* error) override {
        if (broken) {
            if (error) *error = cut(sql);
            return nullptr;
        }
        return Store::prepare(sql, error);
    }
    // May be set at any time; both overrides look at it on each call, so work already begun fails
    // at its next statement.
    bool broken = false;

protected:
    // Control statements take this path instead of prepare, so it has to be cut as well.
    DbError execControl(const QString& sql) override {
        return broken ? cut(sql) : Store::execControl(sql);
    }

private:
    FlakyServer(QSqlDatabase db, QString name)
        : Store(std::move(db), std::make_unique<ServerTexts>()), name_(std::move(name)) {}
    // The Connection kind sets this failure apart from a conflict or a duplicate key, where the
    // record stays open for another try.
    static DbError cut(const QString& sql) {
        return {ErrorKind::Connection, errnum::kConnectionLost, s("Spojení bylo přerušeno"), sql};
    }
    // Kept separately because the destructor needs it after db_ has been emptied.
    QString name_;
};

class SqlMode : public Qvrappf_ {
protected:
    // The base comes first, since it declares the tables that are looked up here. The server gets
    // only adresy and fakprij, with one address already in it, before the hook and the SQL mode
    // flag direct table opening to it.
    void SetUp() override {
        Qvrappf_::SetUp();
        server = FlakyServer::open(fakes.path(s("server.db")));
        ASSERT_TRUE(server);
        ASSERT_FALSE(
            updateSchema(*server, {appSchema().find(s("adresy")), appSchema().find(s("fakprij"))}));
        ASSERT_TRUE(server->exec(s("INSERT INTO adresy (guid, ico, nazev) VALUES (?, ?, ?)"),
                                 {generateGuid(), s("12345678"), s("Alfa")}));
        setServerStores([this](DatabaseKind, const QString&) { return server; });
        appState().g_sqlverze = true;
    }
    // The hook captures this fixture and the flag is global, so both must be undone before the
    // next test.
    void TearDown() override {
        setServerStores({});
        appState().g_sqlverze = false;
    }
    Cursor& view(const QString& table) {
        auto c = host.set.use(table);
        EXPECT_TRUE(c) << c.error().message.toStdString();
        host.select(table);
        return *c.value();
    }
    std::shared_ptr<FlakyServer> server;
};

TEST_F(SqlMode, TheServersUniqueKeyGivesTheTablesMessage) {
    Cursor& a = view(s("adresy"));
    ASSERT_FALSE(appf.apprec());
    EXPECT_TRUE(isGuidText(a.guid()));
    ASSERT_FALSE(a.set(s("ico"), s("12345678")));
    EXPECT_FALSE(appf.tableupdate());
    EXPECT_EQ(fakes.messages->texts(), QStringList{s("Nelze uložit duplicitní IČ.")});
    EXPECT_TRUE(a.rowChanged());
    // True although the buffer still has the duplicate 12345678: in SQL mode the check after the
    // save leaves the matter to the server's unique key.
    EXPECT_TRUE(appf.primarykey(s("ico")));  // the server guards the key
    ASSERT_FALSE(a.set(s("ico"), s("87654321")));
    EXPECT_TRUE(appf.tableupdate());
    EXPECT_EQ(server->scalar(s("SELECT COUNT(*) FROM adresy")).value().toInt(), 2);
}

TEST_F(SqlMode, ABrokenConnectionRevertsTheWindowAndClosesItWithItsList) {
    Cursor& fa = view(s("fakprij"));
    // Leaves an unsaved row in a second table of the window, to show that the failure reaches
    // beyond the selected one.
    ASSERT_FALSE(fa.appendRow({{"doklad", s("FP10000001")}}));
    Cursor& a = view(s("adresy"));
    ASSERT_TRUE(a.first());
    ASSERT_FALSE(a.set(s("nazev"), s("Alfa nová")));
    // Cut only now, because opening the views and reading the row needed a working connection.
    server->broken = true;

    EXPECT_FALSE(appf.tableupdate());
    EXPECT_EQ(fakes.messages->texts(),
              QStringList{s("Nepodařilo se provést uložení dat vzdáleného pohledu dat na SQL "
                            "server.\nProgram je nucen ukončit bez uložení rozpracovaný formulář "
                            "a uzavřít aktuální seznam dokladů.")});
    EXPECT_EQ(fakes.messages->boxes[0].request.title, s(" Upozornění"));
    // Unlike a conflict or a duplicate, a lost connection discards the edits, and in both tables.
    EXPECT_FALSE(a.hasChanges());
    EXPECT_FALSE(fa.hasChanges());
    // The old value is back although the server cannot be asked for it.
    EXPECT_EQ(a.text(s("nazev")), "Alfa");
    // The window was told exactly once to close together with the one that opened it.
    EXPECT_EQ(host.closed, 1);
}

}  // namespace
}  // namespace zelvar::testing
