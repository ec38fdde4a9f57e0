/*
 * Works out starting values, growth and captions for the small dialogs, mostly by falling back to
 * a default when the given value does not suit.
 */
#include "knih/controls/logic/dialogrules.h"

namespace zelvar::knih {

Value inputInitialValue(const Value& value) {
    switch (typeOf(value)) {
        case ValueType::Text:
        case ValueType::Number:
        case ValueType::Date:
            return value;
        case ValueType::DateTime:
            // Only the date part is kept; the time is dropped.
            return Value{Date(std::get<QDateTime>(value).date())};
        case ValueType::Null:
        case ValueType::Logical:
            return Value{QString()};
    }
    return Value{QString()};
}

InputGrowth inputGrowth(int labelGrowth, int boxGrowth) {
    // A label growth of 20 and a box growth of 10 give window 30, buttons 15 and box 20.
    const int window = labelGrowth + boxGrowth;
    return {window, window / 2, labelGrowth};
}

const QStringList& reportDateKinds() {
    // The position is the kind's number, so reordering would change what a remembered number
    // means.
    static const QStringList kinds{QStringLiteral("Datum vystavení"),
                                   QStringLiteral("Datum zaúčtování"), QStringLiteral("Datum UZP")};
    return kinds;
}

int reportDateKind(const Value& remembered) {
    if (typeOf(remembered) != ValueType::Number) return 1;
    const Decimal n = numberOf(remembered);
    // Comparing with each whole number rejects 0, 4 and 1.5 alike; they end as kind 1.
    for (int kind = 1; kind <= reportDateKinds().size(); ++kind)
        if (n == Decimal(kind)) return kind;
    return 1;
}

Date reportDateAtOpening(const Value& callerDate, const Date& today) {
    if (typeOf(callerDate) == ValueType::Date && !dateOf(callerDate).isEmpty())
        return dateOf(callerDate);
    return today;
}

QString ssmemoCaption(const QString& title) { return title.isEmpty() ? kSsmemoCaption : title; }

// The match is case-sensitive and may stand anywhere in the caption.
bool ssmemoLarge(const QString& caption) { return caption.contains(QLatin1String("GDPR")); }

}  // namespace zelvar::knih
