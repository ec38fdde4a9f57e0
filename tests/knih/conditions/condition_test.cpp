// A condition kept in a settings file comes back equal; its caption reads as the system writes
// filter headings.
#include <gtest/gtest.h>

#include <QTemporaryDir>

#include "cases.h"
#include "knih/settings/variables.h"

namespace zelvar::testing {
namespace {

// Checks what happens to conditions outside the engines: storing, refusing bad input, captions and
// joining with &=. For storage, each condition becomes one variable by toValue, goes through a
// file into a second variable set and is rebuilt by fromValue, which gives no result for input it
// can't accept. The shared table feeds this round trip, so a row added there is tested for storage
// too.
TEST(ConditionSettings, EveryCaseSurvivesASettingsFile) {
    std::vector<Condition> conditions;
    for (const ConditionCase& k : conditionCases()) conditions.push_back(k.condition);
    // Labels, negations, every value type (date-time and empty ones too) and nesting.
    conditions.push_back(Condition::all({
        Condition::range("dat_vyst", Date(2024, 1, 1), Date()).labelled("Datum").negated(),
        Condition::equals("zmeneno", QDateTime(QDate(2024, 1, 15), QTime(10, 30, 5))),
        Condition::equals("nazev", QStringLiteral("\"uvozovky\" a {závorky}")),
        Condition::inSelect("ico", "adresy", "ico",
                            Condition::any({Condition::wildcard("firma", "N*"),
                                            Condition::equals("dat_reg", Date()).negated()}))
            .negated(),
    }));
    QTemporaryDir dir;
    const QString path = dir.filePath("faktury.001");
    VariableSet out;
    // The index in the name ties each stored variable to its condition, so the second loop can
    // compare them one by one.
    for (size_t i = 0; i < conditions.size(); ++i)
        out.set(QStringLiteral("pm_filtr%1").arg(i), toValue(conditions[i]));
    out.write(path);
    VariableSet in;
    ASSERT_EQ(in.read(path), ReadResult::Read);
    for (size_t i = 0; i < conditions.size(); ++i) {
        const Variable* v = in.find(QStringLiteral("pm_filtr%1").arg(i));
        // Stops the test before std::get, which would throw on a variable that holds an array; the
        // null check has to come first.
        ASSERT_TRUE(v && !isArray(*v));
        const auto back = fromValue(std::get<Value>(*v));
        // The result must be present before it is dereferenced below; the index tells which
        // condition failed to load.
        ASSERT_TRUE(back) << i;
        EXPECT_TRUE(*back == conditions[i]) << textOf(std::get<Value>(*v)).toStdString();
    }
}

TEST(ConditionSettings, TextThatIsNoConditionIsRefused) {
    // Each entry fails at a different point: no text at all, text that isn't JSON, an unknown
    // operator, a missing field, a malformed number, month 13, a number where a prefix needs text,
    // a faulty item inside a group, and a sub-select without the column to read. One bad item must
    // refuse the whole group.
    const Value bad[] = {
        Value{},
        Value{Decimal(1)},
        Value{QStringLiteral("nazev = 'x'")},
        Value{QStringLiteral("{\"op\":\"drop\",\"field\":\"nazev\"}")},
        Value{QStringLiteral("{\"op\":\"equals\"}")},
        Value{QStringLiteral("{\"op\":\"equals\",\"field\":\"celkem\",\"from\":{\"N\":\"1,2x\"}}")},
        Value{QStringLiteral("{\"op\":\"range\",\"field\":\"d\",\"from\":{\"D\":\"2024-13-01\"}}")},
        Value{QStringLiteral("{\"op\":\"prefix\",\"field\":\"nazev\",\"from\":{\"N\":\"1\"}}")},
        Value{QStringLiteral("{\"op\":\"all\",\"items\":[{\"op\":\"empty\"}]}")},
        Value{QStringLiteral("{\"op\":\"in\",\"field\":\"ico\",\"table\":\"adresy\"}")},
    };
    for (const Value& v : bad) EXPECT_FALSE(fromValue(v)) << textOf(v).toStdString();
}

TEST(ConditionCaption, ReadsAsAFilterHeading) {
    using C = Condition;
    // Equal ends of a range are shown once, and a range without ends gives no caption. Without a
    // label the field name is used. Items of a top-level "and" take a line each, while an "or"
    // group stays on one line in parentheses and its own label "x" isn't shown. A negated "and" is
    // also written on one line, so that "negace" clearly covers all of it.
    const struct {
        Condition condition;
        const char* text;
    } cases[] = {
        {C::range("dat_vyst", Date(2024, 1, 15), Date(2024, 1, 15)).labelled("Datum"),
         "Datum: 15.01.2024"},
        {C::range("dat_vyst", Date(2024, 1, 1), Date(2024, 1, 31)).labelled("Datum"),
         "Datum: 01.01.2024 až 31.01.2024"},
        {C::range("dat_vyst", Date(2024, 1, 1), Date(2024, 1, 31)).labelled("Datum").negated(),
         "Datum (negace): 01.01.2024 až 31.01.2024"},
        {C::range("sklad", txt("01  "), txt("05")).labelled("Sklad"), "Sklad: \"01\" až \"05\""},
        {C::range("celkem", dec("100"), {}), "celkem: od 100"},
        {C::range("celkem", {}, dec("1234.5")), "celkem: do 1 234,5"},
        {C::range("celkem", {}, {}), ""},
        {C::contains("nazev", "Novák  ").labelled("Text"), "Text: \"Novák\""},
        {C::equals("uhrazeno", true).labelled("Uhrazeno"), "Uhrazeno: ano"},
        {C::empty("dat_uhr").labelled("Uhrazeno dne"), "Uhrazeno dne: prázdné"},
        {C::inSelect("ico", "adresy", "ico", C::prefix("mesto", "Brno").labelled("Město"))
             .labelled("Odběratel"),
         "Odběratel: (Město: \"Brno\")"},
        {C::all({C::range("dat_vyst", Date(2024, 1, 1), Date(2024, 1, 31)).labelled("Datum"),
                 C::any({C::prefix("nazev", "A"), C::prefix("nazev", "B")}).labelled("x"),
                 C::contains("nazev", "s.r.o.").labelled("Text").negated()}),
         "Datum: 01.01.2024 až 31.01.2024\n(nazev: \"A\" nebo nazev: \"B\")\n"
         "Text (negace): \"s.r.o.\""},
        {C::all({C::empty("ico"), C::empty("nazev")}).negated(),
         "negace (ico: prázdné a nazev: prázdné)"},
        {C(), ""},
    };
    for (const auto& k : cases) EXPECT_EQ(describe(k.condition), QString::fromUtf8(k.text));
}

TEST(ConditionBuilding, AndingKeepsOneFlatGroup) {
    Condition c;
    // Joining two empty conditions must not create a group, or isNone() would no longer hold.
    c &= Condition();
    EXPECT_TRUE(c.isNone());
    // An empty left side is replaced by the new condition itself, not wrapped in a group of one.
    c &= Condition::equals("ico", txt("1"));
    EXPECT_EQ(c.op(), ConditionOp::Equals);
    c &= Condition::empty("nazev");
    // The line before made a group of two; this one is appended to it, giving three items instead
    // of a group within a group.
    c &= Condition::empty("ico");
    ASSERT_EQ(c.op(), ConditionOp::All);
    EXPECT_EQ(c.items().size(), 3u);
    // A negated group is kept whole as one item.
    Condition n = c.negated();
    // Appending inside would turn "not (a and b and c)" into "not (a and b and c and d)", which
    // selects other invoices. Hence a new group with two items: the negated one and the addition.
    n &= Condition::empty("doklad");
    ASSERT_EQ(n.items().size(), 2u);
    EXPECT_TRUE(n.items()[0] == c.negated());
}

}  // namespace
}  // namespace zelvar::testing
