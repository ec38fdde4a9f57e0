// Server database names from the settings file SQLnastaveni, and the empty-date test of both
// storage modes.
#include <gtest/gtest.h>

#include "fakes.h"
#include "knih/data/server/databasename.h"
#include "knih/data/sqlcommand.h"
#include "knih/settings/variables.h"

namespace zelvar::knih {
namespace {

using testing::ScopedFakes;

// Checks how the settings file decides the server's database names, and which dates count as empty
// with SQL mode on and off. writeStem() saves the stem into the data folder of the given fakes,
// where sql_databasename() then reads it. The date test steers emptydate() through appState()
// alone. Each case makes its own ScopedFakes, so no settings file is carried over to the next.
void writeStem(const ScopedFakes& fakes, const Value& stem) {
    VariableSet vars;
    vars.set(QStringLiteral("pm_server"), Value(QStringLiteral(".\\SQLEXPRESS")));
    vars.set(QStringLiteral("pm_databaze"), stem);
    vars.write(fakes.path(QStringLiteral("Data/SQLnastaveni.mem")));
}

TEST(SqlDatabaseName, SystemAndCompanyDatabasesFromTheStem) {
    struct Case {
        std::optional<Value> stem;  // none: no settings file
        QString system;
        QString company3;
    };
    // Blanks around the stem are cut off. Without a usable stem the company name still gets its
    // suffix.
    const Case cases[] = {
        {Value(QStringLiteral("zelvar")), "zelvar", "zelvar_Agenda3"},
        {Value(QStringLiteral("  zelvar ")), "zelvar", "zelvar_Agenda3"},
        {std::nullopt, "", "_Agenda3"},
        // A value of another type is no stem.
        {Value(Decimal(5)), "", "_Agenda3"},
    };
    for (const Case& c : cases) {
        ScopedFakes fakes;
        if (c.stem) writeStem(fakes, *c.stem);
        EXPECT_EQ(sql_databasename(), c.system);
        EXPECT_EQ(sql_databasename(3), c.company3);
        // A company may be given as a number or as text; both must lead to the same name.
        EXPECT_EQ(sql_databasename(QStringLiteral("3")), c.company3);
    }
}

TEST(EmptyDate, OnlySqlModeCountsTheServersEmptyDateAsEmpty) {
    struct Case {
        bool sqlMode;
        Date date;
        bool empty;
    };
    // 1 January 1900 is an ordinary date until SQL mode is on, and the day after it is ordinary
    // even then.
    const Case cases[] = {
        {false, Date(1900, 1, 1), false},
        {true, Date(1900, 1, 1), true},
        {false, Date(), true},
        {true, Date(), true},
        {true, Date(1900, 1, 2), false},
        {false, Date(2024, 1, 15), false},
    };
    for (const Case& c : cases) {
        ScopedFakes fakes;
        appState().g_sqlverze = c.sqlMode;
        if (c.sqlMode) appState().g_sqlmindate = QDate(1900, 1, 1);
        EXPECT_EQ(emptydate(c.date), c.empty) << c.sqlMode << " " << c.date.toIso().toStdString();
    }
    ScopedFakes fakes;
    appState().g_sqlverze = true;
    // The limit is taken from the state, not fixed at 1900.
    appState().g_sqlmindate = QDate(1753, 1, 1);  // the server's own smallest date
    EXPECT_TRUE(emptydate(Date(1753, 1, 1)));
}

}  // namespace
}  // namespace zelvar::knih
