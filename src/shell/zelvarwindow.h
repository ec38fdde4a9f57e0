// The main window `zelvar` in its first form: the frame the run lives in, captioned with the
// program and the current company. Its tree, desktop, menus and toolbar come with their own
// parts of the program.
#pragma once

#include <QMainWindow>

namespace zelvar::shell {

class ZelvarWindow : public QMainWindow {
    Q_OBJECT
public:
    explicit ZelvarWindow(QWidget* parent = nullptr);

    // "Želvar - " and the company's name (or "Firma č. " and its number).
    static QString caption();

protected:
    void showEvent(QShowEvent* event) override;
    // While the layout designer is open the main window cannot be closed.
    void closeEvent(QCloseEvent* event) override;
};

}  // namespace zelvar::shell
