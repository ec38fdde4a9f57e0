// The small code-list window offscreen through the window registry: the caption and controls
// without a table, the invoicing groups renumbered on activation and found by their number,
// the picked row as an object, the kind of activity in use that cannot be deleted, and the edit
// window adding, copying and going on with Další.
#include "knih/seznam/seznam.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QTimer>

#include "fakes.h"
#include "knih/access/accesstables.h"
#include "knih/data/schemaupdate.h"

namespace zelvar::testing {
namespace {

using namespace zelvar::knih::seznam;

// Runs `act` on the open window `name` once it is shown (inside its modal session).
template <class W>
void whenOpen(const QString& name, std::function<void(W&)> act) {
    // The function holds a shared pointer to itself, so it can put itself on the timer again after
    // whenOpen has returned. Clearing it once act has run breaks that cycle and lets it be freed.
    auto attempt = std::make_shared<std::function<void()>>();
    *attempt = [name, act, attempt] {
        auto* w = dynamic_cast<W*>(FBase::findOpen(name));
        // Not open yet, of another type, or open but still hidden: try again in 10 ms. The timer
        // runs inside the event loop of the modal window too.
        if (!w || !w->isVisible()) {
            QTimer::singleShot(10, *attempt);
            return;
        }
        act(*w);
        *attempt = nullptr;
    };
    // The first attempt waits for the event loop, so whenOpen returns at once. Call it before the
    // click or open() that blocks in the modal window, since nothing after that call runs until
    // the window closes.
    QTimer::singleShot(0, *attempt);
}

class SeznamTest : public ::testing::Test {
protected:
    // The tables are declared before the system and company files are created. createSystem and
    // createCompany give a false value on success, hence ASSERT_FALSE.
    void SetUp() override {
        declareAccessTables(appSchema());
        declareSeznamTables(appSchema());
        appState().gs_firma = QStringLiteral("4");
        appState().declared = true;
        appState().g_selactivate = false;
        appState().g_feditulozit = false;
        ASSERT_FALSE(createSystem());
        ASSERT_FALSE(createCompany(QStringLiteral("4")));
        registerSeznamWindows(WindowFactory::instance());
    }
    void TearDown() override {
        // Catches windows that a failed ASSERT left behind by skipping the delete at the end of
        // its test.
        for (FBase* w : FBase::openWindows()) delete w;
    }

    // Saved rows of `table`, each a list of field/value pairs; their guids.
    static QStringList rows(const QString& table,
                            const QList<QList<std::pair<QString, Value>>>& values) {
        // The set lives only in this call and commits before it returns, so a window opened later
        // reads saved rows. The guids are in the order of values, which lets a test refer to a row
        // by its position.
        DataSet set;
        Cursor& c = *set.use(table).value();
        QStringList guids;
        for (const auto& r : values) {
            // EXPECT, not ASSERT: a fatal assertion can't be used in a function that returns a
            // value.
            EXPECT_FALSE(c.appendRow(r));
            guids << c.guid();
        }
        EXPECT_TRUE(c.commit().ok());
        return guids;
    }
    static QList<std::pair<QString, Value>> group(const char* popis, int poradi) {
        return {{QStringLiteral("popis"), QString::fromUtf8(popis)},
                {QStringLiteral("poradi"), Decimal(poradi)}};
    }
    // A field of every row in stored order, as a fresh connection reads it.
    static QStringList stored(const QString& table, const QString& field) {
        DataSet set;
        Cursor& c = *set.use(table).value();
        QStringList out;
        for (bool on = c.first(); on; on = c.next()) {
            const Value v = c.value(field);
            out << (typeOf(v) == ValueType::Number ? numberOf(v).toString() : textOf(v));
        }
        return out;
    }
    // The list started with `args` (not shown); null when it refused.
    static Seznam* open(const WindowArgs& args) {
        // The caller owns the window that is returned and deletes it. It is started but not shown,
        // so a test that needs a visible window calls show() itself.
        auto* w = new Seznam;
        if (!w->start({kWindowSeznam, args, openMode(args)})) {
            delete w;
            return nullptr;
        }
        return w;
    }
    static QString shown(Seznam& w) {
        Cursor* c = w.listSource();
        return c && w.hasCurrentRow() ? shownValue(w.settings(), *c) : QString();
    }
    static void goToShown(Seznam& w, const QString& text) {
        Cursor* c = w.listSource();
        ASSERT_TRUE(
            c->locate([&](const Cursor& r) { return shownValue(w.settings(), r) == text; }));
        // locate moves the cursor without the grid, so the grid's selection and the buttons have
        // to be brought in line with the new row before a button is clicked.
        w.Grid1->syncToCursor();
        w.refreshButtons();
    }

    // Built before SetUp and destroyed after TearDown, so the fakes are still there while the
    // leftover windows are deleted.
    ScopedFakes fakes;
};

TEST_F(SeznamTest, WithoutATableItListsThePensionFunds) {
    rows(kTablePenzifondy, {{{QStringLiteral("nazev"), QStringLiteral("Fond A")}},
                            {{QStringLiteral("nazev"), QStringLiteral("Fond B")}}});
    Seznam* w = open({WindowArg("SELECT")});
    ASSERT_TRUE(w);
    EXPECT_EQ(w->windowTitle(), "Seznam penzijních fondů");
    EXPECT_EQ(w->Grid1->column(0).caption, "Název fondu");
    EXPECT_EQ(w->CobHledej->itemText(0), "Hledat název");
    // isHidden is asked instead of isVisible, because the window is not shown and isVisible would
    // be false for every control in it.
    for (QWidget* b :
         std::initializer_list<QWidget*>{w->Zpet, w->Vybrat, w->Pridat, w->Opravit, w->Vymazat,
                                         w->Kopirovat, w->Napoveda, w->CobHledej})
        EXPECT_FALSE(b->isHidden()) << b->objectName().toStdString();
    for (QWidget* b :
         std::initializer_list<QWidget*>{w->Lbl1, w->Txtbox1, w->Hledat, w->Cobox1, w->Filtr,
                                         w->Tisk, w->Parametry, w->Cobox2, w->Ostatni})
        EXPECT_TRUE(b->isHidden()) << b->objectName().toStdString();
    EXPECT_EQ(shown(*w), "Fond A");  // no default: the first row
    delete w;

    // A default found with trailing blanks ignored; one that matches nothing: no current row.
    w = open({WindowArg("SELECT"), WindowArg(""), WindowArg("Fond B  ")});
    ASSERT_TRUE(w);
    EXPECT_EQ(shown(*w), "Fond B");
    delete w;
    w = open({WindowArg("SELECT"), WindowArg("penzifondy"), WindowArg("Fond X")});
    ASSERT_TRUE(w);
    EXPECT_FALSE(w->hasCurrentRow());
    EXPECT_FALSE(w->Opravit->isEnabled());
    delete w;
}

TEST_F(SeznamTest, GroupsAreRenumberedOnActivationAndFoundByTheirNumber) {
    const QStringList guids = rows(kTableFaktskupiny, {group("Velkoobchod\nPraha", 1),
                                                       group("Maloobchod", 3), group("Export", 7)});
    Seznam* w = open({WindowArg("SELECT_OBJECT"), WindowArg("FaktSkupiny")});
    ASSERT_TRUE(w);
    EXPECT_EQ(w->windowTitle(), "Seznam fakturačních skupin");
    goToShown(*w, "Maloobchod");
    // Called directly, as this window is never shown. The numbers 1, 3, 7 become 1, 2, 3 in stored
    // order.
    w->activate();
    EXPECT_EQ(stored(kTableFaktskupiny, "poradi"), (QStringList{"1", "2", "3"}));
    EXPECT_EQ(shown(*w), "Maloobchod");  // back on the row it stood on
    delete w;

    // Opened later with the default 2 the second group is current; picked, it comes back with
    // all its fields, its guid and its record number.
    whenOpen<Seznam>(kWindowSeznam, [](Seznam& s) {
        EXPECT_EQ(shown(s), "Maloobchod");
        s.Vybrat->click();
    });
    // Maloobchod was stored with 3 and answers to 2 only since the renumbering above. open()
    // returns after the window has closed, so the action must be queued first.
    const WindowResult r = WindowFactory::instance().open(
        kWindowSeznam, {WindowArg("SELECT_OBJECT"), WindowArg("faktskupiny"), WindowArg(2)});
    ASSERT_TRUE(r.opened);
    // guids.at(1) belongs to the second saved row, so the object is proved to be that row and not
    // just one with the same name.
    EXPECT_EQ(textOf(r.object.value("guid").value<Value>()), guids.at(1));
    EXPECT_EQ(textOf(r.object.value("popis").value<Value>()), "Maloobchod");
    EXPECT_EQ(numberOf(r.object.value("poradi").value<Value>()), Decimal(2));
    EXPECT_TRUE(r.object.contains("recno"));
}

TEST_F(SeznamTest, ClosedWithZpetEveryModeGivesBackEmptyText) {
    rows(kTablePenzifondy, {{{QStringLiteral("nazev"), QStringLiteral("Fond A")}}});
    for (const char* mode : {"SELECT_OBJECT", "SELECT", "SEZNAM"}) {
        SCOPED_TRACE(mode);
        whenOpen<Seznam>(kWindowSeznam, [](Seznam& s) { s.Zpet->click(); });
        const WindowResult r = WindowFactory::instance().open(
            kWindowSeznam, {WindowArg(mode), WindowArg("penzifondy"), WindowArg("Fond A")});
        // Leaving without a choice is not a refusal: opened stays true, the object is empty and
        // the value is a text, not null.
        ASSERT_TRUE(r.opened);
        EXPECT_TRUE(r.object.isEmpty());
        EXPECT_EQ(typeOf(r.value), ValueType::Text);
        EXPECT_EQ(textOf(r.value), "");
    }
    // Picked in SELECT the shown name comes back.
    whenOpen<Seznam>(kWindowSeznam, [](Seznam& s) {
        // Return in the grid picks the current row, which without a default is the first one.
        s.Grid1->setFocus();
        QTest::keyClick(s.Grid1, Qt::Key_Return);
    });
    const WindowResult r = WindowFactory::instance().open(
        kWindowSeznam, {WindowArg("SELECT"), WindowArg("penzifondy")});
    EXPECT_EQ(textOf(r.value), "Fond A");
}

TEST_F(SeznamTest, AKindOfActivityInUseIsNotDeleted) {
    const QStringList kinds =
        rows(kTableAktivdruh, {{{QStringLiteral("popis"), QStringLiteral("Schůzka")}},
                               {{QStringLiteral("popis"), QStringLiteral("Telefonát")}}});
    // The link is by guid: this activity makes the first kind, Schůzka, one in use, and leaves
    // Telefonát unused.
    rows(kTableAktivity, {{{QStringLiteral("druh_guid"), kinds.at(0)}}});
    Seznam* w = open({WindowArg("SEZNAM"), WindowArg("aktivdruh")});
    ASSERT_TRUE(w);
    goToShown(*w, "Schůzka");
    w->Vymazat->click();
    // One box only: the warning comes in place of the delete question, not after it.
    ASSERT_EQ(fakes.messages->boxes.size(), 1u);
    EXPECT_EQ(fakes.messages->boxes.at(0).request.text, kTextPolozkaPouzita);
    EXPECT_EQ(fakes.messages->boxes.at(0).request.title, "Upozornění");
    EXPECT_EQ(stored(kTableAktivdruh, "popis").size(), 2);

    // An unused kind: asked, No keeps it, Yes deletes it.
    goToShown(*w, "Telefonát");
    fakes.messages->answers = {Answer::No, Answer::Yes};
    w->Vymazat->click();
    EXPECT_EQ(stored(kTableAktivdruh, "popis").size(), 2);
    w->Vymazat->click();
    // The list of texts runs on from the first click, so it has the warning and then one question
    // for each of the two later clicks.
    EXPECT_EQ(fakes.messages->texts(),
              (QStringList{kTextPolozkaPouzita, kTextVymazatPolozku, kTextVymazatPolozku}));
    EXPECT_EQ(stored(kTableAktivdruh, "popis"), QStringList{"Schůzka"});
    delete w;
}

TEST_F(SeznamTest, EditWindowAddsCopiesAndGoesOnWithDalsi) {
    rows(kTableAktivdruh, {{{QStringLiteral("popis"), QStringLiteral("Schůzka\nosobní")}}});
    Seznam* w = open({WindowArg("SEZNAM"), WindowArg("aktivdruh")});
    ASSERT_TRUE(w);
    w->show();

    // Opravit starts with the first line; the typed text is saved trimmed.
    whenOpen<Sezname>(kWindowSezname, [](Sezname& e) {
        EXPECT_EQ(e.windowTitle(), "Druh aktivity");
        EXPECT_EQ(e.lblPolozka->text(), "Popis");
        // The stored text is "Schůzka\nosobní"; the box holds one line, and the saved text
        // replaces both.
        EXPECT_EQ(e.txtPolozka->text(), "Schůzka");
        EXPECT_EQ(e.txtPolozka->maxLength(), 50);
        e.txtPolozka->setText("  Jednání ");
        e.Ulozit->click();
    });
    w->Opravit->click();
    EXPECT_EQ(stored(kTableAktivdruh, "popis"), QStringList{"Jednání"});

    // A copy of a kind starts empty and is stored as a task kind.
    whenOpen<Sezname>(kWindowSezname, [](Sezname& e) {
        // The kind copied from is Jednání, but its text is not taken over; compare
        // CopyOfACategoryTakesTheHighlightedRow, where it is.
        EXPECT_EQ(e.txtPolozka->text(), "");
        e.txtPolozka->setText("Telefonát");
        e.Ulozit->click();
    });
    w->Kopirovat->click();
    EXPECT_EQ(stored(kTableAktivdruh, "popis"), (QStringList{"Jednání", "Telefonát"}));
    EXPECT_EQ(stored(kTableAktivdruh, "typ"), (QStringList{"", "TASK"}));
    EXPECT_EQ(stored(kTableAktivdruh, "datumtyp"), (QStringList{"", "SPLNENI"}));

    // Další saves and leaves a new blank row; Zpět removes only that row.
    whenOpen<Sezname>(kWindowSezname, [](Sezname& e) {
        e.txtPolozka->setText("E-mail");
        e.Dalsi->click();
        EXPECT_TRUE(e.isVisible());
        // An empty box in a window still open shows that the entry is finished and the next row
        // begun.
        EXPECT_EQ(e.txtPolozka->text(), "");
        // Typed but never saved, so Zpet has to drop the text together with its row: Zahozeno is
        // missing from the stored list below.
        e.txtPolozka->setText("Zahozeno");
        e.Zpet->click();
    });
    w->Pridat->click();
    EXPECT_EQ(stored(kTableAktivdruh, "popis"), (QStringList{"Jednání", "Telefonát", "E-mail"}));
    delete w;
}

TEST_F(SeznamTest, ACategoryAddedFirstInNameOrderIsNumberedOne) {
    rows(kTableKatkategorie, {{{QStringLiteral("nazev"), QStringLiteral("Hračky")},
                               {QStringLiteral("poradi"), Decimal(1)}},
                              {{QStringLiteral("nazev"), QStringLiteral("Nábytek")},
                               {QStringLiteral("poradi"), Decimal(2)}}});
    Seznam* w = open({WindowArg("SEZNAM"), WindowArg("KatKategorie")});
    ASSERT_TRUE(w);
    w->show();
    whenOpen<Sezname>(kWindowSezname, [](Sezname& e) {
        EXPECT_EQ(e.windowTitle(), "Editace kategorie");
        e.txtPolozka->setText("Auta");
        e.Ulozit->click();
    });
    w->Pridat->click();
    // Stored order is the order of adding: Hračky goes from 1 to 2, Nábytek from 2 to 3, and Auta,
    // added last, gets 1.
    EXPECT_EQ(stored(kTableKatkategorie, "poradi"), (QStringList{"2", "3", "1"}));
    // The list is in `poradi` order, the new category first.
    Cursor* c = w->listSource();
    ASSERT_TRUE(c->first());
    EXPECT_EQ(shownValue(w->settings(), *c), "Auta");
    delete w;
}

TEST_F(SeznamTest, FinancialSubjectsOfTheRelationOnlyAndNewOnesTakeTheCompany) {
    const QString nazev = QStringLiteral("nazev");
    const QString subjekt = QStringLiteral("subjekt_guid");
    rows(kTableFasubjekty, {{{nazev, QStringLiteral("Banka A")}, {subjekt, QStringLiteral("S1")}},
                            {{nazev, QStringLiteral("Banka B")}, {subjekt, QStringLiteral("S2")}}});
    appState().g_firnazev = QStringLiteral("Novák a syn s.r.o.");
    // Gives the subject for a new row when the window has no relation: the first pass saves S1
    // from its argument, the second S9 from here.
    setSubjektGuidSource([] { return QStringLiteral("S9"); });
    for (const char* relation : {"S1", ""}) {
        SCOPED_TRACE(relation);
        Seznam* w = open({WindowArg("SELECT"), WindowArg("fasubjekty"), WindowArg(""),
                          WindowArg(""), WindowArg(relation)});
        ASSERT_TRUE(w);
        w->show();
        EXPECT_EQ(w->windowTitle(), "Seznam finančních subjektů");
        if (*relation) EXPECT_EQ(shown(*w), "Banka A");
        whenOpen<Sezname>(kWindowSezname, [](Sezname& e) {
            EXPECT_EQ(e.windowTitle(), "Editace položky");
            EXPECT_EQ(e.txtPolozka->text(), "Novák a syn s.r.o.");
            e.Ulozit->click();
        });
        w->Pridat->click();
        delete w;
    }
    // The source outlives the window, so it is taken out again before another test can see it.
    setSubjektGuidSource({});
    EXPECT_EQ(stored(kTableFasubjekty, subjekt), (QStringList{"S1", "S2", "S1", "S9"}));
    EXPECT_EQ(stored(kTableFasubjekty, nazev).last(), "Novák a syn s.r.o.");
}

TEST_F(SeznamTest, TypedSearchIsInCapitalsAndFiltersTheShownColumn) {
    rows(kTablePenzifondy, {{{QStringLiteral("nazev"), QStringLiteral("Allianz fond")}},
                            {{QStringLiteral("nazev"), QStringLiteral("Česká spořitelna")}},
                            {{QStringLiteral("nazev"), QStringLiteral("Fond Kooperativa")}}});
    Seznam* w = open({WindowArg("SEZNAM")});
    ASSERT_TRUE(w);
    w->show();
    // Key events depend on focus, so the window has to be exposed and active before the grid is
    // given it.
    ASSERT_TRUE(QTest::qWaitForWindowExposed(w));
    QApplication::setActiveWindow(w);
    w->Grid1->setFocus();
    QLineEdit* edit = w->CobHledej->lineEdit();
    // The F goes to the grid, which has to pass it to the search box; only then is "ond" typed
    // into the box itself.
    QTest::keyClick(w->Grid1, Qt::Key_F);
    QTest::keyClicks(edit, "ond");
    EXPECT_EQ(edit->text(), "FOND");
    // The filter may come some time after the last key, so the count is polled for up to 2.5
    // seconds. FOND is matched anywhere in the name and in any case, which leaves Allianz fond and
    // Fond Kooperativa.
    ASSERT_TRUE(QTest::qWaitFor([&] { return w->listSource()->count() == 2; }, 2500));
    QStringList names;
    Cursor* c = w->listSource();
    for (bool on = c->first(); on; on = c->next()) names << shownValue(w->settings(), *c);
    EXPECT_EQ(names, (QStringList{"Allianz fond", "Fond Kooperativa"}));
    delete w;
}

TEST_F(SeznamTest, CopyOfACategoryTakesTheHighlightedRow) {
    rows(kTableKatkategorie, {{{QStringLiteral("nazev"), QStringLiteral("Auta\nosobní")},
                               {QStringLiteral("poradi"), Decimal(1)}},
                              {{QStringLiteral("nazev"), QStringLiteral("Hračky")},
                               {QStringLiteral("poradi"), Decimal(2)}}});
    Seznam* w = open({WindowArg("SEZNAM"), WindowArg("katkategorie")});
    ASSERT_TRUE(w);
    w->show();
    ASSERT_TRUE(w->table()->first());  // the table stands on another row than the list
    w->listSource()->last();
    w->Grid1->syncToCursor();
    EXPECT_EQ(shown(*w), "Hračky");
    whenOpen<Sezname>(kWindowSezname, [](Sezname& e) {
        // Had the copy started from the table's own cursor, the box would show Auta.
        EXPECT_EQ(e.txtPolozka->text(), "Hračky");
        e.txtPolozka->setText("Hračky dětské");
        e.Ulozit->click();
    });
    w->Kopirovat->click();
    EXPECT_EQ(stored(kTableKatkategorie, "nazev"),
              (QStringList{"Auta\nosobní", "Hračky", "Hračky dětské"}));
    delete w;
}

}  // namespace
}  // namespace zelvar::testing
