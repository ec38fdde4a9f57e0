/*
 * Makes the decisions of the print dialogs as plain functions over strings, lists and the
 * application state. A folder argument is first normalized, then resolved to a directory or mapped
 * to the document table whose flag zapisreport reads and sets. The printer list, the print sink
 * and the output handler live in function-local statics that their setters replace. The current
 * report table is a borrowed pointer switched by ScopedReportTable, and renderCurrent reads it
 * when called. Settings are kept in ini files, one set in the data folder and one in each report
 * folder.
 */
#include "knih/print/tisklogic.h"

#include <QDir>
#include <QFileInfo>
#include <QSettings>

#include "knih/core/appstate.h"
#include "knih/core/services.h"
#include "knih/data/cursor.h"

namespace zelvar::knih::print {

namespace {

// Canonical decomposition splits "ř" into "r" and a combining caron; dropping the nonspacing marks
// leaves "r". A letter that has no decomposition stays as it is.
QString withoutDiacritics(const QString& text) {
    const QString d = text.normalized(QString::NormalizationForm_D);
    QString out;
    out.reserve(d.size());
    for (const QChar c : d)
        if (c.category() != QChar::Mark_NonSpacing) out.append(c);
    return out;
}

std::shared_ptr<PrinterList>& installedPrinters() {
    static std::shared_ptr<PrinterList> list;
    return list;
}

class EmptyPrinterList : public PrinterList {
public:
    QList<PrinterInfo> printers() const override { return {}; }
    QString defaultPrinter() const override { return {}; }
};

std::shared_ptr<PrintSink>& installedSink() {
    static std::shared_ptr<PrintSink> sink;
    return sink;
}

// Not owned: the pointer is valid only while the ReportTable registered by ScopedReportTable
// lives.
ReportTable*& current() {
    static ReportTable* table = nullptr;
    return table;
}

// Appended directly to "tisk" and "sestava", so stations with different values keep separate
// files; an empty value gives the bare names.
QString settingsSuffix() { return appState().zelvar.p_memstanice; }

}  // namespace

TiskArgs normalizeArgs(const QStringList& args) {
    auto at = [&](int i) { return i < args.size() ? args.at(i) : QString(); };
    TiskArgs a;
    a.p_sestava = at(0).trimmed();
    a.p_cesta = normalizeFolder(at(1));
    // Upper-cased because TiskArgs::labels() compares the mode exactly with "STITKY".
    a.p_mode = at(2).trimmed().toUpper();
    a.p_ico = at(3).trimmed();
    a.p_doklad = at(4).trimmed();
    a.p_cestapriloha = at(5).trimmed();
    return a;
}

// " Fakturace/Faktury " becomes "sestavy\fakturace\faktury\". Normalizing a result again changes
// nothing, so resolveFolder and documentTable can take either a raw or a normalized folder.
QString normalizeFolder(const QString& p_cesta) {
    QString f = p_cesta.trimmed();
    f.replace(QLatin1Char('/'), QLatin1Char('\\'));
    f = f.toLower();
    // Must come before the prefix test: a bare "sestavy" then becomes "sestavy\" and is not
    // prefixed a second time.
    if (!f.endsWith(QLatin1Char('\\'))) f.append(QLatin1Char('\\'));
    if (!f.startsWith(QLatin1String("sestavy\\"))) f.prepend(QStringLiteral("sestavy\\"));
    return f;
}

std::optional<QString> resolveFolder(const QString& p_cesta) {
    // An empty argument normalizes to "sestavy" with two backslashes; skipping empty parts makes
    // it the root of the report tree.
    const QStringList parts = normalizeFolder(p_cesta).split(QLatin1Char('\\'), Qt::SkipEmptyParts);
    QDir dir(appState().programDir);
    for (const QString& part : parts) {
        // Only plain folder names below the report tree.
        if (part == QLatin1String(".") || part == QLatin1String("..") ||
            part.contains(QLatin1Char(':')))
            return std::nullopt;
        QString found;
        // The parts were lower-cased, so on a case-sensitive file system the real name has to be
        // looked up in the listing. An exact match ends the search; among names differing only in
        // case, the last one listed is used.
        for (const QString& entry : dir.entryList(QDir::Dirs | QDir::NoDotAndDotDot))
            if (entry.compare(part, Qt::CaseInsensitive) == 0) {
                found = entry;
                if (entry == part) break;
            }
        if (found.isEmpty()) return std::nullopt;
        if (!dir.cd(found)) return std::nullopt;
    }
    return dir.absolutePath();
}

QString layoutDisplayName(const QString& name) {
    if (name.isEmpty()) return name;
    return name.left(1).toUpper() + name.mid(1).toLower();
}

QList<LayoutEntry> layoutList(const QString& folder, report::LayoutKind kind) {
    QList<LayoutEntry> out;
    for (const report::LayoutFile& f : report::layoutFiles(folder, kind))
        out.append({layoutDisplayName(f.name), f.name, f.path});
    return out;
}

int chooseLayout(const QList<LayoutEntry>& list, const QString& remembered) {
    if (list.isEmpty()) return -1;
    for (int i = 0; i < list.size(); ++i)
        if (list.at(i).name.compare(remembered.trimmed(), Qt::CaseInsensitive) == 0) return i;
    return 0;
}

void setPrinterList(std::shared_ptr<PrinterList> list) { installedPrinters() = std::move(list); }

// The empty list stands in until one is installed, so callers need no null test. Do not keep the
// reference across a setPrinterList call, which may destroy the object behind it.
PrinterList& printerList() {
    static EmptyPrinterList empty;
    return installedPrinters() ? *installedPrinters() : empty;
}

QString printerKey(const QString& name) { return withoutDiacritics(name.trimmed().toUpper()); }

int choosePrinter(const QStringList& names, const QString& remembered, const QString& systemDefault,
                  int rememberedPosition, bool remote) {
    if (names.isEmpty()) return -1;
    const int exact = names.indexOf(remembered);
    // An empty remembered name means nothing was remembered and must not match a nameless entry.
    if (exact >= 0 && !remembered.isEmpty()) return exact;
    if (remote) {
        const int at = remembered.indexOf(QLatin1String("relace"), 0, Qt::CaseInsensitive);
        if (at >= 0) {
            // For "HP (relace 3)" the word starts at 4, so the stem is the first 2 characters,
            // "HP", without the " (" before the word. When the word starts at 0 to 2, the stem is
            // empty and every name begins with it, so the first printer is taken.
            const QString stem = remembered.left(qMax(0, at - 2));
            for (int i = 0; i < names.size(); ++i)
                if (names.at(i).startsWith(stem, Qt::CaseInsensitive)) return i;
            // A remembered session printer ends the choice here; the system default and the
            // remembered position are not consulted.
            return 0;
        }
    }
    const QString key = printerKey(systemDefault);
    if (!key.isEmpty())
        for (int i = 0; i < names.size(); ++i)
            if (printerKey(names.at(i)) == key) return i;
    // The position counts from 1: with four printers, 3 gives index 2, while 0 or 5 falls through
    // to the first printer.
    if (rememberedPosition >= 1 && rememberedPosition <= names.size())
        return rememberedPosition - 1;
    return 0;
}

bool remoteSession() {
    return environment().sessionName().startsWith(QLatin1String("RDP-TCP"), Qt::CaseInsensitive) &&
           !environment().clientName().trimmed().isEmpty();
}

QStringList filterLocalPrinters(const QStringList& names, const QString& workstation,
                                bool& ticked) {
    if (!ticked) return names;
    QString session = environment().variable(QStringLiteral("SessionID")).trimmed();
    // Without SessionID the number is taken from the temporary folder: a TEMP ending in "\Temp\3\"
    // loses its last separator and yields "3".
    if (session.isEmpty()) {
        QString temp = environment().variable(QStringLiteral("TEMP"));
        temp.replace(QLatin1Char('\\'), QLatin1Char('/'));
        while (temp.endsWith(QLatin1Char('/'))) temp.chop(1);
        session = temp.mid(temp.lastIndexOf(QLatin1Char('/')) + 1);
    }
    const QString station = workstation.trimmed().toLower();
    const QString relace = QStringLiteral("relace ") + session.toLower();
    // Diacritics are removed from this text and from the printer name alike, so a name spelled
    // with or without them matches.
    const QString presmerovano =
        withoutDiacritics(QStringLiteral("přesměrováno relací ") + session.toLower());
    QStringList kept;
    for (const QString& name : names) {
        const QString lower = name.toLower();
        if ((!station.isEmpty() && lower.contains(station)) || lower.contains(relace) ||
            withoutDiacritics(lower).contains(presmerovano))
            kept.append(name);
    }
    if (kept.isEmpty()) {
        ticked = false;
        return names;
    }
    return kept;
}

BatchState batchState(const QString& tiskblok) {
    const QString s = tiskblok.trimmed().toUpper();
    // The mail states are tested by prefix and come first: "CYKLUS_MAIL" also begins with "CYKLUS"
    // and would otherwise be taken for the plain cycle. "START" must match whole, so "STARTX"
    // gives None.
    if (s.startsWith(QLatin1String("START_MAIL"))) return BatchState::StartMail;
    if (s.startsWith(QLatin1String("CYKLUS_MAIL"))) return BatchState::CyklusMail;
    if (s == QLatin1String("START")) return BatchState::Start;
    if (s.startsWith(QLatin1String("CYKLUS"))) return BatchState::Cyklus;
    return BatchState::None;
}

QString nextBatchState(const QString& tiskblok) {
    const QString s = tiskblok.trimmed();
    if (s.compare(QLatin1String("START"), Qt::CaseInsensitive) == 0)
        return QStringLiteral("CYKLUS");
    // Dropping the 6 characters of "START_" keeps whatever follows: "START_MAIL_5" becomes
    // "CYKLUS_MAIL_5".
    if (s.startsWith(QLatin1String("START_MAIL"), Qt::CaseInsensitive))
        return QStringLiteral("CYKLUS_") + s.mid(6);
    return tiskblok;
}

ButtonCaptions buttonCaptions(const QString& tiskblok) {
    switch (batchState(tiskblok)) {
        case BatchState::Start:
            return {QStringLiteral("Přerušit"), QStringLiteral("Náhled dokl."),
                    QStringLiteral("Tisk bloku")};
        case BatchState::StartMail:
            return {QStringLiteral("Přerušit"), QStringLiteral("Náhled dokl."),
                    QStringLiteral("Odeslat maily")};
        // Both cycle states get the ordinary captions too; only the two start states offer the
        // whole block.
        default:
            return {QStringLiteral("Zpět"), QStringLiteral("Náhled"), QStringLiteral("Tisk")};
    }
}

QString documentTable(const QString& p_cesta) {
    QString f = normalizeFolder(p_cesta);
    f.chop(1);
    // The leading backslash ties each text to the beginning of a folder name, and the first match
    // wins. "sestavy\fakturace\faktury tuzemské" gives "fakvyst" through its last part;
    // "sestavy\fakturace" alone matches nothing and gives an empty name.
    if (f.contains(QLatin1String("\\faktury"))) return QStringLiteral("fakvyst");
    if (f.contains(QStringLiteral("\\vystavené objednávky"))) return QStringLiteral("objvyst");
    if (f.contains(QStringLiteral("\\přijaté objednávky")) ||
        f.contains(QStringLiteral("\\nájemní smlouvy")) || f.contains(QLatin1String("\\servis")))
        return QStringLiteral("objprij");
    if (f.contains(QLatin1String("\\sklad"))) return QStringLiteral("skldokla");
    if (f.contains(QLatin1String("\\pokladna"))) return QStringLiteral("pokladna");
    return {};
}

// Mail and print have separate flags, so mailing a document does not make its first print a
// repeat. Cases with nothing to record (no document number, no flags object, no matching table, no
// such document) return true without an audit row.
bool zapisreport(const QString& action, const TiskArgs& args, const PrintRecordContext& context) {
    if (args.p_doklad.isEmpty() || !context.flags) return true;
    const QString table = documentTable(args.p_cesta);
    if (table.isEmpty()) return true;
    const bool mail = action.compare(QLatin1String("MAIL"), Qt::CaseInsensitive) == 0;
    const QString column = mail ? QStringLiteral("akcemail") : QStringLiteral("akcetisk");
    const std::optional<bool> done = context.flags->flag(table, args.p_doklad, column);
    if (!done) return true;
    if (!*done) {
        // The result of setFlag does not hold back the output: the audit still follows and the
        // function returns true.
        if (!context.flags->setFlag(table, args.p_doklad, column)) appState().g_selactivate = true;
    } else if (context.upozorneniOpakovanyReport &&
               batchState(appState().g_tiskblok) == BatchState::None) {
        MessageRequest q{mail ? kTextRepeatMail : kTextRepeatPrint, kTitleRepeat,
                         MessageIcon::Question, Buttons::YesNo, 2};
        if (messages().messageBox(q) != Answer::Yes) return false;
    }
    if (context.audit) context.audit(mail ? QStringLiteral("MAIL") : QStringLiteral("TISK"));
    return true;
}

ReportTable* currentReportTable() { return current(); }

// The previous table is saved before the body replaces it, so scopes can nest; they must end in
// reverse order, and the table must outlive its scope.
ScopedReportTable::ScopedReportTable(ReportTable& table) : previous_(current()) {
    current() = &table;
}
ScopedReportTable::~ScopedReportTable() { current() = previous_; }

// An empty pointer removes the sink, after which printSink() returns null.
void setPrintSink(std::shared_ptr<PrintSink> sink) { installedSink() = std::move(sink); }
PrintSink* printSink() { return installedSink().get(); }

PrintProcess& printProcess() {
    static PrintProcess process;
    return process;
}

report::ReportResult<report::Document> renderCurrent(const QString& layoutPath,
                                                     const report::RenderOptions& options) {
    ReportTable* table = currentReportTable();
    // A window that set no table and one whose table has no cursor get the same error.
    if (!table || !table->cursor) return report::ReportError{kTextNoCursor};
    report::CursorRows rows(*table->cursor);
    return report::renderLayoutFile(layoutPath, rows, table->context, options);
}

WorkstationSettings readWorkstationSettings() {
    QSettings s(QDir(appState().dataDir()).filePath(QStringLiteral("tisk") + settingsSuffix()),
                QSettings::IniFormat);
    WorkstationSettings w;
    w.p_defaultprinter = s.value(QStringLiteral("p_defaultprinter")).toString();
    // A missing key keeps the default already set in the structure, here and for the file ending
    // below.
    w.p_exportdir = s.value(QStringLiteral("p_exportdir"), w.p_exportdir).toString();
    w.p_exportext = s.value(QStringLiteral("p_exportext"), w.p_exportext).toString();
    w.tiskarny = s.value(QStringLiteral("pm_Tiskarny"), 0).toInt();
    w.sestavy = s.value(QStringLiteral("pm_Sestavy"), 0).toInt();
    w.lokalniTiskarny = s.value(QStringLiteral("pm_LokalniTiskarny"), true).toBool();
    w.korekceDiakritiky = s.value(QStringLiteral("pm_KorekceDiakritiky"), false).toBool();
    return w;
}

// Key names and file name must stay the same as in readWorkstationSettings. QSettings writes
// pending values out at the latest when it is destroyed at the end of the function.
void writeWorkstationSettings(const WorkstationSettings& w) {
    QDir().mkpath(appState().dataDir());
    QSettings s(QDir(appState().dataDir()).filePath(QStringLiteral("tisk") + settingsSuffix()),
                QSettings::IniFormat);
    s.setValue(QStringLiteral("p_defaultprinter"), w.p_defaultprinter);
    s.setValue(QStringLiteral("p_exportdir"), w.p_exportdir);
    s.setValue(QStringLiteral("p_exportext"), w.p_exportext);
    s.setValue(QStringLiteral("pm_Tiskarny"), w.tiskarny);
    s.setValue(QStringLiteral("pm_Sestavy"), w.sestavy);
    s.setValue(QStringLiteral("pm_LokalniTiskarny"), w.lokalniTiskarny);
    s.setValue(QStringLiteral("pm_KorekceDiakritiky"), w.korekceDiakritiky);
}

std::optional<FolderSettings> readFolderSettings(const QString& folder) {
    const QString path = QDir(folder).filePath(QStringLiteral("sestava") + settingsSuffix());
    // Tested because QSettings opens a missing file without complaint; nullopt tells the caller
    // that nothing was saved for this folder.
    if (!QFileInfo::exists(path)) return std::nullopt;
    QSettings s(path, QSettings::IniFormat);
    FolderSettings f;
    f.p_sestava = s.value(QStringLiteral("p_sestava")).toString();
    // A stored 0, a negative number or text that is not a number ends as 1 copy. The limits apply
    // on reading only; writeFolderSettings stores the count as given.
    f.p_kopie = qBound(1, s.value(QStringLiteral("p_kopie"), 1).toInt(), 99999);
    return f;
}

void writeFolderSettings(const QString& folder, const FolderSettings& f) {
    QSettings s(QDir(folder).filePath(QStringLiteral("sestava") + settingsSuffix()),
                QSettings::IniFormat);
    s.setValue(QStringLiteral("p_sestava"), f.p_sestava);
    s.setValue(QStringLiteral("p_kopie"), f.p_kopie);
}

namespace {
std::shared_ptr<PrintOutputHandler>& outputHandlerSlot() {
    static std::shared_ptr<PrintOutputHandler> handler;
    return handler;
}
}  // namespace

void setPrintOutputHandler(std::shared_ptr<PrintOutputHandler> handler) {
    outputHandlerSlot() = std::move(handler);
}

PrintOutputHandler* printOutputHandler() { return outputHandlerSlot().get(); }

}  // namespace zelvar::knih::print
