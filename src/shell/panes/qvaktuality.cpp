/*
 * Decides when the news prompt is due and what the user's answer does to the next date. A
 * NewsState is read from the workstation's file, passed to newsPromptDue and then to newsChoose,
 * and is meant to be written back with writeNewsState when either of them sets its store flag. The
 * remaining functions supply the prompt's list, its link and the About texts.
 */
#include "shell/panes/qvaktuality.h"

#include "knih/core/value.h"
#include "knih/settings/variables.h"
#include "knih/settings/windowsettings.h"

namespace zelvar::shell::panes {

QStringList aktualityEntries() {
    return {QStringLiteral("Zobazit ihned"), QStringLiteral("Zobrazit příště"),
            QStringLiteral("Zobrazit s periodou 2 týdny"),
            QStringLiteral("Zobrazit s periodou měsíc"),
            QStringLiteral("Zobrazit s periodou 2 měsíce")};
}

QString aktualityPath() {
    const knih::WindowSettings settings(QStringLiteral("qvaktuality"), nullptr, nullptr);
    return settings.memstanice(kAktualityFile, {}, QStringLiteral("Data"));
}

NewsState readNewsState(const QString& path) {
    NewsState state;
    knih::VariableSet vars;
    if (vars.read(path) != knih::ReadResult::Read) return state;
    if (const knih::Variable* v = vars.find(QStringLiteral("p_datumzobraz"));
        v && !knih::isArray(*v))
        state.p_datumzobraz = knih::dateOf(std::get<knih::Value>(*v)).qdate();
    if (const knih::Variable* v = vars.find(QStringLiteral("p_interval"));
        v && !knih::isArray(*v)) {
        const int i = int(knih::numberOf(std::get<knih::Value>(*v)).toInt64());
        // A stored interval outside 1 to 3 is ignored and the default 2 stays.
        if (i >= 1 && i <= 3) state.p_interval = i;
    }
    return state;
}

void writeNewsState(const QString& path, const NewsState& state) {
    knih::VariableSet vars;
    vars.set(QStringLiteral("p_datumzobraz"), knih::Value(knih::Date(state.p_datumzobraz)));
    vars.set(QStringLiteral("p_interval"), knih::Value(knih::Decimal(state.p_interval)));
    vars.write(path);
}

// An unknown interval counts as a month. Qt cuts a month step to the last day of a shorter month:
// 31 January 2024 plus one month gives 29 February.
QDate nextNewsDate(int interval, const QDate& today) {
    switch (interval) {
        case 1:
            return today.addDays(14);
        case 3:
            return today.addMonths(2);
        default:
            return today.addMonths(1);
    }
}

bool newsPromptDue(NewsState& state, const QDate& today, const std::function<bool()>& canConnect,
                   bool& store) {
    store = false;
    if (!state.p_datumzobraz.isValid()) {
        state.p_datumzobraz = today.addMonths(3);
        state.p_interval = 2;
        store = true;
        return false;
    }
    if (today < state.p_datumzobraz) return false;
    // The connection is tried only once the date has come, and a failed try leaves the state as it
    // was, so the prompt stays due.
    if (canConnect && !canConnect()) return false;
    return true;
}

NewsChoice newsChoose(int entry, const NewsState& state, const QDate& today) {
    NewsChoice c;
    c.state = state;
    // Entry 2 changes nothing, so a date already reached keeps the prompt due.
    if (entry == 2) return c;
    // Entries 3, 4 and 5 become intervals 1, 2 and 3; entry 1 keeps the stored interval.
    if (entry >= 3 && entry <= 5) c.state.p_interval = entry - 2;
    c.state.p_datumzobraz = nextNewsDate(c.state.p_interval, today);
    c.p_wwwadresa = kNewsAddress;
    c.store = true;
    return c;
}

QString newsUrl(const QString& address) {
    QString a = address.trimmed();
    for (const char* scheme : {"https://", "http://"})
        if (a.startsWith(QLatin1String(scheme), Qt::CaseInsensitive))
            a = a.mid(int(qstrlen(scheme)));
    return a.isEmpty() ? QString() : QStringLiteral("https://") + a;
}

QString aboutVersionText(const QString& cisverze) {
    return QStringLiteral("Verze číslo: ") + cisverze.trimmed();
}

QString aboutDateText(const QDate& datumverze) {
    return QStringLiteral("ze dne: ") +
           (datumverze.isValid() ? datumverze.toString(QStringLiteral("dd.MM.")) : QString());
}

}  // namespace zelvar::shell::panes
