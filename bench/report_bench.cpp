// The report engine over 30,000 rows of a temporary cursor: a journal grouped by account with
// group totals, page totals and "Strana N z M", laid out to about 1,000 pages and written as
// PDF. The raw baseline paints the same rows' texts straight onto a PDF writer, 30 to a page,
// without layout. Prints both times and their ratio. `report_bench FILE.pdf` keeps the PDF.
#include <QElapsedTimer>
#include <QFile>
#include <QFontMetricsF>
#include <QGuiApplication>
#include <QPageSize>
#include <QPainter>
#include <QPdfWriter>
#include <QTemporaryDir>
#include <cstdio>

#include "knih/core/services.h"
#include "knih/data/dataset.h"
#include "knih/report/report.h"

using namespace zelvar::knih;
using namespace zelvar::knih::report;

namespace {

// Dividing the rows by the accounts gives 500 rows per group; row() relies on this to number the
// accounts.
constexpr int kRows = 30000;
constexpr int kAccounts = 60;

// Positions are in millimetres from the margins. A4 less the side margins leaves 185 across, the
// length of the rules. In height, 297 less margins, page header and page footer leaves 257; a
// repeated group header takes 7, and 30 detail bands of 8.1 (243) fit in the rest. The variables
// differ in their reset: per account, per page, or none for the grand total. _pagecount in the
// page footer needs the number of pages before any footer text is final.
const char* const kLayout = R"json({
  "title": "Účetní deník",
  "page": {"size": "A4", "margins": {"left": 15, "top": 10, "right": 10, "bottom": 10}},
  "font": {"family": "DejaVu Sans", "size": 8},
  "groups": [{"name": "ucet", "expr": "ucet", "repeatHeader": true,
    "header": {"height": 7, "objects": [
      {"type": "text", "x": 0, "y": 1, "width": 120, "height": 5, "expr": "'Účet ' + ucet",
       "font": {"bold": true}}]},
    "footer": {"height": 7, "objects": [
      {"type": "line", "x": 120, "y": 0.5, "width": 65, "height": 0},
      {"type": "text", "x": 0, "y": 1, "width": 120, "height": 5,
       "expr": "'Celkem účet ' + ucet + ' (' + v_pocet + ' řádků)'"},
      {"type": "text", "x": 145, "y": 1, "width": 40, "height": 5, "expr": "v_ucet",
       "format": "N2", "align": "right", "font": {"bold": true}}]}}],
  "variables": [
    {"name": "v_ucet", "expr": "castka", "reset": "ucet"},
    {"name": "v_pocet", "calc": "count", "reset": "ucet"},
    {"name": "v_strana", "expr": "castka", "reset": "page"},
    {"name": "v_celkem", "expr": "castka"}],
  "bands": {
    "pageHeader": {"height": 12, "objects": [
      {"type": "text", "x": 0, "y": 0, "width": 120, "height": 6, "text": "Účetní deník",
       "font": {"size": 12, "bold": true}},
      {"type": "text", "x": 0, "y": 7, "width": 25, "height": 4, "text": "Doklad"},
      {"type": "text", "x": 27, "y": 7, "width": 20, "height": 4, "text": "Datum"},
      {"type": "text", "x": 49, "y": 7, "width": 90, "height": 4, "text": "Popis"},
      {"type": "text", "x": 145, "y": 7, "width": 40, "height": 4, "text": "Částka",
       "align": "right"},
      {"type": "line", "x": 0, "y": 11.5, "width": 185, "height": 0, "pen": 0.3}]},
    "detail": {"height": 8.1, "objects": [
      {"type": "field", "x": 0, "y": 0, "width": 25, "height": 4, "field": "doklad"},
      {"type": "field", "x": 27, "y": 0, "width": 20, "height": 4, "field": "datum"},
      {"type": "field", "x": 49, "y": 0, "width": 94, "height": 4, "field": "popis",
       "wrap": false},
      {"type": "text", "x": 145, "y": 0, "width": 40, "height": 4, "expr": "castka",
       "format": "N2", "align": "right", "printWhen": "castka <> 0"}]},
    "summary": {"height": 8, "objects": [
      {"type": "text", "x": 0, "y": 2, "width": 120, "height": 5, "text": "Celkem deník",
       "font": {"bold": true}},
      {"type": "text", "x": 145, "y": 2, "width": 40, "height": 5, "expr": "v_celkem",
       "format": "N2", "align": "right", "font": {"bold": true}}]},
    "pageFooter": {"height": 8, "objects": [
      {"type": "line", "x": 0, "y": 1, "width": 185, "height": 0},
      {"type": "text", "x": 0, "y": 2.5, "width": 90, "height": 4,
       "expr": "'Na stránce ' + format(v_strana, 'N2')"},
      {"type": "text", "x": 95, "y": 2.5, "width": 90, "height": 4,
       "expr": "'Strana ' + _pageno + ' z ' + _pagecount", "align": "right"}]}
  }
})json";

struct Row {
    QString doklad;
    Date datum;
    QString popis;
    Decimal castka;
    QString ucet;
};

// Accounts rise with i, so the rows arrive already grouped, as the layout's group on ucet needs.
// Row 1234 becomes ID00001234, 2024-11-03, 773046 hundredths = 7730.46 and account 311002. Amounts
// start at 10.00, so the layout's condition castka <> 0 holds for every row.
Row row(int i) {
    return {QStringLiteral("ID%1").arg(i, 8, 10, QLatin1Char('0')),
            Date(2024, 1 + i % 12, 1 + i % 28), QStringLiteral("Úhrada faktury č. %1").arg(i),
            Decimal::fromUnscaled(1000 + (i * 7919) % 900000, 2),
            QString::number(311000 + i / (kRows / kAccounts))};
}

// The rows' texts painted straight onto a PDF: the cost of drawing without any layout.
qint64 rawBaseline(const QString& path, int pages) {
    QElapsedTimer clock;
    clock.start();
    QPdfWriter writer(path);
    // Resolution, page size and margins are set before the painter begins, since it takes its page
    // geometry from the writer.
    writer.setResolution(1200);
    writer.setPageSize(QPageSize(QPageSize::A4));
    // Without writer margins the origin is the corner of the sheet, so the positions below include
    // the layout's left margin of 15: the date stands at 15 + 27 = 42 mm and the description at 15
    // + 49 = 64 mm.
    writer.setPageMargins(QMarginsF(0, 0, 0, 0));
    QPainter p(&writer);
    QFont f(QStringLiteral("DejaVu Sans"));
    f.setPointSizeF(8);
    p.setFont(f);
    // Painter units per millimetre: 1200 / 25.4 is about 47.24.
    const double mm = writer.resolution() / 25.4;
    // Division rounded up, so the rows never need more than the given number of pages: 1,000 pages
    // give 30 rows each, 999 pages give 31. The page count must be above zero.
    const int perPage = (kRows + pages - 1) / pages;
    for (int i = 0; i < kRows; ++i) {
        // The writer starts with its first page open, so row 0 must not ask for another one or the
        // file would begin with a blank page.
        if (i > 0 && i % perPage == 0) writer.newPage();
        // The first baseline lies 25 mm from the top; with 30 rows a page the last is at 25 + 29 *
        // 8 = 257 mm, still on the sheet.
        const double y = (25 + (i % perPage) * 8) * mm;
        const Row r = row(i);
        p.drawText(QPointF(15 * mm, y), r.doklad);
        p.drawText(QPointF(42 * mm, y), r.datum.toText());
        p.drawText(QPointF(64 * mm, y), r.popis);
        p.drawText(QPointF(170 * mm, y), r.castka.format(2, true));
    }
    // Ending the painter finishes the PDF, which has to happen before the clock is read for the
    // writing to be counted.
    p.end();
    return clock.elapsed();
}

}  // namespace

int main(int argc, char** argv) {
    // Set before the application object, which loads the platform plugin. Any value already in the
    // environment is replaced.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    installDefaultServices();
    QTemporaryDir dir;
    // A file named on the command line stays; otherwise the PDF goes into the temporary directory
    // and is removed with it when main returns.
    const QString out = argc > 1 ? QString::fromLocal8Bit(argv[1]) : dir.filePath("bench.pdf");

    DataSet set;
    auto c = set.createCursor(TableDef(QStringLiteral("c_denik"), QString())
                                  .c(QStringLiteral("doklad"), 10)
                                  .d(QStringLiteral("datum"))
                                  .c(QStringLiteral("popis"), 40)
                                  .n(QStringLiteral("castka"), 14, 2)
                                  .c(QStringLiteral("ucet"), 6));
    if (!c) {
        std::fprintf(stderr, "%s\n", qPrintable(c.error().message));
        return 1;
    }
    Cursor& cursor = *c.value();
    {
        // One transaction holds all 30,000 appends. Filling the cursor and parsing the layout both
        // come before the clock starts, so neither enters the engine's time.
        Transaction tx(set.work());
        for (int i = 0; i < kRows; ++i) {
            const Row r = row(i);
            cursor.appendRow({{QStringLiteral("doklad"), r.doklad},
                              {QStringLiteral("datum"), r.datum},
                              {QStringLiteral("popis"), r.popis},
                              {QStringLiteral("castka"), r.castka},
                              {QStringLiteral("ucet"), r.ucet}});
        }
        tx.commit();
    }
    auto layout = parseLayout(kLayout, LayoutKind::Report, QStringLiteral("Účetní deník"));
    if (!layout) {
        std::fprintf(stderr, "%s\n", qPrintable(layout.error().message));
        return 1;
    }

    QElapsedTimer clock;
    clock.start();
    CursorRows rows(cursor);
    // The time is taken before the result is tested. The document stays in memory and is used
    // twice more, by writePdf and for the baseline's page count.
    auto doc = LayoutRenderer::render(*layout, rows, {});
    const qint64 layoutMs = clock.elapsed();
    if (!doc) {
        std::fprintf(stderr, "%s\n", qPrintable(doc.error().message));
        return 1;
    }
    // Restarting here keeps the error check above out of the PDF time.
    clock.restart();
    PdfOptions pdf;
    pdf.author = QStringLiteral("Benchmark");
    if (ReportError e = writePdf(*doc, out, pdf)) {
        std::fprintf(stderr, "%s\n", qPrintable(e.message));
        return 1;
    }
    const qint64 pdfMs = clock.elapsed();
    // The baseline must follow the rendering because it spreads its rows over the engine's page
    // count. It also builds each row again with row(i), where the engine read them from the
    // cursor.
    const qint64 rawMs = rawBaseline(dir.filePath("raw.pdf"), doc->pageCount());
    const qint64 engineMs = layoutMs + pdfMs;

    std::printf("report engine: %d rows, %d pages\n", kRows, doc->pageCount());
    std::printf("  layout (two passes for page N of M): %lld ms\n",
                static_cast<long long>(layoutMs));
    // The size is read from the finished file and cut to whole units of 1,024 bytes.
    std::printf("  PDF (%lld kB): %lld ms\n", static_cast<long long>(QFile(out).size() / 1024),
                static_cast<long long>(pdfMs));
    std::printf("  total: %lld ms\n", static_cast<long long>(engineMs));
    std::printf("raw QPainter onto QPdfWriter, same texts: %lld ms\n",
                static_cast<long long>(rawMs));
    std::printf("ratio engine / raw: %.2f\n", rawMs > 0 ? double(engineMs) / double(rawMs) : 0.0);
    return 0;
}
