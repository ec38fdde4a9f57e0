// koduj: a salted slow hash of a password that only verification can match.
#include "knih/access/passwordhash.h"

#include <gtest/gtest.h>

#include "accessfixture.h"

namespace zelvar::testing {
namespace {

TEST(Koduj, TheSamePasswordGivesDifferentTextsThatBothVerify) {
    // Both results are checked before use, since each may hold an error in place of a text. The
    // salt makes the two hashes differ, so a stored hash can be checked by verifyPassword but not
    // by hashing again and comparing.
    const auto a = koduj(QStringLiteral("TAJNE1"));
    const auto b = koduj(QStringLiteral("TAJNE1"));
    ASSERT_TRUE(a && b);
    EXPECT_TRUE(a->startsWith(QStringLiteral("$argon2id$"))) << a->toStdString();
    EXPECT_NE(*a, *b);
    EXPECT_FALSE(a->contains(QStringLiteral("TAJNE1")));
    EXPECT_TRUE(verifyPassword(QStringLiteral("TAJNE1"), *a));
    EXPECT_TRUE(verifyPassword(QStringLiteral("TAJNE1"), *b));
}

TEST(Koduj, OnlyThePasswordItselfVerifies) {
    const auto h = koduj(QStringLiteral("ŽLUŤOUČKÝ"));
    ASSERT_TRUE(h);
    EXPECT_TRUE(verifyPassword(QStringLiteral("ŽLUŤOUČKÝ"), *h));
    // The password is taken exactly: without accents, in lower case, one letter short, with a
    // trailing blank or empty, it must fail. Trimming or folding it before the hash would break
    // this.
    for (const char* wrong : {"ZLUTOUCKY", "žluťoučký", "ŽLUŤOUČK", "ŽLUŤOUČKÝ ", ""})
        EXPECT_FALSE(verifyPassword(QString::fromUtf8(wrong), *h)) << wrong;
    // Texts that are no hash of ours: an empty row, a password kept in clear, another scheme.
    for (const char* stored :
         {"", "ŽLUŤOUČKÝ", "$argon2i$v=19$m=4096,t=3,p=1$c2FsdA$aGFzaA", "$argon2id$garbage"})
        EXPECT_FALSE(verifyPassword(QStringLiteral("ŽLUŤOUČKÝ"), QString::fromUtf8(stored)))
            << stored;
}

TEST_F(AccessTest, TheHashFitsTheUsersRowAndVerifiesAfterReading) {
    // The hash goes through the column `h` and back by a new DataSet. A column too short for the
    // whole text would cut it, and then both the comparison and the verification would fail.
    const auto h = koduj(QStringLiteral("HESLO10ZNK"));
    ASSERT_TRUE(h);
    TestUser u;
    u.stored[QStringLiteral("h")] = *h;
    addUser(u);
    DataSet set;
    auto c = set.use(QStringLiteral("pristupy"));
    ASSERT_TRUE(c);
    ASSERT_TRUE(c.value()->first());
    EXPECT_EQ(c.value()->text(QStringLiteral("h")), *h);
    EXPECT_TRUE(verifyPassword(QStringLiteral("HESLO10ZNK"), c.value()->text(QStringLiteral("h"))));
}

}  // namespace
}  // namespace zelvar::testing
