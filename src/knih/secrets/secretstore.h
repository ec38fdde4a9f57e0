// Secrets the program must keep (SMTP and SMS passwords, API tokens and keys, web-export keys):
// sealed with authenticated encryption (libsodium secretbox) under a key of this installation
// and user, kept in the per-user folder and never in the shared data folder, so the data folder
// alone decrypts nothing. Sealed text is printable and fits any text column or settings file.
//
//   QString stored = SecretStore::instance().seal(password);     // "zs1:..." into the settings
//   std::optional<QString> plain = SecretStore::instance().open(stored);
//   if (!plain) ...                        // changed, foreign key or not sealed: ask again
#pragma once

#include <QString>
#include <optional>

namespace zelvar::knih {

class SecretStore {
public:
    // Over the key in `keyFile`, created (owner-only) with a fresh random key on first use.
    explicit SecretStore(QString keyFile);

    // The store of this user: key in <Environment::localAppData()>/zelvar/secret.key, the
    // folder taken from the installed environment service at each call (tests install fakes).
    static SecretStore& instance();

    // "zs1:" + base64(nonce | ciphertext); a new random nonce each time, so two seals of one
    // text differ. The empty text seals to the empty text. Empty on a key that cannot be made.
    QString seal(const QString& plain) const;

    // The plain text, or nullopt when `sealed` is not sealed text, was changed, or was sealed
    // under another key. The empty text opens to the empty text.
    std::optional<QString> open(const QString& sealed) const;

    // True when the text has the sealed form (not whether it opens).
    static bool isSealed(const QString& text);

    QString keyFile() const { return keyFile_; }

private:
    bool loadKey(unsigned char* key) const;

    QString keyFile_;
};

}  // namespace zelvar::knih
