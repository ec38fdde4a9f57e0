// The plug-ins of "Externí úlohy": captions, and only files of a manifest signed with the
// distributor's key are offered and run; everything else is reported once.
#include "shell/plugins.h"

#include <gtest/gtest.h>
#include <sodium.h>

#include <QCryptographicHash>
#include <QDir>
#include <QFile>

#include "fakes.h"

namespace zelvar::testing {
namespace {

using namespace zelvar::shell;

struct KeyPair {
    QByteArray publicKey{crypto_sign_PUBLICKEYBYTES, '\0'};
    QByteArray secretKey{crypto_sign_SECRETKEYBYTES, '\0'};
    // sodium_init() must come before the key generation. It returns 1 when the library is already
    // initialised and a negative number on failure, so a second KeyPair in the same process passes
    // the check too.
    KeyPair() {
        EXPECT_GE(sodium_init(), 0);
        crypto_sign_keypair(reinterpret_cast<unsigned char*>(publicKey.data()),
                            reinterpret_cast<unsigned char*>(secretKey.data()));
    }
    // Makes a detached signature, which holds only the signature and not the message. Its length
    // is fixed at crypto_sign_BYTES, so the buffer is sized beforehand and no length is asked
    // back.
    QByteArray sign(const QByteArray& message) const {
        QByteArray sig(crypto_sign_BYTES, '\0');
        crypto_sign_detached(reinterpret_cast<unsigned char*>(sig.data()), nullptr,
                             reinterpret_cast<const unsigned char*>(message.constData()),
                             message.size(),
                             reinterpret_cast<const unsigned char*>(secretKey.constData()));
        return sig;
    }
};

// Gives the SHA-256 digest as 64 lower-case hex digits, the form used in the first column of a
// manifest line.
QByteArray sha(const QByteArray& content) {
    return QCryptographicHash::hash(content, QCryptographicHash::Sha256).toHex();
}

class PluginTest : public ::testing::Test {
protected:
    ScopedFakes fakes;
    KeyPair key;
    QString folder() const { return fakes.path("Externi"); }
    // Signs exactly the bytes that go into manifest.txt. The signer is a parameter so that a test
    // can also produce a valid signature made with a foreign key.
    void manifest(const QByteArray& text, const KeyPair& signer) {
        fakes.writeFile("Externi/manifest.txt", text);
        fakes.writeFile("Externi/manifest.sig", signer.sign(text));
    }
};

// The first four characters are dropped whatever their case, the next one is raised, the rest
// lowered and the extension cut: EXM_VYPOCET.EXE loses "EXM_" and ".EXE" and becomes "Vypocet".
TEST(PluginCaption, FifthCharacterUpperThenLowerWithoutExtension) {
    EXPECT_EQ(pluginCaption("exm_abc"), "Abc");
    EXPECT_EQ(pluginCaption("exm_trexima2009"), "Trexima2009");
    EXPECT_EQ(pluginCaption("EXM_VYPOCET.EXE"), "Vypocet");
}

TEST_F(PluginTest, OnlySignedUnchangedFilesAreOfferedAndTheRestReportedOnce) {
    fakes.writeFile("Externi/exm_abc", "abc program");
    fakes.writeFile("Externi/exm_trexima2009", "trexima");
    fakes.writeFile("Externi/exm_cizi", "not listed");
    fakes.writeFile("Externi/jiny_soubor", "ignored by name");
    // A line is the digest, one space and the file name. exm_cizi is left out on purpose, so it
    // has to turn up in the report, whereas jiny_soubor lacks the name prefix and is neither
    // offered nor reported.
    manifest(sha("abc program") + " exm_abc\n" + sha("trexima") + " exm_trexima2009\n", key);

    bool reported = false;
    // The flag is handed to both calls and carries the fact that the unsigned files were already
    // reported. The result is sorted before comparing, so the test does not depend on the order of
    // the folder listing.
    QStringList offered = pluginsForPopup(folder(), key.publicKey, reported);
    offered.sort();
    EXPECT_EQ(offered, (QStringList{"exm_abc", "exm_trexima2009"}));
    ASSERT_EQ(fakes.messages->boxes.size(), 2u);
    EXPECT_EQ(fakes.messages->boxes[0].request.text, kTextUnsignedPlugins + "exm_cizi");
    EXPECT_EQ(fakes.messages->boxes[1].request.text, kTextTrexima);
    EXPECT_EQ(fakes.messages->boxes[1].request.title, "TREXIMA od 2010");
    EXPECT_EQ(fakes.messages->boxes[1].request.icon, knih::MessageIcon::Exclamation);
    // The count goes from two to three: the flag now holds back the report of exm_cizi, but the
    // TREXIMA message does not depend on it.
    pluginsForPopup(folder(), key.publicKey, reported);
    EXPECT_EQ(fakes.messages->boxes.size(), 3u);  // only the TREXIMA message again

    // Takes the program folder, not the plug-in folder, and finds the file in Externi below it.
    EXPECT_TRUE(runPlugin(fakes.programDir(), "exm_abc", key.publicKey));
    ASSERT_EQ(fakes.shell->calls.size(), 1u);
    EXPECT_EQ(fakes.shell->calls[0].target, QDir(folder()).filePath("exm_abc"));
    // Changed after the signature: neither offered nor run.
    fakes.writeFile("Externi/exm_abc", "replaced program");
    // The manifest still lists the digest of the old content. The same file ran a moment ago, so
    // this shows that approval is worked out again at the time of running and not remembered.
    EXPECT_FALSE(runPlugin(fakes.programDir(), "exm_abc", key.publicKey));
    EXPECT_EQ(approvedPlugins(folder(), key.publicKey).approved, QStringList{"exm_trexima2009"});
}

TEST_F(PluginTest, AManifestNotSignedByTheDistributorApprovesNothing) {
    fakes.writeFile("Externi/exm_abc", "abc program");
    KeyPair other;
    // Digest and name are right and the signature is valid for its own key, so the foreign signer
    // is the only reason for the refusal.
    manifest(sha("abc program") + " exm_abc\n", other);
    EXPECT_TRUE(approvedPlugins(folder(), key.publicKey).approved.isEmpty());
    EXPECT_EQ(approvedPlugins(folder(), key.publicKey).ignored, QStringList{"exm_abc"});
    // A signed manifest edited afterwards fails as a whole.
    const QByteArray text = sha("abc program") + " exm_abc\n";
    manifest(text, key);
    // Only the text is rewritten and the old signature stays. The line of exm_abc is unchanged and
    // still loses its approval, because the signature covers the entire text.
    fakes.writeFile("Externi/manifest.txt", text + sha("x") + " exm_x\n");
    EXPECT_TRUE(approvedPlugins(folder(), key.publicKey).approved.isEmpty());
    // A folder that does not exist gives an empty result rather than a failure.
    EXPECT_TRUE(approvedPlugins(fakes.path("nikde"), key.publicKey).ignored.isEmpty());
    // An Ed25519 public key has 32 bytes, so the built-in key must have this length to be usable
    // for verification.
    EXPECT_EQ(distributorPublicKey().size(), 32);
}

}  // namespace
}  // namespace zelvar::testing
