// The rules of the print dialog `tisk` and of the simple print dialogs `sstisk`/`sslabel` without
// a display: the arguments as the dialog keeps them, the report folder and its layouts, the
// printer list and the choice of the printer (through the injectable `PrinterList`), the
// remote-desktop local-printer filter, the batch states of `g_tiskblok`, the print record of a
// document (`zapisreport`) and the output itself (rendering over the current work table and
// printing through the injectable `PrintSink`). The windows live in print/ui.
#pragma once

#include <QList>
#include <QString>
#include <QStringList>
#include <functional>
#include <memory>
#include <optional>

#include "knih/data/error.h"
#include "knih/report/report.h"

class QObject;

namespace zelvar::knih {
class Cursor;
class DataSet;
}

namespace zelvar::knih::print {

// Messages of the dialogs.
inline const QString kTextNoCursor = QStringLiteral("Není definován kurzor pro výstupní sestavu");
inline const QString kTextNoPrinter = QStringLiteral("Nemáte nainstalovanou tiskárnu ve windows");
inline const QString kTextNoLayout = QStringLiteral("Sestava nenalezena");
inline const QString kTextRepeatPrint = QStringLiteral("Provést opakovaný tisk dokladu?");
inline const QString kTextRepeatMail = QStringLiteral("Provést opakované odeslání dokladu mailem?");
inline const QString kTitleRepeat = QStringLiteral("Upozornění");
inline const QString kTextLayoutBroken = QStringLiteral(
    "Zvolený formát tiskové sestavy je poškozen.\nPokuste se zvolit z nabídky jiný formát "
    "tiskové sestavy.");
inline const QString kModeStitky = QStringLiteral("STITKY");

// --- Arguments ---
struct TiskArgs {
    QString p_sestava;
    QString p_cesta;  // "sestavy\fakturace\faktury tuzemské\"
    QString p_mode;   // "" or "STITKY"
    QString p_ico;
    QString p_doklad;
    QString p_cestapriloha;
    bool labels() const { return p_mode == kModeStitky; }
};
// Missing arguments count as empty; the folder takes "/" as a separator, is lower-cased, ends
// with a backslash and begins with "sestavy\"; the mode is upper-cased.
TiskArgs normalizeArgs(const QStringList& args);
QString normalizeFolder(const QString& p_cesta);
// The folder on disk below the program folder, each part matched in any letter case; nullopt
// for a folder outside the report tree ("..", an absolute path) or one that does not exist.
std::optional<QString> resolveFolder(const QString& p_cesta);

// --- Layouts ---
struct LayoutEntry {
    QString display;  // "Faktura s razítkem"
    QString name;     // file name without its ending
    QString path;
};
// First character upper case, the rest lower case.
QString layoutDisplayName(const QString& name);
// The layouts of the kind in `folder`, sorted by file name.
QList<LayoutEntry> layoutList(const QString& folder, report::LayoutKind kind);
// The entry of the remembered layout (case ignored), else 0; -1 for an empty list.
int chooseLayout(const QList<LayoutEntry>& list, const QString& remembered);

// --- Printers ---
struct PrinterInfo {
    QString name;
    QString port;
};
class PrinterList {
public:
    virtual ~PrinterList() = default;
    virtual QList<PrinterInfo> printers() const = 0;  // in the system's order
    virtual QString defaultPrinter() const = 0;
};
// The installed list (the program installs the system's one; the default is empty).
void setPrinterList(std::shared_ptr<PrinterList> list);
PrinterList& printerList();

// Trimmed, upper-cased, without diacritics.
QString printerKey(const QString& name);
// The printer to choose (index into `names`, -1 for an empty list): `remembered` exactly, then
// the system default compared by printerKey, then the remembered 1-based position when the list
// has it, else the first. In a remote-desktop connection a remembered name carrying "relace"
// (an older connection) picks the first printer beginning with the text up to two characters
// before "relace", else the first.
int choosePrinter(const QStringList& names, const QString& remembered, const QString& systemDefault,
                  int rememberedPosition, bool remote);
// A remote-desktop connection: SESSIONNAME begins "RDP-TCP" and CLIENTNAME is not empty.
bool remoteSession();
// Keeps the printers of this connection: the name (lower case) contains the workstation name,
// "relace <n>" or "přesměrováno relací <n>" (diacritics ignored), n being SessionID or the last
// folder of TEMP. When none would stay, `ticked` becomes false and the whole list is returned.
QStringList filterLocalPrinters(const QStringList& names, const QString& workstation, bool& ticked);

// --- Batch states of g_tiskblok ---
enum class BatchState { None, Start, StartMail, Cyklus, CyklusMail };
BatchState batchState(const QString& tiskblok);
// "START" -> "CYKLUS", "START_MAIL..." -> "CYKLUS_MAIL..."; others unchanged.
QString nextBatchState(const QString& tiskblok);
struct ButtonCaptions {
    QString zpet, nahled, tisk;
};
ButtonCaptions buttonCaptions(const QString& tiskblok);

// --- Print record ---
// Logical flags of the document tables, looked up and set by document number.
class DocumentFlags {
public:
    virtual ~DocumentFlags() = default;
    // The flag of the document; nullopt when there is no such document.
    virtual std::optional<bool> flag(const QString& table, const QString& doklad,
                                     const QString& column) = 0;
    // Sets the flag on the one document with a single-column update.
    virtual DbError setFlag(const QString& table, const QString& doklad, const QString& column) = 0;
};
// The document table of a report folder ("fakvyst", "objvyst", "objprij", "skldokla",
// "pokladna"); empty for any other folder.
QString documentTable(const QString& p_cesta);

struct PrintRecordContext {
    DocumentFlags* flags = nullptr;
    // Writes the audit row of the action ("TISK" or "MAIL") for the document.
    std::function<void(const QString& action)> audit;
    bool upozorneniOpakovanyReport = false;
};
// `zapisreport`: true unless the user declined a repeated print or mail.
bool zapisreport(const QString& action, const TiskArgs& args, const PrintRecordContext& context);

// --- The work table and the output ---
// The work table a window makes current before it opens a print dialog, with the values its
// layouts read.
struct ReportTable {
    Cursor* cursor = nullptr;
    report::ReportContext context;
    // The print record: the document flags (default: the calling window's tables) and the
    // audit row (default: the dialog's `zapisakce`).
    DocumentFlags* flags = nullptr;
    std::function<void(const QString& action)> audit;
};
ReportTable* currentReportTable();
// Makes `table` current for its lifetime and puts the previous one back.
class ScopedReportTable {
public:
    explicit ScopedReportTable(ReportTable& table);
    ~ScopedReportTable();
    ScopedReportTable(const ScopedReportTable&) = delete;
    ScopedReportTable& operator=(const ScopedReportTable&) = delete;

private:
    ReportTable* previous_;
};

// Where printing goes: the program prints on a system printer, tests into a fake.
class PrintSink {
public:
    virtual ~PrintSink() = default;
    virtual report::ReportError print(const report::Document& document, const QString& printer,
                                      const report::PageRange& range, int copies) = 0;
};
void setPrintSink(std::shared_ptr<PrintSink> sink);
PrintSink* printSink();  // null until installed

// Values of the whole process: the copies every print uses and the printer chosen last in
// `tisk` during this run (the simple dialogs print on it, else on the system default).
struct PrintProcess {
    int kopie = 1;
    QString printer;
};
PrintProcess& printProcess();

// Renders the layout file over the current table (labels with copies and start position).
report::ReportResult<report::Document> renderCurrent(const QString& layoutPath,
                                                     const report::RenderOptions& options = {});

// What the dialog remembers between openings, on this workstation.
struct WorkstationSettings {
    QString p_defaultprinter;
    QString p_exportdir = QStringLiteral("\\");
    QString p_exportext = QStringLiteral("html");
    int tiskarny = 0;  // CobTiskarny position, 1-based; 0 none
    int sestavy = 0;   // CobSestavy position
    bool lokalniTiskarny = true;
    bool korekceDiakritiky = false;
};
WorkstationSettings readWorkstationSettings();
void writeWorkstationSettings(const WorkstationSettings& settings);
struct FolderSettings {
    QString p_sestava;
    int p_kopie = 1;
};
// The file `sestava` of the workstation in the report folder.
std::optional<FolderSettings> readFolderSettings(const QString& folder);
void writeFolderSettings(const QString& folder, const FolderSettings& settings);

// --- Outputs that are not paper ---
// What the export, the e-mail and the archive copies of the dialog need: the dialog's arguments
// with the chosen layout, its page range and the calling window's open tables.
struct OutputRequest {
    TiskArgs args;  // p_sestava: the chosen layout's name
    QString layoutPath;
    report::PageRange range;  // empty: the whole report
    QString tiskblok;         // g_tiskblok when the output was asked for
    DataSet* caller = nullptr;
    QObject* window = nullptr;  // the dialog, parent of any window the output opens
    // The print record `zapisreport` of the dialog ("MAIL" for an e-mail).
    std::function<bool(const QString& action)> printRecord;
};
// The print output library installs the handler; without one the dialog offers no "Ostatní".
class PrintOutputHandler {
public:
    virtual ~PrintOutputHandler() = default;
    // "Export sestavy do souboru": the file dialog, then the export. False when the dialog
    // must stay open (the file dialog cancelled, a format that cannot be written).
    virtual bool exportReport(const OutputRequest& request) = 0;
    // "Odeslání sestavy e-mailem": format "pdf" or "html"; in a batch without showing the mail.
    virtual void mail(const OutputRequest& request, const QString& format) = 0;
    // The archive copies after a document layout was printed.
    virtual void archiveCopies(const OutputRequest& request) = 0;
    // "Nastavení" is offered when the calling window has `TextyTisk` open; it opens TiskParametry.
    virtual bool offersSettings(const OutputRequest& request) = 0;
    virtual void settings(const OutputRequest& request) = 0;
};
void setPrintOutputHandler(std::shared_ptr<PrintOutputHandler> handler);
PrintOutputHandler* printOutputHandler();  // null until installed

}  // namespace zelvar::knih::print
