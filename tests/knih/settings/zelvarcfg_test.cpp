/*
 * Checks how uzivatelconfig looks up a key in Data/zelvar.cfg. Each table case makes its own
 * ScopedFakes, writes its own file or none, and compares the returned text. A found value comes
 * back in capitals, while a default is returned as given. The last test covers the limit on the
 * length of a line.
 */
#include "knih/settings/zelvarcfg.h"

#include <gtest/gtest.h>

#include "fakes.h"

namespace zelvar::testing {
namespace {

struct ConfigCase {
    const char* label;
    const char* file;  // null: no Data/zelvar.cfg
    const char* key;
    // Counts from 1: in KEY;A;B;C index 2 is B, and index 4, past the end, gives an empty text
    // instead of the default.
    int index;
    const char* defaultValue;
    const char* expected;
};

// Test names show the case's label.
void PrintTo(const ConfigCase& c, std::ostream* os) { *os << c.label; }

class UzivatelConfig : public ::testing::TestWithParam<ConfigCase> {};

TEST_P(UzivatelConfig, ReadsTheKey) {
    ScopedFakes fakes;
    const ConfigCase& c = GetParam();
    if (c.file) fakes.writeFile(QStringLiteral("Data/zelvar.cfg"), c.file);
    EXPECT_EQ(uzivatelconfig(QString::fromUtf8(c.key), c.index, QString::fromUtf8(c.defaultValue)),
              QString::fromUtf8(c.expected));
}

// An agenda key without a line of its own takes the value of USERNAME_AGENDA_DEFAULT, here 1,2.
// With neither, it is NONE if other agenda lines exist, and the caller's default if none do.
const char* const kAgendas = "USERNAME_AGENDA_DEFAULT=1,2\r\nUSERNAME_AGENDA_SKLAD=3\r\n";

// A * or ; after the value starts a remark, and the blank before it stays: "on * shop" gives "ON
// ". Without a remark both ends are trimmed. In the byte strings e is written \x65, because a
// plain e would be read as one more digit of the hex escape before it.
INSTANTIATE_TEST_SUITE_P(
    Lines, UzivatelConfig,
    ::testing::Values(
        ConfigCase{"noFile", nullptr, "ERROR_LOG", 1, "OFF", "OFF"},
        ConfigCase{"missingKey", "WWWINFO=OFF\r\n", "ERROR_LOG", 1, "OFF", "OFF"},
        ConfigCase{"upperCased", "error_log=on\r\n", "Error_Log", 1, "", "ON"},
        ConfigCase{"blanksAroundEquals", "  ESHOP = on * shop  \n", "ESHOP", 1, "", "ON "},
        ConfigCase{"semicolonCutsFirst", "WWWINFO=off;* vypnuto\n", "WWWINFO", 1, "", "OFF"},
        ConfigCase{"plainValueTrimmed", "STATIONNAME=  username  \n", "STATIONNAME", 1, "",
                   "USERNAME"},
        ConfigCase{"positionalSecond", "KEY;A;B;C\n", "KEY", 2, "x", "B"},
        ConfigCase{"positionalFirst", "KEY;A;B;C\n", "KEY", 1, "x", "A"},
        ConfigCase{"positionalBeyondEnd", "KEY;A;B;C\n", "KEY", 4, "x", ""},
        ConfigCase{"firstMatchingLineWins", "ESHOP=ON\nESHOP=OFF\n", "ESHOP", 1, "", "ON"},
        ConfigCase{"prefixIsNoMatch", "ESHOPX=ON\nKEYS;A\n", "ESHOP", 1, "d", "d"},
        ConfigCase{"oldMacLineEnds", "A=1\rSYSTEM_ADMIN=novak,svoboda\r", "SYSTEM_ADMIN", 1, "",
                   "NOVAK,SVOBODA"},
        ConfigCase{"windows1250File", "SYSTEM_ADMIN=\xe8\x65rn\xfd\r\n", "SYSTEM_ADMIN", 1, "",
                   "ČERNÝ"},
        ConfigCase{"utf8File", "\xef\xbb\xbfSYSTEM_ADMIN=\xc4\x8d\x65rn\xc3\xbd\r\n",
                   "SYSTEM_ADMIN", 1, "", "ČERNÝ"},
        ConfigCase{"agendaDefault", kAgendas, "USERNAME_AGENDA_UCETNI", 1, "", "1,2"},
        ConfigCase{"agendaOwnLine", "USERNAME_AGENDA_DEFAULT=1,2\nUSERNAME_AGENDA_UCETNI=ALL\n",
                   "USERNAME_AGENDA_UCETNI", 1, "", "ALL"},
        ConfigCase{"agendaOthersOnly", "USERNAME_AGENDA_SKLAD=3\n", "USERNAME_AGENDA_UCETNI", 1, "",
                   "NONE"},
        ConfigCase{"agendaDefaultAfterOthers",
                   "USERNAME_AGENDA_SKLAD=3\nUSERNAME_AGENDA_DEFAULT=4 ; vsichni\n",
                   "USERNAME_AGENDA_UCETNI", 1, "", "4 "},
        ConfigCase{"agendaNeither", "ERROR_LOG=ON\n", "USERNAME_AGENDA_UCETNI", 1, "1", "1"}),
    [](const auto& info) { return std::string(info.param.label); });

TEST(UzivatelConfigLines, ALineIsReadUpTo5000Characters) {
    ScopedFakes fakes;
    const QByteArray filler(4990, 'X');
    fakes.writeFile(QStringLiteral("Data/zelvar.cfg"),
                    "LONG=" + filler + "ABCDEFGHIJ\nWWWINFO=OFF\n");
    // The line has 5 + 4990 + 10 = 5005 characters; the first 5000 count, which leaves 5000 - 5 =
    // 4995 for the value.
    EXPECT_EQ(uzivatelconfig(QStringLiteral("LONG")).size(), 4995);
    EXPECT_EQ(uzivatelconfig(QStringLiteral("WWWINFO")), QStringLiteral("OFF"));
    // COMMENT= and 4992 blanks fill exactly 5000 characters, so ESHOP=ON begins right after the
    // cut.
    fakes.writeFile(QStringLiteral("Data/zelvar.cfg"),
                    "COMMENT=" + QByteArray(4992, ' ') + "ESHOP=ON\n");
    EXPECT_EQ(uzivatelconfig(QStringLiteral("ESHOP"), 1, QStringLiteral("OFF")),
              QStringLiteral("OFF"))
        << "the rest of an overlong line is not a line of its own";
}

}  // namespace
}  // namespace zelvar::testing
