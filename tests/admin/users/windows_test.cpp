// The user, login, workstation and period-lock windows offscreen: what they show, what their
// buttons do and what they leave in the tables and files.
#include <gtest/gtest.h>

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QTimer>

#include "admin/users/ui/userswindows.h"
#include "knih/ui/windowfactory.h"
#include "usersfixture.h"

namespace zelvar::testing {
namespace {

using namespace zelvar::admin;

// Five passes, because handling one event can post others, such as the show and layout events of a
// new window. No pass waits, so a timer that is not yet due does not fire here.
void settle() {
    for (int i = 0; i < 5; ++i) QCoreApplication::processEvents();
}

// Runs `work` on the window `name` once it is open (inside its modal session).
void whenOpen(const QString& name, std::function<void(FBase&)> work) {
    // A modal window runs its own event loop inside the call under test, so code after that call
    // is too late to press its buttons. The caller therefore plans `work` first, and the timer
    // finds the window from within that loop. The timer has no parent; the callback disposes of
    // it.
    auto* timer = new QTimer;
    timer->setInterval(10);
    // The name and the work are captured by value because this function returns before the first
    // tick.
    QObject::connect(timer, &QTimer::timeout, [timer, name, work] {
        FBase* w = FBase::findOpen(name);
        if (!w || !w->isVisible()) return;
        // Stopped before the work runs: a click in `work` can enter another event loop, and a tick
        // there would run the same work a second time.
        timer->stop();
        timer->deleteLater();
        work(*w);
    });
    timer->start();
}

// Adds an open data set and the registered windows to the users fixture. `set` lives as long as
// the test, so editors opened one after another see the users saved before them.
class UsersWindowsTest : public UsersTest {
protected:
    void SetUp() override {
        UsersTest::SetUp();
        appState().declared = true;
        registerUsersWindows();
        // The set is opened here rather than by a window because the editor is built directly on
        // `&set`, without the list that would otherwise hand it over.
        QList<DataEntry> e{{QStringLiteral("pristupy"), QStringLiteral("qvrs"),
                            QStringLiteral("pristupy"), QStringLiteral("j")}};
        ASSERT_FALSE(set.open(e, QStringLiteral("pristupy")));
    }
    void TearDown() override {
        // Deleting one window can delete another that belongs to it. The list is copied first so
        // that it does not change during the loop, and a QPointer turns null when its window goes,
        // which makes the second delete harmless.
        QList<QPointer<FBase>> windows;
        for (FBase* w : FBase::openWindows()) windows << w;
        for (const QPointer<FBase>& w : windows) delete w.data();
        // The hooks and the liveness mark are not members of the fixture, so they would carry over
        // to the next test in the same process unless reset here.
        setStationHooks({});
        releaseLivenessMark();
    }
    // Opens the rights editor on the shared `set` with the given action word. The caller does not
    // own the window returned; TearDown deletes it if it is still open.
    Pristupye* editor(const QString& action) {
        auto* w = new Pristupye(nullptr, &set);
        EXPECT_TRUE(w->start({QStringLiteral("pristupye"), {action}, openMode({action})}));
        w->show();
        settle();
        return w;
    }
    DataSet set;
};

// The same form is opened twice with the same action. What differs is the table: empty the first
// time, with one user the second, and the proposed rights follow from that.
TEST_F(UsersWindowsTest, EditorSavesTheFirstUserAsAdministratorAndLaterOnesWithoutRights) {
    Pristupye* w = editor(QStringLiteral("pridat"));
    EXPECT_EQ(w->windowTitle(), QStringLiteral("Definice přístupových práv"));
    // The number agrees with the columns that the access fixture fills: p0 to p4, p100 to p118 and
    // p113p, so 5 + 19 + 1 = 25.
    EXPECT_EQ(w->rights.size(), 25);
    EXPECT_EQ(w->rights.value("p0")->currentText(), QStringLiteral("Ano"));
    EXPECT_EQ(w->rights.value("p100")->currentText(), QStringLiteral("Plný přístup (bez omezení)"));
    EXPECT_FALSE(w->rights.value("p4")->isEnabled());  // forced by the administrator right
    EXPECT_FALSE(w->TxtPokladna->isEnabled());
    EXPECT_EQ(w->TxtHeslo->echoMode(), QLineEdit::Password);
    EXPECT_FALSE(w->CmdTerminal->isVisibleTo(w));

    w->TxtJmeno->setText(QStringLiteral("Správce"));
    // The refused save must keep the form open with the name typed, since the next click continues
    // on the same window. The count of one row further down also shows that this click stored
    // nothing.
    w->Ulozit->click();  // no password
    EXPECT_EQ(fakes.messages->texts().last(), kTextZadejteNoveHeslo);
    w->TxtHeslo->setText(QStringLiteral("Tajne"));
    w->Ulozit->click();
    settle();
    ASSERT_EQ(count(QStringLiteral("SELECT guid FROM pristupy")), 1);
    // Whoever made the first administrator works on as that user.
    EXPECT_EQ(appState().zelvar.p_uzivatel, QStringLiteral("Správce"));
    EXPECT_FALSE(appState().zelvar.p_heslo.isEmpty());

    Pristupye* second = editor(QStringLiteral("pridat"));
    EXPECT_EQ(second->rights.value("p0")->currentText(), QStringLiteral("Ne"));
    EXPECT_EQ(second->rights.value("p102")->currentText(), QStringLiteral("Žádný"));
    EXPECT_TRUE(second->rights.value("p4")->isEnabled());
    // A choice other than the first, so that the reset by `CmdZrusVse` below has something to
    // undo.
    second->rights.value("p102")->setCurrentIndex(2);
    second->ChbPokladna->setChecked(true);
    EXPECT_TRUE(second->TxtPokladna->isEnabled());
    second->TxtPokladna->setText(QStringLiteral("3"));
    second->CmdZrusVse->click();
    EXPECT_EQ(second->rights.value("p102")->currentIndex(), 0);
    // Set after the reset so that it reaches the table: the fourth item is stored as the character
    // of code 253, which the last query looks for.
    second->rights.value("p109")->setCurrentIndex(3);
    second->TxtJmeno->setText(QStringLiteral("Účetní"));
    second->TxtHeslo->setText(QStringLiteral("Tajne"));
    second->Ulozit->click();
    settle();
    // The typed "3" is stored padded with spaces on the left, so a search for the bare digit would
    // not do. The row also shows that `CmdZrusVse` reset the right p102 but kept the number
    // entered beside it.
    ASSERT_EQ(count(QStringLiteral("SELECT guid FROM pristupy WHERE p102d = ?"),
                    {QStringLiteral("         3")}),
              1);
    EXPECT_EQ(
        count(QStringLiteral("SELECT guid FROM pristupy WHERE p109 = ?"), {rightCharacter(253)}),
        1);
}

// No user is added, and that is what brings up the hint. `activate()` is called directly, and the
// second call must add no message.
TEST_F(UsersWindowsTest, ListShowsUsersAndTheFirstTimeHint) {
    auto* list = new Pristupy;
    ASSERT_TRUE(list->start({QStringLiteral("pristupy"), {}, OpenMode::Plain}));
    list->show();
    list->activate();
    settle();
    EXPECT_EQ(list->windowTitle(), QStringLiteral("Seznam přístupových práv"));
    EXPECT_EQ(fakes.messages->texts(), QStringList{kTextPrvniSpusteni});
    list->activate();
    EXPECT_EQ(fakes.messages->boxes.size(), 1u);  // once
    EXPECT_FALSE(list->Kopirovat->isVisibleTo(list));
    EXPECT_FALSE(list->Tisk->isVisibleTo(list));
}

TEST_F(UsersWindowsTest, LoginDialogRetriesAWrongPasswordAndSetsTheStatusLine) {
    // No users: no dialog, nobody logged in.
    QString status = QStringLiteral("Firma 2, uživatel \"Starý\"");
    // A key left from an earlier login. With an empty user table it has to be cleared, and the
    // user's part has to go from the status text.
    appState().zelvar.p_heslo = QStringLiteral("x");
    // The result reads as "cancelled": false lets the program go on, true comes back below when
    // the dialog is left with Zpět.
    EXPECT_FALSE(heslotest({}, true, &status));
    EXPECT_EQ(status, QStringLiteral("Firma 2"));
    EXPECT_TRUE(appState().zelvar.p_heslo.isEmpty());

    const QString guid = addUser(QStringLiteral("Jana"), QStringLiteral("Heslo"));
    QStringList seen;
    // Planned before `heslotest`, which does not return until the dialog closes. For the same
    // reason the captured references are still valid when the work runs.
    whenOpen(QStringLiteral("pristuptest"), [&](FBase& w) {
        auto& d = static_cast<Pristuptest&>(w);
        seen << d.windowTitle() << d.LblHeslo->text();
        EXPECT_FALSE(d.CmdFirma->isVisibleTo(&d));  // no company change asked for
        d.TxtJmeno->setText(QStringLiteral("Jana"));
        d.TxtHeslo->setText(QStringLiteral("spatne"));
        // A wrong password gives a message and leaves the dialog open with the password field
        // emptied; that empty text is the third item in `seen`. The second try is confirmed with
        // Enter instead of the button.
        d.CmdOk->click();
        seen << d.TxtHeslo->text();
        d.TxtHeslo->setText(QStringLiteral("Heslo"));
        QTest::keyClick(d.TxtHeslo, Qt::Key_Return);
    });
    EXPECT_FALSE(heslotest({}, false, &status));
    EXPECT_EQ(seen, (QStringList{QStringLiteral("Zadání hesla"),
                                 QStringLiteral("Zadejte uživatelské heslo"), QString()}));
    EXPECT_EQ(fakes.messages->texts(), QStringList{kTextNeplatneHeslo});
    // The login keeps the guid of the user's row here, not the typed password.
    EXPECT_EQ(appState().zelvar.p_heslo, guid);
    EXPECT_EQ(status, QStringLiteral("Firma 2, uživatel \"Jana\""));

    // Zpět cancels; the login of another company reads its users and leaves the current
    // company as it was.
    appState().gs_firma = QStringLiteral("3");
    QString during;
    whenOpen(QStringLiteral("pristuptest"), [&](FBase& w) {
        // Read while the dialog is open: the current company is 2 for that time, although 3 was
        // set before the call. It must be 3 again afterwards, also when the login is cancelled.
        during = appState().gs_firma;
        static_cast<Pristuptest&>(w).cmdZpet()->click();
    });
    EXPECT_TRUE(heslotest(QStringLiteral("2"), false, &status));
    EXPECT_EQ(during, QStringLiteral("2"));
    EXPECT_EQ(appState().gs_firma, QStringLiteral("3"));
}

// Three refusals by the gate, each answered through another button: retry, cancel and unlock.
// `stanicetest` returns false once the station gets through and true when the user gives up.
TEST_F(UsersWindowsTest, GateWindowShowsTheBlockerAndRetries) {
    // Puts PC-B into company 2 without a window. Dropping the mark afterwards does not free the
    // company: the first retry below is still refused, until PC-B is taken out with "end".
    ASSERT_FALSE(StationGate("start", "PC-B", "2", false).attempt().refusal);
    releaseLivenessMark();
    QStringList seen;
    whenOpen(QStringLiteral("stanicetest"), [&](FBase& w) {
        auto& d = static_cast<Stanicetest&>(w);
        seen << d.windowTitle() << d.LblDuvod->text() << d.LblStanice->text();
        d.CmdOpakovat->click();  // B still there
        seen << d.LblDuvod->text();
        // PC-B leaves while the dialog is still open, so the next retry succeeds and closes it.
        // With a further refusal the modal call would not return.
        EXPECT_FALSE(StationGate("end", "PC-B", {}, false).attempt().refusal);
        d.CmdOpakovat->click();
    });
    EXPECT_FALSE(stanicetest("setzamek", "PC-A", "2"));
    EXPECT_EQ(seen, (QStringList{QStringLiteral("Upozornění"), kTextFirmaSpustena,
                                 QStringLiteral("(PC-B)"), kTextFirmaSpustena}));

    // PC-B now works in company 3 and asks for company 2, which PC-A locked above.
    ASSERT_FALSE(StationGate("start", "PC-B", "3", false).attempt().refusal);
    whenOpen(QStringLiteral("stanicetest"),
             [](FBase& w) { static_cast<Stanicetest&>(w).cmdZpet()->click(); });
    EXPECT_TRUE(stanicetest("start", "PC-B", "2"));  // A holds the lock of 2

    // A ended without "end": B's unlock clears its lock and B gets in.
    releaseLivenessMark();
    // The answer has to be ready before the click, because the unlock button asks for confirmation
    // within its own handler.
    fakes.messages->answers = {Answer::Ok};
    whenOpen(QStringLiteral("stanicetest"),
             [](FBase& w) { static_cast<Stanicetest&>(w).CmdOdemknout->click(); });
    EXPECT_FALSE(stanicetest("start", "PC-B", "2"));
    EXPECT_EQ(fakes.messages->boxes.back().request.buttons, Buttons::OkCancel);
}

// The title counts the stations in the current company, 2, while the table lists the stations of
// both companies. PC-A in 2 and PC-B in 3 give 1 active; after PC-B moves to 2 the title says 2.
TEST_F(UsersWindowsTest, StationListCountsTheActiveAndRefreshes) {
    ASSERT_FALSE(StationGate("start", "PC-A", "2", false).attempt().refusal);
    ASSERT_FALSE(StationGate("start", "PC-B", "3", false).attempt().refusal);
    auto* list = new Stanice;
    ASSERT_TRUE(list->start({QStringLiteral("stanice"), {}, OpenMode::Plain}));
    EXPECT_EQ(list->TimRefresh->interval(), 5000);
    EXPECT_TRUE(list->TimRefresh->isActive());
    EXPECT_EQ(list->windowTitle(),
              QStringLiteral("Seznam pracovních stanic (aktivní v agendě: 1)"));
    ASSERT_FALSE(StationGate("start", "PC-B", "2", false).attempt().refusal);
    // Called directly so that the test need not wait for the five-second timer.
    list->refreshStations();
    EXPECT_EQ(list->windowTitle(),
              QStringLiteral("Seznam pracovních stanic (aktivní v agendě: 2)"));
    // PC-B started twice but has one row: a new start changes the station's row and adds none.
    EXPECT_EQ(list->table()->count(), 2);
}

TEST_F(UsersWindowsTest, PeriodLockDialogProposesSpinsAndSaves) {
    // The proposed date is the last day of the month before the current one: from 10 February 2024
    // it is 31 January.
    fakes.clock->current = QDateTime(QDate(2024, 2, 10), QTime(9, 0));
    auto* d = new Qvrobdobi;
    ASSERT_TRUE(d->start({QStringLiteral("qvrobdobi"), {}, OpenMode::Plain}));
    EXPECT_EQ(d->windowTitle(), QStringLiteral("Uzamčení období"));
    EXPECT_EQ(d->TxtDatum->date(), Date(2024, 1, 31));
    EXPECT_FALSE(d->TxtDatum->isEnabled());
    d->ChbUcetnictvi->setChecked(true);
    EXPECT_TRUE(d->TxtDatum->isEnabled());
    // A step goes from month end to month end and does not keep the day number: 31 January, 29
    // February in a leap year, then 31 March and not 29 March.
    d->TxtDatum->stepBy(1);
    EXPECT_EQ(d->TxtDatum->date(), Date(2024, 2, 29));
    d->TxtDatum->stepBy(1);
    EXPECT_EQ(d->TxtDatum->date(), Date(2024, 3, 31));
    d->cmdUlozit()->click();
    AccessService access;
    // True means locked. The chosen day itself is included, the day after it is free, and "sklad"
    // stays open even for January because accounting alone was ticked.
    EXPECT_TRUE(access.uzaverkaobdobi(Date(2024, 3, 31), {}, {}, true));
    EXPECT_FALSE(access.uzaverkaobdobi(Date(2024, 4, 1), {}, {}, true));
    EXPECT_FALSE(access.uzaverkaobdobi(Date(2024, 1, 1), {}, {}, true, QStringLiteral("sklad")));

    // Without the right "Uzamčení období" the dialog does not open.
    addUser(QStringLiteral("Správce"), QStringLiteral("a"));
    // This user has p0 at 0 but full codes in p100 to p118, and `addUser` does not set p1 to p4.
    // The refusal shows that the full codes it does set are not enough to open this dialog.
    appState().zelvar.p_heslo = addUser(QStringLiteral("Účetní"), QStringLiteral("b"), 0);
    auto* refused = new Qvrobdobi;
    EXPECT_FALSE(refused->start({QStringLiteral("qvrobdobi"), {}, OpenMode::Plain}));
    EXPECT_EQ(fakes.messages->texts().last(), kTextNoAccess);
}

}  // namespace
}  // namespace zelvar::testing
