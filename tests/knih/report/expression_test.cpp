// The expression language: exact arithmetic, Czech formats, functions, and the refusals of
// syntax, names and values, each with its Czech reason.
#include "knih/report/expression.h"

#include <gtest/gtest.h>

#include "fakes.h"
#include "helpers.h"
#include "knih/report/format.h"

namespace zelvar::testing {
namespace {

// Names of a test row: every name reads one value.
class Names : public Scope, public Frame {
public:
    // One name for each type the language distinguishes: number, text, date, logical and an empty
    // value. The names are in lower case because the expression hands them over folded: the NAZEV
    // case below is found although indexOf() compares case exactly.
    Names() {
        add("castka", dec("1234.5"));
        add("nazev", QStringLiteral("Novák"));
        add("datum", Date(2024, 1, 31));
        add("flag", true);
        add("typuc", QStringLiteral("P"));
        add("prazdne", Value{});
    }
    // A name and its value share one index, so both lists must grow together. Adding a name twice
    // would not replace the first value, since the search stops at the first match.
    void add(const char* name, Value v) {
        names_.push_back(QString::fromUtf8(name));
        values_.push_back(std::move(v));
    }
    // No slot means the name is unknown, which bind() turns into its own error. The index handed
    // out here is all that evaluation gets later; names are not looked up again for each row.
    std::optional<Slot> resolve(const QString& name) const override {
        const int i = int(names_.indexOf(name));
        if (i < 0) return std::nullopt;
        return Slot{SlotKind::Field, i};
    }
    // The index comes from resolve() on the same object, so it lies within values_ as long as
    // nothing is removed between binding and evaluation.
    Value slot(const Slot& s) const override { return values_[size_t(s.index)]; }

private:
    QStringList names_;
    std::vector<Value> values_;
};

// When ok is false, error holds the reason of whichever stage stopped and value has no meaning.
struct Outcome {
    bool ok = false;
    Value value;
    QString error;
};

// The three stages run in a fixed order: parse() checks the syntax, bind() ties names and
// functions to slots, and evaluate() computes. Each writes to the same error text and ends the run
// on failure, so the tests compare the reason without saying which stage gave it.
Outcome run(const QString& text, const FunctionTable* functions = nullptr) {
    Outcome o;
    auto e = Expression::parse(text, &o.error);
    if (!e) return o;
    Names names;
    // The same object serves as Scope here and as Frame below, which keeps the slots and the
    // values in step. A null function table leaves just the built-in functions.
    if (!e->bind(names, functions, &o.error)) return o;
    o.ok = e->evaluate(names, &o.value, &o.error);
    return o;
}

struct ValueCase {
    const char* expr;
    const char* shown;  // display text of the result
};

class ExpressionValues : public ::testing::TestWithParam<ValueCase> {
protected:
    ScopedFakes fakes;  // today() reads the fake clock: 15.01.2024
};

// Comparing the displayed text also checks the number of decimals, which a comparison of values
// would miss: val('1 234,50') * 2 has to stay "2469,00" and not become "2469".
TEST_P(ExpressionValues, EvaluateToTheirCzechDisplay) {
    const ValueCase& c = GetParam();
    const Outcome o = run(QString::fromUtf8(c.expr));
    ASSERT_TRUE(o.ok) << c.expr << ": " << o.error.toStdString();
    EXPECT_EQ(displayText(o.value), QString::fromUtf8(c.shown)) << c.expr;
}

// Halves are rounded away from zero, so -2.345 gives -2,35 and -0.5 in F0 gives -1, while int()
// just cuts and turns -7.9 into -7. A quotient that does not end keeps twelve decimals. Equality
// ignores trailing zeros, as castka = 1234.50 shows. Plus joins as soon as one side is text, and
// an empty value joins as nothing. The iif case holds 1 / 0 in the branch not taken, so evaluating
// both branches would turn it into an error.
INSTANTIATE_TEST_SUITE_P(
    Cases, ExpressionValues,
    ::testing::Values(
        // exact decimals, never binary floating point
        ValueCase{"0.10 + 0.20", "0,30"}, ValueCase{"0.1 * 3 = 0.3", "Ano"},
        ValueCase{"1 / 3", "0,333333333333"}, ValueCase{"7 % 3", "1"},
        ValueCase{"-castka", "-1234,5"}, ValueCase{"2 + 3 * 4", "14"},
        ValueCase{"(2 + 3) * 4", "20"}, ValueCase{"round(2.345, 2)", "2,35"},
        ValueCase{"round(-2.345, 2)", "-2,35"}, ValueCase{"int(-7.9)", "-7"},
        ValueCase{"abs(-0.5)", "0,5"}, ValueCase{"max(3, 7, 5)", "7"},
        ValueCase{"min(datum, date(2024, 1, 1))", "01.01.2024"},
        ValueCase{"val('1 234,50') * 2", "2469,00"},
        // Czech number and date formats
        ValueCase{"format(castka, 'N2')", "1 234,50"},
        ValueCase{"format(1234567.891, 'N2')", "1 234 567,89"},
        ValueCase{"format(-0.5, 'F0')", "-1"}, ValueCase{"str(castka, 2)", "1234,50"},
        ValueCase{"format(datum, 'dd.mm.yyyy')", "31.01.2024"},
        ValueCase{"format(datum, 'd.m.yy')", "31.1.24"}, ValueCase{"dtoc(datum)", "31.01.2024"},
        ValueCase{"ctod('1.2.2024') - datum", "1"},
        // dates
        ValueCase{"datum + 1", "01.02.2024"}, ValueCase{"datum - date(2024, 1, 1)", "30"},
        ValueCase{"month(datum + 1)", "2"}, ValueCase{"today()", "15.01.2024"},
        ValueCase{"between(datum, date(2024, 1, 1), date(2024, 12, 31))", "Ano"},
        // text
        ValueCase{"'Strana ' + 3 + ' z ' + 5", "Strana 3 z 5"}, ValueCase{"upper(nazev)", "NOVÁK"},
        ValueCase{"len('žluťoučký')", "9"}, ValueCase{"substr('abcdef', 2, 3)", "bcd"},
        ValueCase{"padl('7', 3, '0')", "007"}, ValueCase{"padr('ab', 4) + '|'", "ab  |"},
        ValueCase{"trim('  a  ') + '|'", "a|"}, ValueCase{"'it''s' + \" \"\"q\"\"\"", "it's \"q\""},
        ValueCase{"'Celkem: ' + prazdne", "Celkem: "},
        // logic; iif evaluates only the chosen branch
        ValueCase{"iif(castka > 1000, 'velká', 1 / 0)", "velká"},
        ValueCase{"not flag or castka = 1234.50", "Ano"},
        ValueCase{"flag and !(nazev <> 'Novák')", "Ano"},
        ValueCase{"inlist(typuc, 'J', 'P')", "Ano"}, ValueCase{"empty('   ')", "Ano"},
        ValueCase{"empty(0.00) && empty(prazdne)", "Ano"}, ValueCase{"nvl(prazdne, 5)", "5"},
        ValueCase{"NAZEV = 'Novák' AND True", "Ano"}));

struct ErrorCase {
    const char* expr;
    const char* reason;
};

class ExpressionErrors : public ::testing::TestWithParam<ErrorCase> {};

// The reason is compared in full, because it becomes the end of the message a report shows. A case
// that failed for some other reason would not pass.
TEST_P(ExpressionErrors, AreRefusedWithTheirReason) {
    const ErrorCase& c = GetParam();
    const Outcome o = run(QString::fromUtf8(c.expr));
    EXPECT_FALSE(o.ok) << c.expr;
    EXPECT_EQ(o.error, QString::fromUtf8(c.reason)) << c.expr;
}

// Positions count from 1, and a missing bracket is reported just behind the end: "(1" has two
// characters and gives position 3. Size is checked twice: a single literal can be too large while
// parsing, and a product of two accepted literals can leave the range during evaluation. The
// length limit of replicate() applies to the result, so a short expression cannot produce an
// unlimited text.
INSTANTIATE_TEST_SUITE_P(
    Cases, ExpressionErrors,
    ::testing::Values(
        // syntax
        ErrorCase{"", "prázdný výraz"}, ErrorCase{"1 +", "výraz končí bez operandu"},
        ErrorCase{"(1", "chybí „)“ na pozici 3"}, ErrorCase{"'abc", "neukončený text od pozice 1"},
        ErrorCase{"1 # 2", "nepovolený znak „#“ na pozici 3"},
        ErrorCase{"1 2", "nečekané „2“ na pozici 3"},
        ErrorCase{"and 1", "chybí operand před „and“ na pozici 1"},
        ErrorCase{"99999999999999999999999999999", "číslo na pozici 1 je příliš velké"},
        // names and functions: nothing outside the bound names and the whitelist
        ErrorCase{"neznamy + 1", "neznámý název „neznamy“"},
        ErrorCase{"run('cmd /c del *.*')", "neznámá funkce „run“"},
        ErrorCase{"fopen('C:\\x.txt')", "neznámá funkce „fopen“"},
        ErrorCase{"left('a')", "funkce „left“: počet argumentů má být 2, je 1"},
        ErrorCase{"today(1)", "funkce „today“: počet argumentů má být 0, je 1"},
        // values
        ErrorCase{"1 / (castka - castka)", "dělení nulou"},
        ErrorCase{"nazev * 2", "násobení očekává číslo, dostává text"},
        ErrorCase{"nazev > 1", "nelze porovnat text s hodnotou typu číslo"},
        ErrorCase{"flag + 1", "sčítání očekává číslo, dostává logická hodnota"},
        ErrorCase{"iif(castka, 1, 2)", "funkce „iif“ očekává logickou hodnotu, dostává číslo"},
        ErrorCase{"replicate('x', 20000)", "výsledný text je delší než 10000 znaků"},
        ErrorCase{"ctod('32.13.2024')", "funkce „ctod“: text není datum"},
        ErrorCase{"format(nazev, 'N2')",
                  "funkce „format“: číselný formát „N2“ nelze použít na hodnotu „Novák“"},
        ErrorCase{"9999999999999999999999999 * 100000", "číslo mimo rozsah"}));

// Two limits guard the parser, one for nesting and one for length. The brackets total 401
// characters, well under the length limit, so that case can be stopped by its depth alone.
TEST(ExpressionDepth, DeepNestingIsRefusedNotOverflowingTheStack) {
    QString error;
    EXPECT_FALSE(Expression::parse(
        QString(200, QLatin1Char('(')) + QLatin1Char('1') + QString(200, QLatin1Char(')')),
        &error));
    EXPECT_EQ(error, QStringLiteral("výraz je vnořen příliš hluboko"));
    // The text is also a number far out of range, yet the reason names the length, so the length
    // is checked before the text is read.
    EXPECT_FALSE(Expression::parse(QString(5000, QLatin1Char('1')), &error));
    EXPECT_EQ(error, QStringLiteral("výraz je delší než 4000 znaků"));
    // A long flat chain is fine.
    QStringList ones(1000, QStringLiteral("1"));
    // A thousand ones with 999 plus signs make 1999 characters, within the length limit. Operands
    // in a row must not count as nesting, or long sums of columns would be refused.
    const Outcome o = run(ones.join(QLatin1Char('+')));
    ASSERT_TRUE(o.ok) << o.error.toStdString();
    EXPECT_EQ(displayText(o.value), QStringLiteral("1000"));
}

// Functions from the caller extend the built-in ones but cannot replace them. The two numbers in
// an entry are the fewest and the most arguments accepted.
TEST(ExpressionFunctions, CallerRegisteredFunctionsAreCalledAndTheirFaultsNamed) {
    FunctionTable t;
    t.add(QStringLiteral("slovy"), {1, 1, [](const QList<Value>& a, QString* error) -> Value {
                                        // Reading a[0] without looking at the list's size relies
                                        // on the argument count having been checked before the
                                        // call. A fault is signalled by filling in the error text;
                                        // the returned value is then ignored.
                                        if (numberOf(a[0]).isZero()) {
                                            *error = QStringLiteral("nula nemá slovní tvar");
                                            return {};
                                        }
                                        return QStringLiteral("jedna");
                                    }});
    // A built-in name keeps its meaning.
    t.add(QStringLiteral("upper"),
          {1, 1, [](const QList<Value>&, QString*) -> Value { return QStringLiteral("podvrh"); }});
    // The result "jednaA" shows two things at once: SLOVY finds the function registered in lower
    // case, and upper('a') still gives A and not the "podvrh" of the caller's entry.
    Outcome o = run(QStringLiteral("SLOVY(1) + upper('a')"), &t);
    ASSERT_TRUE(o.ok) << o.error.toStdString();
    EXPECT_EQ(displayText(o.value), QStringLiteral("jednaA"));
    o = run(QStringLiteral("slovy(0)"), &t);
    // The function supplies only the bare reason, and the expression puts the function's name in
    // front of it.
    EXPECT_EQ(o.error, QStringLiteral("funkce „slovy“: nula nemá slovní tvar"));
    o = run(QStringLiteral("slovy(1, 2)"), &t);
    EXPECT_EQ(o.error, QStringLiteral("funkce „slovy“: počet argumentů má být 1, je 2"));
}

TEST(DisplayFormats, ParseAndApplyOrRefuse) {
    struct Case {
        const char* format;
        Value value;
        const char* shown;  // nullptr: refused with `reason`
        const char* reason;
    };
    // An empty value prints as empty text under a number format as well as under a date format, so
    // blank fields do not stop a report. N0 rounds the half away from zero, -1234.5 to "-1 235",
    // and F3 fills up to three decimals without grouping thousands. An empty format falls back to
    // the plain display, which keeps the decimals of the value.
    const Case cases[] = {
        {"", dec("1234.50"), "1234,50", nullptr},
        {"N2", dec("1234.5"), "1 234,50", nullptr},
        {"N0", dec("-1234.5"), "-1 235", nullptr},
        {"F3", dec("0.1"), "0,100", nullptr},
        {"N2", Value{}, "", nullptr},
        {"dd.mm.yyyy", Date(2024, 3, 5), "05.03.2024", nullptr},
        {"dd.mm.yyyy", Date(), "", nullptr},
        {"dd.mm.yyyy hh:nn", QDateTime(QDate(2024, 3, 5), QTime(7, 9)), "05.03.2024 07:09",
         nullptr},
        {"", true, "Ano", nullptr},
        {"N2", QStringLiteral("x"), nullptr, "číselný formát „N2“ nelze použít na hodnotu „x“"},
        {"dd.mm.yyyy", dec("5"), nullptr, "formát data „dd.mm.yyyy“ nelze použít na hodnotu „5“"},
        {"X5", dec("1"), nullptr, "neznámý formát „X5“ (čísla N2, F0, data dd.mm.yyyy)"},
        {"N19", dec("1"), nullptr, "formát „N19“ má víc než 18 desetinných míst"},
    };
    for (const Case& c : cases) {
        QString error;
        const auto f = DisplayFormat::parse(QString::fromUtf8(c.format), &error);
        std::optional<QString> shown;
        // A refusal can come from either step: X5 and N19 fail in parse(), whatever the value,
        // while N2 on a text fails only in apply(). Both leave shown empty with the reason in
        // error, so one check serves both.
        if (f) shown = f->apply(c.value, &error);
        if (c.shown) {
            ASSERT_TRUE(shown) << c.format << ": " << error.toStdString();
            EXPECT_EQ(*shown, QString::fromUtf8(c.shown)) << c.format;
        } else {
            EXPECT_FALSE(shown) << c.format;
            EXPECT_EQ(error, QString::fromUtf8(c.reason)) << c.format;
        }
    }
}

}  // namespace
}  // namespace zelvar::testing
