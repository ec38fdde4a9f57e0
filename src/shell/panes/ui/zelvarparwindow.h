// The program settings window `zelvarpar` ("Nastavení programu"): background picture, window
// colour, zoom with a live preview on the desktop and tree, and the five switches. It reads the
// main window's values through a ZelvarparHost and hands them back on "Uložit".
#pragma once

#include <QColor>
#include <functional>

#include "knih/ui/fapp.h"
#include "shell/panes/zelvarpar.h"

class QCheckBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QSpinBox;

namespace zelvar::shell::panes {

struct ZelvarparHost {
    std::function<ProgramSettings()> read;
    std::function<void(const SaveResult&)> write;
    // The zoom preview: the desktop and the tree at this factor, the stored one unchanged.
    std::function<void(double factor)> previewZoom;
    std::function<int()> screenWidth;
    std::function<QString()> hubPath;  // p_zelvarhubfullpath
};
// The host installed by installPanes (tests set their own).
ZelvarparHost& zelvarparHost();

class ZelvarparWindow : public knih::FApp {
    Q_OBJECT
public:
    explicit ZelvarparWindow(QWidget* parent = nullptr);

    QLineEdit* TxtPlochaObrazek;
    QPushButton* CmdObrazekPlocha;
    QLineEdit* TxtPlochaBarva;
    QPushButton* CmdPlochaBarva;
    QPushButton* CmdDefault;
    QSpinBox* SpiZvetseniZelvar;
    QCheckBox* ChbCzechCollate;
    QCheckBox* ChbZelvarMailClient;
    QCheckBox* ChbPlatebniTerminal;
    QCheckBox* ChbSQLFilterGrid;
    QCheckBox* ChbSelectOnEntry;
    QLabel* LblPlatebniTerminalInstalace;
    QLabel* LblPlatebniTerminalNastaveni;
    QPushButton* CmdUlozit;
    QPushButton* CmdZpet;

    // The choosers, replaceable in tests: a file (empty: cancelled) and a colour (invalid:
    // cancelled).
    std::function<QString(const QString& folder)> choosePicture;
    std::function<QColor(const QColor& current)> chooseColour;

    bool centreOnOpen() const override { return true; }
    int colour() const { return colour_; }
    void ulozit();

protected:
    bool init(const knih::WindowRequest& request) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void setColour(int colour);

    ProgramSettings stored_;
    int colour_ = 0;
    bool terminal_ = false;
    bool sql_ = false;
};

// QColor and the settings' colour number.
int colourNumber(const QColor& c);
QColor numberColour(int n);

}  // namespace zelvar::shell::panes
