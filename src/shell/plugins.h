// The user's plug-in programs of the menu "Externí úlohy": files named exm_* in the program
// folder's Externi folder. Only the files a signed manifest lists with their SHA-256 are offered
// and run; the manifest Externi/manifest.txt ("<sha256 hex> <file name>" a line) carries the
// distributor's Ed25519 signature in Externi/manifest.sig (64 bytes, detached), checked with the
// public key built into the program. Any other exm_* file is ignored and reported once a run.
#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

namespace zelvar::shell {

inline const QString kPluginFolder = QStringLiteral("Externi");
inline const QString kPluginManifest = QStringLiteral("manifest.txt");
inline const QString kPluginSignature = QStringLiteral("manifest.sig");

// The distributor's public key (Ed25519, 32 bytes) the manifest is checked with.
QByteArray distributorPublicKey();

// The exm_* files of the folder in the order the file system gives them.
QStringList pluginFiles(const QString& folder);
// "exm_trexima2009" -> "Trexima2009": the fifth character in upper case, then the name from the
// sixth on in lower case, without its extension.
QString pluginCaption(const QString& fileName);

inline const QString kTextTrexima = QStringLiteral(
    "Nabízený výpočet TREXIMY není již prostřednictvím externího modulu aktuální, použijte "
    "volbu v modulu Mzdy - Personalistika/Ostatní/TREXIMA.");
inline const QString kTitleTrexima = QStringLiteral("TREXIMA od 2010");
inline const QString kTextUnsignedPlugins = QStringLiteral(
    "Tyto externí úlohy nejsou v podepsaném seznamu distributora, a proto nebudou nabízeny ani "
    "spuštěny:\n");

struct PluginList {
    QStringList approved;  // file names, in the folder's order
    QStringList ignored;   // exm_* files not in a valid signed manifest, or changed since
};

// The approved plug-ins of `folder` under `publicKey`.
PluginList approvedPlugins(const QString& folder, const QByteArray& publicKey);
// True when the file is still the one the valid manifest lists (checked again before a run).
bool pluginApproved(const QString& folder, const QString& fileName, const QByteArray& publicKey);

// The listing of the popup: shows the TREXIMA message when a name holds "trexima", and the
// ignored files once per run (`reported` keeps that); returns the approved files.
QStringList pluginsForPopup(const QString& folder, const QByteArray& publicKey, bool& reported);

// Runs the chosen plug-in in the program folder when it is still approved; false otherwise.
bool runPlugin(const QString& programDir, const QString& fileName, const QByteArray& publicKey);

}  // namespace zelvar::shell
