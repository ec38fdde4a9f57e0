// The small shared dialogs built on the edit window class: modal windows with the class's
// buttons Zpět (`CmdZpet`), Uložit (`CmdUlozit`) and Další (`CmdDalsi`), which each dialog
// captions, places, shows or hides. Zpět and Esc close the window; a dialog sets its result
// before it closes.
#pragma once

#include <QPushButton>

#include "knih/ui/fbase.h"

namespace zelvar::knih {

class EditDialog : public FBase {
    Q_OBJECT

public:
    explicit EditDialog(const QString& name, QWidget* parent = nullptr);

    QPushButton* cmdZpet() const { return zpet_; }
    QPushButton* cmdUlozit() const { return ulozit_; }
    QPushButton* cmdDalsi() const { return dalsi_; }

protected:
    virtual void zpet() { close(); }
    virtual void ulozit() {}

private:
    QPushButton* zpet_;
    QPushButton* ulozit_;
    QPushButton* dalsi_;
};

}  // namespace zelvar::knih
