/*
 * Checks how aliases are found in the text of an expression or command and how index builds are
 * then requested for them. ErrorIndexAliasList looks for seek calls and set order commands, takes
 * the alias from each and lets the hooks resolve it; a search that names no alias stands for the
 * current one. ErrorIndexAlias passes the aliases found to buildViewIndexes, and FakeHooks records
 * them in order.
 */
#include "knih/errors/errorindexalias.h"

#include <gtest/gtest.h>

#include "fakehooks.h"

namespace zelvar::testing {
namespace {

struct AliasCase {
    const char* name;
    const char* text;
    QStringList aliases;
};

class SearchAliases : public ::testing::TestWithParam<AliasCase> {
protected:
    FakeHooks hooks;
    void SetUp() override {
        // Differs from the open tables below, so a result of sklkarty can only come from falling
        // back to the current alias.
        hooks.current = QStringLiteral("sklkarty");
        hooks.openTables = {QStringLiteral("adresy"), QStringLiteral("fakvyst")};
        hooks.variables[QStringLiteral("lcalias")] = QStringLiteral("adresy");
    }
};

TEST_P(SearchAliases, FindsTheAliasesInOrder) {
    EXPECT_EQ(knih::ErrorIndexAliasList(QString::fromUtf8(GetParam().text), hooks),
              GetParam().aliases);
}

QStringList list(std::initializer_list<const char*> names) {
    QStringList out;
    for (const char* n : names) out << QString::fromLatin1(n);
    return out;
}

// Seeks come before set orders in the result whatever their place in the text, so banka is last
// although its line is first. A name that is neither open nor a variable, such as pokladna, is
// kept as written.
INSTANTIATE_TEST_SUITE_P(
    Cases, SearchAliases,
    ::testing::Values(
        AliasCase{"QuotedAlias", "IIF(SEEK(ico, 'FAKVYST', 'ico'), fakvyst.nazev, '')",
                  list({"fakvyst"})},
        AliasCase{"IndexSeekVariable", "sqlindexseek(str(x.cislo,10), .f., lcAlias, 'klic')",
                  list({"adresy"})},
        AliasCase{"SetOrderIn", "set order to tag doklad in pokladna", list({"pokladna"})},
        AliasCase{"SetOrderInQuoted", "SET ORDER TO doklad IN \"pokladna\"", list({"pokladna"})},
        AliasCase{"KeyOnly", "seek(m.klic)", list({"sklkarty"})},
        AliasCase{"IndexSeekKeyOnly", "indexseek(m.klic, .t.)", list({"sklkarty"})},
        AliasCase{"SetOrderWithoutIn", "set order to doklad", list({"sklkarty"})},
        // Brackets and quoted commas inside the key do not end it.
        AliasCase{"NestedKey", "seek(padr(alltrim(str(a,5)) + ',' + b, 20), \"adresy\")",
                  list({"adresy"})},
        AliasCase{"SeeksBeforeSetOrder",
                  "set order to x in banka\nseek(k, 'fvpoloz')\nsqlseek(k2,adresy,'ico')",
                  list({"fvpoloz", "adresy", "banka"})},
        // An " in " of a later line does not belong to a set order without one.
        AliasCase{"InOnLaterLine", "set order to doklad\nx = 'a' in b", list({"sklkarty"})},
        AliasCase{"NoSearch", "fakvyst.doklad + ' ' + fakvyst.nazev", list({})}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(ErrorIndexAlias, BuildsEachAliasInTurn) {
    FakeHooks hooks;
    hooks.current = QStringLiteral("sklkarty");
    // Nothing is buildable here, so the failed build of fakvyst must not stop the request for the
    // current alias, which seek(b) implies.
    knih::ErrorIndexAlias(QStringLiteral("seek(a, 'fakvyst') and seek(b)"), hooks);
    EXPECT_EQ(hooks.built, list({"fakvyst", "sklkarty"}));
}

}  // namespace
}  // namespace zelvar::testing
