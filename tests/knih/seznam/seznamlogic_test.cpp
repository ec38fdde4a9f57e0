// The per-table settings of the small code list, the default-row rules, and the renumbering of
// invoicing groups and catalog categories on a company file (only changed rows are written).
#include "knih/seznam/logic/seznamlogic.h"

#include <gtest/gtest.h>

#include "fakes.h"
#include "knih/data/schemaupdate.h"

namespace zelvar::testing {
namespace {

using namespace zelvar::knih::seznam;

// Works on settings and cursors alone and opens no window. The company file is created all the
// same, because renumbering and counting run on stored rows.
class SeznamLogicTest : public ::testing::Test {
protected:
    void SetUp() override {
        declareSeznamTables(appSchema());
        appState().gs_firma = QStringLiteral("3");
        appState().declared = true;
        ASSERT_FALSE(createSystem());
        ASSERT_FALSE(createCompany(QStringLiteral("3")));
    }

    // Saved rows of `table` with `field` and, when given, `poradi`.
    static void rows(const QString& table, const QString& field, const QStringList& texts,
                     const QList<int>& poradi = {}) {
        DataSet set;
        Cursor& c = *set.use(table).value();
        for (int i = 0; i < texts.size(); ++i) {
            QList<std::pair<QString, Value>> values{{field, texts.at(i)}};
            // poradi may be shorter than texts; the rows past its end are saved without a number.
            if (i < poradi.size())
                values.append({QStringLiteral("poradi"), Decimal(int64_t(poradi.at(i)))});
            ASSERT_FALSE(c.appendRow(values));
        }
        ASSERT_TRUE(c.commit().ok());
    }
    // `poradi` of the rows in stored order, as a fresh connection reads them.
    static QList<int> poradiStored(const QString& table) {
        // A new DataSet can show only what the tested code has committed, not changes still
        // pending in its own cursor.
        DataSet set;
        Cursor& c = *set.use(table).value();
        QList<int> out;
        for (bool on = c.first(); on; on = c.next())
            out << int(c.number(QStringLiteral("poradi")).toInt64());
        return out;
    }

    ScopedFakes fakes;
};

TEST_F(SeznamLogicTest, EachTableHasItsCaptionColumnAndDefaultRule) {
    struct Case {
        const char* table;
        const char* caller;
        const char* caption;
        const char* field;
        const char* header;
        bool firstLine;
        DefaultMatch match;
    };
    // Table names are matched in any case, ZivotPojis as well as faktskupiny. KatVyrobci takes its
    // caption from the caller, while katznacky, with none given, falls back to "Seznam položek".
    const std::vector<Case> cases{
        {"", "", "Seznam penzijních fondů", "nazev", "Název fondu", false, DefaultMatch::Equals},
        {"ZivotPojis", "", "Seznam životních pojišťoven", "nazev", "Název pojišťovny", false,
         DefaultMatch::Equals},
        {"faktskupiny", "", "Seznam fakturačních skupin", "popis", "Popis", true,
         DefaultMatch::Poradi},
        {"KatKategorie", "", "Seznam kategorií", "nazev", "Popis", true, DefaultMatch::Guid},
        {"KatZaruka", "", "Seznam záruk", "nazev", "Popis", false, DefaultMatch::Trimmed},
        {"aktivdruh", "", "Druhy aktivit", "popis", "Popis", true, DefaultMatch::RecordNumber},
        {"KatVyrobci", "Seznam výrobců", "Seznam výrobců", "nazev", "Popis", true,
         DefaultMatch::Trimmed},
        {"katznacky", "", "Seznam položek", "nazev", "Popis", true, DefaultMatch::Trimmed},
        {"fzpuspla", "", "Způsoby platby", "text", "Popis", false, DefaultMatch::CaseIgnored},
        {"fasubjekty", "", "Seznam finančních subjektů", "nazev", "Název subjektu", false,
         DefaultMatch::Equals},
    };
    for (const Case& c : cases) {
        // Names the table in a failure message, as all cases share the same assertions.
        SCOPED_TRACE(c.table);
        const ListSettings s =
            listSettings(QString::fromUtf8(c.table), QString::fromUtf8(c.caller), appSchema());
        EXPECT_EQ(s.caption, QString::fromUtf8(c.caption));
        EXPECT_EQ(s.field, QString::fromUtf8(c.field));
        EXPECT_EQ(s.header, QString::fromUtf8(c.header));
        EXPECT_EQ(s.firstLine, c.firstLine);
        EXPECT_EQ(s.match, c.match);
    }
    EXPECT_EQ(listSettings("katkategorie", {}, appSchema()).extraWidth, 200);
    EXPECT_TRUE(listSettings("fasubjekty", {}, appSchema()).relation);
    // An unknown table gives settings with an empty table name, which a caller can test for.
    EXPECT_TRUE(listSettings("neznama", {}, appSchema()).table.isEmpty());
}

TEST_F(SeznamLogicTest, EditWindowSettingsByTable) {
    struct Case {
        const char* table;
        const char* caption;
        const char* label;
        bool bound;
        int length;
    };
    // A bound box has length 0 here, the others 50 or 100. The unbound tables are those with
    // firstLine set in the list settings: their box starts with one line of a field that may hold
    // several.
    const std::vector<Case> cases{
        {"penzifondy", "Editace položky penzijního fondu", "Název fondu", true, 0},
        {"zivotpojis", "Editace položky životní pojišťovny", "Název pojišťovny", true, 0},
        {"faktskupiny", "Editace fakturační skupiny", "Popis skupiny", false, 50},
        {"katkategorie", "Editace kategorie", "Editace kategorie", false, 50},
        {"aktivdruh", "Druh aktivity", "Popis", false, 50},
        {"katzaruka", "Editace položky záruka", "Název položky záruka", true, 0},
        {"katvyrobci", "Editace názvu položky", "Položka", false, 100},
        {"fasubjekty", "Editace položky", "Položka", true, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.table);
        const EditSettings s = editSettings(QString::fromUtf8(c.table), appSchema());
        EXPECT_EQ(s.caption, QString::fromUtf8(c.caption));
        EXPECT_EQ(s.label, QString::fromUtf8(c.label));
        EXPECT_EQ(s.bound, c.bound);
        EXPECT_EQ(s.maxLength, c.length);
    }
    // SeznamTest sees the effect of this: Kopirovat on aktivdruh opens with an empty box.
    EXPECT_TRUE(editSettings("aktivdruh", appSchema()).copyStartsEmpty);
    EXPECT_FALSE(editSettings("fzpuspla", appSchema()).editable);
}

TEST_F(SeznamLogicTest, DefaultRowRules) {
    rows(kTablePenzifondy, "nazev", {"Fond A", "  Fond B"});
    DataSet set;
    Cursor& c = *set.use(kTablePenzifondy).value();
    const ListSettings fondy = listSettings({}, {}, appSchema());
    ASSERT_TRUE(c.first());
    // Equals ignores blanks at the end of the default but keeps case: "Fond A   " matches and
    // "fond a" does not.
    EXPECT_TRUE(matchesDefault(fondy, c, QStringLiteral("Fond A   ")));
    EXPECT_FALSE(matchesDefault(fondy, c, QStringLiteral("fond a")));
    ASSERT_TRUE(c.next());
    // Leading blanks count for the pension funds, not for the warranties.
    EXPECT_FALSE(matchesDefault(fondy, c, QStringLiteral("Fond B")));
    // A copy that differs only in match, so the same row, "  Fond B", is tried under another rule.
    ListSettings trimmed = fondy;
    trimmed.match = DefaultMatch::Trimmed;
    EXPECT_TRUE(matchesDefault(trimmed, c, QStringLiteral("Fond B ")));
    ListSettings caseless = fondy;
    caseless.match = DefaultMatch::CaseIgnored;
    // Here the blanks in front are the same on both sides; only the case differs.
    EXPECT_TRUE(matchesDefault(caseless, c, QStringLiteral("  FOND b")));
    // The \r goes with the \n, so no stray control character is left at the end of the line.
    EXPECT_EQ(firstLine(QStringLiteral("Velkoobchod\r\nPraha")), "Velkoobchod");
}

TEST_F(SeznamLogicTest, GroupsAreNumberedInStoredOrderWritingOnlyChangedRows) {
    rows(kTableFaktskupiny, "popis", {"A", "B", "C", "D"}, {1, 3, 7, 4});
    DataSet set;
    Cursor& c = *set.use(kTableFaktskupiny).value();
    ASSERT_TRUE(c.first());
    // Stands on B, a row that is itself renumbered, to see that the cursor comes back to where it
    // was.
    ASSERT_TRUE(c.next());
    const qint64 here = c.recno();
    const Result<int> r = renumberGroups(c);
    ASSERT_TRUE(r) << r.error().message.toStdString();
    // B goes from 3 to 2 and C from 7 to 3, while A has 1 and D has 4 already.
    EXPECT_EQ(r.value(), 2);  // B and C; A and D keep theirs
    EXPECT_EQ(c.recno(), here);
    // The changes are committed inside renumberGroups, so the caller has nothing left to save.
    EXPECT_FALSE(c.hasChanges());
    EXPECT_EQ(poradiStored(kTableFaktskupiny), (QList<int>{1, 2, 3, 4}));
    // A second run finds the numbers in order and writes nothing.
    EXPECT_EQ(renumberGroups(c).value(), 0);
}

TEST_F(SeznamLogicTest, CategoriesAreNumberedInCzechNameOrder) {
    // In Czech, Č follows C and Ch is a letter after H. By character code the order would be Auta,
    // Chladničky, Hračky, Čaje, and the stored numbers 2, 3, 4, 1 in place of 4, 3, 2, 1.
    rows(kTableKatkategorie, "nazev", {"Chladničky", "Hračky", "Čaje", "Auta"}, {1, 2, 3, 4});
    DataSet set;
    Cursor& c = *set.use(kTableKatkategorie).value();
    ASSERT_TRUE(renumberCategories(c));
    // A, Č, H, Ch.
    EXPECT_EQ(poradiStored(kTableKatkategorie), (QList<int>{4, 3, 2, 1}));
}

TEST_F(SeznamLogicTest, ActivitiesOfAKindAreCounted) {
    DataSet set;
    Cursor& a = *set.use(kTableAktivity).value();
    ASSERT_FALSE(a.appendRow({{QStringLiteral("druh_guid"), QStringLiteral("K1")}}));
    ASSERT_FALSE(a.appendRow({{QStringLiteral("druh_guid"), QStringLiteral("K1")}}));
    ASSERT_TRUE(a.commit().ok());
    EXPECT_EQ(activitiesOfKind(set, QStringLiteral("K1")).value(), 2);
    // A kind without activities counts as 0 and not as an error.
    EXPECT_EQ(activitiesOfKind(set, QStringLiteral("K2")).value(), 0);
    // A value is bound, never part of the command.
    EXPECT_EQ(activitiesOfKind(set, QStringLiteral("' OR '1'='1")).value(), 0);
}

}  // namespace
}  // namespace zelvar::testing
