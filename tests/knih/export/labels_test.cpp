/*
 * Checks how a label choice turns into printed labels: the choice word gives the kind and the
 * repetition, the catalog price choice gives the price level, and the items of an order are joined
 * with the catalog and its further codes into rows. LabelsTest stores a small catalog and three
 * orders; its print() sends a request through eanKodyStitky and keeps the job handed to the
 * callback, so that the tests can compare both the rows and the values meant for the layout. The
 * barcode images are tested apart, without a company.
 */
#include "knih/export/labels.h"

#include "fixture.h"
#include "knih/export/barcodes.h"
#include "knih/settings/variables.h"
#include "knih/settings/windowsettings.h"

namespace zelvar::testing {
namespace {

// The ending _mnozstvi switches on one label per piece and leaves the kind alone, so both forms
// share a folder. KOD128_MNOZSTVI shows that the case of the word does not matter.
TEST(LabelChoice, KindAndRepetitionFromTheChoice) {
    const struct {
        const char* choice;
        LabelKind kind;
        bool byQuantity;
        const char* folder;
    } cases[] = {
        {"ean", LabelKind::Ean, false, "Katalog\\Čárové kódy"},
        {"ean_mnozstvi", LabelKind::Ean, true, "Katalog\\Čárové kódy"},
        {"kod128", LabelKind::Code128, false, "Katalog\\Čárové kódy 128"},
        {"KOD128_MNOZSTVI", LabelKind::Code128, true, "Katalog\\Čárové kódy 128"},
        {"stitek", LabelKind::Shelf, false, "Katalog\\štítky"},
        {"stitek_mnozstvi", LabelKind::Shelf, true, "Katalog\\štítky"},
    };
    for (const auto& c : cases) {
        const LabelChoice l = labelChoice(QString::fromLatin1(c.choice));
        EXPECT_EQ(l.kind, c.kind) << c.choice;
        EXPECT_EQ(l.byQuantity, c.byQuantity) << c.choice;
        EXPECT_EQ(labelFolder(l.kind), QString::fromUtf8(c.folder));
    }
    // A supported pair of header and item table gives the item table's name in lower case; other
    // pairs give no value. The table `oppoloz` does not belong with `objvyst`, whose items
    // LabelsTest takes from `ovpoloz`.
    EXPECT_EQ(labelItemTable(QStringLiteral("SklDokla"), QStringLiteral("SklPohyb")),
              QStringLiteral("sklpohyb"));
    EXPECT_FALSE(labelItemTable(QStringLiteral("objvyst"), QStringLiteral("oppoloz")));
    EXPECT_FALSE(labelItemTable(QStringLiteral("fakvyst"), QStringLiteral("fvpoloz")));
}

// Choices 2 and 4 give the level one lower, "1" and "3", while 1 and 5 give the letters P and S.
// Choice 6 gives an empty level, which differs from the fallback: an unknown number, a missing
// value and a fraction such as 1.5 end at P.
TEST(LabelPriceLevel, FromTheCatalogsPriceChoice) {
    const struct {
        Value choice;
        const char* level;
    } cases[] = {{Decimal(1), "P"}, {Decimal(2), "1"}, {Decimal(4), "3"}, {Decimal(5), "S"},
                 {Decimal(6), ""},  {Decimal(7), "P"}, {Value(), "P"},    {dec("1.5"), "P"}};
    for (const auto& c : cases) EXPECT_EQ(labelPriceLevel(c.choice), QString::fromLatin1(c.level));
}

class LabelsTest : public ExportCompanyTest {
protected:
    // The base SetUp has to come first, because the rows below need the company and its tables.
    void SetUp() override {
        ExportCompanyTest::SetUp();
        // Item B has no `ean` of its own, which separates the kinds: "ean" leaves it out, while
        // "stitek" and "kod128" print it.
        Cursor& k = rows(QStringLiteral("katalog"), QStringLiteral("qvrs"),
                         {{{"klic", QStringLiteral("A")},
                           {"nazev", QStringLiteral("Chléb")},
                           {"ean", QStringLiteral("5901234123457")},
                           {"cena", dec("32.90")}},
                          {{"klic", QStringLiteral("B")},
                           {"nazev", QStringLiteral("Rohlík")},
                           {"ean", QString()},
                           {"cena", dec("3.50")}}});
        // The guids become known once the catalog rows exist, so they are collected by `klic`
        // here, before the codes that refer to them are stored.
        QHash<QString, QString> guids;
        for (k.first(); !k.atEnd(); k.next())
            guids.insert(k.text(QStringLiteral("klic")), k.guid());
        // A's codes are stored as Z9, B2 to show that labels follow the order of the codes and not
        // that of entry. The row with `kod` alone must yield no label.
        rows(QStringLiteral("katkody"), QStringLiteral("qvrs"),
             {{{"katalog_guid", guids["A"]}, {"ean", QStringLiteral("Z9")}},
              {{"katalog_guid", guids["A"]}, {"ean", QStringLiteral("B2")}},
              {{"katalog_guid", guids["A"]}, {"kod", QStringLiteral("jen kód")}},
              {{"katalog_guid", guids["B"]}, {"ean", QStringLiteral("C1")}}});
        rows(QStringLiteral("ovpoloz"), QStringLiteral("qvrj"),
             {{{"symbol", QStringLiteral("OV1")},
               {"radek", dec("2")},
               {"klic", QStringLiteral("B")},
               {"mnozstvi", dec("2.5")}},
              {{"symbol", QStringLiteral("OV1")},
               {"radek", dec("1")},
               {"klic", QStringLiteral("A")},
               {"mnozstvi", dec("3")}},
              {{"symbol", QStringLiteral("OV1")},
               {"radek", dec("3")},
               {"klic", QString()},
               {"mnozstvi", dec("1")}},
              {{"symbol", QStringLiteral("OV1")},
               {"radek", dec("4")},
               {"klic", QStringLiteral("X")},
               {"mnozstvi", dec("1")}},
              {{"symbol", QStringLiteral("OV2")},
               {"radek", dec("1")},
               {"klic", QStringLiteral("A")},
               {"mnozstvi", dec("1")}},
              {{"symbol", QStringLiteral("OV3")},
               {"radek", dec("1")},
               {"klic", QStringLiteral("A")},
               {"mnozstvi", dec("0")}}});
    }

    // The labels of `doklad` as "nazev/code128" per printed row, and the job.
    QStringList print(const char* choice, const char* doklad = "OV1",
                      std::optional<QString> warehouse = std::nullopt) {
        LabelRequest r;
        r.set = &set;
        r.choice = QString::fromLatin1(choice);
        // The order is given by table name and number alone; no `objvyst` row is stored. The item
        // table is in mixed case, so the name has to be matched regardless of case.
        r.headerTable = QStringLiteral("objvyst");
        r.itemTable = QStringLiteral("OVPoloz");
        r.doklad = QString::fromLatin1(doklad);
        // When the list gives no warehouse, the document's HLAVNI is used.
        r.listWarehouse = warehouse;
        r.documentWarehouse = QStringLiteral("HLAVNI");
        QStringList out;
        // Clears the job of an earlier call, so that an empty `job` afterwards means the callback
        // was not run.
        job.reset();
        // The callback fills locals by reference, so it has to run before eanKodyStitky returns.
        // The tests read job->rows later, through the copy taken here.
        eanKodyStitky(r, [&](const LabelJob& j) {
            job = j;
            // The largest case gives 3 + 3 + 2 = 8 rows, well within the 100 asked for.
            for (const auto& row : j.rows->rowsAt(0, 100)) {
                const TableDef& t = j.rows->table();
                out << textOf(rowValue(row, t, QStringLiteral("nazev"))) + u'/' +
                           textOf(rowValue(row, t, QStringLiteral("code128")));
            }
        });
        return out;
    }

    std::optional<LabelJob> job;
};

TEST_F(LabelsTest, RowsPerKindInTheOrderOfTheItems) {
    const struct {
        const char* choice;
        QStringList labels;
    } cases[] = {
        {"ean", {"Chléb/B2"}},
        {"ean_mnozstvi", {"Chléb/B2", "Chléb/B2", "Chléb/B2"}},
        {"stitek", {"Chléb/B2", "Rohlík/C1"}},
        {"stitek_mnozstvi", {"Chléb/B2", "Chléb/B2", "Chléb/B2", "Rohlík/C1", "Rohlík/C1"}},
        {"kod128", {"Chléb/B2", "Chléb/Z9", "Rohlík/C1"}},
        {"kod128_mnozstvi",
         {"Chléb/B2", "Chléb/B2", "Chléb/B2", "Chléb/Z9", "Chléb/Z9", "Chléb/Z9", "Rohlík/C1",
          "Rohlík/C1"}},
    };
    for (const auto& c : cases) EXPECT_EQ(print(c.choice), c.labels) << c.choice;
    // The items without a `klic` or with an unknown one are dropped without a message.
    EXPECT_TRUE(fakes.messages->boxes.empty());
}

TEST_F(LabelsTest, TheRowsCarryQuantityCatalogColumnsAndTheValuesOfTheLayouts) {
    print("ean");
    ASSERT_TRUE(job);
    EXPECT_EQ(job->mode, QStringLiteral("STITKY"));
    EXPECT_EQ(job->folder, QStringLiteral("Katalog\\Čárové kódy"));
    QStringList names;
    for (const ColumnDef& c : job->rows->table().columns()) names << c.name;
    // The order of columns depends on the kind: here `code128` comes last, after `mnozstvi`, while
    // the "kod128" job further down has it second and carries no `mnozstvi`.
    EXPECT_EQ(names, (QStringList{"pocet", "klic", "nazev", "ean", "cena", "mnozstvi", "code128"}));
    EXPECT_EQ(job->rows->table().findColumn(QStringLiteral("code128"))->width, 128);
    job->rows->first();
    // `pocet` carries the quantity 3 even though this choice prints a single row.
    EXPECT_EQ(job->rows->number(QStringLiteral("pocet")), dec("3"));
    EXPECT_EQ(job->rows->number(QStringLiteral("cena")), dec("32.90"));
    // No price choice has been stored yet, so the level is the fallback P.
    EXPECT_EQ(job->values,
              (QList<std::pair<QString, Value>>{{"p_tiskcena", QStringLiteral("P")},
                                                {"p_tisksklad", QStringLiteral("HLAVNI")}}));

    // The catalog list's price choice and the list's own warehouse field.
    VariableSet vars;
    // The choice must be written under the `katalog` window before the next print, which reads it:
    // 5 becomes the level S. The warehouse passed from the list now wins over the document's.
    vars.set(QStringLiteral("pm_cena"), Value(Decimal(5)));
    vars.write(WindowSettings(QStringLiteral("katalog"), nullptr, nullptr).memstanice());
    print("kod128", "OV1", QStringLiteral("POBOCKA"));
    ASSERT_TRUE(job);
    names.clear();
    for (const ColumnDef& c : job->rows->table().columns()) names << c.name;
    EXPECT_EQ(names, (QStringList{"pocet", "code128", "klic", "nazev", "ean", "cena"}));
    EXPECT_EQ(job->values,
              (QList<std::pair<QString, Value>>{{"p_tiskcena", QStringLiteral("S")},
                                                {"p_tisksklad", QStringLiteral("POBOCKA")}}));
}

TEST_F(LabelsTest, NothingToPrintIsSaid) {
    // Two ways to end up with nothing: OV9 has no items, and OV3 has one whose quantity of 0
    // repeats the label zero times.
    for (const char* doklad : {"OV9", "OV3"}) {
        // The fake keeps its boxes between passes, so they are cleared for the count of one to
        // hold.
        fakes.messages->boxes.clear();
        const QStringList printed = print("ean_mnozstvi", doklad);
        EXPECT_TRUE(printed.isEmpty()) << doklad;
        EXPECT_FALSE(job) << doklad;
        ASSERT_EQ(fakes.messages->boxes.size(), 1u) << doklad;
        EXPECT_EQ(fakes.messages->boxes[0].request.text,
                  QStringLiteral("Nenalezeny žádné položky k tisku."));
        EXPECT_EQ(fakes.messages->boxes[0].request.title, QStringLiteral("Upozornění"));
    }
    EXPECT_EQ(print("ean", "OV3"), QStringList{"Chléb/B2"}) << "one label without repetition";
}

TEST(Barcodes, EanAndCode128Images) {
    // For 590123412345 the weighted digit sum is 17 + 3 * 22 = 83, so the check digit is 7. It is
    // added when 12 digits are given, and a 13th digit of 8 is refused. An EAN-13 symbol is 3 + 42
    // + 5 + 42 + 3 = 95 modules wide, an EAN-8 symbol 3 + 28 + 5 + 28 + 3 = 67.
    const struct {
        const char* symbology;
        const char* data;
        bool ok;
        int modules;  // width of the symbol, 0 when refused
    } cases[] = {
        {"ean13", "5901234123457", true, 95},
        {"EAN13", "590123412345", true, 95},   // the check digit added
        {"ean13", "5901234123458", false, 0},  // a wrong check digit
        {"ean13", "59012341A345", false, 0},
        {"ean13", "", false, 0},
        {"ean13", "96385074", true, 67},  // EAN-8
        {"code128", "B2", true, 0},
        {"code128", "Kód-128/1", true, 0},
        {"code128", "č.1", false, 0},  // Code 128 holds Latin-1 only
        {"code128", "", false, 0},
        {"qr", "x", false, 0},
    };
    for (const auto& c : cases) {
        const auto img = barcodeImage(QString::fromLatin1(c.symbology), QString::fromUtf8(c.data));
        EXPECT_EQ(img.error.isEmpty(), c.ok)
            << c.symbology << " " << c.data << " " << img.error.toStdString();
        // A refusal gives an error text and a null image, a success neither.
        EXPECT_EQ(img.image.isNull(), !c.ok) << c.data;
        // Accepted code128 rows also hold 0 here, which skips the width check for them.
        if (c.modules) {
            EXPECT_GE(img.image.width(), c.modules) << c.data;
        }
        if (c.ok) {
            EXPECT_GT(img.image.height(), 10);
            // Bars: the first column of the symbol with a black pixel is not the last one.
            int black = 0;
            // Adds up the colour indexes along the top row, so bars must have a non-zero index.
            // pixelIndex needs an image with indexed pixels, not a true-colour one.
            for (int x = 0; x < img.image.width(); ++x) black += img.image.pixelIndex(x, 0);
            EXPECT_GT(black, 10) << c.data;
        }
    }
    // The generators can be looked up by name once they are registered, so this call comes first.
    registerLabelBarcodes();
    ASSERT_TRUE(report::barcodeGenerator(QStringLiteral("ean13")));
    EXPECT_EQ((*report::barcodeGenerator(QStringLiteral("code128")))(QStringLiteral("B2")).error,
              QString());
}

}  // namespace
}  // namespace zelvar::testing
