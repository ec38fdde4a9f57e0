// The report engine: layouts of our own JSON format under `sestavy/<folder>/` (layout.h), a
// safe expression language over the rows and the caller's named values (expression.h, format.h),
// the engine laying out pages of positioned primitives (engine.h, document.h) over a row source
// such as a Cursor (rowsource.h), barcode generators registered by the program (barcode.h), and
// PDF and HTML output (output.h). The preview window and printing live in report/ui.
#pragma once

#include "knih/report/barcode.h"
#include "knih/report/document.h"
#include "knih/report/engine.h"
#include "knih/report/error.h"
#include "knih/report/expression.h"
#include "knih/report/format.h"
#include "knih/report/layout.h"
#include "knih/report/output.h"
#include "knih/report/rowsource.h"

namespace zelvar::knih::report {

// Loads the layout file and renders it over `rows` in one step.
ReportResult<Document> renderLayoutFile(const QString& path, RowSource& rows,
                                        const ReportContext& context,
                                        const RenderOptions& options = {});

}  // namespace zelvar::knih::report
