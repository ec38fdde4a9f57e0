// `sendmail`, the one entry for outgoing e-mail: it takes the caller's eight arguments, makes
// the attachment paths absolute (relative ones from the program folder) and hands the message
// to the internal SMTP window `mail`, which carries every message on this platform. Outlook
// and Simple MAPI (Outlook Express, Thunderbird) stand behind `OutsideMailClient`: they are
// Windows components, and here they say plainly that they are not available. The placement of
// recipients into To, Cc and Bcc that those clients use is `placeRecipients`.
#pragma once

#include <QString>
#include <QStringList>
#include <functional>
#include <memory>

#include "knih/mail/mailform.h"

namespace zelvar::knih::mail {

inline const QString kTextNoDefaultClient =
    QStringLiteral("Program nenalezl nastavení výchozího poštovního klienta.");

// The eight arguments of `sendmail`; names and addresses are lists when `list` is set.
struct SendmailArgs {
    bool p_edit = true;
    bool list = false;
    QStringList p_name;
    QStringList p_adress;
    QString p_subject;
    QString p_text;
    QString p_attachpath;  // paths separated by ";"
    QString p_attachname;  // names without extension separated by ";"
    QString p_mode;
};

// Placement of the outside clients (1 To, 2 Cc, 3 Bcc).
enum class RecipientType { To = 1, Cc = 2, Bcc = 3 };
struct PlacedRecipient {
    QString name;
    QString address;  // trimmed
    RecipientType type;
};
// Empty addresses are skipped; the mode is tested for "KOMU", "KOPIE" and "SKRYTA".
QList<PlacedRecipient> placeRecipients(const SendmailArgs& args);

// Attachment paths split at ";", a relative one taken from the program folder.
QStringList absoluteAttachments(const QString& attachpath);

// A mail client of the operating system.
class OutsideMailClient {
public:
    virtual ~OutsideMailClient() = default;
    virtual QString name() const = 0;
    virtual bool available() const = 0;
    // Shows why it cannot send; false.
    virtual bool send(const QList<PlacedRecipient>& recipients, const SendmailArgs& args) = 0;
};
// "Microsoft Outlook" and "Simple MAPI": not available on this platform.
std::unique_ptr<OutsideMailClient> outlookClient();
std::unique_ptr<OutsideMailClient> mapiClient();

// Which client carries the messages. The internal window is on here; `defaultClient` stands
// for the system's default mail client ("MICROSOFT OUTLOOK", "MOZILLA THUNDERBIRD", ...).
struct DispatcherSettings {
    bool zelvarMailClient = true;
    QString defaultClient;
};
DispatcherSettings& dispatcherSettings();

// The internal window: the ui library installs one that opens `mail`; without it the message
// is sent by the window's rules without a display (a message that needs the window fails).
// Returns true when the message was sent.
using MailWindowRunner = std::function<bool(const MailArgs&)>;
void setMailWindowRunner(MailWindowRunner runner);
// Without a display: true when sent.
bool runMailHeadless(const MailArgs& args);

// `sendmail`: true when the message left (sent by the internal window).
bool sendmail(const SendmailArgs& args);

}  // namespace zelvar::knih::mail
