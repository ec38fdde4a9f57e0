/*
 * Connects the print dialogs to the system's printers through QPrinterInfo and
 * `report::printDocument`; neither class is used by the dialogs until `installSystemPrinting` has
 * registered both.
 */
#include "knih/print/ui/systemprinting.h"

#include <QPrinterInfo>

#include "knih/report/ui/printing.h"

namespace zelvar::knih::print {

// Asks the system on each call, so a kept result is a snapshot and misses printers added later.
QList<PrinterInfo> SystemPrinterList::printers() const {
    QList<PrinterInfo> out;
    for (const QPrinterInfo& p : QPrinterInfo::availablePrinters())
        out.append({p.printerName(), p.location()});
    return out;
}

QString SystemPrinterList::defaultPrinter() const { return QPrinterInfo::defaultPrinterName(); }

report::ReportError SystemPrintSink::print(const report::Document& document, const QString& printer,
                                           const report::PageRange& range, int copies) {
    return report::printDocument(document, printer, report::PrintJob{range, copies});
}

void installSystemPrinting() {
    setPrinterList(std::make_shared<SystemPrinterList>());
    setPrintSink(std::make_shared<SystemPrintSink>());
}

}  // namespace zelvar::knih::print
