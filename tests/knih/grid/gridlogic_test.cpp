// The grid's rules without a widget: names of record sources, what sorting by a column sets,
// and moving a column to a typed position.
#include "knih/grid/gridlogic.h"

#include <gtest/gtest.h>

// Repeated because this test does not include the grid fixture; both copies are inline and
// identical, so they may be linked into one program.
QT_BEGIN_NAMESPACE
inline void PrintTo(const QString& s, std::ostream* os) { *os << '"' << s.toStdString() << '"'; }
QT_END_NAMESPACE

namespace zelvar::knih {
namespace {

TEST(GridNames, TheTableBehindARecordSourceLosesOnlyALeadingWorkPrefix) {
    // The prefix is matched in either case, and the rest keeps its own case: "C_Fakvyst" gives
    // "Fakvyst". It is taken off once and only at the start, so "c_uc_odpisy" keeps the "c_"
    // inside "uc_odpisy".
    const std::pair<const char*, const char*> cases[] = {
        {"c_fakvyst", "fakvyst"},
        {"C_Fakvyst", "Fakvyst"},
        {"fakvyst", "fakvyst"},
        {"uc_odpisy", "uc_odpisy"},  // a table whose name has "c_" inside
        {"c_uc_odpisy", "uc_odpisy"},
        {"", ""},
    };
    for (const auto& [source, alias] : cases)
        EXPECT_EQ(sourceAlias(QString::fromUtf8(source)), QString::fromUtf8(alias)) << source;
}

TEST(GridNames, AnAliasIsReplacedOnlyAsAWholeName) {
    struct Case {
        const char* text;
        const char* from;
        const char* to;
        const char* out;
    };
    // An underscore or a letter next to the match makes it part of a longer name.
    // "c_fakvyst.doklad" is therefore left alone instead of becoming "c_c_fakvyst.doklad", and
    // "fakvystpol" is not touched. Case is ignored, and each occurrence in an expression is
    // replaced.
    const Case cases[] = {
        {"fakvyst.doklad", "fakvyst", "c_fakvyst", "c_fakvyst.doklad"},
        {"C_FAKVYST.doklad", "c_fakvyst", "fakvyst", "fakvyst.doklad"},
        {"c_fakvyst.doklad", "fakvyst", "c_fakvyst", "c_fakvyst.doklad"},
        {"fakvystpol.doklad", "fakvyst", "c_fakvyst", "fakvystpol.doklad"},
        {"fakvyst.celkem - Fakvyst.uhrazeno", "fakvyst", "c_fakvyst",
         "c_fakvyst.celkem - c_fakvyst.uhrazeno"},
        {"doklad", "fakvyst", "c_fakvyst", "doklad"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(replaceName(QString::fromUtf8(c.text), QString::fromUtf8(c.from),
                              QString::fromUtf8(c.to)),
                  QString::fromUtf8(c.out))
            << c.text;
}

TEST(GridNames, AControlSourceNamesAFieldOfItsOwnRecordSourceOnly) {
    // A bare name counts as a field of the record source, and a qualified one must carry its
    // alias, in any case; the field comes back in lower case. Another alias, an expression or an
    // empty source gives an empty name, meaning there is no single field behind the column.
    const std::tuple<const char*, const char*, const char*> cases[] = {
        {"c_fakvyst.doklad", "c_fakvyst", "doklad"},
        {"C_FAKVYST.Doklad", "c_fakvyst", "doklad"},
        {"nazev", "c_fakvyst", "nazev"},
        {"adresy.nazev", "c_fakvyst", ""},  // another alias
        {"fakvyst.celkem - fakvyst.uhrazeno", "fakvyst", ""},
        {"", "fakvyst", ""},
    };
    for (const auto& [source, record, field] : cases)
        EXPECT_EQ(controlField(QString::fromUtf8(source), QString::fromUtf8(record)),
                  QString::fromUtf8(field))
            << source;
}

TEST(GridSort, TheOrderComesFromTheExplicitOrderTheExpressionOrTheField) {
    // One column's settings as the input, followed by the parts of the sort plan expected from
    // them.
    struct Case {
        const char* name;
        const char* recordSource;
        const char* controlSource;
        bool expression;
        const char* tag;
        const char* order;
        const char* alias;
        const char* selorder;
        const char* orderColumn;  // nullptr: none
    };
    // An explicit order is taken as it stands. Otherwise an expression, known by its opening
    // parenthesis or by the flag, is sorted through the p_OrderColumn alias. What remains is a
    // plain field, sorted by its own name. In the last two the working alias "c_fakvyst" is
    // replaced by the table's name.
    const Case cases[] = {
        {"field of the working cursor", "c_fakvyst", "c_fakvyst.nazev", false, "", "", "fakvyst",
         "fakvyst.nazev", nullptr},
        {"field of the table with a tag", "fakvyst", "fakvyst.doklad", false, "doklad", "",
         "fakvyst", "fakvyst.doklad", nullptr},
        {"explicit order wins", "c_pudenik", "c_pudenik.rok", false, "", "Rok,Mesic", "pudenik",
         "Rok,Mesic", nullptr},
        {"expression by its parenthesis", "c_fakvyst",
         "(CASE WHEN c_fakvyst.celkem > 0 THEN 1 ELSE 0 END)", false, "", "", "fakvyst",
         "p_OrderColumn", "(CASE WHEN fakvyst.celkem > 0 THEN 1 ELSE 0 END)"},
        {"expression column without one", "c_fakvyst", "c_fakvyst.celkem - c_fakvyst.uhrazeno",
         true, "", "", "fakvyst", "p_OrderColumn", "fakvyst.celkem - fakvyst.uhrazeno"},
    };
    for (const Case& c : cases) {
        // The same value list goes into each case, but it comes back only with an order column,
        // because only an expression has parameters to bind.
        const SortPlan p =
            planSort(QString::fromUtf8(c.recordSource), QString::fromUtf8(c.controlSource),
                     {Value(QString("x"))}, c.expression, QString::fromUtf8(c.tag),
                     QString::fromUtf8(c.order));
        EXPECT_EQ(p.alias, QString::fromUtf8(c.alias)) << c.name;
        // The tag is passed through unchanged and does not affect the order.
        EXPECT_EQ(p.tag, QString::fromUtf8(c.tag)) << c.name;
        EXPECT_EQ(p.selorder, QString::fromUtf8(c.selorder)) << c.name;
        // This has to be an ASSERT: the lines below dereference orderColumn, which is empty for a
        // plain field or an explicit order.
        ASSERT_EQ(p.orderColumn.has_value(), c.orderColumn != nullptr) << c.name;
        if (!c.orderColumn) continue;
        EXPECT_EQ(p.orderColumn->expression, QString::fromUtf8(c.orderColumn)) << c.name;
        EXPECT_EQ(p.orderColumn->values, QList<Value>{Value(QString("x"))}) << c.name;
        // The select list must name the expression exactly as selorder refers to it, or the sort
        // would point to a column that is not there.
        EXPECT_EQ(p.orderColumn->selfield(),
                  QString::fromUtf8(c.orderColumn) + QStringLiteral(" as p_OrderColumn"));
    }
}

TEST(GridColumnOrder, TheQuestionOffersTheOldPositionWithAMaskOfTheCountsDigits) {
    // The mask follows the number of columns, not the current position: position 7 of 100 gets
    // "999", so that 100 can be typed.
    const std::tuple<int, int, const char*> cases[] = {{3, 12, "99"}, {1, 9, "9"}, {7, 100, "999"}};
    for (const auto& [position, count, mask] : cases) {
        const NumberQuestion q = columnOrderQuestion(position, count);
        EXPECT_EQ(q.defaultValue, Decimal(position));
        EXPECT_EQ(q.format, "N");
        EXPECT_EQ(q.inputMask, QString::fromUtf8(mask)) << count;
        EXPECT_EQ(q.prompt, "Zadejte nové pořadí sloupce");
        EXPECT_EQ(q.caption, "Změna pořadí sloupce");
    }
}

TEST(GridColumnOrder, AnAnswerIsHeldWithinTheColumnsOrChangesNothing) {
    struct Case {
        std::optional<Decimal> answer;
        int position;
        std::optional<int> target;
    };
    // With 12 columns an answer is held within 1 to 12: 99 becomes 12 and -5 becomes 1. Zero is
    // the exception and, like no answer, changes nothing. The comparison with the old position
    // comes after the limit, so -5 at position 1 is no move either.
    const Case cases[] = {
        {Decimal(99), 3, 12},
        {Decimal(0), 3, std::nullopt},
        {std::nullopt, 3, std::nullopt},
        {Decimal(3), 3, std::nullopt},
        {Decimal(-5), 3, 1},
        {Decimal(-5), 1, std::nullopt},
        {Decimal(7), 3, 7},
        {Decimal(12), 12, std::nullopt},
    };
    for (const Case& c : cases) {
        const auto t = columnOrderTarget(c.answer, c.position, 12);
        EXPECT_EQ(t, c.target) << (c.answer ? c.answer->toString().toStdString() : "none") << " at "
                               << c.position;
    }
}

TEST(GridColumnOrder, AMovedColumnShiftsTheColumnsBetweenByOne) {
    // order[i] is the position, from 1, of column i; it is not the list of columns from left to
    // right. from and to are positions as well.
    struct Case {
        std::vector<int> order;
        int from;
        int to;
        std::vector<int> result;
    };
    // Moving position 2 to 4 gives column 1 the position 4, while the columns at 3 and 4 step down
    // to 2 and 3. Moving 4 to 1 pushes positions 1 to 3 up by one. The results stay a permutation
    // of 1 to n.
    const Case cases[] = {
        {{1, 2, 3, 4, 5}, 2, 4, {1, 4, 2, 3, 5}},
        {{1, 2, 3, 4, 5}, 4, 1, {2, 3, 4, 1, 5}},
        {{1, 2, 3, 4, 5}, 1, 5, {5, 1, 2, 3, 4}},
        {{3, 1, 2}, 3, 1, {1, 2, 3}},  // the column at position 3 is column 0
        {{1, 2, 3}, 2, 2, {1, 2, 3}},
        {{1, 2, 3}, 0, 2, {1, 2, 3}},  // out of range: nothing
    };
    // The order is compared as a returned value, so a move that changes nothing must still return
    // the full list.
    for (const Case& c : cases)
        EXPECT_EQ(moveColumn(c.order, c.from, c.to), c.result) << c.from << " -> " << c.to;
}

}  // namespace
}  // namespace zelvar::knih
