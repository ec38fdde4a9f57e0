/*
 * Works out, without any widget, what the settings window may offer and what a save returns. The
 * functions depend on their arguments alone, except terminalEnabled and terminalAdminProgram,
 * which also look for a file on disk.
 */
#include "shell/panes/zelvarpar.h"

#include <QDir>
#include <QFileInfo>
#include <algorithm>

namespace zelvar::shell::panes {

// Integer division rounds down: a width of 1366 gives 170, while 640 would give 80 and so ends at
// the minimum of 100.
int zoomMaximum(int screenWidth) { return std::max(kZoomMinimum, screenWidth * 100 / 800); }

bool zoomAccepted(int percent, int screenWidth) {
    return percent >= kZoomMinimum && percent <= zoomMaximum(screenWidth);
}

bool terminalEnabled(const QString& firmoduly, const QString& hubPath) {
    return firmoduly.contains(QLatin1Char('7')) && !hubPath.trimmed().isEmpty() &&
           QFileInfo(hubPath).isFile();
}

bool sqlFilterEnabled(bool sqlMode) { return sqlMode; }

// Red is the low byte, so 0x0000FF becomes 0x0000FE; adding 1 there would carry into green.
int standardColour(int dialogColour) {
    // One step of red, down instead of up when red is already full.
    return (dialogColour & 0xFF) == 0xFF ? dialogColour - 1 : dialogColour + 1;
}

SaveResult zelvarparSave(const ProgramSettings& stored, const ProgramSettings& edited,
                         int zoomPercentValue, bool terminalSwitchEnabled, bool sqlSwitchEnabled) {
    SaveResult r;
    r.settings = edited;
    r.pictureChanged = edited.plochaobrazek != stored.plochaobrazek;
    r.colourChanged = edited.plochabarva != stored.plochabarva;
    // A spinner value of 150 is stored as 1.5; anything under 100 is stored as 1.0.
    r.settings.zvetsenizelvar = std::max(1.0, zoomPercentValue / 100.0);
    if (!terminalSwitchEnabled) r.settings.platebniterminal = false;
    if (!sqlSwitchEnabled) r.settings.sqlfiltergrid = stored.sqlfiltergrid;
    return r;
}

QString terminalAdminProgram(const QString& hubPath) {
    if (hubPath.trimmed().isEmpty()) return {};
    const QString program = QFileInfo(hubPath).dir().filePath(kTerminalAdminProgram);
    return QFileInfo(program).isFile() ? program : QString();
}

}  // namespace zelvar::shell::panes
