// The outputs of the print dialog that are not paper: the export job (PDF through the report
// engine, encrypted with qpdf, AES-256 with a random owner password, when the recipient has a PDF
// password; HTML; MHT as one MIME HTML file), the e-mail of the printed report with the texts of
// `TextyTisk` and a data attachment, handed to `sendmail`, and the archive copies in
// `Archiv dokladů ve formátu PDF` (and ISDOC once a writer is installed). DOC and XLS are refused
// with the word-processor message: there is no word processor to drive here.
#pragma once

#include <QString>
#include <functional>
#include <memory>
#include <optional>

#include "knih/mail/sendmail.h"
#include "knih/print/tisklogic.h"
#include "knih/report/error.h"

namespace zelvar::knih {
class Schema;
}

namespace zelvar::knih::printout {

inline const QString kTextWordNeeded =
    QStringLiteral("Tato funkce vyžaduje instalaci programu Word verzi 2000 nebo vyšší...");
inline const QString kTextGenerating = QStringLiteral("Čekejte, prosím, generuji sestavu...");
inline const QString kExportTitle = QStringLiteral("ZELVAR - účetní a evidenční systém");
inline const QString kArchivPdf = QStringLiteral("Archiv dokladů ve formátu PDF");
inline const QString kArchivIsdoc = QStringLiteral("Archiv dokladů ve formátu ISDOC");
inline const QString kTableTextyTisk = QStringLiteral("textytisk");
inline const QString kHtmlMailBody = QStringLiteral(
    "V případě, že se Vám při tisku nevejdou okraje sestavy na stránku, nastavte ve Vašem "
    "prohlížeči menší okraje stránky (menu soubor, vzhled stránky, okraje, vlevo a vpravo zadejte "
    "\"0\")");
inline const QString kHintIsdoc = QStringLiteral(
    "Přílohu ve formátu ISDOC můžete uložit a přímo naimportovat do přijatých faktur (\"menu "
    "stiskem pravého tlačítka myši, import dokladů z datových souborů\").");
inline const QString kHintXml = QStringLiteral(
    "Přílohu ve formátu XML můžete uložit a přímo naimportovat do přijatých faktur (menu "
    "\"Ostatní, import dodavatelské faktury XML Zelvar\").");

// The table of e-mail texts of the reports (`modul` pattern, `predmet`, `text`).
void declarePrintoutTables(Schema& schema);

// Settings of the installation: the document author and the distributor's web address.
struct PrintoutSettings {
    QString author = QStringLiteral("ZELVAR");
    QString webAddress = QStringLiteral("www.zelvar.cz");
};
PrintoutSettings& printoutSettings();

// --- Names ---
// " " + the number reduced to 0-9, A-Z and "-"; empty without a number.
QString documentPart(const QString& doklad);
// Export file name without extension: layout + document part, dots turned into "_".
QString exportBaseName(const QString& layout, const QString& doklad);
// "Faktura_FAV0000123.pdf".
QString archiveFileName(const QString& layout, const QString& doklad);
// "FakturaFAV0000123.ISDOC".
QString isdocFileName(const QString& layout, const QString& doklad);
// The layout name up to its first "-" (trimmed).
QString layoutMailName(const QString& layout);
// The report folder below "sestavy" as a relative path: "fakturace/faktury tuzemské".
QString folderBelowSestavy(const QString& p_cesta);

// --- E-mail texts ---
// "sestavy\fakturace\faktury tuzemské zálohy (proformafaktury),pdf".
QString textyTiskKey(const QString& p_cesta, bool advance, const QString& format);
// `modul` taken as a pattern with * and ?, preceded by *, matched against the key (case
// ignored, blanks around `modul` ignored).
bool textyTiskMatches(const QString& modul, const QString& key);
struct MailTexts {
    QString subject, body;
};
// The default body of the format.
QString defaultMailBody(const QString& format);

// --- Export ---
enum class Format { Html, Mht, Pdf, Doc, Xls, Unknown };
Format formatOf(const QString& extensionOrName);
QString extensionOf(Format format);

// Encrypts the PDF in place: AES-256, the open password `userPassword`, a random owner
// password of 32 random bytes, every permission granted.
report::ReportError encryptPdf(const QString& path, const QString& userPassword);

// Renders the layout over the current report table and writes `target` (with its extension)
// in the format; a PDF with `openPassword` is encrypted.
report::ReportError exportJob(const print::OutputRequest& request, const QString& target,
                              Format format, const QString& openPassword = {});

// --- Recipient ---
struct Recipient {
    QString name, address, pdfPassword;
};
// The payroll settings PdfMail/PdfHeslo and the print parameters; the default reads the table
// Parametry, tests replace it.
using ParameterReader =
    std::function<QString(const QString& module, const QString& name, const QString& def)>;
void setParameterReader(ParameterReader reader);
QString parameter(const QString& module, const QString& name, const QString& def);

// The partner picker `adresy` "SELECT" (the ui installs it); gives the chosen key or empty.
using PartnerPicker = std::function<QString(const print::OutputRequest&)>;
void setPartnerPicker(PartnerPicker picker);

Recipient findRecipient(print::OutputRequest& request);

// --- The outputs ---
// The ISDOC writer `ExportIsdoc` ("DOKLAD", full path); none until the ISDOC export exists.
using IsdocWriter = std::function<bool(const print::OutputRequest&, const QString& path)>;
void setIsdocWriter(IsdocWriter writer);

// Export into a chosen file (the interactive export after its file dialog): true when written.
bool exportToFile(const print::OutputRequest& request, const QString& chosenPath);
// The archive copy into a folder: `folder` + archiveFileName; the folder is created.
bool exportToArchive(const print::OutputRequest& request, const QString& folder);
// The e-mail of the report: true when it was handed to the dispatcher.
bool mailReport(print::OutputRequest request, const QString& format);
// The archive copies after a printed document.
void archiveCopies(const print::OutputRequest& request);

// The dispatcher the e-mail goes to (default `sendmail`; tests record the hand-off).
using MailDispatch = std::function<bool(const mail::SendmailArgs&)>;
void setMailDispatch(MailDispatch dispatch);

// The handler of the print dialog without windows of its own (no file dialog, no TiskParametry).
class PrintOutput : public print::PrintOutputHandler {
public:
    bool exportReport(const print::OutputRequest& request) override;
    void mail(const print::OutputRequest& request, const QString& format) override;
    void archiveCopies(const print::OutputRequest& request) override;
    bool offersSettings(const print::OutputRequest& request) override;
    void settings(const print::OutputRequest& request) override;
};

}  // namespace zelvar::knih::printout
