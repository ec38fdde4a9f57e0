/*
 * Keeps the rules shared by a family of simple code lists: their table declarations, the settings
 * for listing and editing each table, the search for a default row, and the numbering of rows. The
 * schema should be filled by declareSeznamTables before listSettings or editSettings is called,
 * since both ask it about column types. The resulting ListSettings go on to shownValue and
 * matchesDefault, which take the field and the comparison rule from them for each row. The
 * renumbering functions work directly on a table cursor and save through a common helper.
 */
#include "knih/seznam/logic/seznamlogic.h"

#include <algorithm>
#include <vector>

#include "knih/data/collation.h"
#include "knih/data/sqlcommand.h"

namespace zelvar::knih::seznam {

// Can run repeatedly on one schema, or after other areas have declared their tables, because a
// name already found is not added again.
void declareSeznamTables(Schema& schema) {
    // A table its own area declares keeps that declaration, whichever is made first.
    auto add = [&schema](const TableDef& table) {
        if (!schema.find(table.name())) schema.add(table);
    };
    const QString nazev = QStringLiteral("nazev");
    const QString popis = QStringLiteral("popis");
    const QString poradi = QStringLiteral("poradi");
    add(TableDef(kTablePenzifondy, QStringLiteral("qvrmz")).c(nazev, 50));
    add(TableDef(kTableZivotpojis, QStringLiteral("qvrmz")).c(nazev, 50));
    add(TableDef(kTableFaktskupiny, QStringLiteral("qvrs")).m(popis).n(poradi, 6, 0));
    // The columns are tied to code below: renumberCategories sorts by nazev and writes poradi, and
    // listSettings names poradi as the list order. Renaming either means changing those places
    // too.
    add(TableDef(kTableKatkategorie, QStringLiteral("qvrs"))
            .m(nazev)
            .n(poradi, 6, 0)
            .index(poradi, {poradi}));
    add(TableDef(kTableKatzaruka, QStringLiteral("qvrs")).c(nazev, 50).index(nazev, {nazev}));
    add(TableDef(kTableKatvyrobci, QStringLiteral("qvrs")).m(nazev));
    add(TableDef(kTableKatznacky, QStringLiteral("qvrs")).m(nazev));
    add(TableDef(kTableAktivdruh, QStringLiteral("qvrs"))
            .m(popis)
            .c(QStringLiteral("typ"), 10)
            .c(QStringLiteral("datumtyp"), 10));
    // activitiesOfKind spells out the names aktivity and druh_guid in its query text, so a renamed
    // table or column must be changed there as well.
    add(TableDef(kTableAktivity, QStringLiteral("qvrs"))
            .c(QStringLiteral("adresy_guid"), 36)
            .c(QStringLiteral("druh_guid"), 36)
            .m(popis)
            .t(QStringLiteral("zahajeni"))
            .t(QStringLiteral("ukonceni"))
            .c(QStringLiteral("vystavil"), 30)
            .c(QStringLiteral("prideleno"), 30)
            .c(QStringLiteral("stav"), 1)
            .index(QStringLiteral("adresy"), {QStringLiteral("adresy_guid")})
            .index(QStringLiteral("druh"), {QStringLiteral("druh_guid")}));
    add(TableDef(kTableFzpuspla, QStringLiteral("qvrs"))
            .c(QStringLiteral("text"), 50)
            .c(QStringLiteral("druh"), 1)
            .index(kTableFzpuspla, {QStringLiteral("text")}));
    add(TableDef(kTableFasubjekty, QStringLiteral("qvrsys"))
            .c(nazev, 100)
            .c(QStringLiteral("subjekt_guid"), 36)
            .index(QStringLiteral("subjekt"), {QStringLiteral("subjekt_guid")}));
}

namespace {

// Decides by the declared column type, so a table can be served as a general item list without
// being named in this code. An undeclared table, or one without nazev, gives false.
bool nazevIsMemo(const QString& table, const Schema& schema) {
    const TableDef* t = schema.find(table);
    const ColumnDef* c = t ? t->findColumn(QStringLiteral("nazev")) : nullptr;
    return c && c->type == ColumnType::Memo;
}

// listSettings calls this before it knows whether it supports the table, so an undeclared name
// needs an answer too.
QString databaseOf(const QString& table, const Schema& schema) {
    const TableDef* t = schema.find(table);
    return t ? t->stem() : QStringLiteral("qvrs");
}

}  // namespace

// The name is trimmed and lower-cased before the comparisons, so the kTable constants have to be
// lower case. An empty name means the pension funds list.
ListSettings listSettings(const QString& tableName, const QString& caption, const Schema& schema) {
    ListSettings s;
    s.table = tableName.trimmed().toLower();
    if (s.table.isEmpty()) s.table = kTablePenzifondy;
    s.database = databaseOf(s.table, schema);
    s.field = QStringLiteral("nazev");
    const QString popis = QStringLiteral("Popis");
    if (s.table == kTablePenzifondy) {
        s.caption = QStringLiteral("Seznam penzijních fondů");
        s.header = QStringLiteral("Název fondu");
    } else if (s.table == kTableZivotpojis) {
        s.caption = QStringLiteral("Seznam životních pojišťoven");
        s.header = QStringLiteral("Název pojišťovny");
    } else if (s.table == kTableFaktskupiny) {
        s.caption = QStringLiteral("Seznam fakturačních skupin");
        s.field = QStringLiteral("popis");
        s.firstLine = true;
        s.header = popis;
        // The default for this table is compared with poradi, not with the description, so after
        // renumberGroups the same number can select a different row.
        s.match = DefaultMatch::Poradi;
        s.renumberGroups = true;
    } else if (s.table == kTableKatkategorie) {
        s.caption = QStringLiteral("Seznam kategorií");
        s.firstLine = true;
        s.header = popis;
        s.match = DefaultMatch::Guid;
        s.order = QStringLiteral("poradi");
        s.extraWidth = 200;
        s.renumberCategories = true;
    } else if (s.table == kTableKatzaruka) {
        s.caption = QStringLiteral("Seznam záruk");
        s.header = popis;
        s.match = DefaultMatch::Trimmed;
        s.order = QStringLiteral("nazev");
    } else if (s.table == kTableAktivdruh) {
        s.caption = QStringLiteral("Druhy aktivit");
        s.field = QStringLiteral("popis");
        s.firstLine = true;
        s.header = popis;
        s.match = DefaultMatch::RecordNumber;
    } else if (nazevIsMemo(s.table, schema)) {
        // Takes whatever table has a memo nazev and was not matched above, so such a table needs
        // its branch before this one to get its own caption or match rule. Only here is the
        // caller's caption used.
        s.caption = caption.isEmpty() ? kCaptionSeznamPolozek : caption;
        s.firstLine = true;
        s.header = popis;
        s.match = DefaultMatch::Trimmed;
    } else if (s.table == kTableFzpuspla) {
        s.caption = QStringLiteral("Způsoby platby");
        s.field = QStringLiteral("text");
        s.header = popis;
        s.match = DefaultMatch::CaseIgnored;
    } else if (s.table == kTableFasubjekty) {
        s.caption = QStringLiteral("Seznam finančních subjektů");
        s.header = QStringLiteral("Název subjektu");
        s.relation = true;
    } else {
        // The emptied name marks an unsupported table. The database and field stay filled in, so a
        // caller has to test the table name.
        s.table.clear();
    }
    return s;
}

// The special memo tables are again tested before the general nazevIsMemo branch, which would
// otherwise take them. Unlike listSettings, an unrecognised table is not marked in any way: it
// keeps the general caption and label.
EditSettings editSettings(const QString& tableName, const Schema& schema) {
    const QString table = tableName.trimmed().toLower();
    EditSettings s{kCaptionEditace, kLabelPolozka};
    if (table == kTablePenzifondy) {
        s.caption = QStringLiteral("Editace položky penzijního fondu");
        s.label = QStringLiteral("Název fondu");
    } else if (table == kTableZivotpojis) {
        s.caption = QStringLiteral("Editace položky životní pojišťovny");
        s.label = QStringLiteral("Název pojišťovny");
    } else if (table == kTableFaktskupiny) {
        s = {QStringLiteral("Editace fakturační skupiny"), QStringLiteral("Popis skupiny"), false,
             QStringLiteral("popis"), 50};
    } else if (table == kTableKatkategorie) {
        s = {QStringLiteral("Editace kategorie"), QStringLiteral("Editace kategorie"), false,
             QStringLiteral("nazev"), 50};
    } else if (table == kTableAktivdruh) {
        s = {QStringLiteral("Druh aktivity"),
             QStringLiteral("Popis"),
             false,
             QStringLiteral("popis"),
             50,
             true};
    } else if (table == kTableKatzaruka) {
        s.caption = QStringLiteral("Editace položky záruka");
        s.label = QStringLiteral("Název položky záruka");
    } else if (nazevIsMemo(table, schema)) {
        s = {QStringLiteral("Editace názvu položky"), kLabelPolozka, false, QStringLiteral("nazev"),
             100};
    } else if (table == kTableFzpuspla) {
        // Payment methods have their own code-list window; here they are only listed.
        s.editable = false;
    }
    return s;
}

// The earlier of the two break characters ends the line, so "\n", "\r\n" and a lone "\r" all work.
// In "AB\r\nCD" the "\n" is at 3 and the "\r" at 2, so the cut at 2 gives "AB". Text without a
// break comes back whole; a break at the start gives an empty line.
QString firstLine(const QString& text) {
    qsizetype end = text.indexOf(QLatin1Char('\n'));
    const qsizetype cr = text.indexOf(QLatin1Char('\r'));
    if (cr >= 0 && (end < 0 || cr < end)) end = cr;
    return end < 0 ? text : text.left(end);
}

// The cut is for display only; the text rules of matchesDefault compare the full text of the
// field.
QString shownValue(const ListSettings& settings, const Cursor& row) {
    const QString text = row.text(settings.field);
    return settings.firstLine ? firstLine(text) : text;
}

namespace {

// Leading blanks stay, which is what separates the Equals rule from Trimmed: " A " becomes " A"
// here.
QString withoutTrailingBlanks(QString text) {
    qsizetype n = text.size();
    while (n > 0 && text.at(n - 1).isSpace()) --n;
    text.truncate(n);
    return text;
}

}  // namespace

// Only null and blank text count as no default. A number 0 or a logical false is still a value to
// look for.
bool hasDefault(const Value& wanted) {
    if (isNull(wanted)) return false;
    return typeOf(wanted) != ValueType::Text || !textOf(wanted).trimmed().isEmpty();
}

namespace {

// A default number handed over as a number or as its text.
qint64 wholeNumber(const Value& v) {
    // toLongLong gives 0 for text that is not a whole number: " 12 " gives 12, but "12a" gives 0
    // and is then compared as 0.
    if (typeOf(v) == ValueType::Text) return textOf(v).trimmed().toLongLong();
    return numberOf(v).toInt64();
}

}  // namespace

// The rule chosen in listSettings decides what `wanted` means: a text, a place in the order, a
// guid or a record number. The text rules differ in strictness. For a row text "Abc ", a wanted
// "Abc" matches under Equals and Trimmed but not under CaseIgnored, which forgives case and not
// blanks.
bool matchesDefault(const ListSettings& settings, const Cursor& row, const Value& wanted) {
    const QString want = textOf(wanted);
    switch (settings.match) {
        case DefaultMatch::Equals:
            return withoutTrailingBlanks(row.text(settings.field)) == withoutTrailingBlanks(want);
        case DefaultMatch::Trimmed:
            return row.text(settings.field).trimmed() == want.trimmed();
        case DefaultMatch::CaseIgnored:
            return row.text(settings.field).compare(want, Qt::CaseInsensitive) == 0;
        case DefaultMatch::Poradi:
            return row.number(QStringLiteral("poradi")).toInt64() == wholeNumber(wanted);
        case DefaultMatch::Guid:
            return row.guid().compare(want.trimmed(), Qt::CaseInsensitive) == 0;
        case DefaultMatch::RecordNumber: {
            // A sorted or filtered copy carries the table's record number in `recno`.
            const QString recnoField = QStringLiteral("recno");
            // The position in a copy says nothing about the table: the first row of a sorted copy
            // may carry recno 17, and a wanted 17 has to find it. The cursor's own record number
            // is used only when that field is absent.
            const qint64 recno =
                row.hasField(recnoField) ? row.number(recnoField).toInt64() : row.recno();
            return recno == wholeNumber(wanted);
        }
    }
    return false;
}

namespace {

// Writes `numbers` (recno -> poradi) and saves the table in one transaction; the table goes
// back to `here`.
Result<int> writeNumbers(Cursor& table, const std::vector<std::pair<qint64, qint64>>& numbers,
                         qint64 here) {
    const QString poradi = QStringLiteral("poradi");
    int changed = 0;
    for (const auto& [recno, number] : numbers) {
        // A row that cannot be reached is passed over, and the others keep their planned numbers,
        // so a gap can remain in the sequence.
        if (!table.goTo(recno)) continue;
        // Rows that already have their number are not written, so the result counts real changes
        // and a table already in order needs no commit.
        if (table.number(poradi).toInt64() == number) continue;
        if (DbError e = table.set(poradi, Decimal(int64_t(number)))) {
            // Leaving before the commit prevents a half-finished numbering: if the third of three
            // numbers fails, the first two are not saved either.
            table.revert();
            return e;
        }
        ++changed;
    }
    if (changed > 0) {
        const CommitResult r = table.commit();
        if (!r.ok()) {
            // The rejected numbers are dropped before the cursor moves, and the commit's own error
            // is returned afterwards.
            table.revert();
            if (here != 0) table.goTo(here);
            return r.error;
        }
    }
    if (here != 0) table.goTo(here);
    return changed;
}

}  // namespace

// Numbers the groups from 1 by record number, whatever order the cursor walks in: records 7, 3 and
// 5 are sorted to 3, 5, 7 and get 1, 2, 3. The walk ends before the first number is written, so
// changing poradi cannot disturb it.
Result<int> renumberGroups(Cursor& table) {
    // Record number 0 tells writeNumbers that there was no current row to return to.
    const qint64 here = table.atEnd() ? 0 : table.recno();
    std::vector<std::pair<qint64, qint64>> rows;
    for (bool on = table.first(); on; on = table.next()) rows.push_back({table.recno(), 0});
    std::sort(rows.begin(), rows.end());  // stored order
    for (size_t i = 0; i < rows.size(); ++i) rows[i].second = qint64(i + 1);
    return writeNumbers(table, rows, here);
}

// Works like renumberGroups but by name in Czech order. Names are read in full before any write,
// because the table has an index on the very column being changed.
Result<int> renumberCategories(Cursor& table) {
    const qint64 here = table.atEnd() ? 0 : table.recno();
    struct Row {
        qint64 recno;
        QString name;
    };
    std::vector<Row> rows;
    for (bool on = table.first(); on; on = table.next())
        rows.push_back(
            {table.recno(), table.text(QStringLiteral("nazev")).left(kKategorieSortLength)});
    // Names are compared only up to kKategorieSortLength characters, so longer ones may tie. The
    // record number then decides, which gives the same order on each run: of two equal names in
    // records 9 and 4, record 4 comes first.
    std::stable_sort(rows.begin(), rows.end(), [](const Row& a, const Row& b) {
        const int c = czechCompare(a.name, b.name);
        return c != 0 ? c < 0 : a.recno < b.recno;
    });
    std::vector<std::pair<qint64, qint64>> numbers;
    for (size_t i = 0; i < rows.size(); ++i) numbers.push_back({rows[i].recno, qint64(i + 1)});
    return writeNumbers(table, numbers, here);
}

// Returns how many activities refer to the given kind. Zero is a valid answer, not a failure; a
// negative result from sql_command is the failure and becomes an error.
Result<qint64> activitiesOfKind(DataSet& set, const QString& guid) {
    DbError error;
    const qint64 n =
        sql_command(set, QStringLiteral("SELECT guid FROM aktivity WHERE druh_guid = ?"),
                    {guid.trimmed()}, {.cursor = QStringLiteral("c_aktivdruhpouzit")}, &error);
    if (n < 0) {
        // sql_command may fail without filling `error`. A message is supplied then, so the caller
        // does not get a result built from an empty error.
        if (!error) error = DbError::failed(QStringLiteral("Aktivity nelze přečíst."));
        return error;
    }
    return n;
}

}  // namespace zelvar::knih::seznam
