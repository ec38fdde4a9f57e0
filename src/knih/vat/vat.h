// VAT of the documents: the arithmetic every document window shares (`spocdph`, `zaokrdph`,
// `dphshora`, the gross amount of an item) and the sums and tests over the VAT slots of a
// document header (`dokladdph`). The rates in force for a date, the rate tables and the allowed
// rates are in sazbydph.h. All amounts are exact decimals; VAT is rounded to two decimals, halves
// away from zero, per rate slot.
#pragma once

#include <QString>

#include "knih/core/decimal.h"
#include "knih/core/value.h"

namespace zelvar::knih {

class Cursor;

// The VAT of `amount` at `rate` percent, with two decimals. Mode 1 (also 0): `amount` is the
// base without VAT, VAT = amount × rate / 100. Any other mode (callers pass 2): `amount` includes
// VAT, the base is amount / (1 + rate / 100) rounded to two decimals and VAT is the rest, so that
// the caller's base (amount − VAT) plus VAT gives the amount exactly. A negative amount gives the
// negative of the positive one's VAT. `places`, `direction` and `coefficientPlaces` are the
// window's VAT rounding settings callers hand over; the result does not depend on them. A rate
// of −100 % or less has no base: the VAT is 0.
Decimal spocdph(const Decimal& amount, const Decimal& rate, int mode = 1, int places = 2,
                int direction = 3, int coefficientPlaces = 0);

// `value` rounded on its magnitude, the sign kept: direction 1 (also 0) up, away from zero;
// 2 down, toward zero; any other direction leaves the value as it is. `places` 0 counts as 1.
Decimal zaokrdph(const Decimal& value, int direction = 1, int places = 1);

// The VAT contained in a gross amount: gross × rate / (100 + rate), rounded away from zero to one
// decimal (`zaokrdph` with its defaults). 0 for a rate of −100 % or less.
Decimal dphshora(const Decimal& gross, const Decimal& rate);

// An item's gross amount `cena_vcdph`: cena × (1 + sazba_dph / 100), not rounded.
Decimal cena_vcdph(const Decimal& cena, const Decimal& sazba_dph);

// A sum (a number) or a test (a logical) over the VAT slots of the current row of the document
// header `doklad`: "CENA", "DPH", "ZAL_DPH", "CENA+DPH", "CENA_SNIZ+DPH_SNIZ", "ZAL_CENA+ZAL_DPH",
// "ZAL_CENA_SNIZ+ZAL_DPH_SNIZ", "CENA#0", "CENA=0", "DPH#0", "ZAL_DPH#0", "DPH=0", "ZAL_DPH=0",
// "CENA.OR.DPH#0", "CENA.AND.DPH=0", in any case. A slot column the table lacks counts as 0. Any
// other action shows "Chybná definice parametru .DokladDPH - " with the action and gives null.
Value dokladdph(const QString& action, const Cursor& doklad);

// The message of an action `dokladdph` does not know.
inline const QString kTextDokladDphChybnaAkce =
    QStringLiteral("Chybná definice parametru .DokladDPH - ");

}  // namespace zelvar::knih
