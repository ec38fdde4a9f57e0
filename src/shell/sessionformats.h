// The session's formats and run settings that the application object saves at start, sets to
// the program's own and restores at the end: date format, century, clock, decimal comma,
// lock attempts, help file, collation. Formatting code reads `sessionFormats()`.
//
// The 25 settings of the run and what stands for each here:
//
//  #  setting                               program value          held in
//  1  echo of command results               off                    no equivalent
//  2  status bar of the frame window        shown                  no equivalent (the main
//                                                                  window always has one)
//  3  seconds in time values                shown                  SessionFormats::seconds
//  4  century in dates                      shown                  SessionFormats::century
//  5  clock                                 24 hours               SessionFormats::hours24
//  6  date format                           German (dd.mm.yyyy)    SessionFormats::dateFormat
//  7  decimals shown for computed results   3                      SessionFormats::decimals
//  8  first day of the week                 Monday                 SessionFormats::firstDayOfWeek
//  9  first week of the year                four days in the year  SessionFormats::firstWeek
// 10  date separator                        "."                    SessionFormats::dateSeparator
// 11  decimal point                         ","                    SessionFormats::decimalPoint
// 12  status-bar message                    empty                  no equivalent
// 13  tables opened exclusively             no                     no equivalent (the data layer
//                                                                  always opens shared)
// 14  records marked as deleted             hidden                 no equivalent (rows are deleted)
// 15  several record locks at once          on                     no equivalent
// 16  system notices in the status bar      off                    no equivalent
// 17  confirmation before overwriting       off                    no equivalent (copies never ask)
// 18  failed search stops at nearest        off                    no equivalent
// 19  exact comparison of texts             on                     SessionFormats::exactCompare
// 20  blank-padded comparison in queries    off                    no equivalent (SQL compares
//                                                                  whole texts)
// 21  the platform's own menu bar           off                    no equivalent
// 22  Esc interrupts running code           off                    no equivalent
// 23  help file                             not set here           SessionFormats::helpFile
// 24  attempts to lock a record             5                      SessionFormats::lockAttempts
// 25  collation                             not set here           SessionFormats::collation
//
// Not saved, set only in the original: program-line echo, lenient grouping, visual themes and
// table-header validation have no equivalent either.
#pragma once

#include <QString>
#include <functional>
#include <vector>

namespace zelvar::shell {

enum class DateFormat { American, German, Ansi, British };
enum class FirstWeek { ContainsJanuary1, FourDays, FullWeek };

struct SessionFormats {
    bool seconds = false;
    bool century = false;
    bool hours24 = false;
    DateFormat dateFormat = DateFormat::American;
    int decimals = 2;
    int firstDayOfWeek = 7;  // 1 = Monday ... 7 = Sunday
    FirstWeek firstWeek = FirstWeek::ContainsJanuary1;
    QString dateSeparator = QStringLiteral("/");
    QString decimalPoint = QStringLiteral(".");
    bool exactCompare = false;
    QString helpFile;
    int lockAttempts = 0;
    QString collation = QStringLiteral("MACHINE");

    bool operator==(const SessionFormats&) const = default;
};

// The formats in force for the process.
SessionFormats& sessionFormats();

// One row of the saved environment: the setting's name and its value before the program set
// its own (empty for settings with no equivalent here).
struct EnvRow {
    QString name;
    QString value;
};

// The 25 rows in the order of saving; `g_env` of the application object.
using EnvTable = std::vector<EnvRow>;

// saveenv: the current values, 25 rows in order.
EnvTable saveenv();
// setenv: the program's own values (help file and collation are left as they are).
void setenv();
// restoreenv: every row back in order; lock attempts as a number, the help file only when the
// saved file still exists, the collation from its quoted text.
void restoreenv(const EnvTable& saved);

}  // namespace zelvar::shell
