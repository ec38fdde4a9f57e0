// `sstisk` and `sslabel`: the small print dialogs "Nastavení tisku" of one fixed layout lying
// directly in `sestavy` (a report layout, or for `sslabel` a label layout), printed over the
// current work table on the printer current for the process, with a page range ("Vše" /
// "Stránky") and copies 1 to 9999.
#pragma once

#include "knih/print/tisklogic.h"
#include "knih/ui/fapp.h"

class QPushButton;
class QRadioButton;
class QSpinBox;

namespace zelvar::knih::print {

class Sstisk : public FApp {
    Q_OBJECT

public:
    explicit Sstisk(bool labels, QWidget* parent = nullptr);
    bool centreOnOpen() const override { return true; }

    QRadioButton* vse() const { return vse_; }
    QRadioButton* stranky() const { return stranky_; }
    QSpinBox* od() const { return od_; }
    QSpinBox* doStrany() const { return do_; }
    QSpinBox* kopie() const { return kopie_; }
    QPushButton* zpet() const { return zpet_; }
    QPushButton* nahled() const { return nahled_; }
    QPushButton* tisk() const { return tisk_; }

    void preview();
    void print();

protected:
    bool init(const WindowRequest& request) override;

private:
    // The rendered layout; a failure is shown and gives nullopt.
    std::optional<report::Document> render();
    QString printer() const;

    bool labels_;
    QString layout_;
    QRadioButton* vse_;
    QRadioButton* stranky_;
    QSpinBox* od_;
    QSpinBox* do_;
    QSpinBox* kopie_;
    QPushButton* zpet_;
    QPushButton* nahled_;
    QPushButton* tisk_;
};

}  // namespace zelvar::knih::print
