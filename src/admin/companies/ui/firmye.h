// The company editor `firmye` "Specifikace účtované firmy" over the register row of the list
// that opened it: "NEW", "COP", "EDI" and "COP_PREVOD" (see FirmyeLogic).
#pragma once

#include <memory>

#include "admin/companies/firmyelogic.h"
#include "knih/forms/fedit.h"

class QComboBox;
class QLabel;
class QLineEdit;

namespace zelvar::admin {

class Firmye : public knih::FEdit {
    Q_OBJECT

public:
    explicit Firmye(QWidget* parent = nullptr);
    ~Firmye() override;

    QLineEdit* TxtCislo;
    QLabel* LblNazev;
    QLineEdit* TxtNazev;
    QComboBox* CobTyp;
    QComboBox* CobArchivace;
    QComboBox* CobAktualizace;
    QLineEdit* TxtObdobi;
    QLineEdit* TxtDatZalohy;

    FirmyeLogic* logic() const { return logic_.get(); }
    void zpet() override;

protected:
    bool openRow(const QString& action, const knih::WindowRequest& request) override;
    bool saveRow() override;

private:
    void show(const FirmyeLogic& l);
    void take();
    void cisloLeft();

    std::unique_ptr<CompanyRegister> reg_;
    std::unique_ptr<FirmyeLogic> logic_;
    int cisloEntered_ = 0;
};

}  // namespace zelvar::admin
