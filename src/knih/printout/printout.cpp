/*
 * Turns rendered reports into PDF, HTML and MHT files and sends them by e-mail. `exportJob` is the
 * common core: it renders the layout over the current report table and writes one target file.
 * `exportToFile`, `exportToArchive` and `mailReport` choose the name, format and password around
 * it and show its errors. `PrintOutput` joins the print dialog to these functions. The reader,
 * picker, ISDOC writer and mail dispatch are process-wide slots, each with a defined behaviour
 * when empty.
 */
#include "knih/printout/printout.h"

#include <sodium.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QSaveFile>
#include <QTemporaryFile>
#include <exception>
#include <qpdf/Buffer.hh>
#include <qpdf/QPDF.hh>
#include <qpdf/QPDFWriter.hh>

#include "knih/core/appstate.h"
#include "knih/core/services.h"
#include "knih/data/cursor.h"
#include "knih/data/dataset.h"
#include "knih/data/schema.h"
#include "knih/report/output.h"
#include "knih/settings/windowsettings.h"

namespace zelvar::knih::printout {

using print::OutputRequest;

namespace {

// What an empty slot means differs: `parameter` reads the stored settings, the partner number
// stays as given, no ISDOC file is written, and the mail goes through `mail::sendmail`.
ParameterReader& readerSlot() {
    static ParameterReader r;
    return r;
}
PartnerPicker& pickerSlot() {
    static PartnerPicker p;
    return p;
}
IsdocWriter& isdocSlot() {
    static IsdocWriter w;
    return w;
}
MailDispatch& dispatchSlot() {
    static MailDispatch d;
    return d;
}

// Creates missing folders first. `QSaveFile` writes beside the target and replaces it only in
// `commit`, so a failed or short write returns false and leaves an existing file as it was.
bool writeFile(const QString& path, const QByteArray& bytes) {
    if (!QDir().mkpath(QFileInfo(path).absolutePath())) return false;
    QSaveFile f(path);
    return f.open(QIODevice::WriteOnly) && f.write(bytes) == bytes.size() && f.commit();
}

// Encrypts a PDF in memory so that it opens with `userPassword`. On failure it fills `error`,
// which must not be null, and returns nullopt.
std::optional<QByteArray> encryptBytes(const QByteArray& pdf, const QString& userPassword,
                                       QString* error) {
    // `sodium_init` gives 1 when the library is already initialised, so only a negative result is
    // a failure.
    if (sodium_init() < 0) {
        *error = QStringLiteral("Nelze připravit náhodné heslo.");
        return std::nullopt;
    }
    QByteArray owner(32, Qt::Uninitialized);
    randombytes_buf(owner.data(), size_t(owner.size()));
    // The 32 random bytes become 64 hexadecimal characters. The hex form is needed because the
    // password is passed as a C string, and a zero byte among the raw bytes would cut it short.
    // This owner password is not handed to the caller.
    const QByteArray ownerText = owner.toHex();
    sodium_memzero(owner.data(), size_t(owner.size()));
    try {
        QPDF q;
        // QPDF reads from the given memory without copying it, so `pdf` must stay alive until
        // writing has finished.
        q.processMemoryFile("report.pdf", pdf.constData(), size_t(pdf.size()));
        QPDFWriter w(q);
        w.setOutputMemory();
        const QByteArray user = userPassword.toUtf8();
        // Revision 6 encrypts with AES-256. The flags grant all permissions and full printing, so
        // the password governs the opening of the file and not what may be done with it
        // afterwards. The metadata is encrypted too.
        w.setR6EncryptionParameters(user.constData(), ownerText.constData(), true, true, true, true,
                                    true, true, qpdf_r3p_full, true);
        w.write();
        // `getBuffer` is valid only after `write` and passes ownership to the caller, hence the
        // smart pointer. The bytes are copied because the buffer is freed on return.
        std::shared_ptr<Buffer> b(w.getBuffer());
        return QByteArray(reinterpret_cast<const char*>(b->getBuffer()), qsizetype(b->getSize()));
    } catch (const std::exception& e) {
        *error = QString::fromUtf8(e.what());
        return std::nullopt;
    }
}

// Wraps the page as a MIME message with a single part. The Base64 text is cut into lines of at
// most 76 characters, the MIME limit: 100 characters give lines of 76 and 24. The boundary
// contains "_" and "-", which standard Base64 does not use, so it cannot occur inside the data.
QByteArray mhtOf(const QString& html) {
    QByteArray out =
        "MIME-Version: 1.0\r\nContent-Type: multipart/related; boundary=\"----=_zelvar_mht\"; "
        "type=\"text/html\"\r\n\r\n------=_zelvar_mht\r\nContent-Type: text/html; "
        "charset=\"utf-8\"\r\nContent-Transfer-Encoding: base64\r\nContent-Location: "
        "file:///sestava.html\r\n\r\n";
    const QByteArray b64 = html.toUtf8().toBase64();
    for (qsizetype i = 0; i < b64.size(); i += 76) out += b64.mid(i, 76) + "\r\n";
    out += "------=_zelvar_mht--\r\n";
    return out;
}

// A field missing from the cursor reads as empty, because the cursor may be one the caller opened
// with its own set of columns.
QString cursorText(const Cursor& c, const QString& field) {
    return c.hasField(field) ? c.text(field) : QString();
}

// Only the ending counts, in either case of letters; the underscore is part of it, so a bare
// "zamestnanci" does not match.
bool payrollState(const QString& tiskblok) {
    return tiskblok.toUpper().endsWith(QLatin1String("_ZAMESTNANCI"));
}

// A row of a company table read by SQL into a temporary cursor; nullopt when none or no table.
Cursor* selectRow(DataSet& set, const QString& sql, const QString& key, const QString& into) {
    // The result of an earlier call under the same name is closed first, so a returned pointer
    // must not be kept across calls with the same `into`.
    if (set.isOpen(into)) set.close(into);
    const auto r = set.select(sql, {Value(key)}, into);
    if (!r.ok() || r.value() <= 0) return nullptr;
    Cursor* c = set.find(into);
    if (c) c->first();
    return c;
}

}  // namespace

// `mailReport` finds its row through `modul` and takes the subject from `predmet` and the body
// from `text`, so a renamed column must be changed there too.
void declarePrintoutTables(Schema& schema) {
    schema.add(TableDef(kTableTextyTisk, QStringLiteral("qvrs"))
                   .c(QStringLiteral("modul"), 254)
                   .c(QStringLiteral("predmet"), 254)
                   .m(QStringLiteral("text")));
}

PrintoutSettings& printoutSettings() {
    static PrintoutSettings s;
    return s;
}

// Keeps digits, the capitals A to Z and the dash, and drops the rest, including small letters,
// accented letters and slashes: "FV-12/7a" gives " FV-127". The leading space separates the number
// from the layout name and is left out when nothing remains.
QString documentPart(const QString& doklad) {
    QString kept;
    for (QChar c : doklad) {
        const ushort u = c.unicode();
        if ((u >= '0' && u <= '9') || (u >= 'A' && u <= 'Z') || u == '-') kept += c;
    }
    return kept.isEmpty() ? QString() : QLatin1Char(' ') + kept;
}

// Dots and both kinds of slash in the layout name become underscores, so the name can neither gain
// a second extension nor point into another folder. "faktura.v2" with "12/7" gives "faktura_v2
// 127".
QString exportBaseName(const QString& layout, const QString& doklad) {
    QString name = layout + documentPart(doklad);
    name.replace(QLatin1Char('.'), QLatin1Char('_'));
    name.replace(QLatin1Char('/'), QLatin1Char('_'));
    name.replace(QLatin1Char('\\'), QLatin1Char('_'));
    return name;
}

// The same input gives the same name, "faktura_v2_127.pdf" for the values above, so archiving a
// document again replaces its earlier copy.
QString archiveFileName(const QString& layout, const QString& doklad) {
    QString name = exportBaseName(layout, doklad);
    name.replace(QLatin1Char(' '), QLatin1Char('_'));
    return name + QStringLiteral(".pdf");
}

// Unlike the PDF name this keeps small letters and turns a slash into an underscore instead of
// dropping it: "faktura" with " 12/7a " gives "faktura12_7a.ISDOC". A leading dot is replaced
// because it would make the file hidden on Unix systems.
QString isdocFileName(const QString& layout, const QString& doklad) {
    QString name = layout + doklad.trimmed();
    name.replace(QLatin1Char(' '), QLatin1Char('_'));
    name.replace(QLatin1Char('/'), QLatin1Char('_'));
    name.replace(QLatin1Char('\\'), QLatin1Char('_'));
    if (name.startsWith(QLatin1Char('.'))) name[0] = QLatin1Char('_');
    return name + QStringLiteral(".ISDOC");
}

// Takes the part before the first dash: "Faktura - modrá" gives "Faktura". A name without a dash
// is used whole.
QString layoutMailName(const QString& layout) {
    const qsizetype dash = layout.indexOf(QLatin1Char('-'));
    return (dash < 0 ? layout : layout.left(dash)).trimmed();
}

// Gives the folder relative to `sestavy`, with forward slashes and no empty parts: a normalised
// "sestavy\prodej\rok\" becomes "prodej/rok". A "." or ".." part gives an empty result, so the
// path cannot lead out of the archive; callers take an empty result as the archive's top folder.
QString folderBelowSestavy(const QString& p_cesta) {
    QString f = print::normalizeFolder(p_cesta);
    f.replace(QLatin1Char('\\'), QLatin1Char('/'));
    if (f.startsWith(QLatin1String("sestavy/"))) f = f.mid(8);
    while (f.endsWith(QLatin1Char('/'))) f.chop(1);
    const QStringList parts = f.split(QLatin1Char('/'), Qt::SkipEmptyParts);
    if (parts.contains(QStringLiteral("..")) || parts.contains(QStringLiteral("."))) return {};
    return parts.join(QLatin1Char('/'));
}

// Builds the key that the `modul` patterns are compared with: "sestavy\prodej\" with format "PDF"
// gives "sestavy\prodej,pdf", and an advance invoice gets its addition before the comma.
QString textyTiskKey(const QString& p_cesta, bool advance, const QString& format) {
    QString folder = print::normalizeFolder(p_cesta);
    if (folder.endsWith(QLatin1Char('\\'))) folder.chop(1);
    return folder + (advance ? QStringLiteral(" zálohy (proformafaktury)") : QString()) +
           QLatin1Char(',') + format.toLower();
}

// `modul` may contain * and ?, and the star put in front makes it match the end of the key.
// "prodej,pdf" fits "sestavy\prodej,pdf", but "prodej" alone does not, because the pattern must
// reach the last character. A blank `modul` becomes "*" and fits every key. Other characters are
// escaped, so the brackets in the advance addition are taken literally.
bool textyTiskMatches(const QString& modul, const QString& key) {
    const QString pattern = QLatin1Char('*') + modul.trimmed();
    QString re;
    for (QChar c : pattern) {
        if (c == QLatin1Char('*'))
            re += QStringLiteral(".*");
        else if (c == QLatin1Char('?'))
            re += QLatin1Char('.');
        else
            re += QRegularExpression::escape(QString(c));
    }
    const QRegularExpression rx(
        QRegularExpression::anchoredPattern(re),
        QRegularExpression::CaseInsensitiveOption | QRegularExpression::DotMatchesEverythingOption);
    return rx.match(key).hasMatch();
}

QString defaultMailBody(const QString& format) {
    if (format.compare(QLatin1String("html"), Qt::CaseInsensitive) == 0) return kHtmlMailBody;
    return QStringLiteral(
               "Pokud se Vám nepodaří zobrazit přílohu (ve formátu PDF), nainstalujte si "
               "Adobe Reader, který je zdarma ke stažení na stránkách ") +
           printoutSettings().webAddress + QStringLiteral(" v sekci \"Stáhněte si\".");
}

// Accepts a bare extension or a file name. A text with a dot or a slash is treated as a name and
// only its last suffix counts, so "kniha.PDF" gives Pdf; a text with neither is taken as the
// extension itself.
Format formatOf(const QString& extensionOrName) {
    QString ext = extensionOrName.toLower();
    if (ext.contains(QLatin1Char('.')) || ext.contains(QLatin1Char('/')))
        ext = QFileInfo(extensionOrName).suffix().toLower();
    if (ext == QLatin1String("html") || ext == QLatin1String("htm")) return Format::Html;
    if (ext == QLatin1String("mht")) return Format::Mht;
    if (ext == QLatin1String("pdf")) return Format::Pdf;
    if (ext == QLatin1String("doc")) return Format::Doc;
    if (ext == QLatin1String("xls")) return Format::Xls;
    return Format::Unknown;
}

// Gives one spelling for each format, so "htm" read by `formatOf` comes back as "html". An unknown
// format gives an empty string.
QString extensionOf(Format format) {
    switch (format) {
        case Format::Html:
            return QStringLiteral("html");
        case Format::Mht:
            return QStringLiteral("mht");
        case Format::Pdf:
            return QStringLiteral("pdf");
        case Format::Doc:
            return QStringLiteral("doc");
        case Format::Xls:
            return QStringLiteral("xls");
        default:
            return {};
    }
}

// Encrypts a file in place. It is read whole and closed before being replaced, and it is written
// only after the encryption has succeeded, so an error there leaves it unchanged. An empty
// `ReportError` means success.
report::ReportError encryptPdf(const QString& path, const QString& userPassword) {
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return report::ReportError{QStringLiteral("Soubor nelze číst: ") + path};
    const QByteArray pdf = f.readAll();
    f.close();
    QString error;
    const auto out = encryptBytes(pdf, userPassword, &error);
    if (!out) return report::ReportError{error};
    if (!writeFile(path, *out))
        return report::ReportError{QStringLiteral("Soubor nelze zapsat: ") + path};
    return {};
}

// Unsupported formats are refused before the cursor is moved or anything is rendered.
// `openPassword` is used for PDF only. Messages are left to the callers, which get the error back;
// an empty one means that the target was written.
report::ReportError exportJob(const OutputRequest& request, const QString& target, Format format,
                              const QString& openPassword) {
    if (format != Format::Pdf && format != Format::Html && format != Format::Mht)
        return report::ReportError{kTextWordNeeded};
    // This is the caller's own cursor, so its position changes with the export.
    if (print::ReportTable* table = print::currentReportTable(); table && table->cursor)
        table->cursor->first();
    auto doc = print::renderCurrent(request.layoutPath);
    if (!doc.ok()) return doc.error();
    bool written = false;
    if (format == Format::Pdf) {
        report::PdfOptions options;
        options.title = kExportTitle;
        options.author = printoutSettings().author;
        options.range = request.range;
        auto bytes = report::pdfBytes(doc.value(), options);
        if (!bytes.ok()) return bytes.error();
        QByteArray pdf = bytes.value();
        if (!openPassword.isEmpty()) {
            QString error;
            // Encrypted in memory before anything is written, so the unprotected PDF does not
            // reach the disk. If the encryption fails, no file is created.
            auto protectedPdf = encryptBytes(pdf, openPassword, &error);
            if (!protectedPdf) return report::ReportError{error};
            pdf = *protectedPdf;
        }
        written = writeFile(target, pdf);
    } else if (format == Format::Html) {
        // An HTML report leaves its pictures out: a mail client would show them as files.
        static const QRegularExpression image(QStringLiteral("<img\\b[^>]*>"),
                                              QRegularExpression::CaseInsensitiveOption);
        QString html = report::htmlText(doc.value(), request.range);
        html.remove(image);
        written = writeFile(target, html.toUtf8());
    } else {
        // The MHT page keeps its image tags, unlike the HTML one above.
        written = writeFile(target, mhtOf(report::htmlText(doc.value(), request.range)));
    }
    if (!written) return report::ReportError{QStringLiteral("Soubor nelze zapsat: ") + target};
    return {};
}

void setParameterReader(ParameterReader reader) { readerSlot() = std::move(reader); }

// An installed reader decides alone, and its answer is returned even if blank. From the stored
// settings a blank value or an exception gives `def`, so callers cannot tell a missing value from
// an empty one.
QString parameter(const QString& module, const QString& name, const QString& def) {
    if (readerSlot()) return readerSlot()(module, name, def);
    try {
        WindowSettings settings(module, nullptr, nullptr);
        const QString v =
            textOf(settings.saverestorevariablesxml(QStringLiteral("GET_VARIABLE"), name, module));
        return v.trimmed().isEmpty() ? def : v;
    } catch (const std::exception&) {
        return def;  // no parameter store
    }
}

void setPartnerPicker(PartnerPicker picker) { pickerSlot() = std::move(picker); }

// Looks up the employee in a payroll batch, otherwise the partner by `ico`, and last the payroll
// parameters. The request is taken by reference because a partner chosen in the picker replaces
// `p_ico` in it. When nothing is found the recipient is empty and no message is shown.
Recipient findRecipient(OutputRequest& request) {
    Recipient r;
    DataSet* set = request.caller;
    QString key = request.args.p_ico.trimmed();
    const bool adresyOpen = set && set->isOpen(QStringLiteral("adresy"));
    if (adresyOpen && !payrollState(request.tiskblok)) {
        Cursor& a = set->cursor(QStringLiteral("adresy"));
        const bool hasMail = !key.isEmpty() && a.locate([&key](const Cursor& c) {
            return c.text(QStringLiteral("ico")).trimmed() == key &&
                   !c.text(QStringLiteral("mail")).trimmed().isEmpty();
        });
        // The user is asked when the number is missing or no row with that number has an e-mail
        // address. An empty answer clears the key, and the partner lookup below is then skipped.
        if (!hasMail && pickerSlot()) {
            key = pickerSlot()(request).trimmed();
            request.args.p_ico = key;
        }
    }
    // This branch returns in every case, so an employee who is not found does not end up with a
    // partner's address or the general payroll address.
    if (payrollState(request.tiskblok)) {
        if (!set || key.isEmpty()) return r;
        Cursor* p = nullptr;
        // A cursor already open in the caller's session is used before any query, and if the
        // employee is not in it, the table is not queried instead.
        if (set->isOpen(QStringLiteral("personal"))) {
            Cursor& c = set->cursor(QStringLiteral("personal"));
            if (c.locate([&key](const Cursor& x) {
                    return x.text(QStringLiteral("cislo")).trimmed() == key;
                }))
                p = &c;
        } else {
            p = selectRow(
                *set,
                QStringLiteral(
                    "SELECT prijmeni, jmeno, mail, pdfheslo FROM personal WHERE cislo = ?"),
                key, QStringLiteral("c_mailpersonal"));
        }
        if (p) {
            r.name = cursorText(*p, QStringLiteral("prijmeni")).trimmed() + QLatin1Char(' ') +
                     cursorText(*p, QStringLiteral("jmeno")).trimmed();
            r.address = cursorText(*p, QStringLiteral("mail")).trimmed();
            r.pdfPassword = cursorText(*p, QStringLiteral("pdfheslo")).trimmed();
        }
        return r;
    }
    // The search is repeated because the picker may have changed the key since the first one.
    if (!key.isEmpty() && set) {
        Cursor* p = nullptr;
        if (set->isOpen(QStringLiteral("adresy"))) {
            Cursor& c = set->cursor(QStringLiteral("adresy"));
            if (c.locate([&key](const Cursor& x) {
                    return x.text(QStringLiteral("ico")).trimmed() == key &&
                           !x.text(QStringLiteral("mail")).trimmed().isEmpty();
                }))
                p = &c;
        } else {
            // The password is read here too: a partner who has one never gets an open PDF.
            p = selectRow(*set,
                          QStringLiteral("SELECT adresa1, mail, pdfheslo FROM adresy WHERE ico = ? "
                                         "AND mail <> ''"),
                          key, QStringLiteral("c_mailadresy"));
        }
        if (p) {
            r.name = cursorText(*p, QStringLiteral("adresa1")).trimmed();
            r.address = cursorText(*p, QStringLiteral("mail")).trimmed();
            r.pdfPassword = cursorText(*p, QStringLiteral("pdfheslo")).trimmed();
            return r;
        }
    }
    const QString folder = print::normalizeFolder(request.args.p_cesta);
    // Reached when no partner was found. Reports from a folder inside `mzdy` then go to the
    // address and use the password set in the payroll parameters.
    if (folder.contains(QLatin1String("\\mzdy\\"))) {
        r.address =
            parameter(QStringLiteral("MzPersonalPar"), QStringLiteral("PdfMail"), {}).trimmed();
        r.pdfPassword =
            parameter(QStringLiteral("MzPersonalPar"), QStringLiteral("PdfHeslo"), {}).trimmed();
    }
    return r;
}

void setIsdocWriter(IsdocWriter writer) { isdocSlot() = std::move(writer); }
void setMailDispatch(MailDispatch dispatch) { dispatchSlot() = std::move(dispatch); }

// The final name may differ from the chosen one: "kniha.v2.htm" has the base "kniha.v2" and is
// written as "kniha_v2.html". Formats that `exportJob` cannot write are refused before the notice
// appears.
bool exportToFile(const OutputRequest& request, const QString& chosenPath) {
    const QFileInfo info(chosenPath);
    const Format format = formatOf(info.suffix());
    if (format == Format::Doc || format == Format::Xls || format == Format::Unknown) {
        messages().info(kTextWordNeeded);
        return false;
    }
    QString base = info.completeBaseName();
    base.replace(QLatin1Char('.'), QLatin1Char('_'));
    const QString target =
        QDir(info.absolutePath()).filePath(base + QLatin1Char('.') + extensionOf(format));
    messages().notice(kTextGenerating, NoticeWait::NoWait);
    const report::ReportError err = exportJob(request, target, format);
    // Cleared before the error is looked at, so the notice does not stay on the screen after a
    // failure.
    messages().clearNotice();
    if (err) {
        messages().info(err.message);
        return false;
    }
    // Remembered only after a successful export. The settings are read again just before writing,
    // so the other fields keep their latest stored values.
    print::WorkstationSettings w = print::readWorkstationSettings();
    w.p_exportdir = info.absolutePath();
    w.p_exportext = extensionOf(format);
    print::writeWorkstationSettings(w);
    return true;
}

// Creates missing folders and shows its own errors, which is why `archiveCopies` can ignore the
// result.
bool exportToArchive(const OutputRequest& request, const QString& folder) {
    if (!QDir().mkpath(folder)) {
        messages().info(QStringLiteral("Složku archivu nelze založit: ") + folder);
        return false;
    }
    const QString target =
        QDir(folder).filePath(archiveFileName(request.args.p_sestava, request.args.p_doklad));
    const report::ReportError err = exportJob(request, target, Format::Pdf);
    if (err) {
        messages().info(err.message);
        return false;
    }
    return true;
}

// The two archive folders in the program directory act as switches: a copy is made only where the
// folder already exists, and only the subfolders below it are created. A request without a
// document number is ignored.
void archiveCopies(const OutputRequest& request) {
    if (request.args.p_doklad.trimmed().isEmpty()) return;
    const QDir program(appState().programDir);
    const QString relative = folderBelowSestavy(request.args.p_cesta);
    const QString pdf = program.filePath(kArchivPdf);
    if (QFileInfo(pdf).isDir()) {
        exportToArchive(request, relative.isEmpty() ? pdf : QDir(pdf).filePath(relative));
    }
    const QString isdoc = program.filePath(kArchivIsdoc);
    // The path must contain "\faktury " with the space, so a folder "faktury vydané" qualifies and
    // a plain "faktury" does not. A writer must be installed as well.
    if (QFileInfo(isdoc).isDir() &&
        print::normalizeFolder(request.args.p_cesta).contains(QLatin1String("\\faktury ")) &&
        isdocSlot()) {
        const QString folder = relative.isEmpty() ? isdoc : QDir(isdoc).filePath(relative);
        QDir().mkpath(folder);
        isdocSlot()(request, QDir(folder).filePath(
                                 isdocFileName(request.args.p_sestava, request.args.p_doklad)));
    }
}

// The request is taken by value because `findRecipient` may change its partner number. The order
// matters: the print record comes after the export, so a failed rendering leaves no record, and
// before the dispatch, so a refusal stops the mail. Any format other than html is treated as pdf.
bool mailReport(OutputRequest request, const QString& format) {
    const QString fmt =
        format.toLower() == QLatin1String("html") ? QStringLiteral("html") : QStringLiteral("pdf");
    const Recipient recipient = findRecipient(request);
    QString target;
    {
        // The temporary file only reserves a unique name. Automatic removal is off so that the
        // file outlives this block, and leaving the block closes it before `exportJob` writes over
        // it. Each later return must therefore delete `target` itself.
        QTemporaryFile tmp(QDir(QDir::tempPath()).filePath(QStringLiteral("zelvar_XXXXXX.") + fmt));
        tmp.setAutoRemove(false);
        if (!tmp.open()) {
            messages().info(QStringLiteral("Dočasný soubor nelze založit."));
            return false;
        }
        target = tmp.fileName();
    }
    messages().notice(kTextGenerating, NoticeWait::NoWait);
    const report::ReportError err =
        exportJob(request, target, fmt == QLatin1String("pdf") ? Format::Pdf : Format::Html,
                  fmt == QLatin1String("pdf") ? recipient.pdfPassword : QString());
    messages().clearNotice();
    if (err) {
        QFile::remove(target);
        messages().info(err.message);
        return false;
    }
    // Without a callback no record is asked for and the mail goes on.
    if (request.printRecord && !request.printRecord(QStringLiteral("MAIL"))) {
        QFile::remove(target);
        return false;
    }
    MailTexts texts{{}, defaultMailBody(fmt)};
    if (request.caller && request.caller->isOpen(kTableTextyTisk)) {
        bool advance = false;
        if (print::normalizeFolder(request.args.p_cesta).contains(QLatin1String("\\faktury "))) {
            if (print::ReportTable* t = print::currentReportTable();
                t && t->cursor && t->cursor->hasField(QStringLiteral("druh"))) {
                // Values "Z" and "R" select the texts for advance invoices. The value is taken
                // from the row the cursor stands on after the export.
                const QString druh = t->cursor->text(QStringLiteral("druh")).trimmed().toUpper();
                advance = druh == QLatin1String("Z") || druh == QLatin1String("R");
            }
        }
        const QString key = textyTiskKey(request.args.p_cesta, advance, fmt);
        Cursor& c = request.caller->cursor(kTableTextyTisk);
        // The first matching row wins, so the order of the rows decides between overlapping
        // patterns. Its subject and body apply separately, and a blank one keeps the default.
        if (c.locate([&key](const Cursor& x) {
                return textyTiskMatches(x.text(QStringLiteral("modul")), key);
            })) {
            if (!c.text(QStringLiteral("predmet")).trimmed().isEmpty())
                texts.subject = c.text(QStringLiteral("predmet"));
            if (!c.text(QStringLiteral("text")).trimmed().isEmpty())
                texts.body = c.text(QStringLiteral("text"));
        }
    }
    const QString name = layoutMailName(request.args.p_sestava);
    // For the layout "Faktura - modrá" and the document "12/7" the attachment is called "Faktura
    // 127"; the name alone, "Faktura", also serves as the subject when no text supplies one.
    const QString attachment = name + documentPart(request.args.p_doklad);
    if (texts.subject.isEmpty()) texts.subject = name;

    mail::SendmailArgs m;
    // In a mailing batch `p_edit` is false; in other states it is true.
    m.p_edit = !request.tiskblok.toUpper().startsWith(QLatin1String("CYKLUS_MAIL"));
    m.p_name = {recipient.name};
    m.p_adress = {recipient.address};
    m.p_subject = texts.subject;
    m.p_text = texts.body;
    m.p_attachpath = target;
    m.p_attachname = attachment;
    const QString data = request.args.p_cestapriloha.trimmed();
    if (!data.isEmpty()) {
        // The hint about the data file is added unless the parameter is set to something other
        // than TRUE, and only for the extensions ISDOC and XML.
        if (parameter(QStringLiteral("TiskParametry"), QStringLiteral("DatovaPrilohaText"),
                      QStringLiteral("TRUE"))
                .trimmed()
                .compare(QLatin1String("TRUE"), Qt::CaseInsensitive) == 0) {
            const QString ext = QFileInfo(data).suffix().toUpper();
            if (ext == QLatin1String("ISDOC"))
                m.p_text += QStringLiteral("\r\n") + kHintIsdoc;
            else if (ext == QLatin1String("XML"))
                m.p_text += QStringLiteral("\r\n") + kHintXml;
        }
        // With a data file only the first line of the address field is used as the recipient.
        m.p_adress = {recipient.address.section(QLatin1Char('\n'), 0, 0).trimmed()};
        // Paths and names are lists joined by semicolons and must keep the same order and length:
        // the report comes first and the data file second, both under the same attachment name.
        m.p_attachpath = target + QLatin1Char(';') + data;
        m.p_attachname = attachment + QLatin1Char(';') + attachment;
    }
    // The temporary file is deleted right after this call, whatever the result, so a dispatch must
    // have finished with it when it returns.
    const bool sent = dispatchSlot() ? dispatchSlot()(m) : mail::sendmail(m);
    QFile::remove(target);
    return sent;
}

bool PrintOutput::exportReport(const OutputRequest&) { return false; }

void PrintOutput::mail(const OutputRequest& request, const QString& format) {
    mailReport(request, format);
}

// The qualified name is needed: inside the class a plain `archiveCopies` would find this method
// and call itself without end.
void PrintOutput::archiveCopies(const OutputRequest& request) { printout::archiveCopies(request); }

// Uses the same condition under which `mailReport` looks for stored texts: the caller's session
// must have the text table open.
bool PrintOutput::offersSettings(const OutputRequest& request) {
    return request.caller && request.caller->isOpen(kTableTextyTisk);
}

void PrintOutput::settings(const OutputRequest&) {}

}  // namespace zelvar::knih::printout
