/*
 * Turns a failed command into a repeat or an error for the caller. run() executes the command and
 * passes its failures to errproc(), which tries the cases in a fixed order; a helper that answers
 * nullopt leaves the failure to the cases after it. Index building, reconnecting and file repair
 * go through the hooks. The start of the retry window, the trace text and the connection handle
 * live in appState(), so one command's failure affects how a later one is treated.
 */
#include "knih/errors/errorhandler.h"

#include "knih/core/appstate.h"
#include "knih/core/services.h"

namespace zelvar::knih {

namespace {

const QString kMemoExtension = QStringLiteral(".fpt");

QString number(int n) { return QString::number(n); }

bool isFileError(int n) {
    return n == errnum::kFileError || n == errnum::kInvalidPosition || n == errnum::kReadError;
}

// These numbers are not specific to indexes, so the text must mention one too: number 12 for an
// unknown variable stays an ordinary error.
bool isIndexError(const Failure& f) {
    return (f.errnum == errnum::kNameNotFound || f.errnum == errnum::kNoOrder ||
            f.errnum == errnum::kTagNotFound) &&
           f.message.contains(QStringLiteral("index"), Qt::CaseInsensitive);
}

bool namesMemoFile(const Failure& f) {
    return (f.errnum == errnum::kMemoFile || f.errnum == errnum::kFileError) &&
           f.message.contains(kMemoExtension, Qt::CaseInsensitive);
}

void indexNotice(const Failure& f) {
    messages().notice(
        QStringLiteral("Hlášení systému číslo: ") + number(f.errnum) + QLatin1Char(' ') + f.message,
        NoticeWait::Timed, 5);
}

constexpr ErrorDecision retry(ErrorKind kind) { return {ErrorAction::Retry, kind}; }
constexpr ErrorDecision giveBack(ErrorKind kind) { return {ErrorAction::Return, kind}; }

}  // namespace

ErrorHandler::ErrorHandler(std::shared_ptr<ErrorHandlerHooks> hooks) { setHooks(std::move(hooks)); }

void ErrorHandler::setHooks(std::shared_ptr<ErrorHandlerHooks> hooks) {
    // A null argument installs the do-nothing defaults, so hooks_ can be dereferenced everywhere
    // without a check.
    hooks_ = hooks ? std::move(hooks) : std::make_shared<ErrorHandlerHooks>();
}

ErrorKind ErrorHandler::kindOf(const Failure& f) {
    // The tests that read the text come before the plain number tests. Number 2005 satisfies both
    // namesMemoFile and isFileError, and only this order yields DamagedFile when the text names a
    // .fpt file.
    if (isIndexError(f)) return ErrorKind::MissingIndex;
    if (namesMemoFile(f)) return ErrorKind::DamagedFile;
    if (isFileError(f.errnum)) return ErrorKind::FileError;
    switch (f.errnum) {
        case errnum::kNumericOverflow:
            return ErrorKind::Overflow;
        case errnum::kConnectionInvalid:
            return ErrorKind::ConnectionLost;
        case errnum::kConnectionBusy:
            return ErrorKind::ConnectionBusy;
        case errnum::kRecordChanged:
            return ErrorKind::Conflict;
        case errnum::kRecordLocked:
            return ErrorKind::Locked;
        case errnum::kDuplicateKey:
            return ErrorKind::Duplicate;
        case errnum::kPassedOver:
            return ErrorKind::PassedOver;
        case errnum::kFileInUse:
            return ErrorKind::FileInUse;
        case errnum::kFolderExists:
            return ErrorKind::FolderExists;
        default:
            return ErrorKind::Other;
    }
}

ErrorDecision ErrorHandler::errproc(const Failure& f) {
    if (auto d = missingIndex(f)) return *d;
    // With g_sqlverze set, a 2005 naming a .fpt file is first repeated here as a passing file
    // error; damagedFile() gets it only in the quiet part of the retry window. Without g_sqlverze
    // it goes to the repair at once.
    if (auto d = fileError(f)) return *d;
    if (f.errnum == errnum::kNumericOverflow) return overflow(f);
    if (auto d = damagedFile(f)) return *d;
    if (auto d = lostConnection(f)) return *d;
    switch (f.errnum) {
        case errnum::kConnectionBusy:
            messages().notice(QStringLiteral("SQL Busy ") + f.alias, NoticeWait::ForKey);
            // The remaining rows are fetched before the repeat because a cursor still fetching
            // keeps its connection busy, and the command would meet the same error again.
            hooks_->fetchAll(f.alias);
            return retry(ErrorKind::ConnectionBusy);
        case errnum::kRecordChanged:
            messages().notice(
                QStringLiteral("Záznam používá jiný uživatel - Počkejte na uvolnění záznamu"),
                NoticeWait::Timed, 3);
            return giveBack(ErrorKind::Conflict);
        case errnum::kRecordLocked:
            // The store has already retried the lock; the user is told as for a changed record.
            messages().notice(
                QStringLiteral("Záznam používá jiný uživatel - Počkejte na uvolnění záznamu"),
                NoticeWait::Timed, 3);
            return giveBack(ErrorKind::Locked);
        case errnum::kDuplicateKey:
            messages().notice(
                QStringLiteral("Duplicitní číslo záznamu - Proveďte opravu identifikace záznamu"),
                NoticeWait::Timed, 2);
            return giveBack(ErrorKind::Duplicate);
        case errnum::kPassedOver:
            return giveBack(ErrorKind::PassedOver);
        case errnum::kFileInUse:
            messages().notice(QStringLiteral("Hlášení systému č.: ") + number(f.errnum) +
                                  QLatin1Char(' ') + f.alias + QStringLiteral("   ") + f.message,
                              NoticeWait::Timed, 5);
            return giveBack(ErrorKind::FileInUse);
        case errnum::kFolderExists:
            return giveBack(ErrorKind::FolderExists);
        default:
            // Failures that a helper declined also end here, such as an index error without
            // g_sqlverze or a lost connection while the SQL setup is open; kindOf() keeps their
            // specific kind for the caller.
            return report(f, kindOf(f));
    }
}

std::optional<ErrorDecision> ErrorHandler::missingIndex(const Failure& f) {
    if (!appState().g_sqlverze || !isIndexError(f)) return std::nullopt;
    const std::optional<QString> list = hooks_->sqlIndexAliasList(f.program);
    // No row and an empty list differ: without a row the search ends here with a notice, while a
    // list with no usable entry goes on to the log and the c_CursorInfo aliases.
    if (!list) {
        indexNotice(f);
        return giveBack(ErrorKind::MissingIndex);
    }
    // The first successful build ends the loop. If the command then fails for want of another
    // index, run() brings it back here.
    for (const QString& entry : splitAliasList(*list)) {
        if (hooks_->buildViewIndexes(hooks_->resolveAlias(entry))) {
            return retry(ErrorKind::MissingIndex);
        }
    }
    logUnitWithoutIndexes(f.program);
    for (const QString& alias : hooks_->cursorInfoAliases()) {
        if (hooks_->buildViewIndexes(alias)) return retry(ErrorKind::MissingIndex);
    }
    indexNotice(f);
    return giveBack(ErrorKind::MissingIndex);
}

void ErrorHandler::logUnitWithoutIndexes(const QString& unit) {
    // ErrorLine.log keeps the last such unit, so a unit failing again and again is logged once.
    const std::optional<QString> last = readProgramFile(kErrorLineLog);
    if (last && last->compare(unit, Qt::CaseInsensitive) == 0) return;
    // Only the latest unit is remembered, so failures in units A, A, B, A add three lines to
    // SQLIndex.log: A, B and A again.
    replaceProgramFile(kErrorLineLog, unit);
    appendProgramLog(kSqlIndexLog, sqlIndexLogLine(unit, clock().now()));
}

std::optional<ErrorDecision> ErrorHandler::fileError(const Failure& f) {
    if (!appState().g_sqlverze || !isFileError(f.errnum)) return std::nullopt;
    AppState& s = appState();
    const QDateTime now = clock().now();
    // A window start that is missing or lies ahead (the clock was set back) counts as long ago.
    const qint64 since =
        s.g_errorretrydatetime.isValid() ? s.g_errorretrydatetime.msecsTo(now) : -1;
    // Measured from the window start: 14999 ms is repeated, 15000 to 30000 ms is passed on to the
    // later cases, and 30001 ms opens a new window. The start is shared by all commands, so one
    // that first fails 14 seconds into a window has about one second of repeats left.
    const bool longAgo = since < 0 || since > kRetryQuietEndMs;
    if (!longAgo && since >= kRetryWindowMs) return std::nullopt;

    if (!s.zelvar.p_errorlog.isEmpty()) {
        appendProgramLog(kErrorRetryLog,
                         errorRetryLogLine(f, now, station(), s.zelvar.p_errorinfo));
    }
    // The start moves only when a window opens. Moving it at each repeat would keep the elapsed
    // time near the 500 ms pause, and the window would never run out.
    if (longAgo) s.g_errorretrydatetime = now;
    clock().sleepMs(kFileRetryPauseMs);
    return retry(ErrorKind::FileError);
}

ErrorDecision ErrorHandler::overflow(const Failure& f) {
    // The save is refused: a value that does not fit is never replaced by 0 behind the user's
    // back.
    messages().notice(QStringLiteral("Upozornění: přeplněna hodnota numerické položky"),
                      NoticeWait::NoWait);
    QString text = QStringLiteral("Záznam nebyl uložen.");
    for (const OverflowedField& field : f.overflowed) {
        text += QStringLiteral("\nHodnota ") + field.value +
                QStringLiteral(" se nevejde do položky ") + field.field + QLatin1Char('.');
    }
    messages().warning(text, kTitleWarning);
    return giveBack(ErrorKind::Overflow);
}

std::optional<ErrorDecision> ErrorHandler::damagedFile(const Failure& f) {
    if (!namesMemoFile(f)) return std::nullopt;
    const QString lower = f.message.toLower();
    const qsizetype ext = lower.indexOf(kMemoExtension);
    // The file name is the text between the last blank before the extension and the extension
    // itself. In "memo file ab.fpt" the blank is at 9 and the extension at 12, so mid(10, 2) gives
    // "ab"; with no blank, -1 makes the name start at 0. The ext > 0 test matters because
    // lastIndexOf() takes a start of -1 as the end of the text.
    const qsizetype blank = ext > 0 ? lower.lastIndexOf(QLatin1Char(' '), ext - 1) : -1;
    const QString name = lower.mid(blank + 1, ext - blank - 1);
    messages().warning(
        QStringLiteral("Soubor ") + name + kMemoExtension +
            QStringLiteral(" je poškozen.\nProgram se jej pokusí automaticky opravit."),
        kTitleWarning);
    // Only a repair that was made makes the command worth repeating.
    if (hooks_->repairFile(name)) return retry(ErrorKind::DamagedFile);
    return giveBack(ErrorKind::DamagedFile);
}

std::optional<ErrorDecision> ErrorHandler::lostConnection(const Failure& f) {
    if (f.errnum != errnum::kConnectionInvalid || hooks_->sqlSetupOpen()) return std::nullopt;
    hooks_->reconnect();
    // reconnect() returns nothing, so the handle is the only sign of success; zero or a negative
    // value ends the run, and the error still goes back so that the caller stops.
    if (appState().g_sqlhandle > 0) return retry(ErrorKind::ConnectionLost);
    hooks_->endRun();
    return giveBack(ErrorKind::ConnectionLost);
}

ErrorDecision ErrorHandler::report(const Failure& f, ErrorKind kind) {
    messages().notice(QStringLiteral("Hlášení systému č.: ") + number(f.errnum) +
                          QStringLiteral("  ") + f.message,
                      NoticeWait::Timed, 5);
    // Only the first such error of a run is written: the trace is emptied once it is in the
    // log, which switches the logs off.
    QString& trace = appState().zelvar.p_errorlog;
    // The trace is cleared only after a successful append, so a failed write leaves it for the
    // next report. Clearing it also stops the retry log, since fileError() tests the same text.
    if (!trace.isEmpty() &&
        appendProgramLog(kErrorLog, errorLogLine(f, clock().now(), station()) + trace)) {
        trace.clear();
    }
    return giveBack(kind);
}

std::optional<HandledError> ErrorHandler::run(
    const std::function<std::optional<Failure>()>& command) {
    for (int attempt = 1;; ++attempt) {
        std::optional<Failure> failure = command();
        if (!failure) return std::nullopt;
        // The limit is checked before errproc(), so the 40th failure is reported without another
        // pause, repair or reconnect. It also ends loops in which each repeat seems justified,
        // such as a build that succeeds without curing the error.
        if (attempt >= kMaxAttempts) {
            const ErrorKind kind = kindOf(*failure);
            report(*failure, kind);
            return HandledError{*failure, kind};
        }
        const ErrorDecision d = errproc(*failure);
        if (d.action == ErrorAction::Return) return HandledError{*failure, d.kind};
    }
}

QString ErrorHandler::station() const { return logStation(hooks_->stationName()); }

// Built on first use with the default hooks; setHooks() can replace them later without changing
// the reference callers hold.
ErrorHandler& errorHandler() {
    static ErrorHandler handler;
    return handler;
}

}  // namespace zelvar::knih
