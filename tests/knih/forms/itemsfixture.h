// Company 12 with an invoice header `testfakvyst`, its item table `fvpolozv` and a small
// catalog `katalog`, for the document items list tests. Items are written through a set of
// their own and then opened, buffered, in the test's set `set`, as a document window holds
// them.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "fakes.h"
#include "knih/core/appstate.h"
#include "knih/data/dataset.h"
#include "knih/data/schema.h"
#include "knih/data/schemaupdate.h"
#include "knih/vat/sazbydph.h"

namespace zelvar::testing {

inline const QString kItems = QStringLiteral("fvpolozv");
inline const QString kHeader = QStringLiteral("testfakvyst");

// The schema belongs to the application and outlives a single test, while `SetUp` calls this
// before each one. The `find` checks keep a table from being added a second time.
inline void declareItemTables() {
    Schema& s = appSchema();
    if (!s.find(kItems))
        s.add(TableDef(kItems, QStringLiteral("qvrj"))
                  .c(QStringLiteral("symbol"), 10)
                  .n(QStringLiteral("radek"), 4, 0)
                  .c(QStringLiteral("klic"), 10)
                  .c(QStringLiteral("text"), 50)
                  .m(QStringLiteral("text_memo"))
                  .c(QStringLiteral("jednotka"), 5)
                  .n(QStringLiteral("mnozstvi"), 12, 3)
                  .n(QStringLiteral("cenaj_edi"), 14, 4)
                  .n(QStringLiteral("sleva_proc"), 8, 4)
                  .n(QStringLiteral("cenaj"), 14, 4)
                  .n(QStringLiteral("cena"), 14, 2)
                  .n(QStringLiteral("menacena"), 14, 4)
                  .n(QStringLiteral("sazba_dph"), 5, 2)
                  .c(QStringLiteral("stredisko"), 10)
                  .c(QStringLiteral("zakazka"), 10)
                  .c(QStringLiteral("cinnost"), 10)
                  .d(QStringLiteral("dat_vyst"))
                  .n(QStringLiteral("cena_vcdph"), 14, 2)
                  .c(QStringLiteral("symb_skl"), 10)
                  .index(QStringLiteral("radek"), {QStringLiteral("radek")}));
    if (!s.find(QStringLiteral("katalog")))
        s.add(TableDef(QStringLiteral("katalog"), QStringLiteral("qvrs"))
                  .c(QStringLiteral("klic"), 10)
                  .c(QStringLiteral("kod"), 30)
                  .c(QStringLiteral("ean"), 13)
                  .c(QStringLiteral("nazev"), 50)
                  .c(QStringLiteral("jednotka"), 5)
                  .n(QStringLiteral("sazba_dph"), 5, 2)
                  .unique(QStringLiteral("klic"), {QStringLiteral("klic")}, QString()));
    if (!s.find(kTableSazbyDph)) declareVatTables(s);
    if (!s.find(kHeader))
        s.add(TableDef(kHeader, QStringLiteral("qvrj"))
                  .c(QStringLiteral("doklad"), 10)
                  .d(QStringLiteral("dat_vyst"))
                  .d(QStringLiteral("dat_uzp")));
}

// One item as a test writes it; empty fields stay empty.
struct ItemRow {
    // Quantities, prices and the discount come as text, so that `Decimal` reads them exactly,
    // without a detour through a floating-point number. A test that gives just row number and key
    // gets rate 21, discount "1", quantity 1 and price 0.
    ItemRow(int radek, QString klic, QString stredisko = {}, QString zakazka = {},
            QString cinnost = {}, int sazba = 21, QString sleva = QStringLiteral("1"),
            QString mnozstvi = QStringLiteral("1"), QString cena = QStringLiteral("0"),
            QString text = {}, Date datum = {}, QString symbSkl = {})
        : radek(radek),
          klic(std::move(klic)),
          stredisko(std::move(stredisko)),
          zakazka(std::move(zakazka)),
          cinnost(std::move(cinnost)),
          sazba(sazba),
          sleva(std::move(sleva)),
          mnozstvi(std::move(mnozstvi)),
          cena(std::move(cena)),
          text(std::move(text)),
          datum(datum),
          symbSkl(std::move(symbSkl)) {}
    // Members are initialised in this order whatever the constructor's list says, so keep the two
    // in step when adding a field.
    int radek;
    QString klic, stredisko, zakazka, cinnost;
    int sazba;
    QString sleva, mnozstvi, cena, text;
    Date datum;
    QString symbSkl;
};

class ItemsFixture : public ::testing::Test {
protected:
    // The order is fixed: the tables must be in the schema and the company number set before the
    // system and company data are created from them. Both create calls return something that tests
    // true on failure, hence `ASSERT_FALSE`.
    void SetUp() override {
        declareItemTables();
        appState().gs_firma = QStringLiteral("12");
        appState().declared = true;
        ASSERT_FALSE(createSystem());
        ASSERT_FALSE(createCompany(QStringLiteral("12")));
    }

    // Saved items of document "FV1"; cenaj = cena / mnozstvi, menacena = cenaj.
    void items(const QList<ItemRow>& rows) {
        // The writing set is local and is gone when the helper returns, so the rows reach the
        // test's `set` through the saved data and not through a shared buffer.
        DataSet writer;
        auto c = writer.use(kItems);
        ASSERT_TRUE(c) << c.error().message.toStdString();
        for (const ItemRow& r : rows) {
            const Decimal q = Decimal::fromString(r.mnozstvi);
            const Decimal cena = Decimal::fromString(r.cena);
            // A zero quantity would mean dividing by zero, so the unit price is then left at zero.
            // Otherwise it is rounded to the four decimals of the column: 100 for 3 pieces gives
            // 33.3333.
            const Decimal cenaj = q.isZero() ? Decimal() : cena.divide(q, 4);
            // A failed assertion leaves this helper but not the test that called it, so the first
            // message in the log is the one to read.
            ASSERT_FALSE(
                c.value()->appendRow({{QStringLiteral("symbol"), QStringLiteral("FV1")},
                                      {QStringLiteral("radek"), Decimal(r.radek)},
                                      {QStringLiteral("klic"), r.klic},
                                      {QStringLiteral("text"), r.text},
                                      {QStringLiteral("stredisko"), r.stredisko},
                                      {QStringLiteral("zakazka"), r.zakazka},
                                      {QStringLiteral("cinnost"), r.cinnost},
                                      {QStringLiteral("sazba_dph"), Decimal(r.sazba)},
                                      {QStringLiteral("sleva_proc"), Decimal::fromString(r.sleva)},
                                      {QStringLiteral("mnozstvi"), q},
                                      {QStringLiteral("cena"), cena},
                                      {QStringLiteral("cenaj"), cenaj},
                                      {QStringLiteral("menacena"), cenaj},
                                      {QStringLiteral("dat_vyst"), r.datum},
                                      {QStringLiteral("symb_skl"), r.symbSkl}}));
        }
        // The rows are appended to the buffer first and saved together here. Without the commit
        // they would be lost with `writer`.
        const CommitResult saved = c.value()->commit();
        ASSERT_TRUE(saved.ok()) << saved.error.message.toStdString();
    }

    void catalog(const QList<QStringList>& rows) {  // klic, kod, ean, nazev, jednotka, sazba
        DataSet writer;
        auto c = writer.use(QStringLiteral("katalog"));
        ASSERT_TRUE(c) << c.error().message.toStdString();
        // `value(i)` gives an empty string past the end of a list, so a row may leave out trailing
        // text fields.
        for (const QStringList& r : rows)
            ASSERT_FALSE(c.value()->appendRow(
                {{QStringLiteral("klic"), r.value(0)},
                 {QStringLiteral("kod"), r.value(1)},
                 {QStringLiteral("ean"), r.value(2)},
                 {QStringLiteral("nazev"), r.value(3)},
                 {QStringLiteral("jednotka"), r.value(4)},
                 {QStringLiteral("sazba_dph"), Decimal::fromString(r.value(5))}}));
        ASSERT_TRUE(c.value()->commit().ok());
    }

    void rates(const QList<QList<int>>& rows) {  // rok, mesic, zakl, sniz, sniz2
        DataSet writer;
        auto c = writer.use(kTableSazbyDph);
        ASSERT_TRUE(c) << c.error().message.toStdString();
        // Here the elements are taken by index, so each row must hold all five numbers; a shorter
        // one would read past its end.
        for (const QList<int>& r : rows)
            ASSERT_FALSE(c.value()->appendRow({{QStringLiteral("rok"), Decimal(r[0])},
                                               {QStringLiteral("mesic"), Decimal(r[1])},
                                               {QStringLiteral("dphzakl"), Decimal(r[2])},
                                               {QStringLiteral("dphsniz"), Decimal(r[3])},
                                               {QStringLiteral("dphsniz2"), Decimal(r[4])}}));
        ASSERT_TRUE(c.value()->commit().ok());
    }

    // The item source as the document window holds it (buffered), in the set `set`.
    Cursor& source() {
        // The first call opens the table and later calls return the same cursor, so a test keeps
        // its position and its unsaved edits between calls.
        if (Cursor* c = set.find(kItems)) return *c;
        // The table is opened under its own name as alias, in the order of its `radek` index.
        QList<DataEntry> e{{kItems, QStringLiteral("qvrj"), kItems, QStringLiteral("radek")}};
        EXPECT_FALSE(set.open(e, QStringLiteral("test")));
        return set.cursor(kItems);
    }

    // One text per item in row-number order: "radek klic mnozstvi cena [extra]".
    static QStringList listed(Cursor& c, const QString& extra = {}) {
        std::vector<std::pair<Decimal, QString>> rows;
        // The walk moves the caller's cursor and does not put it back. Code that needs a certain
        // row afterwards must find it again, for example with `atRadek`.
        for (bool on = c.first(); on && !c.atEnd(); on = c.next()) {
            QString line = c.number(QStringLiteral("radek")).format(0, false) + QLatin1Char(' ') +
                           c.text(QStringLiteral("klic")) + QLatin1Char(' ') +
                           c.number(QStringLiteral("mnozstvi")).format(3, false) +
                           QLatin1Char(' ') + c.number(QStringLiteral("cena")).format(2, false);
            // The extra field may be of any type, so it goes through `textOfAny` instead of `text`
            // or `number`.
            if (!extra.isEmpty()) line += QLatin1Char(' ') + textOfAny(c.value(extra));
            rows.push_back({c.number(QStringLiteral("radek")), line});
        }
        // Sorting here makes the result independent of the order the cursor is in. The sort is
        // stable and compares row numbers alone, so items that share a number keep the cursor's
        // order.
        std::stable_sort(rows.begin(), rows.end(),
                         [](const auto& a, const auto& b) { return a.first < b.first; });
        QStringList out;
        for (const auto& r : rows) out << r.second;
        return out;
    }
    // Moves to the item with row number `radek`.
    static bool atRadek(Cursor& c, int radek) {
        // Compares as decimals, so the stored number matches whatever its scale. The result is
        // false when no item has that number, and callers should check it before editing.
        return c.locate([radek](const Cursor& x) {
            return x.number(QStringLiteral("radek")) == Decimal(radek);
        });
    }
    static QString textOfAny(const Value& v) {
        // Numbers get two decimals whatever their column holds, so a price of four decimals is
        // shown shortened in the expected texts.
        if (typeOf(v) == ValueType::Number) return numberOf(v).format(2, false);
        if (typeOf(v) == ValueType::Date) return dateOf(v).toText();
        return textOf(v);
    }
    // The saved items (what the company file holds), counted through a set of their own.
    static qint64 savedCount() {
        // A separate set does not share the buffer of `set`, so edits not yet committed are left
        // out of the count. That lets a test show that nothing was saved too early.
        DataSet reader;
        auto c = reader.use(kItems);
        // -1 marks a table that could not be opened, which keeps it apart from an empty one with 0
        // rows.
        return c ? c.value()->count() : -1;
    }

    // Members are destroyed in reverse order, so `set` closes its tables while the fakes still
    // exist. Keep `fakes` declared first.
    ScopedFakes fakes;
    DataSet set;
};

}  // namespace zelvar::testing
