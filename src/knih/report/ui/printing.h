// Printing a rendered report on a printer without a print dialog: a page range and a number of
// copies (each copy printed whole, one after the other).
#pragma once

#include <QString>

#include "knih/report/document.h"
#include "knih/report/error.h"

class QPrinter;

namespace zelvar::knih::report {

struct PrintJob {
    PageRange range;
    int copies = 1;
};

// Prints on `printer` as it is set up (its name or output file); the page size follows the
// document, the margins are the layout's own.
ReportError printDocument(const Document& document, QPrinter& printer, const PrintJob& job = {});
// Prints on the system printer of that name ("" = the system's default printer).
ReportError printDocument(const Document& document, const QString& printerName,
                          const PrintJob& job = {});

}  // namespace zelvar::knih::report
