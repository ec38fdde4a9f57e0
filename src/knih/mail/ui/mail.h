// `mail`, the internal SMTP window "Odeslání E-mailu": page "E-mail" with the recipients, the
// attachments, the subject and the body, page "Nastavení" with the sender and the SMTP
// account; "Odeslat" sends through MailLogic, "Zpět" (Esc) closes. Opened by the dispatcher
// with its eight arguments; with the show flag off and a server set it sends without showing.
#pragma once

#include "knih/mail/mailform.h"
#include "knih/ui/fapp.h"

class QCheckBox;
class QComboBox;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QTabWidget;

namespace zelvar::knih::mail {

class Mail : public FApp {
    Q_OBJECT

public:
    explicit Mail(QWidget* parent = nullptr);

    // The arguments when they are lists (the dispatcher); otherwise read from the request.
    void setArgs(const MailArgs& args);
    MailLogic& logic() { return logic_; }
    bool sent() const { return sent_; }

    QTabWidget* pages() const { return pages_; }
    QLineEdit* txtKomu() const { return komu_; }
    QLineEdit* txtKopie() const { return kopie_; }
    QLineEdit* txtSkryta() const { return skryta_; }
    QLineEdit* txtPriloha() const { return priloha_; }
    QLineEdit* txtPredmet() const { return predmet_; }
    QPlainTextEdit* edtPopis() const { return popis_; }
    QLineEdit* txtServerSmtp() const { return server_; }
    QComboBox* cobOdchoziPort() const { return port_; }
    QCheckBox* chbSsl() const { return ssl_; }
    QCheckBox* chbOvereni() const { return overeni_; }
    QLineEdit* txtOvereniHeslo() const { return heslo_; }
    QPushButton* cmdOdeslat() const { return odeslat_; }
    QPushButton* cmdZobrazit() const { return zobrazit_; }

    void odeslat();
    void zpet();

protected:
    bool init(const WindowRequest& request) override;
    bool queryUnload() override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void toControls();
    void fromControls();
    void showSettingsPage();
    void pickPartner(QLineEdit* field);
    void pickText();
    void pickAttachment();
    void showAttachments();

    MailLogic logic_;
    MailArgs args_;
    bool haveArgs_ = false;
    bool sent_ = false;
    bool saved_ = false;

    QTabWidget* pages_;
    QLineEdit *komu_, *kopie_, *skryta_, *priloha_, *predmet_, *prilohaCesta_;
    QPlainTextEdit* popis_;
    QCheckBox* popisVlastni_;
    QLineEdit *jmeno_, *mail_, *server_, *overeniJmeno_, *heslo_, *kopieMail_;
    QComboBox* port_;
    QCheckBox *ssl_, *overeni_, *zasilatKopii_;
    QPushButton *odeslat_, *zpet_, *zobrazit_;
};

// Installs the window as the dispatcher's internal client and registers `mail`.
void registerMailWindows();

}  // namespace zelvar::knih::mail
