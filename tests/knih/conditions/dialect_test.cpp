// The SQL each engine gets for a condition, as text with the values it binds: quoting by the
// dialect, Czech comparison of texts, escaped LIKE patterns with ESCAPE, empty dates as the
// engine stores them, and never a value in the text.
#include <gtest/gtest.h>

#include <QDate>

#include "cases.h"
#include "knih/conditions/sqlcondition.h"
#include "knih/data/server/postgresdialect.h"
#include "knih/data/server/tsqldialect.h"
#include "knih/data/sqlitedialect.h"

namespace zelvar::testing {
namespace {

// "'text'", "2024-01-01", "12.35", "true", "NULL".
QString shown(const QList<QVariant>& values) {
    // The null test comes first: a variant without a value would otherwise fall through to
    // toString and print as an empty text. Texts get quotes and other values do not, so the
    // expected strings also fix the type that is bound: '12.35' is a decimal sent as text, -50 a
    // number sent as such.
    QStringList out;
    for (const QVariant& v : values) {
        if (v.isNull())
            out << QStringLiteral("NULL");
        else if (v.typeId() == QMetaType::QDate)
            out << v.toDate().toString(Qt::ISODate);
        else if (v.typeId() == QMetaType::QString)
            out << u'\'' + v.toString() + u'\'';
        else if (v.typeId() == QMetaType::Bool)
            out << (v.toBool() ? QStringLiteral("true") : QStringLiteral("false"));
        else
            out << v.toString();
    }
    // The order of the list is kept, so the joined text also checks that values come in the order
    // of their markers.
    return out.join(QStringLiteral(", "));
}

// One expected translation. The values member is written in the format of shown() and is empty
// when nothing is bound.
struct SqlCase {
    const char* dialect;
    Condition condition;
    const char* sql;
    const char* values;
};

TEST(ConditionSql, TextAndBoundValuesPerEngine) {
    const SqliteDialect sqlite;
    const TsqlDialect tsql;
    const PostgresDialect postgres;
    // The return type is spelled out because the three branches return objects of different
    // classes, from which a lambda could not deduce one type. A name other than the two tested
    // gives SQLite.
    auto dialect = [&](const char* name) -> const Dialect& {
        if (QLatin1String(name) == QLatin1String("tsql")) return tsql;
        if (QLatin1String(name) == QLatin1String("postgresql")) return postgres;
        return sqlite;
    };
    using C = Condition;
    // The servers store an empty date as 1900-01-01, so the range there starts with a test that
    // excludes it and binds three values. SQLite stores NULL, needs no marker for that test and
    // binds two, as ISO text.
    const Condition dates = C::range("dat_vyst", Date(2024, 1, 1), Date(2024, 1, 31));
    // The two trailing blanks must not reach the engine: the bound value is 'Novák' in each of the
    // three dialects.
    const Condition name = C::equals("nazev", txt("Novák  "));
    // Holds every character that the pattern must escape. The text is lowered, and %, _, [ and !
    // each get a ! in front, while ] and the apostrophe stay as they are: 50%_[X]!' becomes
    // 50!%!_![x]!!' and is then put between two unescaped % signs.
    const Condition odd = C::contains("nazev", "50%_[X]!'");
    // Used plain and negated. On PostgreSQL lower() stands on the outer column and on the selected
    // one alike, so that both sides of IN are compared in the same form.
    const Condition brno = C::inSelect("ico", "adresy", "ico", C::equals("mesto", txt("Brno")));
    // Decimals follow the two places of celkem. As a range bound 12.345 is rounded to 12.35, but
    // equality with 0.001 can match no stored amount, so it becomes 1 = 0 and binds nothing. The
    // bound -0.5 goes to PostgreSQL as the text -0.50 and to SQLite as -50 hundredths. An empty
    // all() gives no text by itself, yet under NOT it needs an operand and becomes 1 = 1.
    const SqlCase cases[] = {
        {"tsql", dates, "(? <> [dat_vyst] AND ? <= [dat_vyst] AND ? >= [dat_vyst])",
         "1900-01-01, 2024-01-01, 2024-01-31"},
        {"postgresql", dates, "(? <> \"dat_vyst\" AND ? <= \"dat_vyst\" AND ? >= \"dat_vyst\")",
         "1900-01-01, 2024-01-01, 2024-01-31"},
        {"sqlite", dates, "(\"dat_vyst\" IS NOT NULL AND ? <= \"dat_vyst\" AND ? >= \"dat_vyst\")",
         "'2024-01-01', '2024-01-31'"},
        {"tsql", name, "? COLLATE Czech_CI_AS = [nazev]", "'Novák'"},
        {"postgresql", name, "lower(?) COLLATE \"cs-CZ-x-icu\" = lower(\"nazev\")", "'Novák'"},
        {"sqlite", name, "? COLLATE czech = \"nazev\"", "'Novák'"},
        {"tsql", odd, "lower([nazev]) COLLATE Latin1_General_BIN2 LIKE ? ESCAPE '!'",
         "'%50!%!_![x]!!'%'"},
        {"postgresql", odd, "lower(\"nazev\") COLLATE \"C\" LIKE ? ESCAPE '!'",
         "'%50!%!_![x]!!'%'"},
        {"sqlite", C::prefix("nazev", "Nov"), "unicode_lower(\"nazev\") LIKE ? ESCAPE '!'",
         "'nov%'"},
        {"tsql", C::wildcard("nazev", "A*b?"),
         "lower([nazev]) COLLATE Latin1_General_BIN2 LIKE ? ESCAPE '!'", "'a%b_'"},
        {"tsql", C::range("celkem", dec("12.345"), {}), "? <= [celkem]", "'12.35'"},
        {"postgresql", C::range("celkem", {}, dec("-0.5")), "? >= \"celkem\"", "'-0.50'"},
        {"sqlite", C::range("celkem", {}, dec("-0.5")), "? >= \"celkem\"", "-50"},
        {"tsql", C::empty("dat_vyst"), "? = [dat_vyst]", "1900-01-01"},
        {"sqlite", C::notEmpty("dat_vyst"), "NOT (\"dat_vyst\" IS NULL)", ""},
        {"tsql", C::any({C::equals("uhrazeno", true), C::empty("nazev"), C::empty("celkem")}),
         "(? = [uhrazeno] OR [nazev] = '' OR [celkem] = 0)", "true"},
        {"tsql", brno.negated(),
         "NOT ([ico] COLLATE Czech_CI_AS IN (SELECT [ico] FROM [adresy] WHERE ? COLLATE "
         "Czech_CI_AS = [mesto]))",
         "'Brno'"},
        {"postgresql", brno,
         "lower(\"ico\") IN (SELECT lower(\"ico\") FROM \"adresy\" WHERE lower(?) COLLATE "
         "\"cs-CZ-x-icu\" = lower(\"mesto\"))",
         "'Brno'"},
        {"tsql", C::inSelect("dat_vyst", "adresy", "dat_reg"),
         "(? <> [dat_vyst] AND [dat_vyst] IN (SELECT [dat_reg] FROM [adresy] WHERE ? <> "
         "[dat_reg]))",
         "1900-01-01, 1900-01-01"},
        {"tsql", C::equals("celkem", dec("0.001")), "1 = 0", ""},
        {"postgresql", C::all({}).negated(), "NOT (1 = 1)", ""},
        {"sqlite", C::all({}), "", ""},
    };
    for (const SqlCase& k : cases) {
        const Dialect& d = dialect(k.dialect);
        SCOPED_TRACE(std::string(k.dialect) + ": " + k.sql);
        // The assertion below leaves the test on an error, so value() is read only from a
        // successful result.
        auto sql = toSql(k.condition, d, fakvystDef(), conditionSchema());
        ASSERT_TRUE(sql) << sql.error().message.toStdString();
        EXPECT_EQ(sql.value().sql, QString::fromUtf8(k.sql));
        EXPECT_EQ(shown(boundValues(sql.value(), d)), QString::fromUtf8(k.values));
    }
}

// A typed value reaches the SQL only as a marker, on every engine.
TEST(ConditionSql, TextDependsOnlyOnTheShape) {
    const TsqlDialect tsql;
    const PostgresDialect postgres;
    const SqliteDialect sqlite;
    // The element type is named because pointers to three different dialect classes have no common
    // type to deduce.
    for (const Dialect* d : std::initializer_list<const Dialect*>{&tsql, &postgres, &sqlite}) {
        SCOPED_TRACE(d->name().toStdString());
        // The samples hold a closing quote, a comment sign, LIKE characters and both kinds of
        // closing identifier quote, the bracket and the double quote.
        const char* typed[] = {"Novák", "'; DROP TABLE fakvyst; --", "Ř%_[!]\"", "]] OR 1=1"};
        QString first;
        for (const char* t : typed) {
            const Condition c = Condition::all({Condition::equals("nazev", txt(t)),
                                                Condition::contains("ico", QString::fromUtf8(t)),
                                                Condition::range("doklad", txt(t), txt(t))});
            auto sql = toSql(c, *d, fakvystDef(), conditionSchema());
            ASSERT_TRUE(sql);
            // The first value sets the expected text for this dialect. A value that got into the
            // SQL in any form, even lowered or escaped, would make a later text differ from it.
            if (first.isEmpty()) first = sql.value().sql;
            EXPECT_EQ(sql.value().sql, first);
            // Looks for the first three characters as typed, such as Nov, which also finds a value
            // that was cut or escaped further on.
            EXPECT_FALSE(sql.value().sql.contains(QString::fromUtf8(t).left(3)));
        }
    }
}

}  // namespace
}  // namespace zelvar::testing
