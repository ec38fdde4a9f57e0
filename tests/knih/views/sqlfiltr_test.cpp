// The SQL-mode record filter without a server: its caption note, the view parameters it sets
// per agenda, the stored choices and the dialog "Definice filtru pro SQL dotaz".
#include "knih/views/sqlfiltr.h"

#include <gtest/gtest.h>

#include <QCheckBox>
#include <QCoreApplication>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>

#include "fixture.h"
#include "knih/ui/windowfactory.h"

namespace zelvar::knih {
namespace {

using testing::ScopedFakes;

// The group text sroub is filled in even when its box is off, so a note that looked at the texts
// instead of the ticks would give itself away.
SqlFiltrChoices choices(bool doklad0, const char* doklad, bool datum0, Date datum,
                        bool catalog0 = false) {
    SqlFiltrChoices c;
    c.doklad0 = doklad0;
    c.doklad = QString::fromUtf8(doklad);
    c.datum0 = datum0;
    c.datum = datum;
    c.skupina0 = catalog0;
    c.skupina = QStringLiteral("sroub");
    return c;
}

TEST(SqlFiltrNote, TellsWhatTheFilterLimits) {
    struct Case {
        SqlFiltrChoices choices;
        const char* note;
    };
    const Date d(2024, 1, 1);
    // Only ticked fields count: the third row carries FV1 with its box off, and the note names
    // just the date. The series is trimmed and upper-cased, so " fv1 " reads FV1. A ticked group
    // gives the bare "SQL filtr" without its text, and no tick at all gives an empty note.
    const Case cases[] = {
        {choices(true, "FV1", true, d), "SQL filtr na doklad \"FV1\" od data \"01.01.2024\""},
        {choices(true, " fv1 ", false, d), "SQL filtr na doklad \"FV1\""},
        {choices(false, "FV1", true, d), "SQL filtr od data \"01.01.2024\""},
        {choices(false, "FV1", false, d, true), "SQL filtr"},
        {choices(false, "FV1", false, d), ""},
    };
    for (const Case& c : cases)
        EXPECT_EQ(SqlFiltrLogic::note(c.choices), QString::fromUtf8(c.note));
}

TEST(SqlFiltrAgenda, ViewsItFetchesAgain) {
    struct Case {
        const char* agenda;
        QStringList views;
    };
    // The agenda is matched without regard to case, and a view may be named differently from its
    // agenda: pebanka fetches banka, skldoklady fetches skldokla. karty covers two views, while
    // adresy gives an empty list.
    const Case cases[] = {
        {"fakvyst", {"fakvyst"}},
        {"FakPrij", {"fakprij"}},
        {"objvyst", {"objvyst"}},
        {"objprij", {"objprij"}},
        {"pepokladna", {"pokladna"}},
        {"pebanka", {"banka"}},
        {"peinterni", {"interni"}},
        {"skldoklady", {"skldokla"}},
        {"sklpohyby", {"sklpohyb"}},
        {"sklkarty", {"sklkarty"}},
        {"katalog", {"katalog"}},
        {"karty", {"katalog", "sklkarty"}},
        {"adresy", {}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(SqlFiltrLogic::agendaViews(QString::fromLatin1(c.agenda)), c.views) << c.agenda;
}

class SqlFiltrTest : public ::testing::Test {
protected:
    // SQL mode is on although there is no server. The set has no open tables, so a filter applied
    // here has no view to fill.
    void SetUp() override {
        appState().g_sqlverze = true;
        appState().gs_firma = QStringLiteral("1");
    }
    // Ticks all five boxes, so that a test can show which of them an agenda ignores. The
    // lower-case series and catalogue number make the upper-casing visible.
    static SqlFiltrChoices everything() {
        SqlFiltrChoices c;
        c.doklad0 = c.datum0 = c.skupina0 = c.klic0 = c.kod0 = true;
        c.doklad = "fv1";
        c.datum = Date(2024, 1, 1);
        c.skupina = "sroub";
        c.klic = "k-1";
        c.kod = "8590001";
        return c;
    }
    ScopedFakes fakes;
    DataSet set;
};

TEST_F(SqlFiltrTest, OnlyTheEnabledCheckBoxesAndTheRelationBecomeParameters) {
    using P = ViewParam;
    struct Case {
        const char* agenda;
        Value relation;
        const char* action;
        std::vector<P> on;
    };
    // The five boxes are ticked in each row, yet fakvyst and pepokladna let through only Doklad
    // and Datum, katalog and karty only Skupina, Klic and Kod. A relation adds relace unless it is
    // blank: two spaces count as none.
    const Case cases[] = {
        {"fakvyst", {}, "SET_FILTER", {P::Doklad, P::Datum}},
        {"pepokladna", QString("2"), "SET_FILTER", {P::Doklad, P::Datum, P::relace}},
        {"pepokladna", QString("  "), "SET_FILTER", {P::Doklad, P::Datum}},
        {"katalog", {}, "SET_FILTER", {P::Skupina, P::Klic, P::Kod}},
        {"karty", QString("HLAVNI"), "set_filter", {P::Skupina, P::Klic, P::Kod, P::relace}},
        // RESET_FILTER drops everything, the relation too.
        {"pepokladna", QString("2"), "RESET_FILTER", {}},
    };
    for (const Case& c : cases) {
        SqlFiltrLogic f(set);
        // open() has to come before the choices are set: it loads the stored choices of the agenda
        // and would overwrite them.
        ASSERT_EQ(f.open(QString::fromLatin1(c.agenda), {}, c.relation),
                  SqlFiltrLogic::Opening::Show);
        f.choices = everything();
        const ViewParameters p = f.parameters(QString::fromLatin1(c.action));
        for (int i = 0; i < kViewParamCount; ++i) {
            const auto param = static_cast<P>(i);
            const bool on = std::find(c.on.begin(), c.on.end(), param) != c.on.end();
            EXPECT_EQ(p.isOn(param), on) << c.agenda << " " << c.action << " "
                                         << ViewParameters::switchName(param).toStdString();
        }
        if (p.isOn(P::Doklad)) {
            EXPECT_EQ(textOf(p.value(P::Doklad)), "FV1");
        }
        if (p.isOn(P::Klic)) {
            EXPECT_EQ(textOf(p.value(P::Klic)), "K-1");
        }
        if (p.isOn(P::relace)) {
            EXPECT_EQ(textOf(p.value(P::relace)), textOf(c.relation));
        }
    }
}

TEST_F(SqlFiltrTest, ChoicesAreStoredPerAgendaCompanyAndWorkstation) {
    SqlFiltrLogic f(set);
    ASSERT_EQ(f.open("FakVyst"), SqlFiltrLogic::Opening::Show);
    EXPECT_EQ(f.choices, SqlFiltrChoices{});
    f.choices = everything();
    f.store();
    // The path holds company 1 as a folder and the agenda in lower case, so FakVyst above and
    // fakvyst below meet in the same file.
    EXPECT_TRUE(QFileInfo::exists(fakes.path("Data/1/sqlfiltrfakvyst.001")));

    // A second instance has nothing in memory and must read the file. The choices come back
    // normalised, so they are compared with the normalised form and not with the lower-case
    // originals.
    SqlFiltrLogic again(set);
    ASSERT_EQ(again.open("fakvyst"), SqlFiltrLogic::Opening::Show);
    EXPECT_EQ(again.choices, everything().normalised());
    SqlFiltrLogic other(set);
    other.open("fakprij");
    EXPECT_EQ(other.choices, SqlFiltrChoices{});
}

TEST_F(SqlFiltrTest, SetFilterWithoutAWindowSetsTheNoteFromTheStoredChoices) {
    SqlFiltrLogic f(set);
    f.open("fakvyst");
    f.choices = choices(true, "FV1", true, Date(2024, 1, 1));
    f.store();
    // With an action, open() does its work at once and returns Applied instead of Show. This
    // instance was never given any choices, so the note can only come from the stored ones.
    SqlFiltrLogic silent(set);
    EXPECT_EQ(silent.open("fakvyst", "SET_FILTER"), SqlFiltrLogic::Opening::Applied);
    EXPECT_EQ(appState().g_sqlfilteractive, "SQL filtr na doklad \"FV1\" od data \"01.01.2024\"");
    // RESET_FILTER leaves the note alone.
    EXPECT_EQ(silent.open("fakvyst", "RESET_FILTER"), SqlFiltrLogic::Opening::Applied);
    EXPECT_EQ(appState().g_sqlfilteractive, "SQL filtr na doklad \"FV1\" od data \"01.01.2024\"");
    EXPECT_TRUE(fakes.messages->boxes.empty());
}

TEST_F(SqlFiltrTest, InLocalModeTheFilterDoesNothing) {
    // Replaces the mode chosen by SetUp before anything is opened. Both ways in, the logic itself
    // and the window factory, have to decline without a message.
    appState().g_sqlverze = false;
    SqlFiltrLogic f(set);
    EXPECT_EQ(f.open("fakvyst", "SET_FILTER"), SqlFiltrLogic::Opening::Refused);
    EXPECT_TRUE(appState().g_sqlfilteractive.isEmpty());
    registerSqlfiltr();
    const WindowResult r = WindowFactory::instance().open("sqlfiltr", {"fakvyst", "", ""});
    EXPECT_FALSE(r.opened);
    EXPECT_TRUE(FBase::openWindows().isEmpty());
    EXPECT_TRUE(fakes.messages->boxes.empty());
    // The factory is one shared instance, so the registration is taken back before other tests
    // run.
    WindowFactory::instance().unregisterWindow("sqlfiltr");
}

// Runs the real dialog on top of the SQL-mode setup. The dialogs live on the heap and the test
// must see them gone: it either deletes them itself or clicks a button that closes them and then
// delivers the deferred deletion.
class SqlFiltrDialog : public SqlFiltrTest {
protected:
    Sqlfiltr* open(const char* agenda) {
        auto* w = new Sqlfiltr;
        // EXPECT is used because the ASSERT macros return without a value and cannot stand in a
        // function that returns a pointer.
        EXPECT_TRUE(w->start(WindowRequest{"sqlfiltr", {QString::fromLatin1(agenda), "", ""}}));
        return w;
    }
    template <class T>
    static T* child(QWidget* w, const char* name) {
        T* c = w->findChild<T*>(QString::fromLatin1(name));
        EXPECT_TRUE(c) << name;
        return c;
    }
};

TEST_F(SqlFiltrDialog, ShowsItsControlsAndGreysThoseTheAgendaDoesNotUse) {
    struct Case {
        const char* agenda;
        bool series;
    };
    for (const Case& c : {Case{"fakvyst", true}, Case{"katalog", false}, Case{"karty", false}}) {
        QPointer<Sqlfiltr> w = open(c.agenda);
        EXPECT_EQ(w->windowTitle(), "Definice filtru pro SQL dotaz");
        const std::pair<const char*, const char*> boxes[] = {{"ChbDoklad0", "Číselná řada"},
                                                             {"ChbDatum0", "Datum od"},
                                                             {"ChbSkupina0", "Skupina"},
                                                             {"ChbKlic0", "Kat.číslo"},
                                                             {"ChbKod0", "Kód"}};
        for (const auto& [name, caption] : boxes) {
            QCheckBox* box = child<QCheckBox>(w, name);
            EXPECT_EQ(box->text(), QString::fromUtf8(caption));
            const bool seriesBox = QString(name) == "ChbDoklad0" || QString(name) == "ChbDatum0";
            // A box is enabled exactly when seriesBox equals c.series. For fakvyst ChbDoklad0 is
            // enabled (true == true) and ChbKlic0 greyed (false == true); for katalog ChbKlic0 is
            // enabled because false == false.
            EXPECT_EQ(box->isEnabled(), seriesBox == c.series) << c.agenda << " " << name;
        }
        EXPECT_EQ(child<QLabel>(w, "LblKatalog")->text(), "Katalog");
        EXPECT_EQ(child<QPushButton>(w, "CmdAktivovat")->text(), "&Aktivovat");
        EXPECT_EQ(child<QPushButton>(w, "CmdZpet")->text(), "&Zpět");
        delete w.data();
    }
}

TEST_F(SqlFiltrDialog, AFieldIsEnabledOnlyWhileItsCheckBoxIsTicked) {
    QPointer<Sqlfiltr> w = open("fakvyst");
    QCheckBox* chb = child<QCheckBox>(w, "ChbDoklad0");
    QLineEdit* txt = child<QLineEdit>(w, "TxtDoklad");
    QPushButton* pick = child<QPushButton>(w, "CmdDoklad");
    EXPECT_FALSE(txt->isEnabled());
    chb->setChecked(true);
    EXPECT_TRUE(txt->isEnabled());
    EXPECT_TRUE(pick->isEnabled());
    chb->setChecked(false);
    EXPECT_FALSE(txt->isEnabled());
    // A greyed check box keeps its field greyed even when ticked.
    QCheckBox* skupina = child<QCheckBox>(w, "ChbSkupina0");
    skupina->setChecked(true);
    EXPECT_FALSE(child<QLineEdit>(w, "TxtSkupina")->isEnabled());
    delete w.data();
}

TEST_F(SqlFiltrDialog, AktivovatAppliesAndStoresZpetChangesNothing) {
    QPointer<Sqlfiltr> w = open("katalog");
    child<QCheckBox>(w, "ChbKlic0")->setChecked(true);
    child<QLineEdit>(w, "TxtKlic")->setText("sroub");
    child<QPushButton>(w, "CmdAktivovat")->click();
    // Closing only queues the deletion of the window. No event loop runs in the test, so the
    // queued deletion is delivered by hand, and only then does the QPointer turn null.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_FALSE(w);
    EXPECT_EQ(appState().g_sqlfilteractive, "SQL filtr");
    EXPECT_TRUE(appState().g_selactivate);
    // A fresh instance reads what Aktivovat wrote; the typed sroub was stored as SROUB.
    SqlFiltrLogic stored(set);
    stored.open("katalog");
    EXPECT_TRUE(stored.choices.klic0);
    EXPECT_EQ(stored.choices.klic, "SROUB");

    // Both globals are cleared so that the checks at the end can tell whether Zpet touched them.
    appState().g_selactivate = false;
    appState().g_sqlfilteractive.clear();
    QPointer<Sqlfiltr> again = open("katalog");
    EXPECT_TRUE(child<QCheckBox>(again, "ChbKlic0")->isChecked());
    EXPECT_EQ(child<QLineEdit>(again, "TxtKlic")->text(), "SROUB");
    // This change must be lost: Zpet closes the dialog without storing, so the box is still ticked
    // when the choices are read back below.
    child<QCheckBox>(again, "ChbKlic0")->setChecked(false);
    child<QPushButton>(again, "CmdZpet")->click();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_FALSE(again);
    SqlFiltrLogic unchanged(set);
    unchanged.open("katalog");
    EXPECT_TRUE(unchanged.choices.klic0);
    EXPECT_FALSE(appState().g_selactivate);
    EXPECT_TRUE(appState().g_sqlfilteractive.isEmpty());
}

}  // namespace
}  // namespace zelvar::knih
