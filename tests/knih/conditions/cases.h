// One case per operator and edge, with the invoices (fixture.h) each must select. Every engine
// test runs all of them in memory and through SQL, and each one negated.
#pragma once

#include <vector>

#include "fixture.h"
#include "knih/conditions/condition.h"

namespace zelvar::testing {

// Builds the shared table of conditions, each paired with the numbers of the invoices it must
// select from the fixture's data. The operands are typed on purpose: the same amount or date given
// as text and as a Decimal or Date makes separate cases, because both forms have to lead to the
// same invoices. The table is built anew on each call, and the settings test also takes its
// conditions to store and reload them. A change to the fixture's invoices can therefore call for
// changes in many rows here.
struct ConditionCase {
    const char* name;
    Condition condition;
    // An empty list is a real expectation: the condition must select nothing.
    QStringList expected;
};

// Goes through text so that a literal such as 12.345 doesn't pass through a binary double first.
inline Value dec(const char* s) { return Decimal::fromString(QString::fromUtf8(s)); }
// Gives a text operand, also for columns that aren't text. There it stands for typed input:
// "12,35" has to match the number 12.35, and "1.2.2024" has to work as 1 February 2024.
inline Value txt(const char* s) { return QString::fromUtf8(s); }

// Operands finer than the column must not be rounded to it. FV008 holds 12.34 and FV009 holds
// 12.35, so equals 12.345 selects neither, and the range 12.335 to 12.345 selects FV008 alone;
// rounding the upper end to 12.35 would bring in FV009. An empty bound leaves that side open,
// whether given as {}, Date() or empty text. Empty dates stay out of a range with one open end,
// while the empty numbers of FV006 and FV011 fall within "up to 0.01". With both ends open, every
// invoice is selected.
inline std::vector<ConditionCase> conditionCases() {
    using C = Condition;
    // Rows built from this list by without() take in a new invoice by themselves; the literal
    // lists have to be extended by hand.
    const QStringList all = allInvoices();
    // FV003 matches the prefix "c" but lies in neither C to H nor H to Hz, because Czech sorts ch
    // as a letter of its own after h. Wildcards must match the whole text, so "*ák" leaves out
    // FV001, which merely contains "ák". Only * and ? are wild; %, _, [ and ! are plain
    // characters, which matters once a pattern becomes SQL. An empty logical means not true. An
    // empty "or" selects nothing, an empty "and" everything.
    return {
        {"text equals ignores letter case", C::equals("nazev", txt("novák jan")), {"FV002"}},
        {"text equals keeps accents", C::equals("nazev", txt("NOVAK")), {"FV014"}},
        {"text equals without trailing blanks", C::equals("nazev", txt("Hora  ")), {"FV004"}},
        {"number equals", C::equals("celkem", Decimal(50)), {"FV012", "FV013"}},
        {"number equals finer than the column", C::equals("celkem", dec("12.345")), {}},
        {"number equals typed with a comma", C::equals("celkem", txt("12,35")), {"FV009"}},
        {"date equals", C::equals("dat_vyst", Date(2024, 1, 15)), {"FV001", "FV012"}},
        {"equals an empty date", C::equals("dat_vyst", Date()), {"FV003", "FV007", "FV011"}},
        {"logical equals", C::equals("uhrazeno", true), {"FV001", "FV004", "FV007"}},
        {"date-time equals a day", C::equals("zmeneno", Date(2024, 1, 15)), {"FV001", "FV002"}},
        {"text range in Czech order", C::range("nazev", txt("C"), txt("H")), {"FV005", "FV013"}},
        {"Ch comes after H", C::range("nazev", txt("H"), txt("Hz")), {"FV004"}},
        {"number range",
         C::range("celkem", dec("12.34"), dec("99.99")),
         {"FV002", "FV008", "FV009", "FV012", "FV013"}},
        {"number range finer than the column",
         C::range("celkem", dec("12.335"), dec("12.345")),
         {"FV008"}},
        {"number range open from",
         C::range("celkem", {}, dec("0.01")),
         {"FV004", "FV006", "FV007", "FV011"}},
        {"number range open to",
         C::range("mnozstvi", dec("0.005"), {}),
         {"FV001", "FV002", "FV003", "FV005"}},
        {"whole numbers from fractions",
         C::range("pocet", dec("2.5"), dec("5.5")),
         {"FV001", "FV005"}},
        {"date range leaves empty dates out",
         C::range("dat_vyst", Date(2024, 1, 1), Date(2024, 1, 31)),
         {"FV001", "FV002", "FV006", "FV008", "FV009", "FV012", "FV013", "FV014", "FV015", "FV016",
          "FV017"}},
        {"date range open from", C::range("dat_vyst", {}, Date(2023, 12, 31)), {"FV005"}},
        {"date range open to", C::range("dat_vyst", Date(2024, 2, 1), Date()), {"FV004", "FV010"}},
        {"date range typed", C::range("dat_vyst", txt("1.2.2024"), txt("")), {"FV004", "FV010"}},
        {"date-time range",
         C::range("zmeneno", QDateTime(QDate(2024, 1, 15), QTime(12, 0)), {}),
         {"FV002", "FV003"}},
        {"range open at both ends", C::range("nazev", txt(""), {}), all},
        {"prefix ignores letter case", C::prefix("nazev", "nov"), {"FV001", "FV002", "FV014"}},
        {"prefix in Czech capitals", C::prefix("nazev", "ŽÁK"), {"FV012"}},
        {"prefix by character", C::prefix("nazev", "c"), {"FV003", "FV013"}},
        {"contains a percent sign", C::contains("nazev", "50%"), {"FV007"}},
        {"contains an underscore", C::contains("nazev", "d_a"), {"FV008"}},
        {"contains an apostrophe", C::contains("nazev", "'"), {"FV009"}},
        {"contains a bracket", C::contains("nazev", "[test]"), {"FV010"}},
        {"contains the escape character", C::contains("nazev", "0!"), {"FV017"}},
        {"contains Czech letters", C::contains("nazev", "ÁČ"), {"FV012"}},
        {"contains in a memo", C::contains("poznamka", "sleva"), {"FV001", "FV003"}},
        {"wildcard ends with", C::wildcard("nazev", "*ák"), {"FV005"}},
        {"wildcard one character", C::wildcard("nazev", "Nov?k*"), {"FV001", "FV002", "FV014"}},
        {"wildcard keeps the underscore", C::wildcard("nazev", "kod_a?"), {"FV008"}},
        {"wildcard keeps the percent sign", C::wildcard("nazev", "*50%*"), {"FV007"}},
        {"empty text", C::empty("nazev"), {"FV011"}},
        {"empty number", C::empty("celkem"), {"FV006", "FV011"}},
        {"empty date", C::empty("dat_vyst"), {"FV003", "FV007", "FV011"}},
        {"empty logical", C::empty("uhrazeno"), without(all, {"FV001", "FV004", "FV007"})},
        {"empty date-time", C::empty("zmeneno"), without(all, {"FV001", "FV002", "FV003"})},
        {"not empty", C::notEmpty("ico"), without(all, {"FV007", "FV011"})},
        {"in a sub-select",
         C::inSelect("ico", "adresy", "ico", C::equals("mesto", txt("brno"))),
         {"FV001", "FV002", "FV005", "FV014", "FV015"}},
        {"in a whole table",
         C::inSelect("ico", "adresy", "ico"),
         {"FV001", "FV002", "FV003", "FV005", "FV008", "FV009", "FV014", "FV015"}},
        {"in dates leaves empty dates out",
         C::inSelect("dat_vyst", "adresy", "dat_reg"),
         {"FV001", "FV012"}},
        {"in with a prefix inside",
         C::inSelect("ico", "adresy", "ico", C::prefix("firma", "č")),
         {"FV005"}},
        {"and",
         C::all({C::prefix("nazev", "sleva"), C::range("celkem", Decimal(0), Decimal(1))}),
         {"FV007"}},
        {"or",
         C::any({C::equals("doklad", txt("FV004")), C::contains("nazev", "ák")}),
         {"FV001", "FV002", "FV004", "FV005", "FV012"}},
        {"negated item in a group",
         C::all({C::notEmpty("dat_vyst"), C::equals("uhrazeno", true).negated()}),
         {"FV002", "FV005", "FV006", "FV008", "FV009", "FV010", "FV012", "FV013", "FV014", "FV015",
          "FV016", "FV017"}},
        {"nested groups",
         C::any({C::all({C::prefix("nazev", "n"), C::range("celkem", Decimal(100), {})}),
                 C::empty("ico")}),
         {"FV001", "FV007", "FV011"}},
        {"or of nothing", C::any({}), {}},
        {"no condition", C::all({}), all},
    };
}

}  // namespace zelvar::testing
