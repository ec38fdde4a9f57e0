/*
 * Checks how xmlload turns an argument into a document and how xmlvalue reads text out of it. An
 * argument that contains a tag is parsed directly, and another is taken as a file name, full or
 * relative to the program folder. Failures end in a null document and one message box, which the
 * fakes record instead of showing. xmlvalue then takes the document with a name or an XPath and
 * answers with an empty text when it finds nothing, without a message. Each ScopedFakes must
 * therefore exist before the load whose messages are counted.
 */
#include "knih/xml/xml.h"

#include <gtest/gtest.h>

#include "fakes.h"

inline void PrintTo(const QString& s, std::ostream* os) { *os << '"' << s.toStdString() << '"'; }

namespace zelvar::knih {
namespace {

using zelvar::testing::ScopedFakes;

// The name cislo occurs three times, once with blanks around its text, and the second text element
// holds a nested b. These details decide the expected results for order, trimming and joined text.
const char* kSample =
    "<faktura id=\"F24\"><hlavicka><cislo> FV2400001 </cislo><celkem>1234.50</celkem>"
    "</hlavicka><polozky><polozka><cislo>1</cislo><text>Šroub</text></polozka>"
    "<polozka><cislo>2</cislo><text>Matice <b>M8</b></text></polozka></polozky></faktura>";

TEST(Xmlload, ParsesTextContainingATag) {
    ScopedFakes fakes;
    const XmlDocument doc = xmlload(QString::fromUtf8(kSample));
    // The test stops here on a null document, since the lookups below would only add misleading
    // failures.
    ASSERT_TRUE(doc);
    EXPECT_TRUE(fakes.messages->boxes.empty());
    // The text comes back as it stands in the document: 1234.50 keeps its final zero because no
    // number conversion takes place.
    EXPECT_EQ(xmlvalue(doc, "celkem"), "1234.50");
}

TEST(Xmlload, LoadsAFileByFullOrProgramRelativeName) {
    ScopedFakes fakes;
    fakes.writeFile("Data/1/doklad.xml",
                    QByteArray("<?xml version=\"1.0\" encoding=\"utf-8\"?>") + QByteArray(kSample));
    // Both names mean the same file. The second works only if it is resolved against the program
    // folder that the fakes set up.
    for (const QString& name : {fakes.path("Data/1/doklad.xml"), QString("Data/1/doklad.xml")}) {
        SCOPED_TRACE(name.toStdString());
        const XmlDocument doc = xmlload(name);
        ASSERT_TRUE(doc);
        EXPECT_EQ(xmlvalue(doc, "text"), QString::fromUtf8("Šroub"));
    }
    EXPECT_TRUE(fakes.messages->boxes.empty());
}

TEST(Xmlload, ReadsAWindows1250File) {
    ScopedFakes fakes;
    // The bytes are windows-1250, so the name comes out right only if the encoding in the
    // declaration is followed. The letter a is written as \x61 because a plain a after \x9D would
    // be read as another digit of that escape.
    fakes.writeFile("nastaveni.xml",
                    "<?xml version=\"1.0\" encoding=\"windows-1250\"?><n><mesto>\xD8\xED\x9A"
                    "\x9D\x61ny</mesto></n>");
    const XmlDocument doc = xmlload(fakes.path("nastaveni.xml"));
    ASSERT_TRUE(doc);
    EXPECT_EQ(xmlvalue(doc, "mesto"), QString::fromUtf8("Říšťany"));
}

TEST(Xmlload, ReportsMissingTextOrFileAndGivesNull) {
    // None of the three arguments contains a tag, so each goes the way of a file name and ends in
    // the same message.
    for (const QString& arg : {QString("neexistuje.xml"), QString(), QString("Data")}) {
        SCOPED_TRACE(arg.toStdString());
        // New fakes for each argument start with an empty message list, so the expected count is 1
        // every time.
        ScopedFakes fakes;
        EXPECT_EQ(xmlload(arg), nullptr);
        ASSERT_EQ(fakes.messages->boxes.size(), 1u);
        const MessageRequest& box = fakes.messages->boxes[0].request;
        EXPECT_EQ(box.text, QString::fromUtf8("Proměnná nebo soubor neexistuje."));
        // This title starts with a blank, while the title for a parser error has none. The
        // comparison is exact, so the two texts must not be merged.
        EXPECT_EQ(box.title, QString::fromUtf8(" Upozornění"));
        EXPECT_EQ(box.icon, MessageIcon::Information);
    }
}

TEST(Xmlload, ShowsTheParserReasonAndGivesNull) {
    struct Case {
        const char* text;
        const char* reason;
    };
    // The last text has no complete tag, but its angle bracket is enough for it to be parsed. The
    // user then sees the parser's reason and not the message about a missing file.
    const Case cases[] = {
        {"<a><b>1</a>", "Start-end tags mismatch"},
        {"<a x=1/>", "Error parsing element attribute"},
        {"text < more", "Could not determine tag type"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        ScopedFakes fakes;
        EXPECT_EQ(xmlload(QString::fromUtf8(c.text)), nullptr);
        ASSERT_EQ(fakes.messages->boxes.size(), 1u);
        const MessageRequest& box = fakes.messages->boxes[0].request;
        EXPECT_EQ(box.text, QString::fromUtf8(c.reason));
        EXPECT_EQ(box.title, QString::fromUtf8("Upozornění"));
        EXPECT_EQ(box.icon, MessageIcon::Information);
    }
    ScopedFakes fakes;
    fakes.writeFile("vadny.xml", "<a><b></a>");
    EXPECT_EQ(xmlload(fakes.path("vadny.xml")), nullptr);
    // A broken file gives the same reason as a broken text, and comparing the whole list also
    // proves that just one box appeared.
    EXPECT_EQ(fakes.messages->texts(), QStringList{"Start-end tags mismatch"});
}

TEST(Xmlvalue, FindsByNameAnywhereOrByPath) {
    ScopedFakes fakes;
    const XmlDocument doc = xmlload(QString::fromUtf8(kSample));
    ASSERT_TRUE(doc);
    struct Case {
        const char* name;
        const char* expected;
    };
    // A bare name or relative path is looked up anywhere in the document, while one that starts
    // with a slash is used unchanged. XPath positions count from one, so polozka[2] is the second
    // item.
    const Case cases[] = {
        {"cislo", "FV2400001"},  // first in document order, surrounding blanks dropped
        {"polozka/text", "Šroub"},
        {"/faktura/polozky/polozka[2]/text", "Matice M8"},  // all text below the element
        {"/faktura/@id", "F24"},
        {"/polozky", ""},  // a path is used as it is: no element "polozky" at the top
        {"//polozky/polozka[2]/cislo", "2"},
        {"neni", ""},
        {"/faktura[", ""},         // not a valid path
        {"count(//polozka)", ""},  // not a node selection
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(xmlvalue(doc, QString::fromUtf8(c.name)), QString::fromUtf8(c.expected));
    }
    // A null document is accepted and gives an empty text, so a caller may pass on the result of a
    // failed load.
    EXPECT_EQ(xmlvalue(nullptr, "cislo"), "");
    // Missing names and invalid paths stay silent, which means that an empty result does not tell
    // the caller whether the node was absent or just empty.
    EXPECT_TRUE(fakes.messages->boxes.empty());
}

}  // namespace
}  // namespace zelvar::knih
