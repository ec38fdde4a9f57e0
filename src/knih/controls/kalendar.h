// The date picker `kalendar` (caption "Kalendář"): the month list `CobMesic`, the year
// spinner `SpiRok` and the 42 day buttons `Cmd11` ... `Cmd67` (week row, weekday column from
// Monday). Opened with the default date (today when it is no date), it returns the chosen
// date through Vybrat or Enter on a day, and false through Zpět, the close box or Esc. The
// arrow keys move the current day, across months at the month's ends.
#pragma once

#include <QLabel>
#include <array>
#include <memory>

#include "knih/controls/editdialog.h"
#include "knih/controls/logic/calendar.h"

class QPushButton;

namespace zelvar::knih {

class Cobox;
class Spin;

class Kalendar : public EditDialog {
    Q_OBJECT

public:
    explicit Kalendar(QWidget* parent = nullptr);
    ~Kalendar() override;

    // The start date, and once the picker closes its result.
    Value p_datum;
    // The current day `p_den`, and the day button of a row and column (from 1).
    int p_den() const;
    QPushButton* dayButton(int row, int column) const;
    Cobox* cobMesic() const { return mesic_; }
    Spin* spiRok() const { return rok_; }

protected:
    bool init(const WindowRequest& request) override;
    bool eventFilter(QObject* watched, QEvent* e) override;
    void ulozit() override;
    void zpet() override;

private:
    void draw();
    void showState();
    void focusCurrentDay();

    std::unique_ptr<CalendarState> state_;
    bool drawing_ = false;
    Cobox* mesic_;
    Spin* rok_;
    std::array<QPushButton*, kCalendarRows * kCalendarColumns> days_{};
};

}  // namespace zelvar::knih
