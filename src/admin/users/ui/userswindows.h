// The windows of users and workstations: the user list `pristupy` and editor `pristupye`, the
// login `pristuptest` with the main window's `heslotest`, the workstation gate `stanicetest`
// and list `stanice`, and the period-lock dialog `qvrobdobi`.
//
//   registerUsersWindows();                 // at start, after the window registry exists
//   if (heslotest({}, true, &txtstatus)) { stanicetest("end", name); quit(); }
#pragma once

#include <QAbstractSpinBox>
#include <QString>

#include "admin/users/loginservice.h"
#include "admin/users/periodlocks.h"
#include "admin/users/stationservice.h"
#include "admin/users/userrights.h"
#include "knih/controls/editdialog.h"
#include "knih/forms/fedit.h"
#include "knih/forms/fgrid.h"

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QTimer;

namespace zelvar::admin {

using knih::EditDialog;
using knih::FEdit;
using knih::FGrid;
using knih::WindowRequest;

// Registers the six windows and installs the window of `stanicetest` as its prompt.
void registerUsersWindows();

// The main window's `heslotest`: runs the login of company `company` (empty: the current one;
// gs_firma is that company while the dialog runs) with or without the "Firma" button. True
// when the login was cancelled or could not run (the users cannot be read); false when a user
// logged in or the company has no users (nobody is logged in then). `txtstatus` gets the user
// part of the status line.
bool heslotest(const QString& company = {}, bool companyChange = false,
               QString* txtstatus = nullptr, QWidget* parent = nullptr);

class Pristupy : public FGrid {
    Q_OBJECT

public:
    explicit Pristupy(QWidget* parent = nullptr);
    void vymazat() override;
    void activate() override;

protected:
    QList<knih::DataEntry> dataEnvironment() const override;

private:
    bool hintShown_ = false;
};

class Pristupye : public FEdit {
    Q_OBJECT

public:
    // `set`: the tables of the list (null: those of the window that opened it).
    explicit Pristupye(QWidget* parent = nullptr, knih::DataSet* set = nullptr);

    QLineEdit* TxtJmeno = nullptr;
    QLineEdit* TxtHeslo = nullptr;
    QLineEdit* TxtApiKlic = nullptr;      // a new key for the automation API (shown masked)
    QCheckBox* ChbZrusitApiKlic = nullptr;
    QMap<QString, QComboBox*> rights;  // right column -> its list ("CobP0" ...)
    QCheckBox* ChbPokladna = nullptr;
    QLineEdit* TxtPokladna = nullptr;
    QPushButton* CmdPokladna = nullptr;
    QCheckBox* ChbBanka = nullptr;
    QLineEdit* TxtBanka = nullptr;
    QPushButton* CmdBanka = nullptr;
    QCheckBox* ChbSklad = nullptr;
    QLineEdit* TxtSklad = nullptr;
    QPushButton* CmdSklad = nullptr;
    QPushButton* CmdZrusVse = nullptr;
    QPushButton* CmdTerminal = nullptr;

    // The user as the controls hold it.
    UserForm form() const;
    void showForm(const UserForm& form);
    void zpet() override;

protected:
    bool openRow(const QString& action, const WindowRequest& request) override;
    std::optional<knih::EditFault> checkFields() override;
    bool saveRow() override;

private:
    void adminChanged();
    void restrictionToggled(QCheckBox* box);
    void leaveRestriction(QLineEdit* box);
    void pick(QLineEdit* box);

    bool isNew_ = false;
    bool firstUser_ = false;
};

class Pristuptest : public EditDialog {
    Q_OBJECT

public:
    explicit Pristuptest(QWidget* parent = nullptr);

    QLabel* LblHeslo = nullptr;
    QLineEdit* TxtJmeno = nullptr;
    QLineEdit* TxtHeslo = nullptr;
    QPushButton* CmdOk = nullptr;
    QPushButton* CmdFirma = nullptr;
    QString p_modul;
    QString* txtstatus = nullptr;  // the main window's status line, when it has one

    void ok();
    void firma();

protected:
    bool init(const WindowRequest& request) override;
    void zpet() override;

private:
    LoginService login_;
};

class Stanicetest : public EditDialog {
    Q_OBJECT

public:
    explicit Stanicetest(QWidget* parent = nullptr);

    QLabel* LblDuvod = nullptr;
    QLabel* LblStanice = nullptr;
    QPushButton* CmdOdemknout = nullptr;
    QPushButton* CmdOpakovat = nullptr;

    // The call the window answers for; set before it starts.
    void setGate(StationGate* gate);
    void opakovat();
    void odemknout();

protected:
    bool init(const WindowRequest& request) override;
    void zpet() override;

private:
    void showRefusal();
    StationGate* gate_ = nullptr;
    std::unique_ptr<StationGate> own_;
};

class Stanice : public FGrid {
    Q_OBJECT

public:
    explicit Stanice(QWidget* parent = nullptr);
    void vymazat() override;
    // The timer's work: rows and caption again.
    void refreshStations();
    QTimer* TimRefresh = nullptr;

protected:
    QList<knih::DataEntry> dataEnvironment() const override;
    bool openList(const WindowRequest& request) override;

private:
    void updateCaption();
    int active_ = -1;
};

// The date box with its spinner: up and down move by a month, a month end staying one.
class DateSpin : public QAbstractSpinBox {
    Q_OBJECT

public:
    explicit DateSpin(QWidget* parent = nullptr);
    knih::Date date() const;
    void setDate(const knih::Date& date);
    void stepBy(int steps) override;

protected:
    StepEnabled stepEnabled() const override;
};

class Qvrobdobi : public EditDialog {
    Q_OBJECT

public:
    explicit Qvrobdobi(QWidget* parent = nullptr);

    QCheckBox* ChbUcetnictvi = nullptr;
    DateSpin* TxtDatum = nullptr;
    QPushButton* CmdDatum = nullptr;
    QCheckBox* ChbSklad = nullptr;
    DateSpin* TxtDatumSklad = nullptr;
    QPushButton* CmdDatumSklad = nullptr;
    QCheckBox* ChbMzdy = nullptr;
    DateSpin* TxtDatumMzdy = nullptr;
    QPushButton* CmdDatumMzdy = nullptr;

    PeriodLocks locks() const;

protected:
    bool init(const WindowRequest& request) override;
    void ulozit() override;

private:
    void enableGroups();
};

}  // namespace zelvar::admin
