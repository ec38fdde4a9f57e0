/*
 * Drives ErrorHandler through single failures with errproc and through repeated commands with run,
 * then checks the decision, the messages shown, the pauses taken and the log files written. The
 * fixture wires the handler to a FakeHooks object, which settles whether repairs succeed and
 * records the calls, while ScopedFakes supplies the clock, the messages and the folder for files.
 * Global state from appState() steers the outcome: g_sqlverze selects SQL mode,
 * g_errorretrydatetime holds the start of the retry window and p_errorlog holds the trace. Tests
 * set these before calling the handler, because its decision depends on them.
 */
#include "knih/errors/errorhandler.h"

#include <gtest/gtest.h>

#include <QFile>

#include "fakehooks.h"
#include "fakes.h"

namespace zelvar::testing {
namespace {

using knih::ErrorAction;
using knih::ErrorDecision;
using knih::ErrorHandler;
using knih::ErrorKind;
using knih::Failure;

const QString kGeneral = QStringLiteral("Hlášení systému č.: ");

class ErrorHandlerTest : public ::testing::Test {
protected:
    ScopedFakes fakes;
    // Must stay above handler: members are initialised in order of declaration, and handler is
    // built from this pointer. As both share one object, a test can still change the hooks after
    // the handler exists.
    std::shared_ptr<FakeHooks> hooks = std::make_shared<FakeHooks>();
    ErrorHandler handler{hooks};

    // Gives an empty array for a missing file as well as for an empty one, so tests that need a
    // log to be absent ask exists() instead.
    QByteArray file(const QString& name) const {
        QFile f(fakes.path(name));
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }
    bool exists(const QString& name) const { return QFile::exists(fakes.path(name)); }
    // A non-empty p_errorlog is what switches the trace on. The handler copies this text below the
    // error line in Error.log, which is why the expected logs end with it.
    void traceOn() {
        appState().zelvar.p_errorlog = QStringLiteral("ProgramStart 15.01.2024 09:00:00\r\n");
    }
};

// Program, command and active form are the same for every failure built here, so they recur in the
// expected log lines. The program also serves as the unit under which alias lists for missing
// indexes are looked up. Tests that need withObject or overflowed set them on the result.
Failure failure(int errnum, const QString& message, const QString& alias = {}) {
    Failure f;
    f.errnum = errnum;
    f.message = message;
    f.program = QStringLiteral("faktury.cmdulozit.click");
    f.command = QStringLiteral("=tableupdate(.t.)");
    f.alias = alias;
    f.activeForm = QStringLiteral("faktury");
    return f;
}

// ---- decisions and notices per error number -------------------------------------------------

struct NoticeCase {
    const char* name;
    bool sqlMode;
    int errnum;
    const char* message;
    ErrorDecision decision;
    const char* notice;  // nullptr: no notice at all
    NoticeWait wait;
    int seconds;
};

// Inherits the fixture for the fakes and WithParamInterface for the case, since the fixture itself
// is a plain test class without parameters.
class NoticeByNumber : public ErrorHandlerTest, public ::testing::WithParamInterface<NoticeCase> {};

// The alias fakvyst is passed for every number, yet only some notices carry it: error 3 gives "3
// fakvyst   File is in use", while 1705 leaves it out.
TEST_P(NoticeByNumber, ShowsTheNoticeAndDecides) {
    const NoticeCase& c = GetParam();
    // Set before the call because the same number can be handled differently in the two modes.
    appState().g_sqlverze = c.sqlMode;
    const ErrorDecision d =
        handler.errproc(failure(c.errnum, QString::fromUtf8(c.message), QStringLiteral("fakvyst")));
    EXPECT_EQ(d, c.decision);
    if (!c.notice) {
        EXPECT_TRUE(fakes.messages->notices.empty());
    } else {
        // ASSERT rather than EXPECT, since the lines below index the first notice and would read
        // past the end of an empty list.
        ASSERT_EQ(fakes.messages->notices.size(), 1u);
        EXPECT_EQ(fakes.messages->notices[0].text, QString::fromUtf8(c.notice));
        EXPECT_EQ(fakes.messages->notices[0].wait, c.wait);
        EXPECT_EQ(fakes.messages->notices[0].seconds, c.seconds);
    }
    EXPECT_TRUE(fakes.messages->boxes.empty());
}

// Shortens the table below, where nearly all decisions are to give up on the command and differ
// only in the kind.
constexpr ErrorDecision kReturn(ErrorKind k) { return {ErrorAction::Return, k}; }

// The kind follows the error even when the special handling does not apply: 1104 in local mode is
// still FileError and 26 is still MissingIndex, although both get the general notice. Number 12
// depends on its text as well, so without "index" in the message it falls to Other.
INSTANTIATE_TEST_SUITE_P(
    Cases, NoticeByNumber,
    ::testing::Values(
        NoticeCase{"Changed", false, 1585, "Record changed", kReturn(ErrorKind::Conflict),
                   "Záznam používá jiný uživatel - Počkejte na uvolnění záznamu", NoticeWait::Timed,
                   3},
        NoticeCase{"Locked", false, 109, "Record is locked", kReturn(ErrorKind::Locked),
                   "Záznam používá jiný uživatel - Počkejte na uvolnění záznamu", NoticeWait::Timed,
                   3},
        NoticeCase{"Duplicate", false, 1884, "Uniqueness violated", kReturn(ErrorKind::Duplicate),
                   "Duplicitní číslo záznamu - Proveďte opravu identifikace záznamu",
                   NoticeWait::Timed, 2},
        NoticeCase{"PassedOver", true, 1957, "x", kReturn(ErrorKind::PassedOver), nullptr,
                   NoticeWait::Timed, 0},
        NoticeCase{"FileInUse", false, 3, "File is in use", kReturn(ErrorKind::FileInUse),
                   "Hlášení systému č.: 3 fakvyst   File is in use", NoticeWait::Timed, 5},
        NoticeCase{"FolderExists", false, 1961, "exists", kReturn(ErrorKind::FolderExists), nullptr,
                   NoticeWait::Timed, 0},
        NoticeCase{"Other", false, 1705, "File access denied", kReturn(ErrorKind::Other),
                   "Hlášení systému č.: 1705  File access denied", NoticeWait::Timed, 5},
        NoticeCase{"Busy",
                   true,
                   1541,
                   "Connection is busy",
                   {ErrorAction::Retry, ErrorKind::ConnectionBusy},
                   "SQL Busy fakvyst",
                   NoticeWait::ForKey,
                   0},
        // File errors and missing indexes are handled so only in SQL mode.
        NoticeCase{"FileErrorLocal", false, 1104, "Error reading file",
                   kReturn(ErrorKind::FileError), "Hlášení systému č.: 1104  Error reading file",
                   NoticeWait::Timed, 5},
        NoticeCase{"IndexLocal", false, 26, "Table has no index order set",
                   kReturn(ErrorKind::MissingIndex),
                   "Hlášení systému č.: 26  Table has no index order set", NoticeWait::Timed, 5},
        // Error 12 without "index" in its text is a plain missing name.
        NoticeCase{"NameNotFound", true, 12, "Variable 'LCX' is not found",
                   kReturn(ErrorKind::Other), "Hlášení systému č.: 12  Variable 'LCX' is not found",
                   NoticeWait::Timed, 5}),
    [](const auto& info) { return std::string(info.param.name); });

// The alias of the failure must reach fetchAll unchanged and exactly once, as the recorded list is
// compared as a whole.
TEST_F(ErrorHandlerTest, BusyConnectionFetchesTheWholeCursor) {
    handler.errproc(failure(1541, QStringLiteral("Connection is busy"), QStringLiteral("adresy")));
    EXPECT_EQ(hooks->fetched, QStringList{QStringLiteral("adresy")});
}

// ---- file errors and the retry window -------------------------------------------------------

struct WindowCase {
    // Time between the start of the window in g_errorretrydatetime and the failure.
    int secondsAfterWindow;
    ErrorAction action;
    // True when the failure itself becomes the start of a new window, false when the stored start
    // has to stay as it was.
    bool newWindow;
};

class FileErrorWindow : public ErrorHandlerTest, public ::testing::WithParamInterface<WindowCase> {
protected:
    // The start is saved before the clock moves on, so the test can tell an untouched window from
    // one restarted at the failure.
    void SetUp() override {
        appState().g_sqlverze = true;
        windowStart = fakes.clock->current;
        appState().g_errorretrydatetime = windowStart;
        fakes.clock->current = windowStart.addSecs(GetParam().secondsAfterWindow);
    }
    QDateTime windowStart;
};

// A window has three parts. Below 15 seconds a file error is retried, from 15 to 30 seconds it is
// reported, and past 30 seconds it opens a new window and is retried again. At 10 seconds, for
// example, the command is repeated and the start stays; at 31 it is repeated and the start moves
// to the time of failure.
TEST_P(FileErrorWindow, RetriesOnlyOutsideTheQuietPart) {
    const WindowCase& c = GetParam();
    // Taken before errproc, because the pause before a retry moves the fake clock and a later
    // reading would no longer be the time of the failure.
    const QDateTime failedAt = fakes.clock->current;
    const ErrorDecision d = handler.errproc(failure(2005, QStringLiteral("Error writing file")));
    EXPECT_EQ(d.action, c.action);
    EXPECT_EQ(appState().g_errorretrydatetime, c.newWindow ? failedAt : windowStart);
    if (c.action == ErrorAction::Retry) {
        // A pause through the clock before the command is repeated; nothing shown.
        EXPECT_EQ(fakes.clock->sleeps, std::vector<int>{ErrorHandler::kFileRetryPauseMs});
        EXPECT_TRUE(fakes.messages->notices.empty());
    } else {
        EXPECT_TRUE(fakes.clock->sleeps.empty());
        EXPECT_EQ(fakes.messages->noticeTexts(),
                  QStringList{QStringLiteral("Hlášení systému č.: 2005  Error writing file")});
    }
}

// The values sit on the edges: 15 is the first second that is reported, 30 the last, and 31 the
// first that opens a new window.
INSTANTIATE_TEST_SUITE_P(Seconds, FileErrorWindow,
                         ::testing::Values(WindowCase{0, ErrorAction::Retry, false},
                                           WindowCase{10, ErrorAction::Retry, false},
                                           WindowCase{15, ErrorAction::Return, false},
                                           WindowCase{20, ErrorAction::Return, false},
                                           WindowCase{30, ErrorAction::Return, false},
                                           WindowCase{31, ErrorAction::Retry, true},
                                           WindowCase{35, ErrorAction::Retry, true}),
                         [](const auto& info) {
                             // Gives names such as At15s. Test names have to be unique within the
                             // suite, so two cases with the same number of seconds would clash.
                             return "At" + std::to_string(info.param.secondsAfterWindow) + "s";
                         });

TEST_F(ErrorHandlerTest, ReportedFileErrorGoesToErrorLogWithTheTrace) {
    appState().g_sqlverze = true;
    // Twenty seconds into the window lies in the part where errors are reported, so this failure
    // goes to Error.log and not to the retry log.
    appState().g_errorretrydatetime = fakes.clock->current.addSecs(-20);
    traceOn();
    handler.errproc(failure(1104, QStringLiteral("Error reading file"), QStringLiteral("fakvyst")));
    // The error line comes first and the trace follows it. Writing the trace also uses it up,
    // which the check after this one confirms.
    EXPECT_EQ(QString::fromUtf8(file(QStringLiteral("Error.log"))),
              QStringLiteral("15.01.2024 10:00:00, PC01, Program: faktury.cmdulozit.click, "
                             "Příkaz: =tableupdate(.t.), Error 1104: Error reading file, "
                             "Alias: fakvyst, ActiveForm: faktury\r\n"
                             "ProgramStart 15.01.2024 09:00:00\r\n"));
    EXPECT_TRUE(appState().zelvar.p_errorlog.isEmpty());
}

TEST_F(ErrorHandlerTest, RetriedFileErrorIsLoggedOnlyWhileTheTraceIsOn) {
    appState().g_sqlverze = true;
    // Ten seconds into the window means both calls below are retried. They differ in the trace,
    // and only the second may leave a file.
    appState().g_errorretrydatetime = fakes.clock->current.addSecs(-10);
    handler.errproc(failure(1103, QStringLiteral("Invalid seek offset")));
    EXPECT_FALSE(exists(QStringLiteral("Error_Retry.log")));

    traceOn();
    appState().zelvar.p_errorinfo = QStringLiteral("faktury");
    // With a local session present the station is written as PC01/klient in place of plain PC01.
    appState().g_oapplocalsession = knih::LocalSession{};
    handler.errproc(failure(1103, QStringLiteral("Invalid seek offset")));
    EXPECT_EQ(QString::fromUtf8(file(QStringLiteral("Error_Retry.log"))),
              QStringLiteral("15.01.2024 10:00:00, PC01/klient, RETRY ERROR no 1103: "
                             "Invalid seek offset, Program: faktury.cmdulozit.click, "
                             "Prikaz: =tableupdate(.t.), Info: faktury\r\n"));
    // Unlike a reported error, a retried one leaves the trace in place, so it is still there for
    // Error.log if the command fails for good later.
    EXPECT_FALSE(appState().zelvar.p_errorlog.isEmpty());
}

// The command fails on every attempt, so only the passing of time can end the loop. Each pause
// moves the fake clock forward until 15 seconds of the window are used up, and the next failure is
// then reported.
TEST_F(ErrorHandlerTest, PersistingFileErrorIsRetriedWithPausesThenReported) {
    appState().g_sqlverze = true;
    appState().g_errorretrydatetime = fakes.clock->current;
    int attempts = 0;
    const auto result = handler.run([&]() -> std::optional<Failure> {
        ++attempts;
        return failure(2005, QStringLiteral("Error writing file"));
    });
    ASSERT_TRUE(result);
    EXPECT_EQ(result->kind, ErrorKind::FileError);
    // Repeated for the first 15 seconds of the window, each time after a pause.
    EXPECT_EQ(attempts, 15000 / ErrorHandler::kFileRetryPauseMs + 1);
    EXPECT_EQ(fakes.clock->sleeps.size(), std::size_t(attempts - 1));
    for (int ms : fakes.clock->sleeps) EXPECT_EQ(ms, ErrorHandler::kFileRetryPauseMs);
    EXPECT_EQ(fakes.messages->noticeTexts(),
              QStringList{QStringLiteral("Hlášení systému č.: 2005  Error writing file")});
}

// The first two attempts fail within the retry part of the window and the third returns nullopt.
// run then returns nullopt as well, and the two failures on the way leave no notice.
TEST_F(ErrorHandlerTest, CommandThatRecoversReportsNothing) {
    appState().g_sqlverze = true;
    appState().g_errorretrydatetime = fakes.clock->current;
    int attempts = 0;
    const auto result = handler.run([&]() -> std::optional<Failure> {
        if (++attempts < 3) return failure(1104, QStringLiteral("Error reading file"));
        return std::nullopt;
    });
    EXPECT_FALSE(result);
    EXPECT_EQ(attempts, 3);
    EXPECT_TRUE(fakes.messages->notices.empty());
}

TEST_F(ErrorHandlerTest, RetriesAreBoundedEvenWhenEveryRepairSucceeds) {
    appState().g_sqlverze = true;
    // Each build is said to succeed though the index error keeps coming back, so errproc would ask
    // for a retry every time. Without a limit in run this loop would not end.
    hooks->alwaysBuilds = true;
    // The key has to equal the program set by failure(), otherwise no alias is found, no build is
    // tried and the first attempt already gives up.
    hooks->sqlIndex[QStringLiteral("faktury.cmdulozit.click")] = QStringLiteral("fakvyst");
    int attempts = 0;
    const auto result = handler.run([&]() -> std::optional<Failure> {
        ++attempts;
        return failure(1683, QStringLiteral("Index tag is not found"));
    });
    ASSERT_TRUE(result);
    EXPECT_EQ(result->kind, ErrorKind::MissingIndex);
    EXPECT_EQ(attempts, ErrorHandler::kMaxAttempts);
    // One notice for all attempts: the repaired ones stay silent and only giving up is shown, in
    // the general wording rather than the one used when no index could be built.
    EXPECT_EQ(fakes.messages->noticeTexts(),
              QStringList{QStringLiteral("Hlášení systému č.: 1683  Index tag is not found")});
}

// ---- the general error and Error.log --------------------------------------------------------

TEST_F(ErrorHandlerTest, OnlyTheFirstGeneralErrorOfARunReachesErrorLog) {
    // Set once for both failures. The first one writes the trace and clears it, so the second
    // finds it empty and is shown but not logged.
    traceOn();
    Failure first = failure(1705, QStringLiteral("File access denied"), QStringLiteral("banka"));
    first.withObject = QStringLiteral("txtcastka");
    handler.errproc(first);
    // The time shift would give a second entry a different stamp, 10:01:05, so a log line from the
    // later failure could not pass for the first.
    fakes.clock->current = fakes.clock->current.addSecs(65);
    handler.errproc(failure(1429, QStringLiteral("OLE error")));

    // The With part appears only because withObject was filled in, and it stands between the alias
    // and the active form.
    EXPECT_EQ(QString::fromUtf8(file(QStringLiteral("Error.log"))),
              QStringLiteral("15.01.2024 10:00:00, PC01, Program: faktury.cmdulozit.click, "
                             "Příkaz: =tableupdate(.t.), Error 1705: File access denied, "
                             "Alias: banka, With: txtcastka, ActiveForm: faktury\r\n"
                             "ProgramStart 15.01.2024 09:00:00\r\n"));
    EXPECT_TRUE(appState().zelvar.p_errorlog.isEmpty());
    EXPECT_EQ(fakes.messages->notices.size(), 2u);
}

TEST_F(ErrorHandlerTest, GeneralErrorAppendsToAnExistingErrorLog) {
    fakes.writeFile(QStringLiteral("Error.log"), "earlier run\r\n");
    traceOn();
    handler.errproc(failure(1705, QStringLiteral("File access denied")));
    // Only the beginning is compared, which is enough to show that the old content survives and
    // the new entry starts right after it.
    EXPECT_TRUE(file(QStringLiteral("Error.log")).startsWith("earlier run\r\n15.01.2024 10:00:00"));
}

TEST_F(ErrorHandlerTest, WithoutTraceNothingIsLogged) {
    appState().g_sqlverze = true;
    // Makes the first failure a retried one, which could write Error_Retry.log, while the second
    // takes the general path to Error.log. Both paths are thus tried with the trace off.
    appState().g_errorretrydatetime = fakes.clock->current;
    handler.errproc(failure(2005, QStringLiteral("Error writing file")));
    handler.errproc(failure(1705, QStringLiteral("File access denied")));
    EXPECT_FALSE(exists(QStringLiteral("Error.log")));
    EXPECT_FALSE(exists(QStringLiteral("Error_Retry.log")));
}

// ---- missing view indexes -------------------------------------------------------------------

class MissingIndexTest : public ErrorHandlerTest {
protected:
    // Indexes are built only in SQL mode; in local mode the same error would just get the general
    // notice.
    void SetUp() override { appState().g_sqlverze = true; }
    // Replaces the program of the failure, because the alias list is looked up by unit.
    ErrorDecision fail(const QString& unit) {
        Failure f = failure(1683, QStringLiteral("Index tag is not found"));
        f.program = unit;
        return handler.errproc(f);
    }
};

// The list is split at semicolons, and spaces and quotes are stripped from its entries. fvpoloz is
// asked for first and cannot be built, lcadr is a variable that resolves to adresy and is built,
// and this ends the search. pokladna is left alone although it could be built.
TEST_F(MissingIndexTest, BuildsTheUnitsAliasesUntilOneIsBuilt) {
    hooks->sqlIndex[QStringLiteral("faktury.init")] =
        QStringLiteral("'fvpoloz'; \"lcadr\" ;pokladna");
    hooks->openTables = {QStringLiteral("fvpoloz"), QStringLiteral("adresy")};
    hooks->variables[QStringLiteral("lcadr")] = QStringLiteral("adresy");
    hooks->buildable = {QStringLiteral("adresy"), QStringLiteral("pokladna")};

    EXPECT_EQ(fail(QStringLiteral("faktury.init")),
              (ErrorDecision{ErrorAction::Retry, ErrorKind::MissingIndex}));
    EXPECT_EQ(hooks->built, (QStringList{QStringLiteral("fvpoloz"), QStringLiteral("adresy")}));
    EXPECT_TRUE(fakes.messages->notices.empty());
    EXPECT_FALSE(exists(QStringLiteral("SQLIndex.log")));
}

// Without an alias list there is nothing to try, so the error is reported at once and the unit is
// not logged either.
TEST_F(MissingIndexTest, UnitWithoutRowIsReported) {
    EXPECT_EQ(fail(QStringLiteral("faktury.init")).action, ErrorAction::Return);
    EXPECT_EQ(fakes.messages->noticeTexts(),
              QStringList{QStringLiteral("Hlášení systému číslo: 1683 Index tag is not found")});
    EXPECT_EQ(fakes.messages->notices[0].seconds, 5);
    EXPECT_TRUE(hooks->built.isEmpty());
    EXPECT_FALSE(exists(QStringLiteral("SQLIndex.log")));
}

// The only alias of the unit, fakvyst, fails, so the unit is logged and the cursors from
// cursorInfo are tried next. fvpoloz fails too, but adresy is built and the command can be
// retried.
TEST_F(MissingIndexTest, NothingBuiltLogsTheUnitThenTriesTheWindowsCursors) {
    hooks->sqlIndex[QStringLiteral("faktury.init")] = QStringLiteral("fakvyst");
    hooks->cursorInfo = {QStringLiteral("fvpoloz"), QStringLiteral("adresy")};
    hooks->buildable = {QStringLiteral("adresy")};

    EXPECT_EQ(fail(QStringLiteral("faktury.init")).action, ErrorAction::Retry);
    EXPECT_EQ(hooks->built, (QStringList{QStringLiteral("fakvyst"), QStringLiteral("fvpoloz"),
                                         QStringLiteral("adresy")}));
    // ErrorLine.log holds just the name of the unit, without a time or line end, while
    // SQLIndex.log gets a stamped line.
    EXPECT_EQ(file(QStringLiteral("ErrorLine.log")), QByteArray("faktury.init"));
    EXPECT_EQ(file(QStringLiteral("SQLIndex.log")),
              QByteArray("faktury.init 15.01.2024 10:00:00\r\n"));

    // Nothing left to build: reported.
    EXPECT_EQ(fail(QStringLiteral("faktury.init")).action, ErrorAction::Return);
    // The fake builds an alias only once, so the second failure finds adresy used up. The single
    // notice also shows that the first, repaired failure was silent.
    EXPECT_EQ(fakes.messages->noticeTexts(),
              QStringList{QStringLiteral("Hlášení systému číslo: 1683 Index tag is not found")});
}

// No alias is buildable here, so every step gets as far as logging. A unit counts as new when it
// differs from the one just before it, not when it has never been seen.
TEST_F(MissingIndexTest, SqlIndexLogGetsALinePerNewUnit) {
    hooks->sqlIndex[QStringLiteral("faktury.init")] = QStringLiteral("fakvyst");
    hooks->sqlIndex[QStringLiteral("adresy.init")] = QStringLiteral("adresy");
    struct Step {
        const char* unit;
        int secondsLater;
    };
    // The delays add up to 0, 5, 12 and 15 seconds. The repeat at 5 seconds adds no line,
    // adresy.init at 12 does, and faktury.init at 15 is written again because another unit came
    // between.
    const Step steps[] = {
        {"faktury.init", 0}, {"faktury.init", 5}, {"adresy.init", 7}, {"faktury.init", 3}};
    for (const Step& s : steps) {
        fakes.clock->current = fakes.clock->current.addSecs(s.secondsLater);
        fail(QString::fromLatin1(s.unit));
    }
    EXPECT_EQ(file(QStringLiteral("SQLIndex.log")),
              QByteArray("faktury.init 15.01.2024 10:00:00\r\n"
                         "adresy.init 15.01.2024 10:00:12\r\n"
                         "faktury.init 15.01.2024 10:00:15\r\n"));
    EXPECT_EQ(file(QStringLiteral("ErrorLine.log")), QByteArray("faktury.init"));
}

// The class library row stands first on purpose: the window row must win through its kind, not its
// position.
TEST(SqlIndexRows, WindowRowBeforeClassLibraryMethod) {
    using Kind = knih::SqlIndexRow::Kind;
    const std::vector<knih::SqlIndexRow> rows{
        {Kind::ClassLibrary, QStringLiteral("fbase.load"), QStringLiteral("lib")},
        {Kind::Window, QStringLiteral("FAKTURY.LOAD"), QStringLiteral("fakvyst")},
        {Kind::Window, QStringLiteral("adresy.load"), QStringLiteral("adresy")},
    };
    struct Case {
        const char* unit;
        std::optional<QString> list;
    };
    // A window row has to match the whole unit regardless of case. A library row matches on the
    // method alone, so the LOAD of a grid column finds fbase.load, while init matches no row and
    // gives nullopt.
    const Case cases[] = {
        {"faktury.load", QStringLiteral("fakvyst")},
        {"pokladna.grid1.column2.LOAD", QStringLiteral("lib")},
        {"faktury.init", std::nullopt},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(knih::pickSqlIndexAliasList(rows, QString::fromLatin1(c.unit)), c.list) << c.unit;
    }
}

// ---- overflow, damaged files, lost connection -----------------------------------------------

TEST_F(ErrorHandlerTest, OverflowRefusesTheSaveNamingFieldAndValue) {
    Failure f = failure(39, QStringLiteral("Numeric overflow. Data was lost."));
    // Field name first, then the value as text; both are put into the message box.
    f.overflowed = {{QStringLiteral("cena"), QStringLiteral("12345678901,50")}};
    EXPECT_EQ(handler.errproc(f), (ErrorDecision{ErrorAction::Return, ErrorKind::Overflow}));
    ASSERT_EQ(fakes.messages->notices.size(), 1u);
    EXPECT_EQ(fakes.messages->notices[0].text,
              QStringLiteral("Upozornění: přeplněna hodnota numerické položky"));
    // The notice does not wait, so it does not hold up the box that carries the details.
    EXPECT_EQ(fakes.messages->notices[0].wait, NoticeWait::NoWait);
    ASSERT_EQ(fakes.messages->boxes.size(), 1u);
    EXPECT_EQ(
        fakes.messages->boxes[0].request.text,
        QStringLiteral("Záznam nebyl uložen.\nHodnota 12345678901,50 se nevejde do položky cena."));
    EXPECT_EQ(fakes.messages->boxes[0].request.title, QStringLiteral(" Upozornění"));
}

TEST_F(ErrorHandlerTest, DamagedMemoFileIsRepairedByTheHooks) {
    // The outcome of the repair alone decides between Retry and Return; the box is shown either
    // way, since it announces the attempt.
    for (bool repairs : {true, false}) {
        hooks->repairs = repairs;
        // The fake keeps collecting boxes, so without this the second round would find two.
        fakes.messages->boxes.clear();
        const ErrorDecision d = handler.errproc(failure(
            41, QStringLiteral(
                    "Memo file C:\\ZELVAR\\DATA\\1\\FAKVYST.FPT is missing or is invalid.")));
        EXPECT_EQ(d, (ErrorDecision{repairs ? ErrorAction::Retry : ErrorAction::Return,
                                    ErrorKind::DamagedFile}));
        ASSERT_EQ(fakes.messages->boxes.size(), 1u);
        EXPECT_EQ(fakes.messages->boxes[0].request.text,
                  QStringLiteral("Soubor c:\\zelvar\\data\\1\\fakvyst.fpt je poškozen.\n"
                                 "Program se jej pokusí automaticky opravit."));
        EXPECT_EQ(fakes.messages->boxes[0].request.icon, MessageIcon::Exclamation);
        EXPECT_EQ(fakes.messages->boxes[0].request.title, QStringLiteral(" Upozornění"));
    }
    // The path is cut out of the error message and put in lower case. The hook receives it without
    // .fpt, whereas the box shows it with the extension. Two equal entries stand for the two
    // rounds.
    EXPECT_EQ(hooks->repaired, QStringList(2, QStringLiteral("c:\\zelvar\\data\\1\\fakvyst")));
}

TEST_F(ErrorHandlerTest, LostConnection) {
    struct Case {
        const char* name;
        bool setupOpen;
        int handle;
        ErrorAction action;
        int reconnects;
        int endRuns;
        int notices;
    };
    // After a reconnect the handle decides: 5 leads to a retry, -1 ends the run. With the setup
    // window open no reconnect is tried, so the 5 in that row has no effect and a notice is shown
    // instead.
    const Case cases[] = {
        {"reconnected", false, 5, ErrorAction::Retry, 1, 0, 0},
        {"not restored", false, -1, ErrorAction::Return, 1, 1, 0},
        {"setup window open", true, 5, ErrorAction::Return, 0, 0, 1},
    };
    for (const Case& c : cases) {
        // Fresh hooks start the counters at zero for each case, and they need a handler of their
        // own because the one in the fixture holds other hooks.
        auto h = std::make_shared<FakeHooks>();
        h->setupOpen = c.setupOpen;
        h->handleAfterReconnect = c.handle;
        fakes.messages->notices.clear();
        ErrorHandler local(h);
        EXPECT_EQ(
            local.errproc(failure(1466, QStringLiteral("Connection handle is invalid"))).action,
            c.action)
            << c.name;
        EXPECT_EQ(h->reconnects, c.reconnects) << c.name;
        EXPECT_EQ(h->endRuns, c.endRuns) << c.name;
        EXPECT_EQ(int(fakes.messages->notices.size()), c.notices) << c.name;
    }
}

}  // namespace
}  // namespace zelvar::testing
