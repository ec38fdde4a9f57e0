// The workstation gate: who may start in a company, who gets the program and company locks,
// the abnormal-end test with its restart log, the emergency unlock and the deletion of a
// workstation from the list.
#include <gtest/gtest.h>

#include <QFile>

#include "admin/users/stationservice.h"
#include "usersfixture.h"

namespace zelvar::testing {
namespace {

using admin::StationGate;
using admin::StationOutcome;

// Asks the gate directly, so a refusal comes back as a value and no box is shown.
// admin::stanicetest, used further down, adds the prompt or message and returns true when the
// station stays blocked.
StationOutcome run(const QString& action, const QString& station, const QString& company = {},
                   bool testinstance = false) {
    StationGate gate(action, station, company, testinstance);
    return gate.attempt();
}

class StationTest : public UsersTest {
protected:
    // The liveness mark and the hooks are set through free functions and are not part of the
    // fixture, so they would carry over into the next test. Dropping them here also covers a test
    // that left early at a failed ASSERT.
    void TearDown() override {
        admin::releaseLivenessMark();
        admin::setStationHooks({});
    }
    // Reads the list anew on each call, so a row fetched before an action does not show its
    // effect. An unknown name gives a default row, not a failure.
    static admin::StationRow row(const QString& name) {
        for (const admin::StationRow& r : admin::readStations().rows)
            if (r.jmeno == name) return r;
        return {};
    }
    // Stations whose programs ended without "end": rows left running, no liveness mark.
    static void crashed(const QString& station, const QString& company, const QString& lock = {}) {
        ASSERT_FALSE(run(QStringLiteral("start"), station, company).refusal);
        // "P" stands for the program lock, which is asked for with an empty company; another value
        // locks the given company. The lock comes after the start, as in a real run.
        if (!lock.isEmpty())
            ASSERT_FALSE(run(QStringLiteral("setzamek"), station,
                             lock == QLatin1String("P") ? QString() : company)
                             .refusal);
        admin::releaseLivenessMark();
    }
};

// Station A starts in company 2 and may take a lock, then B asks. With A's program lock B is
// refused even in company 3, while A's lock of company 2 leaves 3 open.
TEST_F(StationTest, LocksKeepOthersOutOfTheirCompanyOrTheProgram) {
    struct Case {
        const char* what;
        const char* aAction;  // what A has done after starting in company 2
        const char* aCompany;
        const char* bAction;
        const char* bCompany;
        const char* reason;  // B's refusal, "" when B gets in
    };
    const Case cases[] = {
        {"both in 2, lock of 2", "start", "2", "setzamek", "2",
         "Firma je spuštěna z jiné stanice."},
        {"company lock keeps out of 2", "setzamek", "2", "start", "2",
         "Firma je uzamčena z jiné stanice."},
        {"company lock not out of 3", "setzamek", "2", "start", "3", ""},
        {"program lock keeps everyone out", "setzamek", "", "start", "3",
         "Program je uzamčen z jiné stanice."},
        {"program lock while another runs", "start", "2", "setzamek", "",
         "Program je spuštěn z jiné stanice."},
        {"lock of 3 while A runs in 2", "start", "2", "setzamek", "3", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The station names are the same in all cases, so each one gets its own fakes and a
        // repeated SetUp; a row or lock left by an earlier case would decide the next.
        ScopedFakes fresh;
        SetUp();
        ASSERT_FALSE(run("start", "PC-A", "2").refusal);
        if (QString::fromLatin1(c.aAction) == QLatin1String("setzamek"))
            ASSERT_FALSE(run("setzamek", "PC-A", QString::fromLatin1(c.aCompany)).refusal);
        // B has been running in company 3 since before A's lock.
        if (QString::fromLatin1(c.bAction) == QLatin1String("setzamek"))
            ASSERT_FALSE(run("start", "PC-B",
                             QString::fromLatin1(c.bCompany).isEmpty()
                                 ? QStringLiteral("3")
                                 : QString::fromLatin1(c.bCompany))
                             .refusal);
        // In the first case B's start in 2 beside A is allowed and only its lock is refused. In
        // the fifth B sits in 3, yet the program lock is refused because A runs in 2.
        const StationOutcome b =
            run(QString::fromLatin1(c.bAction), "PC-B", QString::fromLatin1(c.bCompany));
        if (QString::fromUtf8(c.reason).isEmpty()) {
            // The streamed text is evaluated only when the check fails, that is when a refusal
            // exists, so the dereference does not touch an empty optional.
            EXPECT_FALSE(b.refusal) << b.refusal->reason.toStdString();
        } else {
            ASSERT_TRUE(b.refusal);
            EXPECT_EQ(b.refusal->reason, QString::fromUtf8(c.reason));
            EXPECT_EQ(b.refusal->blocker, QStringLiteral("PC-A"));
        }
        admin::releaseLivenessMark();
    }
}

TEST_F(StationTest, ActionsWriteTheOwnRow) {
    // Set before the start, which takes the rdp flag of the row from the session name.
    fakes.environment->vars[QStringLiteral("SESSIONNAME")] = QStringLiteral("rdp-tcp#3");
    appState().zelvar.p_errorlog = QStringLiteral("ON");
    ASSERT_FALSE(run("start", "PC-A", "2").refusal);
    QFile retry(fakes.path("Error_Retry.log"));
    ASSERT_TRUE(retry.open(QIODevice::ReadOnly));
    EXPECT_EQ(QString::fromUtf8(retry.readAll()),
              QStringLiteral("15.01.2024 10:00:00, PC-A, seek nenašel název stanice: PC-A\r\n"));
    admin::StationRow a = row("PC-A");
    EXPECT_EQ(a.cislo, 1);  // the missing row was written under the lowest free number
    EXPECT_EQ(a.firma, 2);
    EXPECT_TRUE(a.rdp);
    EXPECT_EQ(a.dat_start, fakes.clock->current);
    EXPECT_FALSE(a.dat_end.isValid());

    ASSERT_FALSE(run("setzamek", "PC-A", "2").refusal);
    EXPECT_EQ(row("PC-A").zamek, QStringLiteral("F"));
    ASSERT_FALSE(run("resetzamek", "PC-A", "2").refusal);
    EXPECT_EQ(row("PC-A").zamek, QString());
    // Without a company the same action takes the program lock: zamek becomes P, where company 2
    // gave F.
    ASSERT_FALSE(run("setzamek", "PC-A").refusal);
    EXPECT_EQ(row("PC-A").zamek, QStringLiteral("P"));

    // An hour later, so that dat_end cannot pass the check below with the time of the start.
    fakes.clock->current = fakes.clock->current.addSecs(3600);
    // The action is recognised in capitals too. "end" clears rdp although SESSIONNAME is still
    // set, and lets go of the liveness mark itself, so isStationRunning turns false with no
    // explicit release.
    EXPECT_FALSE(admin::stanicetest("END", "PC-A"));
    a = row("PC-A");
    EXPECT_EQ(a.firma, 0);
    EXPECT_EQ(a.zamek, QString());
    EXPECT_FALSE(a.rdp);
    EXPECT_EQ(a.dat_end, fakes.clock->current);
    EXPECT_FALSE(admin::isStationRunning("PC-A"));

    // "end" and "resetzamek" never block, also without a row.
    EXPECT_FALSE(admin::stanicetest("end", "PC-X"));
    EXPECT_FALSE(admin::stanicetest("resetzamek", "PC-X", "2"));
    EXPECT_TRUE(fakes.messages->boxes.empty());
}

TEST_F(StationTest, AFailingStatusReadRefusesAndWritesNothing) {
    ScopedFakes broken;
    SetUp();
    {
        // The inner block closes the file, so the bytes are on disk before the gate opens it. The
        // overwrite has to follow SetUp.
        QFile f(systemFile());
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(QByteArray(4096, 'x'));  // not a database any more
    }
    for (const char* action : {"start", "setzamek"}) {
        const StationOutcome o = run(action, "PC-A", "2");
        ASSERT_TRUE(o.refusal) << action;
        EXPECT_EQ(o.refusal->reason, admin::kTextStatusFailed);
    }
    EXPECT_TRUE(admin::stanicetest("start", "PC-A", "2"));
    EXPECT_FALSE(admin::stanicetest("end", "PC-A"));
    // Just one text from four calls: the two direct attempts show nothing, the blocked
    // stanicetest("start") reports the failure, and "end" passes silently.
    EXPECT_EQ(broken.messages->texts(), QStringList{admin::kTextStatusFailed});
}

TEST_F(StationTest, ARefusalGoesToThePromptAndRetries) {
    // The row alone is enough for a refusal: PC-B has no liveness mark any more, but its firma 2
    // still keeps PC-A from locking that company.
    crashed("PC-B", "2");
    int prompts = 0;
    admin::setStationHooks({.reindex = {}, .prompt = [&](StationGate& gate) {
                                ++prompts;
                                EXPECT_EQ(gate.refusal()->reason, admin::kTextFirmaSpustena);
                                EXPECT_TRUE(gate.p_clearfirma);
                                // "Opakovat" after B ended.
                                EXPECT_FALSE(run("end", "PC-B").refusal);
                                // The prompt's result becomes that of stanicetest: true means
                                // still blocked. PC-B's "end" has freed company 2, so this second
                                // attempt takes the lock and gives false.
                                return gate.attempt().refusal.has_value();
                            }});
    EXPECT_FALSE(admin::stanicetest("setzamek", "PC-A", "2"));
    EXPECT_EQ(prompts, 1);
    EXPECT_EQ(row("PC-A").zamek, QStringLiteral("F"));
}

// PC-A crashed in company 3 and now starts in 2, so the company found afterwards shows which way
// the start went: 3 after Yes, 2 after No or when nothing was asked.
TEST_F(StationTest, AbnormalEndAsksOnceInTheFirstInstanceAndLogsTheRestart) {
    struct Case {
        bool firstInstance;
        Answer answer;
        const char* log;  // "" when nothing is asked
    };
    for (const Case& c :
         {Case{true, Answer::Yes, " restart s indexací"},
          Case{true, Answer::No, " restart bez indexace"}, Case{false, Answer::Yes, ""}}) {
        ScopedFakes f;
        SetUp();
        crashed("PC-A", "3");
        appState().gs_firma = QStringLiteral("2");
        appState().p_firstinstance = c.firstInstance;
        f.messages->answers = {c.answer};
        QStringList reindexed;
        // The hook records the company instead of reindexing. It refers to a list local to this
        // pass, so it must be removed before the pass ends.
        admin::setStationHooks({.reindex = [&](const QString& company) { reindexed << company; }});
        // Day, month and time have single digits, so the log line also proves the zero padding:
        // 05.03.2024 08:09:10.
        f.clock->current = QDateTime(QDate(2024, 3, 5), QTime(8, 9, 10));

        // The last argument turns on the abnormal-end test. Whatever the answer, the start is not
        // blocked.
        EXPECT_FALSE(admin::stanicetest("start", "PC-A", "2", true));
        QFile log(admin::restartLogPath("PC-A"));
        if (QString::fromUtf8(c.log).isEmpty()) {
            EXPECT_TRUE(f.messages->boxes.empty());
            EXPECT_FALSE(log.exists());
            // Skips the release of the mark and hooks at the end of the pass; this case is the
            // last one, and TearDown drops both.
            continue;
        }
        ASSERT_EQ(f.messages->boxes.size(), 1u);
        const MessageRequest& q = f.messages->boxes[0].request;
        EXPECT_TRUE(
            q.text.startsWith(QStringLiteral("Došlo k neregulérnímu ukončení programu.\n")));
        EXPECT_TRUE(q.text.endsWith(QStringLiteral("\nProvést opravu setřídění?")));
        // Five breaks make six lines; only the first and the last are compared as text.
        EXPECT_EQ(q.text.count(QLatin1Char('\n')), 5);
        EXPECT_EQ(q.title, kTitleWarning);
        EXPECT_EQ(q.buttons, Buttons::YesNo);
        EXPECT_EQ(q.icon, MessageIcon::Exclamation);
        ASSERT_TRUE(log.open(QIODevice::ReadOnly));
        // The whole file is compared: one restart leaves one entry with no line break after it.
        EXPECT_EQ(QString::fromUtf8(log.readAll()),
                  QStringLiteral("05.03.2024 08:09:10") + QString::fromUtf8(c.log));
        EXPECT_EQ(log.fileName(), appState().dataDir() + QStringLiteral("/restart_PC-A.log"));
        if (c.answer == Answer::Yes) {
            // The repair runs in company 3, where the program crashed, not in the requested 2, and
            // gs_firma follows it.
            EXPECT_EQ(reindexed, QStringList{QStringLiteral("3")});
            EXPECT_EQ(appState().gs_firma, QStringLiteral("3"));
        } else {
            EXPECT_TRUE(reindexed.isEmpty());
        }
        // Started in the repaired company, or in the one asked for.
        EXPECT_EQ(row("PC-A").firma, c.answer == Answer::Yes ? 3 : 2);
        admin::releaseLivenessMark();
        admin::setStationHooks({});
    }
}

TEST_F(StationTest, UnlockClearsOnlyStationsThatNoLongerRun) {
    crashed("PC-C", "2", "F");
    crashed("PC-B", "3");
    ForeignMark b(QStringLiteral("PC-B"));  // B still runs in company 3
    ASSERT_TRUE(b.held());
    {
        // C still runs too: nothing is cleared.
        ForeignMark c(QStringLiteral("PC-C"));
        StationGate gate("start", "PC-A", "2", false);
        ASSERT_TRUE(gate.attempt().refusal);
        // The refusal comes from PC-C's lock of company 2, so clearing a lock is offered; a
        // refusal by a running company sets p_clearfirma instead.
        EXPECT_TRUE(gate.p_clearzamek);
        fakes.messages->answers = {Answer::Ok};
        // Ok confirms the question, but PC-C's held mark shows that it still runs, so the gate
        // stays refused and its lock remains.
        ASSERT_TRUE(gate.unlock().refusal);
        EXPECT_EQ(fakes.messages->texts().last(), admin::kTextUnlockBusy);
        EXPECT_EQ(row("PC-C").zamek, QStringLiteral("F"));
    }
    // C ended without "end": its marks go and A gets in; B keeps running in 3.
    fakes.messages->boxes.clear();
    StationGate gate("start", "PC-A", "2", false);
    ASSERT_TRUE(gate.attempt().refusal);
    fakes.messages->answers = {Answer::Ok};
    // unlock() repeats the attempt by itself after clearing: PC-A's row has firma 2 below without
    // another call to attempt().
    EXPECT_FALSE(gate.unlock().refusal);
    ASSERT_FALSE(fakes.messages->boxes.empty());
    EXPECT_EQ(fakes.messages->boxes[0].request.buttons, Buttons::OkCancel);
    EXPECT_TRUE(fakes.messages->boxes[0].request.text.startsWith(
        QStringLiteral("Tato funkce provede zrušení příznaků připojení ostatních stanic")));
    EXPECT_EQ(row("PC-C").firma, 0);
    EXPECT_EQ(row("PC-C").zamek, QString());
    EXPECT_EQ(row("PC-B").firma, 3);
    EXPECT_EQ(row("PC-A").firma, 2);
    // The action log names only the cleared station; PC-B, spared because its mark is held, is not
    // in the text.
    EXPECT_EQ(count(QStringLiteral("SELECT popis FROM akce WHERE popis = ?"),
                    {QStringLiteral("Nouzové odemknutí stanic: PC-C")}),
              1);
}

TEST_F(StationTest, CancelledUnlockClearsNothing) {
    // PC-B no longer runs, so its program lock could be cleared; the Cancel answer alone keeps it.
    crashed("PC-B", "3", "P");
    StationGate again("start", "PC-A", "2", false);
    ASSERT_TRUE(again.attempt().refusal);
    fakes.messages->answers = {Answer::Cancel};
    EXPECT_TRUE(again.unlock().refusal);
    EXPECT_EQ(row("PC-B").zamek, QStringLiteral("P"));
}

TEST_F(StationTest, UnlockAndDeletionNeedTheAdministratorRight) {
    crashed("PC-B", "2");
    addUser(QStringLiteral("Správce"), QStringLiteral("tajne-heslo"));
    // The current user is switched by hand: p_heslo takes what addUser returned and p_uzivatel the
    // matching name. This user lacks the administrator right.
    appState().zelvar.p_heslo = addUser(QStringLiteral("Účetní"), QStringLiteral("jine"), 0);
    appState().zelvar.p_uzivatel = QStringLiteral("Účetní");
    StationGate gate("setzamek", "PC-A", "2", false);
    ASSERT_TRUE(gate.attempt().refusal);
    EXPECT_TRUE(gate.unlock().refusal);
    // A single text means the right is checked before the confirmation: the question about
    // clearing the other stations is not reached.
    EXPECT_EQ(fakes.messages->texts(), QStringList{admin::kTextNotAdministrator});
    EXPECT_EQ(row("PC-B").firma, 2);
    // Nor may such a user delete a workstation.
    EXPECT_FALSE(admin::deleteStation(row("PC-B").cislo, {QStringLiteral("2")}));
    EXPECT_EQ(fakes.messages->texts().last(), admin::kTextNotAdministrator);
    EXPECT_EQ(row("PC-B").cislo, 1);  // still there
}

TEST_F(StationTest, DeletingAStationRemovesItsSettingsFilesAndRow) {
    crashed("PC-A", "2");
    crashed("PC-B", "2");
    // Makes station 1 the active one, the station this program runs as, so its deletion is refused
    // before any question.
    appState().zelvar.p_memstanice = QStringLiteral(".001");
    // Settings files carry the station number as extension: deleting station 2 takes the three
    // .002 files, while .001 belongs to PC-A and .mem to no station number.
    for (const char* f : {"Data/1/grid.002", "Data/2/grid.002", "Data/3/tisk.002",
                          "Data/3/tisk.001", "Data/2/tisk.mem"})
        fakes.writeFile(QString::fromLatin1(f), "x");
    // The company numbers name the folders under Data that are searched for the station's files.
    const QStringList companies{QStringLiteral("1"), QStringLiteral("2"), QStringLiteral("3")};

    EXPECT_FALSE(admin::deleteStation(1, companies));
    EXPECT_EQ(fakes.messages->texts(), QStringList{admin::kTextActiveStation});

    fakes.messages->answers = {Answer::No};
    EXPECT_FALSE(admin::deleteStation(2, companies));
    EXPECT_EQ(
        fakes.messages->boxes.back().request.text,
        QStringLiteral("Vymazat stanici číslo 2 \"PC-B\"\n(včetně všech lokálních nastavení)?"));
    // The second button is the default, and after No both the files and the row stay.
    EXPECT_EQ(fakes.messages->boxes.back().request.defaultButton, 2);
    EXPECT_TRUE(QFile::exists(fakes.path("Data/2/grid.002")));

    fakes.messages->answers = {Answer::Yes};
    EXPECT_TRUE(admin::deleteStation(2, companies));
    EXPECT_FALSE(QFile::exists(fakes.path("Data/1/grid.002")));
    EXPECT_FALSE(QFile::exists(fakes.path("Data/2/grid.002")));
    EXPECT_FALSE(QFile::exists(fakes.path("Data/3/tisk.002")));
    EXPECT_TRUE(QFile::exists(fakes.path("Data/3/tisk.001")));
    EXPECT_TRUE(QFile::exists(fakes.path("Data/2/tisk.mem")));
    EXPECT_EQ(admin::readStations().rows.size(), 1);
    EXPECT_EQ(count(QStringLiteral("SELECT popis FROM akce WHERE popis = ?"),
                    {QStringLiteral("Vymazání stanice 2 \"PC-B\"")}),
              1);
}

TEST_F(StationTest, RegisteringGivesTheLowestFreeNumber) {
    EXPECT_EQ(admin::registerStation("PC-A"), 1);
    EXPECT_EQ(admin::registerStation("PC-B"), 2);
    EXPECT_EQ(admin::registerStation("PC-C"), 3);
    fakes.messages->answers = {Answer::Yes};
    // Leaves a gap between 1 and 3; the empty company list means no settings folder is searched.
    ASSERT_TRUE(admin::deleteStation(2, {}));
    // The gap is filled first, so PC-D gets 2 and not 4. Registering a known name, as PC-A next,
    // gives back its number and adds no row.
    EXPECT_EQ(admin::registerStation("PC-D"), 2);
    EXPECT_EQ(admin::registerStation("PC-A"), 1);
    EXPECT_EQ(admin::stationNumber("PC-D"), 2);
}

}  // namespace
}  // namespace zelvar::testing
