// The document items list's operations without a window, on an invoice's buffered items:
// cumulation (what is merged and what stays apart, the stock-document numbers), the change of
// the VAT rate at the document's date, pasting items from text, renumbering and date order.
#include "knih/forms/logic/fgridplogic.h"

#include <gtest/gtest.h>

#include "itemsfixture.h"
#include "knih/data/cursor.h"
#include "knih/data/sqlcommand.h"

namespace zelvar::testing {
namespace {

using FgridpLogicTest = ItemsFixture;

TEST_F(FgridpLogicTest,
       CumulationMergesOnlyItemsAgreeingInKeyCentreContractActivityRateAndCoefficient) {
    // The values of a row are number, key, cost centre, contract, activity, VAT rate, price
    // coefficient, quantity and price, then optionally a text. Rows 4 to 8 each differ from row 1
    // in a single grouping field. Rows 2 and 11 agree in all six, but their key is empty, and
    // items without a key stay apart.
    items({
        {1, "A", "S1", "", "", 21, "1", "1", "10"},
        {2, "", "", "", "", 21, "1", "1", "50", "Doprava"},
        {3, "A", "S1", "", "", 21, "1", "2", "20"},    // joins row 1
        {4, "A", "S2", "", "", 21, "1", "1", "10"},    // other cost centre
        {5, "A", "S1", "Z1", "", 21, "1", "1", "10"},  // other contract
        {6, "A", "S1", "", "C1", 21, "1", "1", "10"},  // other activity
        {7, "A", "S1", "", "", 15, "1", "1", "10"},    // other VAT rate
        {8, "A", "S1", "", "", 21, "0.9", "1", "9"},   // other price coefficient
        {9, "B", "", "", "", 21, "1", "1", "10"},
        {10, "B", "", "", "", 21, "1", "3", "35"},  // joins row 9
        {11, "", "", "", "", 21, "1", "1", "5", "Balné"},
    });
    Cursor& c = source();
    auto done = kumulace(set, kItems);
    ASSERT_TRUE(done) << done.error().message.toStdString();
    // Eleven rows become nine, because two of them, 3 and 10, are absorbed. No row has a stock
    // document number, so hromskl stays false although something was merged.
    EXPECT_EQ(done.value().before, 11);
    EXPECT_EQ(done.value().after, 9);
    EXPECT_FALSE(done.value().hromskl);
    // A merged row takes the place of the first of its group, and the rest are renumbered without
    // gaps: old row 4 becomes 3, and rows 9 and 10 become row 8 with 1 + 3 = 4 pieces for 10 + 35
    // = 45.
    EXPECT_EQ(listed(c, QStringLiteral("stredisko")),
              (QStringList{"1 A 3,000 30,00 S1", "2  1,000 50,00 ", "3 A 1,000 10,00 S2",
                           "4 A 1,000 10,00 S1", "5 A 1,000 10,00 S1", "6 A 1,000 10,00 S1",
                           "7 A 1,000 9,00 S1", "8 B 4,000 45,00 ", "9  1,000 5,00 "}));

    // The merged rows' unit prices follow the sums; the gross amount is cena × (1 + rate).
    ASSERT_TRUE(atRadek(c, 8));
    // 45 / 4 = 11.25 goes into all three unit prices, and 45 × 1.21 = 54.45 is the gross amount.
    // For row 1 below it is 30 / 3 = 10 and 30 × 1.21 = 36.30.
    EXPECT_EQ(c.number("cenaj"), Decimal::fromString("11.25"));
    EXPECT_EQ(c.number("cenaj_edi"), Decimal::fromString("11.25"));
    EXPECT_EQ(c.number("menacena"), Decimal::fromString("11.25"));
    EXPECT_EQ(c.number("cena_vcdph"), Decimal::fromString("54.45"));
    ASSERT_TRUE(atRadek(c, 1));
    EXPECT_EQ(c.number("cenaj"), Decimal(10));
    EXPECT_EQ(c.number("cena_vcdph"), Decimal::fromString("36.30"));

    // Still only in the buffer: the document's save writes it, its cancel reverts it.
    EXPECT_EQ(savedCount(), 11);
    // Reverting brings back the two absorbed rows as well, so the merge must remove them in the
    // buffer and not directly in the table.
    c.revert();
    EXPECT_EQ(c.count(), 11);
}

TEST_F(FgridpLogicTest, AMergedGroupWithZeroQuantityKeepsTheUnitPricesOfItsItem) {
    // Quantities 2 and -2 add up to 0, as do the prices 20 and -20. A unit price can't be got by
    // dividing by that sum, so the item's own 10 (20 / 2) has to remain.
    items({{1, "A", "", "", "", 21, "1", "2", "20"}, {2, "A", "", "", "", 21, "1", "-2", "-20"}});
    Cursor& c = source();
    ASSERT_TRUE(kumulace(set, kItems));
    EXPECT_EQ(listed(c, QStringLiteral("cenaj")), (QStringList{"1 A 0,000 0,00 10,00"}));
}

TEST_F(FgridpLogicTest, StockDocumentNumbersAreKeptOnlyWhenACumulationMergedInvoiceItems) {
    // `kept` is the expected hromskl flag, and `numbers` the distinct stock document numbers,
    // sorted. In the first case SKL1 stands on two rows and is listed once. In the last one rows
    // are merged, but there is no number to keep.
    struct Case {
        const char* name;
        QList<ItemRow> rows;
        bool kept;
        QStringList numbers;
    } cases[] = {
        {"merged",
         {{1, "A", "", "", "", 21, "1", "1", "10", {}, {}, "SKL1"},
          {2, "A", "", "", "", 21, "1", "1", "10", {}, {}, "SKL2"},
          {3, "B", "", "", "", 21, "1", "1", "10", {}, {}, "SKL1"}},
         true,
         {"SKL1", "SKL2"}},
        {"nothing merged",
         {{1, "A", "", "", "", 21, "1", "1", "10", {}, {}, "SKL1"},
          {2, "B", "", "", "", 21, "1", "1", "10", {}, {}, "SKL2"}},
         false,
         {}},
        {"no stock documents",
         {{1, "A", "", "", "", 21, "1", "1", "10"}, {2, "A", "", "", "", 21, "1", "1", "10"}},
         false,
         {}},
    };
    for (const Case& k : cases) {
        // The cases share one set, so both cursors are closed first. The number list left by the
        // first case would otherwise be found by the second, which expects none.
        set.close(kItems);
        set.close(kCursorHromskl);
        {
            // The saved items are deleted through a set of their own, closed again at the end of
            // the block. The result is a row count, and 0 is fine on the first pass, when the
            // table is still empty.
            DataSet wipe;
            ASSERT_GE(sql_command(wipe, QStringLiteral("DELETE FROM fvpolozv")), 0);
        }
        items(k.rows);
        // Called for its effect: it opens the items in the set, where kumulace() looks them up by
        // the name kItems.
        source();
        auto done = kumulace(set, kItems);
        ASSERT_TRUE(done) << k.name;
        EXPECT_EQ(done.value().hromskl, k.kept) << k.name;
        QStringList numbers;
        // With nothing kept the cursor doesn't exist, and the list of numbers stays empty as the
        // case expects.
        if (Cursor* h = set.find(kCursorHromskl))
            for (bool on = h->first(); on; on = h->next()) numbers << h->text("symb_skl");
        // The order in which the numbers were collected isn't part of what is tested.
        numbers.sort();
        EXPECT_EQ(numbers, k.numbers) << k.name;
    }
}

TEST_F(FgridpLogicTest, TheRateChangeTakesTheRatesOfTheDocumentsDateAndOnlyItemsAtTheOldRate) {
    // Today (15 January 2024) 21/12; the year before 21/15/10.
    rates({{2015, 1, 21, 15, 10}, {2024, 1, 21, 12, 0}});
    // The new rate is what gets checked against the document's date. The old one need not be
    // valid: 15 is no rate of 2024 and can still be replaced by 12. Asking for 15 again changes
    // nothing and brings no message. Row 4, at 10, is never at the old rate and stays the same in
    // all cases.
    struct Case {
        const char* name;
        Date document;
        int stara, nova;
        int changed;
        QStringList rates;  // of the items in row order afterwards
        bool refused;
    } cases[] = {
        {"15 to 12 in 2024", {2024, 2, 1}, 15, 12, 2, {"12,00", "21,00", "12,00", "10,00"}, false},
        {"15 to 10 in 2023", {2023, 6, 1}, 15, 10, 2, {"10,00", "21,00", "10,00", "10,00"}, false},
        {"10 is no rate of 2024",
         {2024, 2, 1},
         15,
         10,
         0,
         {"15,00", "21,00", "15,00", "10,00"},
         true},
        {"the old rate again",
         {2024, 2, 1},
         15,
         15,
         0,
         {"15,00", "21,00", "15,00", "10,00"},
         false},
        {"0 is always allowed", {2024, 2, 1}, 21, 0, 1, {"15,00", "0,00", "15,00", "10,00"}, false},
    };
    // Stored once for all cases; the changes of a case live in the buffer, so the revert at the
    // start of the next one restores the rates 15, 21, 15 and 10.
    items({{1, "A", "", "", "", 15},
           {2, "B", "", "", "", 21},
           {3, "C", "", "", "", 15},
           {4, "D", "", "", "", 10}});
    for (const Case& k : cases) {
        Cursor& c = source();
        c.revert();
        fakes.messages->boxes.clear();
        VatRates r;
        // An error object comes back, false when all went well; the rates valid at the document's
        // date are filled into r for the next call.
        ASSERT_FALSE(sazbydph(set, r, k.document));
        // A refused rate is not an error: the call succeeds with 0 changed items, and the message
        // box tells the user. That is why `done` must hold in the refused case too.
        auto done = zmenasazbydph(set, kItems, r, Decimal(k.stara), Decimal(k.nova));
        ASSERT_TRUE(done) << k.name;
        EXPECT_EQ(done.value(), k.changed) << k.name;
        QStringList after;
        // A listed line has the form "1 A 1,000 0,00 12,00", with the requested field last.
        // Counting from 0, section 4 is that field, here "12,00".
        for (const QString& line : listed(c, QStringLiteral("sazba_dph")))
            after << line.section(QLatin1Char(' '), 4);
        EXPECT_EQ(after, k.rates) << k.name;
        if (k.refused) {
            ASSERT_EQ(fakes.messages->boxes.size(), 1u) << k.name;
            EXPECT_EQ(fakes.messages->boxes[0].request.text, "Zadejte platnou sazbu DPH.");
            EXPECT_EQ(fakes.messages->boxes[0].request.title, "Upozornění");
        } else {
            EXPECT_TRUE(fakes.messages->boxes.empty()) << k.name;
        }
    }
}

TEST_F(FgridpLogicTest, PastedEanLinesInsertTheCatalogItemsFoundWithQuantityOne) {
    catalog({{"K1", "KOD-1", "8590000000011", "Šroub M6", "ks", "21"},
             {"K2", "KOD-2", "8590000000028", "Matice M6", "bal", "12"}});
    // The existing item has number 4, so the pasted ones have to continue with 5 and 6 and not
    // start from 1.
    items({{4, "X", "", "", "", 21, "1", "1", "10"}});
    Cursor& c = source();
    auto done =
        vlozitpolozky(set, kItems, "8590000000028\r\n9999999999999\r\n\r\n8590000000011\r\n",
                      PasteTarget::Ean, true);
    ASSERT_TRUE(done) << done.error().message.toStdString();
    EXPECT_EQ(done.value(), 2);
    EXPECT_TRUE(fakes.messages->boxes.empty());
    // Fields in order: symbol, key, text, unit, VAT rate, quantity and sleva_proc. Pasted rows
    // carry "-" as their symbol and not the document's FV1. K2 precedes K1 because the text's
    // order decides, not the catalog's.
    QStringList rows;
    for (int radek : {4, 5, 6}) {
        ASSERT_TRUE(atRadek(c, radek));
        rows << QStringList{c.text("symbol"),
                            c.text("klic"),
                            c.text("text"),
                            c.text("jednotka"),
                            c.number("sazba_dph").format(0, false),
                            c.number("mnozstvi").format(0, false),
                            c.number("sleva_proc").format(0, false)}
                    .join(QLatin1Char('|'));
    }
    EXPECT_EQ(rows, (QStringList{"FV1|X|||21|1|1", "-|K2|Matice M6|bal|12|1|1",
                                 "-|K1|Šroub M6|ks|21|1|1"}));
    EXPECT_EQ(c.count(), 3);

    // Not a VAT payer: the catalog's rate is not taken; a key is cut to its width.
    auto byKey = vlozitpolozky(set, kItems, "K1", PasteTarget::Klic, false);
    ASSERT_TRUE(byKey);
    EXPECT_EQ(byKey.value(), 1);
    // Read without moving the cursor, so the paste must leave it on the row it has just added. K1
    // is in row 6 as well, but there with the rate 21, so the 0 below belongs to the new row.
    EXPECT_EQ(c.text("klic"), "K1");
    EXPECT_EQ(c.number("sazba_dph"), Decimal(0));
    // The code is used for searching only: the item gets the catalog's key K2, not the pasted
    // KOD-2.
    auto byCode = vlozitpolozky(set, kItems, "KOD-2", PasteTarget::Kod, true);
    ASSERT_TRUE(byCode);
    EXPECT_EQ(c.text("klic"), "K2");
}

TEST_F(FgridpLogicTest, PastedTextBecomesOneItemPerLineAndNothingFoundIsReported) {
    catalog({{"K1", "KOD-1", "8590000000011", "Šroub M6", "ks", "21"}});
    Cursor& c = source();
    // Thirty times six characters less the trimmed last space, which is more than one item's text
    // can take.
    const QString longLine = QString(QStringLiteral("slovo ")).repeated(30).trimmed();  // 179
    auto done =
        vlozitpolozky(set, kItems, "První řádek\n\n  \n" + longLine, PasteTarget::Text, true);
    ASSERT_TRUE(done);
    // The first line gives one item and the long one is split into two. The empty line and the one
    // made of spaces give none.
    EXPECT_EQ(done.value(), 3);
    QStringList texts;
    for (int radek : {1, 2, 3}) {
        ASSERT_TRUE(atRadek(c, radek));
        EXPECT_TRUE(c.text("klic").isEmpty());
        texts << c.text("text");
    }
    ASSERT_EQ(texts.size(), 3);
    EXPECT_EQ(texts[0], "První řádek");
    EXPECT_LE(pasteLines(longLine)[0].size(), kPasteLineLength);
    // Splitting happens at spaces, and a space lost at each break is all that is missing: joined
    // with spaces again, the pieces give the original text without a word cut or dropped.
    EXPECT_EQ(pasteLines(longLine).join(QLatin1Char(' ')), longLine);

    // This target fills the memo field text_memo; the row still gets the next number, 4 after the
    // three above.
    auto memo = vlozitpolozky(set, kItems, "Dlouhý text", PasteTarget::TextMemo, true);
    ASSERT_TRUE(memo);
    EXPECT_EQ(c.text("text_memo"), "Dlouhý text");
    EXPECT_EQ(c.number("radek"), Decimal(4));

    auto none = vlozitpolozky(set, kItems, "NEZNÁMÝ\nJINÝ", PasteTarget::Klic, true);
    ASSERT_TRUE(none);
    // Finding nothing is a success with the value 0 plus one message, and no empty row is left
    // behind: the count remains 4.
    EXPECT_EQ(none.value(), 0);
    EXPECT_EQ(fakes.messages->texts(), QStringList{"Nenalezeny položky vyhovující kopii textu."});
    EXPECT_EQ(c.count(), 4);
}

TEST_F(FgridpLogicTest, RenumberingAndDateOrder) {
    // The rows are given out of order and with gaps. By number they are A 3, B 5, C 7 and D 10, so
    // renumbering yields 1 to 4 in that order. The dates put them in another order, with A and D
    // on the same day.
    items({{7, "C", "", "", "", 21, "1", "1", "30", {}, {2024, 3, 1}},
           {3, "A", "", "", "", 21, "1", "1", "10", {}, {2024, 1, 5}},
           {10, "D", "", "", "", 21, "1", "1", "40", {}, {2024, 1, 5}},
           {5, "B", "", "", "", 21, "1", "1", "20", {}, {2024, 2, 1}}});
    Cursor& c = source();
    ASSERT_FALSE(radkovani(set, kItems));
    EXPECT_EQ(listed(c), (QStringList{"1 A 1,000 10,00", "2 B 1,000 20,00", "3 C 1,000 30,00",
                                      "4 D 1,000 40,00"}));
    // A and D are both of 5 January; A comes first because its row number was lower, 1 against 4.
    // B and C follow with their later dates.
    ASSERT_FALSE(tridit_datum(set, kItems));
    EXPECT_EQ(listed(c, QStringLiteral("dat_vyst")),
              (QStringList{"1 A 1,000 10,00 05.01.2024", "2 D 1,000 40,00 05.01.2024",
                           "3 B 1,000 20,00 01.02.2024", "4 C 1,000 30,00 01.03.2024"}));
    // The stored order (record order) follows the row numbers.
    c.setOrder(QString());
    QStringList stored;
    for (bool on = c.first(); on && !c.atEnd(); on = c.next()) stored << c.text("klic");
    EXPECT_EQ(stored, (QStringList{"A", "D", "B", "C"}));
    const CommitResult saved = c.commit();
    ASSERT_TRUE(saved.ok()) << saved.error.message.toStdString();
    // Rearranging must come through the save without loss or duplicates: four rows went in and
    // four are stored.
    EXPECT_EQ(savedCount(), 4);
}

}  // namespace
}  // namespace zelvar::testing
