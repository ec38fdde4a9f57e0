/*
 * Seals strings into text that the caller keeps and opens them again, while the key stays in a
 * secret.key file in the store's folder. Failure is told by the result and not by an exception:
 * seal gives an empty string, open gives no value. The first two tests use the shared instance,
 * the third a store with a folder of its own whose key file it damages. ScopedFakes comes first in
 * each test because it supplies the paths.
 */
#include "knih/secrets/secretstore.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>

#include "fakes.h"

using zelvar::knih::SecretStore;
using zelvar::testing::ScopedFakes;

TEST(SecretStore, SealsAndOpensUnderTheUsersKey) {
    ScopedFakes fakes;
    SecretStore& store = SecretStore::instance();
    const QString secret = QStringLiteral("Heslo k SMTP: žluťoučký kůň 123");

    const QString a = store.seal(secret);
    const QString b = store.seal(secret);
    EXPECT_TRUE(SecretStore::isSealed(a));
    EXPECT_FALSE(a.contains(QStringLiteral("Heslo")));
    EXPECT_NE(a, b) << "a fresh nonce each time";
    EXPECT_EQ(store.open(a), secret);
    EXPECT_EQ(store.open(b), secret);
    // Empty text stays empty in both directions. Opening it counts as success with an empty value,
    // unlike the refusals in the next test.
    EXPECT_EQ(store.seal(QString()), QString());
    EXPECT_EQ(store.open(QString()), QString());

    // The key lives in the per-user folder, never in the shared data folder.
    EXPECT_TRUE(QFile::exists(fakes.environment->localData + QStringLiteral("/secret.key")));
    EXPECT_TRUE(QDir(fakes.path(QStringLiteral("Data"))).entryList(QDir::Files).isEmpty());
}

TEST(SecretStore, RefusesChangedForeignAndPlainText) {
    ScopedFakes fakes;
    const QString sealed = SecretStore::instance().seal(QStringLiteral("token-abc"));
    ASSERT_FALSE(sealed.isEmpty());

    // One changed character of the ciphertext fails authentication.
    QString changed = sealed;
    // The fifth character from the end lies before any Base64 padding, so the change hits real
    // data. Swapping A for B, or anything else for A, makes sure the character differs.
    const int at = changed.size() - 5;
    changed[at] = changed[at] == QLatin1Char('A') ? QLatin1Char('B') : QLatin1Char('A');
    EXPECT_FALSE(SecretStore::instance().open(changed).has_value());

    // In turn: no prefix, nothing after the prefix, characters outside Base64, and valid Base64 of
    // just three bytes, too short for a nonce and an authentication tag.
    for (const QString& bad : {QStringLiteral("token-abc"), QStringLiteral("zs1:"),
                               QStringLiteral("zs1:@@@"), QStringLiteral("zs1:AAAA")})
        EXPECT_FALSE(SecretStore::instance().open(bad).has_value()) << bad.toStdString();

    // Another user's (or machine's) key: the data alone decrypts nothing.
    SecretStore other(fakes.path(QStringLiteral("other")));
    EXPECT_FALSE(other.open(sealed).has_value());
    EXPECT_EQ(SecretStore::instance().open(sealed), QStringLiteral("token-abc"));
}

TEST(SecretStore, DamagedKeyFileIsNeverReplaced) {
    ScopedFakes fakes;
    const QString keyFile = fakes.path(QStringLiteral("k/secret.key"));
    SecretStore store(fakes.path(QStringLiteral("k")));
    // The first seal creates the key file that is cut down to five bytes below.
    const QString sealed = store.seal(QStringLiteral("x"));
    ASSERT_FALSE(sealed.isEmpty());
    QFile f(keyFile);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write("short");
    f.close();
    // Making a new key here would turn everything sealed under the old one unreadable for good,
    // even if the key file were later restored. So sealing fails, and the file must still hold the
    // five bytes afterwards.
    EXPECT_EQ(store.seal(QStringLiteral("y")), QString());
    EXPECT_FALSE(store.open(sealed).has_value());
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_EQ(f.readAll(), QByteArray("short"));
}
