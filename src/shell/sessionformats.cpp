/*
 * Keeps the one set of formats for the process and moves it to and from a table of texts. A static
 * list pairs each setting's name with a reader and a writer; saveenv walks the list to build the
 * table, and restoreenv looks the saved rows up in it by name. The program's own values overwrite
 * the shared object directly, so saveenv has to run before setenv for the earlier values to
 * survive.
 */
#include "shell/sessionformats.h"

#include <QFileInfo>

namespace zelvar::shell {

// Created on first use with the struct's defaults; callers get a reference, so a change made
// through it is seen by everyone who reads the formats afterwards.
SessionFormats& sessionFormats() {
    static SessionFormats formats;
    return formats;
}

namespace {

QString onOff(bool v) { return v ? QStringLiteral("ON") : QStringLiteral("OFF"); }
bool isOn(const QString& v) { return v == QLatin1String("ON"); }

QString dateFormatName(DateFormat f) {
    switch (f) {
        case DateFormat::American:
            return QStringLiteral("AMERICAN");
        case DateFormat::German:
            return QStringLiteral("GERMAN");
        case DateFormat::Ansi:
            return QStringLiteral("ANSI");
        case DateFormat::British:
            return QStringLiteral("BRITISH");
    }
    return {};
}

// Unknown or empty text falls back to American, which is why that format has no test of its own.
DateFormat dateFormatFrom(const QString& v) {
    if (v == QLatin1String("GERMAN")) return DateFormat::German;
    if (v == QLatin1String("ANSI")) return DateFormat::Ansi;
    if (v == QLatin1String("BRITISH")) return DateFormat::British;
    return DateFormat::American;
}

// A setting: how its value is read into text and set back from text; no accessors for a
// setting that has no equivalent here.
struct Setting {
    const char* name;
    std::function<QString(const SessionFormats&)> get;
    std::function<void(SessionFormats&, const QString&)> set;
};

const std::vector<Setting>& settings() {
    using F = SessionFormats;
    // Built once, on the first call. The row order is the order of saving, and empty accessors
    // mark a setting that is listed but has nothing to read or write. A writer must accept what
    // its reader gives: FirstWeek::FourDays is saved as "1" and cast back from 1.
    static const std::vector<Setting> rows = {
        {"ECHO", {}, {}},
        {"STATUS BAR", {}, {}},
        {"SECONDS", [](const F& f) -> QString { return onOff(f.seconds); },
         [](F& f, const QString& v) { f.seconds = isOn(v); }},
        {"CENTURY", [](const F& f) -> QString { return onOff(f.century); },
         [](F& f, const QString& v) { f.century = isOn(v); }},
        {"HOURS", [](const F& f) -> QString { return QString::number(f.hours24 ? 24 : 12); },
         [](F& f, const QString& v) { f.hours24 = v == QLatin1String("24"); }},
        {"DATE", [](const F& f) -> QString { return dateFormatName(f.dateFormat); },
         [](F& f, const QString& v) { f.dateFormat = dateFormatFrom(v); }},
        {"DECIMALS", [](const F& f) -> QString { return QString::number(f.decimals); },
         [](F& f, const QString& v) { f.decimals = v.toInt(); }},
        {"FDOW", [](const F& f) -> QString { return QString::number(f.firstDayOfWeek); },
         [](F& f, const QString& v) { f.firstDayOfWeek = v.toInt(); }},
        {"FWEEK",
         [](const F& f) -> QString { return QString::number(static_cast<int>(f.firstWeek)); },
         [](F& f, const QString& v) { f.firstWeek = static_cast<FirstWeek>(v.toInt()); }},
        {"MARK", [](const F& f) -> QString { return f.dateSeparator; },
         [](F& f, const QString& v) { f.dateSeparator = v; }},
        {"POINT", [](const F& f) -> QString { return f.decimalPoint; },
         [](F& f, const QString& v) { f.decimalPoint = v; }},
        {"MESSAGE", {}, {}},
        {"EXCLUSIVE", {}, {}},
        {"DELETED", {}, {}},
        {"MULTILOCKS", {}, {}},
        {"TALK", {}, {}},
        {"SAFETY", {}, {}},
        {"NEAR", {}, {}},
        {"EXACT", [](const F& f) -> QString { return onOff(f.exactCompare); },
         [](F& f, const QString& v) { f.exactCompare = isOn(v); }},
        {"ANSI", {}, {}},
        {"SYSMENU", {}, {}},
        {"ESCAPE", {}, {}},
        {"HELP", [](const F& f) -> QString { return f.helpFile; },
         [](F& f, const QString& v) {
             // A help file that is gone since the start is not set back.
             if (v.isEmpty() || QFileInfo::exists(v)) f.helpFile = v;
         }},
        {"REPROCESS", [](const F& f) -> QString { return QString::number(f.lockAttempts); },
         [](F& f, const QString& v) { f.lockAttempts = v.toInt(); }},
        {"COLLATE",
         [](const F& f) -> QString { return QLatin1Char('"') + f.collation + QLatin1Char('"'); },
         [](F& f, const QString& v) {
             // Strips one pair of quotes, so "MACHINE" saved with its quotes becomes the bare
             // word, and unquoted text is taken as it is. The length test keeps a lone quote,
             // which both starts and ends the text, from counting as a pair.
             QString c = v;
             if (c.size() >= 2 && c.startsWith(QLatin1Char('"')) && c.endsWith(QLatin1Char('"')))
                 c = c.mid(1, c.size() - 2);
             f.collation = c;
         }},
    };
    return rows;
}

}  // namespace

EnvTable saveenv() {
    EnvTable table;
    const SessionFormats& f = sessionFormats();
    // Calling an empty std::function would throw, so a setting without a reader gets an empty
    // value but still takes its row.
    for (const Setting& s : settings())
        table.push_back({QString::fromLatin1(s.name), s.get ? s.get(f) : QString()});
    return table;
}

void setenv() {
    SessionFormats& f = sessionFormats();
    f.seconds = true;
    f.century = true;
    f.hours24 = true;
    f.dateFormat = DateFormat::German;
    f.decimals = 3;
    f.firstDayOfWeek = 1;
    f.firstWeek = FirstWeek::FourDays;
    f.dateSeparator = QStringLiteral(".");
    f.decimalPoint = QStringLiteral(",");
    f.exactCompare = true;
    f.lockAttempts = 5;
}

void restoreenv(const EnvTable& saved) {
    SessionFormats& f = sessionFormats();
    for (const EnvRow& row : saved) {
        // Matching by name makes the restore independent of row positions. A row with an unknown
        // name or without a writer is passed over, and a setting that has no row keeps its current
        // value.
        for (const Setting& s : settings()) {
            if (row.name == QLatin1String(s.name) && s.set) s.set(f, row.value);
        }
    }
}

}  // namespace zelvar::shell
