// The rules of the program settings window `zelvarpar` without its widgets: the bounds of the
// zoom spinner, which switches may be changed, the "Standardní barva" colour, and what "Uložit"
// hands back to the main window.
#pragma once

#include <QString>

namespace zelvar::shell::panes {

inline const QString kCaptionZelvarpar = QStringLiteral("Nastavení programu");
inline const QString kTerminalInstallPath = QStringLiteral("/platebni-terminaly");
inline const QString kTerminalAdminProgram = QStringLiteral("ZelvarHub.Admin.exe");

// The eight settings the window edits, as the main window holds them.
struct ProgramSettings {
    QString plochaobrazek;
    int plochabarva = 0;  // red + green * 256 + blue * 65536
    double zvetsenizelvar = 1.0;
    bool czechcollate = false;
    bool zelvarmailclient = false;
    bool platebniterminal = false;
    bool sqlfiltergrid = false;
    bool selectonentry = false;
    bool operator==(const ProgramSettings&) const = default;
};

// Spinner bounds in percent: 100 to screen width / 800 * 100 (never below 100), steps of 10.
inline constexpr int kZoomMinimum = 100;
inline constexpr int kZoomStep = 10;
int zoomMaximum(int screenWidth);
bool zoomAccepted(int percent, int screenWidth);
inline int zoomPercent(double factor) { return int(factor * 100.0 + 0.5); }

// What the window may change: the terminal switch needs the agenda letter "7" and the
// terminal module's program; the SQL pre-filter switch needs SQL mode.
bool terminalEnabled(const QString& firmoduly, const QString& hubPath);
bool sqlFilterEnabled(bool sqlMode);

// "Standardní barva": the dialog's standard colour changed by one step, so the main window
// keeps it as a chosen colour instead of treating it as none chosen.
int standardColour(int dialogColour);

// The settings plus what the main window must redo after "Uložit".
struct SaveResult {
    ProgramSettings settings;
    bool pictureChanged = false;  // the main window runs its resize handling
    bool colourChanged = false;   // the main window runs defibarvy
};
// "Uložit": the disabled terminal switch saves as off; the disabled SQL pre-filter switch keeps
// the stored value; the zoom is the spinner value / 100.
SaveResult zelvarparSave(const ProgramSettings& stored, const ProgramSettings& edited,
                         int zoomPercentValue, bool terminalSwitchEnabled, bool sqlSwitchEnabled);

// The settings program of the terminal module beside its program; empty when it is missing.
QString terminalAdminProgram(const QString& hubPath);

}  // namespace zelvar::shell::panes
