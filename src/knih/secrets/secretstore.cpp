#include "knih/secrets/secretstore.h"

#include <sodium.h>

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <mutex>

#include "knih/core/services.h"

namespace zelvar::knih {

namespace {

const QString kPrefix = QStringLiteral("zs1:");

bool sodiumReady() {
    static const bool ready = sodium_init() >= 0;
    return ready;
}

std::mutex& keyMutex() {
    static std::mutex m;
    return m;
}

}  // namespace

SecretStore::SecretStore(QString keyFile) : keyFile_(std::move(keyFile)) {}

SecretStore& SecretStore::instance() {
    // One object whose key file follows the environment service, so a test's fake per-user
    // folder gets its own key.
    static SecretStore store{QString()};
    store.keyFile_ = QDir(environment().localAppData()).filePath(QStringLiteral("zelvar/secret.key"));
    return store;
}

bool SecretStore::isSealed(const QString& text) { return text.startsWith(kPrefix); }

bool SecretStore::loadKey(unsigned char* key) const {
    if (!sodiumReady() || keyFile_.isEmpty()) return false;
    std::lock_guard<std::mutex> guard(keyMutex());
    QFile in(keyFile_);
    if (in.open(QIODevice::ReadOnly)) {
        const QByteArray raw = in.readAll();
        if (raw.size() != crypto_secretbox_KEYBYTES) return false;  // damaged: never replaced
        std::copy(raw.begin(), raw.end(), key);
        return true;
    }
    if (QFileInfo::exists(keyFile_)) return false;
    QDir().mkpath(QFileInfo(keyFile_).absolutePath());
    crypto_secretbox_keygen(key);
    QSaveFile out(keyFile_);
    if (!out.open(QIODevice::WriteOnly)) return false;
    out.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    out.write(reinterpret_cast<const char*>(key), crypto_secretbox_KEYBYTES);
    if (!out.commit()) return false;
    QFile::setPermissions(keyFile_, QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    return true;
}

QString SecretStore::seal(const QString& plain) const {
    if (plain.isEmpty()) return {};
    unsigned char key[crypto_secretbox_KEYBYTES];
    if (!loadKey(key)) return {};
    const QByteArray message = plain.toUtf8();
    QByteArray box(crypto_secretbox_NONCEBYTES + crypto_secretbox_MACBYTES + message.size(), '\0');
    auto* nonce = reinterpret_cast<unsigned char*>(box.data());
    randombytes_buf(nonce, crypto_secretbox_NONCEBYTES);
    crypto_secretbox_easy(nonce + crypto_secretbox_NONCEBYTES,
                          reinterpret_cast<const unsigned char*>(message.constData()),
                          static_cast<unsigned long long>(message.size()), nonce, key);
    sodium_memzero(key, sizeof key);
    return kPrefix + QString::fromLatin1(box.toBase64());
}

std::optional<QString> SecretStore::open(const QString& sealed) const {
    if (sealed.isEmpty()) return QString();
    if (!isSealed(sealed)) return std::nullopt;
    const auto decoded = QByteArray::fromBase64Encoding(sealed.mid(kPrefix.size()).toLatin1(),
                                                        QByteArray::AbortOnBase64DecodingErrors);
    if (!decoded) return std::nullopt;
    const QByteArray& box = *decoded;
    const qsizetype overhead = crypto_secretbox_NONCEBYTES + crypto_secretbox_MACBYTES;
    if (box.size() < overhead) return std::nullopt;
    unsigned char key[crypto_secretbox_KEYBYTES];
    if (!loadKey(key)) return std::nullopt;
    const auto* nonce = reinterpret_cast<const unsigned char*>(box.constData());
    QByteArray message(box.size() - overhead, '\0');
    const int rc = crypto_secretbox_open_easy(
        reinterpret_cast<unsigned char*>(message.data()), nonce + crypto_secretbox_NONCEBYTES,
        static_cast<unsigned long long>(box.size() - crypto_secretbox_NONCEBYTES), nonce, key);
    sodium_memzero(key, sizeof key);
    if (rc != 0) return std::nullopt;
    return QString::fromUtf8(message);
}

}  // namespace zelvar::knih
