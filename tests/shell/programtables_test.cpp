#include "shell/programtables.h"

#include <gtest/gtest.h>

#include <QFile>

#include "fakes.h"
#include "knih/settings/hooks.h"

namespace zelvar::testing {
namespace {

// Opening a company builds its file from the declared tables of every area and gives the
// settings their company store, so window parameters land in that company.
TEST(ProgramTables, OpeningACompanyCreatesItsFilesAndParameterStore) {
    ScopedFakes fakes;
    knih::settingsHooks().parametry.reset();
    appState().gs_firma = QStringLiteral("3");
    ASSERT_FALSE(shell::openCompanyData());
    EXPECT_TRUE(QFile::exists(fakes.path(QStringLiteral("Data/3/agenda.db"))));
    EXPECT_TRUE(QFile::exists(fakes.path(QStringLiteral("Data/qvrsys.db"))));
    EXPECT_TRUE(knih::settingsHooks().parametry != nullptr);
    // A second opening finds everything in place.
    EXPECT_FALSE(shell::openCompanyData());
    knih::settingsHooks().parametry.reset();
}

}  // namespace
}  // namespace zelvar::testing
