// The small windows of the company register: the filter `firmyf`, the invisible
// `firmypristup` (the company-management right) and `firmyaktualizace` (the update of one
// company), the module parameters `param_global` and the number-series check `kontrcisrady`.
#pragma once

#include "admin/companies/firmyfilter.h"
#include "admin/companies/paramglobal.h"
#include "knih/ui/fapp.h"

class QCheckBox;
class QComboBox;
class QLineEdit;
class QPushButton;

namespace zelvar::admin {

// "Definice filtru firem": gives back {p_selfilter (condition text), p_permanentfilter} in the
// result's object; "Zpět" gives back only p_permanentfilter.
class Firmyf : public knih::FBase {
    Q_OBJECT

public:
    explicit Firmyf(QWidget* parent = nullptr);

    QCheckBox *ChbCislo, *ChbNazev, *ChbObdobi, *ChbArchivace, *ChbTyp, *ChbAktualizace;
    QCheckBox *ChbNegCislo, *ChbNegNazev, *ChbNegObdobi, *ChbNegArchivace, *ChbNegTyp,
        *ChbNegAktualizace;
    QLineEdit *TxtCisloOd, *TxtCisloDo, *TxtNazev, *TxtObdobiOd, *TxtObdobiDo;
    QComboBox *CobArchivace, *CobTyp, *CobAktualizace;
    QCheckBox* ChbTrvale;
    QPushButton *CmdAktivovat, *CmdVypnout, *CmdZpet;

    FirmyFilter choices() const;
    void aktivovat();
    void vypnout();

protected:
    bool init(const knih::WindowRequest& request) override;

private:
    void show(const FirmyFilter& f);
    void refreshEnabled();
    void finish(bool withFilter, const knih::Condition& condition);
};

class Firmypristup : public knih::FBase {
    Q_OBJECT

public:
    explicit Firmypristup(QWidget* parent = nullptr);

protected:
    bool init(const knih::WindowRequest& request) override;
};

class Firmyaktualizace : public knih::FBase {
    Q_OBJECT

public:
    explicit Firmyaktualizace(QWidget* parent = nullptr);

protected:
    bool init(const knih::WindowRequest& request) override;
};

// "Parametry modulů".
class ParamGlobalWindow : public knih::FBase {
    Q_OBJECT

public:
    explicit ParamGlobalWindow(QWidget* parent = nullptr);

    QCheckBox *ChbPok, *ChbBan, *ChbInd, *ChbFak, *ChbSkl;
    QPushButton *Ulozit, *Zpet;
    void ulozit();

protected:
    bool init(const knih::WindowRequest& request) override;
};

// "Kontrola spojitosti číselných řad" over the caller's book.
class Kontrcisrady : public knih::FBase {
    Q_OBJECT

public:
    explicit Kontrcisrady(QWidget* parent = nullptr);

    QLineEdit* TxtDatum;
    QPushButton *CmdOk, *CmdZpet;
    void ok();

protected:
    bool init(const knih::WindowRequest& request) override;

private:
    QString alias_;
};

}  // namespace zelvar::admin
