// The edit window's rules without widgets: control sources, values typed into boxes as their
// columns hold them, the list of views not read again, the posting books, the linked files'
// record and temporary key, and the buttons following the right edge.
#include "knih/forms/logic/feditlogic.h"

#include <gtest/gtest.h>

namespace zelvar::knih {
namespace {

// A source without a dot is taken as a field of the default alias, here "Pokladna", and one with a
// dot brings its own. Both parts come back in lower case, so "Pokladna.Doklad" gives pokladna and
// doklad. An empty source still gets the default alias, with an empty field.
TEST(FEditLogic, ControlSourceNamesTheTableAndTheField) {
    struct Case {
        const char* source;
        const char* alias;
        const char* field;
    } cases[] = {
        {"doklad", "pokladna", "doklad"},
        {"Pokladna.Doklad", "pokladna", "doklad"},
        {"c_adresy.nazev", "c_adresy", "nazev"},
        {"", "pokladna", ""},
    };
    for (const Case& c : cases) {
        const BoundField b = boundField(QLatin1String(c.source), QStringLiteral("Pokladna"));
        EXPECT_EQ(b.alias, QLatin1String(c.alias)) << c.source;
        EXPECT_EQ(b.field, QLatin1String(c.field)) << c.source;
    }
}

// Conversion goes by the column's type and raises no error: an unfilled date mask and the
// impossible 32.01.2024 both end as the empty date, and empty text in a numeric column as zero.
// Numbers are read with a space between thousands and a decimal comma, so "1 234,50" is 1234.50.
TEST(FEditLogic, TypedTextBecomesTheColumnsType) {
    const ColumnDef date{QStringLiteral("datum"), ColumnType::Date};
    const ColumnDef amount{QStringLiteral("castka"), ColumnType::Numeric, 14, 2};
    const ColumnDef flag{QStringLiteral("uhrazeno"), ColumnType::Logical};
    const ColumnDef text{QStringLiteral("nazev"), ColumnType::Char, 40};
    struct Case {
        // Null means the box has no column behind it; the typed value then passes through
        // unchanged, even when it looks like a date.
        const ColumnDef* column;
        Value typed;
        Value expected;
    } cases[] = {
        {&date, QStringLiteral("15.01.2024"), Date(QDate(2024, 1, 15))},
        {&date, QStringLiteral("  .  .    "), Date()},
        {&date, QStringLiteral("32.01.2024"), Date()},
        {&amount, QStringLiteral("1 234,50"), *Decimal::parse(QStringLiteral("1234.50"))},
        {&amount, QStringLiteral(""), Decimal()},
        {&amount, true, Decimal(1)},
        {&flag, Decimal(1), true},
        {&flag, Decimal(0), false},
        {&text, Value{}, QString()},
        {nullptr, QStringLiteral("15.01.2024"), QStringLiteral("15.01.2024")},
    };
    for (const Case& c : cases)
        EXPECT_EQ(columnValue(c.column, c.typed), c.expected)
            << (c.column ? c.column->name.toStdString() : "none") << " "
            << textOf(c.typed).toStdString();
}

// The value must be a date equal to the server's minimum. The next day, an empty date and text
// spelling the same day are all refused, and an invalid minimum matches nothing.
TEST(FEditLogic, OnlyTheSqlEmptyDateIsBlanked) {
    const QDate min(1900, 1, 1);
    EXPECT_TRUE(isSqlEmptyDate(Date(min), min));
    EXPECT_FALSE(isSqlEmptyDate(Date(QDate(1900, 1, 2)), min));
    EXPECT_FALSE(isSqlEmptyDate(Date(), min));
    EXPECT_FALSE(isSqlEmptyDate(QStringLiteral("01.01.1900"), min));
    EXPECT_FALSE(isSqlEmptyDate(Date(min), QDate()));
}

TEST(FEditLogic, NoRequeryListFillsItsFirstEntryAndKeepsEachAliasOnce) {
    struct Case {
        QStringList before;
        const char* alias;
        QStringList after;
    } cases[] = {
        {{QString()}, "fakvyst", {"fakvyst"}},
        {{"fakvyst"}, "FakVyst", {"fakvyst"}},
        {{"fakvyst"}, "adresy", {"fakvyst", "adresy"}},
        {{}, "adresy", {"adresy"}},
        {{QString()}, "", {QString()}},
    };
    // Not a const reference, because addNoRequery changes the list in place.
    for (Case& c : cases) {
        // A lone empty entry is replaced, not appended to; "FakVyst" finds the existing "fakvyst"
        // regardless of case, and an empty alias changes nothing.
        addNoRequery(c.before, QLatin1String(c.alias));
        EXPECT_EQ(c.before, c.after) << c.alias;
    }
}

// J selects the Danova books and P the Podvojne ones, in either case; F and S alone select none.
TEST(FEditLogic, PostingFollowsTheAgendaLetters) {
    struct Case {
        const char* letters;
        KontaceBooks books;
        const char* window;
    } cases[] = {
        {"FJS", KontaceBooks::Danova, "jukontacezad"},
        {"FPS", KontaceBooks::Podvojne, "pukontacezad"},
        {"p", KontaceBooks::Podvojne, "pukontacezad"},
        {"FS", KontaceBooks::None, ""},
        {"", KontaceBooks::None, ""},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(kontaceBooks(QLatin1String(c.letters)), c.books) << c.letters;
        // The window is looked up from the books, not the letters, and None gives an empty name.
        EXPECT_EQ(kontaceWindow(c.books), QLatin1String(c.window)) << c.letters;
    }
    EXPECT_EQ(kontaceCaption(false), QStringLiteral("Kontace"));
    EXPECT_EQ(kontaceCaption(true), QStringLiteral("Kontace +"));
}

TEST(FEditLogic, LinkedFilesBelongToTheDocumentWindowsOnly) {
    struct Case {
        const char* window;
        const char* table;  // null: no linked files
        const char* field;
    } cases[] = {
        {"fakturye", "fakprij", "doklad"},   {"pepokladnae", "pokladna", "doklad"},
        {"PeInternie", "interni", "doklad"}, {"pebankae", "banka", "doklad"},
        {"pemajeteke", "majetek", "cislo"},  {"adresye", nullptr, nullptr},
        {"input", nullptr, nullptr},
    };
    for (const Case& c : cases) {
        // The second argument matters only for fakturye, which takes its table from it in lower
        // case; the other document windows have fixed tables. Window names match in any case.
        const auto target = dokumentyTarget(QLatin1String(c.window), QStringLiteral("FakPrij"));
        ASSERT_EQ(target.has_value(), c.table != nullptr) << c.window;
        // Windows without linked files return no target, so there is nothing to dereference.
        if (!target) continue;
        EXPECT_EQ(target->table, QLatin1String(c.table));
        EXPECT_EQ(target->field, QLatin1String(c.field));
    }
}

TEST(FEditLogic, ANewRowKeepsItsFirstTemporaryKey) {
    int made = 0;
    // Counts its calls, so a key generated needlessly shows up in `made`.
    auto generate = [&] { return QStringLiteral("KEY%1").arg(++made); };
    QString temporary;
    // With false no key is made and `temporary` stays empty; the first call with true stores KEY1
    // there, and the next returns it again.
    EXPECT_EQ(dokumentyTemporaryKey(temporary, false, generate), QString());
    EXPECT_EQ(dokumentyTemporaryKey(temporary, true, generate), QStringLiteral("KEY1"));
    EXPECT_EQ(dokumentyTemporaryKey(temporary, true, generate), QStringLiteral("KEY1"));
    EXPECT_EQ(made, 1);
}

// A button moves by now - previous when its right edge lies beyond previous - 50. With 461 the
// edge is 551, just past 550, so it moves by -100 to 361.
TEST(FEditLogic, ButtonsNearTheRightEdgeFollowIt) {
    struct Case {
        int left, width, previous, now, expected;
    } cases[] = {
        {500, 90, 600, 700, 600},  // right edge 590 > 550: follows
        {455, 90, 600, 700, 455},  // right edge 545: stays
        {461, 90, 600, 500, 361},  // narrower: follows to the left
        {10, 90, 600, 900, 10},
    };
    for (const Case& c : cases)
        EXPECT_EQ(followRightEdge(c.left, c.width, c.previous, c.now), c.expected) << c.left;
}

}  // namespace
}  // namespace zelvar::knih
