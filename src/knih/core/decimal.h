// Exact decimal numbers for money, quantities and rates. A value is a 128-bit integer mantissa
// with a decimal scale (0..18 places); arithmetic never goes through binary floating point.
// Overflow of the representable range throws DecimalOverflow instead of wrapping. The range:
// magnitude below 10^28 and mantissa within signed 128 bits; a result whose exact form needs
// more than 128 bits keeps fewer places (rounded half away), at least 10 below 10^28.
#pragma once

#include <QString>
#include <compare>
#include <cstdint>
#include <optional>
#include <stdexcept>

namespace zelvar::knih {

class DecimalOverflow : public std::overflow_error {
public:
    using std::overflow_error::overflow_error;
};

// How a value is rounded on its absolute value, the sign kept.
enum class RoundMode {
    HalfAwayFromZero,  // to nearest, halves away from zero ("matematicky")
    Up,                // away from zero ("nahoru")
    Down,              // toward zero ("dolů")
};

class Decimal {
public:
    static constexpr int kMaxScale = 18;
    static constexpr int kDivisionScale = 12;  // places kept by operator/

    constexpr Decimal() = default;
    Decimal(int value) : Decimal(static_cast<int64_t>(value)) {}
    Decimal(int64_t value);
    // mantissa × 10^-scale
    static Decimal fromUnscaled(__int128 mantissa, int scale);

    // Parses what a Czech user or a file writes: optional sign, digits grouped by blanks
    // (also no-break spaces), decimal comma or point. Empty or malformed text gives nullopt;
    // a number beyond the range throws DecimalOverflow; places beyond 18 are rounded.
    static std::optional<Decimal> parse(const QString& text);
    // Like parse, but throws std::invalid_argument on malformed text.
    static Decimal fromString(const QString& text);

    // Canonical form for storage and XML: "-1234.50" (decimal point, no grouping, own scale).
    QString toString() const;
    // Display form: "1 234,50" with `places` decimals (rounded half away from zero).
    QString format(int places, bool groupThousands = true) const;

    // Rounds to `places` decimals; negative places round to tens (-1), hundreds (-2) ...
    Decimal round(int places, RoundMode mode = RoundMode::HalfAwayFromZero) const;
    // Rounds to halves (0.5), as the document total rounding "0.5" asks.
    Decimal roundToHalves(RoundMode mode = RoundMode::HalfAwayFromZero) const;
    // Rescales to exactly `places` decimals (rounding half away from zero when shortening).
    Decimal withScale(int places) const;

    Decimal operator-() const;
    Decimal abs() const;
    int sign() const;  // -1, 0, 1
    bool isZero() const { return mantissa_ == 0; }
    int scale() const { return scale_; }
    __int128 mantissa() const { return mantissa_; }

    Decimal operator+(const Decimal& o) const;
    Decimal operator-(const Decimal& o) const;
    Decimal operator*(const Decimal& o) const;  // exact; beyond kMaxScale rounded half away
    Decimal operator/(const Decimal& o) const;  // kDivisionScale places; division by zero throws
    Decimal divide(const Decimal& o, int places,
                   RoundMode mode = RoundMode::HalfAwayFromZero) const;
    Decimal& operator+=(const Decimal& o) { return *this = *this + o; }
    Decimal& operator-=(const Decimal& o) { return *this = *this - o; }
    Decimal& operator*=(const Decimal& o) { return *this = *this * o; }

    bool operator==(const Decimal& o) const;  // by value: 1.5 == 1.50
    std::strong_ordering operator<=>(const Decimal& o) const;

    // Whole part toward zero; throws DecimalOverflow when it does not fit.
    int64_t toInt64() const;
    // For charts and layout only, never for arithmetic on amounts.
    double toDouble() const;

private:
    __int128 mantissa_ = 0;
    int scale_ = 0;
};

}  // namespace zelvar::knih
