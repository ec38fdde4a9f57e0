#include "shell/titleglobals.h"

#include <gtest/gtest.h>

#include "fakes.h"
#include "knih/core/appstate.h"
#include "knih/settings/variables.h"

namespace zelvar::testing {
namespace {

TEST(TitleGlobals, VersionGlobalsComeFromTheLabels) {
    ScopedFakes fakes;
    shell::applyTitleGlobals();
    EXPECT_EQ(knih::appState().g_cisverze, "2024/01");
    EXPECT_EQ(knih::appState().g_doverze, "2024/01");
    EXPECT_EQ(knih::appState().g_datumverze, QDate(2024, 4, 17));
    EXPECT_EQ(shell::titleDatumverze(), "17.04.");
    EXPECT_FALSE(knih::appState().g_sqlverze);  // no Zelvar_SQL template
    EXPECT_FALSE(knih::appState().g_sqlmindate.isValid());
}

TEST(TitleGlobals, AnySqlTemplateFileSwitchesSqlMode) {
    ScopedFakes fakes;
    fakes.writeFile(QStringLiteral("Data/InitSys/Zelvar_SQL.db"), "x");
    shell::applyTitleGlobals();
    EXPECT_TRUE(knih::appState().g_sqlverze);
    EXPECT_EQ(knih::appState().g_sqlmindate, QDate(1900, 1, 1));
}

TEST(TitleGlobals, UpdateMarkerStopsTheStartOnlyForANewerValidBuild) {
    struct Case {
        const char* marker;
        bool newer;
    };
    for (const Case& c : std::vector<Case>{{"2024/01 17.04.", false},
                                           {"2023/12 02.12.", false},
                                           {"2024/02 05.05.", true},
                                           {"2024/01 31.02.", false},  // 31.02.2024 is no date
                                           {"2024/01 18.04.\r\n", true},
                                           {"nová verze", false},
                                           {"", false}}) {
        EXPECT_EQ(shell::newerBuildOnDisk(QString::fromUtf8(c.marker), "2024/01", "17.04."),
                  c.newer)
            << c.marker;
    }
    EXPECT_EQ(shell::updateKey("2024/01 17.04."), "2024010417");
}

TEST(TitleGlobals, TheMarkerFileIsReadFromTheProgramFolder) {
    ScopedFakes fakes;
    knih::appState().programDir = fakes.programDir();
    EXPECT_FALSE(shell::newerBuildInstalled());
    fakes.writeFile(QStringLiteral("LblUpdate"), "2024/01 17.04.");
    EXPECT_FALSE(shell::newerBuildInstalled());
    fakes.writeFile(QStringLiteral("LblUpdate"), "2024/02 05.05.");
    EXPECT_TRUE(shell::newerBuildInstalled());
}

TEST(TitleGlobals, InformationTextFromThePartnerFileElseTheOwnOne) {
    ScopedFakes fakes;
    knih::appState().programDir = fakes.programDir();
    EXPECT_EQ(shell::titleInformation().text, "");
    auto write = [&](const char* file, const char* variable, const char* text) {
        knih::VariableSet v;
        v.set(QString::fromLatin1(variable), knih::Value(QString::fromUtf8(text)));
        v.write(fakes.path(QString::fromLatin1(file)));
    };
    write("Data/qvtitulni.mem", "gf_text", "Vítejte v programu.");
    EXPECT_EQ(shell::titleInformation().text, "Vítejte v programu.");
    EXPECT_TRUE(shell::titleInformation().fixed);
    write("Data/partner_b.mem", "p_text", "Partner B");
    write("Data/partner_a.mem", "p_text", "Partner A");
    EXPECT_EQ(shell::titleInformation().text, "Partner A");
    EXPECT_FALSE(shell::titleInformation().fixed);
}

}  // namespace
}  // namespace zelvar::testing
