// PDF and HTML of a rendered report, read back as a person's tools read them: the protocol
// layout over a work table of 120 lines, page ranges, title and author.
#include "knih/report/output.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QRegularExpression>

#include "fakes.h"
#include "helpers.h"
#include "knih/data/dataset.h"

namespace zelvar::testing {
namespace {

// Passed to the layout as p_nadpis and searched for in the PDF and HTML; its Czech letters make
// each such search a check of the encoding as well.
const QString kHeading = QStringLiteral("Protokol kontroly spojitosti číselných řad k 31.01.2024");

QString protokol() {
    return QStringLiteral(ZELVAR_SOURCE_DIR "/sestavy/system/Protokol.report.json");
}

// The number is padded to three digits: line(7) gives "007", two blanks, then a text naming
// FV2024007. No two lines in a test are alike, so a search for one can't hit another. The two
// blanks are why the PDF test passes the line through simplified() before it compares.
QString line(int i) {
    return QStringLiteral("%1  Řada FV: chybí doklad FV%2 – číslo přeskočeno")
        .arg(i, 3, 10, QLatin1Char('0'))
        .arg(2024000 + i);
}

// The protocol over a temporary cursor c_info of `lines` lines of its memo field `text`.
class ProtokolTest : public ::testing::Test {
protected:
    // A failure to render is recorded and an empty document returned, because a method with a
    // return value can't use ASSERT. The PDF tests therefore assert the page count before they go
    // on.
    Document render(int lines) {
        auto c = set.createCursor(
            TableDef(QStringLiteral("c_info"), QString()).m(QStringLiteral("text")));
        EXPECT_TRUE(c.ok());
        for (int i = 1; i <= lines; ++i)
            EXPECT_FALSE(c.value()->appendRow({{QStringLiteral("text"), line(i)}}));
        CursorRows rows(*c.value());
        ReportContext ctx;
        ctx.values.insert(QStringLiteral("p_nadpis"), kHeading);
        auto d = renderLayoutFile(protokol(), rows, ctx);
        EXPECT_TRUE(d.ok()) << d.error().message.toStdString();
        return d.ok() ? d.value() : Document();
    }
    QString file(const QString& name) const { return QDir(dir.path()).filePath(name); }

    // Members are built in this order and destroyed in reverse, so the fakes are in place before
    // the data set is made and outlive it.
    ScopedFakes fakes;
    DataSet set;
    QTemporaryDir dir;
};

TEST_F(ProtokolTest, PdfTextHoldsTheHeadingWithDiacriticsAndEveryLineInOrder) {
    const Document d = render(120);
    // The counts further down rest on this: 120 lines fill one page and run over onto a second.
    ASSERT_EQ(d.pageCount(), 2);
    PdfOptions o;
    o.author = QStringLiteral("Účetní kancelář Žlutý kůň s.r.o.");
    ASSERT_FALSE(writePdf(d, file("protokol.pdf"), o));

    // In the physical layout, with runs of blanks taken as one.
    const QString text =
        poppler(QStringLiteral("pdftotext"), {"-layout", file("protokol.pdf"), "-"}).simplified();
    EXPECT_EQ(text.count(kHeading), 2);  // on both pages
    // Each search starts where the line before was found. A line that is missing, or stands only
    // earlier in the text, gives -1, which is below `at` and stops the test at that line.
    qsizetype at = 0;
    for (int i = 1; i <= 120; ++i) {
        const qsizetype found = text.indexOf(line(i).simplified(), at);
        ASSERT_GE(found, at) << "line " << i << " missing or out of order";
        at = found;
    }
    EXPECT_TRUE(text.contains(QStringLiteral("Strana 1 z 2")));
    EXPECT_TRUE(text.contains(QStringLiteral("Strana 2 z 2")));
    EXPECT_TRUE(text.contains(QStringLiteral("Vytištěno 15.01.2024")));

    const QString info = poppler(QStringLiteral("pdfinfo"), {file("protokol.pdf")});
    // The options set only the author, so this title comes from the document itself and not from
    // the heading. The newline at the end of the pattern rules out a longer title.
    EXPECT_TRUE(info.contains(QRegularExpression(QStringLiteral("Title:\\s+Protokol\n"))));
    EXPECT_TRUE(info.contains(
        QRegularExpression(QStringLiteral("Author:\\s+Účetní kancelář Žlutý kůň s.r.o.\n"))))
        << info.toStdString();
    EXPECT_TRUE(info.contains(QStringLiteral("ZELVAR - Účetní a evidenční systém")));
    // A4 is 210 x 297 mm, or 595.28 x 841.89 points; the pattern allows for the height being
    // rounded or cut off.
    EXPECT_TRUE(
        info.contains(QRegularExpression(QStringLiteral("Page size:\\s+595(\\.\\d+)? x 84[12]"))));
}

TEST_F(ProtokolTest, APageRangeGivesExactlyThosePages) {
    const Document d = render(300);
    ASSERT_EQ(d.pageCount(), 5);
    struct Case {
        PageRange range;
        int pages;
        QStringList shown;
    };
    // Both ends of a range are included and the upper end is cut to the last page: {4, 12} of five
    // pages gives pages 4 and 5. The printed numbers stay those of the whole document, so a
    // cut-out page still says "z 5".
    const Case cases[] = {
        {{2, 3}, 2, {"Strana 2 z 5", "Strana 3 z 5"}},
        {{1, 9999}, 5, {"Strana 1 z 5", "Strana 5 z 5"}},
        {{5, 5}, 1, {"Strana 5 z 5"}},
        {{4, 12}, 2, {"Strana 4 z 5", "Strana 5 z 5"}},
    };
    for (const Case& c : cases) {
        PdfOptions o;
        o.range = c.range;
        ASSERT_FALSE(writePdf(d, file("range.pdf"), o));
        EXPECT_EQ(pdfPages(file("range.pdf")), c.pages) << c.range.from << "-" << c.range.to;
        const QString text = poppler(QStringLiteral("pdftotext"), {file("range.pdf"), "-"});
        for (const QString& s : c.shown) EXPECT_TRUE(text.contains(s)) << s.toStdString();
        // One page footer per page written: with the page count above, this shows that no page
        // from outside the range got in.
        EXPECT_EQ(text.count(QStringLiteral("Strana ")), c.pages);
    }
    PdfOptions none;
    // The range starts after page 5, so nothing is left to write. The caller gets a message, and
    // no empty file may be left behind.
    none.range = {6, 9};
    EXPECT_EQ(writePdf(d, file("none.pdf"), none).message,
              QStringLiteral("Zvolený rozsah stran sestavy neobsahuje žádnou stranu."));
    EXPECT_FALSE(QFile::exists(file("none.pdf")));
}

TEST_F(ProtokolTest, HtmlHasOnePageBlockPerPageWithTheTextEscaped) {
    const Document d = render(120);
    ASSERT_FALSE(writeHtml(d, file("protokol.html"), {2, 2}));
    QFile f(file("protokol.html"));
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const QString html = QString::fromUtf8(f.readAll());
    EXPECT_TRUE(html.startsWith(QStringLiteral("<!DOCTYPE html>")));
    EXPECT_TRUE(html.contains(QStringLiteral("<meta charset=\"utf-8\">")));
    EXPECT_EQ(html.count(QStringLiteral("<div class=\"page\">")), 1);
    EXPECT_TRUE(html.contains(kHeading));
    // Compared without simplified(), unlike the PDF text, so the two blanks after the number must
    // come through unchanged.
    EXPECT_TRUE(html.contains(line(120)));
    EXPECT_FALSE(html.contains(line(1)));  // page 1 is outside the range
    EXPECT_TRUE(html.contains(QStringLiteral("Strana 2 z 2")));
    EXPECT_EQ(htmlText(d).count(QStringLiteral("<div class=\"page\">")), 2);

    // A document built by hand, without a layout, puts markup into both the title and a text line,
    // since each is written to a different place in the HTML.
    Document markup;
    markup.title = QStringLiteral("<b>");
    markup.pages.resize(1);
    Primitive p;
    p.lines = {QStringLiteral("<script>alert(1)</script> & ok")};
    markup.pages[0].items.push_back(p);
    const QString escaped = htmlText(markup);
    EXPECT_FALSE(escaped.contains(QStringLiteral("<script>")));
    EXPECT_TRUE(escaped.contains(QStringLiteral("&lt;script&gt;alert(1)&lt;/script&gt; &amp; ok")));
    EXPECT_TRUE(escaped.contains(QStringLiteral("<title>&lt;b&gt;</title>")));
}

}  // namespace
}  // namespace zelvar::testing
