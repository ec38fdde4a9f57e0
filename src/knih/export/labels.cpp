/*
 * Builds the rows for item labels from a stock or order document and hands them to a print
 * callback. eanKodyStitky leads the way: it checks the table pair, reads the choice, has
 * buildLabelRows join document lines, catalog and codes in memory, repeats the rows by quantity if
 * asked, and passes on a LabelJob. The helpers return their errors and eanKodyStitky shows them.
 * The result cursors live in the caller's DataSet under fixed names, so a new build replaces the
 * rows of the one before.
 */
#include "knih/export/labels.h"

#include <QHash>
#include <algorithm>
#include <map>

#include "knih/core/services.h"
#include "knih/core/text.h"
#include "knih/data/dataset.h"
#include "knih/data/store.h"
#include "knih/settings/variables.h"
#include "knih/settings/windowsettings.h"

namespace zelvar::knih {

namespace {

constexpr int kCode128Width = 128;
const QString kItems = QStringLiteral("c_stitkypolozky");
const QString kCatalog = QStringLiteral("c_stitkykatalog");
const QString kCodes = QStringLiteral("c_stitkykody");
const QString kCatalogGuid = QStringLiteral("katalog_guid");

// The values are found by position, so their order must stay that of katalog->columns(); the row
// loop and the ean test in buildLabelRows both rely on it.
struct CatalogRow {
    QString guid;
    std::vector<Value> values;  // in the catalog's column order
};

// The work cursors of one build, closed when it ends.
struct WorkCursors {
    DataSet& set;
    // Runs on every way out of buildLabelRows once the guard exists, error returns included, so
    // the work cursors do not outlive the build.
    ~WorkCursors() {
        for (const QString& c : {kItems, kCatalog, kCodes}) set.close(c);
    }
};

}  // namespace

// The start of the text picks the kind and its end the repetition: "ean_mnozstvi" gives Ean with
// byQuantity set. Any other start leaves the default kind of LabelChoice.
LabelChoice labelChoice(const QString& choice) {
    const QString c = choice.trimmed().toLower();
    LabelChoice out;
    if (c.startsWith(QLatin1String("ean")))
        out.kind = LabelKind::Ean;
    else if (c.startsWith(QLatin1String("kod")))
        out.kind = LabelKind::Code128;
    out.byQuantity = c.endsWith(QLatin1String("mnozstvi"));
    return out;
}

QString labelFolder(LabelKind kind) {
    switch (kind) {
        case LabelKind::Ean:
            return QStringLiteral("Katalog\\Čárové kódy");
        case LabelKind::Code128:
            return QStringLiteral("Katalog\\Čárové kódy 128");
        case LabelKind::Shelf:
            return QStringLiteral("Katalog\\štítky");
    }
    return {};
}

std::optional<QString> labelItemTable(const QString& headerTable, const QString& itemTable) {
    static const QHash<QString, QString> pairs{
        {QStringLiteral("objvyst"), QStringLiteral("ovpoloz")},
        {QStringLiteral("objprij"), QStringLiteral("oppoloz")},
        {QStringLiteral("skldokla"), QStringLiteral("sklpohyb")}};
    const auto it = pairs.constFind(headerTable.trimmed().toLower());
    // Both names must belong together: objvyst with ovpoloz passes, objvyst with oppoloz gives
    // nullopt, as does a header table that is not in the list.
    if (it == pairs.constEnd() || it.value() != itemTable.trimmed().toLower()) return std::nullopt;
    return it.value();
}

Result<Cursor*> buildLabelRows(DataSet& set, LabelKind kind, const QString& itemTable,
                               const QString& doklad) {
    // The table name in the statements is one of the fixed item tables, never outside text.
    static const QStringList itemTables{QStringLiteral("ovpoloz"), QStringLiteral("oppoloz"),
                                        QStringLiteral("sklpohyb")};
    const TableDef* items =
        itemTables.contains(itemTable.toLower()) ? set.findDef(itemTable.toLower()) : nullptr;
    const TableDef* katalog = set.findDef(QStringLiteral("katalog"));
    if (!items) return DbError::notFound(itemTable);
    if (!katalog) return DbError::notFound(QStringLiteral("katalog"));
    // Needed beyond the query: its definition is the pattern for the pocet and mnozstvi columns of
    // the label rows.
    const ColumnDef* mnozstvi = items->findColumn(QStringLiteral("mnozstvi"));
    if (!mnozstvi) return DbError::notFound(itemTable + QStringLiteral(".mnozstvi"));
    const QString table = items->name();
    // The one bound parameter of all three statements; each of them contains exactly one question
    // mark, in the last two through inDocument.
    const QList<Value> number{rtrimmed(doklad)};
    WorkCursors work{set};

    // Lines without a klic cannot be matched to the catalog and are left out here. The order by
    // radek becomes the order of the labels.
    auto n =
        set.select(QStringLiteral("SELECT p.radek, p.klic, p.mnozstvi FROM ") + table +
                       QStringLiteral(" p WHERE p.symbol = ? AND p.klic <> '' ORDER BY p.radek"),
                   number, kItems);
    if (!n) return n.error();
    QStringList columns;
    for (const ColumnDef& c : katalog->columns()) columns << QStringLiteral("k.") + c.name;
    // The alias gives the catalog guid the same name as the key column of the codes cursor, so
    // kCatalogGuid reads both. It is no catalog column, so its definition is passed along with the
    // query.
    columns << QStringLiteral("k.guid AS katalog_guid");
    const QString inDocument = QStringLiteral("k.klic IN (SELECT p.klic FROM ") + table +
                               QStringLiteral(" p WHERE p.symbol = ?)");
    n = set.select(QStringLiteral("SELECT ") + columns.join(QStringLiteral(", ")) +
                       QStringLiteral(" FROM katalog k WHERE ") + inDocument,
                   number, kCatalog, {ColumnDef{kCatalogGuid, ColumnType::Char, 36}});
    if (!n) return n.error();
    n = set.select(QStringLiteral("SELECT c.katalog_guid, c.ean FROM katkody c WHERE c.ean <> '' "
                                  "AND c.katalog_guid IN (SELECT k.guid FROM katalog k WHERE ") +
                       inDocument + QStringLiteral(") ORDER BY c.katalog_guid, c.ean"),
                   number, kCodes);
    if (!n) return n.error();

    QHash<QString, CatalogRow> catalog;  // by klic
    Cursor& k = set.cursor(kCatalog);
    for (bool ok = k.first(); ok && !k.atEnd(); ok = k.next()) {
        CatalogRow row{k.text(kCatalogGuid), {}};
        for (const ColumnDef& c : katalog->columns()) row.values.push_back(k.value(c.name));
        // If two catalog rows share a klic, the one read later replaces the earlier.
        catalog.insert(k.text(QStringLiteral("klic")), row);
    }
    std::map<QString, QStringList> codes;  // by catalog guid, ascending
    Cursor& kody = set.cursor(kCodes);
    for (bool ok = kody.first(); ok && !kody.atEnd(); ok = kody.next()) {
        const QString code = rtrimmed(kody.text(QStringLiteral("ean")));
        // A code of blanks adds nothing, and a guid enters the map together with its first code.
        // No list in the map is therefore empty, which the call of first() further down depends
        // on.
        if (!code.trimmed().isEmpty()) codes[kody.text(kCatalogGuid)] << code;
    }
    // Sorted again by QString comparison, so that the first code does not depend on how the
    // database orders text.
    for (auto& [guid, list] : codes) std::sort(list.begin(), list.end());

    // The label rows' columns.
    ColumnDef pocet = *mnozstvi;
    pocet.name = QStringLiteral("pocet");
    pocet.ref = RefKind::None;
    ColumnDef mn = *mnozstvi;
    mn.ref = RefKind::None;
    const ColumnDef code{QStringLiteral("code128"), ColumnType::Char, kCode128Width};
    TableDef def(kLabelRows, QString());
    auto add = [&def](ColumnDef c) {
        c.ref = RefKind::None;
        // A name that is already there is not added again, so the order of the calls below decides
        // which definition stays.
        if (!def.findColumn(c.name) && c.name != kIdColumn && c.name != kGuidColumn) def.column(c);
    };
    std::vector<QString> catalogNames;
    add(pocet);
    if (kind == LabelKind::Code128) add(code);
    // The names pocet, mnozstvi and code128 are kept for values from the document and the code
    // list; a catalog column of the same name would clash with them.
    for (const ColumnDef& c : katalog->columns())
        if (c.name != QLatin1String("pocet") && c.name != QLatin1String("mnozstvi") &&
            c.name != QLatin1String("code128")) {
            add(c);
            catalogNames.push_back(c.name);
        }
    if (kind != LabelKind::Code128) {
        add(mn);
        add(code);
    }

    // The rows of an earlier build still hold this name and have to go before the cursor is
    // created anew.
    set.close(kLabelRows);
    Result<Cursor*> made = set.createCursor(def);
    if (!made) return made;
    Cursor* out = made.value();
    // All rows are added in one transaction; an error in the loop returns before the commit.
    Transaction t(out->store());
    if (!t) return t.error();
    Cursor& p = set.cursor(kItems);
    for (bool ok = p.first(); ok && !p.atEnd(); ok = p.next()) {
        const auto found = catalog.constFind(p.text(QStringLiteral("klic")));
        // A document line whose klic is not in the catalog gives no label.
        if (found == catalog.constEnd()) continue;
        const CatalogRow& item = found.value();
        const Value quantity = p.value(QStringLiteral("mnozstvi"));
        QList<std::pair<QString, Value>> row{{QStringLiteral("pocet"), quantity}};
        for (size_t i = 0; i < katalog->columns().size(); ++i) {
            const QString& name = katalog->columns()[i].name;
            if (std::find(catalogNames.begin(), catalogNames.end(), name) != catalogNames.end())
                row.append({name, item.values[i]});
        }
        const auto itemCodes = codes.find(item.guid);
        // One row for each code: an item with three codes gives three labels, an item without
        // codes none.
        if (kind == LabelKind::Code128) {
            if (itemCodes == codes.end()) continue;
            for (const QString& c : itemCodes->second) {
                // A fresh copy for each code; appending to the shared row would pile up one
                // code128 entry after another.
                auto r = row;
                r.append({QStringLiteral("code128"), c});
                if (DbError e = out->appendRow(r)) return e;
            }
            continue;
        }
        // EAN labels need a filled ean column in the catalog row itself, whatever the code list
        // holds. Shelf labels skip this test and keep the item.
        if (kind == LabelKind::Ean) {
            const int ean = katalog->columnIndex(QStringLiteral("ean"));
            if (ean < 0 || textOf(item.values[size_t(ean)]).trimmed().isEmpty()) continue;
        }
        row.append({QStringLiteral("mnozstvi"), quantity});
        // With several codes the first in sort order is taken, with none the field stays empty.
        row.append({QStringLiteral("code128"),
                    itemCodes == codes.end() ? QString() : itemCodes->second.first()});
        if (DbError e = out->appendRow(row)) return e;
    }
    if (DbError e = t.commit()) return e;
    out->first();
    return out;
}

Result<Cursor*> repeatByQuantity(DataSet& set, const Cursor& rows) {
    TableDef def(kLabelRowsPocet, QString());
    // The columns are copied in their order, so that r.values[i] below belongs to
    // def.columns()[i].
    for (const ColumnDef& c : rows.table().columns()) def.column(c);
    set.close(kLabelRowsPocet);
    Result<Cursor*> made = set.createCursor(def);
    if (!made) return made;
    Cursor* out = made.value();
    const int pocet = rows.table().columnIndex(QStringLiteral("pocet"));
    Transaction t(out->store());
    if (!t) return t.error();
    // Reads one cursor and fills another, so the source rows are not changed by the repetition.
    for (const Cursor::RowData& r : rows.rowsAt(0, int(rows.count()))) {
        // Only whole pieces count: 2.7 gives two rows, 0.5 gives none, and a negative quantity
        // does not enter the loop. Without a pocet column the row is taken once.
        const int64_t times =
            pocet < 0 ? 1 : numberOf(r.values[size_t(pocet)]).round(0, RoundMode::Down).toInt64();
        QList<std::pair<QString, Value>> row;
        for (size_t i = 0; i < def.columns().size(); ++i)
            row.append({def.columns()[i].name, r.values[i]});
        for (int64_t k = 0; k < times; ++k)
            if (DbError e = out->appendRow(row)) return e;
    }
    if (DbError e = t.commit()) return e;
    out->first();
    return out;
}

// Maps the stored choice 1 to 6 onto the levels by position: 1 gives "P", 2 gives "1", 5 gives "S"
// and 6 the empty text. Anything else, such as 2.5, 7 or a text, falls back to "P".
QString labelPriceLevel(const Value& pm_cena) {
    static const QStringList levels{QStringLiteral("P"), QStringLiteral("1"), QStringLiteral("2"),
                                    QStringLiteral("3"), QStringLiteral("S"), QString()};
    if (typeOf(pm_cena) != ValueType::Number) return levels.first();
    const Decimal n = numberOf(pm_cena);
    // The range is tested before the conversion to an index, so at() below stays between 0 and 5.
    if (n.round(0) != n || n < Decimal(1) || n > Decimal(6)) return levels.first();
    return levels.at(int(n.toInt64()) - 1);
}

Value katalogPriceChoice() {
    VariableSet vars;
    vars.read(WindowSettings(QStringLiteral("katalog"), nullptr, nullptr).memstanice());
    const Variable* v = vars.find(QStringLiteral("pm_cena"));
    // Without a usable stored value the choice is 1, which labelPriceLevel turns into "P".
    if (!v || isArray(*v)) return Decimal(1);
    return std::get<Value>(*v);
}

bool eanKodyStitky(const LabelRequest& request, const LabelPrint& print) {
    if (!request.set) return false;
    const std::optional<QString> items = labelItemTable(request.headerTable, request.itemTable);
    if (!items) {
        messages().error(DbError::notFound(request.itemTable).message);
        return false;
    }
    const LabelChoice choice = labelChoice(request.choice);
    Result<Cursor*> rows = buildLabelRows(*request.set, choice.kind, *items, request.doklad);
    if (!rows) {
        messages().error(rows.error().message);
        return false;
    }
    // The cursor belongs to the DataSet and not to the Result, so the pointer stays good when rows
    // is assigned again below.
    Cursor* shown = rows.value();
    if (choice.byQuantity && shown->count() > 0) {
        rows = repeatByQuantity(*request.set, *shown);
        if (!rows) {
            messages().error(rows.error().message);
            return false;
        }
        shown = rows.value();
    }
    // Tested after the repetition, because quantities below one can leave no rows although the
    // build found some; the user gets the same notice in both cases.
    if (shown->count() == 0) {
        messages().info(kTextNoLabelItems, kTitleNoLabelItems);
        return false;
    }
    LabelJob job;
    job.rows = shown;
    job.folder = labelFolder(choice.kind);
    // The warehouse of the list goes first when it is set, otherwise that of the document is used.
    job.values = {{QStringLiteral("p_tiskcena"), labelPriceLevel(katalogPriceChoice())},
                  {QStringLiteral("p_tisksklad"),
                   request.listWarehouse ? *request.listWarehouse : request.documentWarehouse}};
    // The job points to a cursor of the DataSet, so the callback has to be done with the rows
    // before the next build closes them.
    if (print) print(job);
    return true;
}

}  // namespace zelvar::knih
