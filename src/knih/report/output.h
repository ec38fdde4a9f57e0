// Files of a rendered report: PDF (title and author in the document information, fonts
// embedded so the text can be searched and copied) and HTML (one absolutely positioned block
// per page, images inline). Both take a page range.
#pragma once

#include <QByteArray>
#include <QString>

#include "knih/report/document.h"
#include "knih/report/error.h"

namespace zelvar::knih::report {

struct PdfOptions {
    QString title;   // empty: the document's title
    QString author;  // the company or user the caller names
    PageRange range;
    int resolution = 1200;
};

// The PDF of the pages in the range; a range without pages is refused.
ReportResult<QByteArray> pdfBytes(const Document& document, const PdfOptions& options = {});
// Writes it to `path` (replaced whole or not at all).
ReportError writePdf(const Document& document, const QString& path, const PdfOptions& options = {});

// The HTML page of the pages in the range (UTF-8).
QString htmlText(const Document& document, const PageRange& range = {});
ReportError writeHtml(const Document& document, const QString& path, const PageRange& range = {});

}  // namespace zelvar::knih::report
