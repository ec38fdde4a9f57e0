/*
 * Checks how a single parameter is looked up in the variable files. The company's .mem file is
 * asked first, then the workstation's file. If neither has the name, the parameter window is run
 * through a hook and the files are read again, and after that the default counts. The tests write
 * real files under the fakes' folder and note in opened which windows were run.
 */
#include <gtest/gtest.h>

#include "fakes.h"
#include "fakewindow.h"
#include "knih/settings/windowsettings.h"

namespace zelvar::testing {
namespace {

class GetParametr : public ::testing::Test {
protected:
    void SetUp() override {
        saved_ = settingsHooks();
        // Starts from empty hooks, so a parameter window runs only where a test installs one. The
        // old hooks are saved first because TearDown needs them.
        settingsHooks() = SettingsHooks{};
        appState().zelvar.exists = true;
        appState().zelvar.p_memstanice = QStringLiteral(".003");
    }
    void TearDown() override { settingsHooks() = saved_; }

    // Reads the file before writing it, so a second call for the same file adds a variable instead
    // of replacing the first one.
    void write(const QString& relative, const QString& name, Value value) const {
        VariableSet vars;
        vars.read(fakes.path(relative));
        vars.set(name, std::move(value));
        vars.write(fakes.path(relative));
    }

    ScopedFakes fakes;
    FakeContainer window{QStringLiteral("zelvar")};
    WindowSettings settings{QStringLiteral("zelvar"), &window, nullptr};
    std::vector<std::pair<QString, QStringList>> opened;

private:
    SettingsHooks saved_;
};

// pf_Vynosy is in both files and the company's 6 wins over the workstation's 60. pf_Naklady is
// only in the workstation file, so its 50 is used. Names match regardless of case.
TEST_F(GetParametr, TheCompanyFileWinsOverTheWorkstationFile) {
    write(QStringLiteral("Data/1/puparametry.003"), QStringLiteral("pf_Vynosy"), text("60"));
    write(QStringLiteral("Data/1/puparametry.003"), QStringLiteral("pf_Naklady"), text("50"));
    write(QStringLiteral("Data/1/puparametry.mem"), QStringLiteral("PF_VYNOSY"), text("6"));
    EXPECT_EQ(settings.getparametr(QStringLiteral("puparametry"), QStringLiteral("pf_Vynosy")),
              text("6"));
    EXPECT_EQ(settings.getparametr(QStringLiteral("puparametry"), QStringLiteral("pf_naklady")),
              text("50"));
}

TEST_F(GetParametr, AMissingParameterRunsTheParameterWindowOnceThenReadsAgain) {
    // The hook does what the window would do: it writes the missing parameter. The first call
    // finds it on the second read, and the second call finds it at once, so the window is run only
    // once.
    settingsHooks().openParameterWindow = [&](const QString& w, const QStringList& args) {
        opened.emplace_back(w, args);
        write(QStringLiteral("Data/1/sklmprodejpar.003"), QStringLiteral("pm_Spustit"),
              Value{true});
    };
    EXPECT_EQ(settings.getparametr(QStringLiteral("sklmprodejpar"), QStringLiteral("pm_Spustit")),
              Value{true});
    EXPECT_EQ(settings.getparametr(QStringLiteral("sklmprodejpar"), QStringLiteral("pm_Spustit")),
              Value{true});
    ASSERT_EQ(opened.size(), 1u);
    EXPECT_EQ(opened[0].first, QStringLiteral("sklmprodejpar"));
    // Without a window call from the caller, the window has the name of the parameter file and
    // gets this single argument.
    EXPECT_EQ(opened[0].second, QStringList{QStringLiteral("INITULOZ")});
}

TEST_F(GetParametr, TheCallerNamesTheParameterWindowAndItsArguments) {
    settingsHooks().openParameterWindow = [&](const QString& w, const QStringList& args) {
        opened.emplace_back(w, args);
    };
    // The file is objednavkyparp but the window is objednavkypar, so the two names must be kept
    // apart. This hook writes nothing, which is why the caller's default comes back.
    const ParameterWindowCall call{QStringLiteral("objednavkypar"),
                                   {QStringLiteral("P"), QStringLiteral("INITULOZ")}};
    EXPECT_EQ(settings.getparametr(QStringLiteral("objednavkyparp"), QStringLiteral("pm_x"), call,
                                   text("výchozí")),
              text("výchozí"));
    ASSERT_EQ(opened.size(), 1u);
    EXPECT_EQ(opened[0].first, QStringLiteral("objednavkypar"));
    EXPECT_EQ(opened[0].second, call.arguments);
}

TEST_F(GetParametr, StillMissingGivesTheDefaultOrFalse) {
    settingsHooks().openParameterWindow = [&](const QString& w, const QStringList& args) {
        opened.emplace_back(w, args);
    };
    EXPECT_EQ(settings.getparametr(QStringLiteral("juparametry"), QStringLiteral("pm_nic")),
              Value{false});
    EXPECT_EQ(settings.getparametr(QStringLiteral("juparametry"), QStringLiteral("pm_nic"), {},
                                   number("5")),
              number("5"));
    // A failed lookup is not remembered: each of the two calls runs the window again before it
    // gives false or the default 5.
    EXPECT_EQ(opened.size(), 2u);
}

}  // namespace
}  // namespace zelvar::testing
