// The record services of the general service object `qvrappf`, the member `appf` (or `procf`)
// of nearly every window: adding, deleting and saving the records of the window's current
// table with the program's own answers to conflicts and duplicate keys, the check of a
// duplicated key after a save, undoing the save of a new document (with its number series put
// back), renaming a value across a table, exclusive use of a table and the probe of files in
// use, exact comparison, incremental search in a list and the small code operations `strinkr`,
// `dejretez` and `noveporadovecislo`. The object works on its host window through
// `QvrappfHost`: the window's set of open tables, its selected table and its caption.
//
// Rows are really deleted when the deletion is saved: there is no pool of blank deleted rows,
// so `apprec` always appends and `apprecrecall` stays false.
#pragma once

#include <QList>
#include <QString>
#include <functional>
#include <utility>

#include "knih/core/value.h"
#include "knih/data/cursor.h"
#include "knih/data/dataset.h"
#include "knih/data/error.h"

namespace zelvar::knih {

// What the service object needs of the window that holds it.
class QvrappfHost {
public:
    virtual ~QvrappfHost() = default;
    virtual DataSet& dataSet() = 0;
    // The alias of the table selected in the set; empty when none is.
    virtual QString selectedAlias() const = 0;
    virtual void select(const QString& alias) = 0;
    virtual QString caption() const = 0;
    virtual void setCaption(const QString& caption) = 0;
    // Closes the window and the list window directly beneath it (the one that opened it).
    virtual void closeWithOpener() = 0;
};

// The list window as the incremental search sees it.
class SeekList {
public:
    virtual ~SeekList() = default;
    // The table of the list's grid; null when the grid has none.
    virtual Cursor* gridTable() = 0;
    // The item shown by the search-field combo; setting it runs the combo's change handler.
    virtual int searchItem() const = 0;
    virtual void setSearchItem(int item) = 0;
    // The search text box.
    virtual QString searchText() const = 0;
    virtual void setSearchText(const QString& text) = 0;
    // The list's own key handler of its grid.
    virtual void gridKeyPress(int keyCode) = 0;
};

// A copy of a record's declared fields (SCATTER); `guid` is not among them, so writing a copy
// into a new record (GATHER) keeps the new record's own GUID.
using RecordValues = QList<std::pair<QString, Value>>;
RecordValues scatter(const Cursor& cursor);
DbError gather(Cursor& cursor, const RecordValues& values);

// Texts and titles of the record services.
inline const QString kTitleDuplicate = QStringLiteral("Upozornění");
inline const QString kTextPrimaryKey =
    QStringLiteral("Nepodařilo se uložit jedinečný klíč, zopakujte prosím operaci");
inline const QString kTextReverseUpdated = QStringLiteral(
    "Programu nedokončil transakci uložení položek v zadaném čase, zopakujte prosím operaci.");
inline const QString kTextConnectionBroken = QStringLiteral(
    "Nepodařilo se provést uložení dat vzdáleného pohledu dat na SQL server.\n"
    "Program je nucen ukončit bez uložení rozpracovaný formulář a uzavřít aktuální seznam "
    "dokladů.");
inline const QString kCaptionTestExclusive =
    QStringLiteral("Kontroluji, zda nejsou data otevřená z jiné aplikace...");

// The message of a refused duplicate key of `table` (any case).
QString duplicateKeyMessage(const QString& table);

// The process's exact comparison of texts (on: a text equals only itself, trailing blanks
// aside; off: a text equals every text it begins with). The shell keeps it among its session
// formats and installs the two hooks at start; without them this library keeps it (on).
void setExactComparisonHooks(std::function<bool()> get, std::function<void(bool)> set);
bool exactComparison();
void setExactComparison(bool on);
// `left = right` of the program's expressions under that setting.
bool textEquals(const QString& left, const QString& right);

class Qvrappf {
public:
    explicit Qvrappf(QvrappfHost& host) : host_(host) {}

    // The exact-comparison setting kept by the last setexact with a mode ("ON" / "OFF").
    QString p_exact;
    // True once apprec reused a deleted record; rows are really deleted, so it stays false.
    bool apprecrecall = false;

    // A new blank record (with a new GUID) of `alias` (default: the selected table), made
    // its current record; buffered until saved.
    DbError apprec(const QString& alias = {});
    // Deletes the current record of the selected table; buffered until saved. A seek on its
    // key no longer finds it.
    DbError delrec();
    // Saves the buffered current record of the selected table. A change another user saved
    // meanwhile asks "Záznam byl modifikován jiným uživatelem. Přepsat?": No returns false with
    // the edits kept; Yes writes this row over theirs (no other row) and returns whether that
    // write succeeded. A duplicate key shows the table's message; a broken server connection
    // reverts the window's buffers and closes it with its list; any other failure shows its
    // text. False keeps the record in the buffer.
    bool tableupdate();
    // After a local save: true when no other row holds the current record's value of `field`;
    // otherwise the saved record is deleted again and becomes a new unsaved record with the
    // same values, the user is told, and false is returned. SQL mode: true (unique keys of
    // the server guard the value).
    bool primarykey(const QString& field);
    // After the header of a new document was saved but a later step failed: tells the user,
    // deletes the saved record of `alias` (default: the selected table) and makes its values
    // a new unsaved record; then the number series of its `doklad` (`cisrady`, by the first
    // three characters) is put back to that number, but only when the series still issues the
    // number right after it (nobody took a number meanwhile): compare and set in one
    // transaction. Nothing but the message when `isNew` is false.
    DbError reverseupdatedrecord(const QString& alias, bool isNew);
    // True when every field of the current record of `alias` (default: the selected table)
    // except `keyField` (any case) is empty.
    bool emptyrec(const QString& keyField, const QString& alias = {}) const;
    // Sets `field` to `newValue` in every row of `alias`'s table where it holds `oldValue` and
    // `condition` (a condition of the program's own, with `conditionValues` bound) holds.
    // Returns the rows changed, 0 when none matched, -1 on failure (`error` tells why).
    qint64 replvalue(const QString& alias, const QString& field, const Value& oldValue,
                     const Value& newValue, const QString& condition = {},
                     const QList<Value>& conditionValues = {}, DbError* error = nullptr);
    // Reopens `table` in the window's set for exclusive use (mode "SET") or shared (any other
    // mode) and selects it; false after the message when that is not possible. Exclusive use
    // of a local table holds the company file to this window's connection until the table is
    // reopened shared: other connections wait and then get "locked". SQL mode has no
    // exclusive use: the view is opened and true returned.
    bool usexcl(const QString& table, const QString& mode);
    // "OK" when no file of `folder` with one of the comma-separated `extensions` is in use by
    // another connection or program, else "FAIL". A database file counts as in use while
    // another connection holds a lock on it; another file while another program holds a
    // lock on it (or it cannot be opened for writing).
    QString testexclusiveopen(const QString& folder, const QString& extensions);
    // With a mode ("on" / "off", any case): keeps the current setting in p_exact and switches
    // to the mode. Without: on when p_exact is "ON" (any case), else off.
    void setexact(const QString& mode);
    void setexact();
    // Incremental search of a list window's grid column: keys 33..255 and 7 (Delete) search
    // `field`, any other key goes to the list's own grid handler.
    void keybseek(SeekList& list, int keyCode, const QString& field, int searchItem);

    // The code with the number at its end increased (or decreased) by one, keeping its width
    // of digits ("FV0009" -> "FV0010", "A010" -> "A009"); a code without digits gets "1". The
    // room is `width` (default: the length of `text`); a result that needs more, or a number
    // below zero, is an Overflow error instead of a cut or wrapped code.
    static Result<QString> strinkr(const QString& text, bool decrement = false, int width = 0);
    // Takes the first item of a list separated by `separator` off `text` and returns it
    // without trailing blanks; `text` keeps what follows the separator (empty after the last).
    static QString dejretez(QString& text, const QString& separator);
    // The smallest code reached by incrementing a code of `field` in `alias`'s table that is
    // not below `start` and whose increment is free; "1" when there is none.
    Result<QString> noveporadovecislo(const QString& alias, const QString& field,
                                      const QString& start);

private:
    Cursor* cursorOf(const QString& alias) const;
    bool connectionBroken();

    QvrappfHost& host_;
};

}  // namespace zelvar::knih
