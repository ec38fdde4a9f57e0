// The widget-free operations of the document items list `fgridp` on its item source (the
// buffered item table or view of the document being edited, e.g. `fvpolozv`), in the set of
// tables of the document window:
//
//   radkovani      the items get the row numbers 1, 2, 3 ... in their present row order
//   tridit_datum   the row numbers follow the items' dates; the items are appended again in
//                  that order, so the stored order follows the row numbers
//   kumulace       items of one catalog key, cost centre, contract, activity, VAT rate and
//                  price coefficient become one row with quantity and total summed
//   zmenasazbydph  every item at the current item's rate gets a new rate in force at the
//                  document's date
//   vlozitpolozky  one item per line of copied text (description, long text, or the catalog
//                  row found by key, code or EAN)
//
// The changes stay in the item source's buffer, which the document's save writes and its
// cancel reverts; on a work cursor they are written at once, all in one transaction.
#pragma once

#include <QChar>
#include <QRect>
#include <QSize>
#include <QString>
#include <QStringList>
#include <vector>

#include "knih/core/decimal.h"
#include "knih/data/error.h"
#include "knih/vat/sazbydph.h"

namespace zelvar::knih {

class DataSet;

// Texts of the item list.
inline const QString kTextKumulaceDotaz =
    QStringLiteral("Opravdu provést kumulaci položek se shodným katalogovým číslem?");
inline const QString kTextPlatnaSazba = QStringLiteral("Zadejte platnou sazbu DPH.");
inline const QString kTextNeniKopieTextu = QStringLiteral("Není k dispozici kopie textu.");
inline const QString kTextNenalezenyPolozkyKopie =
    QStringLiteral("Nenalezeny položky vyhovující kopii textu.");
inline const QString kPromptZmenaSazby = QStringLiteral("Zadejte požadovanou sazbu DPH");
inline const QString kCaptionZmenaSazby = QStringLiteral("Změna sazby DPH");
// The title of the item list's information boxes.
inline const QString kTitleUpozorneniPolozky = QStringLiteral("Upozornění");
// The choices of `myostatni_menu` the base handles.
inline const QString kMenuRadkovani = QStringLiteral("radkovani");
inline const QString kMenuTriditDatum = QStringLiteral("tridit_datum");
// The stock-document numbers of an invoice's items, kept after a cumulation.
inline const QString kCursorHromskl = QStringLiteral("c_hromskl");
// A pasted line longer than this counts as several lines.
inline constexpr int kPasteLineLength = 150;

// The row numbers 1, 2, 3 ... in the items' present row-number order (ties in record order).
DbError radkovani(DataSet& set, const QString& alias);
// The row numbers in the order of the items' dates `dat_vyst` (ties in row-number order); the
// items are then appended again in that order.
DbError tridit_datum(DataSet& set, const QString& alias);

struct KumulaceOutcome {
    int before = 0;  // items before
    int after = 0;   // items after
    // `c_hromskl` is open after the cumulation (an invoice whose items came from stock
    // documents and were merged, or which was cumulated before).
    bool hromskl = false;
};

// Merges the items with a catalog key that agree in `klic`, `stredisko`, `zakazka`, `cinnost`,
// `sazba_dph` and `sleva_proc` (those of them the item table has). A merged row stands at the
// smallest row number of its group and keeps that item's other columns; `mnozstvi` and `cena`
// are the sums, and when the quantity is not zero `cenaj` = cena / mnozstvi, `cenaj_edi` =
// cenaj / sleva_proc, `menacena` = Σ(menacena × mnozstvi) / mnozstvi and, on invoice items,
// `cena_vcdph` = cena × (1 + sazba_dph / 100), each rounded to its column. Items without a key
// and groups of one stay as they are. Afterwards the row numbers run 1 .. n. On the items of
// an issued or received invoice (`fvpolozv`, `fppolozv`) the stock-document numbers
// `symb_skl` of the items are gathered in `c_hromskl` (created when missing and closed again
// when it was created now and nothing was merged).
Result<KumulaceOutcome> kumulace(DataSet& set, const QString& alias);

// A rate an item may get: 0, the reduced, the second reduced or the basic rate of `rates`.
bool platnaSazbaPolozky(const VatRates& rates, const Decimal& rate);
// Every item whose `sazba_dph` equals `stara` gets `nova`; nothing happens when `nova` equals
// `stara`; a rate not allowed shows "Zadejte platnou sazbu DPH." and changes nothing. Gives the
// number of items changed. Amounts are not recomputed here (the document window does it).
Result<int> zmenasazbydph(DataSet& set, const QString& alias, const VatRates& rates,
                          const Decimal& stara, const Decimal& nova);

// Where the lines of pasted text go.
enum class PasteTarget { Text, TextMemo, Klic, Kod, Ean };
struct PasteMenuEntry {
    QString caption;  // without the access-key mark
    QChar key;
    PasteTarget target;
};
// The entries of the choice menu of `vlozitpolozky`, in order.
const std::vector<PasteMenuEntry>& pasteMenuEntries();
// The lines of the text: empty lines skipped, a line longer than 150 characters broken at
// word boundaries (a word longer than that is cut).
QStringList pasteLines(const QString& text);
// Appends one item per line (symbol "-", the next row number, quantity 1, coefficient 1):
// with the line as `text` or `text_memo`, or with the key `klic`, name `text`, unit
// `jednotka` and, for a VAT payer, the rate `sazba_dph` of the catalog row (`katalog`) whose
// key (10), code (30) or EAN (13) equals the line cut to that width; a line without a catalog
// row is skipped. Gives the number of items inserted; with none shows "Nenalezeny položky
// vyhovující kopii textu.".
Result<int> vlozitpolozky(DataSet& set, const QString& alias, const QString& text,
                          PasteTarget target, bool platce);

// Resizing the item list: every visible control of non-zero width right of the grid's left
// edge moves by the change of width, the grid grows by the change of width and height, and
// the minimum size (the grid's top + 68, its left edge + 365) never shrinks.
struct ItemListControl {
    QString name;
    QRect rect;
    bool visible = true;
};
struct ItemListResize {
    QRect grid;
    std::vector<ItemListControl> moved;  // the controls that moved, with their new place
    QSize minimum;
};
ItemListResize resizeItemList(const QSize& previous, const QSize& current, const QRect& grid,
                              const std::vector<ItemListControl>& controls, const QSize& minimum);

}  // namespace zelvar::knih
