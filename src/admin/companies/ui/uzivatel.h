// The identification window `uzivatel` "Identifikace firmy": four pages over the company
// identification record (IdentifikaceLogic); "INITULOZ" saves the record at once unseen.
#pragma once

#include <memory>

#include "admin/companies/identification.h"
#include "knih/ui/fbase.h"

// Forward declarations are enough here because the class holds these widgets only by pointer. A
// source file that calls into them must include the Qt headers itself.
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QTabWidget;

namespace zelvar::admin {

class Uzivatel : public knih::FBase {
    Q_OBJECT

public:
    explicit Uzivatel(QWidget* parent = nullptr);
    ~Uzivatel() override;

    // The widget pointers have no initial value in this class, so none may be read before it has
    // been assigned.
    QTabWidget* Pgfrm1;
    QLineEdit *TxtAdresa1, *TxtAdresa2, *TxtAdresa3, *TxtPsc, *TxtAdresa4, *TxtIco, *TxtDic;
    QComboBox* CobPlatce;
    QLineEdit* TxtPobocka;
    QPushButton *CmdPobocka, *CmdPobockaX;
    QLineEdit *TxtTelefon, *TxtFax, *TxtMobil, *TxtMail, *Txtwww, *TxtDatovaSchranka;
    QLineEdit *TxtNazbanky, *TxtCisuctu, *TxtKodbanky, *TxtIBAN, *TxtBIC;
    QPushButton* CmdBanka;
    QLineEdit *TxtRegistr1, *TxtRegistr2, *TxtGLN, *TxtGUID;
    QLabel* ImgLogo;
    QPushButton *CmdLogo, *CmdLogoX;
    QPushButton *Ulozit, *Zpet;

    // Returns a reference to the window's own member, so it must not be kept longer than the
    // window lives.
    IdentifikaceLogic& logic() { return logic_; }
    void ulozit();
    void chooseLogo(const QString& path);

protected:
    bool init(const knih::WindowRequest& request) override;
    // Qt passes in the events of objects this window was installed on as a filter; returning true
    // stops an event there.
    bool eventFilter(QObject* watched, QEvent* e) override;

private:
    void show();
    void take();
    void showLogo();
    void pickPobocka();
    void pickBanka();

    IdentifikaceLogic logic_;
};

}  // namespace zelvar::admin
