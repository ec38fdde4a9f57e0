/*
 * Loads a layout and renders it over the rows; if loading fails, its error is returned and the
 * rows are not touched.
 */
#include "knih/report/report.h"

namespace zelvar::knih::report {

ReportResult<Document> renderLayoutFile(const QString& path, RowSource& rows,
                                        const ReportContext& context,
                                        const RenderOptions& options) {
    auto layout = loadLayout(path);
    if (!layout) return layout.error();
    return LayoutRenderer::render(*layout, rows, context, options);
}

}  // namespace zelvar::knih::report
