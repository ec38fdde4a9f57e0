// The file export `export`: writes the selected cursor to a file the user chooses, in the
// format the file's extension names, remembers the folder and the format for the workstation
// (settings file `export` in the data folder: `pm_dir`, `pm_pripona`), refuses a target disk
// without room, reports a failed write, and hands a file named MAIL to the mail dispatcher
// (only when it was written). The file question and the free-space probe are injectable.
#pragma once

#include <QString>
#include <QStringList>
#include <functional>
#include <optional>

#include "knih/export/listcolumns.h"
#include "knih/export/mail.h"
#include "knih/export/writers.h"

namespace zelvar::knih {

inline const QString kTextLowSpace = QStringLiteral("Málo místa na cílovém disku");
inline const QString kTextWriteFailed = QStringLiteral(
    "Zápis do souboru se nezdařil. Zkontrolujte zda není soubor otevřen a cesta je platná.");
inline const QString kTitleWriteFailed = QStringLiteral("Upozornění");
inline const QString kTextPreparing = QStringLiteral("Připravuji seznam položek ...");
inline const QString kSaveFilePrompt = QStringLiteral("Název souboru:");
inline const QString kMailDisplayName = QStringLiteral("ZELVAR účetní systém");

// --- The selected cursor ---
// The cursor `export` writes when it is opened by name: the caller makes it current for the
// lifetime of a ScopedExportSource (the previous one comes back afterwards).
const ExportSource* currentExportSource();
class ScopedExportSource {
public:
    explicit ScopedExportSource(const ExportSource& source);
    ~ScopedExportSource();
    ScopedExportSource(const ScopedExportSource&) = delete;
    ScopedExportSource& operator=(const ScopedExportSource&) = delete;

private:
    ExportSource source_;
    const ExportSource* previous_;
};

// --- Settings ---
struct ExportSettings {
    QString pm_dir = QStringLiteral("\\");  // the root folder
    QString pm_pripona = QStringLiteral("xlsx");
};
QString exportSettingsFile();  // Data/export.<workstation>
ExportSettings readExportSettings();
// Throws SettingsWriteError.
void writeExportSettings(const ExportSettings& settings);

// --- The file question ---
// The export name: the given one, else the cursor's name, keeping only blanks, points,
// underscores, hyphens, digits and letters (Czech ones too). "Seznam faktur (SQL filtr)"
// gives "Seznam faktur SQL filtr".
QString exportFileName(const QString& given, const QString& cursorName);
// The file types offered, the remembered one first.
QStringList exportFileTypes(const QString& remembered);
// The folder the question opens in: the remembered one when it exists, else the root folder.
QString exportStartFolder(const QString& pm_dir);

struct SaveFileQuestion {
    QString prompt = kSaveFilePrompt;
    QString folder;
    QString fileName;   // without extension
    QStringList types;  // extensions, the one to preselect first
};
// The chosen file's full path; nullopt when cancelled.
using AskSaveFile = std::function<std::optional<QString>(const SaveFileQuestion&)>;
// Free bytes on the disk holding `folder`; nullopt when it cannot be told.
using FreeSpaceProbe = std::function<std::optional<qint64>(const QString& folder)>;
// The probe of the local file systems.
std::optional<qint64> freeSpaceOf(const QString& folder);
// A network path (\\server\share, //server/share) skips the free-space test.
bool isNetworkPath(const QString& path);

struct ExportServices {
    AskSaveFile askFile;
    FreeSpaceProbe freeSpace = freeSpaceOf;
    MailDispatcher* mail = nullptr;  // null: mailDispatcher()
};

enum class ExportOutcome { NoSource, Cancelled, LowSpace, UnknownType, Written, WriteFailed };

struct ExportResult {
    ExportOutcome outcome = ExportOutcome::NoSource;
    QString path;
    bool mailed = false;
    QString detail;  // the writer's reason of a failed write, for the log
};

// `export`(export name) over `source`.
ExportResult exportFile(const ExportSource* source, const QString& name,
                        const ExportServices& services);

// Writes the source in `format` (the xlsx notice shown meanwhile); empty on success.
QString writeExport(const ExportSource& source, ExportFormat format, const QString& path,
                    const QString& exportName);

}  // namespace zelvar::knih
