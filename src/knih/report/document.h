// A rendered report: pages of positioned primitives (text lines, lines, boxes, images) in
// millimetres from the page's top left corner. Preview, printing, PDF and HTML all draw the
// same pages, so what the preview shows is what is printed.
#pragma once

#include <QColor>
#include <QImage>
#include <QRectF>
#include <QSizeF>
#include <QString>
#include <QStringList>
#include <vector>

class QPainter;
class QPagedPaintDevice;

namespace zelvar::knih::report {

struct FontSpec {
    QString family = QStringLiteral("DejaVu Sans");
    double size = 9;  // points
    bool bold = false;
    bool italic = false;
    bool underline = false;
    bool operator==(const FontSpec&) const = default;
};

enum class Align { Left, Center, Right };

struct Primitive {
    enum class Kind { Text, Line, Box, Image };
    Kind kind = Kind::Text;
    QRectF rect;  // mm; a line runs from the top left to the bottom right corner
    // Text: lines already broken to the width, drawn from the top.
    QStringList lines;
    FontSpec font;
    Align align = Align::Left;
    double lineHeight = 0;  // mm
    double ascent = 0;      // mm, baseline of the first line below rect.top()
    QColor color = Qt::black;
    // Line and box.
    double penWidth = 0.2;  // mm; 0: no outline (a filled box)
    QColor fill;            // invalid: not filled
    // Image (also barcodes): drawn into rect.
    QImage image;
    bool smooth = true;  // false for barcodes: modules stay sharp
};

struct Page {
    std::vector<Primitive> items;
};

// A page range, 1-based and inclusive; the default is every page.
struct PageRange {
    int from = 1;
    int to = 9999;
};

struct Document {
    QString title;
    QSizeF pageSize{210, 297};  // mm
    std::vector<Page> pages;

    int pageCount() const { return int(pages.size()); }
    // Indexes (0-based) of the pages of `range` that exist.
    std::vector<int> pagesIn(const PageRange& range) const;
    // Every text line of a page, top to bottom and left to right, for search and tests.
    QStringList pageText(int index) const;
};

// Draws page `index` with `painter`, whose origin is the page's top left corner on a device
// with `pxPerMm` device pixels per millimetre.
void paintPage(QPainter& painter, const Page& page, double pxPerMm);

// Draws the pages of `range`, `copies` times over (each copy whole, one after the other), on a
// paged device whose page size the caller has set to the document's. False when the device
// cannot be painted on.
bool paintDocument(QPagedPaintDevice& device, const Document& document, const PageRange& range,
                   int copies = 1);

}  // namespace zelvar::knih::report
