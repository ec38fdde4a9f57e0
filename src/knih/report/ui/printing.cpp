/*
 * Prints a document on a given printer or on one looked up by name; the lookup ends in the same
 * printing function, so both apply the same page setup and range check.
 */
#include "knih/report/ui/printing.h"

#include <QPageSize>
#include <QPrinter>
#include <QPrinterInfo>

namespace zelvar::knih::report {

ReportError printDocument(const Document& document, QPrinter& printer, const PrintJob& job) {
    if (document.pagesIn(job.range).empty())
        return ReportError{
            QStringLiteral("Zvolený rozsah stran sestavy neobsahuje žádnou stranu.")};
    // Full page mode comes first: in the standard mode Qt refuses margins smaller than the
    // printer's minimum, and the zero margins below would not take effect.
    printer.setFullPage(true);
    printer.setPageSize(QPageSize(document.pageSize, QPageSize::Millimeter));
    printer.setPageMargins(QMarginsF(0, 0, 0, 0), QPageLayout::Millimeter);
    printer.setCopyCount(1);  // copies are printed here, whole, whatever the driver supports
    printer.setDocName(document.title);
    if (!paintDocument(printer, document, job.range, job.copies)) {
        // When printing to a file, the message names that file.
        const QString name =
            printer.outputFileName().isEmpty() ? printer.printerName() : printer.outputFileName();
        return ReportError{QStringLiteral("Tisk na tiskárnu „%1“ se nezdařil.").arg(name)};
    }
    return {};
}

ReportError printDocument(const Document& document, const QString& printerName,
                          const PrintJob& job) {
    // An empty name means the default printer; the result is null if there is none or the name is
    // unknown.
    const QPrinterInfo info = printerName.isEmpty() ? QPrinterInfo::defaultPrinter()
                                                    : QPrinterInfo::printerInfo(printerName);
    if (info.isNull())
        return ReportError{QStringLiteral("Tiskárna „%1“ není k dispozici.").arg(printerName)};
    QPrinter printer(info, QPrinter::HighResolution);
    return printDocument(document, printer, job);
}

}  // namespace zelvar::knih::report
