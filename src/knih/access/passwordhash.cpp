/*
 * Makes and checks password hashes with libsodium's Argon2id. The stored text carries its own salt
 * and limits, so `verifyPassword` needs nothing but that text, and hashes made under other limits
 * still verify.
 */
#include "knih/access/passwordhash.h"

#include <sodium.h>

#include <cstring>

namespace zelvar::knih {

namespace {

bool sodiumReady() {
    // Initialised once, on first use; `sodium_init` returns 1 when that was already done, so only
    // a negative result is a failure.
    static const bool ready = sodium_init() >= 0;
    return ready;
}

// Interactive limits: the login verifies the password against every user of the company.
constexpr unsigned long long kOpsLimit = crypto_pwhash_OPSLIMIT_INTERACTIVE;
constexpr size_t kMemLimit = crypto_pwhash_MEMLIMIT_INTERACTIVE;

}  // namespace

std::optional<QString> koduj(const QString& password) {
    if (!sodiumReady()) return std::nullopt;
    const QByteArray bytes = password.toUtf8();
    char out[crypto_pwhash_STRBYTES];
    if (crypto_pwhash_str_alg(out, bytes.constData(), static_cast<unsigned long long>(bytes.size()),
                              kOpsLimit, kMemLimit, crypto_pwhash_ALG_ARGON2ID13) != 0)
        return std::nullopt;
    return QString::fromLatin1(out);
}

bool verifyPassword(const QString& password, const QString& stored) {
    if (!sodiumReady()) return false;
    const QByteArray hash = stored.trimmed().toLatin1();
    // The text and its closing zero must fit in `crypto_pwhash_STRBYTES` (128), so 127 characters
    // is the longest accepted.
    if (hash.isEmpty() || hash.size() >= crypto_pwhash_STRBYTES) return false;
    if (std::strncmp(hash.constData(), crypto_pwhash_argon2id_STRPREFIX,
                     std::strlen(crypto_pwhash_argon2id_STRPREFIX)) != 0)
        return false;
    const QByteArray bytes = password.toUtf8();
    return crypto_pwhash_str_verify(hash.constData(), bytes.constData(),
                                    static_cast<unsigned long long>(bytes.size())) == 0;
}

}  // namespace zelvar::knih
