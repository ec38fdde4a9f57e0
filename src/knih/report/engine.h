// The layout engine: runs a layout over the rows of a source and produces the pages.
//
// A report prints, per page, the page header at the top and the page footer at the bottom; the
// title once before the first page header; for each group (outer first) its header when the
// group's value changes and its footer when it ends; the detail band once per row; the summary
// after the last row. A band that does not fit on the page goes to the next one (a band taller
// than a whole page is split between lines of its texts). Report variables are updated once per
// row before its detail band and reset at the end of their group, at each page or never.
// `_pageno` is the page number and `_pagecount` the number of pages (the report is laid out a
// second time when a layout reads it).
//
// A label layout fills the cells of its grid (across the rows or down the columns) with the
// detail band, one row per cell: `startPosition - 1` cells are left empty first, and the rows
// are printed `copies` times, the whole list once per copy.
#pragma once

#include <QHash>
#include <QString>
#include <QStringList>

#include "knih/core/value.h"
#include "knih/report/document.h"
#include "knih/report/error.h"
#include "knih/report/expression.h"
#include "knih/report/layout.h"
#include "knih/report/rowsource.h"

namespace zelvar::knih::report {

// What the caller gives the layout besides the rows.
struct ReportContext {
    QHash<QString, Value> values;  // read-only named values (`p_nadpis`); names any case
    FunctionTable functions;       // functions the caller adds
};

struct LabelOptions {
    int copies = 1;
    int startPosition = 1;  // the first filled cell of the first sheet, 1-based
};

struct RenderOptions {
    LabelOptions labels;
    int maxPages = 100000;  // a layout that would give more is refused
};

class LayoutRenderer {
public:
    // Renders `layout` over `rows` (from the first row; the source is read again when the page
    // count is needed). Any fault (an unknown name, a failing expression, a missing image or
    // barcode generator) is a Czech message naming the band, the object and the expression.
    static ReportResult<Document> render(const Layout& layout, RowSource& rows,
                                         const ReportContext& context,
                                         const RenderOptions& options = {});

    // Binds every expression of `layout` against `fields` of the work table `alias` and the
    // context without printing anything: the faults render() would report before its first page.
    static ReportError check(const Layout& layout, const QString& alias, const QStringList& fields,
                             const ReportContext& context);
};

}  // namespace zelvar::knih::report
