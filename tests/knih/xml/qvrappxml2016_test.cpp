// The XML wrapper by tag name: tag paths, value conversion with the decimal point and the
// Prague offset, attribute removal, and rows cloned from the pristine copy.
#include "knih/xml/qvrappxml2016.h"

#include <gtest/gtest.h>

#include <QTimeZone>

#include "fakes.h"

// GoogleTest finds this printer by argument-dependent lookup. QString lives in the global
// namespace, so the function must stay outside zelvar::knih, or failed comparisons would no longer
// show the text in quotes.
inline void PrintTo(const QString& s, std::ostream* os) { *os << '"' << s.toStdString() << '"'; }

namespace zelvar::knih {
namespace {

using zelvar::testing::ScopedFakes;

// The name version occurs as an attribute of Vykaz and as an element in Hlavicka, so a path has to
// tell the two apart. Radek is the only child of Radky, which makes the place after it the end of
// the list.
const char* kReport =
    "<?xml version=\"1.0\" encoding=\"UTF-8\"?>"
    "<Vykaz version=\"1\"><Hlavicka><version>2</version><castka/><datum/><cas/></Hlavicka>"
    "<Radky><Radek cislo=\"\"><Text/><Castka/></Radek></Radky><Paticka/></Vykaz>";

TEST(Qvrappxml2016, WritesNumbersWithADecimalPointAndZeroOnlyWhenAsked) {
    ScopedFakes fakes;
    Qvrappxml2016 x;
    // The first argument of load is a file name. Left empty, as here, the second argument is
    // parsed as the document text.
    ASSERT_TRUE(x.load({}, QString::fromUtf8(kReport)));
    x.setvalue("Hlavicka/castka", Value(Decimal::fromString("1234.50")));
    EXPECT_EQ(textOf(x.getvalue("Hlavicka/castka")), "1234.5");
    // The bare name reaches the element that holds 1234.5 from the step above, so the empty text
    // read next shows that a zero replaces the old value instead of being ignored.
    x.setvalue("castka", Value(Decimal(0)));
    EXPECT_EQ(textOf(x.getvalue("castka")), "");
    x.p_numericzero = true;
    x.setvalue("castka", Value(Decimal(0)));
    EXPECT_EQ(textOf(x.getvalue("castka")), "0");
    // The leading slash is dropped; an omitted value writes an empty one.
    x.setvalue("/version");
    // The element held 2 in the report, so an empty result means it was overwritten.
    EXPECT_EQ(textOf(x.getvalue("Hlavicka/version")), "");
}

// Prague is at +01:00 in winter and +02:00 in summer. With one date from each half of the year, an
// offset that was fixed, or taken from the day the test runs, would fail at least one case. A null
// date and time writes an empty text with no offset.
TEST(Qvrappxml2016, DateTimeOffsetFollowsTheValuesOwnDateInPrague) {
    ScopedFakes fakes;
    struct Case {
        QDateTime value;
        const char* expected;
    };
    for (const Case& c :
         {Case{QDateTime(QDate(2024, 1, 31), QTime(8, 5)), "2024-01-31T08:05:00+01:00"},
          Case{QDateTime(QDate(2024, 7, 1), QTime(8, 0)), "2024-07-01T08:00:00+02:00"},
          Case{QDateTime(), ""}}) {
        // Each case loads a new document, so a text left by an earlier case cannot satisfy the
        // check.
        Qvrappxml2016 x;
        ASSERT_TRUE(x.load({}, QString::fromUtf8(kReport)));
        x.setvalue("Hlavicka/cas", Value(c.value));
        EXPECT_EQ(textOf(x.getvalue("Hlavicka/cas")), QString::fromLatin1(c.expected));
    }
}

TEST(Qvrappxml2016, AnEmptyValueRemovesAnAttributeAndOnRequestAnElement) {
    ScopedFakes fakes;
    Qvrappxml2016 x;
    ASSERT_TRUE(x.load({}, QString::fromUtf8(kReport)));
    x.setvalue("Vykaz/@version", Value(QString()));
    // The closing quote belongs to the search: the XML declaration holds version="1.0", which this
    // text does not match, so only the attribute of Vykaz could be found.
    EXPECT_EQ(x.xml().indexOf("version=\"1\""), -1);
    x.setvalue("Hlavicka/datum", Value(QString()));
    // With p_removeemptynode at its default an empty value removes an attribute but leaves an
    // element in place.
    EXPECT_EQ(x.find("Hlavicka/datum", {}).size(), 1u);
    x.p_removeemptynode = true;
    // An empty Date counts as an empty value just as an empty text does, so with the flag set the
    // element itself goes.
    x.setvalue("Hlavicka/datum", Value(Date()));
    EXPECT_TRUE(x.find("Hlavicka/datum", {}).empty());
}

TEST(Qvrappxml2016, ReadsTypedValuesAndMissingNodesAsTypedEmpties) {
    ScopedFakes fakes;
    Qvrappxml2016 x;
    // The x inside api comes before the x directly under a. A search by name from the top would
    // meet the value 1 first, so the lookups below must narrow it by start node or by parent.
    ASSERT_TRUE(x.load(
        {}, "<a><n>12,50</n><d>2024-02-29</d><l>Y</l><cfg><api><x>1</x></api></cfg><x>2</x></a>"));
    // Reading accepts a decimal comma, although this wrapper writes a decimal point.
    EXPECT_EQ(numberOf(x.getvalue("n", {}, "N")), Decimal::fromString("12.5"));
    // The type letter decides what a missing node gives: N a zero, D an empty date and L false, so
    // the caller gets a value of the type it asked for.
    EXPECT_EQ(numberOf(x.getvalue("chybi", {}, "N")), Decimal(0));
    EXPECT_EQ(dateOf(x.getvalue("d", {}, "D")), Date(2024, 2, 29));
    EXPECT_TRUE(dateOf(x.getvalue("chybi", {}, "D")).isEmpty());
    EXPECT_TRUE(logicalOf(x.getvalue("l", {}, "L")));
    EXPECT_FALSE(logicalOf(x.getvalue("chybi", {}, "L")));
    // A start node restricts the search to what lies below it.
    const pugi::xml_node api = x.find("api", {}).front().node;
    EXPECT_EQ(textOf(x.getvalue("x", api)), "1");
    EXPECT_EQ(textOf(x.getvalue("a/x")), "2");
    // Invalid paths match nothing.
    for (const char* bad : {"a[1]", "", "a//x", "x or 1=1"})
        EXPECT_TRUE(x.find(bad, {}).empty()) << bad;
}

TEST(Qvrappxml2016, DataRowsReplaceTheTemplateRowInDataOrder) {
    ScopedFakes fakes;
    // With zero rows the template row must still vanish, or the report would carry one blank line.
    for (int rows : {3, 0}) {
        SCOPED_TRACE(rows);
        Qvrappxml2016 x;
        ASSERT_TRUE(x.load({}, QString::fromUtf8(kReport)));
        pugi::xml_node parent, next;
        // This has to run before the loop. It takes the template row out and hands back the place
        // where it stood, and insertcopy then puts each new row there. By then the document has no
        // Radek to copy, so the rows come from the pristine copy.
        x.getparentnextnodeandremove("Radky/Radek", parent, next);
        ASSERT_STREQ(parent.name(), "Radky");
        for (int i = 1; i <= rows; ++i) {
            const pugi::xml_node r = x.insertcopy("Radky/Radek", parent, next);
            ASSERT_TRUE(r);
            // Passing r keeps the write inside the new row. Without a start node the path would be
            // searched in the whole document and could hit an earlier row.
            x.setvalue("@cislo", Value(Decimal(i)), r);
            x.setvalue("Text", Value(QString("řádek %1").arg(i)), r);
        }
        const auto found = x.find("Radky/Radek", {});
        ASSERT_EQ(found.size(), size_t(rows));
        for (int i = 0; i < rows; ++i) {
            EXPECT_EQ(textOf(x.getvalue("@cislo", found[i].node)), QString::number(i + 1));
            EXPECT_EQ(textOf(x.getvalue("Text", found[i].node)), QString("řádek %1").arg(i + 1));
        }
    }
}

TEST(Qvrappxml2016, RemovalReportsWhatItFound) {
    ScopedFakes fakes;
    Qvrappxml2016 x;
    ASSERT_TRUE(x.load({}, "<r><a/><b/><a/><c/></r>"));
    const XmlRemoval none = x.removenode("z");
    EXPECT_FALSE(none.StatusOK);
    const XmlRemoval r = x.removenode("a");
    EXPECT_TRUE(r.StatusOK);
    EXPECT_STREQ(r.ParentNode.name(), "r");
    // The elements are a, b, a, c and both a are removed. The next node is therefore c, the
    // sibling after the last one removed, and not b, which followed the first.
    EXPECT_STREQ(r.NextNode.name(), "c");
    EXPECT_TRUE(x.find("a", {}).empty());
    pugi::xml_node parent, next;
    x.getparentnextnodeandremove("z", parent, next);
    // When nothing matches, the parent falls back to the document node and next stays empty, so a
    // caller has to expect a place at the top level.
    EXPECT_EQ(parent, pugi::xml_node(x.p_oxml()));
    EXPECT_FALSE(next);
}

TEST(Qvrappxml2016, ADocumentThatDoesNotParseIsReportedUnlessSilent) {
    ScopedFakes fakes;
    Qvrappxml2016 x;
    EXPECT_FALSE(x.load({}, "<a>"));
    EXPECT_EQ(fakes.messages->boxes.size(), 1u);
    x.p_silent = true;
    EXPECT_FALSE(x.load(fakes.path("Data/neni.xml")));
    // The count is still 1 from the first failure: with p_silent set the second load adds no box,
    // and the reason can be read only through loadError.
    EXPECT_EQ(fakes.messages->boxes.size(), 1u);
    EXPECT_FALSE(x.loadError().isEmpty());
}

}  // namespace
}  // namespace zelvar::knih
