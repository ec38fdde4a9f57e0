/*
 * Checks the rules that turn identification data into the texts and the XML of a filing, without
 * opening a dialog. Tables of cases run the street splitting and the handover of persons; the
 * later tests compare a complete posted body and a template loaded from disk. Values travel as a
 * map from p_ names to Value: composeTaxHandover changes such a map in place, and vetaPAttributes
 * turns one into attributes for FilingXml. A FilingXml has to be loaded before attributes are set,
 * and the result is read through its pugixml document.
 */
#include "knih/filing/filingrules.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QTemporaryDir>

#include "knih/filing/filingxml.h"

using namespace zelvar::knih;

TEST(FilingRules, StreetSplitsIntoStreetAndHouseNumbers) {
    struct Case {
        // A trailing number becomes the house number, so Na Příkopě keeps both its words. In Lhota
        // 7/ the slash stays in the house number, yet the part after it is empty and 7 is the
        // number before it.
        const char* line;
        const char* ulice;
        const char* domu;
        const char* popisne;
        const char* orientacni;
    } cases[] = {
        {"Masarykova 123/4", "Masarykova", "123/4", "123", "4"},
        {"Na Příkopě 12", "Na Příkopě", "12", "12", ""},
        {"Dlouhá", "Dlouhá", "", "", ""},
        {"Lhota 7/ ", "Lhota", "7/", "7", ""},
    };
    for (const Case& c : cases) {
        const StreetParts s = splitStreet(QString::fromUtf8(c.line));
        EXPECT_EQ(s.ulice, QString::fromUtf8(c.ulice)) << c.line;
        EXPECT_EQ(s.cisloDomu, QString::fromUtf8(c.domu)) << c.line;
        EXPECT_EQ(s.cisloPopisne, QString::fromUtf8(c.popisne)) << c.line;
        EXPECT_EQ(s.cisloOrientacni, QString::fromUtf8(c.orientacni)) << c.line;
    }
    // The second street line wins once it has text; until then the first one is used.
    FilingIdentity id;
    id.ulice1 = QStringLiteral("První 1");
    EXPECT_EQ(streetLine(id), QStringLiteral("První 1"));
    id.ulice2 = QStringLiteral("Druhá 2");
    EXPECT_EQ(streetLine(id), QStringLiteral("Druhá 2"));
}

TEST(FilingRules, MonthNames) {
    EXPECT_EQ(exportxmlmesic(QStringLiteral("Červenec ")), QStringLiteral("7"));
    EXPECT_EQ(exportxmlmesic(QStringLiteral("leden")), QStringLiteral("1"));
    EXPECT_EQ(exportxmlmesic(QStringLiteral("PROSINEC")), QStringLiteral("12"));
    // Case and outer blanks are ignored, but diacritics count: cerven is no month and gives an
    // empty text rather than 6.
    EXPECT_EQ(exportxmlmesic(QStringLiteral("cerven")), QString());
}

TEST(FilingRules, HandoverOfNaturalAndLegalPersons) {
    struct Case {
        // Type 1 leaves the choice to the surname: filled in, it makes the filing one of a natural
        // person. Types 2 and 3 fix it, so the last row keeps the company's name although a
        // surname is given. For a natural person p_Nazev is handed over empty.
        int typ;
        const char* prijmeni;
        const char* nazevFyzickaPravnicka;
        const char* nazev;
        const char* typSubjektu;
    } cases[] = {
        {1, "Novák", "Jan Novák Ing.", "", "---"},  // "---" with a surname: a natural person
        {1, "", "Alfa s.r.o.", "Alfa s.r.o.", "---"},
        {2, "Novák", "Jan Novák Ing.", "", "F"},
        {3, "Novák", "Alfa s.r.o.", "Alfa s.r.o.", "P"},
    };
    for (const Case& c : cases) {
        QMap<QString, Value> p{{QStringLiteral("p_TypSubjektu"), Decimal(c.typ)},
                               {QStringLiteral("p_Jmeno"), QStringLiteral("Jan")},
                               {QStringLiteral("p_Prijmeni"), QString::fromUtf8(c.prijmeni)},
                               {QStringLiteral("p_Titul"), QString::fromUtf8(*c.prijmeni ? "Ing." : "")},
                               {QStringLiteral("p_Nazev"), QStringLiteral("Alfa s.r.o.")}};
        if (!*c.prijmeni) p[QStringLiteral("p_Jmeno")] = QString();
        composeTaxHandover(p);
        const QString expectedType = QString::fromUtf8(c.typSubjektu) == QLatin1String("---")
                                         ? QString()
                                         : QString::fromUtf8(c.typSubjektu);
        EXPECT_EQ(textOf(p[QStringLiteral("p_TypSubjektu")]), expectedType);
        EXPECT_EQ(textOf(p[QStringLiteral("p_NazevFyzickaPravnicka")]),
                  QString::fromUtf8(c.nazevFyzickaPravnicka));
        EXPECT_EQ(textOf(p[QStringLiteral("p_Nazev")]), QString::fromUtf8(c.nazev));
    }

    // The numeric choices become codes: 2 turns into F and 6 into 4b. The birth date is written
    // day, month, year without separators and joined to the number with a slash, so 31 December
    // 1980 and 123 give 31121980/123.
    QMap<QString, Value> r{{QStringLiteral("p_ZastupceTyp"), Decimal(2)},
                           {QStringLiteral("p_ZastupceKod"), Decimal(6)},
                           {QStringLiteral("p_ZastupceJmeno"), QStringLiteral("Eva")},
                           {QStringLiteral("p_ZastupcePrijmeni"), QStringLiteral("Malá")},
                           {QStringLiteral("p_ZastupceNarozeni"), Date(1980, 12, 31)},
                           {QStringLiteral("p_ZastupceCislo"), QStringLiteral("123")},
                           {QStringLiteral("p_Ulice"), QStringLiteral("Masarykova")},
                           {QStringLiteral("p_CisloPopisne"), QStringLiteral("123")},
                           {QStringLiteral("p_CisloOrientacni"), QStringLiteral("4")},
                           {QStringLiteral("p_Obec"), QStringLiteral("Brno")},
                           {QStringLiteral("p_Psc"), QStringLiteral("602 00")},
                           {QStringLiteral("p_OpravnenaJmeno"), QStringLiteral("Petr")},
                           {QStringLiteral("p_OpravnenaPrijmeni"), QStringLiteral("Dvořák")},
                           {QStringLiteral("p_OpravnenaPostaveni"), QStringLiteral("jednatel")}};
    composeTaxHandover(r);
    EXPECT_EQ(textOf(r[QStringLiteral("p_ZastupceTyp")]), QStringLiteral("F"));
    EXPECT_EQ(textOf(r[QStringLiteral("p_ZastupceKod")]), QStringLiteral("4b"));
    EXPECT_EQ(textOf(r[QStringLiteral("p_ZastupceJmenoPrijmeni")]), QStringLiteral("Eva Malá"));
    EXPECT_EQ(textOf(r[QStringLiteral("p_ZastupceNarozeniCisloIC")]), QStringLiteral("31121980/123"));
    EXPECT_EQ(textOf(r[QStringLiteral("p_CisloPopisneOrientacni")]), QStringLiteral("123/4"));
    EXPECT_EQ(textOf(r[QStringLiteral("p_AdresaPlatce")]), QStringLiteral("Masarykova 123/4 Brno 602 00"));
    EXPECT_EQ(textOf(r[QStringLiteral("p_OpravnenaJmenoPrijmeni")]), QStringLiteral("Petr Dvořák/jednatel"));
}

TEST(FilingRules, WebFillerBodyAndNamespace) {
    const QString xml = QStringLiteral("<?xml version=\"1.0\"?><Pisemnost nazevSW=\"x\"><DPHDP3/></Pisemnost>");
    // The namespace goes in as the first attribute of the root, after the XML declaration has been
    // skipped.
    EXPECT_EQ(insertRootNamespace(xml, QStringLiteral("http://adis/DPHDP3")),
              QStringLiteral("<?xml version=\"1.0\"?><Pisemnost xmlns=\"http://adis/DPHDP3\" "
                             "nazevSW=\"x\"><DPHDP3/></Pisemnost>"));
    // The body is UTF-8: ž must arrive as the two bytes C5 BE.
    EXPECT_EQ(webFillerBody(QStringLiteral("<a>ž</a>")),
              QByteArray("--Boundary\r\n"
                         "Content-Disposition: form-data; name=\"file-upload\"; filename=\"file.xml\"\r\n"
                         "Content-Type: text/xml\r\n\r\n<a>\xC5\xBE</a>\r\n--Boundary--\r\n"));
    // The colon, the slash and the quotes are dropped, not replaced: 1/2024 becomes 12024. The two
    // dots before xml are the last one of s.r.o. and the one of the extension.
    EXPECT_EQ(fillerFileName(QStringLiteral("Přiznání k DPH: 1/2024"), QStringLiteral("Alfa \"A\" s.r.o.")),
              QStringLiteral("Přiznání k DPH 12024 Alfa A s.r.o..xml"));
}

TEST(FilingRules, VetaPKeepsTheTemplatesAttributes) {
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("t.xml"));
    QFile f(file);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("<Pisemnost nazevSW=\"\" verzeSW=\"1\"><DPHDP3 verzePis=\"\"><VetaP dic=\"\" c_obce=\"9\" "
            "ulice=\"\" jmeno=\"old\"/></DPHDP3></Pisemnost>");
    // Closed before loading, as written text may still sit in the buffer and be missing from the
    // file.
    f.close();
    const QMap<QString, Value> p{{QStringLiteral("p_DIC"), QStringLiteral("CZ12345678")},
                                 {QStringLiteral("p_Ulice"), QStringLiteral("  Masarykova ")}};
    struct Case {
        // c_obce and jmeno have content in the template but no value in p. With the first wrapper
        // they disappear from the result, with the second they stay.
        const char* wrapper;
        bool emptyRemoved;
    } cases[] = {{"qvrappxml2016", true}, {"", false}};
    for (const Case& c : cases) {
        FilingXml x(QString::fromLatin1(c.wrapper));
        ASSERT_TRUE(x.load(file));
        x.setAttributes(QStringLiteral("VetaP"), vetaPAttributes(p));
        x.setFirstAttribute(QStringLiteral("verzePis"), QStringLiteral("01.02"));
        // A missing child in pugixml gives an empty node, not a crash, so a wrong structure shows
        // up as failed comparisons.
        const pugi::xml_node v = x.document().child("Pisemnost").child("DPHDP3").child("VetaP");
        EXPECT_STREQ(v.attribute("dic").value(), "12345678");
        EXPECT_STREQ(v.attribute("ulice").value(), "Masarykova");
        EXPECT_FALSE(v.attribute("psc")) << "an attribute the template lacks is not added";
        EXPECT_EQ(bool(v.attribute("c_obce")), !c.emptyRemoved) << c.wrapper;
        EXPECT_EQ(bool(v.attribute("jmeno")), !c.emptyRemoved) << c.wrapper;
        EXPECT_STREQ(x.document().child("Pisemnost").child("DPHDP3").attribute("verzePis").value(), "01.02");
    }
}
