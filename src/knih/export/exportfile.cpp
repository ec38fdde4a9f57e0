/*
 * Runs a file export from the question to the finished file. exportFile asks for a path, tests the
 * free space, takes the format from the extension, lets writeExport call the matching writer, may
 * mail the result and finally stores folder and extension. The order matters: a cancelled
 * question, a full disk or an unknown extension returns before the settings are stored, while a
 * failed write still stores them. The current source and the mail dispatcher are process-wide
 * variables behind small accessor functions.
 */
#include "knih/export/exportfile.h"

#include <QDir>
#include <QFileInfo>
#include <QStorageInfo>

#include "knih/core/appstate.h"
#include "knih/core/services.h"
#include "knih/core/text.h"
#include "knih/settings/variables.h"
#include "knih/settings/windowsettings.h"

namespace zelvar::knih {

namespace {

// Returns the pointer by reference, so that ScopedExportSource can replace it; it is null while no
// scope is open.
const ExportSource*& current() {
    static const ExportSource* source = nullptr;
    return source;
}

std::shared_ptr<MailDispatcher>& dispatcher() {
    static std::shared_ptr<MailDispatcher> d;
    return d;
}

const QString kSettingsName = QStringLiteral("export");
const QString kDir = QStringLiteral("pm_dir");
const QString kPripona = QStringLiteral("pm_pripona");

const QStringList& allTypes() {
    static const QStringList types{QStringLiteral("xlsx"), QStringLiteral("htm"),
                                   QStringLiteral("dbf"),  QStringLiteral("txt"),
                                   QStringLiteral("xml"),  QStringLiteral("csv")};
    return types;
}

// A missing variable and an array both give an empty text, which readExportSettings takes as "keep
// the default".
QString storedText(const VariableSet& vars, const QString& name) {
    const Variable* v = vars.find(name);
    if (!v || isArray(*v)) return {};
    return textOf(std::get<Value>(*v));
}

}  // namespace

void setMailDispatcher(std::shared_ptr<MailDispatcher> d) { dispatcher() = std::move(d); }
// A borrowed pointer: ownership stays with the shared pointer given to setMailDispatcher, so it
// should not be kept across another call of that function.
MailDispatcher* mailDispatcher() { return dispatcher().get(); }

const ExportSource* currentExportSource() { return current(); }

// The previous source is read in the initialiser list, before the body overwrites it. The pointer
// goes to the member copy and not to the argument, so the argument may be a temporary.
ScopedExportSource::ScopedExportSource(const ExportSource& source)
    : source_(source), previous_(current()) {
    current() = &source_;
}

// Puts back what was current at construction, so nested scopes have to end in reverse order, as
// local variables do.
ScopedExportSource::~ScopedExportSource() { current() = previous_; }

QString exportSettingsFile() {
    return WindowSettings(kSettingsName, nullptr, nullptr)
        .memstanice(kSettingsName, {}, QStringLiteral("Data"));
}

ExportSettings readExportSettings() {
    VariableSet vars;
    vars.read(exportSettingsFile());
    ExportSettings s;
    if (const QString dir = storedText(vars, kDir); !dir.isEmpty()) s.pm_dir = dir;
    if (const QString ext = storedText(vars, kPripona); !ext.isEmpty()) s.pm_pripona = ext;
    return s;
}

void writeExportSettings(const ExportSettings& settings) {
    VariableSet vars;
    vars.set(kDir, Value(settings.pm_dir));
    vars.set(kPripona, Value(settings.pm_pripona));
    vars.write(exportSettingsFile());
}

QString exportFileName(const QString& given, const QString& cursorName) {
    return validfilename(given.isEmpty() ? cursorName : given);
}

QStringList exportFileTypes(const QString& remembered) {
    QStringList types = allTypes();
    const qsizetype at = types.indexOf(remembered.toLower());
    // An unknown extension gives -1 and the first entry gives 0; both leave the list as it is.
    // "dbf" moves from place 2 to the front and the others keep their order.
    if (at > 0) types.move(at, 0);
    return types;
}

QString exportStartFolder(const QString& pm_dir) {
    if (pm_dir.isEmpty() || pm_dir == QLatin1String("\\") || pm_dir == QLatin1String("/"))
        return QDir::rootPath();
    return QFileInfo(pm_dir).isDir() ? pm_dir : QDir::rootPath();
}

std::optional<qint64> freeSpaceOf(const QString& folder) {
    const QStorageInfo info(folder);
    if (!info.isValid() || !info.isReady()) return std::nullopt;
    return info.bytesAvailable();
}

bool isNetworkPath(const QString& path) {
    return path.startsWith(QLatin1String("\\\\")) || path.startsWith(QLatin1String("//"));
}

QString writeExport(const ExportSource& source, ExportFormat format, const QString& path,
                    const QString& exportName) {
    const ListingTitle title{appState().g_firnazev, exportName};
    switch (format) {
        case ExportFormat::Xlsx: {
            messages().notice(kTextPreparing, NoticeWait::NoWait);
            const QString r = writeXlsx(source, path, exportName);
            // Cleared before the result is looked at, so the notice also goes away after a failed
            // write.
            messages().clearNotice();
            return r;
        }
        case ExportFormat::Htm:
            return writeHtm(source, path, title);
        case ExportFormat::Dbf:
            return writeDbf(source, path);
        case ExportFormat::Txt:
            return writeTxt(source, path, title);
        case ExportFormat::Xml:
            return writeXml(source, path);
        case ExportFormat::Csv:
            return writeCsv(source, path);
    }
    return QStringLiteral("unknown format");
}

ExportResult exportFile(const ExportSource* source, const QString& name,
                        const ExportServices& services) {
    ExportResult result;
    // The outcome is still NoSource here, its default value.
    if (!source || !source->cursor) return result;
    const QString exportName = exportFileName(name, source->cursor->alias());
    ExportSettings settings = readExportSettings();

    SaveFileQuestion question;
    question.folder = exportStartFolder(settings.pm_dir);
    question.fileName = exportName;
    question.types = exportFileTypes(settings.pm_pripona);
    const std::optional<QString> chosen =
        services.askFile ? services.askFile(question) : std::nullopt;
    // A missing askFile callback and a blank path count as cancelled too.
    if (!chosen || chosen->trimmed().isEmpty()) {
        result.outcome = ExportOutcome::Cancelled;
        return result;
    }
    const QString path = *chosen;
    const QFileInfo file(path);
    result.path = path;
    // Changed in memory only; the values reach the settings file at the end of the function.
    settings.pm_dir = QDir::toNativeSeparators(file.absolutePath());
    settings.pm_pripona = file.suffix().toLower();

    if (!isNetworkPath(path) && services.freeSpace) {
        const std::optional<qint64> free = services.freeSpace(file.absolutePath());
        // When the free space cannot be told, the export goes on. The size compared is that of a
        // dbf table of the same rows, whatever format was chosen.
        if (free && *free < estimatedSize(*source->cursor)) {
            messages().messageBox(
                {kTextLowSpace, kTitleWarning, MessageIcon::Exclamation, Buttons::Ok});
            result.outcome = ExportOutcome::LowSpace;
            return result;
        }
    }
    const std::optional<ExportFormat> format = exportFormat(settings.pm_pripona);
    if (!format) {
        result.outcome = ExportOutcome::UnknownType;
        return result;
    }

    result.detail = writeExport(*source, *format, path, exportName);
    if (!result.detail.isEmpty()) {
        // A failed export is reported and never mailed.
        result.outcome = ExportOutcome::WriteFailed;
        messages().warning(kTextWriteFailed, kTitleWriteFailed);
    } else {
        result.outcome = ExportOutcome::Written;
        // A dispatcher passed in the services takes precedence over the registered one; with
        // neither, the file is written and not mailed.
        MailDispatcher* mail = services.mail ? services.mail : mailDispatcher();
        // The whole name before the last dot has to match: "Mail.xlsx" is mailed, "mail.1.xlsx" is
        // not.
        if (mail &&
            file.completeBaseName().compare(QLatin1String("MAIL"), Qt::CaseInsensitive) == 0) {
            MailMessage m;
            m.show = true;
            m.subject = appState().g_firnazev;
            m.attachments << MailAttachment{path, kMailDisplayName + u'.' + file.suffix()};
            mail->sendmail(m);
            // Tells that the message was handed over; the result of sendmail is not looked at.
            result.mailed = true;
        }
    }
    try {
        writeExportSettings(settings);
    } catch (const SettingsWriteError& e) {
        // The export itself is done; the folder is only not remembered.
        qWarning("zelvar: export settings not stored: %s", e.what());
    }
    return result;
}

}  // namespace zelvar::knih
