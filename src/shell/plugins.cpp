/*
 * Decides which exm_* files of a folder may be listed and started. signedManifest turns a manifest
 * with a valid signature into a map of names and hashes, and matches compares one file on disk
 * with that map. Listing and starting both go through these two helpers, and nothing is cached
 * between calls, so each decision reflects the files as they are at that moment. Every failure on
 * the way, from an unreadable file to a wrong signature, ends as "not approved".
 */
#include "shell/plugins.h"

#include <sodium.h>

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMap>

#include "knih/core/services.h"

namespace zelvar::shell {

namespace {

// An unopenable file, one over the limit and an empty one all give an empty array; a negative
// limit means no limit.
QByteArray readFile(const QString& path, qint64 limit = -1) {
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly)) return {};
    if (limit >= 0 && f.size() > limit) return {};
    return f.readAll();
}

// File name (lower case) -> SHA-256 hex, from a manifest whose signature holds; empty otherwise.
QMap<QString, QByteArray> signedManifest(const QString& folder, const QByteArray& publicKey) {
    QMap<QString, QByteArray> out;
    // The verify call reads a fixed number of key bytes, so the length is checked first.
    // sodium_init returns 1 when the library is already initialised, hence the test for below
    // zero.
    if (publicKey.size() != crypto_sign_PUBLICKEYBYTES || sodium_init() < 0) return out;
    const QDir dir(folder);
    const QByteArray manifest = readFile(dir.filePath(kPluginManifest), 1 << 20);
    const QByteArray signature = readFile(dir.filePath(kPluginSignature), 1024);
    if (manifest.isEmpty() || signature.size() != crypto_sign_BYTES) return out;
    // The signature covers the raw bytes of the manifest, so it is checked before any line is
    // split or trimmed; even a changed line ending makes it fail.
    if (crypto_sign_verify_detached(
            reinterpret_cast<const unsigned char*>(signature.constData()),
            reinterpret_cast<const unsigned char*>(manifest.constData()),
            static_cast<unsigned long long>(manifest.size()),
            reinterpret_cast<const unsigned char*>(publicKey.constData())) != 0)
        return out;
    for (const QByteArray& raw : manifest.split('\n')) {
        const QByteArray line = raw.trimmed();
        const qsizetype blank = line.indexOf(' ');
        // A SHA-256 in hex has 64 characters, so the first blank must stand at index 64; blank and
        // malformed lines are skipped.
        if (blank != 64) continue;
        const QString name = QString::fromUtf8(line.mid(blank + 1)).trimmed();
        // Only plain names of the folder itself.
        if (name.isEmpty() || name.contains(u'/') || name.contains(u'\\')) continue;
        // Both parts are lowered because matches looks names up in lower case and compares with
        // toHex, which gives lower-case digits. When a name occurs twice, the later line wins.
        out.insert(name.toLower(), line.left(64).toLower());
    }
    return out;
}

bool matches(const QString& folder, const QString& name, const QMap<QString, QByteArray>& list) {
    const auto it = list.constFind(name.toLower());
    if (it == list.constEnd()) return false;
    QFile f(QDir(folder).filePath(name));
    if (!f.open(QIODevice::ReadOnly)) return false;
    QCryptographicHash hash(QCryptographicHash::Sha256);
    if (!hash.addData(&f)) return false;
    return hash.result().toHex() == *it;
}

}  // namespace

QByteArray distributorPublicKey() {
    return QByteArray::fromHex("422a39e23c7508d8d40edfd9d6bc978e2c7ba9ed3f9093095d3c6a3a41f46784");
}

QStringList pluginFiles(const QString& folder) {
    QStringList out;
    const QDir dir(folder);
    if (!dir.exists()) return out;
    for (const QString& name : dir.entryList(QDir::Files | QDir::NoDotAndDotDot, QDir::Unsorted))
        if (name.startsWith(QLatin1String("exm_"), Qt::CaseInsensitive)) out << name;
    return out;
}

QString pluginCaption(const QString& fileName) {
    // Only the last extension is cut. A base name under five characters has nothing after the
    // four-character prefix and is returned unchanged.
    QString base = QFileInfo(fileName).completeBaseName();
    if (base.size() < 5) return base;
    return base.mid(4, 1).toUpper() + base.mid(5).toLower();
}

PluginList approvedPlugins(const QString& folder, const QByteArray& publicKey) {
    PluginList out;
    const QStringList files = pluginFiles(folder);
    if (files.isEmpty()) return out;
    // The manifest is read and verified once for the whole folder, and not at all when there are
    // no candidates.
    const QMap<QString, QByteArray> list = signedManifest(folder, publicKey);
    for (const QString& f : files) (matches(folder, f, list) ? out.approved : out.ignored) << f;
    return out;
}

bool pluginApproved(const QString& folder, const QString& fileName, const QByteArray& publicKey) {
    return matches(folder, fileName, signedManifest(folder, publicKey));
}

QStringList pluginsForPopup(const QString& folder, const QByteArray& publicKey, bool& reported) {
    const PluginList list = approvedPlugins(folder, publicKey);
    if (!list.ignored.isEmpty() && !reported) {
        reported = true;
        knih::messages().warning(kTextUnsignedPlugins + list.ignored.join(QStringLiteral("\n")));
    }
    for (const QString& f : list.approved)
        if (f.contains(QLatin1String("trexima"), Qt::CaseInsensitive)) {
            knih::messages().messageBox(
                {kTextTrexima, kTitleTrexima, knih::MessageIcon::Exclamation});
            // One message is enough, however many approved names match.
            break;
        }
    return list.approved;
}

bool runPlugin(const QString& programDir, const QString& fileName, const QByteArray& publicKey) {
    const QString folder = QDir(programDir).filePath(kPluginFolder);
    // The manifest is read and the file hashed again here, so a file changed since the popup was
    // filled is refused.
    if (!pluginApproved(folder, fileName, publicKey)) return false;
    knih::shell().startProcess(QDir(folder).filePath(fileName), {}, programDir);
    return true;
}

}  // namespace zelvar::shell
