// The VAT rates of a window (`sazbydph`) and the slot sums (`dokladdph`) over its set of
// tables: the rates by the document's date and one-stop-shop country, the rate choosers of a
// VAT payer's document window, and the slot sums of the current header row.
#include <gtest/gtest.h>

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QSignalSpy>

#include "fakes.h"
#include "knih/core/appstate.h"
#include "knih/data/cursor.h"
#include "knih/data/dataset.h"
#include "knih/data/schemaupdate.h"
#include "knih/ui/fbase.h"
#include "knih/vat/sazbydph.h"

namespace zelvar::testing {
namespace {

const QString kHeader = QStringLiteral("vatdoklad");

// A document window over `vatdoklad`, with the rate choosers and amount fields of a document.
class DocumentWindow : public FBase {
public:
    // The label and the three choosers start at x 0 with a width of 80. The later checks for x 40
    // and width 158 can therefore pass only if sazbydph itself has moved and widened them.
    DocumentWindow(DataSet& set, const QString& name) : FBase(name), set_(set) {
        ftable = kHeader;
        auto place = [this](QWidget* w, const char* n, int x, int y) {
            w->setObjectName(QString::fromLatin1(n));
            w->setGeometry(x, y, 80, 22);
        };
        place(new QLabel(this), "LblCena0", 40, 10);
        place(cena0 = new QLineEdit(this), "TxtCena0", 130, 10);
        place(new QLineEdit(this), "TxtCena1", 200, 40);
        place(label = new QLabel(this), "LblSazbaDPH", 0, 70);
        for (int i = 0; i < 3; ++i) {
            choosers[i] = new QComboBox(this);
            place(choosers[i], i == 0 ? "CobSazbaDPH0" : (i == 1 ? "CobSazbaDPH1" : "CobSazbaDPH2"),
                  0, 100 + 30 * i);
        }
    }
    // Hands the window the very DataSet the test appended its header row to, so the row is seen
    // without a commit. It is held by reference, so the set must outlive the window; here the
    // window is a local of the test body and the set a member of the fixture, which is destroyed
    // later.
    DataSet* dataSession() const override { return &set_; }
    QLineEdit* cena0;
    QLabel* label;
    QComboBox* choosers[3];

private:
    DataSet& set_;
};

class FBaseVatTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The initializer of a function-local static runs once per process, while SetUp runs
        // before each test. The schema is shared by the whole program, so the tables are declared
        // the first time and left alone afterwards. The rate tables are looked up first because
        // another test may have declared them already.
        static const bool declared = [] {
            Schema& s = appSchema();
            if (!s.find(kTableSazbyDph)) declareVatTables(s);
            s.add(TableDef(kHeader, QStringLiteral("qvrj"))
                      .c(QStringLiteral("doklad"), 10)
                      .c(QStringLiteral("stat_oss"), 2)
                      .n(QStringLiteral("cena0"), 14, 2)
                      .n(QStringLiteral("cena1"), 14, 2)
                      .n(QStringLiteral("dph1"), 14, 2)
                      .n(QStringLiteral("cena2"), 14, 2)
                      .n(QStringLiteral("dph2"), 14, 2)
                      .n(QStringLiteral("cena3"), 14, 2)
                      .n(QStringLiteral("dph3"), 14, 2));
            return true;
        }();
        (void)declared;
        appState().gs_firma = QStringLiteral("5");
        appState().declared = true;
        appState().gf_platce = true;
        // These calls return something that is true on failure, hence ASSERT_FALSE. The company
        // number matches gs_firma set just above.
        ASSERT_FALSE(createSystem());
        ASSERT_FALSE(createCompany(QStringLiteral("5")));
        DataSet writer;
        auto r = writer.use(kTableSazbyDph);
        ASSERT_TRUE(r);
        // Each row is year, month, basic, reduced and second reduced rate, and holds from that
        // month until the next row. 2 May 2023 falls under January 2015 and gives 21/15/10; 2
        // January 2024 falls under January 2024 and gives 21/12/0; a date in 2004 precedes both
        // rows and finds none.
        for (const QList<int>& row : QList<QList<int>>{{2015, 1, 21, 15, 10}, {2024, 1, 21, 12, 0}})
            ASSERT_FALSE(r.value()->appendRow({{QStringLiteral("rok"), Decimal(row[0])},
                                               {QStringLiteral("mesic"), Decimal(row[1])},
                                               {QStringLiteral("dphzakl"), Decimal(row[2])},
                                               {QStringLiteral("dphsniz"), Decimal(row[3])},
                                               {QStringLiteral("dphsniz2"), Decimal(row[4])}}));
        // The rates are written through a DataSet of their own, not the one the windows read from,
        // so they are committed before a test starts.
        ASSERT_TRUE(r.value()->commit().ok());
        auto eu = writer.use(kTableSazbyDphEu);
        ASSERT_TRUE(eu);
        // One foreign row, in force from January 2021. Its 19/7/0 differs from both domestic rows,
        // so a test can tell which table the rates came from.
        ASSERT_FALSE(eu.value()->appendRow({{QStringLiteral("obdobi"), QStringLiteral("202101")},
                                            {QStringLiteral("stat"), QStringLiteral("DE")},
                                            {QStringLiteral("zakladni"), Decimal(19)},
                                            {QStringLiteral("snizena"), Decimal(7)},
                                            {QStringLiteral("snizena2"), Decimal(0)}}));
        ASSERT_TRUE(eu.value()->commit().ok());
    }
    // The application state outlives the fixture, and one test ends with its own value of the
    // payer flag, so it is put back for whichever test runs next.
    void TearDown() override { appState().gf_platce = true; }

    // The header row of the window's document.
    Cursor& header(const QString& statOss = {}, int cena1 = 0, int cena3 = 0) {
        auto c = set.use(kHeader);
        EXPECT_TRUE(c);
        EXPECT_FALSE(c.value()->appendRow({{QStringLiteral("doklad"), QStringLiteral("FV1")},
                                           {QStringLiteral("stat_oss"), statOss},
                                           {QStringLiteral("cena0"), Decimal(5)},
                                           {QStringLiteral("cena1"), Decimal(cena1)},
                                           {QStringLiteral("dph1"), Decimal(2)},
                                           {QStringLiteral("cena2"), Decimal(100)},
                                           {QStringLiteral("dph2"), Decimal(21)},
                                           {QStringLiteral("cena3"), Decimal(cena3)},
                                           {QStringLiteral("dph3"), Decimal(1)}}));
        return *c.value();
    }
    // Packs the four values into one string, so a single comparison covers them: "21/15/10 3" is
    // basic, reduced and second reduced rate, then p_dphzpuszaokr after the space.
    static QString rates(const FBase& w) {
        return w.p_dphzakladni.format(0, false) + QLatin1Char('/') +
               w.p_dphsnizena.format(0, false) + QLatin1Char('/') +
               w.p_dphsnizena2.format(0, false) + QLatin1Char(' ') +
               QString::number(w.p_dphzpuszaokr);
    }
    static QStringList entries(const QComboBox* box) {
        QStringList out;
        for (int i = 0; i < box->count(); ++i) out << box->itemText(i);
        return out;
    }

    // Declared before the set, so the fakes are in place when it is built and still there when it
    // is destroyed.
    ScopedFakes fakes;
    DataSet set;
};

TEST_F(FBaseVatTest, TheWindowTakesTheRatesOfTheDocumentsDateAndCountry) {
    header();
    DocumentWindow w(set, QStringLiteral("pepokladnae"));
    EXPECT_EQ(rates(w), "20/15/0 3");  // until a row is found
    struct Case {
        Date vystaveni, plneni;
        const char* rates;
    } cases[] = {
        {{2023, 5, 2}, {}, "21/15/10 3"},
        {{2023, 12, 20}, {2024, 1, 2}, "21/12/0 3"},  // the supply date counts
        {{}, {}, "21/12/0 3"},                        // today, 15 January 2024
        {{2004, 12, 31}, {}, "21/12/0 1"},            // no row: the rates stay
    };
    // One window goes through the cases in turn, so their order matters. The 2004 date finds no
    // row and keeps the 21/12/0 left by the case before it, yet the last number still changes from
    // 3 to 1, so that value does not depend on finding a row.
    for (const Case& c : cases) {
        w.sazbydph(c.vystaveni, c.plneni);
        EXPECT_EQ(rates(w), QString::fromLatin1(c.rates)) << c.vystaveni.toText().toStdString();
    }
    // A date without a rate row is passed over silently; the user gets no message box.
    EXPECT_TRUE(fakes.messages->boxes.empty());
}

TEST_F(FBaseVatTest, AOneStopShopSaleTakesTheCountrysRates) {
    header(QStringLiteral("DE"));
    DocumentWindow w(set, QStringLiteral("fakturye"));
    // The same date gives 21/15/10 from the domestic table, so 19/7/0 proves that the country in
    // the header row decided.
    w.sazbydph(Date(2023, 5, 2));
    EXPECT_EQ(rates(w), "19/7/0 3");
}

TEST_F(FBaseVatTest, TheRateChoosersAreShownWhileASecondReducedRateIsInForce) {
    header({}, 0, 50);  // an amount in slot 3 only
    DocumentWindow w(set, QStringLiteral("pepokladnae"));
    // Qt emits activated for a choice made by the user, not for setCurrentIndex, so a count of one
    // means that sazbydph triggered the signal on purpose.
    QSignalSpy chosen(w.choosers[1], &QComboBox::activated);
    w.sazbydph(Date(2023, 5, 2));
    // The window is never shown, so isVisible would be false for its children whatever sazbydph
    // did; isHidden tells the explicit state.
    EXPECT_FALSE(w.label->isHidden());
    EXPECT_EQ(entries(w.choosers[0]), QStringList{"0%"});
    // The reduced rate's chooser is the one with two entries and so the one left enabled; the
    // others hold a single rate and offer no choice.
    EXPECT_EQ(entries(w.choosers[1]), (QStringList{"15%", "10%"}));
    EXPECT_EQ(entries(w.choosers[2]), QStringList{"21%"});
    EXPECT_FALSE(w.choosers[0]->isEnabled());
    EXPECT_TRUE(w.choosers[1]->isEnabled());
    EXPECT_FALSE(w.choosers[2]->isEnabled());
    for (QWidget* c : {static_cast<QWidget*>(w.label), static_cast<QWidget*>(w.choosers[1])}) {
        EXPECT_EQ(c->x(), 40);                // at LblCena0
        EXPECT_EQ(c->width(), 200 - 40 - 2);  // up to TxtCena1 less 2
    }
    // Slot 3 without slot 1: the second reduced rate is chosen and its handler runs.
    EXPECT_EQ(w.choosers[1]->currentIndex(), 1);
    EXPECT_EQ(chosen.count(), 1);

    // No second reduced rate any more: hidden again.
    w.sazbydph(Date(2024, 5, 2));
    EXPECT_TRUE(w.label->isHidden());
    for (QComboBox* c : w.choosers) EXPECT_TRUE(c->isHidden());
}

// Same header row and date as the cash document above, and the same entry is chosen, but under
// this window name activated is not emitted.
TEST_F(FBaseVatTest, TheInvoiceWindowChoosesTheSecondReducedRateWithoutItsHandler) {
    header({}, 0, 50);
    DocumentWindow w(set, QStringLiteral("fakturye"));
    QSignalSpy chosen(w.choosers[1], &QComboBox::activated);
    w.sazbydph(Date(2023, 5, 2));
    EXPECT_EQ(w.choosers[1]->currentIndex(), 1);
    EXPECT_EQ(chosen.count(), 0);
}

TEST_F(FBaseVatTest, NoChoosersForANonPayerOrAHiddenZeroRateAmount) {
    // The amount in slot 3 would make a payer's window choose the second reduced rate, so an empty
    // chooser here is not due to a lack of data.
    header({}, 0, 50);
    for (bool platce : {false, true}) {
        appState().gf_platce = platce;
        DocumentWindow w(set, QStringLiteral("pepokladnae"));
        w.label->hide();
        // The first pass tests the non-payer with the zero-rate field left as it is; the second
        // tests a payer whose field is hidden. Either condition alone must keep the choosers
        // empty.
        if (platce) w.cena0->hide();
        w.sazbydph(Date(2023, 5, 2));
        EXPECT_TRUE(w.label->isHidden()) << platce;
        EXPECT_EQ(w.choosers[1]->count(), 0) << platce;
        EXPECT_EQ(rates(w), "21/15/10 3") << platce;  // the rates are loaded all the same
    }
}

TEST_F(FBaseVatTest, SlotSumsOfTheCurrentHeaderRow) {
    header({}, 10, 3);
    DocumentWindow w(set, QStringLiteral("pepokladnae"));
    // All four slots: 5 + 10 + 100 + 3 = 118. The name is given in lower case here and in capitals
    // below, and both are accepted.
    EXPECT_EQ(numberOf(w.dokladdph(QStringLiteral("cena"))), Decimal(118));
    // The tax has no slot 0, so this is 2 + 21 + 1 = 24.
    EXPECT_EQ(numberOf(w.dokladdph(QStringLiteral("DPH"), kHeader)), Decimal(24));
    // The reduced rates are slots 1 and 3, so 10 + 3 of price and 2 + 1 of tax make 16; slot 2,
    // the basic rate, is left out.
    EXPECT_EQ(numberOf(w.dokladdph(QStringLiteral("CENA_SNIZ+DPH_SNIZ"))), Decimal(16));
    // With #0 the answer is a logical value, whether the sum differs from zero, here 24.
    EXPECT_TRUE(logicalOf(w.dokladdph(QStringLiteral("DPH#0"))));
    // A table that is not open gives null, not zero, and raises no message.
    EXPECT_TRUE(isNull(w.dokladdph(QStringLiteral("CENA"), QStringLiteral("neotevrena"))));
    EXPECT_TRUE(fakes.messages->boxes.empty());
}

}  // namespace
}  // namespace zelvar::testing
