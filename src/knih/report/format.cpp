/*
 * Turns report values into printed text, either in their plain display form or through a layout's
 * format. A format string is parsed once into a number, date or default kind, and applying it then
 * checks that kind against the value's type. Both date paths share one pattern routine. Failures
 * return nullopt after writing to `error` without a null check, so callers must pass a real
 * pointer.
 */
#include "knih/report/format.h"

#include <QRegularExpression>

namespace zelvar::knih::report {

namespace {

QString two(int n) { return QStringLiteral("%1").arg(n, 2, 10, QLatin1Char('0')); }

// Applies a date pattern: runs of d, m, y, h, n, s are the fields, everything else is literal.
QString datePattern(const QString& pattern, const QDate& d, const QTime& t) {
    QString out;
    // The loop header has no increment: each pass consumes a whole run of equal characters, at
    // least one, so it always advances.
    for (int i = 0; i < pattern.size();) {
        const QChar c = pattern[i];
        int run = 1;
        while (i + run < pattern.size() && pattern[i + run] == c) ++run;
        switch (c.unicode()) {
            case 'd':
                // Run length selects padding: for 5 March, "d.m." gives "5.3." and "dd.mm." gives
                // "05.03.".
                out += run >= 2 ? two(d.day()) : QString::number(d.day());
                break;
            case 'm':
                out += run >= 2 ? two(d.month()) : QString::number(d.month());
                break;
            case 'y':
                // Fewer than four y's print the last two digits, so 2024 becomes "24".
                out += run >= 4 ? QStringLiteral("%1").arg(d.year(), 4, 10, QLatin1Char('0'))
                                : two(d.year() % 100);
                break;
            case 'h':
                out += run >= 2 ? two(t.hour()) : QString::number(t.hour());
                break;
            case 'n':
                // Minutes use n because m is already the month; even a single n is zero-padded.
                out += two(t.minute());
                break;
            case 's':
                out += two(t.second());
                break;
            default:
                out += QString(run, c);
                break;
        }
        i += run;
    }
    return out;
}

}  // namespace

QString displayText(const Value& value) {
    switch (typeOf(value)) {
        case ValueType::Null:
            return {};
        case ValueType::Text:
            return std::get<QString>(value);
        case ValueType::Number: {
            const Decimal& d = std::get<Decimal>(value);
            // Using the number's own scale keeps all its decimal places.
            return d.format(d.scale(), false);
        }
        case ValueType::Date:
            return std::get<Date>(value).toText();
        case ValueType::DateTime: {
            const QDateTime& t = std::get<QDateTime>(value);
            if (!t.isValid()) return {};
            return datePattern(QStringLiteral("dd.mm.yyyy hh:nn:ss"), t.date(), t.time());
        }
        case ValueType::Logical:
            return std::get<bool>(value) ? QStringLiteral("Ano") : QStringLiteral("Ne");
    }
    return {};
}

std::optional<DisplayFormat> DisplayFormat::parse(const QString& text, QString* error) {
    DisplayFormat f;
    f.text_ = text;
    if (text.isEmpty()) return f;
    // Case-sensitive and anchored: "N2" means grouped with 2 places, "F0" ungrouped with none,
    // while "n2" falls through and is refused.
    static const QRegularExpression number(QStringLiteral("^([NF])([0-9]{1,2})$"));
    if (const auto m = number.match(text); m.hasMatch()) {
        f.kind_ = Kind::Number;
        f.group_ = m.captured(1) == QLatin1String("N");
        f.places_ = m.captured(2).toInt();
        // Two digits can request up to 99 places, hence the separate limit.
        if (f.places_ > Decimal::kMaxScale) {
            *error = QStringLiteral("formát „%1“ má víc než %2 desetinných míst")
                         .arg(text)
                         .arg(Decimal::kMaxScale);
            return std::nullopt;
        }
        return f;
    }
    static const QRegularExpression date(QStringLiteral("[dmy]"));
    // One lower-case d, m or y is enough, so "hh:nn" alone is refused as unknown.
    if (text.contains(date)) {
        f.kind_ = Kind::Date;
        return f;
    }
    *error = QStringLiteral("neznámý formát „%1“ (čísla N2, F0, data dd.mm.yyyy)").arg(text);
    return std::nullopt;
}

std::optional<QString> DisplayFormat::apply(const Value& value, QString* error) const {
    // Nulls leave before the type checks, so they print as empty text under any format instead of
    // failing.
    if (kind_ == Kind::Default || isNull(value)) return displayText(value);
    const ValueType type = typeOf(value);
    if (kind_ == Kind::Number) {
        if (type != ValueType::Number) {
            *error = QStringLiteral("číselný formát „%1“ nelze použít na hodnotu „%2“")
                         .arg(text_, displayText(value));
            return std::nullopt;
        }
        return std::get<Decimal>(value).format(places_, group_);
    }
    if (type == ValueType::Date) {
        const Date& d = std::get<Date>(value);
        if (d.isEmpty()) return QString();
        // A plain date has no time, so h, n and s fields print as midnight.
        return datePattern(text_, d.qdate(), QTime(0, 0));
    }
    if (type == ValueType::DateTime) {
        const QDateTime& t = std::get<QDateTime>(value);
        if (!t.isValid()) return QString();
        return datePattern(text_, t.date(), t.time());
    }
    *error = QStringLiteral("formát data „%1“ nelze použít na hodnotu „%2“")
                 .arg(text_, displayText(value));
    return std::nullopt;
}

}  // namespace zelvar::knih::report
