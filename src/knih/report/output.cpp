/*
 * Turns a rendered document into PDF or HTML files. For a PDF the pages are painted into a byte
 * array, qpdf parses those bytes again to set the information dictionary, and the result is saved.
 * For HTML the page is built as one string, with each primitive becoming a positioned element or
 * an SVG shape. Both writers check the page range first and finish in save, so nothing touches the
 * disk until the content is complete in memory.
 */
#include "knih/report/output.h"

#include <QBuffer>
#include <QPageSize>
#include <QPdfWriter>
#include <QSaveFile>
#include <exception>
#include <qpdf/Buffer.hh>
#include <qpdf/QPDF.hh>
#include <qpdf/QPDFObjectHandle.hh>
#include <qpdf/QPDFWriter.hh>

namespace zelvar::knih::report {

namespace {

const QString kCreator = QStringLiteral("ZELVAR - Účetní a evidenční systém");

QString noPages() {
    return QStringLiteral("Zvolený rozsah stran sestavy neobsahuje žádnou stranu.");
}

// Qt's PDF writer knows no author: the information dictionary is written here.
ReportResult<QByteArray> withInfo(const QByteArray& pdf, const QString& title,
                                  const QString& author) {
    // qpdf reports broken input and write failures by throwing; the exceptions stop here and
    // become a ReportError.
    try {
        QPDF q;
        q.setSuppressWarnings(true);
        // qpdf reads from this memory without copying it, so pdf has to stay unchanged until the
        // writer below is done.
        q.processMemoryFile("report", pdf.constData(), size_t(pdf.size()));
        QPDFObjectHandle trailer = q.getTrailer();
        QPDFObjectHandle info = trailer.getKey("/Info");
        // Without a usable dictionary a new one is attached to the trailer; the keys set below
        // would otherwise not be reachable from the file.
        if (!info.isDictionary()) {
            info = q.makeIndirectObject(QPDFObjectHandle::newDictionary());
            trailer.replaceKey("/Info", info);
        }
        info.replaceKey("/Title", QPDFObjectHandle::newUnicodeString(title.toStdString()));
        // Qt writes the creator in a single-byte encoding, which loses the Czech letters.
        info.replaceKey("/Creator", QPDFObjectHandle::newUnicodeString(kCreator.toStdString()));
        // An empty author leaves the key as it was rather than writing an empty string.
        if (!author.isEmpty())
            info.replaceKey("/Author", QPDFObjectHandle::newUnicodeString(author.toStdString()));
        QPDFWriter w(q);
        w.setOutputMemory();
        w.write();
        // The buffer belongs to qpdf's shared pointer, so the bytes are copied into the returned
        // array before it goes.
        auto buffer = w.getBufferSharedPointer();
        return QByteArray(reinterpret_cast<const char*>(buffer->getBuffer()),
                          qsizetype(buffer->getSize()));
    } catch (const std::exception& e) {
        return ReportError{QStringLiteral("PDF sestavy nelze vytvořit: %1.")
                               .arg(QString::fromStdString(e.what()))};
    }
}

// QSaveFile writes to a temporary file and commit() renames it over the target. If opening fails,
// a write is short or the commit fails, the old file stays and the destructor drops the temporary
// one.
ReportError save(const QString& path, const QByteArray& bytes) {
    QSaveFile f(path);
    if (!f.open(QIODevice::WriteOnly) || f.write(bytes) != bytes.size() || !f.commit())
        return ReportError{
            // Both values go in with one arg call, so a "%2" inside the path is not taken for a
            // placeholder.
            QStringLiteral("Soubor „%1“ nelze zapsat: %2.").arg(path, f.errorString())};
    return {};
}

// Always a decimal point, as CSS needs, whatever the locale: 210 gives "210.00mm".
QString mm(double v) { return QString::number(v, 'f', 2) + QStringLiteral("mm"); }
QString num(double v) { return QString::number(v, 'f', 2); }

// The result sits inside a double-quoted style attribute, with the family in single quotes.
// Escaping covers the double quote but not the single one, which is removed so that it cannot end
// the family name early.
QString css(const FontSpec& f) {
    QString s = QStringLiteral("font-family:'%1';font-size:%2pt")
                    .arg(f.family.toHtmlEscaped().replace(QLatin1Char('\''), QString()))
                    .arg(f.size);
    if (f.bold) s += QStringLiteral(";font-weight:bold");
    if (f.italic) s += QStringLiteral(";font-style:italic");
    if (f.underline) s += QStringLiteral(";text-decoration:underline");
    return s;
}

// Embeds the image as a data URI, so the HTML needs no files beside it.
QString pngData(const QImage& image) {
    QByteArray bytes;
    QBuffer b(&bytes);
    b.open(QIODevice::WriteOnly);
    image.save(&b, "PNG");
    return QStringLiteral("data:image/png;base64,") + QString::fromLatin1(bytes.toBase64());
}

}  // namespace

ReportResult<QByteArray> pdfBytes(const Document& document, const PdfOptions& options) {
    // Checked before painting, so that the caller gets the message about the range and not a
    // general PDF failure.
    if (document.pagesIn(options.range).empty()) return ReportError{noPages()};
    QByteArray bytes;
    {
        // The inner block destroys the writer and then the buffer before withInfo parses the
        // bytes, which must be a finished PDF by then.
        QBuffer buffer(&bytes);
        buffer.open(QIODevice::WriteOnly);
        QPdfWriter writer(&buffer);
        writer.setResolution(options.resolution);
        writer.setPageSize(QPageSize(document.pageSize, QPageSize::Millimeter));
        // Zero margins put the painter's origin at the corner of the paper, from which the
        // primitives are measured.
        writer.setPageMargins(QMarginsF(0, 0, 0, 0));
        const QString title = options.title.isEmpty() ? document.title : options.title;
        writer.setTitle(title);
        if (!paintDocument(writer, document, options.range))
            return ReportError{QStringLiteral("PDF sestavy nelze vytvořit.")};
    }
    return withInfo(bytes, options.title.isEmpty() ? document.title : options.title,
                    options.author);
}

ReportError writePdf(const Document& document, const QString& path, const PdfOptions& options) {
    auto bytes = pdfBytes(document, options);
    // A failed rendering returns here, before the target file is opened.
    if (!bytes) return bytes.error();
    return save(path, *bytes);
}

// Coordinates are millimetres throughout. Each page collects shapes in svg and texts and images in
// body; the SVG is written first, so texts and images lie over lines and boxes whatever their
// order in page.items. A range without pages gives a valid HTML page with an empty body.
QString htmlText(const Document& document, const PageRange& range) {
    const QSizeF size = document.pageSize;
    QString h;
    h += QStringLiteral(
             "<!DOCTYPE html>\n<html lang=\"cs\">\n<head>\n<meta charset=\"utf-8\">\n"
             "<title>%1</title>\n<style>\n"
             "body{background:#888;margin:0;padding:8mm 0}\n"
             ".page{position:relative;overflow:hidden;background:#fff;margin:0 auto 8mm;"
             "width:%2;height:%3}\n"
             ".page svg{position:absolute;left:0;top:0}\n"
             ".t{position:absolute;white-space:pre;margin:0;overflow:hidden}\n"
             ".i{position:absolute}\n"
             "@media print{body{background:none;padding:0}"
             ".page{margin:0;page-break-after:always}}\n"
             "</style>\n</head>\n<body>\n")
             .arg(document.title.toHtmlEscaped(), mm(size.width()), mm(size.height()));
    for (int index : document.pagesIn(range)) {
        const Page& page = document.pages[size_t(index)];
        h += QStringLiteral("<div class=\"page\">\n");
        QString svg, body;
        for (const Primitive& p : page.items) {
            const QRectF& r = p.rect;
            switch (p.kind) {
                case Primitive::Kind::Text: {
                    const char* align = p.align == Align::Right    ? "right"
                                        : p.align == Align::Center ? "center"
                                                                   : "left";
                    QStringList escaped;
                    // Lines are escaped one by one before joining, because escaping afterwards
                    // would turn the br tags into visible text.
                    for (const QString& line : p.lines) escaped << line.toHtmlEscaped();
                    // The block is at least as high as its lines, since the style hides overflow:
                    // three lines of 5 mm in a rectangle 10 mm high give 15.00mm. All nine values
                    // are filled in by one call, so percent signs in the report text stay as they
                    // are.
                    body += QStringLiteral(
                                "<div class=\"t\" style=\"left:%1;top:%2;width:%3;"
                                "height:%4;line-height:%5;text-align:%6;color:%7;%8\">"
                                "%9</div>\n")
                                .arg(mm(r.left()), mm(r.top()), mm(r.width()),
                                     mm(std::max(r.height(), p.lines.size() * p.lineHeight)),
                                     mm(p.lineHeight), QLatin1String(align), p.color.name(),
                                     css(p.font), escaped.join(QStringLiteral("<br>")));
                    break;
                }
                case Primitive::Kind::Line:
                    // The rectangle's corners are the end points: left 10, top 20, width 50 and
                    // height 0 draw from 10,20 to 60,20. The pen is at least 0.1 mm, because SVG
                    // draws nothing for a stroke of zero width.
                    svg += QStringLiteral(
                               "<line x1=\"%1\" y1=\"%2\" x2=\"%3\" y2=\"%4\" "
                               "stroke=\"%5\" stroke-width=\"%6\"/>\n")
                               .arg(num(r.left()), num(r.top()), num(r.right()), num(r.bottom()),
                                    p.color.name(), num(std::max(p.penWidth, 0.1)));
                    break;
                case Primitive::Kind::Box:
                    // An invalid fill colour means a transparent box, and a pen width of 0 a box
                    // without a border.
                    svg += QStringLiteral(
                               "<rect x=\"%1\" y=\"%2\" width=\"%3\" height=\"%4\" "
                               "fill=\"%5\" stroke=\"%6\" stroke-width=\"%7\"/>\n")
                               .arg(num(r.left()), num(r.top()), num(r.width()), num(r.height()),
                                    p.fill.isValid() ? p.fill.name() : QStringLiteral("none"),
                                    p.penWidth > 0 ? p.color.name() : QStringLiteral("none"),
                                    num(p.penWidth));
                    break;
                case Primitive::Kind::Image:
                    // Without smoothing the browser is told to keep hard pixel edges when it
                    // scales the image.
                    body += QStringLiteral(
                                "<img class=\"i\" alt=\"\" style=\"left:%1;top:%2;"
                                "width:%3;height:%4%5\" src=\"%6\">\n")
                                .arg(mm(r.left()), mm(r.top()), mm(r.width()), mm(r.height()),
                                     p.smooth ? QString()
                                              : QStringLiteral(";image-rendering:pixelated"),
                                     pngData(p.image));
                    break;
            }
        }
        // The viewBox has the page's size in millimetres, so one SVG unit is one millimetre and
        // the shapes need no conversion.
        if (!svg.isEmpty())
            h +=
                QStringLiteral("<svg width=\"%1\" height=\"%2\" viewBox=\"0 0 %3 %4\">\n%5</svg>\n")
                    .arg(mm(size.width()), mm(size.height()), num(size.width()), num(size.height()),
                         svg);
        h += body + QStringLiteral("</div>\n");
    }
    h += QStringLiteral("</body>\n</html>\n");
    return h;
}

ReportError writeHtml(const Document& document, const QString& path, const PageRange& range) {
    if (document.pagesIn(range).empty()) return ReportError{noPages()};
    return save(path, htmlText(document, range).toUtf8());
}

}  // namespace zelvar::knih::report
