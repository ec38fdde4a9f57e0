// One outgoing message and its delivery to an SMTP server over libcurl: MIME (multipart/mixed,
// a UTF-8 text part with CRLF line ends, base64 attachments with their display names),
// header values encoded so that no name, subject or address can add a header, and the three
// ways to the server: plain (port 25, never with a logon), STARTTLS (required, on every port
// but 465 and 2525 when encryption is on) and implicit TLS (465, 2525). Certificates are
// verified; the connection waits at most 10 seconds and the whole exchange is bounded.
#pragma once

#include <QList>
#include <QString>
#include <QStringList>
#include <memory>

namespace zelvar::knih::mail {

// "jan@firma.cz" or "\"Jan Novák\" <jan@firma.cz>".
struct MailAddress {
    QString name;
    QString address;
};
// Splits "a@b.cz; \"Novák, Jan\" <c@d.cz>" at ";" and "," outside quotes and brackets; empty
// entries are skipped.
QList<MailAddress> parseAddressList(const QString& text);
// A plain address: one "@", no blank, no control character, no angle bracket or quote.
bool validAddress(const QString& address);

struct MailAttachment {
    QString path;
    QString name;  // file name shown to the recipient; empty: the file's own
};

struct MailMessage {
    MailAddress from;  // empty address: no From header
    QList<MailAddress> to, cc, bcc;
    QString subject;
    QString body;  // bare line feeds become CRLF
    QList<MailAttachment> attachments;
};

enum class SmtpSecurity { Plain, StartTls, Tls };

// The way the window's choices map: encryption off is plain; on, ports 465 and 2525 speak TLS
// from the first byte and every other port must switch to TLS with STARTTLS.
SmtpSecurity securityFor(bool ssl, int port);

struct SmtpAccount {
    QString server;
    int port = 25;
    SmtpSecurity security = SmtpSecurity::Plain;
    bool auth = false;
    QString user;
    QString password;
    int connectTimeoutMs = 10000;
    int totalTimeoutMs = 120000;
    QString caFile;  // a CA bundle to trust instead of the system's (tests)
};

struct SendResult {
    bool sent = false;
    QString error;  // why not (for the log and tests; the window shows its own text)
};

// Bare line feeds turned into CRLF (`lftocrlfconvert`).
QString lftocrlf(const QString& text);
// "=?UTF-8?B?...?=" for text that is not plain printable ASCII, the text itself otherwise.
QByteArray encodeHeaderText(const QString& text);

class SmtpTransport {
public:
    virtual ~SmtpTransport() = default;
    virtual SendResult send(const SmtpAccount& account, const MailMessage& message) = 0;
};

// The libcurl transport. A logon without encryption, an invalid address, no recipient or an
// attachment that cannot be read is refused before anything is sent.
class CurlSmtpTransport : public SmtpTransport {
public:
    SendResult send(const SmtpAccount& account, const MailMessage& message) override;
};

// The installed transport (the curl one unless a test installs another).
void setSmtpTransport(std::shared_ptr<SmtpTransport> transport);
SmtpTransport& smtpTransport();

}  // namespace zelvar::knih::mail
