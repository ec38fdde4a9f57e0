// Secrets the program must keep (SMTP and SMS passwords, API tokens and keys, the access keys
// of the web export): sealed with authenticated encryption (libsodium secretbox) under a key of
// this installation and user. The key is the file `secret.key` of the per-user folder (32
// random bytes, readable by the user alone), created on first use; it never lives in the shared
// data folder, so the data folder alone decrypts nothing. A secret is never written in clear.
//
// Two forms over the one key:
//   - sealed text, printable, for a settings file or a text column:
//       QString stored = SecretStore::instance().seal(password);         // "zs1:..."
//       std::optional<QString> plain = SecretStore::instance().open(stored);
//       if (!plain) ...                     // changed, foreign key or not sealed: ask again
//   - named secrets in the file `secrets.dat` beside the key: put / get / remove.
#pragma once

#include <QByteArray>
#include <QString>
#include <optional>

#include "knih/data/error.h"

namespace zelvar::knih {

class SecretStore {
public:
    // The store in `folder`; by default the per-user folder of the process
    // (appState().g_localappdatapath, else the environment's local application data).
    explicit SecretStore(QString folder = defaultFolder());
    static QString defaultFolder();

    // The store of the per-user folder, taken afresh at each call (tests install fakes).
    static SecretStore& instance();

    const QString& folder() const { return folder_; }

    // "zs1:" + base64(nonce | ciphertext); a new random nonce each time, so two seals of one
    // text differ. The empty text seals to the empty text. Empty when no key can be made.
    QString seal(const QString& plain) const;
    // The plain text, or nullopt when `sealed` is not sealed text, was changed, or was sealed
    // under another key. The empty text opens to the empty text.
    std::optional<QString> open(const QString& sealed) const;
    // True when the text has the sealed form (not whether it opens).
    static bool isSealed(const QString& text);

    // Seals `secret` under `name` (replacing an earlier one), creating the key on first use.
    DbError put(const QString& name, const QByteArray& secret);
    // The secret of that name; nullopt when there is none or it cannot be opened with this
    // installation's key (a copied or damaged file).
    std::optional<QByteArray> get(const QString& name) const;
    DbError remove(const QString& name);

private:
    Result<QByteArray> key(bool create) const;
    QString keyFile() const;
    QString secretsFile() const;

    QString folder_;
};

}  // namespace zelvar::knih
