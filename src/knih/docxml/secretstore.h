// Secrets of this installation (the access keys of the web export), kept enciphered: each
// secret is sealed with libsodium's crypto_secretbox under a key of this installation and
// stored with its name in the file `secrets.dat` of the per-user folder. The key is the file
// `secret.key` beside it (32 random bytes, readable by the user alone), created on first use;
// without it the secrets cannot be read, so it never leaves that folder. A secret is never
// written in clear and never logged.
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

    const QString& folder() const { return folder_; }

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
