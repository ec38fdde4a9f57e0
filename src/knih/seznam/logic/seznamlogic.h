// The rules of the small code-list window `seznam` and its edit window `sezname` that need no
// widget: the tables they serve, each table's caption, column, default row, order and relation,
// the edit window's caption, label and box, the renumbering of invoicing groups and catalog
// categories, and the guard that keeps a kind of activity in use from being deleted.
#pragma once

#include <QString>

#include "knih/core/value.h"
#include "knih/data/cursor.h"
#include "knih/data/dataset.h"
#include "knih/data/error.h"
#include "knih/data/schema.h"

namespace zelvar::knih::seznam {

// The tables the list serves (and `aktivity`, read to guard deletions), each unless it is
// declared already: an area that owns one of them declares it in full.
void declareSeznamTables(Schema& schema);

inline const QString kTablePenzifondy = QStringLiteral("penzifondy");
inline const QString kTableZivotpojis = QStringLiteral("zivotpojis");
inline const QString kTableFaktskupiny = QStringLiteral("faktskupiny");
inline const QString kTableKatkategorie = QStringLiteral("katkategorie");
inline const QString kTableKatzaruka = QStringLiteral("katzaruka");
inline const QString kTableKatvyrobci = QStringLiteral("katvyrobci");
inline const QString kTableKatznacky = QStringLiteral("katznacky");
inline const QString kTableAktivdruh = QStringLiteral("aktivdruh");
inline const QString kTableAktivity = QStringLiteral("aktivity");
inline const QString kTableFzpuspla = QStringLiteral("fzpuspla");
inline const QString kTableFasubjekty = QStringLiteral("fasubjekty");

inline const QString kTextPolozkaPouzita =
    QStringLiteral("Položku nelze smazat, jelikož je použitá v aktivitách");
inline const QString kTitlePolozkaPouzita = QStringLiteral("Upozornění");
inline const QString kTextVymazatPolozku = QStringLiteral("Vymazat aktuální položku?");
inline const QString kCaptionHledatNazev = QStringLiteral("Hledat název");
inline const QString kCaptionSeznamPolozek = QStringLiteral("Seznam položek");
inline const QString kCaptionEditace = QStringLiteral("Editace položky");
inline const QString kLabelPolozka = QStringLiteral("Položka");
// The edit window's actions.
inline const QString kActionOpravit = QStringLiteral("opravit");
inline const QString kActionPridatDalsi = QStringLiteral("pridat_dalsi");
// A new kind of activity.
inline const QString kAktivdruhTyp = QStringLiteral("TASK");
inline const QString kAktivdruhDatumtyp = QStringLiteral("SPLNENI");
// Categories are ordered by this many characters of their name.
inline constexpr int kKategorieSortLength = 120;

// How the row the caller names as the default is found.
enum class DefaultMatch {
    Equals,        // the field equals the default, trailing blanks ignored
    Trimmed,       // the trimmed field equals the trimmed default
    CaseIgnored,   // the field equals the default, letter case ignored
    Poradi,        // `poradi` equals the default number
    Guid,          // `guid` equals the default
    RecordNumber,  // the record number equals the default
};

// The list's settings for one table.
struct ListSettings {
    QString table;     // lower case
    QString database;  // "qvrmz", "qvrs", "qvrsys"
    QString caption;
    QString field;           // the field the column shows
    bool firstLine = false;  // the column shows the memo's first line
    QString header;
    DefaultMatch match = DefaultMatch::Equals;
    QString order;          // an index tag; empty: stored order
    bool relation = false;  // only the rows whose `subjekt_guid` is the caller's relation value
    int extraWidth = 0;     // window and column wider by this much
    bool renumberGroups = false;      // faktskupiny: 1, 2, 3 ... on every activation
    bool renumberCategories = false;  // katkategorie: by name after changes
};

// The settings for `table` (any case; empty means penzifondy), with `caption` the caller's.
// A table the list does not serve gives settings with an empty `table`.
ListSettings listSettings(const QString& table, const QString& caption, const Schema& schema);

// The edit window's settings for one table.
struct EditSettings {
    QString caption;
    QString label;
    bool bound = true;             // the box is bound to `nazev`
    QString field;                 // an unbound box: the field it is written into (popis / nazev)
    int maxLength = 0;             // an unbound box: its length
    bool copyStartsEmpty = false;  // aktivdruh: add and copy start with an empty box
    bool editable = true;          // false: the table has no name to edit (fzpuspla)
};
EditSettings editSettings(const QString& table, const Schema& schema);

// The first line of a memo.
QString firstLine(const QString& text);
// The text the list shows for the current row of `row`.
QString shownValue(const ListSettings& settings, const Cursor& row);
// True when the caller gave a default (a number, or a text that is not blank).
bool hasDefault(const Value& wanted);
// True when the current row of `row` is the default `wanted`.
bool matchesDefault(const ListSettings& settings, const Cursor& row, const Value& wanted);

// faktskupiny: `poradi` becomes 1, 2, 3 ... in stored order; only rows whose number changes are
// written, all in one transaction. The table goes back to the row it stood on. The rows written.
Result<int> renumberGroups(Cursor& table);
// katkategorie: `poradi` becomes 1, 2, 3 ... in the Czech order of the first 120 characters of
// the names, in one transaction; the table goes back to its row. The rows written.
Result<int> renumberCategories(Cursor& table);

// The number of activities (`aktivity.druh_guid`) of the kind `guid`, counted by the data
// layer's command with the value bound.
Result<qint64> activitiesOfKind(DataSet& set, const QString& guid);

}  // namespace zelvar::knih::seznam
