// Typed failures of the data layer. Every operation that can fail returns a DbError (or a
// Result<T> carrying one) to its caller; nothing is swallowed and nothing "goes on" after a
// failed save, seek or lock. The numbers are the engine error numbers the program shows and the
// global error handler (knih/errors) dispatches on; `message` is the Czech text for the user.
//
// For the server-mode helper: map driver errors to these kinds in your Dialect::classify
// (unique violation -> Duplicate, lock timeout / deadlock -> Locked, lost connection ->
// Connection); keep the driver's own text in `detail`.
#pragma once

#include <QString>
#include <utility>

namespace zelvar::knih {

namespace errnum {
constexpr int kFileInUse = 3;          // file in use (cannot open, locked exclusively)
constexpr int kNameNotFound = 12;      // table, column or alias unknown
constexpr int kNoOrder = 26;           // the table has no index order set
constexpr int kNumericOverflow = 39;   // value does not fit its numeric column
constexpr int kTypeMismatch = 107;     // value of another type than its column
constexpr int kRecordInUse = 109;      // row or table locked by another user
constexpr int kConnectionLost = 1466;  // the connection handle is not valid
constexpr int kUpdateConflict = 1585;  // the row was changed by another user
constexpr int kTagNotFound = 1683;     // index tag not found
constexpr int kDuplicateKey = 1884;    // duplicate value of a unique index
constexpr int kGeneric = 1104;         // any other failure of the engine (read / write error)
}  // namespace errnum

enum class ErrorKind {
    None,
    Locked,      // 109: busy after all retries
    Conflict,    // 1585: written back by key + original values, no row matched
    Duplicate,   // 1884: unique index
    Overflow,    // 39: numeric value too wide for its column (the save is refused)
    FileInUse,   // 3
    NotFound,    // 12 / 1683: unknown table, column, alias or tag
    Connection,  // 1466: connection lost or not open
    Failed,      // anything else
};

// Texts the program shows for these failures.
inline const QString kTextLocked =
    QStringLiteral("Záznam používá jiný uživatel - Počkejte na uvolnění záznamu");
inline const QString kTextConflict = QStringLiteral("Záznam byl modifikován jiným uživatelem.");
inline const QString kTextOverwriteQuestion =
    QStringLiteral("Záznam byl modifikován jiným uživatelem. Přepsat?");
inline const QString kTextDuplicate =
    QStringLiteral("Duplicitní číslo záznamu - Proveďte opravu identifikace záznamu");
inline const QString kTextOverflow =
    QStringLiteral("Upozornění: přeplněna hodnota numerické položky ");

struct DbError {
    ErrorKind kind = ErrorKind::None;
    int number = 0;   // engine error number (errnum::...)
    QString message;  // Czech text for the user
    QString detail;   // driver text, statement or table: for logs, never parsed

    bool isError() const { return kind != ErrorKind::None; }
    explicit operator bool() const { return isError(); }

    static DbError none() { return {}; }
    static DbError locked(QString detail = {}) {
        return {ErrorKind::Locked, errnum::kRecordInUse, kTextLocked, std::move(detail)};
    }
    static DbError conflict(QString detail = {}) {
        return {ErrorKind::Conflict, errnum::kUpdateConflict, kTextConflict, std::move(detail)};
    }
    // `message` is the table-specific text of the unique index when it declares one.
    static DbError duplicate(QString message = {}, QString detail = {}) {
        return {ErrorKind::Duplicate, errnum::kDuplicateKey,
                message.isEmpty() ? kTextDuplicate : std::move(message), std::move(detail)};
    }
    // "Upozornění: přeplněna hodnota numerické položky celkem: 123456789.00"
    static DbError overflow(const QString& field, const QString& value) {
        return {ErrorKind::Overflow, errnum::kNumericOverflow,
                kTextOverflow + field + QStringLiteral(": ") + value, field};
    }
    static DbError notFound(const QString& what, int number = errnum::kNameNotFound) {
        return {ErrorKind::NotFound, number, what, what};
    }
    static DbError failed(QString message, QString detail = {}) {
        return {ErrorKind::Failed, errnum::kGeneric, std::move(message), std::move(detail)};
    }
};

// A value or the failure that prevented it.
template <class T>
class Result {
public:
    Result(T value) : value_(std::move(value)) {}
    Result(DbError error) : error_(std::move(error)) {}
    bool ok() const { return !error_.isError(); }
    explicit operator bool() const { return ok(); }
    const T& value() const { return value_; }
    T& value() { return value_; }
    const T& operator*() const { return value_; }
    const DbError& error() const { return error_; }

private:
    T value_{};
    DbError error_;
};

}  // namespace zelvar::knih
