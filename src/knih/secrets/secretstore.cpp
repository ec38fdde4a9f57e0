/*
 * Encrypts secrets with libsodium's secretbox under one key per folder and hands them back as
 * printable text or as entries of a file. Both forms share one layout, the nonce followed by the
 * tag and ciphertext, and both call key() before any other libsodium call, since it also
 * initialises the library. Sealing and storing ask key() to create a missing key; opening and
 * looking up never do. Nothing is cached: the key file and the entry file are read again on each
 * use, and the object's only state is the folder path.
 */
#include "knih/secrets/secretstore.h"

#include <sodium.h>

#include <QDir>
#include <QFile>
#include <QSaveFile>
#include <map>

#include "knih/core/appstate.h"
#include "knih/core/services.h"

namespace zelvar::knih {

namespace {

const QString kSealedPrefix = QStringLiteral("zs1:");
constexpr QFileDevice::Permissions kOwnerOnly = QFileDevice::ReadOwner | QFileDevice::WriteOwner;

DbError storeError(const QString& detail) {
    return DbError::failed(QStringLiteral("Úložiště přístupových klíčů není dostupné."), detail);
}

// name -> nonce followed by the sealed text; one "name<TAB>sealed" line per secret, both base64.
using Entries = std::map<QByteArray, QByteArray>;

// A file that is missing or cannot be opened gives an empty map, the same as a store without
// secrets.
Entries readEntries(const QString& path) {
    Entries out;
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly)) return out;
    for (const QByteArray& line : f.readAll().split('\n')) {
        const qsizetype tab = line.indexOf('\t');
        // Skips lines without a tab or a name, among them the empty piece that split leaves after
        // the last newline.
        if (tab <= 0) continue;
        out[QByteArray::fromBase64(line.left(tab))] = QByteArray::fromBase64(line.mid(tab + 1));
    }
    return out;
}

DbError writeEntries(const QString& path, const Entries& entries) {
    QByteArray bytes;
    // Base64 holds neither tab nor newline, so whatever bytes a name or sealed text has, its entry
    // stays on one line.
    for (const auto& [name, sealed] : entries)
        bytes += name.toBase64() + '\t' + sealed.toBase64() + '\n';
    // QSaveFile writes to a temporary file that replaces the old one only in commit(), so a failed
    // write leaves the earlier secrets in place.
    QSaveFile f(path);
    if (!f.open(QIODevice::WriteOnly)) return storeError(path);
    // Narrowed while the file is still empty, before the first byte goes out.
    f.setPermissions(kOwnerOnly);
    if (f.write(bytes) != bytes.size() || !f.commit()) return storeError(path);
    return {};
}

// The sealed text carries the name, so an entry copied under another name does not open.
QByteArray plainText(const QByteArray& name, const QByteArray& secret) {
    QByteArray out = name;
    // The zero byte marks where the name ends: "ab" with secret "c" and "a" with secret "bc" would
    // otherwise give the same bytes.
    out.append('\0');
    out.append(secret);
    return out;
}

}  // namespace

SecretStore::SecretStore(QString folder) : folder_(std::move(folder)) {}

SecretStore& SecretStore::instance() {
    static SecretStore store{QString()};
    // The one static object gets its folder again at each call, so references taken earlier follow
    // the change as well.
    store.folder_ = defaultFolder();
    return store;
}

bool SecretStore::isSealed(const QString& text) { return text.startsWith(kSealedPrefix); }

QString SecretStore::seal(const QString& plain) const {
    // Answered before key() is called, so sealing an empty text creates no key file.
    if (plain.isEmpty()) return {};
    Result<QByteArray> k = key(true);
    if (!k) return {};
    QByteArray message = plain.toUtf8();
    // The ciphertext is as long as the message: 5 bytes of text need 24 + 16 + 5 = 45 bytes, which
    // become 60 base64 characters after the prefix.
    QByteArray box(crypto_secretbox_NONCEBYTES + crypto_secretbox_MACBYTES + message.size(),
                   Qt::Uninitialized);
    auto* out = reinterpret_cast<unsigned char*>(box.data());
    // The nonce must be in place before the encryption below, which reads it from the front of the
    // same buffer. Repeating one under the same key would break the secrecy of secretbox.
    randombytes_buf(out, crypto_secretbox_NONCEBYTES);
    crypto_secretbox_easy(out + crypto_secretbox_NONCEBYTES,
                          reinterpret_cast<const unsigned char*>(message.constData()),
                          size_t(message.size()), out,
                          reinterpret_cast<const unsigned char*>(k.value().constData()));
    // Clears the UTF-8 copy made here; `plain` itself belongs to the caller and is left as it is.
    sodium_memzero(message.data(), size_t(message.size()));
    return kSealedPrefix + QString::fromLatin1(box.toBase64());
}

std::optional<QString> SecretStore::open(const QString& sealed) const {
    if (sealed.isEmpty()) return QString();
    if (!isSealed(sealed)) return std::nullopt;
    // Decoding stops at a character foreign to base64, where plain fromBase64 would skip it and
    // carry on.
    const auto decoded = QByteArray::fromBase64Encoding(
        sealed.mid(kSealedPrefix.size()).toLatin1(), QByteArray::AbortOnBase64DecodingErrors);
    if (!decoded) return std::nullopt;
    const QByteArray& box = *decoded;
    // Keeps the subtractions below from going negative. A box of exactly 40 bytes passes and holds
    // an empty message.
    if (box.size() < qsizetype(crypto_secretbox_NONCEBYTES + crypto_secretbox_MACBYTES))
        return std::nullopt;
    Result<QByteArray> k = key(false);
    if (!k) return std::nullopt;
    const auto* in = reinterpret_cast<const unsigned char*>(box.constData());
    QByteArray message(box.size() - crypto_secretbox_NONCEBYTES - crypto_secretbox_MACBYTES,
                       Qt::Uninitialized);
    // The tag is checked here as well, so a changed box or a different key gives a nonzero result
    // and no text.
    if (crypto_secretbox_open_easy(
            reinterpret_cast<unsigned char*>(message.data()), in + crypto_secretbox_NONCEBYTES,
            size_t(box.size()) - crypto_secretbox_NONCEBYTES, in,
            reinterpret_cast<const unsigned char*>(k.value().constData())) != 0)
        return std::nullopt;
    QString text = QString::fromUtf8(message);
    sodium_memzero(message.data(), size_t(message.size()));
    return text;
}


QString SecretStore::defaultFolder() {
    const QString local = appState().g_localappdatapath;
    return local.isEmpty() ? environment().localAppData() : local;
}

QString SecretStore::keyFile() const {
    return QDir(folder_).filePath(QStringLiteral("secret.key"));
}
QString SecretStore::secretsFile() const {
    return QDir(folder_).filePath(QStringLiteral("secrets.dat"));
}

Result<QByteArray> SecretStore::key(bool create) const {
    // Has to precede the random and encryption calls. Repeated calls are fine, as sodium_init
    // returns 1 once the library is ready.
    if (sodium_init() < 0) return storeError(QStringLiteral("sodium_init"));
    auto read = [this]() -> std::optional<QByteArray> {
        QFile f(keyFile());
        if (!f.open(QIODevice::ReadOnly)) return std::nullopt;
        QByteArray k = f.readAll();
        if (k.size() != crypto_secretbox_KEYBYTES) return std::nullopt;
        return k;
    };
    if (auto k = read()) return *k;
    // A key file that exists but is unreadable or of the wrong length is an error even with
    // `create`: a new key could not open anything sealed under the old one.
    if (!create || QFile::exists(keyFile())) return storeError(keyFile());
    // With an empty folder the file paths would be relative to the working directory, so no key is
    // created there.
    if (folder_.isEmpty() || !QDir().mkpath(folder_)) return storeError(folder_);

    // Written under a name of its own and renamed only when whole; rename never replaces a key
    // another process made meanwhile, whose key is then the one used.
    QByteArray k(crypto_secretbox_KEYBYTES, Qt::Uninitialized);
    crypto_secretbox_keygen(reinterpret_cast<unsigned char*>(k.data()));
    const QString temp = keyFile() + QStringLiteral(".new%1").arg(randombytes_random());
    {
        QFile f(temp);
        // NewOnly fails if the name is already taken instead of overwriting that file.
        if (!f.open(QIODevice::WriteOnly | QIODevice::NewOnly)) return storeError(temp);
        f.setPermissions(kOwnerOnly);
        // flush() hands Qt's buffer to the system, so a write error shows up before the file gets
        // its final name.
        if (f.write(k) != k.size() || !f.flush()) {
            f.remove();
            return storeError(temp);
        }
    }
    sodium_memzero(k.data(), size_t(k.size()));
    // A failed rename is not yet an error; the read that follows decides, and it returns whichever
    // key now lies on disk.
    if (!QFile::rename(temp, keyFile())) QFile::remove(temp);
    if (auto made = read()) return *made;
    return storeError(keyFile());
}

DbError SecretStore::put(const QString& name, const QByteArray& secret) {
    Result<QByteArray> k = key(true);
    if (!k) return k.error();
    const QByteArray n = name.toUtf8();
    QByteArray plain = plainText(n, secret);
    QByteArray sealed(crypto_secretbox_NONCEBYTES + crypto_secretbox_MACBYTES + plain.size(),
                      Qt::Uninitialized);
    auto* out = reinterpret_cast<unsigned char*>(sealed.data());
    randombytes_buf(out, crypto_secretbox_NONCEBYTES);
    crypto_secretbox_easy(out + crypto_secretbox_NONCEBYTES,
                          reinterpret_cast<const unsigned char*>(plain.constData()),
                          size_t(plain.size()), out,
                          reinterpret_cast<const unsigned char*>(k.value().constData()));
    sodium_memzero(plain.data(), size_t(plain.size()));
    // Read only after sealing has worked, so a key failure leaves the file untouched.
    Entries entries = readEntries(secretsFile());
    entries[n] = sealed;
    return writeEntries(secretsFile(), entries);
}

std::optional<QByteArray> SecretStore::get(const QString& name) const {
    const QByteArray n = name.toUtf8();
    const Entries entries = readEntries(secretsFile());
    const auto it = entries.find(n);
    // An unknown name is answered without reading the key.
    if (it == entries.end()) return std::nullopt;
    const QByteArray& sealed = it->second;
    if (sealed.size() < qsizetype(crypto_secretbox_NONCEBYTES + crypto_secretbox_MACBYTES))
        return std::nullopt;
    Result<QByteArray> k = key(false);
    if (!k) return std::nullopt;
    const auto* in = reinterpret_cast<const unsigned char*>(sealed.constData());
    QByteArray plain(sealed.size() - crypto_secretbox_NONCEBYTES - crypto_secretbox_MACBYTES,
                     Qt::Uninitialized);
    if (crypto_secretbox_open_easy(
            reinterpret_cast<unsigned char*>(plain.data()), in + crypto_secretbox_NONCEBYTES,
            size_t(sealed.size()) - crypto_secretbox_NONCEBYTES, in,
            reinterpret_cast<const unsigned char*>(k.value().constData())) != 0)
        return std::nullopt;
    // The tag shows only that the bytes were sealed under this key; this prefix ties them to the
    // requested name.
    if (!plain.startsWith(plainText(n, {}))) return std::nullopt;
    // The extra 1 skips the zero byte: for the name "smtp" five bytes are dropped.
    return plain.mid(n.size() + 1);
}

DbError SecretStore::remove(const QString& name) {
    Entries entries = readEntries(secretsFile());
    // Removing an unknown name counts as success and does not rewrite the file.
    if (entries.erase(name.toUtf8()) == 0) return {};
    return writeEntries(secretsFile(), entries);
}

}  // namespace zelvar::knih
