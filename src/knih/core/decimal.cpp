#include "knih/core/decimal.h"

#include <QChar>
#include <algorithm>
#include <array>
#include <limits>

// Limits: a value's magnitude stays below 10^28 (kMaxIntegerDigits whole digits) and its mantissa
// within signed 128 bits. Results are computed exactly in 256 bits and then brought back: places
// beyond kMaxScale are rounded half away from zero, and when the exact mantissa of a result
// would not fit 128 bits, the last places are rounded half away until it does (with a whole
// part below 10^28 at least 10 places always fit, so amounts stay exact). A whole part that
// reaches 10^28 throws DecimalOverflow.

namespace zelvar::knih {

namespace {

constexpr int kMaxIntegerDigits = 28;

using u64 = uint64_t;
using u128 = unsigned __int128;

constexpr u128 kMaxMantissa = (u128(1) << 127) - 1;

// Unsigned 256-bit integer, four 64-bit limbs, least significant first.
struct U256 {
    std::array<u64, 4> w{0, 0, 0, 0};

    U256() = default;
    U256(u128 v) { w = {u64(v), u64(v >> 64), 0, 0}; }

    bool isZero() const { return (w[0] | w[1] | w[2] | w[3]) == 0; }
    bool fitsU128() const { return w[2] == 0 && w[3] == 0; }
    u128 low128() const { return (u128(w[1]) << 64) | w[0]; }
    bool fitsMantissa() const { return fitsU128() && low128() <= kMaxMantissa; }
    bool bit(int i) const { return (w[i / 64] >> (i % 64)) & 1; }
    int bitLength() const {
        for (int i = 3; i >= 0; --i)
            if (w[i]) return i * 64 + 64 - __builtin_clzll(w[i]);
        return 0;
    }
};

int compare(const U256& a, const U256& b) {
    for (int i = 3; i >= 0; --i) {
        if (a.w[i] != b.w[i]) return a.w[i] < b.w[i] ? -1 : 1;
    }
    return 0;
}

// a + b; sets overflow when the sum leaves 256 bits.
U256 add(const U256& a, const U256& b, bool& overflow) {
    U256 r;
    u64 carry = 0;
    for (int i = 0; i < 4; ++i) {
        u128 s = u128(a.w[i]) + b.w[i] + carry;
        r.w[i] = u64(s);
        carry = u64(s >> 64);
    }
    if (carry) overflow = true;
    return r;
}

// a - b for a >= b.
U256 sub(const U256& a, const U256& b) {
    U256 r;
    u64 borrow = 0;
    for (int i = 0; i < 4; ++i) {
        u128 d = u128(a.w[i]) - b.w[i] - borrow;
        r.w[i] = u64(d);
        borrow = (d >> 64) ? 1 : 0;
    }
    return r;
}

// a × b; sets overflow when the product leaves 256 bits.
U256 mul(const U256& a, const U256& b, bool& overflow) {
    std::array<u64, 8> t{};
    for (int i = 0; i < 4; ++i) {
        if (!a.w[i]) continue;
        u64 carry = 0;
        for (int j = 0; j < 4; ++j) {
            u128 p = u128(a.w[i]) * b.w[j] + t[i + j] + carry;
            t[i + j] = u64(p);
            carry = u64(p >> 64);
        }
        t[i + 4] += carry;
    }
    if (t[4] | t[5] | t[6] | t[7]) overflow = true;
    U256 r;
    for (int i = 0; i < 4; ++i) r.w[i] = t[i];
    return r;
}

U256 shl1(const U256& a) {
    U256 r;
    for (int i = 3; i > 0; --i) r.w[i] = (a.w[i] << 1) | (a.w[i - 1] >> 63);
    r.w[0] = a.w[0] << 1;
    return r;
}

// Quotient and remainder of n / d, d not zero.
void divmod(const U256& n, const U256& d, U256& q, U256& r) {
    if (n.fitsU128() && d.fitsU128()) {
        q = U256(n.low128() / d.low128());
        r = U256(n.low128() % d.low128());
        return;
    }
    q = U256();
    r = U256();
    for (int i = n.bitLength() - 1; i >= 0; --i) {
        r = shl1(r);
        if (n.bit(i)) r.w[0] |= 1;
        if (compare(r, d) >= 0) {
            r = sub(r, d);
            q.w[i / 64] |= u64(1) << (i % 64);
        }
    }
}

// 10^n for 0 <= n <= 77 (the powers that fit 256 bits).
constexpr int kMaxPow10 = 77;
const U256& pow10(int n) {
    static const std::array<U256, kMaxPow10 + 1> table = [] {
        std::array<U256, kMaxPow10 + 1> t;
        t[0] = U256(1);
        bool overflow = false;
        for (int i = 1; i <= kMaxPow10; ++i) t[i] = mul(t[i - 1], U256(10), overflow);
        return t;
    }();
    return table[n];
}

[[noreturn]] void overflowError() {
    throw DecimalOverflow("Decimal value out of the representable range");
}

// Rounds the quotient q of a division whose remainder is r (divisor d) by mode; `sticky`
// marks a nonzero remainder already dropped earlier (the true value lies above q + r/d).
U256 roundQuotient(const U256& q, const U256& r, const U256& d, bool sticky, RoundMode mode) {
    bool up = false;
    switch (mode) {
        case RoundMode::Down:
            break;
        case RoundMode::Up:
            up = !r.isZero() || sticky;
            break;
        case RoundMode::HalfAwayFromZero: {
            // r >= d/2  <=>  2r >= d (a dropped remainder only pushes further above the half).
            bool o = false;
            U256 twice = add(r, r, o);
            up = o || compare(twice, d) >= 0;
            break;
        }
    }
    if (!up) return q;
    bool o = false;
    U256 res = add(q, U256(1), o);
    if (o) overflowError();
    return res;
}

// n / d rounded by mode.
U256 divRound(const U256& n, const U256& d, RoundMode mode, bool sticky = false) {
    U256 q, r;
    divmod(n, d, q, r);
    return roundQuotient(q, r, d, sticky, mode);
}

// A signed magnitude with a scale, before it is brought into the Decimal range.
struct Wide {
    bool negative = false;
    U256 magnitude;
    int scale = 0;  // may exceed kMaxScale
};

U256 magnitudeOf(__int128 m) { return U256(m < 0 ? u128(0) - u128(m) : u128(m)); }

}  // namespace

// Brings an exact wide result into range (see the note at the top of the file).
static Decimal fromWide(const Wide& v) {
    int scale = v.scale;
    U256 mag = v.magnitude;
    if (scale < 0) {
        if (-scale > kMaxPow10) {
            if (mag.isZero()) return Decimal();
            overflowError();
        }
        bool o = false;
        mag = mul(mag, pow10(-scale), o);
        if (o) overflowError();
        scale = 0;
    }
    int drop = scale > Decimal::kMaxScale ? scale - Decimal::kMaxScale : 0;
    U256 m = drop ? divRound(mag, pow10(drop), RoundMode::HalfAwayFromZero) : mag;
    while (!m.fitsMantissa() && drop < scale) {
        ++drop;
        m = divRound(mag, pow10(drop), RoundMode::HalfAwayFromZero);
    }
    scale -= drop;
    if (!m.fitsMantissa()) overflowError();
    // Whole part below 10^28: m < 10^(28 + scale).
    if (compare(m, pow10(kMaxIntegerDigits + scale)) >= 0) overflowError();
    __int128 mantissa = __int128(m.low128());
    return Decimal::fromUnscaled(v.negative ? -mantissa : mantissa, scale);
}

Decimal::Decimal(int64_t value) : mantissa_(value), scale_(0) {}

Decimal Decimal::fromUnscaled(__int128 mantissa, int scale) {
    if (scale >= 0 && scale <= kMaxScale) {
        // Fast path; still checked against the magnitude limit.
        U256 mag = magnitudeOf(mantissa);
        if (compare(mag, pow10(kMaxIntegerDigits + scale)) >= 0) overflowError();
        Decimal d;
        d.mantissa_ = mantissa;
        d.scale_ = scale;
        return d;
    }
    return fromWide({mantissa < 0, magnitudeOf(mantissa), scale});
}

std::optional<Decimal> Decimal::parse(const QString& text) {
    const QString t = text.trimmed();
    if (t.isEmpty()) return std::nullopt;
    int i = 0;
    bool negative = false;
    if (t[0] == QLatin1Char('-') || t[0] == QLatin1Char('+')) {
        negative = t[0] == QLatin1Char('-');
        ++i;
    }
    auto isGroupBlank = [](QChar c) {
        return c == QChar(0x20) || c == QChar(0xA0) || c == QChar(0x202F);
    };
    auto isDigit = [](QChar c) { return c >= QLatin1Char('0') && c <= QLatin1Char('9'); };

    // Whole part: digits, optionally grouped by single blanks into threes ("1 234 567").
    QString whole;
    int groupLen = 0;
    bool grouped = false;
    for (; i < t.size(); ++i) {
        const QChar c = t[i];
        if (isDigit(c)) {
            whole += c;
            ++groupLen;
        } else if (isGroupBlank(c)) {
            // A blank must follow a group of 1..3 digits (3 after the first) and precede a digit.
            if (groupLen == 0 || groupLen > 3 || (grouped && groupLen != 3)) return std::nullopt;
            if (i + 1 >= t.size() || !isDigit(t[i + 1])) return std::nullopt;
            grouped = true;
            groupLen = 0;
        } else {
            break;
        }
    }
    if (grouped && groupLen != 3) return std::nullopt;

    QString fraction;
    if (i < t.size() && (t[i] == QLatin1Char(',') || t[i] == QLatin1Char('.'))) {
        for (++i; i < t.size() && isDigit(t[i]); ++i) fraction += t[i];
    }
    if (i != t.size()) return std::nullopt;
    if (whole.isEmpty() && fraction.isEmpty()) return std::nullopt;

    // Leading zeros of the whole part and trailing zeros beyond kMaxScale carry nothing.
    int lead = 0;
    while (lead < whole.size() - 1 && whole[lead] == QLatin1Char('0')) ++lead;
    whole = whole.mid(lead);
    while (fraction.size() > kMaxScale && fraction.endsWith(QLatin1Char('0'))) fraction.chop(1);
    if (whole.size() > kMaxIntegerDigits && whole != QLatin1String("0")) overflowError();
    // Places beyond the last that can matter are reduced to a sticky digit for rounding.
    const QString digits = whole + fraction;
    if (digits.size() > kMaxPow10 - 2) {
        // Only a very long fraction can get here (the whole part is at most 28 digits).
        QString kept = fraction.left(kMaxScale + 1);
        bool rest = false;
        for (int k = kMaxScale + 1; k < fraction.size(); ++k)
            if (fraction[k] != QLatin1Char('0')) rest = true;
        if (rest) kept += QLatin1Char('1');
        fraction = kept;
    }
    U256 mag;
    bool o = false;
    for (QChar c : QString(whole + fraction)) {
        mag = mul(mag, U256(10), o);
        mag = add(mag, U256(u128(c.unicode() - '0')), o);
    }
    if (o) overflowError();
    return fromWide({negative, mag, int(fraction.size())});
}

Decimal Decimal::fromString(const QString& text) {
    auto d = parse(text);
    if (!d) throw std::invalid_argument("Not a decimal number: " + text.toStdString());
    return *d;
}

namespace {

// Digits of |mantissa| split into whole and fraction parts at `scale`.
void splitDigits(__int128 mantissa, int scale, QString& whole, QString& fraction) {
    u128 m = mantissa < 0 ? u128(0) - u128(mantissa) : u128(mantissa);
    QString digits;
    do {
        digits.prepend(QChar(u'0' + int(m % 10)));
        m /= 10;
    } while (m);
    if (digits.size() <= scale)
        digits = QString(scale - digits.size() + 1, QLatin1Char('0')) + digits;
    whole = digits.left(digits.size() - scale);
    fraction = digits.right(scale);
}

}  // namespace

QString Decimal::toString() const {
    QString whole, fraction;
    splitDigits(mantissa_, scale_, whole, fraction);
    QString out = mantissa_ < 0 ? QStringLiteral("-") : QString();
    out += whole;
    if (scale_ > 0) out += QLatin1Char('.') + fraction;
    return out;
}

QString Decimal::format(int places, bool groupThousands) const {
    const Decimal r = round(places);
    const int shown = std::clamp(places, 0, kMaxScale);
    QString whole, fraction;
    splitDigits(r.mantissa_, r.scale_, whole, fraction);
    QString out = r.mantissa_ < 0 ? QStringLiteral("-") : QString();
    if (groupThousands) {
        for (int k = 0; k < whole.size(); ++k) {
            if (k > 0 && (whole.size() - k) % 3 == 0) out += QLatin1Char(' ');
            out += whole[k];
        }
    } else {
        out += whole;
    }
    if (shown > 0) out += QLatin1Char(',') + fraction.leftJustified(shown, QLatin1Char('0'));
    return out;
}

Decimal Decimal::round(int places, RoundMode mode) const {
    if (places >= scale_) return *this;
    // Beyond 10^-40 every value in range rounds to 0 (or, rounded up, overflows).
    places = std::max(places, -(kMaxIntegerDigits + 12));
    const int k = scale_ - places;
    Wide w{mantissa_ < 0, U256(), std::max(places, 0)};
    U256 q = divRound(magnitudeOf(mantissa_), pow10(k), mode);
    if (places < 0) {
        if (q.isZero()) return Decimal();
        bool o = false;
        q = mul(q, pow10(-places), o);
        if (o) overflowError();
    }
    w.magnitude = q;
    return fromWide(w);
}

Decimal Decimal::roundToHalves(RoundMode mode) const {
    bool o = false;
    U256 twice = add(magnitudeOf(mantissa_), magnitudeOf(mantissa_), o);
    U256 halves = divRound(twice, pow10(scale_), mode);
    // halves × 0.5 = (halves × 5) / 10
    U256 m = mul(halves, U256(5), o);
    if (o) overflowError();
    return fromWide({mantissa_ < 0, m, 1});
}

Decimal Decimal::withScale(int places) const {
    places = std::clamp(places, 0, kMaxScale);
    if (places <= scale_) {
        return round(places);
    }
    bool o = false;
    U256 m = mul(magnitudeOf(mantissa_), pow10(places - scale_), o);
    if (o || !m.fitsMantissa()) overflowError();
    __int128 v = __int128(m.low128());
    Decimal r;
    r.mantissa_ = mantissa_ < 0 ? -v : v;
    r.scale_ = places;
    return r;
}

Decimal Decimal::operator-() const {
    Decimal r = *this;
    r.mantissa_ = -mantissa_;  // the mantissa range is symmetric (see kMaxMantissa)
    return r;
}

Decimal Decimal::abs() const { return mantissa_ < 0 ? -*this : *this; }

int Decimal::sign() const { return mantissa_ < 0 ? -1 : (mantissa_ > 0 ? 1 : 0); }

namespace {

// |a| and |b| brought to the common scale max(sa, sb).
void aligned(const Decimal& a, const Decimal& b, U256& ma, U256& mb, int& scale) {
    scale = std::max(a.scale(), b.scale());
    bool o = false;
    ma = mul(magnitudeOf(a.mantissa()), pow10(scale - a.scale()), o);
    mb = mul(magnitudeOf(b.mantissa()), pow10(scale - b.scale()), o);
}

}  // namespace

Decimal Decimal::operator+(const Decimal& o) const {
    U256 ma, mb;
    int scale;
    aligned(*this, o, ma, mb, scale);
    const bool na = mantissa_ < 0, nb = o.mantissa_ < 0;
    Wide w;
    w.scale = scale;
    if (na == nb) {
        bool of = false;
        w.magnitude = add(ma, mb, of);
        w.negative = na;
    } else if (compare(ma, mb) >= 0) {
        w.magnitude = sub(ma, mb);
        w.negative = na;
    } else {
        w.magnitude = sub(mb, ma);
        w.negative = nb;
    }
    if (w.magnitude.isZero()) w.negative = false;
    return fromWide(w);
}

Decimal Decimal::operator-(const Decimal& o) const { return *this + (-o); }

Decimal Decimal::operator*(const Decimal& o) const {
    bool of = false;
    U256 m = mul(magnitudeOf(mantissa_), magnitudeOf(o.mantissa_), of);
    const bool negative = !m.isZero() && ((mantissa_ < 0) != (o.mantissa_ < 0));
    return fromWide({negative, m, scale_ + o.scale_});
}

Decimal Decimal::operator/(const Decimal& o) const { return divide(o, kDivisionScale); }

Decimal Decimal::divide(const Decimal& o, int places, RoundMode mode) const {
    if (o.mantissa_ == 0) throw std::domain_error("Decimal division by zero");
    places = std::clamp(places, -(kMaxIntegerDigits + 12), kMaxScale);
    // (ma / 10^sa) / (mb / 10^sb) × 10^p = ma × 10^(sb + p) / (mb × 10^sa); with a negative p
    // the quotient is taken to whole units first and then rounded on, keeping the remainder
    // as a sticky mark so that the rounding is still correct.
    const int p = std::max(places, 0);
    bool of = false;
    U256 n = mul(magnitudeOf(mantissa_), pow10(o.scale_ + p), of);
    U256 d = mul(magnitudeOf(o.mantissa_), pow10(scale_), of);
    U256 q, r;
    divmod(n, d, q, r);
    const bool negative = (mantissa_ < 0) != (o.mantissa_ < 0);
    if (places >= 0) {
        q = roundQuotient(q, r, d, false, mode);
        return fromWide({negative && !q.isZero(), q, places});
    }
    U256 q2, r2;
    divmod(q, pow10(-places), q2, r2);
    q2 = roundQuotient(q2, r2, pow10(-places), !r.isZero(), mode);
    if (q2.isZero()) return Decimal();
    return fromWide({negative, q2, places});
}

bool Decimal::operator==(const Decimal& o) const { return (*this <=> o) == 0; }

std::strong_ordering Decimal::operator<=>(const Decimal& o) const {
    const int sa = sign(), sb = o.sign();
    if (sa != sb) return sa <=> sb;
    if (sa == 0) return std::strong_ordering::equal;
    U256 ma, mb;
    int scale;
    aligned(*this, o, ma, mb, scale);
    int c = compare(ma, mb);
    if (sa < 0) c = -c;
    return c <=> 0;
}

int64_t Decimal::toInt64() const {
    __int128 whole = mantissa_;
    for (int k = 0; k < scale_; ++k) whole /= 10;  // toward zero
    if (whole > std::numeric_limits<int64_t>::max() || whole < std::numeric_limits<int64_t>::min())
        overflowError();
    return int64_t(whole);
}

double Decimal::toDouble() const {
    long double v = static_cast<long double>(mantissa_);
    for (int k = 0; k < scale_; ++k) v /= 10;
    return static_cast<double>(v);
}

}  // namespace zelvar::knih
