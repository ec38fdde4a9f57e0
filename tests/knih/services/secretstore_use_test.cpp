// The secret store that replaced the stream cipher of the general service object: what the
// callers of the old cipher rely on, and what they no longer get.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>

#include "fakes.h"
#include "knih/secrets/secretstore.h"

namespace zelvar::testing {
namespace {

class SecretStoreUse : public ::testing::Test {
protected:
    void SetUp() override { appState().g_localappdatapath = fakes.path("local"); }
    ScopedFakes fakes;
};

TEST_F(SecretStoreUse, SealsAndOpensWithTheInstallationKeyOnly) {
    SecretStore store;
    const QString pin = QStringLiteral("PIN banky 1234 ěščř");
    const QString a = store.seal(pin);
    const QString b = store.seal(pin);
    ASSERT_FALSE(a.isEmpty());
    EXPECT_EQ(store.open(a), pin);
    EXPECT_NE(a, b);  // a fresh nonce each time
    EXPECT_FALSE(a.contains(QStringLiteral("1234")));
    EXPECT_EQ(store.open(store.seal(QString())), QString());

    // One changed byte of the sealed text does not open.
    QByteArray raw = QByteArray::fromBase64(a.mid(4).toLatin1());
    raw[raw.size() - 3] = char(raw[raw.size() - 3] ^ 0x01);
    EXPECT_FALSE(store.open(a.left(4) + QString::fromLatin1(raw.toBase64())));
    EXPECT_FALSE(store.open(QStringLiteral("heslo v otevřené podobě")));

    // The key lives in the per-user folder, not in the data folder: a copy of the data
    // folder (holding the sealed text) opens nothing in another installation.
    EXPECT_FALSE(QDir(appState().dataDir()).entryList(QDir::Files).contains("secret.key"));
    EXPECT_FALSE(store.folder().startsWith(appState().dataDir()));
    SecretStore elsewhere(fakes.path("jina-instalace"));
    EXPECT_FALSE(elsewhere.open(a));
}

}  // namespace
}  // namespace zelvar::testing
