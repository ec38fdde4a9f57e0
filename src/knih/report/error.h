// Failures of the report engine: a Czech text for the user that names the layout, the band, the
// object and the expression at fault. Nothing in the engine throws past its interface.
#pragma once

#include <QString>
#include <utility>

namespace zelvar::knih::report {

struct ReportError {
    QString message;  // empty: no error

    bool isError() const { return !message.isEmpty(); }
    explicit operator bool() const { return isError(); }
};

// A value or the failure that prevented it.
template <class T>
class ReportResult {
public:
    ReportResult(T value) : value_(std::move(value)) {}
    ReportResult(ReportError error) : error_(std::move(error)) {}
    bool ok() const { return !error_.isError(); }
    explicit operator bool() const { return ok(); }
    const T& value() const { return value_; }
    T& value() { return value_; }
    const T& operator*() const { return value_; }
    const T* operator->() const { return &value_; }
    T* operator->() { return &value_; }
    const ReportError& error() const { return error_; }

private:
    T value_{};
    ReportError error_;
};

}  // namespace zelvar::knih::report
