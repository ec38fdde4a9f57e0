// What the title window fixes for the whole run before it shows itself: the version globals
// from its version labels, SQL mode from the SQL template files in Data/InitSys, whether the
// program files on disk belong to a newer build than the running program (the update marker
// LblUpdate), and the information text it shows.
#pragma once

#include <QString>
#include <QStringList>

namespace zelvar::shell {

inline const QString kLblVerze = QStringLiteral("Verze 2024/01");
inline const QString kLblDatum = QStringLiteral("ze dne 17.04.");

// "2024/01" and "17.04." of the two labels.
QString titleCisverze();
QString titleDatumverze();

// Sets g_cisverze, g_doverze and g_datumverze from the labels, and g_sqlverze with
// g_sqlmindate when Data/InitSys holds a file named Zelvar_SQL with any extension.
void applyTitleGlobals();

// The ten-character key of a text "yyyy/mm dd.MM.": year, version month, build month, build
// day ("2024/01 17.04." gives "2024010417"); empty when the text is shorter than that form.
QString updateKey(const QString& text);
// The key's characters 9-10, 7-8 and 1-4 form a valid day, month and year.
bool updateKeyIsDate(const QString& key);
// True when the marker's text names a newer build than `cisverze` + " " + `datumverze`; a
// text that is not of the form or not a date is passed over.
bool newerBuildOnDisk(const QString& lblUpdateText, const QString& cisverze,
                      const QString& datumverze);
// The marker LblUpdate in the program folder names a newer build than the running one.
bool newerBuildInstalled();

// The message shown when a newer build is on disk, line by line.
QStringList newerBuildMessage();

// The information text: `p_text` of the first settings file in Data whose name begins with
// partner_ (by name), else `gf_text` of the settings file Data/qvtitulni (then `fixed` is set:
// the box is disabled and has no scroll bars), else empty.
struct TitleInformation {
    QString text;
    bool fixed = false;
};
TitleInformation titleInformation();

}  // namespace zelvar::shell
