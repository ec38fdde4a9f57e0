// The list window offscreen over the sample list: the table itself or its result set, the
// list/edit protocol with the sample edit window (add, edit, copy, delete), the incremental
// search, the buttons by access level, a row another workstation deleted, the keys of the
// grid and the window, resizing, dropped files, the base Filtr and sorting by a column.
#include "knih/forms/fgrid.h"

#include <gtest/gtest.h>

#include <QDragEnterEvent>
#include <QDropEvent>
#include <QLabel>
#include <QMimeData>
#include <QUrl>

#include "../ui/printers.h"
#include "knih/ui/windowhooks.h"
#include "samplelist.h"

namespace zelvar::testing {
namespace {

class FGridTest : public ListFixture {
protected:
    // Puts the list on the row with IČ `ico`.
    static void goTo(SampleList& w, const QString& ico) {
        Cursor* c = w.listSource();
        ASSERT_TRUE(c);
        ASSERT_TRUE(c->locate([&](const Cursor& r) { return r.text("ico") == ico; }))
            << ico.toStdString();
        w.Grid1->syncToCursor();
        w.refreshButtons();
    }
    // IČ of the table rows as stored, in IČ order.
    static QStringList stored() {
        DataSet set;
        return set.work()
            .scalar(QStringLiteral("SELECT group_concat(ico) FROM (SELECT ico FROM testadresy "
                                   "ORDER BY ico)"))
            .value()
            .toString()
            .split(u',', Qt::SkipEmptyParts);
    }
    // Deletes the row from another workstation (a connection of its own).
    static void deleteElsewhere(const QString& ico) {
        DataSet other;
        Cursor& c = *other.use(kSampleTable).value();
        ASSERT_TRUE(c.locate([&](const Cursor& r) { return r.text("ico") == ico; }));
        ASSERT_FALSE(c.remove());
        ASSERT_TRUE(c.commit().ok());
    }
};

// --- The table itself or the result set ------------------------------------------------------

struct Limit {
    const char* name;
    std::function<void(SampleList&)> set;
    QStringList keys;  // the rows of the limited list
};

TEST_F(FGridTest, ShowsTheTableUntilLimitedAndTheTableOnTheSameRecordWhenCleared) {
    fivePartners();
    const std::vector<Limit> limits{
        {"filtr",
         [](SampleList& w) { w.selfilter = Condition::equals("mesto", "Brno"); },
         {"10", "30"}},
        {"relace",
         [](SampleList& w) { w.selrelation = Condition::range("ico", QStringLiteral("30"), {}); },
         {"30", "40", "50"}},
        {"sloupce",
         [](SampleList& w) {
             w.selfields = {{"upper(testadresy.nazev)", "velky"}};
         },
         {"10", "20", "30", "40", "50"}},
    };
    for (const Limit& limit : limits) {
        SCOPED_TRACE(limit.name);
        SampleList* w = open();
        ASSERT_TRUE(w);
        EXPECT_EQ(w->gridRecordSource(), kSampleTable);
        EXPECT_FALSE(w->showsResultSet());
        goTo(*w, "30");

        limit.set(*w);
        w->selgrid();
        EXPECT_EQ(w->gridRecordSource(), "c_testadresy");
        EXPECT_EQ(keys(*w), limit.keys);
        EXPECT_EQ(current(*w), "30");  // the row it stood on
        // Column sources follow the result set.
        EXPECT_EQ(w->Grid1->column(0).controlSource, "c_testadresy.ico");

        // Another row of the result set, then every limit cleared.
        w->listSource()->last();
        const QString last = current(*w);
        w->selfilter = Condition();
        w->selrelation = Condition();
        w->selfields.clear();
        w->selgrid();
        EXPECT_EQ(w->gridRecordSource(), kSampleTable);
        EXPECT_EQ(w->Grid1->column(0).controlSource, "testadresy.ico");
        EXPECT_EQ(current(*w), last);
        delete w;
    }
}

TEST_F(FGridTest, WithoutAnIndexOrderTheListIsAResultSet) {
    fivePartners();
    SampleList* w = open();
    ASSERT_TRUE(w);
    ASSERT_FALSE(w->table()->setOrder(QString()));
    w->selgrid();
    EXPECT_EQ(w->gridRecordSource(), "c_testadresy");
    EXPECT_EQ(keys(*w).size(), 5);
    delete w;
}

TEST_F(FGridTest, AFilterLeavingTheRowOutLeavesNoCurrentRowAndTheRecordButtonsDisabled) {
    fivePartners();
    SampleList* w = open();
    ASSERT_TRUE(w);
    goTo(*w, "20");
    w->setSelfilter(Condition::equals("mesto", "Brno"));
    EXPECT_EQ(caption(w->Filtr), "Filtr +");
    EXPECT_FALSE(w->hasCurrentRow());
    for (QPushButton* b : {w->Opravit, w->Vymazat, w->Kopirovat, w->Tisk})
        EXPECT_FALSE(b->isEnabled()) << b->objectName().toStdString();
    EXPECT_TRUE(w->Pridat->isEnabled());
    goTo(*w, "30");
    EXPECT_TRUE(w->Opravit->isEnabled());
    w->setSelfilter(Condition());
    EXPECT_EQ(caption(w->Filtr), "Filtr");
    EXPECT_EQ(current(*w), "30");
    delete w;
}

// --- The list/edit protocol ----------------------------------------------------------------

class ProtocolTest : public FGridTest, public ::testing::WithParamInterface<bool> {};

TEST_P(ProtocolTest, AddEditCopyAndDeleteThroughTheEditWindow) {
    const bool resultSet = GetParam();
    fivePartners();
    if (resultSet) created = [](SampleList& w) { w.selfilter = Condition::notEmpty("ico"); };
    SampleList* w = shown();
    ASSERT_TRUE(w);
    EXPECT_EQ(w->showsResultSet(), resultSet);

    // Přidat: the edit window appends in the list's set; the list stands on the new record.
    SampleListEdit::script() = [](SampleListEdit& e) {
        e.fill("35", "Jelen");
        e.Ulozit->click();
    };
    w->Pridat->click();
    EXPECT_EQ(SampleListEdit::actions(), QStringList{"pridat"});
    EXPECT_EQ(current(*w), "35");
    // The table in its index order; the result set in record number order.
    const QStringList added = resultSet ? QStringList{"10", "20", "30", "40", "50", "35"}
                                        : QStringList{"10", "20", "30", "35", "40", "50"};
    EXPECT_EQ(keys(*w), added);
    EXPECT_FALSE(appState().g_feditulozit);  // cleared by the rebuild

    // Opravit: the edit window works on the list's row.
    goTo(*w, "20");
    SampleListEdit::script() = [](SampleListEdit& e) {
        e.TxtNazev->setText("Horák");
        e.Ulozit->click();
    };
    w->Opravit->click();
    EXPECT_EQ(SampleListEdit::actions().last(), "");
    EXPECT_EQ(current(*w), "20");
    EXPECT_EQ(w->listSource()->text("nazev"), "Horák");

    // Kopírovat: a copy of the current row under a new key.
    SampleListEdit::script() = [](SampleListEdit& e) {
        EXPECT_EQ(e.TxtNazev->text(), "Horák");
        EXPECT_EQ(e.TxtIco->text(), "");
        e.TxtIco->setText("25");
        e.Ulozit->click();
    };
    w->Kopirovat->click();
    EXPECT_EQ(SampleListEdit::actions().last(), "kopirovat");
    EXPECT_EQ(current(*w), "25");
    EXPECT_EQ(w->listSource()->text("nazev"), "Horák");

    // Zpět in the edit window changes nothing; the list stays on its row.
    SampleListEdit::script() = [](SampleListEdit& e) {
        e.fill("99", "Nikdo");
        e.Zpet->click();
    };
    w->Pridat->click();
    EXPECT_EQ(stored(), (QStringList{"10", "20", "25", "30", "35", "40", "50"}));
    EXPECT_EQ(current(*w), "25");

    // Vymazat: asks, deletes, the list stands on the row that followed.
    goTo(*w, "35");
    const QStringList before = keys(*w);
    const QString following = before.at(before.indexOf("35") + 1);
    fakes.messages->answers = {Answer::Yes};
    w->Vymazat->click();
    EXPECT_EQ(fakes.messages->texts(), QStringList{kTextVymazatDotaz});
    EXPECT_EQ(fakes.messages->boxes.back().request.title, kTitleQuestion);
    EXPECT_EQ(current(*w), following);
    EXPECT_EQ(stored(), (QStringList{"10", "20", "25", "30", "40", "50"}));
    EXPECT_FALSE(appState().g_selactivate);

    // Answered No: nothing is deleted.
    fakes.messages->answers = {Answer::No};
    w->Vymazat->click();
    EXPECT_EQ(current(*w), following);
    EXPECT_EQ(stored().size(), 6);
    delete w;
}

INSTANTIATE_TEST_SUITE_P(TableAndResultSet, ProtocolTest, ::testing::Bool(), [](const auto& info) {
    return std::string(info.param ? "ResultSet" : "Table");
});

// --- A row another workstation deleted ---------------------------------------------------------

class DeletedElsewhereTest : public FGridTest, public ::testing::WithParamInterface<bool> {};

TEST_P(DeletedElsewhereTest, OpravitAndVymazatTellAndDoNothingElse) {
    fivePartners();
    if (GetParam()) created = [](SampleList& w) { w.selfilter = Condition::notEmpty("ico"); };
    SampleList* w = open();
    ASSERT_TRUE(w);
    goTo(*w, "30");
    deleteElsewhere("30");

    for (QPushButton* b : {w->Opravit, w->Vymazat, w->Kopirovat}) {
        SCOPED_TRACE(b->objectName().toStdString());
        fakes.messages->boxes.clear();
        fakes.messages->answers = {Answer::Yes};
        b->click();
        ASSERT_EQ(fakes.messages->texts(), QStringList{kTextNedohledal});
        EXPECT_EQ(fakes.messages->boxes.front().request.title, "Upozornění");
        EXPECT_TRUE(SampleListEdit::actions().isEmpty());
        EXPECT_EQ(stored(), (QStringList{"10", "20", "40", "50"}));
    }
    // selgotable itself says so.
    EXPECT_EQ(w->selgotable().status, SelGoStatus::NotFound);
    delete w;
}

INSTANTIATE_TEST_SUITE_P(TableAndResultSet, DeletedElsewhereTest, ::testing::Bool(),
                         [](const auto& info) {
                             return std::string(info.param ? "ResultSet" : "Table");
                         });

TEST_F(FGridTest, SelgotableKeepsTheKeyOfATableRowAndDoesNothingWithoutARow) {
    fivePartners();
    SampleList* w = open();
    ASSERT_TRUE(w);
    goTo(*w, "40");
    EXPECT_TRUE(w->selgotable().ok());
    EXPECT_EQ(w->selkeyvalue, QList<Value>{QStringLiteral("40")});
    w->setSelfilter(Condition::equals("mesto", "Nikde"));
    EXPECT_EQ(w->selgotable().status, SelGoStatus::NoRow);
    EXPECT_TRUE(fakes.messages->boxes.empty());
    delete w;
}

// --- Incremental search --------------------------------------------------------------------

TEST_F(FGridTest, IncrementalSearchRebuildsOnceASecondAfterTheFirstChange) {
    fivePartners();
    SampleList* w = shown();
    ASSERT_TRUE(w);
    QLineEdit* edit = w->CobHledej->lineEdit();
    EXPECT_EQ(edit->text(), "Hledat IČ");
    EXPECT_EQ(edit->palette().color(QPalette::Text), QColor(Qt::gray));
    EXPECT_EQ(w->p_akce(), SearchState::InitSeda);
    EXPECT_EQ(w->TimHledej->interval(), 1000);

    // The name choice; a letter typed in the grid goes into the combo in upper case.
    Q_EMIT w->CobHledej->activated(1);
    EXPECT_EQ(edit->text(), "Hledat název");
    EXPECT_EQ(w->searchChoice(), 2);
    w->Grid1->setFocus();
    const int before = w->builds;
    QTest::keyClick(w->Grid1, Qt::Key_H, Qt::NoModifier);
    EXPECT_TRUE(edit->hasFocus());
    EXPECT_EQ(edit->text(), "H");
    EXPECT_EQ(edit->palette().color(QPalette::Text), QColor(Qt::black));
    EXPECT_EQ(w->p_akce(), SearchState::GetCerna);
    EXPECT_TRUE(w->TimHledej->isActive());
    EXPECT_EQ(w->builds, before);

    // More typing within the second does not restart the count.
    QTest::qWait(400);
    QTest::keyClick(edit, Qt::Key_O);
    EXPECT_EQ(edit->text(), "Ho");  // only the key typed in the grid is upper-cased
    EXPECT_LE(w->TimHledej->remainingTime(), 700);
    ASSERT_TRUE(QTest::qWaitFor([&] { return w->builds > before; }, 2000));
    EXPECT_EQ(w->builds, before + 1);
    EXPECT_FALSE(w->TimHledej->isActive());
    EXPECT_EQ(w->gridRecordSource(), "c_testadresy");
    EXPECT_EQ(keys(*w), QStringList{"20"});  // Hora

    // Emptying the text: the caption in grey and every row again.
    QTest::keyClick(edit, Qt::Key_Backspace);
    QTest::keyClick(edit, Qt::Key_Backspace);
    EXPECT_EQ(edit->text(), "Hledat název");
    EXPECT_EQ(edit->palette().color(QPalette::Text), QColor(Qt::gray));
    EXPECT_EQ(w->p_akce(), SearchState::InitSeda);
    ASSERT_TRUE(QTest::qWaitFor([&] { return w->builds > before + 1; }, 2000));
    EXPECT_EQ(w->gridRecordSource(), kSampleTable);
    EXPECT_EQ(keys(*w).size(), 5);
    delete w;
}

TEST_F(FGridTest, IncrementalSearchStates) {
    fivePartners();
    SampleList* w = shown();
    ASSERT_TRUE(w);
    QLineEdit* edit = w->CobHledej->lineEdit();
    w->Grid1->setFocus();
    QTest::keyClick(w->Grid1, Qt::Key_2);
    EXPECT_EQ(edit->text(), "2");
    // Losing the focus keeps the text; a choice taken then keeps it too.
    w->Grid1->setFocus();
    EXPECT_EQ(w->p_akce(), SearchState::LostCerna);
    Q_EMIT w->CobHledej->activated(1);
    EXPECT_EQ(w->p_akce(), SearchState::GetCerna);
    EXPECT_EQ(edit->text(), "2");
    EXPECT_EQ(w->searchChoice(), 1);
    // While typing, a choice taken goes back to the idle state with the new choice.
    Q_EMIT w->CobHledej->activated(1);
    EXPECT_EQ(w->p_akce(), SearchState::InitSeda);
    EXPECT_EQ(w->searchChoice(), 2);
    EXPECT_EQ(edit->text(), "Hledat název");
    EXPECT_TRUE(w->selfilter.isNone());
    // Typing again after the focus came back applies the text.
    edit->setFocus();
    QTest::keyClick(edit, Qt::Key_N);
    w->Grid1->setFocus();
    QTest::keyClick(edit, Qt::Key_O);
    EXPECT_EQ(w->p_akce(), SearchState::ChangeLostCerna);
    EXPECT_EQ(w->selfilter, Condition::contains("nazev", "no"));
    w->TimHledej->stop();
    delete w;
}

// --- Access levels ---------------------------------------------------------------------------

// A user whose right to the partner module (p108) has `code`; every other right is full.
QString addUser(int code) {
    DataSet set;
    Cursor& p = *set.use(QStringLiteral("pristupy")).value();
    QList<std::pair<QString, Value>> fields{{QStringLiteral("j"), QStringLiteral("Novák")}};
    QStringList rights;
    for (int i = 0; i <= 4; ++i) rights << QStringLiteral("p%1").arg(i);
    for (int i = 100; i <= 118; ++i) rights << QStringLiteral("p%1").arg(i);
    rights << QStringLiteral("p113p");
    for (const QString& r : rights)
        fields.append({r, rightCharacter(r == QLatin1String("p108") ? code : rightcode::kPlny)});
    EXPECT_FALSE(p.appendRow(fields));
    const QString guid = p.guid();
    EXPECT_TRUE(p.commit().ok());
    appState().zelvar.exists = true;
    appState().zelvar.p_heslo = guid;
    appState().zelvar.p_uzivatel = QStringLiteral("Novák");
    return guid;
}

struct AccessCase {
    const char* level;
    int code;
    const char* opravit;  // its caption
    // Enabled states of Přidat, Opravit, Kopírovat, Vymazat, Tisk, Ostatní.
    std::array<bool, 6> enabled;
};

class AccessTest : public FGridTest, public ::testing::WithParamInterface<AccessCase> {};

TEST_P(AccessTest, ButtonsFollowTheAccessLevel) {
    const AccessCase& c = GetParam();
    fivePartners();
    addUser(c.code);
    SampleList* w = open();
    ASSERT_TRUE(w);
    EXPECT_EQ(w->p_useraccess, c.level);
    w->activate();
    EXPECT_EQ(caption(w->Opravit), c.opravit);
    const std::array<QPushButton*, 6> buttons{w->Pridat,  w->Opravit, w->Kopirovat,
                                              w->Vymazat, w->Tisk,    w->Ostatni};
    for (size_t i = 0; i < buttons.size(); ++i)
        EXPECT_EQ(buttons[i]->isEnabled(), c.enabled[i]) << buttons[i]->objectName().toStdString();
    delete w;
}

INSTANTIATE_TEST_SUITE_P(
    Levels, AccessTest,
    ::testing::Values(
        AccessCase{"plny", rightcode::kPlny, "Opravit", {true, true, true, true, true, true}},
        AccessCase{"bezmodifikace",
                   rightcode::kBezmodifikace,
                   "Zobrazit",
                   {false, true, false, false, true, false}},
        AccessCase{
            "bezopravy", rightcode::kBezopravy, "Opravit", {true, false, true, false, true, false}},
        AccessCase{
            "beztisku", rightcode::kBeztisku, "Opravit", {true, true, true, true, false, true}}),
    [](const auto& info) { return std::string(info.param.level); });

TEST_F(FGridTest, WithoutAccessTheListDoesNotOpen) {
    fivePartners();
    addUser(rightcode::kZadny);
    EXPECT_EQ(open(), nullptr);
    EXPECT_EQ(fakes.messages->texts(), QStringList{kTextNoAccess});
    // Through the registry too.
    EXPECT_FALSE(WindowFactory::instance().open(kSampleList).opened);
}

// --- Keys ----------------------------------------------------------------------------------

TEST_F(FGridTest, KeysOfTheGrid) {
    fivePartners();
    incremental = false;
    SampleList* w = shown();
    ASSERT_TRUE(w);
    auto press = [&](int key, Qt::KeyboardModifiers mods = Qt::NoModifier) {
        w->Grid1->setFocus();
        QTest::keyClick(w->Grid1, Qt::Key(key), mods);
    };

    press(Qt::Key_End, Qt::ControlModifier);
    EXPECT_EQ(current(*w), "50");
    press(Qt::Key_PageUp, Qt::ControlModifier);
    EXPECT_EQ(current(*w), "10");
    press(Qt::Key_PageDown, Qt::ControlModifier);
    EXPECT_EQ(current(*w), "50");
    press(Qt::Key_Home, Qt::ControlModifier);
    EXPECT_EQ(current(*w), "10");

    // Enter: Opravit (Vybrat is hidden in a plain list).
    SampleListEdit::script() = [](SampleListEdit& e) { e.Zpet->click(); };
    press(Qt::Key_Return);
    EXPECT_EQ(SampleListEdit::actions(), QStringList{""});
    // Space: Přidat, the search combo being hidden.
    SampleListEdit::script() = [](SampleListEdit& e) { e.Zpet->click(); };
    press(Qt::Key_Space);
    EXPECT_EQ(SampleListEdit::actions(), (QStringList{"", "pridat"}));
    // F3: Vymazat asks.
    fakes.messages->answers = {Answer::No};
    press(Qt::Key_F3);
    EXPECT_EQ(fakes.messages->texts(), QStringList{kTextVymazatDotaz});
    // Enter on the note column shows the memo.
    w->Grid1->setCurrentIndex(w->Grid1->model()->index(0, 3));
    press(Qt::Key_Return);
    ASSERT_EQ(RecordingWindow::calls().size(), 1u);
    EXPECT_EQ(RecordingWindow::calls()[0].name, "ssmemo");
    EXPECT_EQ(argumentsText(RecordingWindow::calls()[0].args),
              argumentsText({WindowArg("testadresy.poznamka"), WindowArg("Poznámka k adrese")}));
    // Esc: Zpět closes the window.
    QPointer<SampleList> alive(w);
    press(Qt::Key_Escape);
    QApplication::processEvents();
    EXPECT_FALSE(alive && alive->isVisible());
}

TEST_F(FGridTest, AltQOpensTheSqlFilterAndAltHTheSearchChoices) {
    fivePartners();
    incremental = false;
    SampleList* w = shown();
    ASSERT_TRUE(w);
    w->p_sqlfiltrmem = QStringLiteral("adresy");
    w->p_sqlfiltrrelaceklic = QStringLiteral("K1");
    QTest::keyClick(w->Grid1, Qt::Key_Q, Qt::AltModifier);
    w->p_sqlfiltergrid = true;
    QTest::keyClick(w->Zpet, Qt::Key_Q, Qt::AltModifier);
    ASSERT_EQ(RecordingWindow::calls().size(), 2u);
    EXPECT_EQ(RecordingWindow::calls()[0].name, "sqlfiltr");
    EXPECT_EQ(argumentsText(RecordingWindow::calls()[0].args),
              argumentsText({WindowArg("adresy"), WindowArg(QString()), WindowArg("K1")}));
    EXPECT_EQ(RecordingWindow::calls()[1].name, "SQLFilterGrid");
    EXPECT_EQ(RecordingWindow::calls()[1].args.at(0).object, w);

    QTest::keyClick(w->Grid1, Qt::Key_H, Qt::AltModifier);
    EXPECT_TRUE(w->Cobox1->view()->isVisible());
    w->Cobox1->hidePopup();
    delete w;
}

// --- Window ------------------------------------------------------------------------------------

TEST_F(FGridTest, ResizeMovesTheRightControlsAndGrowsTheGrid) {
    fivePartners();
    incremental = false;
    SampleList* w = shown();
    ASSERT_TRUE(w);
    const QRect zpet = w->Zpet->geometry();
    const QRect grid = w->Grid1->geometry();
    const QRect txt = w->Txtbox1->geometry();
    const int width = w->width();
    w->resize(w->width() + 100, w->height() + 50);
    QApplication::processEvents();
    EXPECT_EQ(w->Zpet->geometry(), zpet.translated(100, 0));
    EXPECT_EQ(w->Grid1->geometry(), grid.adjusted(0, 0, 100, 50));
    EXPECT_EQ(w->Txtbox1->geometry(), txt);
    // The buttons right of the search choice keep their room (Cobox2 is hidden).
    EXPECT_EQ(w->minimumWidth(), w->Cobox1->geometry().right() + 1 + (width - zpet.x()) + 10);
    EXPECT_EQ(w->minimumHeight(), w->Grid1->y() + 68);
    delete w;
}

TEST_F(FGridTest, DroppedFileOpensTheImport) {
    fivePartners();
    SampleList* w = shown();
    ASSERT_TRUE(w);
    QMimeData data;
    data.setUrls({QUrl::fromLocalFile(QStringLiteral("/tmp/faktura.isdoc"))});
    QWidget* target = w->Grid1->viewport();
    QDragEnterEvent enter(QPoint(10, 10), Qt::CopyAction | Qt::LinkAction, &data, Qt::LeftButton,
                          Qt::NoModifier);
    QApplication::sendEvent(target, &enter);
    EXPECT_TRUE(enter.isAccepted());
    EXPECT_EQ(enter.dropAction(), Qt::LinkAction);
    QDropEvent drop(QPointF(10, 10), Qt::CopyAction | Qt::LinkAction, &data, Qt::LeftButton,
                    Qt::NoModifier);
    QApplication::sendEvent(target, &drop);
    ASSERT_EQ(RecordingWindow::calls().size(), 1u);
    EXPECT_EQ(RecordingWindow::calls()[0].name, "ImportSystemy");
    EXPECT_EQ(RecordingWindow::calls()[0].args.at(0).object, w);
    EXPECT_EQ(RecordingWindow::calls()[0].args.at(1).text(), "/tmp/faktura.isdoc");
    delete w;
}

TEST_F(FGridTest, BaseFiltrAndHelp) {
    fivePartners();
    SampleList* w = open();
    ASSERT_TRUE(w);
    w->c_rec = 7;
    w->Filtr->click();
    EXPECT_EQ(caption(w->Filtr), "Filtr +");
    EXPECT_EQ(w->c_rec, 0);
    w->gridfiltr.clear();
    w->Filtr->click();
    EXPECT_EQ(caption(w->Filtr), "Filtr");
    EXPECT_EQ(w->gridfiltr, ".T. = .T.");

    QStringList topics;
    setHelpHook([&](const QString& t) { topics << t; });
    w->Napoveda->click();
    w->ftitle.clear();
    w->Napoveda->click();
    w->setWindowTitle(QString());
    w->Napoveda->click();
    setHelpHook({});
    EXPECT_EQ(topics, (QStringList{"Testovací adresy", "Testovací adresy", "Aplikace ZELVAR"}));
    delete w;
}

TEST_F(FGridTest, SortingByAnExpressionColumnAddsTheOrderColumn) {
    fivePartners();
    SampleList* w = open();
    ASSERT_TRUE(w);
    GridColumn c;
    c.name = QStringLiteral("ColumnPoradi");
    c.controlSource = QStringLiteral("(0 - testadresy.ico)");
    c.expression = [](const GridRow& r) -> Value { return r.text("ico"); };
    const int column = w->Grid1->addColumn(c);
    w->Grid1->sortcolumn(column);
    ASSERT_EQ(w->selfields.size(), 1u);
    EXPECT_EQ(w->selfields[0].name, kOrderColumn);
    EXPECT_EQ(w->selorder(), kOrderColumn);
    EXPECT_EQ(w->gridRecordSource(), "c_testadresy");
    EXPECT_EQ(keys(*w), (QStringList{"50", "40", "30", "20", "10"}));

    // A field column with its index: the table itself again, in Czech order.
    w->Grid1->sortcolumn(1, QStringLiteral("nazev"));
    EXPECT_TRUE(w->selfields.empty());
    EXPECT_EQ(w->gridRecordSource(), kSampleTable);
    EXPECT_EQ(keys(*w), (QStringList{"10", "40", "20", "30", "50"}));
    delete w;
}

}  // namespace
}  // namespace zelvar::testing
