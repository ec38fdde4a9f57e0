// Named secrets: sealed on disk, readable only with this installation's key, the key
// readable by the user alone.
#include "knih/secrets/secretstore.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>

#include "fakes.h"
#include "knih/core/appstate.h"

namespace zelvar::knih {
namespace {

using namespace zelvar::testing;

// A file that can't be opened gives an empty array, the same as an empty file.
QByteArray readAll(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

TEST(SecretStore, KeepsSecretsSealedUnderAKeyOfItsOwn) {
    ScopedFakes fakes;
    const QString folder = fakes.path("local/zelvar");
    SecretStore store(folder);
    // An unknown name gives no value at all, which is different from a stored empty secret.
    EXPECT_EQ(store.get("api"), std::nullopt);
    ASSERT_FALSE(store.put("api", "tajny-klic-1"));
    // The length is given because the literal holds a zero byte, at which the array would
    // otherwise end after "a". The line feed matters too, as the file keeps one entry per line.
    ASSERT_FALSE(store.put("jiny", QByteArray("a\0b\nc", 5)));
    ASSERT_FALSE(store.put("api", "tajny-klic-2"));

    // A second store over the same folder, so the values have to come from disk. The later put
    // under "api" has replaced the earlier one.
    SecretStore again(folder);
    EXPECT_EQ(again.get("api"), QByteArray("tajny-klic-2"));
    EXPECT_EQ(again.get("jiny"), QByteArray("a\0b\nc", 5));
    // Both values put under "api" begin with this word, so neither the present nor the replaced
    // one may stand in the file in plain form.
    EXPECT_FALSE(readAll(folder + "/secrets.dat").contains("tajny"));
    EXPECT_EQ(readAll(folder + "/secret.key").size(), 32);
    const QFileDevice::Permissions others = QFileDevice::ReadGroup | QFileDevice::WriteGroup |
                                            QFileDevice::ExeGroup | QFileDevice::ReadOther |
                                            QFileDevice::WriteOther | QFileDevice::ExeOther;
    for (const char* file : {"/secret.key", "/secrets.dat"}) {
        SCOPED_TRACE(file);
        EXPECT_EQ(QFile(folder + file).permissions() & others, QFileDevice::Permissions());
    }

    ASSERT_FALSE(again.remove("api"));
    EXPECT_EQ(SecretStore(folder).get("api"), std::nullopt);
    EXPECT_EQ(SecretStore(folder).get("jiny"), QByteArray("a\0b\nc", 5));
}

TEST(SecretStore, SecretsCopiedToAnotherInstallationOrRenamedDoNotOpen) {
    ScopedFakes fakes;
    SecretStore here(fakes.path("a"));
    ASSERT_FALSE(here.put("api", "tajny"));
    ASSERT_FALSE(here.put("b", "druhy"));

    SecretStore there(fakes.path("b"));
    ASSERT_FALSE(there.put("x", "y"));  // a key of its own
    // QFile::copy doesn't overwrite, so the old file has to go first. Only the sealed data is
    // exchanged; the key in folder b stays its own.
    QFile::remove(fakes.path("b/secrets.dat"));
    ASSERT_TRUE(QFile::copy(fakes.path("a/secrets.dat"), fakes.path("b/secrets.dat")));
    EXPECT_EQ(there.get("api"), std::nullopt);

    // The entry of "b" moved under the name "api".
    QByteArray file = readAll(fakes.path("a/secrets.dat"));
    QList<QByteArray> lines = file.split('\n');
    QByteArray sealedOfB;
    // An entry is the name in Base64, a tab and the sealed value: "b" is stored as "Yg==", "api"
    // as "YXBp". Including the tab in the comparison matches the whole name, not just its
    // beginning.
    for (const QByteArray& l : lines)
        if (l.startsWith(QByteArray("b").toBase64().append('\t')))
            sealedOfB = l.mid(l.indexOf('\t') + 1);
    ASSERT_FALSE(sealedOfB.isEmpty());
    fakes.writeFile("a/secrets.dat",
                    QByteArray("api").toBase64().append('\t').append(sealedOfB).append('\n'));
    // The key is the right one here, so it is the changed name that makes opening fail. It also
    // shows that get goes by the present content of the file and not by the "tajny" put earlier.
    EXPECT_EQ(here.get("api"), std::nullopt);
}

TEST(SecretStore, UsesThePerUserFolderOfTheProcess) {
    ScopedFakes fakes;
    EXPECT_EQ(SecretStore::defaultFolder(), fakes.path("local"));
    // A store made after this path is set takes it as its folder, in place of the default checked
    // above.
    appState().g_localappdatapath = fakes.path("uzivatel");
    EXPECT_EQ(SecretStore().folder(), fakes.path("uzivatel"));
}

}  // namespace
}  // namespace zelvar::knih
