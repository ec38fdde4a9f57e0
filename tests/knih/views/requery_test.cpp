// The actions of the view requery and the pairs they set, local mode, and the SQL
// synchronisation log (no server needed).
#include <gtest/gtest.h>

#include "fixture.h"
#include "knih/data/schemaupdate.h"
#include "knih/data/sqlcommand.h"
#include "knih/views/sqlrequery.h"
#include "knih/views/sqlzmeny.h"

namespace zelvar::knih {
namespace {

using testing::ScopedFakes;

TEST(RequeryAction, EachActionTextChoosesItsKind) {
    struct Case {
        const char* action;
        RequeryKind kind;
        const char* expression;
        bool fetchAll;
        bool keepsRestricted;
    };
    using K = RequeryKind;
    // A list action takes the text between SET_ and _IN as its expression, so SET_KLIC+SKLAD_IN
    // gives KLIC+SKLAD. SET_IN leaves nothing between them and is expected as a plain parameter
    // action that still keeps the view restricted. The lower-case and padded rows hold the parser
    // to ignoring case and outer spaces.
    const Case cases[] = {
        {"", K::Parameters, "", false, false},
        {"SET_FILTER", K::SetFilter, "", false, false},
        {"reset_filter", K::ResetFilter, "", false, false},
        {"SET_KLIC_IN", K::List, "KLIC", false, false},
        {"SET_KLIC+SKLAD_IN", K::List, "KLIC+SKLAD", false, false},
        {"SET_SELECT", K::Select, "", false, false},
        {"SET_EMPTY", K::Empty, "", false, false},
        {"SET_DOKLAD", K::Parameters, "", false, true},
        {" set_oscislo_obdobi ", K::Parameters, "", false, true},
        {"FETCH_SIZE_FULL", K::Parameters, "", true, false},
        {"SET_IN", K::Parameters, "", false, true},
        {"JINA", K::Parameters, "", false, false},
    };
    for (const Case& c : cases) {
        const RequeryAction a = requeryAction(QString::fromLatin1(c.action));
        EXPECT_EQ(a.kind, c.kind) << c.action;
        EXPECT_EQ(a.expression, QString::fromLatin1(c.expression)) << c.action;
        EXPECT_EQ(a.fetchAll, c.fetchAll) << c.action;
        EXPECT_EQ(a.keepsRestricted, c.keepsRestricted) << c.action;
    }
}

// K1 and K2 are the first and second key. Only SET_OSCISLO_OBDOBI uses both, with K1 going to
// OsCislo and K2 to relace; a row with one pair would fail if the second key leaked into another
// pair.
TEST(RequeryParameters, TheSinglePairActionsSetTheirPairsAndNothingElse) {
    using P = ViewParam;
    struct Case {
        const char* action;
        std::vector<std::pair<P, QString>> on;
    };
    const Case cases[] = {
        {"SET_KLIC", {{P::Klic, "K1"}}},
        {"SET_DOKLAD", {{P::Doklad, "K1"}}},
        {"SET_ICO", {{P::ICO, "K1"}}},
        {"SET_SKLAD", {{P::relace, "K1"}}},
        {"SET_OBDOBI", {{P::relace, "K1"}}},
        {"SET_OSCISLO", {{P::OsCislo, "K1"}}},
        {"SET_OSCISLO_OBDOBI", {{P::OsCislo, "K1"}, {P::relace, "K2"}}},
        {"FETCH_SIZE_FULL", {}},
        {"", {}},
        {"NEZNAMA", {}},
    };
    for (const Case& c : cases) {
        const ViewParameters p =
            requeryParameters(QString::fromLatin1(c.action), QString("K1"), QString("K2"));
        // Walks the whole enumeration by number instead of only the expected pairs, so a switch
        // turned on by mistake fails just like a missing one. The cast needs the enumerators to
        // run without gaps from 0 to kViewParamCount - 1.
        for (int i = 0; i < kViewParamCount; ++i) {
            const auto param = static_cast<P>(i);
            auto it = std::find_if(c.on.begin(), c.on.end(),
                                   [&](const auto& e) { return e.first == param; });
            EXPECT_EQ(p.isOn(param), it != c.on.end())
                << c.action << " " << ViewParameters::switchName(param).toStdString();
            if (it != c.on.end()) {
                EXPECT_EQ(textOf(p.value(param)), it->second) << c.action;
            }
        }
    }
}

TEST(SqlRequery, InLocalModeNothingHappens) {
    ScopedFakes fakes;
    appState().g_sqlverze = false;
    testing::declareViewTestTables();
    DataSet set;
    // One window serves the seven actions, so the checks after the loop see whatever any of them
    // left behind.
    SqlViewWindow window{"faktury"};
    SqlRequery rq(set, window);
    for (const char* action : {"", "SET_DOKLAD", "SET_SELECT", "SET_EMPTY", "SET_KLIC_IN",
                               "SET_FILTER", "FETCH_SIZE_FULL"}) {
        rq.sql_requery("fakvyst", QString::fromLatin1(action), QString("SELECT klic FROM x"));
        PostingMark mark;
        rq.sql_cursorzauctovani("fakvyst", mark);
        EXPECT_FALSE(mark) << action;
    }
    EXPECT_TRUE(fakes.messages->boxes.empty());
    EXPECT_TRUE(fakes.messages->notices.empty());
    EXPECT_TRUE(window.p_sqlsuccessconnect);
    // The list still holds just its single empty string. In SQL mode SET_DOKLAD would have added
    // fakvyst to it.
    EXPECT_EQ(window.p_sqlnorequerylist, QStringList{QString()});
    EXPECT_TRUE(window.p_sqlfiltrmem.isEmpty());
    EXPECT_TRUE(set.aliases().isEmpty());
}

// The views' fetch state lives with the set: made once, dropped with it.
TEST(DataSetAttachment, IsMadeOnceAndGoesWithTheSet) {
    ScopedFakes fakes;
    // Declared outside the block so that it can watch the attachment after the set is gone,
    // without keeping it alive.
    std::weak_ptr<void> kept;
    {
        DataSet set;
        int made = 0;
        auto make = [&] {
            ++made;
            return std::make_shared<int>(made);
        };
        std::shared_ptr<void> a = set.attachment("views", make);
        // The same key hands back the stored object and leaves the factory uncalled, so made stays
        // at 1.
        std::shared_ptr<void> b = set.attachment("views", make);
        EXPECT_EQ(a, b);
        EXPECT_EQ(made, 1);
        // A different key runs the factory again and raises made to 2, so the count has to be
        // checked before this line.
        EXPECT_NE(set.attachment("other", make), a);
        kept = a;
        // With both local owners released, only the set can still hold the object, so an unexpired
        // weak pointer proves that the set owns it.
        a.reset();
        b.reset();
        EXPECT_FALSE(kept.expired());
    }
    EXPECT_TRUE(kept.expired());
}

TEST(Zapissqlzmeny, NormalisesTheActionAndWritesNothing) {
    ScopedFakes fakes;
    declareSqlZmenyTable(appSchema());
    appState().gs_firma = QStringLiteral("1");
    ASSERT_FALSE(createCompany(QStringLiteral("1")));
    DataSet set;
    QList<DataEntry> entries{{"sqlzmeny", "qvrs", "sqlzmeny", ""}};
    ASSERT_FALSE(set.open(entries, "fakturye"));
    struct Case {
        const char* table;
        const char* action;
        const char* normalised;
    };
    // An empty action counts as an edit (OPRAVIT) and kopirovat as an addition (PRIDAT); the
    // remaining rows are upper-cased or stay as they are.
    const Case cases[] = {
        {"fakvyst", "", "OPRAVIT"},         {"fakprij", "kopirovat", "PRIDAT"},
        {"adresy", "VYMAZAT", "VYMAZAT"},   {"katalog", "pridat", "PRIDAT"},
        {"personal", "opravit", "OPRAVIT"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(zapissqlzmeny(QString::fromLatin1(c.table), QString::fromLatin1(c.action)),
                  QString::fromLatin1(c.normalised));
    // Rereads the table first, so that a row written past this open cursor would be counted too.
    ASSERT_FALSE(set.cursor("sqlzmeny").requery());
    EXPECT_EQ(set.cursor("sqlzmeny").count(), 0);
    const TableDef* t = appSchema().find("SQLzmeny");
    ASSERT_TRUE(t);
    EXPECT_TRUE(t->findColumn("tabulka") && t->findColumn("id_veta") && t->findColumn("akce"));
}

}  // namespace
}  // namespace zelvar::knih
