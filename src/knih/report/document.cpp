/*
 * Reads and draws finished pages. paintDocument picks the page indexes with pagesIn and hands each
 * page to paintPage, which scales millimetres to device pixels and draws the primitives in their
 * stored order, so later ones cover earlier ones. Line breaks, line heights and baselines come
 * ready-made in the primitives; nothing is laid out again here. pageText reads the same primitives
 * without drawing.
 */
#include "knih/report/document.h"

#include <QFontMetricsF>
#include <QPagedPaintDevice>
#include <QPainter>
#include <algorithm>

namespace zelvar::knih::report {

std::vector<int> Document::pagesIn(const PageRange& range) const {
    std::vector<int> out;
    // Limits the range to existing pages: with 5 pages, 4 to 9999 gives the indexes 3 and 4. A
    // reversed range, or one past the end, gives an empty list.
    const int from = std::max(1, range.from);
    const int to = std::min(pageCount(), range.to);
    for (int p = from; p <= to; ++p) out.push_back(p - 1);
    return out;
}

QStringList Document::pageText(int index) const {
    QStringList out;
    if (index < 0 || index >= pageCount()) return out;
    struct Line {
        double y, x;
        QString text;
    };
    std::vector<Line> lines;
    for (const Primitive& p : pages[size_t(index)].items) {
        if (p.kind != Primitive::Kind::Text) continue;
        for (int i = 0; i < p.lines.size(); ++i)
            lines.push_back({p.rect.top() + i * p.lineHeight, p.rect.left(), p.lines[i]});
    }
    // Line tops at most 0.01 mm apart count as one row and are ordered by their left edge, so
    // rounding does not tear columns of one row apart.
    std::stable_sort(lines.begin(), lines.end(), [](const Line& a, const Line& b) {
        if (std::abs(a.y - b.y) > 0.01) return a.y < b.y;
        return a.x < b.x;
    });
    for (const Line& l : lines) out.push_back(l.text);
    return out;
}

namespace {

QFont deviceFont(const FontSpec& spec, double pxPerMm, const QPaintDevice* device) {
    QFont f(spec.family);
    // Points are 1/72 inch on paper: scale so that the device's own dpi gives that size at
    // this painter's pixels per millimetre.
    const double dpi = device ? device->logicalDpiY() : 96;
    // On a 300 dpi printer painted at 300 / 25.4 pixels per mm, 9 points stay 9. A 96 dpi device
    // painted at that same scale needs 9 * 300 / 96 = 28.125.
    f.setPointSizeF(spec.size * pxPerMm * 25.4 / dpi);
    f.setBold(spec.bold);
    f.setItalic(spec.italic);
    f.setUnderline(spec.underline);
    // The layout engine measures without kerning too; turning it on here would make lines differ
    // from the width they were broken to.
    f.setKerning(false);
    return f;
}

}  // namespace

void paintPage(QPainter& painter, const Page& page, double pxPerMm) {
    painter.save();
    const auto px = [pxPerMm](const QRectF& r) {
        return QRectF(r.left() * pxPerMm, r.top() * pxPerMm, r.width() * pxPerMm,
                      r.height() * pxPerMm);
    };
    // Remembers the font set last, so a run of texts in one font builds it once. It points into
    // the page, which does not change while it is painted.
    const FontSpec* current = nullptr;
    for (const Primitive& p : page.items) {
        switch (p.kind) {
            case Primitive::Kind::Text: {
                if (!current || !(*current == p.font)) {
                    painter.setFont(deviceFont(p.font, pxPerMm, painter.device()));
                    current = &p.font;
                }
                painter.setPen(p.color);
                const QFontMetricsF fm(painter.font(), painter.device());
                const QRectF r = px(p.rect);
                for (int i = 0; i < p.lines.size(); ++i) {
                    const QString& line = p.lines[i];
                    double x = r.left();
                    if (p.align != Align::Left) {
                        const double w = fm.horizontalAdvance(line);
                        x = p.align == Align::Right ? r.right() - w
                                                    : r.left() + (r.width() - w) / 2;
                    }
                    // drawText takes the baseline, not the top of the line, hence the ascent.
                    const double y = (p.rect.top() + i * p.lineHeight + p.ascent) * pxPerMm;
                    painter.drawText(QPointF(x, y), line);
                }
                break;
            }
            case Primitive::Kind::Line: {
                // At least half a pixel wide, so that a thin line does not fade out at a small
                // scale.
                QPen pen(p.color, std::max(p.penWidth * pxPerMm, 0.5));
                pen.setCapStyle(Qt::FlatCap);
                painter.setPen(pen);
                const QRectF r = px(p.rect);
                painter.drawLine(r.topLeft(), r.bottomRight());
                break;
            }
            case Primitive::Kind::Box: {
                // Qt draws a pen of width 0 as a one-pixel line, so a box without outline needs
                // NoPen.
                if (p.penWidth > 0) {
                    QPen pen(p.color, p.penWidth * pxPerMm);
                    pen.setJoinStyle(Qt::MiterJoin);
                    painter.setPen(pen);
                } else {
                    painter.setPen(Qt::NoPen);
                }
                painter.setBrush(p.fill.isValid() ? QBrush(p.fill) : QBrush(Qt::NoBrush));
                painter.drawRect(px(p.rect));
                painter.setBrush(Qt::NoBrush);
                break;
            }
            case Primitive::Kind::Image:
                painter.setRenderHint(QPainter::SmoothPixmapTransform, p.smooth);
                painter.drawImage(px(p.rect), p.image);
                break;
        }
    }
    painter.restore();
}

bool paintDocument(QPagedPaintDevice& device, const Document& document, const PageRange& range,
                   int copies) {
    QPainter painter;
    if (!painter.begin(&device)) return false;
    const double pxPerMm = device.logicalDpiX() / 25.4;
    const std::vector<int> pages = document.pagesIn(range);
    bool first = true;
    for (int copy = 0; copy < std::max(1, copies); ++copy) {
        for (int index : pages) {
            // begin() has already opened the first page; a new one is asked for only between
            // pages, also between copies, so no blank sheet follows the last.
            if (!first) device.newPage();
            first = false;
            paintPage(painter, document.pages[size_t(index)], pxPerMm);
        }
    }
    return painter.end();
}

}  // namespace zelvar::knih::report
