// The global error handler (`errproc`) and what belongs to it: the decision per error number
// with its notice, the logs Error.log, Error_Retry.log, ErrorLine.log and SQLIndex.log, the
// building of missing view indexes through the data layer's hooks, the search-alias scan
// (ErrorIndexAlias), the tables' display names (KonvertDbfName) and the user texts of data
// errors (dekod_udalosti).
//
// A failure never passes unnoticed and never lets the program go on as if the command had
// worked: the handler either repeats the command after dealing with its cause, or shows its
// notice and sends the error back to the caller, whose operation stops.
#pragma once

#include <functional>
#include <memory>
#include <optional>

#include "knih/errors/dekodudalosti.h"
#include "knih/errors/errorhooks.h"
#include "knih/errors/errorindexalias.h"
#include "knih/errors/errorlogs.h"
#include "knih/errors/failure.h"
#include "knih/errors/konvertdbfname.h"

namespace zelvar::knih {

class ErrorHandler {
public:
    // Pause before a file error's command is repeated.
    static constexpr int kFileRetryPauseMs = 500;
    // Attempts of one command in run(); then its failure is reported and goes back anyway.
    static constexpr int kMaxAttempts = 40;
    // A file error is repeated within the first 15 seconds of a retry window, reported from 15
    // to 30 seconds, and after 30 seconds opens a new window.
    static constexpr qint64 kRetryWindowMs = 15000;
    static constexpr qint64 kRetryQuietEndMs = 30000;

    explicit ErrorHandler(std::shared_ptr<ErrorHandlerHooks> hooks = {});
    void setHooks(std::shared_ptr<ErrorHandlerHooks> hooks);
    ErrorHandlerHooks& hooks() const { return *hooks_; }

    // Decides on one failure: the first matching case of the error number shows its notice,
    // writes its logs and answers Retry or Return.
    ErrorDecision errproc(const Failure& failure);

    // Runs a command (it returns nullopt on success), hands each failure to errproc and repeats
    // the command while the answer is Retry, at most kMaxAttempts times. Returns the failure
    // that went back to the caller, or nullopt when the command succeeded.
    std::optional<HandledError> run(const std::function<std::optional<Failure>()>& command);

    // The kind of a failure by its number and text alone.
    static ErrorKind kindOf(const Failure& failure);

private:
    std::optional<ErrorDecision> missingIndex(const Failure& f);
    std::optional<ErrorDecision> fileError(const Failure& f);
    ErrorDecision overflow(const Failure& f);
    std::optional<ErrorDecision> damagedFile(const Failure& f);
    std::optional<ErrorDecision> lostConnection(const Failure& f);
    // Any other error: the general notice, and Error.log with the trace while the trace is on.
    ErrorDecision report(const Failure& f, ErrorKind kind);
    void logUnitWithoutIndexes(const QString& unit);
    QString station() const;

    std::shared_ptr<ErrorHandlerHooks> hooks_;
};

// The handler of the process; the start program attaches the data layer's hooks.
ErrorHandler& errorHandler();

}  // namespace zelvar::knih
