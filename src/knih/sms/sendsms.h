// The SMS window `sendsms`: one text to one or more mobile numbers through the SMS gateway,
// under the prepaid account of the user (login and password on page "Parametry"). The last
// recipients, text and login come back at the next opening; the password is kept sealed in the
// secret store, never in clear. The account buttons of the ended services only say so.
#pragma once

#include <functional>
#include <memory>

#include "knih/sms/smsprotocol.h"
#include "knih/ui/fapp.h"

class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QTabWidget;

namespace zelvar::knih {

inline const QString kSendSmsWindow = QStringLiteral("sendsms");

class SendSms : public FApp {
    Q_OBJECT

public:
    explicit SendSms(QWidget* parent = nullptr);
    ~SendSms() override;

    // The gateway the window talks to; the program's default is CurlSmsTransport.
    using TransportFactory = std::function<std::unique_ptr<SmsTransport>(const SmsSettings&)>;
    static TransportFactory& transportFactory();

    QString p_prijemce;
    QString p_text;
    QString p_login;
    QString p_heslo;

    QTabWidget* Pgfrm1 = nullptr;
    QLineEdit* TxtPrijemce = nullptr;
    QPushButton* CmdCisla = nullptr;
    QPlainTextEdit* EdtText = nullptr;
    QPushButton* CmdTexty = nullptr;
    QLineEdit* TxtLogin = nullptr;
    QLineEdit* TxtHeslo = nullptr;
    QPushButton* CmdRegistrace = nullptr;
    QPushButton* CmdOprava = nullptr;
    QPushButton* CmdInfo = nullptr;
    QPushButton* CmdPlatba = nullptr;
    QPushButton* CmdFaktura = nullptr;
    QPushButton* CmdOdeslat = nullptr;
    QPushButton* CmdSmazat = nullptr;
    QPushButton* CmdZpet = nullptr;
    QPushButton* CmdNapoveda = nullptr;

    void odeslat();
    void info();
    void smazat();
    // Recomputes the caption from the text.
    void caption();
    // The connection-failure box, then the caption again.
    void errorconnect();

protected:
    bool init(const WindowRequest& request) override;
    bool queryUnload() override;

private:
    void enableAccount();
    void showOutcome(const SmsOutcome& o);
    void limitText();
    SmsSettings settings() const;
    QString settingsFile() const;
    void saveState();

    bool saved_ = false;
};

// Registers `sendsms`, `sendsmscisla` and `sendsmscislae`.
void registerSmsWindows();

}  // namespace zelvar::knih
