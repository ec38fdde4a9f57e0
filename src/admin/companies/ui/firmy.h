// The company list `firmy` "Účtované firmy": the register with its search, sorting, print,
// the management buttons (for a user with the company-management right), the filter, the menu
// "Ostatní" and "Identifikace"; in the "SELECT" modes "Vybrat" switches the company or gives
// the number or row back. "COP_PREVOD" copies the current company for a new year without a
// list.
#pragma once

#include <memory>

#include "admin/companies/firmyfilter.h"
#include "admin/companies/firmylogic.h"
#include "knih/forms/fgrid.h"

class QMenu;

namespace zelvar::admin {

class Firmy : public knih::FGrid {
    Q_OBJECT

public:
    explicit Firmy(QWidget* parent = nullptr);
    ~Firmy() override;

    QPushButton* Identifikace;
    FirmyMode firmyMode() const { return mode_; }
    FirmyLogic* logic() const { return logic_.get(); }
    // The register row the list stands on (0: none).
    qint64 currentId();
    // The rows the list shows (filter and restriction).
    std::vector<CompanyRow> shown();
    // Builds the menu "Ostatní" (the window shows it at the mouse).
    QMenu* ostatniMenu();

    void vybrat() override;
    void pridat() override;
    void opravit(const QString& akce = {}) override;
    void kopirovat() override;
    void vymazat() override;
    void filtr() override;
    void tisk() override;
    void ostatni() override;
    void identifikace();
    // "Identifikace" is enabled only on the current company's row.
    void refreshIdentifikace();

protected:
    QList<knih::DataEntry> dataEnvironment() const override;
    bool openList(const knih::WindowRequest& request) override;
    bool init(const knih::WindowRequest& request) override;
    bool queryUnload() override;
    void activate() override;
    bool event(QEvent* e) override;

private:
    void openEditor(const QString& action, int year = 0);
    void afterAction();

    FirmyMode mode_ = FirmyMode::Plain;
    std::unique_ptr<CompanyRegister> reg_;
    std::unique_ptr<FirmyLogic> logic_;
    FirmySettings settings_;
    bool management_ = false;
};

}  // namespace zelvar::admin
