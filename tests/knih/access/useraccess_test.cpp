// useraccess: the level of the logged-in user in a module from his row of `pristupy`, the
// restrictions to one cash book, bank account or warehouse, and who counts as logged in.
#include <gtest/gtest.h>

#include <QFile>

#include "accessfixture.h"

namespace zelvar::testing {
namespace {

// One user, one question and the expected answer. `journal` is the cash desk, bank account or
// warehouse asked for, and an empty Value asks for none in particular.
struct RightCase {
    const char* what;
    QString module;
    Value journal;
    TestUser user;
    QString level;
    std::optional<Value> denikaccess;  // nullopt: p_denikaccess keeps its earlier value
};

void PrintTo(const RightCase& c, std::ostream* os) { *os << c.what; }

// Builds a user from the rights that differ. `codes` holds rights as numbers and `stored` holds
// fields as text, such as the restriction to one desk. A right that is not listed is a full one,
// as the cases expecting kLevelPlny show.
TestUser with(QMap<QString, int> codes, QMap<QString, QString> stored = {}) {
    TestUser u;
    u.codes = std::move(codes);
    u.stored = std::move(stored);
    return u;
}

// Must be defined before the table, which copies it during initialisation.
const QString kHlavni = QStringLiteral("HLAVNI");

// The restriction is checked besides the right. A user with code 253 bound to desk 2 is refused
// desk 3, but gets kLevelBezopravy and desk 2 when he names none. Desks compare as numbers, so "
// 2" equals a padded "2", and warehouses compare without trailing blanks. Retail sale takes its
// level from p114 and its warehouse from p113d, so a refused p113 does not matter. The catalogue
// never refuses for the warehouse: asked for JINY, it answers with HLAVNI. A code without a level,
// such as 252, gives no access.
const RightCase kRightCases[] = {
    {"module names in any case",
     QStringLiteral("FaktVyst"),
     {},
     with({{"p109", 254}}),
     kLevelBezmodifikace,
     std::nullopt},
    {"lower case",
     QStringLiteral("faktvyst"),
     {},
     with({{"p109", 254}}),
     kLevelBezmodifikace,
     std::nullopt},
    {"no edits",
     QStringLiteral("faktprij"),
     {},
     with({{"p110", 253}}),
     kLevelBezopravy,
     std::nullopt},
    {"no printing",
     QStringLiteral("adresy"),
     {},
     with({{"p108", 251}}),
     kLevelBeztisku,
     std::nullopt},
    {"posting only",
     QStringLiteral("ucetnictvi"),
     {},
     with({{"p100", 250}}),
     kLevelJenzauctovani,
     std::nullopt},
    {"code 252 is not a level",
     QStringLiteral("mzdy"),
     {},
     with({{"p117", 252}}),
     kLevelZadny,
     std::nullopt},
    {"a right not set",
     QStringLiteral("nepritomnosti"),
     {},
     with({{"p118", 0}}),
     kLevelZadny,
     std::nullopt},
    {"another right does not count",
     QStringLiteral("objvyst"),
     {},
     with({{"p112", 0}}),
     kLevelPlny,
     std::nullopt},
    {"an empty module is the administrator",
     QString(),
     {},
     with({{"p0", 0}}),
     kLevelZadny,
     std::nullopt},
    {"a module outside the table",
     QStringLiteral("sklady"),
     {},
     with({}),
     kLevelZadny,
     std::nullopt},
    {"cash desk 2 asking for desk 3", QStringLiteral("pokladna"), Value(Decimal(3)),
     with({{"p102", 253}}, {{"p102d", "2"}}), kLevelZadny, std::nullopt},
    {"cash desk 2 asking without a desk",
     QStringLiteral("pokladna"),
     {},
     with({{"p102", 253}}, {{"p102d", "2"}}),
     kLevelBezopravy,
     Value(Decimal(2))},
    {"cash desk 2 asking for desk 2", QStringLiteral("pokladna"), Value(Decimal(2)),
     with({}, {{"p102d", "2"}}), kLevelPlny, Value(Decimal(2))},
    {"cash desk as text", QStringLiteral("pokladna"), Value(QStringLiteral(" 2")),
     with({}, {{"p102d", "         2"}}), kLevelPlny, Value(Decimal(2))},
    {"no cash desk restriction", QStringLiteral("pokladna"), Value(Decimal(3)), with({}),
     kLevelPlny, std::nullopt},
    {"bank account 5 asking for 6", QStringLiteral("banka"), Value(Decimal(6)),
     with({}, {{"p103d", "5"}}), kLevelZadny, std::nullopt},
    {"bank account 5 asking for 5", QStringLiteral("banka"), Value(Decimal(5)),
     with({{"p103", 254}}, {{"p103d", "5"}}), kLevelBezmodifikace, Value(Decimal(5))},
    {"another warehouse", QStringLiteral("sklad"), Value(QStringLiteral("VEDLEJSI")),
     with({}, {{"p113d", kHlavni}}), kLevelZadny, std::nullopt},
    {"the warehouse, trailing blanks ignored", QStringLiteral("sklad"),
     Value(QStringLiteral("HLAVNI   ")), with({}, {{"p113d", kHlavni}}), kLevelPlny,
     Value(kHlavni)},
    {"retail sale uses its own right and the warehouse",
     QStringLiteral("maloobchod"),
     {},
     with({{"p114", 254}, {"p113", 0}}, {{"p113d", kHlavni}}),
     kLevelBezmodifikace,
     Value(kHlavni)},
    {"retail sale in another warehouse", QStringLiteral("maloobchod"),
     Value(QStringLiteral("JINY")), with({}, {{"p113d", kHlavni}}), kLevelZadny, std::nullopt},
    {"the catalogue only presets the warehouse", QStringLiteral("katalog"),
     Value(QStringLiteral("JINY")), with({{"p115", 251}}, {{"p113d", kHlavni}}), kLevelBeztisku,
     Value(kHlavni)},
    {"stock parameters written before they existed",
     QStringLiteral("skladparam"),
     {},
     with({}, {{"p113p", ""}}),
     kLevelPlny,
     std::nullopt},
    {"stock parameters refused",
     QStringLiteral("skladparam"),
     {},
     with({{"p113p", 0}}),
     kLevelZadny,
     std::nullopt},
};

// Each case gets a fresh fixture, so the user added for one case is not there for the next.
class UserAccess : public AccessTest, public ::testing::WithParamInterface<RightCase> {};

TEST_P(UserAccess, GivesTheLevelAndTheRestrictionOfTheUsersRow) {
    const RightCase& c = GetParam();
    // addUser returns the key of the new row and login takes it, so the service has to find the
    // rights by that key.
    login(addUser(c.user));
    AccessService access;
    const AccessResult r = access.useraccess(c.module, false, c.journal);
    EXPECT_EQ(r.level, c.level);
    EXPECT_TRUE(r.setsUserAccess);
    // Compared as an optional: nullopt says that the window's earlier value stays, which is not
    // the same as an empty Value. A refusal gives nullopt too.
    EXPECT_EQ(r.denikaccess, c.denikaccess);
    // Only kLevelZadny shows a message. A reduced level passes in silence and is left to the
    // caller to respect.
    if (c.level == kLevelZadny) {
        ASSERT_EQ(fakes.messages->texts(), QStringList{kTextNoAccess});
        EXPECT_EQ(fakes.messages->boxes[0].request.title, kTitleWarning);
        EXPECT_EQ(fakes.messages->boxes[0].request.buttons, Buttons::Ok);
    } else {
        EXPECT_TRUE(fakes.messages->boxes.empty());
    }

    // The same without the message.
    fakes.messages->boxes.clear();
    EXPECT_EQ(access.useraccess(c.module, true, c.journal).level, c.level);
    EXPECT_TRUE(fakes.messages->boxes.empty());
}

INSTANTIATE_TEST_SUITE_P(Rights, UserAccess, ::testing::ValuesIn(kRightCases));

TEST_F(AccessTest, ACompanyWithoutUsersIsOpenToEveryone) {
    AccessService access;
    // With no row in the table there is nobody to log in, so even the administrator module is
    // open. The desk asked for is not turned into a restriction either.
    for (const char* module : {"administrator", "FaktVyst", "pokladna", "skladparam", ""}) {
        const AccessResult r =
            access.useraccess(QString::fromLatin1(module), false, Value(Decimal(3)));
        EXPECT_EQ(r.level, kLevelPlny) << module;
        EXPECT_FALSE(r.denikaccess) << module;
    }
    EXPECT_TRUE(fakes.messages->boxes.empty());
}

TEST_F(AccessTest, ACompanyWithUsersRefusesWhenNobodyIsLoggedIn) {
    // The presence of any user is what closes the company. It does not matter that this one could
    // not administer it.
    addUser(with({{"p0", 0}}));  // not even an administrator among them
    AccessService access;
    EXPECT_EQ(access.useraccess(QStringLiteral("faktvyst")).level, kLevelZadny);
    EXPECT_EQ(fakes.messages->texts(), QStringList{kTextNoAccess});
}

TEST_F(AccessTest, AKeyWithoutARowHasNoAccess) {
    // Without this user the company would count as open to everyone, and the unknown key would not
    // be refused.
    addUser(with({}));
    login(QStringLiteral("00000000-0000-0000-0000-000000000000"));
    AccessService access;
    EXPECT_EQ(access.useraccess(QStringLiteral("faktvyst")).level, kLevelZadny);
    EXPECT_EQ(fakes.messages->texts(), QStringList{kTextNoAccess});
}

TEST_F(AccessTest, OnlyTheLoggedInUsersRowCounts) {
    const QString first = addUser(with({{"p109", 254}}));
    const QString second = addUser(with({{"p109", 0}}));
    // One service object serves both logins, so the second answer shows that the row is looked up
    // by the current key and not remembered from the first.
    AccessService access;
    login(first);
    EXPECT_EQ(access.useraccess(QStringLiteral("faktvyst")).level, kLevelBezmodifikace);
    login(second);
    EXPECT_EQ(access.useraccess(QStringLiteral("faktvyst"), true).level, kLevelZadny);
}

TEST_F(AccessTest, AnUnreadableUserTableRefusesAndKeepsTheWindowsLevel) {
    login(addUser(with({})));
    // The database goes after the login, so a user is logged in but his row can no longer be read.
    // That has to refuse, and must not be taken for a company without users.
    ASSERT_TRUE(QFile::remove(companyFile(QStringLiteral("12"))));
    AccessService access;
    const AccessResult r = access.useraccess(QStringLiteral("faktvyst"));
    EXPECT_EQ(r.level, kLevelZadny);
    EXPECT_FALSE(r.setsUserAccess);
    EXPECT_TRUE(r.error.isError());
    EXPECT_EQ(fakes.messages->texts(), QStringList{kTextNoAccess});

    // Starts at full access, so that a change would show: r.level is kLevelZadny, but
    // setsUserAccess is false and applyTo must leave the variable alone.
    QString p_useraccess = kLevelPlny;
    Value p_denikaccess;
    r.applyTo(p_useraccess, p_denikaccess);
    EXPECT_EQ(p_useraccess, kLevelPlny);
}

TEST_F(AccessTest, TheWindowKeepsItsBookWhenTheModuleHasNoRestriction) {
    login(addUser(with({{"p102", 254}}, {{"p102d", "2"}})));
    AccessService access;
    QString p_useraccess;
    Value p_denikaccess;
    // The first call sets both variables, the level from code 254 and the desk from p102d. The
    // second module has no restriction, so it replaces the level and leaves desk 2 standing.
    access.useraccess(QStringLiteral("pokladna")).applyTo(p_useraccess, p_denikaccess);
    EXPECT_EQ(p_useraccess, kLevelBezmodifikace);
    EXPECT_EQ(p_denikaccess, Value(Decimal(2)));
    access.useraccess(QStringLiteral("faktvyst")).applyTo(p_useraccess, p_denikaccess);
    EXPECT_EQ(p_useraccess, kLevelPlny);
    EXPECT_EQ(p_denikaccess, Value(Decimal(2)));
}

// Rights are kept as one character whose Windows-1250 byte is the code. The round trip has to hold
// for each code in use, and for 0 and 252, which give no access.
TEST_F(AccessTest, ARightIsTheWindows1250CodeOfItsCharacter) {
    for (int code : {0, 250, 251, 252, 253, 254, 255})
        EXPECT_EQ(rightCode(rightCharacter(code)), code) << code;
    // Rights taken over from the old files keep their meaning: 255 is "˙" there.
    EXPECT_EQ(levelOfCode(rightCode(QStringLiteral("˙"))), kLevelPlny);
    // "ţ" is byte 254 in Windows-1250. Its Unicode number is a different one, so reading the
    // character's number directly would give a wrong level.
    EXPECT_EQ(levelOfCode(rightCode(QStringLiteral("ţ"))), kLevelBezmodifikace);
    EXPECT_EQ(rightCode(QString()), 0);
}

}  // namespace
}  // namespace zelvar::testing
