/*
 * Checks the bookkeeping of open windows on a plain AppState, with no real windows. Opening adds a
 * name to g_screenforms and closing removes one, while g_screenformcount has to follow, because
 * the list keeps one empty element when no window is left. The remaining tests cover what
 * surrounds a closing window: the trace lines, the test for bringing windows back into order, and
 * the alias passed to the window beneath for its requery.
 */
#include "knih/ui/logic/windowlist.h"

#include <gtest/gtest.h>

#include "../printers.h"

namespace zelvar::knih {
namespace {

// The single-digit second shows that the trace pads its time with zeros, as 10:00:05.
const QDateTime kTen(QDate(2024, 1, 15), QTime(10, 0, 5));

TEST(ScreenformsTest, ClosingTheFirstOfTwoWindowsLeavesTheSecondLast) {
    AppState s;
    screenformsAdd(s, QStringLiteral("A"));
    screenformsAdd(s, QStringLiteral("B"));
    EXPECT_EQ(s.g_screenforms, (QStringList{"A", "B"}));
    EXPECT_EQ(s.g_screenformcount, 2);

    EXPECT_TRUE(screenformsRemove(s, QStringLiteral("A")));
    EXPECT_EQ(s.g_screenforms, QStringList{"B"});
    EXPECT_EQ(s.g_screenformcount, 1);

    EXPECT_TRUE(screenformsRemove(s, QStringLiteral("B")));
    // The list's length is 1 here although no window is open, so the number of windows must be
    // read from the counter and not from the list.
    EXPECT_EQ(s.g_screenforms, QStringList{QString()});  // the one empty element stays
    EXPECT_EQ(s.g_screenformcount, 0);
}

// The same name may be listed more than once when a window is open several times. Removal searches
// from the end: A, B, A, C loses its third element and becomes A, B, C, so the earlier A keeps its
// place.
TEST(ScreenformsTest, RemovesTheLastEntryOfTheName) {
    AppState s;
    for (const char* n : {"A", "B", "A", "C"}) screenformsAdd(s, QString::fromLatin1(n));
    EXPECT_TRUE(screenformsRemove(s, QStringLiteral("A")));
    EXPECT_EQ(s.g_screenforms, (QStringList{"A", "B", "C"}));
    EXPECT_EQ(s.g_screenformcount, 3);
}

TEST(ScreenformsTest, ANameNotListedChangesNothing) {
    AppState s;
    screenformsAdd(s, QStringLiteral("A"));
    EXPECT_FALSE(screenformsRemove(s, QStringLiteral("X")));
    EXPECT_EQ(s.g_screenforms, QStringList{"A"});
    EXPECT_EQ(s.g_screenformcount, 1);
    AppState empty;
    // An empty name would match the empty element. Were that taken as a hit, the counter would
    // drop below zero.
    EXPECT_FALSE(screenformsRemove(empty, QString()));  // the empty element is no entry
    EXPECT_EQ(empty.g_screenformcount, 0);
}

// The parts after Destroy appear when their field is set, in the fixed order n, r, k. The key is
// trimmed, so " FV0000012 " is written without its blanks.
TEST(TraceTest, LinesOfOpeningAndClosing) {
    EXPECT_EQ(traceLine(kTen, QStringLiteral("faktury"), QStringLiteral("Init")),
              QStringLiteral("10:00:05 faktury.Init\r\n"));
    struct Case {
        DestroyTraceInfo info;
        const char* line;
    } cases[] = {
        {{}, "10:00:05 faktury.Destroy\r\n"},
        {{qint64(7), std::nullopt, std::nullopt}, "10:00:05 faktury.Destroy/n:7\r\n"},
        {{qint64(7), Decimal(3), QStringLiteral(" FV0000012 ")},
         "10:00:05 faktury.Destroy/n:7/r:3/k:FV0000012\r\n"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(destroyTraceLine(kTen, QStringLiteral("faktury"), c.info),
                  QString::fromLatin1(c.line));
}

// An empty log text means that tracing is off, so a trace starts when something else puts a first
// text into p_errorlog.
TEST(TraceTest, AppendsOnlyToAnActiveTrace) {
    AppState s;
    appendTrace(s, QStringLiteral("x\r\n"));
    EXPECT_EQ(s.zelvar.p_errorlog, QString());
    s.zelvar.p_errorlog = QStringLiteral("start\r\n");
    appendTrace(s, QStringLiteral("x\r\n"));
    EXPECT_EQ(s.zelvar.p_errorlog, QStringLiteral("start\r\nx\r\n"));
}

// All three conditions must hold: windows are registered, the front one is not the last
// registered, and a modal one lies behind it. With adresy and adresye registered, adresy in front
// of a modal window is the case that needs reordering.
TEST(FormscontrolTest, ReordersOnlyWhenAModalWindowIsBehindAnotherFrontWindow) {
    AppState none;
    AppState two;
    screenformsAdd(two, QStringLiteral("adresy"));
    screenformsAdd(two, QStringLiteral("adresye"));
    struct Case {
        const AppState* state;
        const char* front;
        bool behindModal;
        bool reorder;
    } cases[] = {
        {&none, "adresy", true, false},  // no registered windows
        {&two, "adresye", true, false},  // the frontmost is the last registered
        {&two, "adresy", false, false},  // nothing modal behind
        {&two, "adresy", true, true},    // the list came in front of its modal edit window
    };
    for (const Case& c : cases)
        EXPECT_EQ(formscontrolNeedsReorder(*c.state, QString::fromLatin1(c.front), c.behindModal),
                  c.reorder)
            << c.front;
}

// The alias is usually not just the source without its prefix: c_pdpocatv gives pdnazpoc. An empty
// result means there is nothing to requery, as for faktury, ADRESY or a window with no source.
TEST(CloseRequeryTest, AliasHandedToTheWindowBeneath) {
    struct Case {
        const char* window;
        const char* source;
        QStringList noRequery;
        const char* alias;
    } cases[] = {
        {"stredisk", "c_stredisk", {}, "stredisk"},
        {"pdpocatky", "c_pdpocatv", {}, "pdnazpoc"},
        {"faktury", "c_fakvyst", {}, ""},
        {"ADRESY", "c_adresy", {}, ""},
        {"stredisk", "c_stredisk", {QStringLiteral("STREDISK")}, ""},
        {"stredisk", "", {}, ""},
    };
    for (const Case& c : cases) {
        // The window's name may stand in any of the lists, here the second one, and STREDISK
        // blocks stredisk despite the different case.
        const std::vector<QStringList> lists{QStringList{"kurzy"}, c.noRequery};
        EXPECT_EQ(
            closeRequeryAlias(QString::fromLatin1(c.window), QString::fromLatin1(c.source), lists),
            QString::fromLatin1(c.alias))
            << c.window;
    }
}

}  // namespace
}  // namespace zelvar::knih
