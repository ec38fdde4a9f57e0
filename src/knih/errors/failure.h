// What the error handler is told about a failure and what it answers: the error numbers the
// program treats (the database engine's numbers, shown to the user as they are), the failure
// description, and the decision with the kind of error that goes back to the caller.
#pragma once

#include <QString>
#include <vector>

namespace zelvar::knih {

namespace errnum {
inline constexpr int kFileInUse = 3;
inline constexpr int kNameNotFound = 12;
inline constexpr int kNoOrder = 26;
inline constexpr int kNumericOverflow = 39;
inline constexpr int kMemoFile = 41;
inline constexpr int kRecordLocked = 109;
inline constexpr int kInvalidPosition = 1103;
inline constexpr int kReadError = 1104;
inline constexpr int kConnectionInvalid = 1466;
inline constexpr int kConnectionBusy = 1541;
inline constexpr int kRecordChanged = 1585;
inline constexpr int kTagNotFound = 1683;
inline constexpr int kDuplicateKey = 1884;
inline constexpr int kPassedOver = 1957;
inline constexpr int kFolderExists = 1961;
inline constexpr int kFileError = 2005;
}  // namespace errnum

// A numeric field whose value does not fit its width, with the value as the user typed it.
struct OverflowedField {
    QString field;
    QString value;
};

struct Failure {
    int errnum = 0;
    QString message;     // the error text
    QString program;     // the failing code unit
    QString command;     // the failing source line or command text
    QString alias;       // the current alias
    QString withObject;  // the object a "With" block works on; empty outside such a block
    QString activeForm;  // the active window's name
    std::vector<OverflowedField> overflowed;  // error 39: the fields that did not fit
};

enum class ErrorAction {
    Retry,   // the cause was dealt with (or is worth waiting for): repeat the command
    Return,  // the command stops and the error goes back to its caller
};

// The kind of error the caller receives; it chooses its typed result from it.
enum class ErrorKind {
    MissingIndex,    // 12, 26, 1683 on a view without its indexes
    FileError,       // 1103, 1104, 2005
    Overflow,        // 39: the save is refused
    DamagedFile,     // 41, 2005 naming a memo file
    ConnectionLost,  // 1466
    ConnectionBusy,  // 1541
    Conflict,        // 1585
    Locked,          // 109: still locked after the store's own retries
    Duplicate,       // 1884
    PassedOver,      // 1957
    FileInUse,       // 3
    FolderExists,    // 1961
    Other,
};

struct ErrorDecision {
    ErrorAction action = ErrorAction::Return;
    ErrorKind kind = ErrorKind::Other;
    bool operator==(const ErrorDecision&) const = default;
};

// A failure that went back to the caller, with its kind.
struct HandledError {
    Failure failure;
    ErrorKind kind = ErrorKind::Other;
};

}  // namespace zelvar::knih
