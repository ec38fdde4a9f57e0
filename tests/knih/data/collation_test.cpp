// Czech order, as the comparison itself and as a list ordered by an index of a local table.
#include "knih/data/collation.h"

#include <gtest/gtest.h>

#include "fixture.h"
#include "knih/data/sqlitestore.h"

namespace zelvar::testing {
namespace {

// Two UTF-8 strings where the first must sort strictly ahead of the second.
struct Pair {
    const char* before;
    const char* after;
};

class CzechOrder : public ::testing::TestWithParam<Pair> {};

TEST_P(CzechOrder, SortsBefore) {
    const QString a = QString::fromUtf8(GetParam().before);
    const QString b = QString::fromUtf8(GetParam().after);
    EXPECT_LT(czechCompare(a, b), 0);
    // Swapping the arguments must flip the sign; a comparison without this symmetry would give a
    // sort or an index no consistent order.
    EXPECT_GT(czechCompare(b, a), 0);
    // The UTF-8 variant takes byte lengths, which exceed the character count as soon as there are
    // accents.
    const QByteArray ua = a.toUtf8(), ub = b.toUtf8();
    EXPECT_LT(czechCompareUtf8(ua.constData(), int(ua.size()), ub.constData(), int(ub.size())), 0);
}

// Ch sorts as one letter between H and I, and Č, Ř, Š and Ž follow their base letters as letters
// of their own, hence Czech before Čech. Other accents only break ties: Ádám comes after Adam but
// before Adama.
INSTANTIATE_TEST_SUITE_P(
    Pairs, CzechOrder,
    ::testing::Values(Pair{"Hora", "Chalupa"}, Pair{"Hýbl", "Chalupa"}, Pair{"Chalupa", "Ivan"},
                      Pair{"Cyril", "Čech"}, Pair{"Czech", "Čech"}, Pair{"Svoboda", "Šťastný"},
                      Pair{"Szabo", "Šťastný"}, Pair{"Rybář", "Řezník"}, Pair{"Zýma", "Žák"},
                      Pair{"cena", "cena a"}, Pair{"Adam", "Ádám"}, Pair{"ádám", "Adama"},
                      Pair{"Dudek", "Ďurica"}, Pair{"Ďurica", "Dvořák"}, Pair{"100", "ABC"},
                      Pair{"abc", "abcd"}, Pair{"Tapa", "Ťápal"}, Pair{"Ťápal", "Tomáš"},
                      Pair{"Dvorak", "Dvořák"}));

TEST(CzechCompare, IgnoresLetterCaseAndKeepsAccents) {
    EXPECT_EQ(czechCompare("novák", "NOVÁK"), 0);
    EXPECT_EQ(czechCompare("CHALUPA", "chalupa"), 0);
    // Accented and plain spellings must not compare equal, or a lookup for one could match the
    // other.
    EXPECT_NE(czechCompare("Novak", "Novák"), 0);
}

class CzechListTest : public CompanyTest {};

TEST_F(CzechListTest, LocalListOrderedByNameIndex) {
    DataSet set;
    Cursor& a = openTable(set, "adresy", "qvrs");
    const QStringList names{"Šťastný", "Hora",   "Čech", "Chalupa", "Svoboda",
                            "Cyril",   "Adámek", "žák",  "Zeman",   "hořec"};
    // The names go in unsorted, so the order read back later cannot come from insertion.
    for (const auto& n : names) ASSERT_FALSE(a.appendRow({{"nazev", n}}));
    ASSERT_TRUE(a.commit().ok());
    ASSERT_FALSE(a.setOrder("nazev"));
    QStringList order;
    for (a.first(); !a.atEnd(); a.next()) order << a.text("nazev");
    EXPECT_EQ(order, (QStringList{"Adámek", "Cyril", "Čech", "Hora", "hořec", "Chalupa", "Svoboda",
                                  "Šťastný", "Zeman", "žák"}));
    // The lookup runs on the name order set above, so it follows the same collation as the
    // listing.
    EXPECT_TRUE(a.seek({QStringLiteral("CHALUPA")}));  // case does not count
    EXPECT_EQ(a.text("nazev"), "Chalupa");
    QStringList viaSql;
    DataSet s2;
    // The same list is sorted by SQL with the named collation and must match the order from the
    // index.
    ASSERT_TRUE(s2.select("SELECT nazev FROM adresy ORDER BY nazev COLLATE czech", {}, "c_n"));
    Cursor& n = s2.cursor("c_n");
    for (n.first(); !n.atEnd(); n.next()) viaSql << n.text("nazev");
    EXPECT_EQ(viaSql, order);
}

TEST(UnicodeLower, FoldsCzechLettersOnEveryConnection) {
    // The result is checked before value() is used to reach the store.
    auto store = SqliteStore::openMemory();
    ASSERT_TRUE(store);
    const struct {
        const char* in;
        QVariant out;
    } cases[] = {{"ČEŘNÝ Ťuk", QString::fromUtf8("čeřný ťuk")},
                 {"ŽÁK-ŮŇ 12", QString::fromUtf8("žák-ůň 12")},
                 {"", QString()}};
    // The built-in lower() of SQLite folds only ASCII letters by default, so Č or Ů would stay
    // unchanged with it.
    for (const auto& c : cases) {
        auto r = store.value()->scalar(QStringLiteral("SELECT unicode_lower(?)"),
                                       {QString::fromUtf8(c.in)});
        ASSERT_TRUE(r) << r.error().message.toStdString();
        EXPECT_EQ(r.value().toString(), c.out.toString()) << c.in;
    }
    // NULL must stay NULL and not turn into empty text; IS NULL then yields 1.
    auto null = store.value()->scalar(QStringLiteral("SELECT unicode_lower(NULL) IS NULL"));
    ASSERT_TRUE(null);
    EXPECT_EQ(null.value().toInt(), 1);
}

}  // namespace
}  // namespace zelvar::testing
