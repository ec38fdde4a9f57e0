/*
 * Pins down the arithmetic, rounding, parsing, display and limits of Decimal. Operands come mainly
 * from text through the helper D, so binary floating point does not blur them. Where the number of
 * decimal places matters, results are compared through toString, because == compares by value and
 * treats 1.5 and 1.50 as equal. Two limits recur in the expected values: at most 18 decimal places
 * are kept, and the whole part must stay below 10^28.
 */
#include "knih/core/decimal.h"

#include <gtest/gtest.h>

#include <QStringList>
#include <vector>

#include "printers.h"

namespace zelvar::knih {
namespace {

// Throws on malformed text, so a mistyped literal in a test fails loudly instead of turning into
// some other number.
Decimal D(const char* text) { return Decimal::fromString(QString::fromUtf8(text)); }

TEST(Decimal, AddsAndSubtractsExactly) {
    EXPECT_EQ(D("0.1") + D("0.2"), D("0.3"));
    EXPECT_EQ((D("0.1") + D("0.2")).toString(), "0.3");
    struct Case {
        const char* a;
        char op;
        const char* b;
        const char* expected;  // canonical, scale included
    };
    // Sums and differences keep the larger scale of the two operands, so -0.5 + 0.5 gives "0.0".
    // Products add the scales, so 1.5 * 1.5 has two places and -123.456789 * 1000 keeps six.
    const std::vector<Case> cases = {
        {"1234.50", '+', "0.005", "1234.505"},
        {"-0.5", '+', "0.5", "0.0"},
        {"10", '-', "0.01", "9.99"},
        {"-1.25", '-', "-1.25", "0.00"},
        {"1.5", '*', "1.5", "2.25"},
        {"0.1", '*', "0.1", "0.01"},
        {"-123.456789", '*', "1000", "-123456.789000"},
        // 1.5e-18 has 19 places: rounded half away, the sign kept.
        {"0.000000001", '*', "0.0000000015", "0.000000000000000002"},
        {"-0.000000001", '*', "0.0000000015", "-0.000000000000000002"},
        {"0.000000001", '*', "0.0000000014", "0.000000000000000001"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.a) + c.op + c.b);
        const Decimal r = c.op == '+'   ? D(c.a) + D(c.b)
                          : c.op == '-' ? D(c.a) - D(c.b)
                                        : D(c.a) * D(c.b);
        // Compared as text because == would not notice a wrong scale.
        EXPECT_EQ(r.toString(), c.expected);
    }
}

TEST(Decimal, RoundsOnTheAbsoluteValueKeepingTheSign) {
    using M = RoundMode;
    struct Case {
        const char* value;
        int places;
        RoundMode mode;
        const char* expected;
    };
    // Up means away from zero and Down means towards zero, so a value and its negative round to
    // mirrored results. Negative places round to the left of the decimal point: 1235 at -1 lies
    // midway between 1230 and 1240 and goes to 1240.
    const std::vector<Case> cases = {
        {"2.675", 2, M::HalfAwayFromZero, "2.68"},
        {"-2.675", 2, M::HalfAwayFromZero, "-2.68"},
        {"2.674999", 2, M::HalfAwayFromZero, "2.67"},
        {"177.30", 0, M::HalfAwayFromZero, "177"},
        {"177.50", 0, M::HalfAwayFromZero, "178"},
        {"2.45", 1, M::HalfAwayFromZero, "2.5"},
        {"2.671", 2, M::Up, "2.68"},
        {"-2.671", 2, M::Up, "-2.68"},
        {"2.679", 2, M::Down, "2.67"},
        {"-2.679", 2, M::Down, "-2.67"},
        {"2.670", 2, M::Up, "2.67"},
        // Tens and hundreds.
        {"1234.5", -1, M::HalfAwayFromZero, "1230"},
        {"1235", -1, M::HalfAwayFromZero, "1240"},
        {"-1235", -1, M::HalfAwayFromZero, "-1240"},
        {"1231", -1, M::Up, "1240"},
        {"-1231", -1, M::Up, "-1240"},
        {"1239.99", -1, M::Down, "1230"},
        {"-1239.99", -1, M::Down, "-1230"},
        {"1250", -2, M::HalfAwayFromZero, "1300"},
        {"-1249.99", -2, M::HalfAwayFromZero, "-1200"},
        {"1200.01", -2, M::Up, "1300"},
        {"-1200.01", -2, M::Up, "-1300"},
        {"-1299", -2, M::Down, "-1200"},
        {"1200", -2, M::Up, "1200"},
        // To zero: no negative zero.
        {"-4", -1, M::HalfAwayFromZero, "0"},
        {"-0.004", 2, M::HalfAwayFromZero, "0.00"},
        {"-0.009", 2, M::Down, "0.00"},
        // Nothing to round: unchanged.
        {"1.5", 2, M::Up, "1.5"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.value) + " @" + std::to_string(c.places) + " mode " +
                     std::to_string(int(c.mode)));
        const Decimal r = D(c.value).round(c.places, c.mode);
        EXPECT_EQ(r.toString(), c.expected);
        EXPECT_EQ(r.format(2), D(c.expected).format(2));  // also never shows "-0,00"
    }
}

TEST(Decimal, RoundsToHalves) {
    using M = RoundMode;
    struct Case {
        const char* value;
        RoundMode mode;
        const char* expected;
    };
    // The result is the nearest multiple of 0.5, written with one decimal place. 177.25 lies
    // midway between 177.0 and 177.5, so it goes away from zero to 177.5, while 177.20 is closer
    // to 177.0. Down cuts -177.99 to -177.5.
    const std::vector<Case> cases = {
        {"177.30", M::HalfAwayFromZero, "177.5"},
        {"177.20", M::HalfAwayFromZero, "177.0"},
        {"177.25", M::HalfAwayFromZero, "177.5"},
        {"-177.25", M::HalfAwayFromZero, "-177.5"},
        {"177.75", M::HalfAwayFromZero, "178.0"},
        {"177.01", M::Up, "177.5"},
        {"-177.01", M::Up, "-177.5"},
        {"177.50", M::Up, "177.5"},
        {"177.49", M::Down, "177.0"},
        {"-177.99", M::Down, "-177.5"},
        {"-0.2", M::HalfAwayFromZero, "0.0"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.value);
        EXPECT_EQ(D(c.value).roundToHalves(c.mode).toString(), c.expected);
    }
    // Plain rounding to zero places gives 177 where rounding to halves gives 177.5 for the same
    // input.
    EXPECT_EQ(D("177.30").round(0), D("177"));
}

TEST(Decimal, FormatsForDisplay) {
    struct Case {
        const char* value;
        int places;
        bool group;
        const char* expected;
    };
    // Rounding comes before grouping and before the sign is chosen. 999.995 first becomes 1000.00
    // and only then needs a group separator, and -0.004 rounds to zero and loses its minus, while
    // -0.005 rounds to -0.01 and keeps it.
    const std::vector<Case> cases = {
        {"1234.5", 2, true, "1 234,50"},
        {"1234.5", 2, false, "1234,50"},
        {"-1234567.891", 2, true, "-1 234 567,89"},
        {"999.995", 2, true, "1 000,00"},
        {"100", 2, true, "100,00"},
        {"123456", 0, true, "123 456"},
        {"12.5", 0, true, "13"},
        {"0", 2, true, "0,00"},
        {"-0.004", 2, true, "0,00"},
        {"-0.005", 2, true, "-0,01"},
        {"0.5", 3, true, "0,500"},
        {"1234", -2, true, "1 200"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.value);
        EXPECT_EQ(D(c.value).format(c.places, c.group), QString::fromUtf8(c.expected));
    }
}

TEST(Decimal, ParsesWhatUsersAndFilesWrite) {
    struct Case {
        QString text;
        const char* expected;  // canonical
    };
    // Comma and point both work as the decimal separator, and ordinary, no-break and narrow
    // no-break spaces may separate groups. Digits past the 18th place are rounded half away from
    // zero, so a 19th digit of 5 turns the ending 678 into 679.
    const std::vector<Case> cases = {
        {"1 234,5", "1234.5"},
        {"1234.5", "1234.5"},
        {"-0,5", "-0.5"},
        {"1234,50", "1234.50"},
        {QString::fromUtf8("1\u00A0234\u00A0567,25"), "1234567.25"},
        {QString::fromUtf8("1\u202F000"), "1000"},
        {"1 000 000", "1000000"},
        {"  42  ", "42"},
        {"+3", "3"},
        {",5", "0.5"},
        {"007", "7"},
        {"0.1234567890123456785", "0.123456789012345679"},
        {"0.1000000000000000000000", "0.100000000000000000"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text.toStdString());
        const auto d = Decimal::parse(c.text);
        ASSERT_TRUE(d.has_value());
        EXPECT_EQ(d->toString(), c.expected);
    }
    EXPECT_EQ(*Decimal::parse("1 234,5"), *Decimal::parse("1234.5"));
}

TEST(Decimal, RejectsMalformedText) {
    // Group spaces must be single and leave groups of exactly three digits after the first, which
    // has one to three. That rules out "12 34", "1 234 5" and "1234 567". Exponents, hexadecimal,
    // a space after the sign, a second decimal separator and digits outside ASCII are refused too.
    const QStringList bad = {
        "",
        "   ",
        "abc",
        "-",
        "--1",
        "1-",
        "1,2,3",
        "1.2,3",
        "1e5",
        "12 34",
        "1  234",
        "1 234 5",
        "1234 567",
        " 1 23,4 5",
        "0x10",
        "1 ,5",
        QString::fromUtf8("١٢"),
        "- 5",
        "5 kč",
    };
    for (const QString& t : bad) {
        SCOPED_TRACE(t.toStdString());
        EXPECT_FALSE(Decimal::parse(t).has_value());
    }
    // For malformed text fromString throws, while parse returns an empty optional.
    EXPECT_THROW(Decimal::fromString("12a"), std::invalid_argument);
}

TEST(Decimal, DividesToTwelvePlacesOrToGivenPlaces) {
    using M = RoundMode;
    // The division operator stops at twelve places and rounds half away from zero, so 2/3 ends in
    // 7.
    EXPECT_EQ((D("10") / D("3")).toString(), "3.333333333333");
    EXPECT_EQ((D("2") / D("3")).toString(), "0.666666666667");
    EXPECT_EQ((D("-2") / D("3")).toString(), "-0.666666666667");
    EXPECT_EQ((D("1.21") / D("1.1")), D("1.1"));
    struct Case {
        const char* a;
        const char* b;
        int places;
        RoundMode mode;
        const char* expected;
    };
    // The places and the mode apply to the quotient, not to the operands: 2500 / 2 is 1250, which
    // at -2 places rounds to 1300. The sign comes from both operands, so 1 / -8 = -0.125 becomes
    // -0.13.
    const std::vector<Case> cases = {
        {"1", "3", 2, M::HalfAwayFromZero, "0.33"},
        {"2", "3", 2, M::Down, "0.66"},
        {"-1", "3", 2, M::Up, "-0.34"},
        {"1", "-8", 2, M::HalfAwayFromZero, "-0.13"},
        {"12345", "1", -2, M::HalfAwayFromZero, "12300"},
        {"2500", "2", -2, M::HalfAwayFromZero, "1300"},
        {"120001", "100", -1, M::Up, "1210"},  // 1200.01: the remainder still counts
        {"-120001", "100", -1, M::Down, "-1200"},
        {"1", "3", 0, M::Up, "1"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.a) + "/" + c.b);
        EXPECT_EQ(D(c.a).divide(D(c.b), c.places, c.mode).toString(), c.expected);
    }
    // A zero divisor is detected by value, whatever its scale.
    EXPECT_THROW(D("1") / D("0.00"), std::domain_error);
    EXPECT_THROW(D("1").divide(Decimal(), 2), std::domain_error);
}

TEST(Decimal, ComparesByValue) {
    EXPECT_EQ(D("1.5"), D("1.50"));
    EXPECT_EQ(D("0.00"), Decimal());
    EXPECT_EQ(D("-0.0"), Decimal());
    // Each value below is smaller than the next.
    const std::vector<const char*> ascending = {
        "-1000", "-1.5", "-1.49",  "-0.000000000000000001",       "0",
        "0.001", "1.49", "1.5001", "9999999999999999999999999999"};
    // Neighbours are compared in both directions. Writing i + 1 < size() avoids subtracting from
    // an unsigned size.
    for (size_t i = 0; i + 1 < ascending.size(); ++i) {
        SCOPED_TRACE(ascending[i]);
        EXPECT_LT(D(ascending[i]), D(ascending[i + 1]));
        EXPECT_GT(D(ascending[i + 1]), D(ascending[i]));
        EXPECT_NE(D(ascending[i]), D(ascending[i + 1]));
    }
}

TEST(Decimal, ThrowsOnOverflowInsteadOfWrapping) {
    const Decimal largest = D("9999999999999999999999999999");  // 28 digits: the limit - 1
    EXPECT_EQ(largest.toString(), "9999999999999999999999999999");
    // The sum is exactly 10^28, the first whole value that is refused.
    EXPECT_THROW(largest + Decimal(1), DecimalOverflow);
    EXPECT_THROW(-largest - Decimal(1), DecimalOverflow);
    // The limit concerns the whole part, so a fraction may still follow the largest 28 digits.
    EXPECT_EQ((-largest - D("0.5")).toString(), "-9999999999999999999999999999.5");
    EXPECT_EQ((largest - Decimal(1)).toString(), "9999999999999999999999999998");
    EXPECT_THROW(D("100000000000000000000") * D("100000000000000000000"), DecimalOverflow);
    EXPECT_THROW(D("-12345678901234567890") * D("12345678901234567890"), DecimalOverflow);
    EXPECT_THROW(D("10000000000000000").divide(D("0.000000000001"), 2), DecimalOverflow);
    // Overflow in parse is an exception, not an empty optional, so callers can tell a number that
    // is too large from text that is no number.
    EXPECT_THROW(Decimal::parse("10000000000000000000000000000"), DecimalOverflow);
    EXPECT_THROW(Decimal::parse("-123456789012345678901234567890123456789012"), DecimalOverflow);
    // The input itself is accepted here; rounding the half upwards carries through all the nines
    // and reaches 10^28. The next line gets there by rounding up to hundreds.
    EXPECT_THROW(D("9999999999999999999999999999.5").round(0), DecimalOverflow);
    EXPECT_THROW(D("9999999999999999999999999990").round(-2, RoundMode::Up), DecimalOverflow);
    EXPECT_THROW(Decimal::fromUnscaled(__int128(1) << 120, 0), DecimalOverflow);
    // The whole part is within the limit, but 18 added places would need a mantissa beyond 128
    // bits.
    EXPECT_THROW(D("1000000000000000000000000").withScale(18), DecimalOverflow);
    EXPECT_THROW(D("100000000000000000000").toInt64(), DecimalOverflow);
}

TEST(Decimal, KeepsFewerPlacesWhenTheExactResultNeedsMoreThan128Bits) {
    // (2^127 - 1) × 10^-18 is the largest mantissa at 18 places; one more unit must not wrap.
    const Decimal top = Decimal::fromUnscaled((~(unsigned __int128)0) >> 1, 18);
    EXPECT_EQ(top.toString(), "170141183460469231731.687303715884105727");
    // The exact mantissa would be 2^127, one too many for a signed 128-bit integer. The sum
    // therefore drops to 17 places, and the ending 105728 is rounded to 10573, which keeps it
    // above top.
    const Decimal next = top + D("0.000000000000000001");
    EXPECT_GT(next, top);
    EXPECT_EQ(next.toString(), "170141183460469231731.68730371588410573");
    // Here the added unit is lost entirely, because it lies below the 17 places that still fit.
    EXPECT_EQ((D("1000000000000000000000") + D("0.000000000000000001")).toString(),
              "1000000000000000000000.00000000000000000");
}

TEST(Decimal, ConvertsScaleAndWholeNumbers) {
    // withScale pads with zeros when the scale grows and rounds half away from zero when it
    // shrinks.
    EXPECT_EQ(D("1.5").withScale(2).toString(), "1.50");
    EXPECT_EQ(D("1.555").withScale(2).toString(), "1.56");
    EXPECT_EQ(D("-1.555").withScale(0).toString(), "-2");
    EXPECT_EQ(Decimal::fromUnscaled(-123450, 2).toString(), "-1234.50");
    // A negative scale is multiplied out: 15 with scale -2 is 15 * 100.
    EXPECT_EQ(Decimal::fromUnscaled(15, -2).toString(), "1500");
    EXPECT_EQ(Decimal(int64_t(-42)).toString(), "-42");
    // toInt64 cuts off the fraction towards zero and does not round, for negative values as well.
    EXPECT_EQ(D("1234.99").toInt64(), 1234);
    EXPECT_EQ(D("-1234.99").toInt64(), -1234);
    EXPECT_EQ(D("-2.5").abs(), D("2.5"));
    EXPECT_EQ(D("-2.5").sign(), -1);
    EXPECT_EQ(D("0.00").sign(), 0);
    EXPECT_DOUBLE_EQ(D("-1234.5").toDouble(), -1234.5);
}

}  // namespace
}  // namespace zelvar::knih
