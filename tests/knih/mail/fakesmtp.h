// A small SMTP server on loopback for the tests: plain, STARTTLS or TLS from the first byte on a
// self-signed certificate made with openssl in a temporary folder. It records the envelope, the
// logon and the message data, and stops by itself when it goes (or after 20 s).
#pragma once

#include <QByteArray>
#include <QList>
#include <QString>
#include <QTemporaryDir>
#include <atomic>
#include <mutex>
#include <thread>

namespace zelvar::testing {

// The certificate and key of "127.0.0.1"; the certificate is also the CA file to trust.
struct TestCertificate {
    QTemporaryDir dir;
    QString cert, key;
    bool ok = false;
    TestCertificate();
};

struct SmtpSession {
    bool tls = false;
    QByteArray auth;  // decoded "\0user\0password" of AUTH PLAIN
    QByteArray mailFrom;
    QList<QByteArray> rcpt;
    QByteArray data;  // the message as sent, without the closing dot
};

class FakeSmtp {
public:
    enum class Mode { Plain, StartTls, Tls };
    FakeSmtp(Mode mode, const TestCertificate* certificate = nullptr);
    ~FakeSmtp();

    int port() const { return port_; }
    QList<SmtpSession> sessions() const;
    bool rejectRecipients = false;

private:
    void serve();
    Mode mode_;
    const TestCertificate* cert_;
    int listen_ = -1;
    int port_ = 0;
    std::atomic<bool> stop_{false};
    mutable std::mutex mutex_;
    QList<SmtpSession> sessions_;
    std::thread thread_;
};

// The parts of a MIME message: headers of the message and each part's headers and decoded body.
struct MimePart {
    QByteArray headers;
    QByteArray body;
};
struct ParsedMail {
    QByteArray headers;
    QList<MimePart> parts;
};
ParsedMail parseMail(const QByteArray& data);
// A header's value (unfolded), or empty.
QByteArray headerValue(const QByteArray& headers, const QByteArray& name);

}  // namespace zelvar::testing
