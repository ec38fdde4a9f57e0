// The title window `qvtitulni`: the program's name and version, "Pokračovat" into the program
// or "Konec". This is its first form; the information text, help and update check follow.
// On the offscreen platform or with ZELVAR_AUTOSTART=1 it continues by itself.
#pragma once

#include <QDialog>

class QPushButton;

namespace zelvar::shell {

class Qvtitulni : public QDialog {
    Q_OBJECT
public:
    explicit Qvtitulni(QWidget* parent = nullptr);

    // Shows the window modally; true when the user continues into the program.
    static bool run();

    QPushButton* start() const { return start_; }
    QPushButton* konec() const { return konec_; }

protected:
    void showEvent(QShowEvent* event) override;

private:
    QPushButton* start_ = nullptr;
    QPushButton* konec_ = nullptr;
};

// True when windows that wait for the user go on by themselves (no display or autostart).
bool autostart();

}  // namespace zelvar::shell
