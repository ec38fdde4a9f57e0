// The VAT arithmetic shared by the document windows and the sums over a document's VAT slots.
#include "knih/vat/vat.h"

#include <gtest/gtest.h>

#include "fixture.h"
#include "knih/data/cursor.h"

namespace zelvar::knih {
namespace {

// Amounts are read from text, so 0.10 is exact and the cases that fall on a half do not depend on
// binary fractions.
Decimal dec(const char* text) { return Decimal::fromString(QString::fromLatin1(text)); }

TEST(Spocdph, VatFromTheBaseOrFromTheGrossAmountWithTwoDecimals) {
    // Mode 1 takes amount * rate / 100: 99.99 at 21 % is 20.9979, stored as 21.00. Mode 2 takes
    // amount * rate / (100 + rate): 100 at 21 % is 2100 / 121 = 17.355, stored as 17.36. A rate of
    // -100 makes that divisor zero, and the result is then zero.
    struct Case {
        const char* amount;
        int rate;
        int mode;
        const char* vat;  // as stored: two decimals
    } cases[] = {
        {"100", 21, 1, "21.00"},   {"121", 21, 2, "21.00"},
        {"100", 21, 2, "17.36"},   {"100", 15, 2, "13.04"},
        {"-121", 21, 2, "-21.00"}, {"99.99", 21, 1, "21.00"},
        {"100", 21, 0, "21.00"},    // mode 0 counts as from the base
        {"0.10", 15, 1, "0.02"},    // 0.015: the half goes away from zero
        {"-0.10", 15, 1, "-0.02"},  // and symmetrically below zero
        {"-100", 21, 2, "-17.36"}, {"0", 21, 2, "0.00"},
        {"100", 0, 2, "0.00"},     {"1234567890.12", 21, 2, "214263848.70"},
        {"100", -100, 2, "0.00"},  // no base exists: no VAT, no failure
    };
    for (const Case& c : cases) {
        const Decimal vat = spocdph(dec(c.amount), Decimal(c.rate), c.mode);
        // Compared as text, so the two decimals count as well: "21" would not pass for "21.00".
        EXPECT_EQ(vat.toString(), QString::fromLatin1(c.vat))
            << c.amount << " at " << c.rate << " % mode " << c.mode;
    }
}

TEST(Spocdph, TheWindowsRoundingSettingsDoNotChangeTheResult) {
    // The last three arguments are accepted without effect: 17.355 gives 17.36 even with zero
    // places or a rounding direction of 2.
    for (int places : {0, 1, 2, 4})
        for (int direction : {1, 2, 3}) {
            EXPECT_EQ(spocdph(dec("100"), Decimal(21), 2, places, direction, 3), dec("17.36"));
            EXPECT_EQ(spocdph(dec("99.99"), Decimal(21), 1, places, direction, 0), dec("21"));
        }
}

// Direction 1 raises the magnitude and 2 cuts it, so -12.341 goes to -12.35 and -12.349 to -12.34.
// A plain floor or ceiling would treat the two signs differently. Directions such as 3 and 7 leave
// the value as it is.
TEST(Zaokrdph, RoundsTheMagnitudeByDirectionAndKeepsTheSign) {
    struct Case {
        const char* value;
        int direction;
        int places;
        const char* result;
    } cases[] = {
        {"12.341", 1, 2, "12.35"},   {"-12.341", 1, 2, "-12.35"}, {"12.349", 2, 2, "12.34"},
        {"-12.349", 2, 2, "-12.34"}, {"12.345", 3, 2, "12.345"},  {"-12.345", 7, 2, "-12.345"},
        {"12.341", 1, 0, "12.4"},   // zero places count as one
        {"12.341", 0, 2, "12.35"},  // direction 0 counts as 1
        {"12.30", 1, 1, "12.3"},    // already on the grid: unchanged
        {"12.3", 1, 3, "12.3"},      {"0.001", 1, 2, "0.01"},     {"0.009", 2, 2, "0"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(zaokrdph(dec(c.value), c.direction, c.places), dec(c.result))
            << c.value << " direction " << c.direction << " places " << c.places;
    // Without further arguments the result is that of direction 1 with one place.
    EXPECT_EQ(zaokrdph(dec("12.341")), dec("12.4"));
}

// The case of 12 % tells rounding up from rounding to the nearest: 100 * 12 / 112 is 10.714, which
// gives 10.8 and not 10.7. Negative amounts round by magnitude, so -17.355 becomes -17.4.
TEST(Dphshora, VatContainedInAGrossAmountRoundedUpToOneDecimal) {
    struct Case {
        const char* gross;
        int rate;
        const char* vat;
    } cases[] = {
        {"100", 21, "17.4"}, {"-100", 21, "-17.4"}, {"121", 21, "21"},
        {"115", 15, "15"},   {"100", 12, "10.8"},   {"100", 0, "0"},
        {"0", 21, "0"},      {"100", -100, "0"},  // no base exists
    };
    for (const Case& c : cases)
        EXPECT_EQ(dphshora(dec(c.gross), Decimal(c.rate)), dec(c.vat))
            << c.gross << " at " << c.rate << " %";
}

// Every decimal of the product is kept: 33.33 * 1.15 is 38.3295, and 0.333 * 1.105 needs six
// places.
TEST(CenaVcDph, GrossAmountOfAnItemIsNotRounded) {
    EXPECT_EQ(cena_vcdph(dec("100"), Decimal(21)), dec("121"));
    EXPECT_EQ(cena_vcdph(dec("33.33"), Decimal(15)), dec("38.3295"));
    EXPECT_EQ(cena_vcdph(dec("0.333"), dec("10.5")), dec("0.367965"));
    EXPECT_EQ(cena_vcdph(dec("-10"), Decimal(0)), dec("-10"));
}

// A document header in the company file with the VAT slots of invoices.
class Dokladdph : public testing::CompanyTest {
protected:
    // Slot 0 has a base but no VAT field, so each group has four bases and three VAT amounts. With
    // `advances` false the zal_ fields are missing altogether, which is not the same as being
    // zero.
    static TableDef header(bool advances) {
        TableDef t(QStringLiteral("c_doklad"), QString());
        for (const char* f : {"cena0", "cena1", "cena2", "cena3", "dph1", "dph2", "dph3"})
            t.n(QString::fromLatin1(f), 14, 2);
        if (advances)
            for (const char* f : {"zal_cena0", "zal_cena1", "zal_cena2", "zal_cena3", "zal_dph1",
                                  "zal_dph2", "zal_dph3"})
                t.n(QString::fromLatin1(f), 14, 2);
        return t;
    }
    // Fields that the caller does not name stay blank and count as zero. The cursor belongs to
    // `set`, and the next call creates c_doklad again, so each case finishes with its reference
    // first.
    Cursor& doklad(const QList<std::pair<QString, Value>>& values, bool advances = true) {
        auto c = set.createCursor(header(advances));
        EXPECT_TRUE(c) << c.error().message.toStdString();
        EXPECT_FALSE(c.value()->appendRow(values));
        return *c.value();
    }
    DataSet set;
};

TEST_F(Dokladdph, SumsTakeTheirSlots) {
    // Each slot a power of two, so a sum shows which slots it took.
    QList<std::pair<QString, Value>> values;
    // The fields run from cena0 = 1 to cena3 = 8, dph1 = 16 to dph3 = 64, zal_cena0 = 128 to
    // zal_cena3 = 1024 and zal_dph1 = 2048 to zal_dph3 = 8192. No two selections give the same
    // sum, so a wrong slot can be read off the difference.
    int bit = 1;
    for (const char* f :
         {"cena0", "cena1", "cena2", "cena3", "dph1", "dph2", "dph3", "zal_cena0", "zal_cena1",
          "zal_cena2", "zal_cena3", "zal_dph1", "zal_dph2", "zal_dph3"}) {
        values.append({QString::fromLatin1(f), Decimal(bit)});
        bit *= 2;
    }
    Cursor& c = doklad(values);
    // The _SNIZ sums take slots 1 and 3 and pass over 0 and 2: 2 + 8 + 16 + 64 = 90. CENA+DPH is
    // 15 + 112 = 127 and holds nothing of the advances.
    struct Case {
        const char* action;
        int sum;
    } cases[] = {
        {"CENA", 1 + 2 + 4 + 8},
        {"DPH", 16 + 32 + 64},
        {"ZAL_DPH", 2048 + 4096 + 8192},
        {"CENA+DPH", 127},
        {"CENA_SNIZ+DPH_SNIZ", 2 + 8 + 16 + 64},
        {"ZAL_CENA+ZAL_DPH", 128 + 256 + 512 + 1024 + 2048 + 4096 + 8192},
        {"ZAL_CENA_SNIZ+ZAL_DPH_SNIZ", 256 + 1024 + 2048 + 8192},
        {"cena+dph", 127},  // compared in upper case
    };
    for (const Case& k : cases)
        EXPECT_EQ(dokladdph(QString::fromLatin1(k.action), c), Value(Decimal(k.sum))) << k.action;
    EXPECT_TRUE(fakes.messages->boxes.empty());
}

TEST_F(Dokladdph, TestsSeeEveryNonZeroSlotAlsoANegativeOne) {
    // The "#0" actions ask whether some slot of the group is not zero, the "=0" actions whether
    // all are zero, so on one header the two are opposites. Advance slots count only in the ZAL_
    // actions: with zal_cena1 set, CENA.OR.DPH#0 is still false.
    struct Case {
        const char* field;  // the one slot that is not zero, or none
        const char* action;
        bool result;
    } cases[] = {
        {nullptr, "CENA#0", false},
        {nullptr, "CENA=0", true},
        {nullptr, "DPH#0", false},
        {nullptr, "DPH=0", true},
        {nullptr, "ZAL_DPH#0", false},
        {nullptr, "ZAL_DPH=0", true},
        {nullptr, "CENA.OR.DPH#0", false},
        {nullptr, "CENA.AND.DPH=0", true},
        {"cena3", "CENA#0", true},
        {"cena3", "CENA=0", false},
        {"cena3", "DPH#0", false},
        {"cena3", "CENA.OR.DPH#0", true},
        {"cena3", "CENA.AND.DPH=0", false},
        {"dph3", "DPH#0", true},
        {"dph3", "DPH=0", false},
        {"dph3", "CENA#0", false},
        {"dph3", "ZAL_DPH#0", false},
        {"dph3", "CENA.OR.DPH#0", true},
        {"zal_dph2", "ZAL_DPH#0", true},
        {"zal_dph2", "ZAL_DPH=0", false},
        {"zal_dph2", "DPH#0", false},
        {"zal_dph2", "CENA.AND.DPH=0", true},
        {"zal_cena1", "CENA.OR.DPH#0", false},
    };
    for (const Case& k : cases) {
        QList<std::pair<QString, Value>> values;
        // The smallest amount the fields can hold, and below zero: a test for greater than zero,
        // or one that rounds to whole units, would miss it.
        if (k.field) values.append({QString::fromLatin1(k.field), dec("-0.01")});
        Cursor& c = doklad(values);
        // The tests answer with a logical value, where the sums answer with a number.
        EXPECT_EQ(dokladdph(QString::fromLatin1(k.action), c), Value(k.result))
            << k.action << " with " << (k.field ? k.field : "nothing");
    }
}

TEST_F(Dokladdph, AHeaderWithoutAdvanceSlotsCountsThemAsZero) {
    // The header lacks the zal_ fields. Their sum is then zero and their test for zero holds, and
    // neither disturbs the ordinary slots.
    Cursor& c = doklad({{QStringLiteral("cena1"), Decimal(100)}}, false);
    EXPECT_EQ(dokladdph(QStringLiteral("ZAL_CENA+ZAL_DPH"), c), Value(Decimal(0)));
    EXPECT_EQ(dokladdph(QStringLiteral("ZAL_DPH=0"), c), Value(true));
    EXPECT_EQ(dokladdph(QStringLiteral("CENA"), c), Value(Decimal(100)));
}

TEST_F(Dokladdph, AnUnknownActionIsReportedWithTheActionInUpperCase) {
    Cursor& c = doklad({{QStringLiteral("cena1"), Decimal(100)}});
    // The caller gets an empty Value, which differs from the number 0 of a sum without amounts.
    // The action is put in upper case before it is compared, and the message shows it that way.
    EXPECT_EQ(dokladdph(QStringLiteral("cena-dph"), c), Value());
    ASSERT_EQ(fakes.messages->boxes.size(), 1u);
    EXPECT_EQ(fakes.messages->boxes[0].request.text,
              QStringLiteral("Chybná definice parametru .DokladDPH - CENA-DPH"));
    EXPECT_EQ(fakes.messages->boxes[0].request.title, QStringLiteral(" Upozornění"));
}

}  // namespace
}  // namespace zelvar::knih
