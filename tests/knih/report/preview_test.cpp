// The preview window (offscreen) and printing through QPrinter without a dialog: page moves,
// zoom, and a page range printed in whole copies.
#include "knih/report/ui/preview.h"

#include <gtest/gtest.h>

#include <QAction>
#include <QLabel>
#include <QPrinter>
#include <QScrollArea>
#include <QSignalSpy>
#include <QSpinBox>
#include <QTest>

#include "fakes.h"
#include "helpers.h"
#include "knih/report/ui/printing.h"

namespace zelvar::testing {
namespace {

// The detail band is 270 high, so only one fits on a page and n rows give n pages. The expression
// reads only _pageno, so the rows can hold empty values. The filled box gives the screen test a
// colour to look for.
std::shared_ptr<Document> pages(int n) {
    const Layout l = layoutFrom(R"({"bands": {"detail": {"height": 270, "objects": [
        {"x": 0, "y": 0, "width": 100, "height": 8, "expr": "'Strana ' + _pageno",
         "font": {"size": 20, "bold": true}},
        {"type": "box", "x": 0, "y": 20, "width": 180, "height": 100, "fill": "#336699"}]}}})");
    std::vector<std::vector<Value>> rows(size_t(n), std::vector<Value>{Value{}});
    ValueRows source(QStringLiteral("c"), {"x"}, rows);
    return std::make_shared<Document>(renderOk(l, source));
}

// Finds an action by its object name. An unknown name gives null and the tests use the result at
// once, so the names here must match those set in the window.
QAction* action(QWidget& w, const char* name) {
    return w.findChild<QAction*>(QString::fromLatin1(name));
}

TEST(ReportPreview, MovesBetweenPagesAndZooms) {
    ScopedFakes fakes;
    auto doc = pages(3);
    ASSERT_EQ(doc->pageCount(), 3);
    ReportPreview w(doc);
    w.resize(800, 900);
    w.show();
    // The window must be on the screen before the fit and the screenshot below, which depend on
    // the real size of the viewport.
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&w));
    EXPECT_EQ(w.windowTitle(), QStringLiteral("Test"));
    EXPECT_EQ(w.pageCount(), 3);
    EXPECT_EQ(w.currentPage(), 1);
    EXPECT_EQ(w.findChild<QLabel*>(QStringLiteral("pageCount"))->text(), QStringLiteral(" z 3 "));
    auto* box = w.findChild<QSpinBox*>(QStringLiteral("page"));
    EXPECT_FALSE(action(w, "previous")->isEnabled());
    EXPECT_FALSE(action(w, "print")->isVisible());  // no printer given

    action(w, "next")->trigger();
    EXPECT_EQ(w.currentPage(), 2);
    // The page box and the current page follow each other: here an action moves the page and the
    // box shows it, further down setting the box moves the page.
    EXPECT_EQ(box->value(), 2);
    action(w, "last")->trigger();
    EXPECT_EQ(w.currentPage(), 3);
    EXPECT_FALSE(action(w, "next")->isEnabled());
    QTest::keyClick(&w, Qt::Key_PageUp);
    EXPECT_EQ(w.currentPage(), 2);
    action(w, "first")->trigger();
    EXPECT_EQ(w.currentPage(), 1);
    box->setValue(3);
    EXPECT_EQ(w.currentPage(), 3);

    w.setZoom(1);
    action(w, "zoomIn")->trigger();
    EXPECT_DOUBLE_EQ(w.zoom(), 1.25);
    EXPECT_EQ(w.currentPage(), 3);  // zoom keeps the page
    action(w, "zoomOut")->trigger();
    EXPECT_DOUBLE_EQ(w.zoom(), 1);
    action(w, "fitPage")->trigger();
    auto* area = w.findChild<QScrollArea*>(QStringLiteral("pages"));
    // Page height in pixels: millimetres over 25.4 give inches, times dots per inch and zoom. At
    // 96 dpi and zoom 1 that is about 1122 pixels, more than the 900 of this window, so fitting
    // has to shrink the page.
    const double pageHeight = 297 * w.zoom() * w.logicalDpiX() / 25.4;
    EXPECT_LE(pageHeight, area->viewport()->height());
    // The lower bound keeps a far too small zoom from passing as a fit.
    EXPECT_GT(pageHeight, area->viewport()->height() * 0.8);

    // What is shown is painted from the page: the blue box is on the screen.
    action(w, "first")->trigger();
    // Only every second pixel in each direction is looked at, about a quarter of them, so 100 hits
    // stand for some 400 pixels of exactly the box's fill colour.
    const QImage shot = area->viewport()->grab().toImage();
    int blue = 0;
    for (int y = 0; y < shot.height(); y += 2)
        for (int x = 0; x < shot.width(); x += 2)
            if (shot.pixelColor(x, y) == QColor(0x33, 0x66, 0x99)) ++blue;
    EXPECT_GT(blue, 100);
}

TEST(ReportPrinting, PrintsTheRangeInWholeCopiesWithoutADialog) {
    ScopedFakes fakes;
    auto doc = pages(5);
    QTemporaryDir dir;
    const QString out = QDir(dir.path()).filePath(QStringLiteral("tisk.pdf"));
    // Printing to a PDF file needs no installed printer and lets the test read the result back.
    QPrinter printer(QPrinter::HighResolution);
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setOutputFileName(out);

    ReportPreview w(doc);
    QSignalSpy printed(&w, &ReportPreview::printed);
    // Pages 2 to 3 in two copies, so four pages in the output. Giving a printer is also what makes
    // the print action visible.
    w.setPrinter(&printer, {{2, 3}, 2});
    EXPECT_TRUE(action(w, "print")->isVisible());
    action(w, "print")->trigger();
    EXPECT_EQ(printed.count(), 1);
    EXPECT_EQ(pdfPages(out), 4);
    const QString text = poppler(QStringLiteral("pdftotext"), {out, "-"});
    // pdftotext ends each page with a form feed, so each part is one page; the empty part after
    // the last one is dropped. The order 2, 3, 2, 3 means whole copies, where 2, 2, 3, 3 would be
    // page by page.
    const QStringList order = text.split(QLatin1Char('\f'), Qt::SkipEmptyParts);
    ASSERT_GE(order.size(), 4);
    const char* expected[] = {"Strana 2", "Strana 3", "Strana 2", "Strana 3"};
    for (int i = 0; i < 4; ++i) EXPECT_EQ(order[i].trimmed(), QString::fromLatin1(expected[i]));

    EXPECT_EQ(printDocument(*doc, printer, {{8, 9}, 1}).message,
              QStringLiteral("Zvolený rozsah stran sestavy neobsahuje žádnou stranu."));
    EXPECT_EQ(printDocument(*doc, QStringLiteral("Neexistující tiskárna")).message,
              QStringLiteral("Tiskárna „Neexistující tiskárna“ není k dispozici."));
    // Both errors above come back as return values; no message box was opened for them.
    EXPECT_TRUE(fakes.messages->boxes.empty());
}

}  // namespace
}  // namespace zelvar::testing
