// The text and byte helpers of the general service object.
#include "knih/services/texthelpers.h"

#include <gtest/gtest.h>

#include <QProcess>
#include <QTemporaryFile>
#include <pugixml.hpp>

#include "fakes.h"
#include "knih/services/protocol.h"

namespace zelvar::testing {
namespace {

TEST(XmlValue, BuildsAttributesOfWellFormedXml) {
    // The name carries its leading blank, so that results can be joined straight after an element
    // name. An empty expected attribute means that it is left out altogether.
    struct Case {
        const char* name;
        Value value;
        const char* attribute;
    };
    // Both kinds of quotes are dropped and outer blanks trimmed; & and < are escaped while >
    // stays. Numbers are rounded to whole ones, halves away from zero: -12.5 gives -13. A tab
    // becomes a character reference, other control characters vanish. Nothing comes out for an
    // empty value, for one empty once its quotes are gone, for a logical value, or for a name that
    // XML doesn't allow.
    const Case cases[] = {
        {" jmeno", QStringLiteral("Alfa 'Beta'"), " jmeno=\"Alfa Beta\""},
        {" jmeno", QStringLiteral("  Alfa \"B\" & <x> "), " jmeno=\"Alfa B &amp; &lt;x>\""},
        {" castka", Decimal::fromString(QStringLiteral("12.6")), " castka=\"13\""},
        {" castka", Decimal::fromString(QStringLiteral("-12.5")), " castka=\"-13\""},
        {" datum", Date(2024, 1, 31), " datum=\"2024-01-31\""},
        {" jmeno", QString(), ""},
        {" jmeno", QStringLiteral("  "), ""},
        {" jmeno", QStringLiteral("''"), ""},
        {" jmeno", QStringLiteral("a\u0001b\tc"), " jmeno=\"ab&#09;c\""},
        {" castka", Decimal(), ""},
        {" datum", Date(), ""},
        {" platce", true, ""},
        {" 1bad", QStringLiteral("x"), ""},
        {" a b", QStringLiteral("x"), ""},
    };
    for (const Case& c : cases)
        EXPECT_EQ(xmlvalue(QString::fromUtf8(c.name), c.value), QString::fromUtf8(c.attribute))
            << c.name;

    // Joined into an element, the attributes parse back to the values.
    const QString element = QStringLiteral("<firma") + xmlvalue(" jmeno", "Alfa 'Beta' & <x>") +
                            xmlvalue(" mesto", QStringLiteral("Brno \u0001")) +
                            xmlvalue(" ico", QStringLiteral("25596641")) + QStringLiteral("/>");
    pugi::xml_document doc;
    ASSERT_TRUE(doc.load_string(element.toUtf8().constData())) << element.toStdString();
    // Escaped characters come back through the parser, but the quotes removed while building are
    // lost.
    EXPECT_STREQ(doc.child("firma").attribute("jmeno").value(), "Alfa Beta & <x>");
    EXPECT_STREQ(doc.child("firma").attribute("ico").value(), "25596641");

    QTemporaryFile f;
    ASSERT_TRUE(f.open());
    f.write("<?xml version=\"1.0\" encoding=\"UTF-8\"?>" + element.toUtf8());
    f.close();
    QProcess lint;
    lint.start(QStringLiteral("xmllint"), {QStringLiteral("--noout"), f.fileName()});
    // Where xmllint isn't installed the process doesn't start and this second check is skipped;
    // the parse above has been done in either case.
    if (lint.waitForStarted()) {
        lint.waitForFinished();
        EXPECT_EQ(lint.exitCode(), 0) << lint.readAllStandardError().toStdString();
    }
}

TEST(XmlValue, ElementContentIsFoundInAnyCaseAndDecoded) {
    const QString xml = QStringLiteral(
        "<subjekt><ico>25596641</ico><nazev typ=\"a\">Alfa &amp; syn &lt;&quot;A&quot;&gt;</nazev>"
        "</subjekt>");
    EXPECT_EQ(getxmlvari("ICO", xml), QStringLiteral("25596641"));
    // The third argument is the attribute text of the start tag, which must be given for a tag
    // that has attributes. Entities are decoded in the result.
    EXPECT_EQ(getxmlvari("nazev", xml, QStringLiteral("typ=\"a\"")),
              QStringLiteral("Alfa & syn <\"A\">"));
    EXPECT_EQ(getxmlvari("nazev", xml), QString());  // the start tag has attributes
    // Without an end tag the result is empty, not the rest of the text.
    EXPECT_EQ(getxmlvari("ico", QStringLiteral("<ico>25596641")), QString());
    EXPECT_EQ(getxmlvari("dic", xml), QString());
    // The end tag is looked for after the start tag, so a stray one in front doesn't count.
    EXPECT_EQ(getxmlvari("a", QStringLiteral("</a><a>x</a>")), QStringLiteral("x"));
}

TEST(TextHelpers, Encodings) {
    EXPECT_EQ(scriptkonverze(QStringLiteral("a b&c")), QStringLiteral("a%20b&c"));
    // The letter č becomes the single byte E8 of Windows-1250; in UTF-8 it would be %C4%8D. The
    // same goes for ž as %9E in urlencode.
    EXPECT_EQ(scriptkonverze(QStringLiteral("čau:;<=>?@")), QStringLiteral("%E8au:;<=>?@"));
    EXPECT_EQ(scriptkonverze(QStringLiteral("a/b")), QStringLiteral("a%2Fb"));
    EXPECT_EQ(urlencode(QStringLiteral("a b-_.~?&=/ž")), QStringLiteral("a%20b-_.~?&=%2F%9E"));
    EXPECT_EQ(dechex(0), QStringLiteral("00"));
    EXPECT_EQ(dechex(171), QStringLiteral("ab"));
    EXPECT_EQ(dechex(255), QStringLiteral("ff"));
    // Two lower-case digits cover 0 to 255; a number beyond one byte gives an empty string, not a
    // third digit.
    EXPECT_EQ(dechex(256), QString());
    // A line feed that already has its carriage return is left alone, so converting a text twice
    // does no harm.
    EXPECT_EQ(lftocrlfconvert(QStringLiteral("a\nb\r\nc\n")), QStringLiteral("a\r\nb\r\nc\r\n"));
    EXPECT_EQ(lftocrlfconvert(QString()), QString());
    EXPECT_EQ(lftocrlfconvert(QStringLiteral("\n")), QStringLiteral("\r\n"));
}

TEST(TextHelpers, ByteConversions) {
    // Four bytes, lowest first, in two's complement. Reading them back is unsigned, so -1 returns
    // as 4294967295.
    EXPECT_EQ(num2dword(-1), QByteArray(4, char(0xFF)));
    EXPECT_EQ(ping_buf2dword(num2dword(-1)), 4294967295u);
    EXPECT_EQ(num2dword(0x01020304), QByteArray::fromHex("04030201"));
    // Only the low 32 bits are kept: 2^32 + 5 is written as 5.
    EXPECT_EQ(num2dword(4294967296ll + 5), QByteArray::fromHex("05000000"));
    EXPECT_EQ(ping_buf2dword(QByteArray::fromHex("04030201")), 0x01020304u);
    // Fewer than four bytes read as zero.
    EXPECT_EQ(ping_buf2dword(QByteArray::fromHex("0403")), 0u);
}

TEST(TextHelpers, MailCheck) {
    // An address needs exactly one at sign, something before it that doesn't start with a dot, and
    // a dot inside the domain that is neither its first nor its last character. Blanks and letters
    // with diacritics are refused.
    const std::pair<const char*, bool> cases[] = {
        {"jan.novak@firma.cz", true},
        {"a+b_c@sub.firma.info", true},
        {".jan@firma.cz", false},
        {"jan@firmacz", false},
        {"jan.novak@firmacz", false},  // the only dot before the at sign
        {"jan@firma.", false},
        {"@firma.cz", false},
        {"jan@.cz", false},
        {"jiří@firma.cz", false},
        {"jan@fir ma.cz", false},
        {"jan@a@firma.cz", false},
        {"", false},
    };
    for (auto [address, ok] : cases)
        EXPECT_EQ(mailkontrola(QString::fromUtf8(address)), ok) << address;
}

TEST(TextHelpers, AllowedCharacters) {
    // The kind chooses what is kept: file names keep blanks, dots and digits, plain column names
    // only letters.
    EXPECT_EQ(konvertvalidstring(QStringLiteral("Firma s.r.o. 2"), "FILENAME"),
              QStringLiteral("Firma s.r.o. 2"));
    EXPECT_EQ(konvertvalidstring(QStringLiteral("Firma s.r.o. 2"), "COLUMNNAME"),
              QStringLiteral("Firmasro"));
    // Czech letters pass but ä doesn't, so the test is against a fixed set and not for letters in
    // general.
    EXPECT_EQ(konvertvalidstring(QStringLiteral("Jiří Čermák 3/ä"), "COLUMNNAME_PLUS_DIGITS"),
              QStringLiteral("JiříČermák3"));
    // The kind is recognised in any letter case.
    EXPECT_EQ(konvertvalidstring(QStringLiteral("a:b\\c*?"), "filename"), QStringLiteral("abc"));
}

TEST(TextHelpers, JsonEscapes) {
    EXPECT_EQ(jsontoccp(QStringLiteral("P\\u0159\\u00edklad")), QStringLiteral("Příklad"));
    EXPECT_EQ(jsontoccp(QStringLiteral("\\u017dlu\\u0165ou\\u010dk\\u00fd k\\u016f\\u0148")),
              QStringLiteral("Žluťoučký kůň"));
    EXPECT_EQ(jsontoccp(QStringLiteral("a\\nb \\\"c\\\"")), QStringLiteral("a\nb \"c\""));
    // Not a whole JSON string: only the \u escapes are decoded.
    EXPECT_EQ(jsontoccp(QStringLiteral("\"x\\u00e1\" \\u12")), QStringLiteral("\"xá\" \\u12"));
    // Characters outside the code page.
    EXPECT_EQ(jsontoccp(QStringLiteral("\\u20ac \\u4e2d")), QStringLiteral("€ ?"));
    // With this second argument ř has no place in the target and becomes a question mark; without
    // it the letter is kept, as in the first check.
    EXPECT_EQ(jsontoccp(QStringLiteral("\\u0159"), 1033), QStringLiteral("?"));
}

TEST(Protocol, InfoAppendsLines) {
    ScopedFakes fakes;
    DataSet set;
    // The data set is still empty here, so the first call has to create the cursor and the second
    // add to it.
    ASSERT_FALSE(info(set, QStringLiteral("První řádek")));
    ASSERT_FALSE(info(set, QStringLiteral("Druhý řádek")));
    Cursor& c = set.cursor(kInfoCursor);
    EXPECT_EQ(c.count(), 2);
    c.last();
    EXPECT_EQ(c.text("text"), QStringLiteral("Druhý řádek"));

    // This starts the cursor anew and drops both lines. It is looked up by name again afterwards,
    // since the reference taken above belongs to the cursor before.
    ASSERT_FALSE(createInfo(set, 80, true));
    EXPECT_EQ(set.cursor(kInfoCursor).count(), 0);
    ASSERT_FALSE(info(set, QStringLiteral("Chybí doklad"), QStringLiteral("FV24000001")));
    EXPECT_EQ(set.cursor(kInfoCursor).text("doklad"), QStringLiteral("FV24000001"));
}

}  // namespace
}  // namespace zelvar::testing
