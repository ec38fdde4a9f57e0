// The system's printers (QPrinterInfo) and printing on them without a dialog; the program
// installs both at start, tests install fakes instead.
#pragma once

#include "knih/print/tisklogic.h"

namespace zelvar::knih::print {

class SystemPrinterList : public PrinterList {
public:
    QList<PrinterInfo> printers() const override;
    QString defaultPrinter() const override;
};

class SystemPrintSink : public PrintSink {
public:
    report::ReportError print(const report::Document& document, const QString& printer,
                              const report::PageRange& range, int copies) override;
};

// Installs the system's list and sink.
void installSystemPrinting();

}  // namespace zelvar::knih::print
