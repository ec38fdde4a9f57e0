// Czech display of values in reports: numbers with a decimal comma ("1 234,50"), dates as
// "dd.mm.yyyy", logical values as "Ano"/"Ne". A text object's format is one of
//   N<places>   number grouped by thousands with that many decimals   N2: "1 234,50"
//   F<places>   number without grouping                               F2: "1234,50"
//   a date pattern of dd d mm m yyyy yy (and hh h nn ss for a time)   "dd.mm.yyyy"
// Other characters of a date pattern are printed as they are.
#pragma once

#include <QString>
#include <optional>

#include "knih/core/value.h"

namespace zelvar::knih::report {

// The default display of a value: numbers at their own scale without grouping ("0,30"),
// dates "dd.mm.yyyy" (empty date: empty text), date-times "dd.mm.yyyy hh:mm:ss", logical
// "Ano"/"Ne", null as empty text.
QString displayText(const Value& value);

class DisplayFormat {
public:
    DisplayFormat() = default;  // the default display
    // Parses a format; nullopt with the reason in `error` when it is none of the forms above.
    static std::optional<DisplayFormat> parse(const QString& text, QString* error);

    // The value in this format. A number format refuses a text, a date or a logical value, a
    // date pattern refuses anything but dates (the reason in `error`); null is always empty.
    std::optional<QString> apply(const Value& value, QString* error) const;

    const QString& text() const { return text_; }
    bool isDefault() const { return kind_ == Kind::Default; }

private:
    enum class Kind { Default, Number, Date };
    Kind kind_ = Kind::Default;
    bool group_ = false;
    int places_ = 0;
    QString text_;
};

}  // namespace zelvar::knih::report
