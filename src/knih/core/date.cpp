/*
 * Converts dates between text and an optional-like value in which an invalid QDate stands for the
 * empty date.
 */
#include "knih/core/date.h"

#include <QRegularExpression>

namespace zelvar::knih {

std::optional<Date> Date::parse(const QString& text) {
    const QString t = text.trimmed();
    // Blank text is a successful parse of an empty date, unlike nullopt for malformed text.
    if (t.isEmpty()) return Date();
    static const QRegularExpression german(QStringLiteral("^(\\d{1,2})\\.(\\d{1,2})\\.(\\d{4})$"));
    static const QRegularExpression iso(QStringLiteral("^(\\d{4})-(\\d{2})-(\\d{2})$"));
    int y = 0, m = 0, d = 0;
    if (auto g = german.match(t); g.hasMatch()) {
        d = g.captured(1).toInt();
        m = g.captured(2).toInt();
        y = g.captured(3).toInt();
    } else if (auto i = iso.match(t); i.hasMatch()) {
        y = i.captured(1).toInt();
        m = i.captured(2).toInt();
        d = i.captured(3).toInt();
    } else {
        return std::nullopt;
    }
    // The patterns check just the shape: "31.2.2024" matches but is no real day, so it ends as
    // nullopt. "15.1.24" already fails both patterns.
    const QDate q(y, m, d);
    if (!q.isValid()) return std::nullopt;
    return Date(q);
}

// Day and month are padded, so "5.1.2024" parsed and written again gives "05.01.2024".
QString Date::toText() const {
    return isEmpty() ? QString() : d_.toString(QStringLiteral("dd.MM.yyyy"));
}

QString Date::toIso() const {
    return isEmpty() ? QString() : d_.toString(QStringLiteral("yyyy-MM-dd"));
}

// QDate::addMonths already clamps the day to the end of the target month.
Date Date::addMonths(int n) const { return isEmpty() ? Date() : Date(d_.addMonths(n)); }

// An empty date stays empty whatever is added.
Date Date::addDays(int n) const { return isEmpty() ? Date() : Date(d_.addDays(n)); }

QString timeText(const QDateTime& t) { return t.time().toString(QStringLiteral("hh:mm:ss")); }

}  // namespace zelvar::knih
