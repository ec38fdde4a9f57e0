// The layout engine: groups and their totals, page breaks and page numbers, label grids with
// copies and a start position, stretching texts split across pages, print-when conditions,
// the Cursor as row source, and the faults it reports instead of printing.
#include "knih/report/engine.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>

#include "fakes.h"
#include "helpers.h"
#include "knih/data/dataset.h"

namespace zelvar::testing {
namespace {

// The two columns are named here once, as skupina and castka, and the source as c_data. The fault
// tests pass the same alias and column names to LayoutRenderer::check(), which sees no rows, so a
// rename here has to be repeated there. Amounts are given as text and go through dec(), which
// keeps binary floating point out of the expected totals.
ValueRows amounts(const std::vector<std::pair<const char*, const char*>>& rows) {
    std::vector<std::vector<Value>> v;
    for (const auto& [group, amount] : rows) v.push_back({QString::fromUtf8(group), dec(amount)});
    return ValueRows(QStringLiteral("c_data"), {"skupina", "castka"}, std::move(v));
}

// Three kinds of reset meet in one layout: v_suma and v_pocet start again with each group, while
// v_vse, v_max and v_prumer have no reset and run over the whole report. The average is therefore
// 3.85 / 5 rows = 0.77, not an average of group totals. A footer is printed once the next group's
// row is known, yet it must still show the old group: "Celkem A: 0,30 (2)" comes before "Skupina
// B".
TEST(ReportGroups, TotalsAreExactAndResetAtEachGroup) {
    const Layout l = layoutFrom(R"({
      "groups": [{"name": "skupina", "expr": "skupina",
                  "header": {"height": 5, "objects": [{"x": 0, "width": 100, "height": 5,
                             "expr": "'Skupina ' + skupina"}]},
                  "footer": {"height": 5, "objects": [{"x": 0, "width": 100, "height": 5,
                             "expr": "'Celkem ' + skupina + ': ' + format(v_suma, 'N2') + ' (' + v_pocet + ')'"}]}}],
      "variables": [{"name": "v_suma", "expr": "castka", "reset": "skupina"},
                    {"name": "v_pocet", "calc": "count", "reset": "skupina"},
                    {"name": "v_vse", "expr": "castka"},
                    {"name": "v_max", "calc": "max", "expr": "castka"},
                    {"name": "v_prumer", "calc": "avg", "expr": "castka"}],
      "bands": {
        "detail": {"height": 5, "objects": [{"x": 10, "width": 50, "height": 5,
                   "expr": "_recno + '. ' + castka"}]},
        "summary": {"height": 5, "objects": [{"x": 0, "width": 150, "height": 5,
                   "expr": "'Vše ' + v_vse + ' max ' + v_max + ' průměr ' + v_prumer"}]}}
    })");
    // The groups have two, two and one rows, so a total that is not reset shows at once: B would
    // give 3,80 instead of 3,50. The last group, C, has no following row to close it, so its
    // footer depends on the end of the data closing the group before the summary is printed.
    ValueRows rows =
        amounts({{"A", "0.10"}, {"A", "0.20"}, {"B", "1.00"}, {"B", "2.50"}, {"C", "0.05"}});
    const Document d = renderOk(l, rows);
    EXPECT_EQ(allText(d),
              (QStringList{"Skupina A", "1. 0,10", "2. 0,20", "Celkem A: 0,30 (2)", "Skupina B",
                           "3. 1,00", "4. 2,50", "Celkem B: 3,50 (2)", "Skupina C", "5. 0,05",
                           "Celkem C: 0,05 (1)", "Vše 3,85 max 2,50 průměr 0,77"}));
}

// Comparing each group's own expression is not enough. Between the first two rows mesic stays 12
// and just rok changes, but the month group has to close as well, or v_mesic would run on to 1 + 2
// + 3 = 6 under "měsíc 12". Closing goes from the inner group outwards, so the month's footer
// precedes the year's. The later change from month 12 to 1 closes the inner group alone, and v_rok
// goes on to 2 + 3 + 4 = 9.
TEST(ReportGroups, NestedGroupsCloseInnerFirstAndAnOuterChangeClosesBoth) {
    const Layout l = layoutFrom(R"({
      "groups": [
        {"name": "rok", "expr": "rok", "footer": {"height": 5, "objects": [
            {"width": 80, "height": 5, "expr": "'rok ' + rok + ' ' + v_rok"}]}},
        {"name": "mesic", "expr": "mesic", "footer": {"height": 5, "objects": [
            {"width": 80, "height": 5, "expr": "'měsíc ' + mesic + ' ' + v_mesic"}]}}],
      "variables": [{"name": "v_rok", "expr": "castka", "reset": "rok"},
                    {"name": "v_mesic", "expr": "castka", "reset": "mesic"}],
      "bands": {"detail": {"height": 5}}
    })");
    ValueRows rows(QStringLiteral("c"), {"rok", "mesic", "castka"},
                   {{dec("2023"), dec("12"), dec("1")},
                    {dec("2024"), dec("12"), dec("2")},  // same month number, other year
                    {dec("2024"), dec("12"), dec("3")},
                    {dec("2024"), dec("1"), dec("4")}});
    EXPECT_EQ(allText(renderOk(l, rows)),
              (QStringList{"měsíc 12 1", "rok 2023 1", "měsíc 12 5", "měsíc 1 4", "rok 2024 9"}));
}

// 40 rows of 10 mm on pages with 250 mm of body: 25 rows a page.
const char* const kPaged = R"({
  "page": {"size": "A4", "margins": {"left": 10, "top": 10, "right": 10, "bottom": 10}},
  "variables": [{"name": "v_strana", "expr": "castka", "reset": "page"}],
  "bands": {
    "pageHeader": {"height": 10, "objects": [{"width": 100, "height": 5, "text": "Záhlaví"}]},
    "detail": {"height": 10, "objects": [{"width": 100, "height": 5, "expr": "'Řádek ' + _recno"}]},
    "pageFooter": {"height": 17, "objects": [
      {"x": 0, "width": 100, "height": 5, "expr": "'Na stránce ' + v_strana"},
      {"x": 100, "width": 90, "height": 5, "align": "right",
       "expr": "'Strana ' + _pageno + ' z ' + _pagecount"}]}
  }
})";

// Page 1 already prints "z 3", although the number of pages is settled only when the last row has
// been placed, so _pagecount has to be filled in after the layout is complete. Every row carries
// the amount 1, which makes the page total v_strana equal to the number of rows on that page.
TEST(ReportPages, PageNofMIsRightOnEveryPageAndPageTotalsResetPerPage) {
    const Layout l = layoutFrom(kPaged);
    std::vector<std::vector<Value>> v;
    for (int i = 0; i < 60; ++i) v.push_back({dec("1")});
    ValueRows rows(QStringLiteral("c"), {"castka"}, v);
    const Document d = renderOk(l, rows);
    ASSERT_EQ(d.pageCount(), 3);
    const int perPage[] = {25, 25, 10};
    // The row number runs on across the pages and is not restarted per page. A row lost or printed
    // twice at a page break would shift the texts that follow it.
    int row = 0;
    for (int p = 0; p < 3; ++p) {
        const QStringList t = d.pageText(p);
        // The three extra texts are the page header and the two objects of the page footer. The
        // check stops the test here because the indexing below relies on the size.
        ASSERT_EQ(t.size(), perPage[p] + 3) << p;
        EXPECT_EQ(t.first(), QStringLiteral("Záhlaví"));
        for (int i = 0; i < perPage[p]; ++i)
            EXPECT_EQ(t[i + 1], QStringLiteral("Řádek %1").arg(++row));
        EXPECT_EQ(t[t.size() - 2], QStringLiteral("Na stránce %1").arg(perPage[p]));
        EXPECT_EQ(t.last(), QStringLiteral("Strana %1 z 3").arg(p + 1));
    }
    // The footer sits at the bottom of the page, the rows below the header.
    const Primitive& footer = d.pages[0].items.back();
    // The footer is anchored to the bottom margin and does not follow the last row: 297 mm of A4
    // less the 10 mm margin and the 17 mm band gives 270.
    EXPECT_NEAR(footer.rect.top(), 297 - 10 - 17, 0.01);
    // Item 0 is the page header, so item 1 is the first row. Its top is the 10 mm margin plus the
    // full 10 mm height of the header band, although the header's text is only 5 mm high.
    EXPECT_NEAR(d.pages[0].items[1].rect.top(), 20, 0.01);
}

// A single row is taller than a page here, so moving it whole to the next page cannot help and the
// band itself must be cut. The cut may fall only between lines of text, and the stretching box
// beside the text has to be continued on each page as its own piece.
TEST(ReportPages, StretchingTextIsSplitBetweenPagesWithoutLosingALine) {
    const Layout l = layoutFrom(R"({
      "page": {"size": "A6"},
      "bands": {"pageHeader": {"height": 6, "objects": [{"width": 50, "height": 5,
                               "expr": "'Strana ' + _pageno"}]},
                "detail": {"height": 5, "objects": [
                  {"width": 80, "height": 5, "expr": "text", "stretch": true},
                  {"type": "box", "x": 0, "width": 82, "height": 5, "stretch": true}]}}
    })");
    QStringList lines;
    for (int i = 1; i <= 100; ++i) lines << QStringLiteral("Věta číslo %1").arg(i);
    // All hundred lines go into one field of one row, so the page breaks come from the stretching
    // text and not from the number of rows.
    ValueRows rows(QStringLiteral("c"), {"text"}, {{lines.join(QLatin1Char('\n'))}});
    const Document d = renderOk(l, rows);
    // At least three pages are needed so that there is a middle one, which holds neither the start
    // nor the end of the text.
    ASSERT_GT(d.pageCount(), 2);
    QStringList printed;
    for (int p = 0; p < d.pageCount(); ++p) {
        QStringList t = d.pageText(p);
        // Taking the page header off leaves just the pieces of the stretched text, so that the
        // pieces of all pages can be joined and compared with the source. The header also proves
        // that _pageno advances when the break falls inside a row.
        EXPECT_EQ(t.takeFirst(), QStringLiteral("Strana %1").arg(p + 1));
        printed += t;
        // every page keeps inside its body and has its part of the frame
        for (const Primitive& item : d.pages[size_t(p)].items)
            EXPECT_LE(item.rect.bottom(), 148 - 10 + 0.01) << p;
        EXPECT_EQ(std::count_if(d.pages[size_t(p)].items.begin(), d.pages[size_t(p)].items.end(),
                                [](const Primitive& i) { return i.kind == Primitive::Kind::Box; }),
                  1);
    }
    // Equality of the whole lists covers order too: a line missing at a break, one repeated on
    // both sides of it, or one cut in two would each fail here.
    EXPECT_EQ(printed, lines);
}

// A condition on a band drops the band with everything in it, and one on an object drops that
// object alone. Row b with amount 0 disappears entirely, while c with -1 prints both its group and
// "záporná", and a with 1 prints only its group.
TEST(ReportBands, PrintWhenSkipsBandsAndObjects) {
    const Layout l = layoutFrom(R"({
      "bands": {"title": {"height": 5, "printWhen": "p_uvod", "objects": [
                  {"width": 50, "height": 5, "text": "Úvod"}]},
                "detail": {"height": 5, "printWhen": "castka <> 0", "objects": [
                  {"width": 50, "height": 5, "expr": "skupina"},
                  {"x": 60, "width": 50, "height": 5, "text": "záporná",
                   "printWhen": "castka < 0"}]}}
    })");
    ValueRows rows = amounts({{"a", "1"}, {"b", "0"}, {"c", "-1"}});
    ReportContext ctx;
    ctx.values.insert(QStringLiteral("P_UVOD"), false);  // named values in any case
    // The layout asks for p_uvod and the context holds P_UVOD; a case-sensitive lookup would fail
    // as an unknown name instead of giving false.
    EXPECT_EQ(allText(renderOk(l, rows, ctx)), (QStringList{"a", "c", "záporná"}));
    ctx.values.insert(QStringLiteral("P_UVOD"), true);
    EXPECT_EQ(allText(renderOk(l, rows, ctx)).first(), QStringLiteral("Úvod"));
}

// Two different reasons for a new page are tested together. Page 2 comes from lack of room, as a
// fourth row would need 5 + 4 × 40 = 165 mm, and it repeats the header because of repeatHeader.
// Page 3 comes from newPage alone: after "4" only 45 of 128 mm are used and group B would fit. The
// first group must not break before itself, or an empty page would come first and the count would
// be 4.
TEST(ReportBands, GroupOnNewPageAndRepeatedHeaders) {
    const Layout l = layoutFrom(R"({
      "page": {"size": "A6"},
      "groups": [{"name": "g", "expr": "skupina", "newPage": true, "repeatHeader": true,
                  "header": {"height": 5, "objects": [{"width": 50, "height": 5,
                             "expr": "'Skupina ' + skupina"}]}}],
      "bands": {"detail": {"height": 40, "objects": [{"width": 50, "height": 5,
                           "expr": "castka"}]}}
    })");
    ValueRows rows = amounts({{"A", "1"}, {"A", "2"}, {"A", "3"}, {"A", "4"}, {"B", "5"}});
    const Document d = renderOk(l, rows);
    // A6 body 128 mm: header 5 + 3 rows of 40; the fourth row continues with the header again.
    ASSERT_EQ(d.pageCount(), 3);
    EXPECT_EQ(d.pageText(0), (QStringList{"Skupina A", "1", "2", "3"}));
    EXPECT_EQ(d.pageText(1), (QStringList{"Skupina A", "4"}));
    EXPECT_EQ(d.pageText(2), (QStringList{"Skupina B", "5"}));
}

// Cell numbers (1-based, across the rows) of the labels printed on a sheet of the 3×8 grid.
std::vector<std::pair<int, QString>> cells(const Document& d, int page, const LabelSetup& s) {
    // The cell is worked back from where a text was drawn, so the tests check real positions and
    // not the engine's own counting. A label that prints two texts gives two entries with the same
    // cell number.
    std::vector<std::pair<int, QString>> out;
    for (const Primitive& p : d.pages[size_t(page)].items) {
        if (p.kind != Primitive::Kind::Text) continue;
        // Dividing by the pitch, cell plus gap, and cutting off the fraction removes the object's
        // offset inside the label. With the grid below, a text at left 74 and top 43 gives (74 -
        // 4) / 68 = 1.03 and (43 - 5) / 36 = 1.06, so column 1, row 1 and cell 1 × 3 + 1 + 1 = 5.
        // This holds while the text starts inside its own cell.
        const int col = int((p.rect.left() - s.left) / (s.width + s.hgap));
        const int row = int((p.rect.top() - s.top) / (s.height + s.vgap));
        out.push_back({row * s.columns + col + 1, p.lines.join(QLatin1Char('/'))});
    }
    // Sorting by cell number, then by text, makes the result independent of the order in which the
    // engine emits its primitives.
    std::sort(out.begin(), out.end());
    return out;
}

// Start position and copies share one running cell number: four cells are skipped, then 5 rows × 3
// copies = 15 labels fill cells 5 to 19 of the 24 on a sheet.
TEST(LabelLayouts, CopiesAndStartPositionFillTheGrid) {
    const Layout l = layoutFrom(R"({
      "label": {"columns": 3, "rows": 8, "left": 4, "top": 5, "hgap": 2, "vgap": 1,
                "width": 66, "height": 35},
      "bands": {"detail": {"height": 35, "objects": [
        {"x": 2, "y": 2, "width": 60, "height": 5, "expr": "nazev"},
        {"x": 2, "y": 8, "width": 60, "height": 40, "expr": "adresa", "stretch": true}]}}
    })",
                                LayoutKind::Label);
    ValueRows rows(QStringLiteral("c_adresy"), {"nazev", "adresa"}, {});
    for (int i = 1; i <= 5; ++i) rows.add({QStringLiteral("Firma %1").arg(i), QString()});
    RenderOptions o;
    o.labels.copies = 3;
    o.labels.startPosition = 5;
    const Document d = renderOk(l, rows, {}, o);
    ASSERT_EQ(d.pageCount(), 1);
    const auto filled = cells(d, 0, l.label);
    // The addresses are null strings, and the count of exactly one entry per label shows that an
    // empty text leaves no text primitive behind.
    ASSERT_EQ(filled.size(), 15u);
    for (int i = 0; i < 15; ++i) {
        EXPECT_EQ(filled[size_t(i)].first, 5 + i);  // cells 5..19; 1..4 and 20..24 empty
        // Copies are collated: the whole set of rows is printed, then printed again, rather than
        // each row three times in succession. For i = 7 the cell is 12 and the label is 7 % 5 + 1
        // = 3, "Firma 3" of the second set.
        EXPECT_EQ(filled[size_t(i)].second, QStringLiteral("Firma %1").arg(i % 5 + 1));
    }

    // A start position on the second sheet; a label's text never leaves its cell.
    rows = ValueRows(QStringLiteral("c_adresy"), {"nazev", "adresa"},
                     {{QStringLiteral("Jediná"), QString(2000, QLatin1Char('x'))}});
    o.labels.copies = 1;
    // A sheet holds 3 × 8 = 24 cells, so position 30 is cell 30 - 24 = 6 of the second sheet. The
    // skipped first sheet stays in the document as an empty page.
    o.labels.startPosition = 30;
    const Document d2 = renderOk(l, rows, {}, o);
    ASSERT_EQ(d2.pageCount(), 2);
    EXPECT_TRUE(d2.pages[0].items.empty());
    const auto second = cells(d2, 1, l.label);
    // The long address adds a text to the same cell, so the number of entries is left open and
    // only the first one is compared.
    ASSERT_FALSE(second.empty());
    EXPECT_EQ(second.front().first, 6);
    for (const Primitive& p : d2.pages[1].items)
        EXPECT_LE(p.rect.bottom(), 5 + 36 + 35 + 0.01);  // second row of cells
}

// Printing from a live cursor must not disturb whoever else is using it, so the test places the
// cursor on a known row, renders all rows and compares the position afterwards.
TEST(ReportSources, ACursorIsReadByAliasAndLeftOnItsRow) {
    ScopedFakes fakes;
    DataSet set;
    auto c = set.createCursor(TableDef(QStringLiteral("c_info"), QString())
                                  .m(QStringLiteral("text"))
                                  .n(QStringLiteral("castka"), 10, 2));
    ASSERT_TRUE(c.ok()) << c.error().message.toStdString();
    Cursor& info = *c.value();
    for (int i = 1; i <= 3; ++i)
        ASSERT_FALSE(info.appendRow({{QStringLiteral("text"), QStringLiteral("řádek %1").arg(i)},
                                     {QStringLiteral("castka"), dec("0.1")}}));
    info.first();
    // The second of three rows is chosen on purpose: a renderer that started at the current row
    // would miss the first one, and one that left the cursor at the top or at the end would change
    // recno().
    info.next();
    const qint64 here = info.recno();
    const Layout l = layoutFrom(R"({
      "variables": [{"name": "v", "expr": "castka"}],
      "bands": {"detail": {"height": 5, "objects": [{"width": 50, "height": 5,
                "expr": "c_info.text + ' ' + text"}]},
                "summary": {"height": 5, "objects": [{"width": 50, "height": 5, "expr": "v"}]}}
    })");
    {
        // The row source lives in its own block so that it is gone before the position is checked;
        // the cursor may be put back at the end of the rendering or in the destructor. The layout
        // reads the same field as c_info.text and as text, which shows that the alias is optional.
        // The sum of three times 0.1 is exact and appears as 0,30, in a column declared with two
        // decimals.
        CursorRows rows(info);
        EXPECT_EQ(allText(renderOk(l, rows)),
                  (QStringList{"řádek 1 řádek 1", "řádek 2 řádek 2", "řádek 3 řádek 3", "0,30"}));
    }
    EXPECT_EQ(info.recno(), here);
}

// Both texts are UTF-8 and compared after conversion with fromUtf8. The message is the complete
// one the user gets, including the path through the band and the object to the expression at
// fault.
struct FaultCase {
    const char* json;
    const char* message;
};

class ReportFaults : public ::testing::TestWithParam<FaultCase> {};

// The second row has amount 0, so "1 / castka" succeeds on row A and fails on row B. The result is
// then an error and no document, even though a row could already be laid out.
TEST_P(ReportFaults, AreReportedBeforeOrInsteadOfPrinting) {
    const Layout l = layoutFrom(GetParam().json);
    ValueRows rows = amounts({{"A", "1"}, {"B", "0"}});
    auto d = LayoutRenderer::render(l, rows, {}, {});
    ASSERT_FALSE(d.ok());
    EXPECT_EQ(d.error().message, QString::fromUtf8(GetParam().message));
    // The stem "neznám" picks out the cases with an unknown name or function. Those can be found
    // from the column names alone, whereas faults such as a division by zero depend on the values
    // and appear only while rendering.
    if (QString::fromUtf8(GetParam().message).contains(QStringLiteral("neznám"))) {
        // the designer's check finds the same before anything runs
        EXPECT_EQ(
            LayoutRenderer::check(l, QStringLiteral("c_data"), {"skupina", "castka"}, {}).message,
            d.error().message);
    }
}

// The printWhen case shows that a number is not taken as true or false. In the last case the page
// header stretches from 5 to 128 mm, the whole body of an A6 page, so no row could ever be placed
// and the engine has to stop instead of adding pages. The shell case uses the raw string delimiter
// x because its text contains a bracket followed by a quote, which would end a plain raw string
// early.
INSTANTIATE_TEST_SUITE_P(
    Cases, ReportFaults,
    ::testing::Values(
        FaultCase{
            R"({"bands": {"detail": {"objects": [{"name": "suma", "expr": "neznama + 1"}]}}})",
            "Sestava „Test“: pásmo „detail“, objekt „suma“: výraz „neznama + 1“: neznámý "
            "název „neznama“."},
        FaultCase{
            R"x({"bands": {"detail": {"objects": [{"name": "x", "expr": "shell('dir')"}]}}})x",
            "Sestava „Test“: pásmo „detail“, objekt „x“: výraz „shell('dir')“: neznámá "
            "funkce „shell“."},
        FaultCase{
            R"({"bands": {"detail": {"objects": [{"name": "podil", "expr": "1 / castka"}]}}})",
            "Sestava „Test“: pásmo „detail“, objekt „podil“: výraz „1 / castka“: dělení "
            "nulou."},
        FaultCase{R"({"bands": {"detail": {"objects": [{"name": "c", "expr": "castka",
                                                           "format": "dd.mm.yyyy"}]}}})",
                  "Sestava „Test“: pásmo „detail“, objekt „c“: formát data „dd.mm.yyyy“ nelze "
                  "použít na hodnotu „1“."},
        FaultCase{R"({"bands": {"detail": {"printWhen": "castka"}}})",
                  "Sestava „Test“: pásmo „detail“: podmínka tisku „castka“ nedává logickou "
                  "hodnotu."},
        FaultCase{R"({"variables": [{"name": "v", "expr": "skupina"}], "bands": {"detail": {}}})",
                  "Sestava „Test“: proměnná „v“: výraz „skupina“ nedává číslo."},
        FaultCase{R"({"bands": {"detail": {"objects": [{"type": "barcode", "name": "qr",
                      "symbology": "qr-neni", "expr": "skupina"}]}}})",
                  "Sestava „Test“: pásmo „detail“, objekt „qr“: čárový kód „qr-neni“ není k "
                  "dispozici."},
        FaultCase{R"({"bands": {"detail": {"objects": [{"type": "image", "name": "logo",
                      "file": "logo.png"}]}}})",
                  "Sestava „Test“: pásmo „detail“, objekt „logo“: obrázek „logo.png“ nelze "
                  "načíst."},
        FaultCase{R"({"page": {"size": "A6"},
                      "bands": {"pageHeader": {"height": 5, "objects": [{"height": 128,
                                  "width": 10, "text": "a", "stretch": true}]},
                                "detail": {"height": 5}}})",
                  "Sestava „Test“: pásmo „detail“: záhlaví a zápatí stránky nenechávají místo "
                  "pro data."}));

// Two rows of 200 mm do not fit on one page, so four rows need four pages against a limit of
// three. The result is an error, not a document cut off after page 3.
TEST(ReportLimits, ALayoutGivingTooManyPagesIsRefused) {
    const Layout l = layoutFrom(R"({"bands": {"detail": {"height": 200}}})");
    ValueRows rows = amounts({{"a", "1"}, {"b", "1"}, {"c", "1"}, {"d", "1"}});
    RenderOptions o;
    o.maxPages = 3;
    auto d = LayoutRenderer::render(l, rows, {}, o);
    ASSERT_FALSE(d.ok());
    EXPECT_EQ(d.error().message,
              QStringLiteral("Sestava „Test“: sestava by měla víc než 3 stran."));
}

// The layout is written to disk and read with loadLayout(), because "logo.png" is looked up beside
// the layout file and a layout built from a string has no folder. The second image takes its path
// from the p_qr value at render time.
TEST(ReportImages, AFileBesideTheLayoutOrAPathFromTheCallerIsDrawnInProportion) {
    QTemporaryDir dir;
    QImage logo(40, 20, QImage::Format_RGB32);
    logo.fill(Qt::red);
    ASSERT_TRUE(logo.save(QDir(dir.path()).filePath(QStringLiteral("logo.png"))));
    QFile f(QDir(dir.path()).filePath(QStringLiteral("Obrázky.report.json")));
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(R"({"bands": {"detail": {"height": 40, "objects": [
        {"type": "image", "name": "logo", "file": "logo.png", "width": 30, "height": 30},
        {"type": "image", "name": "qr", "expr": "p_qr", "x": 40, "width": 30, "height": 30}]}}})");
    // Closing flushes the buffered text; loadLayout() opens the file by name and could otherwise
    // read an incomplete one.
    f.close();
    auto l = loadLayout(f.fileName());
    ASSERT_TRUE(l.ok()) << l.error().message.toStdString();
    ValueRows rows = amounts({{"a", "1"}});
    ReportContext ctx;
    ctx.values.insert(QStringLiteral("p_qr"),
                      QDir(dir.path()).filePath(QStringLiteral("logo.png")));
    Document d = renderOk(*l, rows, ctx);
    ASSERT_EQ(d.pages[0].items.size(), 2u);
    // The 40 × 20 picture is limited by the width of its 30 × 30 frame: 30 wide gives 15 high, and
    // the spare 15 mm is halved into 7.5 above and below. The other 10 is the page margin.
    EXPECT_EQ(d.pages[0].items[0].rect, QRectF(10, 10 + 7.5, 30, 15));  // 2:1, centred
    EXPECT_EQ(d.pages[0].items[1].image.size(), QSize(40, 20));
    // A path that gives no image draws nothing.
    ctx.values.insert(QStringLiteral("p_qr"), QStringLiteral("/nonexistent/qr.png"));
    d = renderOk(*l, rows, ctx);
    // Only the fixed logo remains. A path that comes from data may lead nowhere without stopping
    // the report, unlike a file named in the layout itself, which is reported as a fault.
    EXPECT_EQ(d.pages[0].items.size(), 1u);
}

// A generator answers with an image or with a text saying why it refuses, and the engine puts the
// band, object, symbology and data in front of that text. The name is registered as QR and used as
// qr, so the lookup ignores case.
TEST(ReportBarcodes, ARegisteredGeneratorDrawsTheCodeAndItsRefusalIsNamed) {
    registerBarcode(QStringLiteral("QR"), [](const QString& data) {
        // The limit separates the two data strings below: "SPD*1" has exactly 5 characters and
        // passes, the longer one is refused.
        if (data.size() > 5)
            return BarcodeImage{QImage(), QStringLiteral("data jsou příliš dlouhá")};
        QImage img(21, 21, QImage::Format_Mono);
        img.fill(1);
        return BarcodeImage{img, QString()};
    });
    const Layout l = layoutFrom(R"({"bands": {"detail": {"height": 30, "objects": [
        {"type": "barcode", "name": "platba", "symbology": "qr", "x": 5, "y": 2,
         "width": 25, "height": 25, "expr": "skupina"}]}}})");
    ValueRows rows = amounts({{"SPD*1", "1"}});
    const Document d = renderOk(l, rows);
    ASSERT_EQ(d.pages[0].items.size(), 1u);
    const Primitive& p = d.pages[0].items[0];
    EXPECT_EQ(p.kind, Primitive::Kind::Image);
    // Smoothing would blur the edges between dark and light modules when 21 pixels are enlarged to
    // 25 mm, and a blurred code is harder to scan.
    EXPECT_FALSE(p.smooth);
    EXPECT_EQ(p.image.size(), QSize(21, 21));
    EXPECT_EQ(p.rect, QRectF(15, 12, 25, 25));  // left margin 10, top margin 10
    rows = amounts({{"SPD*1.0*ACC", "1"}});
    auto refused = LayoutRenderer::render(l, rows, {}, {});
    ASSERT_FALSE(refused.ok());
    EXPECT_EQ(refused.error().message,
              QStringLiteral("Sestava „Test“: pásmo „detail“, objekt „platba“: čárový kód „qr“ "
                             "z dat „SPD*1.0*ACC“: data jsou příliš dlouhá."));
    // The registration outlasts this test, so the entry is replaced by an empty function;
    // otherwise the lambda above would stay behind for tests run later in the same process.
    registerBarcode(QStringLiteral("qr"), {});
}

}  // namespace
}  // namespace zelvar::testing
