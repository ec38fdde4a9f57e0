// The rules of the internal SMTP window `mail` without a display: its eight arguments, the
// values of its two pages ("E-mail" and "Nastavení"), the settings file `mail` of the
// workstation (the port as its number, the password sealed in the secret store, never in
// clear), the placement of the recipients, the message built for sending and the send itself
// through the installed `SmtpTransport`. The window in mail/ui binds its controls to `MailForm`.
#pragma once

#include <QString>
#include <QStringList>

#include "knih/mail/smtp.h"

namespace zelvar::knih::mail {

inline const QString kTextSetServer =
    QStringLiteral("Nastavte parametry SMTP severu pro odesílání pošty.");
inline const QString kTextNoServer = QStringLiteral("Zadejte server odchozí pošty");
inline const QString kTextCloseAttachments =
    QStringLiteral("Uzavřete, prosím, zobrazené přílohy mailu...");
inline const QString kTextSending =
    QStringLiteral("Čekejte, prosím, odesílám e-mailovou zprávu...");
inline const QString kTextSendFailed = QStringLiteral(
    "Odeslání mailové zprávy se nezdařilo.\nZkontrolujte parametry, případně změňte odchozí "
    "port.");
inline const QString kTextNoRecipient = QStringLiteral("Zadejte adresu příjemce zprávy.");
inline const QString kTextAuthNeedsSsl = QStringLiteral(
    "Server vyžaduje ověření, ale připojení není šifrované: uživatelské jméno a heslo by se "
    "posílaly nechráněné.\nZapněte „Použít SSL šifrované připojení“ a zvolte port StartTLS - 587 "
    "nebo SSL/TSL - 465.");
// "Příloha „c:\x\faktura.pdf“ nebyla nalezena, zpráva nebyla odeslána."
QString missingAttachmentText(const QString& path);

// The port list in its order; the first is the default.
const QStringList& portItems();
int portOfItem(int index);
// The item of a stored port: the one with that number, else the value as the position, else 0.
int itemOfPort(int stored);

// What the caller hands over (the dispatcher's eight arguments).
struct MailArgs {
    bool p_zobraz = true;
    // A list when `list` is set (names and addresses by position), else one value each.
    bool list = false;
    QStringList p_jmeno;
    QStringList p_komu;
    QString p_predmet;
    QString p_popis;
    QStringList p_priloha;       // full paths
    QStringList p_prilohajmeno;  // display names without extension, by position
    QString p_mode;
};

// The values of both pages.
struct MailForm {
    // "E-mail"
    QString komu, kopie, skryta, priloha, predmet, popis, prilohaCesta;
    bool popisVlastni = false;
    // "Nastavení"
    QString jmeno, mail, serverSmtp;
    int portItem = 0;  // position in portItems()
    bool ssl = false, overeni = false, zasilatKopii = false;
    QString overeniJmeno, overeniHeslo, zasilatKopiiMail;
};

// The "Komu" form of one partner: "\"Name\" <address>" or the bare address.
QString recipientEntry(const QString& name, const QString& address);

enum class MailOpening {
    Show,          // the window shows on page "E-mail"
    ShowSettings,  // no server: the window shows on page "Nastavení", focus in the server box
    SendNow,       // the show flag is false and the server is set: send without a window
};

enum class SendOutcome {
    Sent,
    Failed,    // shown to the user; the window closes
    StayOpen,  // a correctable fault shown; the window stays
};

class MailLogic {
public:
    MailForm form;
    QStringList paths;  // p_priloha: full paths in the order of "Příloha"
    bool attachmentClick = false;
    QString settingsFile;  // p_memstanice
    // A CA bundle for the transport instead of the system's (tests).
    QString caFile;
    int connectTimeoutMs = 10000;
    // A test server's port in place of the number of the chosen item (0: the item's).
    int portOverride = 0;

    // Opening steps: reads the settings file (or the older `fapp1`, deleted after reading),
    // fills the pages from the arguments. Shows the no-server message itself.
    MailOpening open(const MailArgs& args);
    // Closing test: false (and the message shown) while a shown attachment is held open.
    bool closingTest();
    // "Odeslat".
    SendOutcome send();
    // Stores both pages (port as its number, password sealed). Failures are shown.
    void save();

    // Adds a file (a drop or the picker): its path, and its name in lower case to "Příloha".
    void addAttachment(const QString& path);
    // Adds a partner to the text of "Komu", "Kopie" or "Skrytá".
    static QString addRecipient(const QString& field, const QString& name, const QString& address);

    // The message of "Odeslat" as it is built from the pages (no check of the files).
    MailMessage message() const;
    SmtpAccount account() const;

private:
    void read();
    bool silent_ = false;
};

}  // namespace zelvar::knih::mail
