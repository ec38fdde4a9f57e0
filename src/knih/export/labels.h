// Bar-code and shelf labels of the items of one order or stock document
// (`ean_kody_stitky`): the label rows `c_SelectSeznam` (and `c_SelectSeznamPocet`, each row
// repeated by the item's quantity) built from the document's items and their catalog rows, the
// values the label layouts read, and the hand-off to the print dialog in its label mode.
#pragma once

#include <QList>
#include <QString>
#include <functional>
#include <optional>
#include <utility>

#include "knih/data/cursor.h"
#include "knih/data/error.h"

namespace zelvar::knih {

class DataSet;

inline const QString kTextNoLabelItems = QStringLiteral("Nenalezeny žádné položky k tisku.");
inline const QString kTitleNoLabelItems = QStringLiteral("Upozornění");
inline const QString kLabelRows = QStringLiteral("c_SelectSeznam");
inline const QString kLabelRowsPocet = QStringLiteral("c_SelectSeznamPocet");
inline const QString kLabelMode = QStringLiteral("STITKY");

enum class LabelKind { Ean, Code128, Shelf };

struct LabelChoice {
    LabelKind kind = LabelKind::Shelf;
    bool byQuantity = false;
};
// "ean..." EAN labels, "kod..." Code 128 labels, any other shelf labels; "...mnozstvi" repeats
// each label by the item's quantity.
LabelChoice labelChoice(const QString& choice);
// The report folder of the label layouts: "Katalog\Čárové kódy", "Katalog\Čárové kódy 128",
// "Katalog\štítky".
QString labelFolder(LabelKind kind);
// The item table of a document table the labels serve (objvyst/ovpoloz, objprij/oppoloz,
// skldokla/sklpohyb, any letter case); nullopt for any other pair.
std::optional<QString> labelItemTable(const QString& headerTable, const QString& itemTable);

// Builds `c_SelectSeznam` in `set` for document `doklad` of `itemTable` (a table
// labelItemTable accepts), items in the order of their row numbers, each with its catalog row
// (`katalog` by `klic`):
//   EAN and shelf labels  one row per item with a catalog key (EAN: whose catalog item has an
//                         EAN): `pocet` (the quantity), the catalog columns, `mnozstvi`,
//                         `code128` (the smallest additional code of `katkody`, empty when none)
//   Code 128 labels       one row per item and additional code, by code: `pocet`, `code128`,
//                         the catalog columns
Result<Cursor*> buildLabelRows(DataSet& set, LabelKind kind, const QString& itemTable,
                               const QString& doklad);
// `c_SelectSeznamPocet`: each row of `rows` as many whole times as its `pocet` (none for zero
// or less).
Result<Cursor*> repeatByQuantity(DataSet& set, const Cursor& rows);

// The price level the labels print, from the catalog list's choice `pm_cena` (1..6): "P", "1",
// "2", "3", "S", and empty for the last purchase price; "P" for anything else.
QString labelPriceLevel(const Value& pm_cena);
// The choice as the catalog list keeps it in its workstation settings `katalog`.
Value katalogPriceChoice();

// What the print dialog receives: the rows (made current for the layouts), its folder and mode
// and the named values `p_tiskcena` and `p_tisksklad`.
struct LabelJob {
    Cursor* rows = nullptr;
    QString folder;
    QString mode = kLabelMode;
    QList<std::pair<QString, Value>> values;
};
using LabelPrint = std::function<void(const LabelJob&)>;

struct LabelRequest {
    DataSet* set = nullptr;
    QString choice;       // "ean", "ean_mnozstvi", "kod128", ...
    QString headerTable;  // "objvyst", "objprij", "SklDokla"
    QString itemTable;    // "OVPoloz", "OPPoloz", "SklPohyb"
    QString doklad;       // the current document's number
    // The warehouse: the list's warehouse field `TxtSklad` when it has one, else the
    // document's `sklad` (empty when neither).
    std::optional<QString> listWarehouse;
    QString documentWarehouse;
};

// `ean_kody_stitky`: builds the rows and hands them to `print`; without rows shows "Nenalezeny
// žádné položky k tisku." (title "Upozornění"). A failure of the data layer is shown once.
// Returns whether the labels went to the print dialog.
bool eanKodyStitky(const LabelRequest& request, const LabelPrint& print);

}  // namespace zelvar::knih
