// The XML wrapper by path: flattening into c_XML, value conversion, the iterator that clones
// rows, path matching and escaping.
#include "knih/xml/qvrappxml.h"

#include <gtest/gtest.h>

#include "fakes.h"

inline void PrintTo(const QString& s, std::ostream* os) { *os << '"' << s.toStdString() << '"'; }

namespace zelvar::knih {
namespace {

using zelvar::testing::ScopedFakes;

// The template is built to mislead a careless match. The name xpolozka ends in polozka and stands
// before the real one, the xmlns attribute takes index 0 among the attributes, and the comment
// takes index 0 among the children.
const char* kTemplate =
    "<?xml version=\"1.0\" encoding=\"UTF-8\"?>"
    "<pvpoj xmlns=\"http://example.cz/pvpoj\" "
    "xmlns:xsi=\"http://www.w3.org/2001/XMLSchema-instance\">"
    "<!-- vzor -->"
    "<dokument><kodOSSZ>0</kodOSSZ><datum/><platce>N</platce></dokument>"
    "<VetaP dic=\"\" ic=\"\"/>"
    "<xpolozka><castka/></xpolozka>"
    "<polozky><polozka><nazev/><castka/></polozka></polozky>"
    "</pvpoj>";

TEST(Qvrappxml, FlattensElementsAndAttributesInDocumentOrder) {
    ScopedFakes fakes;
    Qvrappxml x;
    ASSERT_TRUE(x.loadText(QString::fromUtf8(kTemplate)));
    const std::vector<XmlRow>& rows = x.c_XML();
    // At least four rows must exist before the fixed indexes 0 to 3 are read.
    ASSERT_GE(rows.size(), 4u);
    EXPECT_EQ(rows[0].nodename, "pvpoj");
    // nodeobject is an address that starts at .p_Root and adds zero-based steps through attributes
    // and child nodes.
    EXPECT_EQ(rows[0].nodeobject, ".p_Root");
    // novalue marks a row that only groups others. The row of kodOSSZ, which carries text, has it
    // false.
    EXPECT_TRUE(rows[0].novalue);
    // xmlns has no row, xmlns:xsi has one.
    EXPECT_EQ(rows[1].nodename, "pvpoj/xmlns:xsi");
    // The index counts the attributes of the node, not the rows: xmlns keeps index 0 although it
    // has no row, so xmlns:xsi is item 1.
    EXPECT_EQ(rows[1].nodeobject, ".p_Root.Attributes.Item(1)");
    // The comment is skipped but counts among the child nodes.
    EXPECT_EQ(rows[2].nodename, "pvpoj/dokument");
    EXPECT_EQ(rows[2].nodeobject, ".p_Root.ChildNodes.Item(1)");
    EXPECT_EQ(rows[3].nodename, "pvpoj/dokument/kodOSSZ");
    EXPECT_EQ(rows[3].text, "0");
    EXPECT_FALSE(rows[3].novalue);
    // The row number is one-based while the vector index is zero-based, so rows[0] carries 1.
    for (size_t i = 0; i < rows.size(); ++i) EXPECT_EQ(rows[i].row, int(i) + 1);
}

// One conversion: the value, the three wrapper settings that shape its text, and the text expected
// in the document, held as UTF-8.
struct ValueCase {
    const char* name;
    Value value;
    bool numericzero;
    // The text for true, a slash, then the text for false: with A/N a true value is written as A
    // and a false one as N.
    const char* logic;
    const char* dateformat;
    const char* expected;
};

class QvrappxmlValues : public ::testing::TestWithParam<ValueCase> {};

TEST_P(QvrappxmlValues, WritesTheValueAsText) {
    ScopedFakes fakes;
    const ValueCase& c = GetParam();
    Qvrappxml x;
    ASSERT_TRUE(x.loadText(QString::fromUtf8(kTemplate)));
    // The settings must be in place before the value is written, because they decide its text.
    x.p_numericzero = c.numericzero;
    x.p_logicvalue = QString::fromLatin1(c.logic);
    x.p_dateformat = QString::fromLatin1(c.dateformat);
    x.setvalue("dokument/kodOSSZ", c.value);
    EXPECT_EQ(textOf(x.getvalue("dokument/kodOSSZ")), QString::fromUtf8(c.expected));
    // The rendered document is checked as well, so a change that reached only the row list would
    // fail here.
    EXPECT_NE(x.xml().indexOf(QString::fromUtf8(c.expected)), -1);
}

// The name field becomes the end of the test name, so it must be unique and use only letters,
// digits and underscores, as GoogleTest requires. The target element starts out holding 0, so
// zeroEmpty passes only when the old text is really cleared.
INSTANTIATE_TEST_SUITE_P(
    Conversions, QvrappxmlValues,
    ::testing::Values(
        ValueCase{"comma", Value(Decimal::fromString("12.5")), false, "Y/N", "RRRR-MM-DD", "12,5"},
        ValueCase{"whole", Value(Decimal(1500)), false, "Y/N", "RRRR-MM-DD", "1500"},
        ValueCase{"trailingZeros", Value(Decimal::fromString("3.10")), false, "Y/N", "RRRR-MM-DD",
                  "3,1"},
        ValueCase{"zeroEmpty", Value(Decimal(0)), false, "Y/N", "RRRR-MM-DD", ""},
        ValueCase{"zeroWritten", Value(Decimal(0)), true, "Y/N", "RRRR-MM-DD", "0"},
        ValueCase{"logicalA", Value(true), false, "A/N", "RRRR-MM-DD", "A"},
        ValueCase{"logicalN", Value(false), false, "A/N", "RRRR-MM-DD", "N"},
        ValueCase{"omitted", Value(), false, "A/N", "RRRR-MM-DD", ""},
        ValueCase{"textTrimmed", Value(QString("  Novák ")), false, "Y/N", "RRRR-MM-DD", "Novák"},
        ValueCase{"dateCzech", Value(Date(2024, 1, 31)), false, "Y/N", "DD.MM.RRRR", "31.01.2024"},
        ValueCase{"dateIso", Value(Date(2024, 1, 31)), false, "Y/N", "RRRR-MM-DD", "2024-01-31"},
        ValueCase{"emptyDate", Value(Date()), false, "Y/N", "DD.MM.RRRR", ""}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(Qvrappxml, ReadsValuesBackByType) {
    ScopedFakes fakes;
    Qvrappxml x;
    ASSERT_TRUE(x.loadText(QString::fromUtf8(kTemplate)));
    // The same pattern serves both directions: the date is written as 31.01.2024 and must be read
    // back with the day first.
    x.p_dateformat = "DD.MM.RRRR";
    x.p_logicvalue = "A/N";
    x.setvalue("dokument/datum", Value(Date(2024, 1, 31)));
    EXPECT_EQ(dateOf(x.getvalue("dokument/datum", "D")), Date(2024, 1, 31));
    x.setvalue("dokument/kodOSSZ", Value(Decimal::fromString("12.5")));
    // The text in between is 12,5 with a comma, so reading has to turn the comma back into a
    // decimal point.
    EXPECT_EQ(numberOf(x.getvalue("dokument/kodOSSZ", "N")), Decimal::fromString("12.5"));
    x.setvalue("dokument/platce", Value(true));
    // A reads as true because p_logicvalue is A/N, the same setting that wrote it.
    EXPECT_TRUE(logicalOf(x.getvalue("dokument/platce", "L")));
    // Nothing matches: an empty text whatever the type.
    EXPECT_EQ(x.getvalue("neni", "N"), Value(QString()));
}

TEST(Qvrappxml, APathEndWithASlashMatchesWholeNamesOnly) {
    ScopedFakes fakes;
    Qvrappxml x;
    ASSERT_TRUE(x.loadText(QString::fromUtf8(kTemplate)));
    // The leading slash requires a name to begin there. The path pvpoj/xpolozka also ends in
    // polozka, but an x and not a slash comes before it.
    EXPECT_TRUE(x.matches("pvpoj/polozky/polozka", "/polozka"));
    EXPECT_FALSE(x.matches("pvpoj/xpolozka", "/polozka"));
    EXPECT_TRUE(x.matches("pvpoj/xpolozka", "polozka"));
    // Case is ignored by default, and an attribute is addressed like a child element, without an @
    // sign.
    EXPECT_TRUE(x.matches("pvpoj/VetaP/dic", "/vetap/DIC"));
    x.p_casesensitive = true;
    EXPECT_FALSE(x.matches("pvpoj/VetaP/dic", "/vetap/DIC"));
    // The first value-bearing /polozka/castka is the one inside polozky, not xpolozka's.
    x.p_casesensitive = false;
    x.setvalue("/polozka/castka", Value(Decimal(7)));
    // xpolozka comes first in the document, so a match on the bare ending would have put the 7
    // here.
    EXPECT_EQ(textOf(x.getvalue("xpolozka/castka")), "");
    EXPECT_EQ(textOf(x.getvalue("polozky/polozka/castka")), "7");
}

// The iterator keeps a current row, and setvalue with a general path writes into that row. The
// template row does not survive as an extra: three calls leave three rows, not four.
TEST(Qvrappxml, NextCloneLeavesOneRowPerCallInCallOrder) {
    ScopedFakes fakes;
    Qvrappxml x;
    ASSERT_TRUE(x.loadText(QString::fromUtf8(kTemplate)));
    const QStringList names{"první", "druhá", "třetí"};
    for (const QString& n : names) {
        // The iterator has to move before each write, otherwise the second name would overwrite
        // the first in the same row.
        ASSERT_TRUE(x.startnode("/polozka", "NEXT_CLONE"));
        x.setvalue("/polozka/nazev", Value(n));
    }
    // RESET needs no path. It clears p_startobject, so that later searches cover the whole
    // document again and not just the last row.
    EXPECT_TRUE(x.startnode({}, "RESET"));
    EXPECT_TRUE(x.p_startobject.isEmpty());
    QStringList found;
    for (const XmlRow& r : x.c_XML())
        if (r.nodename.endsWith("/polozka/nazev")) found << r.text;
    // Comparing the whole lists checks the number of rows and their order at once.
    EXPECT_EQ(found, names);
    // NEXT without cloning stops at the end.
    ASSERT_TRUE(x.startnode("/polozka"));
    // The call without an action stands on the first of the three rows, so two NEXT steps reach
    // the third and one more has to return false.
    EXPECT_TRUE(x.startnode("/polozka", "NEXT"));
    EXPECT_TRUE(x.startnode("/polozka", "NEXT"));
    EXPECT_FALSE(x.startnode("/polozka", "NEXT"));
    EXPECT_FALSE(x.startnode("/neni"));
}

TEST(Qvrappxml, RemovesAllOrAllButTheLastOrTheFirst) {
    ScopedFakes fakes;
    struct Case {
        const char* action;
        int left;
    };
    // Each document has three a elements. ALL leaves none, LEAVE_ONE leaves one, and an empty
    // action removes a single element and leaves two.
    for (const Case c : {Case{"ALL", 0}, Case{"LEAVE_ONE", 1}, Case{"", 2}}) {
        SCOPED_TRACE(c.action);
        Qvrappxml x;
        ASSERT_TRUE(x.loadText("<r><a><b/></a><a><b/></a><a><b/></a><c/></r>"));
        x.removenode("/a", c.action);
        int left = 0;
        // The full path is compared, so rows of the nested b, such as r/a/b, are not counted. Each
        // match adds 1 to the sum.
        for (const XmlRow& r : x.c_XML()) left += r.nodename == "r/a";
        EXPECT_EQ(left, c.left);
    }
    Qvrappxml x;
    ASSERT_TRUE(x.loadText("<r><a><b/></a><a/></r>"));
    x.clonenode("/a", 2);
    int count = 0;
    for (const XmlRow& r : x.c_XML()) count += r.nodename == "r/a";
    // The document starts with two a elements, so a clone count of 2 has to bring the total to
    // four.
    EXPECT_EQ(count, 4);
}

TEST(Qvrappxml, ValuesWithMarkupCharactersGiveWellFormedXml) {
    ScopedFakes fakes;
    Qvrappxml x;
    ASSERT_TRUE(x.loadText(QString::fromUtf8(kTemplate)));
    // The escape \x01 ends before the k because k is not a hexadecimal digit. XML 1.0 does not
    // allow this control character even as a reference, so it has to be dropped, while the markup
    // characters are escaped.
    const QString nasty = QString::fromUtf8("A & B <c> \"d\" 'e' \x01konec");
    // The same text goes into an attribute here and into an element on the next line, since quotes
    // matter in the one and angle brackets in both.
    x.setvalue("/VetaP/dic", Value(nasty));
    x.setvalue("/polozka/nazev", Value(nasty));
    Qvrappxml back;
    // Parsing the output again proves that it is well formed, and the values read back show that
    // escaping lost nothing but the control character.
    ASSERT_TRUE(back.loadText(x.xml()));
    const QString clean = QString::fromUtf8("A & B <c> \"d\" 'e' konec");
    EXPECT_EQ(textOf(back.getvalue("/VetaP/dic")), clean);
    EXPECT_EQ(textOf(back.getvalue("/polozka/nazev")), clean);
}

TEST(Qvrappxml, AFileThatDoesNotParseIsReportedAndNothingIsLoaded) {
    ScopedFakes fakes;
    fakes.writeFile("spatny.xml", "<a><b></a>");
    Qvrappxml x;
    // A good document and a start node come first, so that the failed load has rows and a position
    // to clear. Otherwise the checks for an empty state would pass on a new object.
    ASSERT_TRUE(x.loadText("<a/>"));
    x.startnode("/a");
    EXPECT_FALSE(x.load(fakes.path("spatny.xml")));
    EXPECT_FALSE(x.isLoaded());
    EXPECT_TRUE(x.c_XML().empty());
    EXPECT_TRUE(x.p_startobject.isEmpty());
    // The count is asserted before the first box is read, because an empty list would make the
    // index invalid.
    ASSERT_EQ(fakes.messages->boxes.size(), 1u);
    EXPECT_EQ(fakes.messages->boxes[0].request.title, kTitleWarning);
    EXPECT_FALSE(x.load(fakes.path("neni.xml")));
}

}  // namespace
}  // namespace zelvar::knih
