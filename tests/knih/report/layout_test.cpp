// Layout files: what the loader refuses (with a message naming the object and the expression),
// the listing of a folder's layouts, and a fuzz run of the loader and the expression parser.
#include "knih/report/layout.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <functional>
#include <random>

#include "fakes.h"
#include "helpers.h"

namespace zelvar::testing {
namespace {

// A valid report using every kind of band, object, group and variable.
const char* const kValid = R"({
  "title": "Zkouška",
  "page": {"size": "A5", "orientation": "landscape",
           "margins": {"left": 10, "top": 8, "right": 10, "bottom": 8}},
  "font": {"family": "DejaVu Sans", "size": 9},
  "groups": [{"name": "ucet", "expr": "ucet", "repeatHeader": true,
              "header": {"height": 6, "objects": [
                 {"type": "text", "name": "hlavicka", "x": 0, "y": 0, "width": 80, "height": 5,
                  "expr": "'Účet ' + ucet", "font": {"bold": true}}]},
              "footer": {"height": 6, "objects": [
                 {"type": "text", "name": "soucet", "x": 100, "y": 0, "width": 40, "height": 5,
                  "expr": "v_suma", "format": "N2", "align": "right"}]}}],
  "variables": [{"name": "v_suma", "calc": "sum", "expr": "castka", "reset": "ucet"},
                {"name": "v_pocet", "calc": "count"}],
  "bands": {
    "title": {"height": 10, "objects": [
       {"type": "text", "x": 0, "y": 0, "width": 150, "height": 8, "expr": "p_nadpis",
        "font": {"size": 12, "bold": true}}]},
    "pageHeader": {"height": 6, "objects": [
       {"type": "line", "x": 0, "y": 5, "width": 190, "height": 0, "pen": 0.3}]},
    "detail": {"height": 5, "printWhen": "castka <> 0", "objects": [
       {"type": "field", "name": "nazev", "x": 0, "y": 0, "width": 90, "height": 5,
        "field": "nazev", "stretch": true},
       {"type": "text", "name": "castka", "x": 100, "y": 0, "width": 40, "height": 5,
        "expr": "castka", "format": "N2", "align": "right", "printWhen": "castka > 0"},
       {"type": "box", "x": 95, "y": 0, "width": 50, "height": 5, "fill": "#eeeeee", "pen": 0,
        "stretch": true},
       {"type": "barcode", "name": "kod", "x": 150, "y": 0, "width": 5, "height": 5,
        "symbology": "test", "expr": "nazev"}]},
    "summary": {"height": 6, "objects": [
       {"type": "text", "x": 0, "y": 0, "width": 60, "height": 5, "text": "Konec"}]},
    "pageFooter": {"height": 6, "objects": [
       {"type": "text", "name": "strana", "x": 100, "y": 0, "width": 90, "height": 5,
        "expr": "'Strana ' + _pageno + ' z ' + _pagecount", "align": "right"}]}
  }
})";

// layoutFrom hands back an empty Layout when the parse fails, so the size checks use ASSERT: it
// ends the test before an index such as groups[0] reaches into an empty list.
TEST(LayoutLoader, ReadsEveryPartOfAValidLayout) {
    const Layout l = layoutFrom(kValid);
    EXPECT_EQ(l.title, QStringLiteral("Zkouška"));
    EXPECT_NEAR(l.page.size.width(), 210, 0.1);  // A5 landscape
    EXPECT_NEAR(l.page.size.height(), 148, 0.1);
    ASSERT_EQ(l.groups.size(), 1u);
    EXPECT_TRUE(l.groups[0].repeatHeader);
    ASSERT_EQ(l.variables.size(), 2u);
    // The reset text "ucet" is neither "report" nor "page", so the loader resolves it to a group,
    // kept as that group's index in groups: the first, 0.
    EXPECT_EQ(l.variables[0].reset, Reset::Group);
    EXPECT_EQ(l.variables[0].group, 0);
    // v_pocet has no expr in the JSON: a count does without one, whereas a sum without one is
    // refused in the cases further down.
    EXPECT_EQ(l.variables[1].calc, Calc::Count);
    ASSERT_EQ(l.detail.objects.size(), 4u);
    EXPECT_EQ(l.detail.objects[0].name, QStringLiteral("nazev"));
    // The number is the one-based position among all objects of the band, not among its boxes:
    // index 2 gives 3, though this is the band's first box.
    EXPECT_EQ(l.detail.objects[2].name, QStringLiteral("box 3"));  // unnamed: type and place
    EXPECT_TRUE(l.groups[0].header.objects[0].font.bold);
    EXPECT_EQ(l.groups[0].header.objects[0].font.size, 9);  // the layout's font, made bold
    EXPECT_EQ(l.detail.objects[1].format.text(), QStringLiteral("N2"));
}

struct BadCase {
    const char* json;
    const char* message;
};

class LayoutRefusals : public ::testing::TestWithParam<BadCase> {};

// The message is compared whole, so a change of wording, quotes or punctuation in the loader has
// to be carried into the table. The „Test“ in each message is the name passed here.
TEST_P(LayoutRefusals, NameTheObjectAndTheFault) {
    const BadCase& c = GetParam();
    auto l = parseLayout(QByteArray(c.json), LayoutKind::Report, QStringLiteral("Test"));
    ASSERT_FALSE(l.ok()) << c.json;
    EXPECT_EQ(l.error().message, QString::fromUtf8(c.message));
}

// Wraps objects in a small report by joining adjacent string literals, so the argument has to be a
// literal, not a variable. A raw string is one token to the preprocessor, so its commas don't
// split the argument.
#define DETAIL(objects) R"({"bands": {"detail": {"height": 5, "objects": [)" objects "]}}}"

// Several entries sit on the edge of a rule. Cut-off JSON is reported just past its end: twelve
// characters follow the line break, hence character 13. An object without type or name counts as
// „text 1“. Margins of 150 and 60 add up to 210, the full width of the default A4 page, and are
// already refused. A header and footer of 150 each take 300 of its 297 mm. Groups g and G clash
// because names are compared without case. The "10" given for x is text and isn't converted.
INSTANTIATE_TEST_SUITE_P(
    Cases, LayoutRefusals,
    ::testing::Values(
        BadCase{"{\"bands\":\n {\"detail\": ",
                "Sestava „Test“: soubor není platný JSON (řádek 2, znak 13)."},
        BadCase{"[1, 2]", "Sestava „Test“: soubor musí obsahovat objekt JSON."},
        BadCase{R"({"bands": {}})", "Sestava „Test“: chybí pásmo „detail“."},
        BadCase{R"({"bands": {"footer": {}}})", "Sestava „Test“: neznámé pásmo „footer“."},
        BadCase{R"({"bands": {"detail": {}}, "colour": 1})",
                "Sestava „Test“: neznámá vlastnost „colour“."},
        BadCase{DETAIL(R"({"name": "castka", "expr": "castka +"})"),
                "Sestava „Test“: pásmo „detail“, objekt „castka“: výraz „castka +“: výraz končí "
                "bez operandu."},
        BadCase{DETAIL(R"({"name": "castka", "expr": "castka", "heigth": 5})"),
                "Sestava „Test“: pásmo „detail“, objekt „castka“: neznámá vlastnost „heigth“."},
        BadCase{DETAIL(R"({"expr": "1", "width": -3})"),
                "Sestava „Test“: pásmo „detail“, objekt „text 1“: vlastnost „width“ musí být "
                "číslo od 0 do 2000."},
        BadCase{DETAIL(R"({"expr": "1", "x": "10"})"),
                "Sestava „Test“: pásmo „detail“, objekt „text 1“: vlastnost „x“ musí být číslo "
                "od 0 do 2000."},
        BadCase{DETAIL(R"({"name": "a", "expr": "1", "format": "X"})"),
                "Sestava „Test“: pásmo „detail“, objekt „a“: neznámý formát „X“ (čísla N2, F0, "
                "data dd.mm.yyyy)."},
        BadCase{DETAIL(R"({"name": "a", "text": "x", "expr": "1"})"),
                "Sestava „Test“: pásmo „detail“, objekt „a“: text má mít buď „text“, nebo „expr“."},
        BadCase{DETAIL(R"({"type": "script", "name": "a"})"),
                "Sestava „Test“: pásmo „detail“, objekt „a“: neznámý typ objektu „script“ (text, "
                "field, line, box, image, barcode)."},
        BadCase{DETAIL(R"({"type": "field", "name": "a", "field": "1 + nazev"})"),
                "Sestava „Test“: pásmo „detail“, objekt „a“: vlastnost „field“ musí být název "
                "pole."},
        BadCase{DETAIL(R"({"type": "image", "name": "logo", "file": "../../etc/passwd"})"),
                "Sestava „Test“: pásmo „detail“, objekt „logo“: soubor obrázku "
                "„../../etc/passwd“ musí ležet ve složce sestavy."},
        BadCase{DETAIL(R"({"type": "image", "name": "logo", "file": "/etc/logo.png"})"),
                "Sestava „Test“: pásmo „detail“, objekt „logo“: soubor obrázku "
                "„/etc/logo.png“ musí ležet ve složce sestavy."},
        BadCase{DETAIL(R"({"name": "a", "expr": "1", "color": "red"})"),
                "Sestava „Test“: pásmo „detail“, objekt „a“: vlastnost „color“ musí být barva "
                "#rrggbb."},
        BadCase{R"({"bands": {"detail": {"printWhen": "a =="}}})",
                "Sestava „Test“: pásmo „detail“: výraz „a ==“: výraz končí bez operandu."},
        BadCase{R"({"variables": [{"name": "v", "expr": "castka", "reset": "xyz"}],
                    "bands": {"detail": {}}})",
                "Sestava „Test“: proměnná „v“: vlastnost „reset“ musí být report, page nebo "
                "název skupiny, ne „xyz“."},
        BadCase{R"({"variables": [{"name": "v", "calc": "sum"}], "bands": {"detail": {}}})",
                "Sestava „Test“: proměnná „v“: chybí výraz „expr“."},
        BadCase{R"({"groups": [{"name": "g", "expr": "a"}, {"name": "G", "expr": "b"}],
                    "bands": {"detail": {}}})",
                "Sestava „Test“: skupina „g“: skupina tohoto názvu už je."},
        BadCase{R"({"page": {"size": "B7"}, "bands": {"detail": {}}})",
                "Sestava „Test“: stránka: neznámý formát papíru „B7“ (A3, A4, A5, A6, Letter)."},
        BadCase{R"({"page": {"margins": {"left": 150, "right": 60}}, "bands": {"detail": {}}})",
                "Sestava „Test“: stránka: okraje jsou větší než stránka."},
        BadCase{R"({"bands": {"detail": {}, "pageHeader": {"height": 150},
                              "pageFooter": {"height": 150}}})",
                "Sestava „Test“: záhlaví a zápatí stránky nenechávají místo pro data."},
        BadCase{R"({"label": {"columns": 3}, "bands": {"detail": {}}})",
                "Sestava „Test“: neznámá vlastnost „label“."}));

// The kind passed to parseLayout decides which keys are known: labels require the label object,
// while groups and summary, valid in a report, are refused, even as an empty array or object.
TEST(LayoutLoader, LabelLayoutsNeedAGridThatFitsTheSheet) {
    struct Case {
        const char* json;
        const char* message;  // nullptr: loads
    };
    // Three columns of 80 mm need 240 mm on a sheet 210 mm wide, so that grid doesn't fit. The
    // count of 2.5 is refused rather than rounded.
    const Case cases[] = {
        {R"({"label": {"columns": 3, "rows": 8}, "bands": {"detail": {}}})", nullptr},
        {R"({"bands": {"detail": {}}})",
         "Sestava „Test“: štítková sestava nemá vlastnost „label“."},
        {R"({"label": {"columns": 3, "width": 80}, "bands": {"detail": {}}})",
         "Sestava „Test“: štítky: štítky se nevejdou na stránku."},
        {R"({"label": {"columns": 2.5}, "bands": {"detail": {}}})",
         "Sestava „Test“: štítky: vlastnost „columns“ musí být celé číslo."},
        {R"({"label": {}, "groups": [], "bands": {"detail": {}}})",
         "Sestava „Test“: neznámá vlastnost „groups“."},
        {R"({"label": {}, "bands": {"detail": {}, "summary": {}}})",
         "Sestava „Test“: neznámé pásmo „summary“."},
    };
    for (const Case& c : cases) {
        auto l = parseLayout(QByteArray(c.json), LayoutKind::Label, QStringLiteral("Test"));
        if (!c.message) {
            ASSERT_TRUE(l.ok()) << l.error().message.toStdString();
            EXPECT_NEAR(l->label.width, 70, 0.01);  // A4 in three columns
            // The JSON gives no label size, so it follows from the sheet and the grid: 297 mm over
            // 8 rows is 37.125. A loading case with another grid needs its own numbers here.
            EXPECT_NEAR(l->label.height, 37.125, 0.01);
        } else {
            ASSERT_FALSE(l.ok()) << c.json;
            EXPECT_EQ(l.error().message, QString::fromUtf8(c.message));
        }
    }
}

// A layout's kind and name come from its file name: the ending .report.json or .label.json sets
// the kind and is cut off to give the name.
TEST(LayoutFiles, AreListedByKindSortedByNameAndFoundInAnyCase) {
    QTemporaryDir dir;
    for (const char* name :
         {"b.report.json", "A.report.json", "štítky.label.json", "poznámka.txt", "c.json"}) {
        QFile f(QDir(dir.path()).filePath(QString::fromUtf8(name)));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        // The two reports get label content too, which parsing as a report would refuse, yet they
        // are listed: the listing goes by file name. f closes at the end of each round, so the
        // data is written out before the listing starts.
        f.write(R"({"label": {}, "bands": {"detail": {}}})");
    }
    QStringList reports;
    for (const LayoutFile& f : layoutFiles(dir.path(), LayoutKind::Report)) reports << f.name;
    EXPECT_EQ(reports, (QStringList{"A", "b"}));
    const auto labels = layoutFiles(dir.path(), LayoutKind::Label);
    ASSERT_EQ(labels.size(), 1);
    EXPECT_EQ(labels[0].name, QStringLiteral("štítky"));
    const auto found = findLayout(dir.path(), QStringLiteral("ŠTÍTKY"), LayoutKind::Label);
    ASSERT_TRUE(found);
    auto l = loadLayout(found->path);
    ASSERT_TRUE(l.ok()) << l.error().message.toStdString();
    EXPECT_EQ(l->kind, LayoutKind::Label);
    EXPECT_EQ(l->name, QStringLiteral("štítky"));
    EXPECT_FALSE(findLayout(dir.path(), QStringLiteral("štítky"), LayoutKind::Report));
    // The content is the same that loaded as štítky, so the refusal rests on the name, which has
    // no kind in it.
    EXPECT_FALSE(loadLayout(QDir(dir.path()).filePath(QStringLiteral("c.json"))).ok());
}

// Random damage to a valid layout and random expressions: every outcome is a layout, a report
// or a message, never a crash or a hang.
TEST(LayoutFuzz, DamagedLayoutsAndRandomExpressionsNeverCrash) {
    ScopedFakes fakes;
    // The valid layout has a barcode of symbology test, so its encoder has to exist before
    // rendering. The image is 1 to 20 pixels wide: empty data gives 1, "Alfa" gives 5. Data over
    // 500 characters brings a message along with the image.
    registerBarcode(QStringLiteral("test"), [](const QString& data) {
        QImage img(int(data.size()) % 20 + 1, 1, QImage::Format_Mono);
        img.fill(0);
        return BarcodeImage{img, data.size() > 500 ? QStringLiteral("příliš dlouhé") : QString()};
    });
    // The seed is fixed, so a failing round comes back on the next run with the same standard
    // library. A pick added or removed changes the rounds after it, and with them the counts
    // checked at the end.
    std::mt19937 rng(20240131);
    const QByteArray valid(kValid);
    const QByteArray alphabet = "{}[]:,\"'0123456789.-+eE abcxyz()<>=!&|%_\\/\n";
    const QList<QByteArray> numbers{"0", "-1", "1e308", "99999", "0.0001", "2000", "true", "null"};
    // Gives 0 to n - 1. n has to be at least 1, since the distribution needs a range that isn't
    // reversed; damage therefore tests for empty objects and arrays before it picks.
    auto pick = [&](int n) { return int(std::uniform_int_distribution<int>(0, n - 1)(rng)); };
    int loaded = 0, rendered = 0;
    // Structural damage that keeps the JSON readable reaches the checks and the engine.
    const QList<QJsonValue> pool{0,
                                 -1,
                                 1e308,
                                 0.0001,
                                 2000,
                                 150,
                                 true,
                                 QJsonValue(),
                                 QStringLiteral("castka / 0"),
                                 QStringLiteral("nazev +"),
                                 QStringLiteral("_pagecount * 2"),
                                 QStringLiteral("N2"),
                                 QStringLiteral("iif(castka > 0, nazev, 1)"),
                                 QStringLiteral("ucet"),
                                 QStringLiteral("replicate(nazev, 99)"),
                                 QJsonObject(),
                                 QJsonArray(),
                                 QStringLiteral("page")};
    // Walks down one random path from the root and returns the changed value. Qt's JSON values are
    // copied, so a changed child has to be put back into its parent at each level, or the damage
    // is lost. The type is std::function because the lambda calls itself.
    std::function<QJsonValue(const QJsonValue&, int)> damage = [&](const QJsonValue& v,
                                                                   int depth) -> QJsonValue {
        if (v.isObject()) {
            QJsonObject o = v.toObject();
            if (o.isEmpty()) return o;
            const QString key = o.keys()[pick(int(o.size()))];
            if (pick(6) == 0) {
                o.remove(key);
            } else {
                o[key] = damage(o[key], depth + 1);
            }
            return o;
        }
        if (v.isArray()) {
            QJsonArray a = v.toArray();
            if (a.isEmpty()) return a;
            const int i = pick(int(a.size()));
            if (pick(5) == 0) a.append(a[i]);  // a copy: two objects or groups of one name
            a[i] = damage(a[i], depth + 1);
            return a;
        }
        // At a leaf, one draw in three keeps the value; otherwise one from the pool takes its
        // place whatever the old type was, so a height may become text or an empty object.
        if (depth > 0 && pick(3) == 0) return v;
        return pool[pick(int(pool.size()))];
    };
    const QJsonObject validObject = QJsonDocument::fromJson(valid).object();
    for (int i = 0; i < 3000; ++i) {
        QByteArray text = valid;
        const int edits = 1 + pick(4);
        if (i % 2 == 1) {
            QJsonValue v = validObject;
            // Each pass starts at the root with the result of the last, so the changes add up.
            // Given an object, damage returns an object, so toObject loses nothing.
            for (int e = 0; e < edits; ++e) v = damage(v, 0);
            text = QJsonDocument(v.toObject()).toJson();
        }
        // Runs in even rounds alone. The edits work on bytes, so they may cut a letter such as š
        // in two and hand the parser broken UTF-8.
        for (int e = 0; e < edits && i % 2 == 0; ++e) {
            // The text can't run empty, which pick relies on: four edits remove 48 bytes at most,
            // far fewer than the valid layout has.
            const int at = pick(int(text.size()));
            switch (pick(5)) {
                case 0:
                    text[at] = alphabet[pick(int(alphabet.size()))];
                    break;
                case 1:
                    text.remove(at, 1 + pick(12));
                    break;
                case 2:
                    text.insert(at, alphabet[pick(int(alphabet.size()))]);
                    break;
                case 3:
                    text.insert(at, text.mid(pick(int(text.size())), 1 + pick(40)));
                    break;
                case 4: {
                    // a number in the text replaced by an extreme one
                    int d = at;
                    while (d < text.size() && !(text[d] >= '0' && text[d] <= '9')) ++d;
                    // Takes the run of digits and dots from d. The start may fall inside a number:
                    // from the 9 of 190 the run is 90, and with 99999 put in the text reads
                    // 199999. With no digit left before the end, d equals the size and the edit is
                    // dropped.
                    int end = d;
                    while (end < text.size() &&
                           ((text[end] >= '0' && text[end] <= '9') || text[end] == '.'))
                        ++end;
                    if (d < text.size())
                        text.replace(d, end - d, numbers[pick(int(numbers.size()))]);
                    break;
                }
            }
        }
        const LayoutKind kind = i % 10 == 9 ? LayoutKind::Label : LayoutKind::Report;
        auto l = parseLayout(text, kind, QStringLiteral("Fuzz"));
        // A refusal is as good a result as a layout, provided that the message starts with the
        // name given to the parser, even when the bytes weren't JSON at all.
        if (!l.ok()) {
            EXPECT_TRUE(l.error().message.startsWith(QStringLiteral("Sestava „Fuzz“: ")));
            continue;
        }
        ++loaded;
        // Built anew in each round, so nothing a render does to the rows carries over. ucet
        // changes once, which gives two groups; -2 fails the printWhen castka > 0, and 200 letters
        // are too wide for the 90 mm field, which is set to stretch.
        ValueRows rows(QStringLiteral("c_data"), {"ucet", "nazev", "castka"},
                       {{QStringLiteral("311"), QStringLiteral("Alfa"), dec("0.10")},
                        {QStringLiteral("311"), QStringLiteral("Beta"), dec("-2")},
                        {QStringLiteral("321"), QString(200, QLatin1Char('x')), dec("5")}});
        ReportContext ctx;
        ctx.values.insert(QStringLiteral("p_nadpis"), QStringLiteral("Nadpis"));
        RenderOptions options;
        options.maxPages = 200;
        options.labels.copies = 1 + pick(3);
        options.labels.startPosition = 1 + pick(30);
        auto d = LayoutRenderer::render(*l, rows, ctx, options);
        if (d.ok()) {
            ++rendered;
            EXPECT_GE(d->pageCount(), 1);
        } else {
            EXPECT_TRUE(d.error().message.startsWith(QStringLiteral("Sestava „Fuzz“: ")))
                << d.error().message.toStdString();
        }
    }
    // Refusals pass as good results, so the loop alone would pass with nothing loaded. The two
    // floors, a tenth and a twentieth of the 3000 rounds, fail when a change turns too many rounds
    // away.
    EXPECT_GT(loaded, 300);  // the run reached the engine, not only the JSON reader
    EXPECT_GT(rendered, 150);

    // Function names come with their bracket, so that calls start often enough to parse.
    // 9999999999999 is beyond a 32-bit integer, a hard count for replicate( or substr(.
    const QStringList tokens{"1",          "0.5",
                             "'a'",        "castka",
                             "nazev",      "(",
                             ")",          "+",
                             "-",          "*",
                             "/",          "%",
                             "=",          "<>",
                             "and",        "or",
                             "not",        ",",
                             "iif(",       "format(",
                             "substr(",    "'N2'",
                             "null",       "true",
                             "replicate(", "9999999999999",
                             "datum",      "date(",
                             "len("};
    // One class plays both parts an expression needs: as Scope it turns names into slots for bind,
    // as Frame it gives their values during evaluate. The indexes in resolve and slot have to
    // agree: 0 castka, 1 nazev, 2 datum.
    class Row : public Scope, public Frame {
    public:
        std::optional<Slot> resolve(const QString& n) const override {
            if (n == QLatin1String("castka")) return Slot{SlotKind::Field, 0};
            if (n == QLatin1String("nazev")) return Slot{SlotKind::Field, 1};
            if (n == QLatin1String("datum")) return Slot{SlotKind::Field, 2};
            return std::nullopt;
        }
        Value slot(const Slot& s) const override {
            if (s.index == 0) return dec("12.5");
            if (s.index == 1) return QStringLiteral("Novák");
            return Date(2024, 1, 31);
        }
    } row;
    for (int i = 0; i < 5000; ++i) {
        QString text;
        const int n = 1 + pick(12);
        // The blank after each token keeps neighbours apart; without it nazev followed by or would
        // merge into the unknown name nazevor.
        for (int t = 0; t < n; ++t) text += tokens[pick(int(tokens.size()))] + QLatin1Char(' ');
        QString error;
        auto e = Expression::parse(text, &error);
        if (!e) {
            EXPECT_FALSE(error.isEmpty());
            continue;
        }
        if (!e->bind(row, nullptr, &error)) continue;
        Value v;
        if (!e->evaluate(row, &v, &error)) {
            EXPECT_FALSE(error.isEmpty()) << text.toStdString();
        }
    }
    // Puts an empty encoder under the name, so the one above isn't left for tests that run later.
    // The body uses EXPECT throughout; a failed ASSERT would return before this line.
    registerBarcode(QStringLiteral("test"), {});
}

}  // namespace
}  // namespace zelvar::testing
