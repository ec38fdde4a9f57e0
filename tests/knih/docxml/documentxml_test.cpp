// The one form of values in the document XML and the Windows-1250 file that keeps every
// character.
#include "knih/docxml/documentxml.h"

#include <gtest/gtest.h>

#include "fixture.h"

namespace zelvar::knih {
namespace {

using namespace zelvar::testing;

// One test runs a table of typed values through documentXmlText, where a case without a column
// passes a null pointer. The others build a DocumentXml, check its encoded bytes, save it and read
// it back through xmlload, so what counts is that the text survives the whole round trip. The last
// one covers a save that fails.
struct TextCase {
    const char* name;
    Value value;
    std::optional<ColumnDef> column;
    const char* text;
};

TEST(DocumentXmlText, WritesEveryTypeInTheFormReadersExpect) {
    const ColumnDef price{QStringLiteral("cena"), ColumnType::Numeric, 14, 2};
    const ColumnDef whole{QStringLiteral("radek"), ColumnType::Numeric, 4, 0};
    // The column's decimal places decide the text: at two places 1234.5 is padded to 1234.50 and
    // -1234567.891 is cut to -1234567.89. Without a column, 0.125 keeps its three places.
    const TextCase cases[] = {
        {"amount at its column's places", Decimal::fromString("1234.5"), price, "1234.50"},
        {"negative amount, no grouping", Decimal::fromString("-1234567.891"), price, "-1234567.89"},
        {"whole number", Decimal(7), whole, "7"},
        {"number without a column keeps its scale", Decimal::fromString("0.125"), {}, "0.125"},
        {"date year-month-day", Date(2024, 1, 5), {}, "2024-01-05"},
        {"empty date", Date(), {}, ""},
        {"true", true, {}, "true"},
        {"false", false, {}, "false"},
        {"date and time",
         QDateTime(QDate(2024, 1, 15), QTime(10, 30, 5)),
         {},
         "2024-01-15T10:30:05"},
        {"null", Value(), {}, ""},
        {"text as it is", QStringLiteral(" Říšťany"), {}, " Říšťany"},
    };
    for (const TextCase& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(documentXmlText(c.value, c.column ? &*c.column : nullptr),
                  QString::fromUtf8(c.text));
    }
}

TEST(DocumentXmlFile, IsWindows1250AndKeepsCharactersTheCodePageLacks) {
    ScopedFakes fakes;
    DocumentXml xml;
    const QString text = QStringLiteral("Žluťoučký kůň € Ω 中 😀 & <b> \"q\"");
    // An XML parser turns a raw CR LF into LF, so the carriage return has to be written as a
    // reference to come back.
    xml.add(kRecordZahlavi, {{QStringLiteral("text"), text},
                             {QStringLiteral("poznamka"), QStringLiteral("řádek 1\r\nřádek 2\n")},
                             {QStringLiteral("prazdny"), QString()}});
    const QByteArray bytes = xml.toBytes();
    EXPECT_TRUE(bytes.startsWith("<?xml version=\"1.0\" encoding=\"windows-1250\"?>"));
    // "Ž" and "ů" as the code page's single bytes, "Ω" as a reference.
    EXPECT_TRUE(bytes.contains("\x8Elu\x9Dou\xE8k\xFD k\xF9\xF2 \x80 &#937;"));

    const QString path = fakes.path("out/doklad.xml");
    // The folder "out" is not made by the test, so save has to create it.
    ASSERT_FALSE(xml.save(path));
    const XmlDocument doc = xmlload(path);
    ASSERT_TRUE(doc);
    EXPECT_EQ(texts(doc, "/doklad/c_zahlavi/text"), QStringList{text});
    EXPECT_EQ(texts(doc, "/doklad/c_zahlavi/poznamka"),
              QStringList{QStringLiteral("řádek 1\r\nřádek 2\n")});
    // An empty value still writes its element: one entry with empty text, not an empty list.
    EXPECT_EQ(texts(doc, "/doklad/c_zahlavi/prazdny"), QStringList{QString()});
}

TEST(DocumentXmlFile, ReportsAFolderThatCannotBeMade) {
    ScopedFakes fakes;
    // A plain file takes the folder's name, so creating the folder fails without any need for
    // special permissions.
    fakes.writeFile("soubor", "x");
    const DbError e = DocumentXml().save(fakes.path("soubor/doklad.xml"));
    // The message is a fixed text; the path goes into the detail.
    EXPECT_EQ(e.message, kTextFileWriteFailed);
    EXPECT_TRUE(e.detail.endsWith(QStringLiteral("soubor/doklad.xml")));
}

}  // namespace
}  // namespace zelvar::knih
