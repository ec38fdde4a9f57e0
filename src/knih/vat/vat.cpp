/*
 * Computes VAT amounts and evaluates named sums and tests over a document header. The arithmetic
 * functions are pure: they work on exact decimals, keep no state, and differ in where they round.
 * dokladdph only reads the cursor's current row; it maps the action text to a list of columns and
 * either adds them or looks for one that is not zero.
 */
#include "knih/vat/vat.h"

#include <QStringList>
#include <algorithm>

#include "knih/core/services.h"
#include "knih/data/cursor.h"

namespace zelvar::knih {

namespace {

const Decimal kHundred(100);

// Places of the exact quotient `dphshora` rounds on; rounding up to a finer grid first and then
// to one decimal gives the same as rounding the exact value.
constexpr int kQuotientPlaces = 10;

}  // namespace

Decimal spocdph(const Decimal& amount, const Decimal& rate, int mode, int /*places*/,
                int /*direction*/, int /*coefficientPlaces*/) {
    // The calculation runs on the magnitude and the sign returns at the end, so a credit note
    // mirrors its invoice to the last cent.
    const Decimal a = amount.abs();
    Decimal vat;
    if (mode == 0 || mode == 1) {
        vat = (a * rate).divide(kHundred, 2);
    } else {
        const Decimal divisor = kHundred + rate;
        if (divisor.sign() <= 0) return Decimal().withScale(2);
        // The base is rounded first and the VAT is what remains: 100 at 21 % gives the base 82.64
        // and the VAT 17.36. Rounding both separately could leave them a cent off the amount.
        const Decimal base = (a * kHundred).divide(divisor, 2);
        vat = (a - base).round(2);
    }
    vat = vat.withScale(2);
    return amount.sign() < 0 ? -vat : vat;
}

// With one place, 1.21 becomes 1.3 upwards and 1.2 downwards; -1.21 becomes -1.3 and -1.2.
Decimal zaokrdph(const Decimal& value, int direction, int places) {
    if (direction == 0) direction = 1;
    if (places == 0) places = 1;
    switch (direction) {
        case 1:
            return value.round(places, RoundMode::Up);
        case 2:
            return value.round(places, RoundMode::Down);
        default:
            return value;
    }
}

Decimal dphshora(const Decimal& gross, const Decimal& rate) {
    const Decimal divisor = kHundred + rate;
    if (divisor.sign() <= 0) return Decimal();
    // 100 at 21 % is 17.355..., which gives 17.4. The first rounding must also go up, or a tiny
    // remainder beyond its last place could vanish and the result miss a step.
    return zaokrdph((gross * rate).divide(divisor, kQuotientPlaces, RoundMode::Up));
}

Decimal cena_vcdph(const Decimal& cena, const Decimal& sazba_dph) {
    // A division by 100 is exact at two places more than the dividend has.
    const Decimal scaled = cena * (kHundred + sazba_dph);
    // 99.90 at 21 % is 12087.90 / 100 = 120.879. Only a product whose scale is within two places
    // of kMaxScale can be rounded here.
    return scaled.divide(kHundred, std::min(scaled.scale() + 2, Decimal::kMaxScale));
}

Value dokladdph(const QString& action, const Cursor& doklad) {
    auto sum = [&](const QStringList& fields) {
        Decimal s;
        for (const QString& f : fields) s += doklad.number(f);
        return s;
    };
    // Looks at the fields one by one, not at their sum: 100 in one slot and -100 in another count
    // as not zero, although the matching sum is 0.
    auto anyNonZero = [&](const QStringList& fields) {
        for (const QString& f : fields)
            if (!doklad.number(f).isZero()) return true;
        return false;
    };
    const QStringList ceny{QStringLiteral("cena0"), QStringLiteral("cena1"),
                           QStringLiteral("cena2"), QStringLiteral("cena3")};
    const QStringList dph{QStringLiteral("dph1"), QStringLiteral("dph2"), QStringLiteral("dph3")};
    const QStringList zalCeny{QStringLiteral("zal_cena0"), QStringLiteral("zal_cena1"),
                              QStringLiteral("zal_cena2"), QStringLiteral("zal_cena3")};
    const QStringList zalDph{QStringLiteral("zal_dph1"), QStringLiteral("zal_dph2"),
                             QStringLiteral("zal_dph3")};
    // The reduced rates occupy slots 1 and 3, so the zero-rate and basic-rate slots are left out.
    const QStringList snizene{QStringLiteral("cena1"), QStringLiteral("cena3"),
                              QStringLiteral("dph1"), QStringLiteral("dph3")};
    const QStringList zalSnizene{QStringLiteral("zal_cena1"), QStringLiteral("zal_cena3"),
                                 QStringLiteral("zal_dph1"), QStringLiteral("zal_dph3")};

    // Trailing blanks do not count, as in the program's text comparisons.
    QString a = action.toUpper();
    while (a.endsWith(QLatin1Char(' '))) a.chop(1);

    // The type of the result follows the action: the sums give a Decimal, the tests with # or = a
    // bool. The caller has to know which one it asked for.
    if (a == QLatin1String("CENA")) return sum(ceny);
    if (a == QLatin1String("DPH")) return sum(dph);
    if (a == QLatin1String("ZAL_DPH")) return sum(zalDph);
    if (a == QLatin1String("CENA+DPH")) return sum(ceny + dph);
    if (a == QLatin1String("CENA_SNIZ+DPH_SNIZ")) return sum(snizene);
    if (a == QLatin1String("ZAL_CENA+ZAL_DPH")) return sum(zalCeny + zalDph);
    if (a == QLatin1String("ZAL_CENA_SNIZ+ZAL_DPH_SNIZ")) return sum(zalSnizene);
    if (a == QLatin1String("CENA#0")) return anyNonZero(ceny);
    if (a == QLatin1String("CENA=0")) return !anyNonZero(ceny);
    if (a == QLatin1String("DPH#0")) return anyNonZero(dph);
    if (a == QLatin1String("ZAL_DPH#0")) return anyNonZero(zalDph);
    if (a == QLatin1String("DPH=0")) return !anyNonZero(dph);
    if (a == QLatin1String("ZAL_DPH=0")) return !anyNonZero(zalDph);
    if (a == QLatin1String("CENA.OR.DPH#0")) return anyNonZero(ceny + dph);
    // True only when every price and VAT slot is zero, the exact opposite of CENA.OR.DPH#0.
    if (a == QLatin1String("CENA.AND.DPH=0")) return !anyNonZero(ceny + dph);

    messages().info(kTextDokladDphChybnaAkce + action.toUpper());
    // Null, unlike false or 0, lets a caller tell an unknown action from a real answer.
    return Value();
}

}  // namespace zelvar::knih
