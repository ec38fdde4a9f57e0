/*
 * Drives the base window class offscreen: its keys, its place in the list of open windows, and the
 * operations that windows inherit, such as help, law links, branch data and GUID repair.
 * ProbeWindow counts or answers the virtual calls, so a test can see what the base class asks for.
 * A window joins the shared list when it is shown, not when it is built. That list, the activation
 * order, the hooks and the application state belong to the process, so the fixture deletes
 * leftover windows and clears the hooks. Activation events are sent by hand where the order of
 * focus matters.
 */
#include "knih/ui/fbase.h"

#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QFile>
#include <QMenu>
#include <QScreen>
#include <QSignalSpy>
#include <QTest>
#include <QTimer>
#include <QToolBar>
#include <QToolButton>

#include "fakes.h"
#include "knih/core/guid.h"
#include "knih/data/dataset.h"
#include "knih/ui/fapp.h"
#include "knih/access/accesstables.h"
#include "knih/data/schemaupdate.h"
#include "knih/ui/formtool.h"
#include "knih/ui/windowhooks.h"
#include "printers.h"

namespace zelvar::knih {
namespace {

// A base window that records what the framework asks of it.
class ProbeWindow : public FBase {
public:
    using FBase::FBase;
    using FBase::gotFocus;
    // The counters start at zero for each window, so a test reads how often the base class called
    // back without setting anything up.
    int unselects = 0;
    int rebuilds = 0;
    bool list = false;
    QString source;
    std::unique_ptr<GuidRepairTable> table;
    std::optional<BranchContacts> branch;
    void filtrunselect() override { ++unselects; }
    void selgrid() override { ++rebuilds; }
    bool isListWindow() const override { return list; }
    QString gridRecordSource() const override { return source; }
    // The table is handed over and the member is left null, so a test has to set a new one before
    // each call of kontrolaguid.
    std::unique_ptr<GuidRepairTable> guidRepairTable(const QString&) override {
        return std::move(table);
    }
    // Only the exact text BRNO is known here, which forces the caller to trim and upper-case the
    // stored code before it asks.
    std::optional<BranchContacts> findPobocka(const QString& code) const override {
        return code == QLatin1String("BRNO") ? branch : std::nullopt;
    }
};

class FBaseTest : public ::testing::Test {
protected:
    // Windows register themselves only while this flag is set, so it is on for the whole fixture
    // and one test turns it off again.
    FBaseTest() { appState().declared = true; }
    ~FBaseTest() override {
        for (FBase* w : FBase::openWindows()) delete w;
        // The hooks hold lambdas that refer to local variables of the test just finished, so they
        // must not outlive it.
        setQuitHook({});
        setHelpHook({});
    }
    // The window is built but not shown, so it is not registered yet. A test that needs it in the
    // list shows it itself.
    ProbeWindow* window(const char* name) {
        auto* w = new ProbeWindow(QString::fromLatin1(name));
        w->resize(300, 200);
        return w;
    }
    testing::ScopedFakes fakes;
};

TEST_F(FBaseTest, PropertiesOfEveryWindow) {
    ProbeWindow* w = window("faktury");
    EXPECT_EQ(w->windowName(), QStringLiteral("faktury"));
    // The default title matters for help: F1 falls back to ftitle, so an untouched window would
    // open the topic Titul.
    EXPECT_EQ(w->ftitle, QStringLiteral("Titul"));
    EXPECT_EQ(w->ftable, QStringLiteral("none"));
    EXPECT_EQ(w->p_dphzakladni, Decimal(20));
    EXPECT_EQ(w->p_dphsnizena, Decimal(15));
    EXPECT_EQ(w->p_dphsnizena2, Decimal(0));
    EXPECT_EQ(w->p_dphzpuszaokr, 3);
    EXPECT_TRUE(w->p_sqlsuccessconnect);
    EXPECT_FALSE(w->p_sqlfiltergrid);
    EXPECT_EQ(w->windowTitle(), QString());
}

TEST_F(FBaseTest, EscClosesTheWindowAltF4StartsTheQuitProtocol) {
    int quits = 0;
    setQuitHook([&] { ++quits; });
    // The guarded pointer turns null when the window is destroyed, so the last check can look at
    // it after the deletion.
    QPointer<ProbeWindow> w = window("adresy");
    w->show();
    QSignalSpy closed(w.data(), &FBase::closed);
    // Alt+F4 goes to the quit hook and leaves the window open; only Esc closes this one window.
    QTest::keyClick(w.data(), Qt::Key_F4, Qt::AltModifier);
    EXPECT_EQ(quits, 1);
    EXPECT_TRUE(w->isVisible());
    QTest::keyClick(w.data(), Qt::Key_Escape);
    EXPECT_EQ(closed.count(), 1);
    // Closing only schedules the deletion. No event loop runs in the test, so the pending deletion
    // is carried out by hand.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(w.isNull());
}

// The topic is the first text that is not empty among p_helpindex, ftitle and the caption, with
// the application topic as the last resort. Each row of the table blanks one more of them.
TEST_F(FBaseTest, F1OpensTheTopicOfTheWindowThatLastGotTheFocus) {
    struct Case {
        const char* helpindex;
        const char* ftitle;
        const char* caption;
        const char* topic;
    } cases[] = {
        {"faktury_vydane", "Faktury", "Seznam faktur", "faktury_vydane"},
        {"", "Faktury", "Seznam faktur", "Faktury"},
        {"", "", "Seznam faktur", "Seznam faktur"},
        {"", "", "", "Aplikace ZELVAR"},
    };
    QStringList opened;
    setHelpHook([&](const QString& topic) { opened << topic; });
    for (const Case& c : cases) {
        ProbeWindow* w = window("faktury");
        w->p_helpindex = QString::fromLatin1(c.helpindex);
        w->ftitle = QString::fromLatin1(c.ftitle);
        w->setWindowTitle(QString::fromLatin1(c.caption));
        // The topic is bound when the window is activated, so the three texts are set before this
        // event. Offscreen, the event is sent directly so that the test does not depend on real
        // focus.
        QEvent activate(QEvent::WindowActivate);
        QApplication::sendEvent(w, &activate);
        QTest::keyClick(w, Qt::Key_F1);
        delete w;
        EXPECT_EQ(boundF1Topic(), QString::fromLatin1(c.topic));  // outlives the window
    }
    EXPECT_EQ(opened,
              (QStringList{"faktury_vydane", "Faktury", "Seznam faktur", "Aplikace ZELVAR"}));
}

// The menu belongs to captions that begin with "Filtr " including the blank. "Filtrování" shares
// the letters but not the blank, so it must not get one.
TEST_F(FBaseTest, RightButtonOnAFilterDialogOffersToClearItsChoices) {
    for (const char* caption : {"Filtr faktur", "Faktury", "Filtrování"}) {
        ProbeWindow* w = window("filtr");
        w->setWindowTitle(QString::fromUtf8(caption));
        w->show();
        QStringList items;
        // The timer is set before the click, because a popup menu may run its own event loop and
        // hold up the click until it is closed. The lambda then works from inside that loop.
        QTimer::singleShot(0, [&] {
            // For the two captions without a menu there is no popup, and the item list stays
            // empty.
            if (auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget())) {
                for (QAction* a : menu->actions()) items << a->text();
                menu->actions().first()->trigger();
                menu->close();
            }
        });
        QTest::mouseClick(w, Qt::RightButton, {}, QPoint(20, 20));
        // When no menu held up the click, the timer fires here, while the local variables it
        // refers to still exist.
        QCoreApplication::processEvents();
        const bool filter = QString::fromUtf8(caption).startsWith(QLatin1String("Filtr "));
        EXPECT_EQ(items, filter ? QStringList{"&Zrušit všechny označené volby"} : QStringList())
            << caption;
        EXPECT_EQ(w->unselects, filter ? 1 : 0) << caption;
        delete w;
    }
}

// Closing and deleting both take a window off the list at once. After the last one the list holds
// a single empty name and not zero entries, so g_screenformcount is the value to trust for
// emptiness.
TEST_F(FBaseTest, OpenWindowsListInOpeningOrder) {
    ProbeWindow* a = window("A");
    ProbeWindow* b = window("B");
    a->show();
    b->show();
    EXPECT_EQ(appState().g_screenforms, (QStringList{"A", "B"}));
    a->close();
    EXPECT_EQ(appState().g_screenforms, QStringList{"B"});
    EXPECT_EQ(appState().g_screenformcount, 1);
    delete b;
    EXPECT_EQ(appState().g_screenforms, QStringList{QString()});
    EXPECT_EQ(appState().g_screenformcount, 0);
}

TEST_F(FBaseTest, WithoutTheProcessGlobalsNothingIsListed) {
    // This undoes the flag set by the fixture and has to come before the window is built and
    // shown.
    appState().declared = false;
    ProbeWindow* w = window("faktury");
    w->show();
    EXPECT_EQ(appState().g_screenformcount, 0);
    EXPECT_FALSE(w->Finit.registered());
}

// The log grows by a line for each step, while p_errorinfo keeps only the latest one. The clock
// stands still during the test, so the expected lines can name 10:00:00.
TEST_F(FBaseTest, TraceLinesOfOpeningAndClosing) {
    appState().zelvar.p_errorlog = QStringLiteral("Start\r\n");
    ProbeWindow* w = window("faktury");
    w->show();
    EXPECT_EQ(appState().zelvar.p_errorinfo, QStringLiteral("FinitInit faktury"));
    delete w;
    EXPECT_EQ(appState().zelvar.p_errorlog,
              QStringLiteral("Start\r\n10:00:00 faktury.Init\r\n10:00:00 faktury.Destroy\r\n"));
    EXPECT_EQ(appState().zelvar.p_errorinfo, QStringLiteral("FinitDestroy faktury"));
}

TEST_F(FBaseTest, FormscontrolWithNoWindowsOrTheLastInFrontLetsTheActivationRun) {
    ProbeWindow* bare = window("bare");
    // The window exists but was never shown, so there is no registered window to compare with and
    // the activation may go on.
    EXPECT_TRUE(bare->formscontrol());  // nothing registered
    ProbeWindow* a = window("adresy");
    ProbeWindow* b = window("adresye");
    a->show();
    b->show();
    // The events go to a and then to b, so b ends up in front and is also the last one registered.
    // In that state formscontrol has nothing to reorder.
    QEvent activate(QEvent::WindowActivate);
    QApplication::sendEvent(a, &activate);
    QApplication::sendEvent(b, &activate);
    EXPECT_TRUE(b->formscontrol());  // the frontmost is the last registered
    EXPECT_EQ(FBase::activationOrder().last(), b);
}

// The return value tells the caller whether to go on: false means another window was brought
// forward and this activation should stop.
TEST_F(FBaseTest, FormscontrolPutsTheModalWindowBackOnTop) {
    appState().zelvar.p_errorlog = QStringLiteral("-");
    ProbeWindow* list = window("adresy");
    ProbeWindow* edit = window("adresye");
    list->show();
    // Modality is set before show, since Qt does not apply a change to a window that is already
    // visible.
    edit->setWindowModality(Qt::ApplicationModal);
    edit->show();
    QEvent activate(QEvent::WindowActivate);
    QApplication::sendEvent(edit, &activate);
    // Now the list is last in the activation order although the modal edit window is open, which
    // is the state formscontrol has to repair.
    QApplication::sendEvent(list, &activate);  // the list came in front of its edit window
    EXPECT_FALSE(list->formscontrol());
    EXPECT_EQ(FBase::activationOrder().last(), edit);
    EXPECT_TRUE(
        appState().zelvar.p_errorlog.endsWith(QStringLiteral("10:00:00 adresy.FormsControl\r\n")));
}

// The result only says whether the module text occurs in g_firmoduly: with ABC, C gives true and
// XY gives false. Even the refused call with true as its second argument puts up no box.
TEST_F(FBaseTest, MessageplusShowsNothing) {
    appState().g_firmoduly = QStringLiteral("ABC");
    ProbeWindow* w = window("faktury");
    EXPECT_FALSE(w->messageplus(QStringLiteral("XY"), true));
    EXPECT_TRUE(w->messageplus(QStringLiteral("C")));
    EXPECT_TRUE(fakes.messages->boxes.empty());
}

TEST_F(FBaseTest, PluginProgramsOfTheWindowRunAsProcesses) {
    ProbeWindow* w = window("SklDokla");
    QMenu menu;
    w->definicemenuexterniprocedury(&menu);
    EXPECT_TRUE(menu.actions().isEmpty());  // no folder

    // The programs are looked up in a folder named after the window. This file is made executable
    // like the one below, so it is passed over for its name alone.
    fakes.writeFile(QStringLiteral("Externi/SklDokla/Ostatni/prehled.sh"), "#!/bin/sh\n");
    QFile(fakes.path(QStringLiteral("Externi/SklDokla/Ostatni/prehled.sh")))
        .setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    w->definicemenuexterniprocedury(&menu);
    EXPECT_TRUE(menu.actions().isEmpty());  // no exm_ program: neither separator nor items

    const QString program = fakes.path(QStringLiteral("Externi/SklDokla/Ostatni/exm_prehled"));
    fakes.writeFile(QStringLiteral("Externi/SklDokla/Ostatni/exm_prehled"), "#!/bin/sh\n");
    QFile(program).setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner |
                                  QFileDevice::ExeOwner);
    // The earlier calls left the menu empty, so the two actions found now both come from this one.
    w->definicemenuexterniprocedury(&menu);
    const QList<QAction*> actions = menu.actions();
    ASSERT_EQ(actions.size(), 2);
    EXPECT_TRUE(actions[0]->isSeparator());
    // The separator takes number 100 and the programs count on from 101.
    EXPECT_EQ(actions[0]->data().toInt(), 100);
    // The label is the file name without exm_ and with a capital first letter, so exm_prehled
    // becomes Prehled.
    EXPECT_EQ(actions[1]->text(), QStringLiteral("Prehled"));
    EXPECT_EQ(actions[1]->data().toInt(), 101);
    actions[1]->trigger();
    // The fake shell only records the request, so the script itself is not started.
    ASSERT_EQ(fakes.shell->calls.size(), 1u);
    EXPECT_EQ(fakes.shell->calls[0].kind, QStringLiteral("run"));
    EXPECT_EQ(fakes.shell->calls[0].target, program);
    EXPECT_TRUE(fakes.shell->calls[0].arguments.isEmpty());
}

// A law is given as number/year and the address wants year-number, so 235/2004 becomes 2004-235.
// What follows the second slash goes into the text parameter, and a call without a law opens the
// start page.
TEST_F(FBaseTest, SbirkazakonuOpensTheLawInTheBrowser) {
    ProbeWindow* w = window("faktury");
    w->sbirkazakonu(QStringLiteral("235/2004/#cast1-hlava2-dil3"));
    w->sbirkazakonu();
    // The address in the settings replaces the default one, and its trailing slash must not be
    // doubled in the result. The same window picks up both versions of the file, so the setting is
    // read again for each call.
    fakes.writeFile(QStringLiteral("Data/zelvar.cfg"),
                    "SBIRKA_ZAKONU_URL=https://zakony.example/\r\n");
    w->sbirkazakonu(QStringLiteral("563/1991"));
    fakes.writeFile(QStringLiteral("Data/zelvar.cfg"),
                    "SBIRKA_ZAKONU_URL=http://zakony.example\r\n");
    w->sbirkazakonu(QStringLiteral("563/1991"));
    QStringList targets;
    for (const auto& c : fakes.shell->calls) {
        EXPECT_EQ(c.kind, QStringLiteral("open"));
        targets << c.target;
    }
    EXPECT_EQ(targets, (QStringList{
                           "https://www.zakonyprolidi.cz/cs/2004-235?text=#cast1-hlava2-dil3",
                           "https://www.zakonyprolidi.cz", "https://zakony.example/cs/1991-563",
                           "https://www.zakonyprolidi.cz/cs/1991-563",  // not a secure address
                       }));
}

TEST_F(FBaseTest, XmlOperationsOfTheWindow) {
    ProbeWindow* w = window("faktury");
    const XmlDocument doc = w->xmlload(QStringLiteral("<a><b><c>Želva</c></b></a>"));
    // A bare name finds the element at whatever depth it lies, here two levels below the root,
    // while a text with slashes is followed as a path.
    EXPECT_EQ(w->xmlvalue(doc, QStringLiteral("c")), QStringLiteral("Želva"));
    EXPECT_EQ(w->xmlvalue(doc, QStringLiteral("/a/b/c")), QStringLiteral("Želva"));
    // A missing document gives an empty text and needs no check by the caller.
    EXPECT_EQ(w->xmlvalue(nullptr, QStringLiteral("c")), QString());
}

TEST_F(FBaseTest, IdentifikacepobockaTakesTheWorkstationsBranch) {
    ProbeWindow* w = window("faktury");
    VariableSet vars;
    vars.set(QStringLiteral("p_adresa2u"), Value(QStringLiteral("Hlavní 1")));
    BranchContacts branch;
    branch.adresa2 = QStringLiteral("Pobočná 5");
    // The branch is available from the start, so only the missing workstation file can explain
    // that the first call changes nothing.
    w->branch = branch;
    w->identifikacepobocka(vars);  // no workstation file: nothing changes
    EXPECT_EQ(textOf(std::get<Value>(*vars.find(QStringLiteral("p_adresa2u")))),
              QStringLiteral("Hlavní 1"));

    VariableSet workstation;
    // The code is stored in lower case with a trailing blank, while the probe answers only to
    // BRNO.
    workstation.set(QStringLiteral("pm_pobocka"), Value(QStringLiteral("brno ")));
    workstation.write(w->memstanice(QStringLiteral("uzivatel")));
    w->identifikacepobocka(vars);
    EXPECT_EQ(textOf(std::get<Value>(*vars.find(QStringLiteral("p_adresa2u")))),
              QStringLiteral("Pobočná 5"));
}

// A GUID table over a plain vector, without a database. It keeps a pointer and not a copy, because
// the window takes the table away and the test still has to read the rows afterwards. The vector
// must therefore outlive the table.
class TwoRowTable : public GuidRepairTable {
public:
    explicit TwoRowTable(std::vector<QString>* rows) : rows_(rows) {}
    bool hasGuidField() const override { return true; }
    std::vector<QString> guids() const override { return *rows_; }
    // The change lands in the vector at once, which is why commit has nothing to do. The row is a
    // zero-based index and is not checked against the size.
    void setGuid(int row, const QString& g) override { (*rows_)[row] = g; }
    void commit() override {}

private:
    std::vector<QString>* rows_;
};

TEST_F(FBaseTest, KontrolaguidRebuildsAListOverAWorkCursor) {
    std::vector<QString> rows{QString(), QString()};
    ProbeWindow* w = window("katalog");
    w->list = true;
    // The grid shows c_katalog and not the table under repair, so new GUIDs reach it only through
    // a rebuild.
    w->source = QStringLiteral("c_katalog");
    w->table = std::make_unique<TwoRowTable>(&rows);
    w->kontrolaguid(QStringLiteral("katalog"));
    EXPECT_TRUE(isGuidText(rows[0]));
    EXPECT_TRUE(isGuidText(rows[1]));
    // Both rows started empty, so a single value written to both would pass the format checks
    // above; they have to differ as well.
    EXPECT_NE(rows[0], rows[1]);
    EXPECT_EQ(w->rebuilds, 1);

    // In the SQL version the repair leaves the rows alone: the empty GUID stays empty and the
    // rebuild count stays at 1. Assigning to rows keeps the same vector object, so its address is
    // still good for the new table.
    appState().g_sqlverze = true;
    rows = {QString()};
    w->table = std::make_unique<TwoRowTable>(&rows);
    w->kontrolaguid(QStringLiteral("katalog"));
    EXPECT_EQ(rows[0], QString());
    EXPECT_EQ(w->rebuilds, 1);
}

TEST_F(FBaseTest, BaseWindowsOpenCentredPlainWindowsWhereTheyArePut) {
    const QRect screen = QApplication::primaryScreen()->availableGeometry();
    ProbeWindow* centred = window("faktury");
    centred->show();
    // A difference of two pixels is allowed, because halving odd widths and heights rounds the
    // centre.
    EXPECT_LE((centred->frameGeometry().center() - screen.center()).manhattanLength(), 2);

    auto* plain = new FApp(QStringLiteral("dialog"));
    // The place is set before show, so the check proves that opening does not move a plain window
    // to the centre.
    plain->setGeometry(10, 20, 200, 100);
    plain->show();
    EXPECT_EQ(plain->geometry().topLeft(), QPoint(10, 20));
    EXPECT_FALSE(plain->windowFlags() & Qt::WindowMaximizeButtonHint);
    // The key is sent to the outer window, so the test covers the path from there to the shared
    // Esc handling.
    QTest::keyClick(plain, Qt::Key_Escape);  // fapp hands its keys to the base window
    EXPECT_FALSE(plain->isVisible());
}

TEST_F(FBaseTest, FormtoolIsOneWindowWithItsToolbar) {
    auto* set = new FormTool;
    EXPECT_EQ(set->windowName(), QStringLiteral("Form1"));
    EXPECT_EQ(set->windowTitle(), QStringLiteral("Form1"));
    // The toolbar and its button are found by object name, so renaming either in the window breaks
    // this test.
    auto* bar = set->findChild<QToolBar*>(QStringLiteral("tlbar"));
    ASSERT_NE(bar, nullptr);
    EXPECT_NE(bar->findChild<QToolButton*>(QStringLiteral("Cmdbutt1")), nullptr);
    set->show();
    QTest::keyClick(set, Qt::Key_Escape);
    // The window can still be read here, because closing hides it at once and the deletion waits
    // for the event loop.
    EXPECT_FALSE(set->isVisible());
}

// A window whose set of tables holds the branches and the sellers.
class WindowWithTables : public FBase {
public:
    WindowWithTables() : FBase(QStringLiteral("fakturytisk")) {
        Cursor* pobocky =
            set.createCursor(TableDef(QStringLiteral("pobocky"), {})
                                 .c(QStringLiteral("pobocka"), 10)
                                 .c(QStringLiteral("adresa2"), 40)
                                 .c(QStringLiteral("psc"), 6)
                                 .c(QStringLiteral("telefon"), 20)
                                 .index(QStringLiteral("uppobocka"), {QStringLiteral("pobocka")}))
                .value();
        // BRNO is stored second and the cursor is put back on PRAHA below. Finding the branch
        // therefore has to move the cursor, and the test can see whether it is moved back.
        pobocky->appendRow({{QStringLiteral("pobocka"), Value(QStringLiteral("PRAHA"))},
                            {QStringLiteral("adresa2"), Value(QStringLiteral("Dlouhá 2"))}});
        pobocky->appendRow({{QStringLiteral("pobocka"), Value(QStringLiteral("BRNO"))},
                            {QStringLiteral("adresa2"), Value(QStringLiteral("Pobočná 5"))},
                            {QStringLiteral("psc"), Value(QStringLiteral("60200"))}});
        pobocky->first();
        Cursor* skljmena =
            set.createCursor(TableDef(QStringLiteral("skljmena"), {})
                                 .c(QStringLiteral("jmeno"), 30)
                                 .c(QStringLiteral("telefon"), 20)
                                 .c(QStringLiteral("mail"), 40)
                                 .index(QStringLiteral("jmeno"), {QStringLiteral("jmeno")}))
                .value();
        // The BRNO row has no telephone, so this number can reach the result only through the
        // seller.
        skljmena->appendRow({{QStringLiteral("jmeno"), Value(QStringLiteral("Novák"))},
                             {QStringLiteral("telefon"), Value(QStringLiteral("777 000 111"))}});
    }
    DataSet* dataSession() const override { return &set; }
    // The set is mutable because dataSession is const but has to hand out a pointer that allows
    // changes.
    mutable DataSet set;
};

TEST_F(FBaseTest, IdentifikacepobockaOverTheWindowsTables) {
    auto* w = new WindowWithTables;
    VariableSet workstation;
    // The code is in lower case while the table holds BRNO, so the lookup must not depend on the
    // case typed.
    workstation.set(QStringLiteral("pm_pobocka"), Value(QStringLiteral("brno")));
    workstation.write(w->memstanice(QStringLiteral("uzivatel")));
    VariableSet vars;
    // Only the telephone is set beforehand, to show that it is overwritten. The address and the
    // postal code do not exist yet and have to be created by the call.
    vars.set(QStringLiteral("p_telefonu"), Value(QStringLiteral("111 111 111")));
    const qint64 before = w->set.find(QStringLiteral("pobocky"))->recno();
    w->identifikacepobocka(vars, QStringLiteral("Novák"));
    // A variable that was never set reads as an empty text, so a missing result fails the
    // comparison and does not crash the test.
    auto text = [&](const char* n) {
        const Variable* v = vars.find(QString::fromLatin1(n));
        return v ? textOf(std::get<Value>(*v)) : QString();
    };
    EXPECT_EQ(text("p_adresa2u"), QStringLiteral("Pobočná 5"));
    // The postal code is stored as 60200 and set for printing with a blank after the third digit.
    EXPECT_EQ(text("p_pscu"), QStringLiteral("602 00"));
    EXPECT_EQ(text("p_telefonu"), QStringLiteral("777 000 111"));
    // Other code may rely on the current row of the window's table, so the search has to leave the
    // cursor where it was.
    EXPECT_EQ(w->set.find(QStringLiteral("pobocky"))->recno(), before);
}

}  // namespace
}  // namespace zelvar::knih

namespace zelvar::knih {
namespace {

// The window's access operations reach the open company's tables: with no users at all the
// company is open to everyone, and the window's level follows.
TEST_F(FBaseTest, UseraccessOfACompanyWithoutUsersIsFullAndSetsTheWindowsLevel) {
    // The schema is shared by the whole process, and the static variable makes the declaration run
    // once even if the test is repeated. It has to happen before the company is created.
    static const bool declared = [] {
        declareAccessTables(appSchema());
        return true;
    }();
    (void)declared;
    // The current company must be the one created on the next line, or the access check would look
    // into other tables.
    appState().gs_firma = QStringLiteral("4");
    ASSERT_FALSE(createCompany(QStringLiteral("4")));
    ProbeWindow* w = window("faktury");
    EXPECT_EQ(w->useraccess(QStringLiteral("FaktVyst")), kLevelPlny);
    // The level is returned and also kept in the window, so later code can read p_useraccess
    // without asking again.
    EXPECT_EQ(w->p_useraccess, kLevelPlny);
    EXPECT_TRUE(fakes.messages->boxes.empty());
}

}  // namespace
}  // namespace zelvar::knih
