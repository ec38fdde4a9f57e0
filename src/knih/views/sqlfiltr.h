// The dialog `sqlfiltr` "Definice filtru pro SQL dotaz": the limits of one agenda's SQL-mode
// list (SqlFiltrLogic). Opened with (agenda, action, relation key) by a list window, whose set
// of open tables it re-fills; the list passes itself as the parent (or as a fourth argument).
// With "SET_FILTER" or "RESET_FILTER" it works without showing itself; in local mode it refuses
// to open.
#pragma once

#include <memory>

#include "knih/ui/fapp.h"
#include "knih/views/sqlfiltrlogic.h"

class QCheckBox;
class QLineEdit;
class QPushButton;

namespace zelvar::knih {

class Sqlfiltr : public FApp {
    Q_OBJECT

public:
    explicit Sqlfiltr(QWidget* parent = nullptr);
    ~Sqlfiltr() override;

    SqlFiltrLogic& logic() { return *logic_; }
    // Enables each field and its "..." button only when its check box is enabled and ticked.
    void filtrrefresh();

protected:
    bool init(const WindowRequest& request) override;

private:
    void showChoices(const SqlFiltrChoices& choices);
    SqlFiltrChoices choices() const;
    void aktivovat();
    void pickSeries();
    void pickDate();
    void pickGroup();

    std::unique_ptr<DataSet> ownSet_;  // when no list window hands its set over
    std::unique_ptr<SqlFiltrLogic> logic_;
    QCheckBox* chbDoklad_;
    QLineEdit* txtDoklad_;
    QPushButton* cmdDoklad_;
    QCheckBox* chbDatum_;
    QLineEdit* txtDatum_;
    QPushButton* cmdDatum_;
    QCheckBox* chbSkupina_;
    QLineEdit* txtSkupina_;
    QPushButton* cmdSkupina_;
    QCheckBox* chbKlic_;
    QLineEdit* txtKlic_;
    QCheckBox* chbKod_;
    QLineEdit* txtKod_;
};

// Registers the dialog in the window registry under "sqlfiltr", replacing its stub.
void registerSqlfiltr();

}  // namespace zelvar::knih
