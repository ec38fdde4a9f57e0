// Registry values kept in settings files: missing keys read empty, names and paths compare
// without regard to letter case, the two hives are apart.
#include "knih/services/registry.h"

#include <gtest/gtest.h>

#include <QSettings>
#include <QTemporaryDir>

namespace zelvar::knih {
namespace {

class Registry : public ::testing::Test {
protected:
    // The paths set here hold for the whole process, so they must be set before the first registry
    // call of each test. A fresh folder per test keeps values from one test out of the next, and
    // separate folders keep the two hives apart.
    void SetUp() override {
        ASSERT_TRUE(dir.isValid());
        QSettings::setPath(QSettings::IniFormat, QSettings::UserScope, dir.filePath("user"));
        QSettings::setPath(QSettings::IniFormat, QSettings::SystemScope, dir.filePath("machine"));
    }
    QTemporaryDir dir;
};

TEST_F(Registry, ReadsWhatWasWrittenAndEmptyForTheMissing) {
    EXPECT_EQ(ctiregistry(QStringLiteral("Cesta")), QString());
    ASSERT_TRUE(pisregistry(QStringLiteral("Cesta"), QStringLiteral("C:\\Zelvar")));
    EXPECT_EQ(ctiregistry(QStringLiteral("cesta")), QStringLiteral("C:\\Zelvar"));
    // This call names the default key in lower case, and finds the value that was written without
    // naming a key.
    EXPECT_EQ(ctiregistry(QStringLiteral("Cesta"), QStringLiteral("software\\morvane\\zelvar")),
              QStringLiteral("C:\\Zelvar"));
    EXPECT_EQ(ctiregistry(QStringLiteral("Cesta"), kRegistryProductKey, RegistryHive::LocalMachine),
              QString());

    // A key without the leading software part is completed: the two-part key written here is read
    // back under its four-part path. The value belongs to that subkey alone, so the key above it
    // stays empty for the same name.
    ASSERT_TRUE(pisregistry(QStringLiteral("Verze"), QStringLiteral("2024/01"),
                            QStringLiteral("Zelvar\\Sql")));
    EXPECT_EQ(
        ctiregistry(QStringLiteral("Verze"), QStringLiteral("SOFTWARE\\Morvane\\Zelvar\\Sql")),
        QStringLiteral("2024/01"));
    EXPECT_EQ(ctiregistry(QStringLiteral("Verze")), QString());
}

TEST_F(Registry, DefaultValueOfAKeyInEitherHive) {
    const QString key = QStringLiteral("Software\\Clients\\Mail");
    // An empty name stands for the default value of a key.
    ASSERT_TRUE(writeRegistry(RegistryHive::LocalMachine, key, {}, QStringLiteral("Thunderbird")));
    // A user scope in QSettings by default falls back to the system scope; here a value found only
    // in the machine hive must not show up for the user.
    EXPECT_EQ(ctiregistry({}, key, RegistryHive::CurrentUser), QString());
    EXPECT_EQ(ctiregistry({}, key, RegistryHive::LocalMachine), QStringLiteral("Thunderbird"));
    ASSERT_TRUE(writeRegistry(RegistryHive::CurrentUser, key, {}, QStringLiteral("Outlook")));
    EXPECT_EQ(ctiregistry({}, key), QStringLiteral("Outlook"));
    // A name with a slash is one value, not a subkey.
    ASSERT_TRUE(
        writeRegistry(RegistryHive::CurrentUser, key, QStringLiteral("a/b"), QStringLiteral("1")));
    EXPECT_EQ(ctiregistry(QStringLiteral("a/b"), key), QStringLiteral("1"));
    EXPECT_EQ(ctiregistry(QStringLiteral("b"), key + QStringLiteral("\\a")), QString());
}

}  // namespace
}  // namespace zelvar::knih
