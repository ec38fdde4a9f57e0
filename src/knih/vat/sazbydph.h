// The VAT rates in force for a document: the company's rate tables `SazbyDPH` (domestic rates,
// one row per change) and `SazbyDPHEU` (rates of other EU states for one-stop-shop sales), the
// rates a window holds (`fbase`'s p_dphzakladni, p_dphsnizena, p_dphsnizena2, p_dphzpuszaokr),
// their look-up by date `sazbydph`, the test of a rate typed on a document `testsazby_dph` and
// what a document window's rate choosers offer.
#pragma once

#include <QList>
#include <QString>
#include <QStringList>

#include "knih/core/date.h"
#include "knih/core/decimal.h"
#include "knih/data/error.h"
#include "knih/data/schema.h"

namespace zelvar::knih {

class Cursor;
class DataSet;

inline const QString kTableSazbyDph = QStringLiteral("sazbydph");
inline const QString kTableSazbyDphEu = QStringLiteral("sazbydpheu");

// Adds `sazbydph` and `sazbydpheu` (company database qvrs) to `schema` (the program's:
// appSchema()).
void declareVatTables(Schema& schema);

// The rates a window works with, in percent. The initial values hold until `sazbydph` finds a
// row; they are not the rates of any particular period.
struct VatRates {
    Decimal p_dphzakladni = Decimal(20);  // basic rate
    Decimal p_dphsnizena = Decimal(15);   // reduced rate
    Decimal p_dphsnizena2 = Decimal(0);   // second reduced rate, 0 when none is in force
    int p_dphzpuszaokr = 3;               // VAT rounding code handed to spocdph

    bool hasSnizena2() const { return !p_dphsnizena2.isZero(); }
    // 0 and the rates in force, lowest first: 0, second reduced (when in force), reduced, basic.
    QList<Decimal> inForce() const;
};

// The rounding code of a document date: 1 before 1 January 2005, else 3.
int dphzpuszaokr(const Date& date);

// The date the rates are taken for: the date of taxable supply, else the date of issue, else
// today.
Date sazbydphDate(const Date& datumVystaveni, const Date& datumPlneni);

// The one-stop-shop country of the current row: the text of its column `stat_oss` when the
// table has such a text column, else empty.
QString statOss(const Cursor* current);

// `sazbydph`: loads into `rates` the rates valid for the document's date (sazbydphDate) and sets
// its rounding code. A one-stop-shop sale (`current` has a non-empty `stat_oss`) takes the
// `sazbydpheu` row of that country with the latest period (YYYYMM, empty = "000000") not after
// the date's year and month; any other document the `sazbydph` row with the latest year and
// month not after it. No row found: the three rates stay as they were. The tables are read
// through `set` under aliases of their own, so the window's cursors do not move; a failure to
// read them is returned and leaves `rates` as they were.
DbError sazbydph(DataSet& set, VatRates& rates, const Date& datumVystaveni = {},
                 const Date& datumPlneni = {}, const Cursor* current = nullptr);

// `testsazby_dph`: true when `rate` may stand on a document: 0, a rate of `rates`, or a rate of
// a `sazbydph` row of the three years before the program version's year (`g_cisverze`; when
// those years have no row, of the latest year before it). Else shows "Povolené sazby DPH jsou:
// 0%, ..." (" Upozornění") and gives false.
Result<bool> testsazby_dph(DataSet& set, const VatRates& rates, const Decimal& rate);

// A rate as the choosers and messages print it: a whole number and a percent sign ("21%").
QString sazbaText(const Decimal& rate);

// The rate choosers `CobSazbaDPH0`, `CobSazbaDPH1`, `CobSazbaDPH2` with their label
// `LblSazbaDPH` of a VAT payer's document window whose zero-rate amount `TxtCena0` is visible.
// Chooser 0 ("0%") and chooser 2 (the basic rate) are disabled, chooser 1 (reduced and second
// reduced rate) is enabled.
struct SazbyDphChoosers {
    bool shown = false;  // shown only while a second reduced rate is in force
    QStringList sazby0;
    QStringList sazby1;
    QStringList sazby2;
    // The document has an amount in slot 3 and none in slot 1: chooser 1 takes its second entry,
    bool selectSnizena2 = false;
    // and its choice handler runs, except on the invoice edit window ("fakturye...").
    bool runChoiceHandler = false;
};
SazbyDphChoosers sazbydphChoosers(const VatRates& rates, const Decimal& cena1, const Decimal& cena3,
                                  const QString& windowName);

// Texts.
inline const QString kTextPovoleneSazby = QStringLiteral("Povolené sazby DPH jsou: ");

}  // namespace zelvar::knih
