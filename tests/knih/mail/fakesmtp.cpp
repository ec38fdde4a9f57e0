/*
 * Plays the server side of SMTP on a background thread and takes apart the mail it received. The
 * constructor opens the socket and starts serve(), which handles one connection at a time, over
 * plain text or TLS through the same Conn, and fills an SmtpSession as the commands arrive. A
 * finished session is added to the shared list under the mutex, where sessions() copies it for the
 * test thread. parseMail() then splits the recorded data into MIME parts, with headerValue()
 * reading the headers of the message and of its parts.
 */
#include "fakesmtp.h"

#include "httpstub.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <openssl/err.h>
#include <openssl/ssl.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <QProcess>
#include <QRegularExpression>
#include <chrono>

namespace zelvar::testing {

TestCertificate::TestCertificate() {
    cert = dir.filePath(QStringLiteral("cert.pem"));
    key = dir.filePath(QStringLiteral("key.pem"));
    QProcess p;
    // The key is left without a passphrase so that the server can load it unattended. The address
    // is also given as an IP alternative name, which clients compare when they connect to an IP
    // address.
    p.start(QStringLiteral("openssl"),
            {QStringLiteral("req"), QStringLiteral("-x509"), QStringLiteral("-newkey"),
             QStringLiteral("rsa:2048"), QStringLiteral("-nodes"), QStringLiteral("-days"),
             QStringLiteral("2"), QStringLiteral("-subj"), QStringLiteral("/CN=127.0.0.1"),
             QStringLiteral("-addext"), QStringLiteral("subjectAltName=IP:127.0.0.1"),
             QStringLiteral("-keyout"), key, QStringLiteral("-out"), cert});
    // A missing program, a run longer than 30 s and a non-zero exit code all leave ok false; tests
    // should check it before using the files.
    ok = p.waitForFinished(30000) && p.exitCode() == 0;
}

namespace {

// One connection, plain or through TLS.
struct Conn {
    // Conn does not close the socket or free the TLS object; serve() does both at the end of the
    // session.
    int fd;
    SSL* ssl = nullptr;
    QByteArray buffer;

    // One write may take only part of the text, so it repeats until everything is sent.
    // MSG_NOSIGNAL makes a connection closed by the client an ordinary error instead of a signal
    // that would end the test program.
    bool send(const QByteArray& text) {
        qsizetype sent = 0;
        while (sent < text.size()) {
            const int n = ssl ? SSL_write(ssl, text.constData() + sent, int(text.size() - sent))
                              : int(::send(fd, text.constData() + sent, size_t(text.size() - sent),
                                           MSG_NOSIGNAL));
            if (n <= 0) return false;
            sent += n;
        }
        return true;
    }
    // A line without its CRLF; false on a closed connection or a 3 s silence.
    bool line(QByteArray& out) {
        while (true) {
            // One read can bring several lines or half of one. Whatever follows the first CRLF
            // stays in the buffer for the next call, and an incomplete line waits for more bytes.
            const qsizetype at = buffer.indexOf("\r\n");
            if (at >= 0) {
                out = buffer.left(at);
                buffer.remove(0, at + 2);
                return true;
            }
            // Bytes already decrypted inside the TLS object are invisible to poll, so waiting on
            // the socket for them could use up the 3 s for nothing.
            if (!ssl || SSL_pending(ssl) == 0) {
                pollfd p{fd, POLLIN, 0};
                if (::poll(&p, 1, 3000) <= 0) return false;
            }
            char buf[4096];
            const int n =
                ssl ? SSL_read(ssl, buf, sizeof buf) : int(::recv(fd, buf, sizeof buf, 0));
            if (n <= 0) return false;
            buffer.append(buf, n);
        }
    }
};

}  // namespace

FakeSmtp::FakeSmtp(Mode mode, const TestCertificate* certificate)
    : mode_(mode), cert_(certificate) {
    // The socket listens before the thread starts, so port() is valid and a client can connect as
    // soon as the constructor returns. The certificate is kept as a pointer and must outlive the
    // server.
    listen_ = listenOnLoopback(port_, 4);
    thread_ = std::thread([this] { serve(); });
}

FakeSmtp::~FakeSmtp() {
    // The flag is looked at between connections, so join also waits for a session still in
    // progress. The socket is closed last because the thread polls it until then.
    stop_ = true;
    thread_.join();
    ::close(listen_);
}

// Returns a copy, so the test can read it while the server goes on. A session appears only after
// its connection has ended.
QList<SmtpSession> FakeSmtp::sessions() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return sessions_;
}

void FakeSmtp::serve() {
    SSL_CTX* ctx = nullptr;
    // Without a certificate ctx stays null, and a request for TLS then ends the session.
    if (cert_) {
        ctx = SSL_CTX_new(TLS_server_method());
        SSL_CTX_use_certificate_file(ctx, cert_->cert.toLocal8Bit().constData(), SSL_FILETYPE_PEM);
        SSL_CTX_use_PrivateKey_file(ctx, cert_->key.toLocal8Bit().constData(), SSL_FILETYPE_PEM);
    }
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (!stop_ && std::chrono::steady_clock::now() < end) {
        pollfd p{listen_, POLLIN, 0};
        // The short wait lets the loop notice the stop flag and the 20 s limit soon after they
        // take effect.
        if (::poll(&p, 1, 50) <= 0) continue;
        Conn c{::accept(listen_, nullptr, nullptr)};
        if (c.fd < 0) continue;
        SmtpSession s;
        // Serves both TLS from the first byte and the later upgrade. After it succeeds Conn reads
        // and writes through ssl, and the session is marked as encrypted.
        const auto startTls = [&]() {
            if (!ctx) return false;
            c.ssl = SSL_new(ctx);
            SSL_set_fd(c.ssl, c.fd);
            if (SSL_accept(c.ssl) <= 0) return false;
            s.tls = true;
            return true;
        };
        // In Tls mode the handshake comes before the greeting; in the other modes the greeting
        // goes out in plain text. A failed handshake skips the whole dialogue.
        bool alive = mode_ != Mode::Tls || startTls();
        if (alive) alive = c.send("220 fake ESMTP\r\n");
        QByteArray l;
        while (alive && c.line(l)) {
            const QByteArray cmd = l.left(l.indexOf(' ') < 0 ? l.size() : l.indexOf(' ')).toUpper();
            if (cmd == "EHLO" || cmd == "HELO") {
                QByteArray out = "250-fake\r\n";
                // STARTTLS is offered only until the connection is encrypted. In a reply of
                // several lines "250-" means that more follows, and the "250 " with a space ends
                // it.
                if (mode_ == Mode::StartTls && !s.tls) out += "250-STARTTLS\r\n";
                out += "250-AUTH PLAIN\r\n250 8BITMIME\r\n";
                alive = c.send(out);
            } else if (cmd == "STARTTLS") {
                // The go-ahead must leave in plain text before the handshake starts. Anything read
                // before the switch is dropped, so it cannot pass for a command sent under TLS.
                alive = c.send("220 go ahead\r\n") && startTls();
                c.buffer.clear();
            } else if (cmd == "AUTH") {
                QByteArray arg = l.mid(11).trimmed();  // "AUTH PLAIN " + base64
                // A client may send the credentials with the command or wait to be asked. The
                // empty 334 challenge covers the second way, and the next line is then the
                // argument. Any credentials are accepted and recorded for the test to compare.
                if (arg.isEmpty()) {
                    alive = c.send("334 \r\n") && c.line(arg);
                }
                s.auth = QByteArray::fromBase64(arg);
                alive = alive && c.send("235 ok\r\n");
            } else if (cmd == "MAIL") {
                // Skips the 10 characters of "MAIL FROM:"; RCPT below skips the 8 of "RCPT TO:".
                // Angle brackets and any parameters after them stay in the recorded value.
                s.mailFrom = l.mid(10);
                alive = c.send("250 ok\r\n");
            } else if (cmd == "RCPT") {
                // Recorded before the answer, so a refused recipient is listed too.
                s.rcpt << l.mid(8);
                alive = c.send(rejectRecipients ? "550 no such user\r\n" : "250 ok\r\n");
            } else if (cmd == "DATA") {
                alive = c.send("354 go\r\n");
                QByteArray data;
                while (alive && c.line(l)) {
                    // A single dot ends the message. A line that begins with a dot arrives with
                    // the dot doubled, so "..x" is stored as ".x". line() removed the CRLF, so it
                    // is put back.
                    if (l == ".") break;
                    data += (l.startsWith("..") ? l.mid(1) : l) + "\r\n";
                }
                s.data = data;
                alive = alive && c.send("250 queued\r\n");
            } else if (cmd == "QUIT") {
                c.send("221 bye\r\n");
                break;
            } else if (cmd == "RSET" || cmd == "NOOP") {
                alive = c.send("250 ok\r\n");
            } else {
                alive = c.send("502 unknown\r\n");
            }
        }
        {
            // Each accepted connection leaves a session, even one whose handshake failed; its
            // fields then keep their defaults.
            std::lock_guard<std::mutex> lock(mutex_);
            sessions_ << s;
        }
        if (c.ssl) {
            // The TLS close message still needs the socket, so this comes before the socket is
            // closed.
            SSL_shutdown(c.ssl);
            SSL_free(c.ssl);
        }
        ::close(c.fd);
    }
    if (ctx) SSL_CTX_free(ctx);
}

QByteArray headerValue(const QByteArray& headers, const QByteArray& name) {
    QByteArray unfolded = headers;
    // Folded lines are joined before the split, or a long value would be cut at its first line:
    // "Subject: a", CRLF, " b" is read as "a b". Names are compared without regard to case, and
    // the first match wins.
    unfolded.replace("\r\n ", " ").replace("\r\n\t", " ");
    for (const QByteArray& line : unfolded.split('\n')) {
        const QByteArray l = line.trimmed();
        const int colon = l.indexOf(':');
        if (colon > 0 && l.left(colon).toLower() == name.toLower())
            return l.mid(colon + 1).trimmed();
    }
    return {};
}

ParsedMail parseMail(const QByteArray& data) {
    ParsedMail m;
    const qsizetype split = data.indexOf("\r\n\r\n");
    m.headers = data.left(split);
    const QByteArray body = data.mid(split + 4);
    const QByteArray type = headerValue(m.headers, "Content-Type");
    const QRegularExpression re(QStringLiteral("boundary=\"?([^\";]+)\"?"));
    const auto match = re.match(QString::fromLatin1(type));
    // A message without a boundary is not multipart: it returns with its headers and an empty part
    // list.
    if (!match.hasMatch()) return m;
    const QByteArray boundary = "--" + match.captured(1).toLatin1();
    const QList<QByteArray> chunks = body.split('\n');
    QByteArray current;
    bool inPart = false;
    // Ends the part collected so far. Text before the first boundary is not a part and is ignored.
    // A part is added when the next boundary line is met, so one that is never closed is left out.
    const auto flush = [&] {
        if (!inPart) return;
        const qsizetype at = current.indexOf("\r\n\r\n");
        MimePart p;
        p.headers = current.left(at);
        QByteArray raw = current.mid(at + 4);
        // Base64 is decoded after its line breaks are removed. In other encodings the last CRLF
        // belongs to the boundary line that follows, so one is cut off and the rest is kept
        // undecoded.
        if (headerValue(p.headers, "Content-Transfer-Encoding").toLower() == "base64")
            raw = QByteArray::fromBase64(raw.replace("\r\n", ""));
        else if (raw.endsWith("\r\n"))
            raw.chop(2);
        p.body = raw;
        m.parts << p;
    };
    for (QByteArray line : chunks) {
        const QByteArray trimmed = line.endsWith('\r') ? line.left(line.size() - 1) : line;
        if (trimmed.startsWith(boundary)) {
            flush();
            current.clear();
            // The closing boundary has "--" at its end, as in "--abc--"; the lines after it are no
            // longer collected.
            inPart = !trimmed.endsWith("--");
            continue;
        }
        // Lines were split at the line feed and lost their carriage return, so CRLF is added
        // again; flush() looks for it to tell a part's headers from its body.
        if (inPart) current += trimmed + "\r\n";
    }
    return m;
}

}  // namespace zelvar::testing
