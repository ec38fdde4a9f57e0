// The rates in force by date (domestic and one-stop-shop), the allowed rates of a document and
// the rate choosers, on the rate tables of a company file.
#include "knih/vat/sazbydph.h"

#include <gtest/gtest.h>

#include "fixture.h"
#include "knih/data/cursor.h"

namespace zelvar::knih {
namespace {

// A rate row counts from the first day of its month: {2024, 10, ...} applies on 1 October 2024 but
// not on 30 September. A zero in sniz2 means there is no second reduced rate.
struct Sazba {
    int rok, mesic, zakl, sniz, sniz2;
};
// The period is year and month in six digits, so the order of the texts is the order of the dates.
// An empty period comes before all others and serves dates that no dated row of the country
// reaches.
struct SazbaEu {
    const char* obdobi;
    const char* stat;
    int zakladni, snizena, snizena2;
};

struct Rates {
    int zakl, sniz, sniz2;
};

::testing::AssertionResult holds(const VatRates& r, const Rates& expected) {
    if (r.p_dphzakladni == Decimal(expected.zakl) && r.p_dphsnizena == Decimal(expected.sniz) &&
        r.p_dphsnizena2 == Decimal(expected.sniz2))
        return ::testing::AssertionSuccess();
    // The rates found come first, then the expected ones, as in "20/15/0 instead of 21/12/0".
    return ::testing::AssertionFailure()
           << r.p_dphzakladni.toString().toStdString() << "/"
           << r.p_dphsnizena.toString().toStdString() << "/"
           << r.p_dphsnizena2.toString().toStdString() << " instead of " << expected.zakl << "/"
           << expected.sniz << "/" << expected.sniz2;
}

// Company 12 with the rate tables; rows are written through a set of their own.
class RateTables : public testing::CompanyTest {
protected:
    // The rate tables are declared before the base class sets the company up, so that its setup
    // already finds them in the schema.
    void SetUp() override {
        declareVatTables(appSchema());
        CompanyTest::SetUp();
    }
    void add(const QList<Sazba>& rows) {
        // Rows go in through a set that ends with this call, so `set` does not get the table
        // opened by the helper. A failed ASSERT leaves only the helper; the calling test goes on.
        DataSet writer;
        auto c = writer.use(kTableSazbyDph);
        ASSERT_TRUE(c) << c.error().message.toStdString();
        // appendRow() hands back an error if there is one, so false means the row was accepted.
        for (const Sazba& s : rows)
            ASSERT_FALSE(c.value()->appendRow({{QStringLiteral("rok"), Decimal(s.rok)},
                                               {QStringLiteral("mesic"), Decimal(s.mesic)},
                                               {QStringLiteral("dphzakl"), Decimal(s.zakl)},
                                               {QStringLiteral("dphsniz"), Decimal(s.sniz)},
                                               {QStringLiteral("dphsniz2"), Decimal(s.sniz2)}}));
        // The code under test reads through another set, so the rows have to be committed first.
        ASSERT_TRUE(c.value()->commit().ok());
    }
    void addEu(const QList<SazbaEu>& rows) {
        DataSet writer;
        auto c = writer.use(kTableSazbyDphEu);
        ASSERT_TRUE(c) << c.error().message.toStdString();
        for (const SazbaEu& s : rows)
            ASSERT_FALSE(
                c.value()->appendRow({{QStringLiteral("obdobi"), QString::fromLatin1(s.obdobi)},
                                      {QStringLiteral("stat"), QString::fromLatin1(s.stat)},
                                      {QStringLiteral("zakladni"), Decimal(s.zakladni)},
                                      {QStringLiteral("snizena"), Decimal(s.snizena)},
                                      {QStringLiteral("snizena2"), Decimal(s.snizena2)}}));
        ASSERT_TRUE(c.value()->commit().ok());
    }
    // The document's current row: a work cursor with `stat_oss` (or without the column).
    Cursor& doklad(const QString& statOss, bool withColumn = true) {
        // Each call creates c_doklad anew in `set`, which keeps the cursor after this function
        // returns. Use the reference before calling again.
        TableDef t(QStringLiteral("c_doklad"), QString());
        t.c(QStringLiteral("doklad"), 10);
        if (withColumn) t.c(QStringLiteral("stat_oss"), 2);
        auto c = set.createCursor(t);
        EXPECT_TRUE(c) << c.error().message.toStdString();
        QList<std::pair<QString, Value>> values{{QStringLiteral("doklad"), QStringLiteral("FV1")}};
        if (withColumn) values.append({QStringLiteral("stat_oss"), statOss});
        EXPECT_FALSE(c.value()->appendRow(values));
        return *c.value();
    }
    DataSet set;
};

// Domestic rows, deliberately not in date order; 2024/02 against 2024/10 catches a year and
// month compared without padding.
const QList<Sazba> kDomestic{
    {2024, 10, 23, 13, 0}, {2004, 5, 19, 5, 0}, {2024, 2, 22, 14, 0}, {2015, 1, 21, 15, 10}};

TEST_F(RateTables, TheRowOfTheLatestYearAndMonthNotAfterTheDateApplies) {
    add(kDomestic);
    struct Case {
        Date vystaveni, plneni;
        Rates rates;
        // The rounding code depends on the date alone: 1 up to the end of 2004, 3 from 2005, also
        // where no rate row applies.
        int zpuszaokr;
    } cases[] = {
        {{}, {2024, 10, 1}, {23, 13, 0}, 3},  // valid from month 10
        {{}, {2024, 9, 30}, {22, 14, 0}, 3},  // not yet on 30 September
        {{}, {2024, 11, 1}, {23, 13, 0}, 3},  // 2024/10 is later than 2024/02
        {{2004, 12, 31}, {}, {19, 5, 0}, 1},  // the date of issue when no supply date
        {{2005, 1, 1}, {}, {19, 5, 0}, 3},    // the rounding code changes with 2005
        {{2024, 10, 1},
         {2024, 1, 31},
         {21, 15, 10},
         3},                                  // the supply date wins over the issue date
        {{}, {}, {21, 15, 10}, 3},            // today: 15 January 2024
        {{}, {2004, 4, 30}, {20, 15, 0}, 1},  // before every row: the rates stay
    };
    for (const Case& c : cases) {
        // A new VatRates holds 20/15/0, as the case before every row shows. Making one for each
        // case keeps the rates of one date from passing for those of the next.
        VatRates rates;
        // The call returns an error or nothing; the rates come back through the second argument.
        // For 30 September 2024 the rows 2004/05, 2015/01 and 2024/02 are not after the date, and
        // the last of them gives 22/14/0.
        ASSERT_FALSE(sazbydph(set, rates, c.vystaveni, c.plneni));
        EXPECT_TRUE(holds(rates, c.rates))
            << c.vystaveni.toText().toStdString() << " " << c.plneni.toText().toStdString();
        EXPECT_EQ(rates.p_dphzpuszaokr, c.zpuszaokr)
            << c.vystaveni.toText().toStdString() << " " << c.plneni.toText().toStdString();
    }
    EXPECT_TRUE(fakes.messages->boxes.empty());
}

TEST_F(RateTables, WithoutARowTheWindowKeepsItsRatesAndStillTakesTheRoundingCode) {
    VatRates rates;
    // 21 and 12 differ from the starting 20 and 15, so the check below would notice both a reset
    // to the defaults and an overwrite with zeros.
    rates.p_dphzakladni = Decimal(21);
    rates.p_dphsnizena = Decimal(12);
    // Only the date of issue is given, and it stands in for the supply date. The rate table is
    // empty, yet the year 2004 still sets the rounding code to 1.
    ASSERT_FALSE(sazbydph(set, rates, Date(2004, 6, 1)));
    EXPECT_TRUE(holds(rates, {21, 12, 0}));
    EXPECT_EQ(rates.p_dphzpuszaokr, 1);
    EXPECT_TRUE(fakes.messages->boxes.empty());
}

TEST_F(RateTables, AOneStopShopSaleTakesTheCountrysRatesEvenWhenDomesticRowsExist) {
    // With domestic rows present, a fall back to them would show: for FR on 1 March 2024 they
    // would give 22/14/0, but the starting 20/15/0 has to stay.
    add(kDomestic);
    // The rows are out of order and mix two countries. For DE in August 2020 the latest period not
    // after 202008 is 202007, so 16/5/0 applies; in June 2020 it is 202001 with 19/7/0, and the AT
    // row of the same period must not be taken.
    addEu({{"202007", "DE", 16, 5, 0},
           {"202101", "DE", 19, 7, 0},
           {"", "DE", 18, 6, 0},
           {"202001", "AT", 20, 10, 13},
           {"202001", "DE", 19, 7, 0}});
    struct Case {
        const char* stat;
        Date plneni;
        Rates rates;
    } cases[] = {
        {"DE", {2020, 8, 15}, {16, 5, 0}},
        {"DE", {2020, 6, 30}, {19, 7, 0}},
        {"DE", {2021, 1, 1}, {19, 7, 0}},
        {"DE", {2019, 12, 31}, {18, 6, 0}},  // "000000"
        {"AT", {2024, 3, 1}, {20, 10, 13}},
        {"FR", {2024, 3, 1}, {20, 15, 0}},  // no row for the country: the rates stay
        {"", {2020, 8, 15}, {21, 15, 10}},  // no OSS country: domestic rates
    };
    for (const Case& c : cases) {
        VatRates rates;
        // The country is read from the current row of the cursor passed in, so each case gets a
        // header of its own.
        Cursor& current = doklad(QString::fromLatin1(c.stat));
        ASSERT_FALSE(sazbydph(set, rates, {}, c.plneni, &current));
        EXPECT_TRUE(holds(rates, c.rates)) << c.stat << " " << c.plneni.toText().toStdString();
    }

    VatRates rates;
    // A header without the column stat_oss counts as a domestic sale, so August 2020 takes the row
    // of 2015/01.
    Cursor& noColumn = doklad({}, false);
    ASSERT_FALSE(sazbydph(set, rates, {}, Date(2020, 8, 15), &noColumn));
    EXPECT_TRUE(holds(rates, {21, 15, 10}));
    // The two results are independent: the rates come from the DE row with the empty period, the
    // rounding code 1 from the year 2004.
    Cursor& old = doklad(QStringLiteral("DE"));
    ASSERT_FALSE(sazbydph(set, rates, {}, Date(2004, 12, 31), &old));
    EXPECT_TRUE(holds(rates, {18, 6, 0}));
    EXPECT_EQ(rates.p_dphzpuszaokr, 1);
}

TEST_F(RateTables, TheWindowsOwnCursorOfTheRatesDoesNotMove) {
    add(kDomestic);
    // Opened in the same set that sazbydph() receives, as a window would have it open.
    auto own = set.use(kTableSazbyDph);
    ASSERT_TRUE(own);
    Cursor& c = *own.value();
    ASSERT_TRUE(c.first());
    // Standing on the second row, the cursor would betray a search or a rewind by a changed
    // recno().
    ASSERT_TRUE(c.next());
    const qint64 here = c.recno();
    VatRates rates;
    ASSERT_FALSE(sazbydph(set, rates, Date(2024, 10, 1)));
    EXPECT_TRUE(holds(rates, {23, 13, 0}));
    // The same address shows that the table was not closed and opened again under the window; the
    // record number alone could not tell.
    ASSERT_EQ(set.find(kTableSazbyDph), &c);
    EXPECT_EQ(c.recno(), here);
}

// One question to testsazby_dph(). `window` holds the rates in force, `rows` the rate table, and
// `cisverze` gives the year to count back from: with "2024/01" the three years before are 2021,
// 2022 and 2023.
struct AllowedCase {
    const char* name;
    const char* cisverze;
    QList<Sazba> rows;
    Rates window;
    const char* rate;
    bool allowed;
};

// GoogleTest finds this by the type's namespace and prints the case's name in place of the bytes
// of the struct.
void PrintTo(const AllowedCase& c, std::ostream* os) { *os << c.name; }

class AllowedRates : public RateTables, public ::testing::WithParamInterface<AllowedCase> {};

TEST_P(AllowedRates, ARateIsAllowedWhenInForceOrOfTheThreeYearsBefore) {
    const AllowedCase& k = GetParam();
    // Set before the call, because the year comes from this shared state and not from an argument.
    appState().g_cisverze = QString::fromLatin1(k.cisverze);
    add(k.rows);
    VatRates rates;
    rates.p_dphzakladni = Decimal(k.window.zakl);
    rates.p_dphsnizena = Decimal(k.window.sniz);
    rates.p_dphsnizena2 = Decimal(k.window.sniz2);
    // A refusal is not an error: the result is valid and holds false, and the user gets a message.
    auto r = testsazby_dph(set, rates, Decimal::fromString(QString::fromLatin1(k.rate)));
    ASSERT_TRUE(r) << r.error().message.toStdString();
    EXPECT_EQ(r.value(), k.allowed);
    if (k.allowed) {
        EXPECT_TRUE(fakes.messages->boxes.empty());
        return;
    }
    // One box for a refusal. Its list holds zero and the window's own rates in ascending order,
    // and leaves out a second reduced rate of zero. Rates known only from the table are not named:
    // with a row of 15 % for 2023 the text still reads 0%, 12%, 21%.
    ASSERT_EQ(fakes.messages->boxes.size(), 1u);
    EXPECT_EQ(fakes.messages->boxes[0].request.title, QStringLiteral(" Upozornění"));
    EXPECT_EQ(fakes.messages->boxes[0].request.text,
              k.window.sniz2 ? QStringLiteral("Povolené sazby DPH jsou: 0%, 10%, 15%, 21%.")
                             : QStringLiteral("Povolené sazby DPH jsou: 0%, 12%, 21%."));
}

// There is no 10 % among these rates, so in the cases that ask for 10 only a row of the table can
// allow it.
const Rates k2112{21, 12, 0};

// Years further back count only if 2021 to 2023 have no row. With rows of 2020 and 2023 the 10 %
// of 2020 is refused. With rows of 2010, 2015 and 2024 the search goes back to 2015, which has 10
// %; where the 2015 row lacks it, the 10 % of 2010 does not help. The case names become part of
// the test names, so they must be unique and made of letters and digits.
INSTANTIATE_TEST_SUITE_P(
    Cases, AllowedRates,
    ::testing::Values(
        AllowedCase{"RatesInForce", "2024/01", {}, k2112, "12", true},
        AllowedCase{"Zero", "2024/01", {}, k2112, "0", true},
        AllowedCase{"WholeNumberOfTwoPlaces", "2024/01", {}, k2112, "21.00", true},
        AllowedCase{"RefusedWithoutRows", "2024/01", {}, k2112, "10", false},
        AllowedCase{"RowOfTheThirdYearBefore",
                    "2024/01",
                    {{2021, 1, 21, 15, 10}, {2024, 1, 21, 12, 0}},
                    k2112,
                    "10",
                    true},
        AllowedCase{"RowOfTheFourthYearBefore",
                    "2024/01",
                    {{2020, 1, 21, 15, 10}, {2023, 1, 21, 15, 0}},
                    k2112,
                    "10",
                    false},
        AllowedCase{"BasicRateOfARowBefore", "2024/01", {{2022, 5, 20, 14, 0}}, k2112, "20", true},
        AllowedCase{"RowsOfTheProgramsYearDoNotCount",
                    "2024/01",
                    {{2024, 1, 21, 10, 0}},
                    k2112,
                    "10",
                    false},
        AllowedCase{"NoRowInThreeYearsTakesTheLatestYearBefore",
                    "2024/01",
                    {{2010, 1, 20, 10, 0}, {2015, 1, 21, 15, 10}, {2024, 1, 21, 12, 0}},
                    k2112,
                    "10",
                    true},
        AllowedCase{"OnlyTheLatestYearBefore",
                    "2024/01",
                    {{2010, 1, 20, 10, 0}, {2015, 1, 21, 15, 0}},
                    k2112,
                    "10",
                    false},
        AllowedCase{"NotARateOfAnyRow", "2024/01", {{2022, 1, 21, 15, 10}}, k2112, "10.5", false},
        AllowedCase{
            "NoProgramVersionOnlyTheWindowsRates", "", {{2022, 1, 21, 15, 10}}, k2112, "10", false},
        AllowedCase{"SecondReducedRateInForce", "2024/01", {}, {21, 15, 10}, "10", true},
        AllowedCase{"MessageListsTheSecondReducedRate", "2024/01", {}, {21, 15, 10}, "12", false}),
    [](const ::testing::TestParamInfo<AllowedCase>& info) { return std::string(info.param.name); });

TEST(SazbydphChoosers, OfferedOnlyWhileASecondReducedRateIsInForce) {
    VatRates rates;
    rates.p_dphzakladni = Decimal(21);
    rates.p_dphsnizena = Decimal(15);
    rates.p_dphsnizena2 = Decimal(10);
    SazbyDphChoosers c =
        sazbydphChoosers(rates, Decimal(0), Decimal(100), QStringLiteral("pokladnae"));
    EXPECT_TRUE(c.shown);
    EXPECT_EQ(c.sazby0, QStringList{QStringLiteral("0%")});
    // The second chooser holds both reduced rates, the first one ahead of the second.
    EXPECT_EQ(c.sazby1, (QStringList{QStringLiteral("15%"), QStringLiteral("10%")}));
    EXPECT_EQ(c.sazby2, QStringList{QStringLiteral("21%")});
    EXPECT_TRUE(c.selectSnizena2);
    EXPECT_TRUE(c.runChoiceHandler);

    // Another window name with the same amounts: the second reduced rate is still preselected, but
    // the choice handler does not run.
    c = sazbydphChoosers(rates, Decimal(0), Decimal(100), QStringLiteral("fakturye"));
    EXPECT_TRUE(c.selectSnizena2);
    EXPECT_FALSE(c.runChoiceHandler);

    // With 50 in place of 0 as the second argument nothing is preselected, and so there is no
    // handler to run either, even for pokladnae.
    c = sazbydphChoosers(rates, Decimal(50), Decimal(100), QStringLiteral("pokladnae"));
    EXPECT_FALSE(c.selectSnizena2);
    EXPECT_FALSE(c.runChoiceHandler);

    // The amounts are those of the first call, so the zero rate alone hides the choosers and drops
    // the preselection.
    rates.p_dphsnizena2 = Decimal(0);
    c = sazbydphChoosers(rates, Decimal(0), Decimal(100), QStringLiteral("pokladnae"));
    EXPECT_FALSE(c.shown);
    EXPECT_FALSE(c.selectSnizena2);
}

}  // namespace
}  // namespace zelvar::knih
