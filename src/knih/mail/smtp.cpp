/*
 * Builds a MIME message and delivers it over SMTP with libcurl. `parseAddressList` and
 * `securityFor` turn typed text and port settings into the values that `CurlSmtpTransport::send`
 * works with. `send` first checks the account and the addresses and loads the attachments, then
 * sets up the connection, the envelope, the headers and the body parts, and only then starts the
 * transfer. Callers reach the transport through `smtpTransport`, which hands out one shared object
 * that `setSmtpTransport` can replace.
 */
#include "knih/mail/smtp.h"

#include <curl/curl.h>

#include <QDateTime>
#include <QFile>
#include <QFileInfo>
#include <QUrl>

#include "knih/core/services.h"

namespace zelvar::knih::mail {

namespace {

std::shared_ptr<SmtpTransport>& transportSlot() {
    static std::shared_ptr<SmtpTransport> t;
    return t;
}

// Accepts the range from space to "~"; a tab or other control character fails, and an empty text
// passes.
bool plainAscii(const QString& text) {
    for (QChar c : text)
        if (c.unicode() < 0x20 || c.unicode() > 0x7e) return false;
    return true;
}

// A header value has to stay on its own line, since a line break inside a name or subject would
// start a new header.
QString noBreaks(QString text) {
    text.replace(QLatin1Char('\r'), QLatin1Char(' '));
    text.replace(QLatin1Char('\n'), QLatin1Char(' '));
    return text;
}

QByteArray addressHeader(const QList<MailAddress>& list) {
    QByteArray out;
    for (const MailAddress& a : list) {
        if (!out.isEmpty()) out += ", ";
        const QString name = noBreaks(a.name).trimmed();
        if (name.isEmpty()) {
            out += a.address.toLatin1();
        } else if (plainAscii(name) && !name.contains(QLatin1Char('"')) &&
                   !name.contains(QLatin1Char('\\'))) {
            out += '"' + name.toLatin1() + "\" <" + a.address.toLatin1() + '>';
        } else {
            out += encodeHeaderText(name) + " <" + a.address.toLatin1() + '>';
        }
    }
    return out;
}

// RFC 2231 form of a file name: UTF-8, percent-encoded.
QByteArray extendedValue(const QString& name) { return "UTF-8''" + QUrl::toPercentEncoding(name); }

// Only the last suffix counts, in either letter case; an unknown one is sent as plain binary data.
QByteArray contentType(const QString& file) {
    const QString ext = QFileInfo(file).suffix().toLower();
    if (ext == QLatin1String("pdf")) return "application/pdf";
    if (ext == QLatin1String("xml") || ext == QLatin1String("isdoc")) return "application/xml";
    if (ext == QLatin1String("html") || ext == QLatin1String("htm")) return "text/html";
    if (ext == QLatin1String("txt") || ext == QLatin1String("csv")) return "text/plain";
    if (ext == QLatin1String("zip")) return "application/zip";
    return "application/octet-stream";
}

// Owns the libcurl objects of one send, so each early return in `send` frees them. The lists and
// the MIME tree must live until the transfer ends, because the handle only points to them.
struct Curl {
    CURL* h = curl_easy_init();
    curl_slist* headers = nullptr;
    curl_slist* rcpt = nullptr;
    curl_mime* mime = nullptr;
    ~Curl() {
        if (mime) curl_mime_free(mime);
        curl_slist_free_all(headers);
        curl_slist_free_all(rcpt);
        if (h) curl_easy_cleanup(h);
    }
};

}  // namespace

QList<MailAddress> parseAddressList(const QString& text) {
    QList<MailAddress> out;
    QStringList parts;
    QString current;
    bool quoted = false;
    int angle = 0;
    for (QChar c : text) {
        if (c == QLatin1Char('"')) quoted = !quoted;
        if (!quoted && c == QLatin1Char('<')) ++angle;
        // A stray ">" must not take the depth below zero, or no later separator would be
        // recognised.
        if (!quoted && c == QLatin1Char('>') && angle > 0) --angle;
        if (!quoted && angle == 0 && (c == QLatin1Char(';') || c == QLatin1Char(','))) {
            parts << current;
            current.clear();
            continue;
        }
        current += c;
    }
    // The last entry has no separator after it. Blank parts are dropped below, so a trailing ";"
    // adds nothing.
    parts << current;
    for (QString p : parts) {
        p = p.trimmed();
        if (p.isEmpty()) continue;
        MailAddress a;
        // The last pair of brackets holds the address, so a name may itself contain brackets.
        const qsizetype open = p.lastIndexOf(QLatin1Char('<'));
        const qsizetype close = p.lastIndexOf(QLatin1Char('>'));
        if (open >= 0 && close > open) {
            a.address = p.mid(open + 1, close - open - 1).trimmed();
            QString name = p.left(open).trimmed();
            // The length test keeps a lone quote mark from counting as both the opening and the
            // closing one.
            if (name.size() >= 2 && name.startsWith(QLatin1Char('"')) &&
                name.endsWith(QLatin1Char('"')))
                name = name.mid(1, name.size() - 2);
            a.name = name.trimmed();
        } else {
            a.address = p;
        }
        out << a;
    }
    return out;
}

// A check of form only: "a@b" passes, an accented domain does not. The refused characters are
// those that would break the angle brackets or the lists into which the address is written.
bool validAddress(const QString& address) {
    if (address.count(QLatin1Char('@')) != 1) return false;
    const qsizetype at = address.indexOf(QLatin1Char('@'));
    if (at == 0 || at == address.size() - 1) return false;
    for (QChar c : address) {
        if (c.unicode() <= 0x20 || c.unicode() >= 0x7f || c == QLatin1Char('<') ||
            c == QLatin1Char('>') || c == QLatin1Char('"') || c == QLatin1Char(',') ||
            c == QLatin1Char(';'))
            return false;
    }
    return true;
}

// Without `ssl` the port does not matter. With it, 465 and 2525 are encrypted from the first byte,
// while others such as 587 start in clear and switch by STARTTLS.
SmtpSecurity securityFor(bool ssl, int port) {
    if (!ssl) return SmtpSecurity::Plain;
    return port == 465 || port == 2525 ? SmtpSecurity::Tls : SmtpSecurity::StartTls;
}

// Only a line feed without a carriage return before it gains one, so "a\nb\r\nc" becomes
// "a\r\nb\r\nc" and a second pass changes nothing.
QString lftocrlf(const QString& text) {
    QString out;
    out.reserve(text.size() + text.size() / 20);
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text.at(i);
        if (c == QLatin1Char('\n') && (i == 0 || text.at(i - 1) != QLatin1Char('\r')))
            out += QLatin1Char('\r');
        out += c;
    }
    return out;
}

QByteArray encodeHeaderText(const QString& text) {
    const QString clean = noBreaks(text);
    if (plainAscii(clean)) return clean.toLatin1();
    // Encoded words of at most 45 bytes of UTF-8 each, never splitting a character.
    QByteArray out;
    // 45 bytes become 60 characters of Base64, and with the 12 of the frame a word has 72, under
    // the limit of 75 in RFC 2047. Thirty letters "ř" of two bytes each give one word of 22
    // letters and one of 8. Readers drop the folded line break between adjacent words.
    QByteArray chunk;
    for (qsizetype i = 0; i < clean.size(); ++i) {
        QString one(clean.at(i));
        // Both halves of a surrogate pair are converted together, as one half alone has no UTF-8
        // form.
        if (clean.at(i).isHighSurrogate() && i + 1 < clean.size()) one += clean.at(++i);
        const QByteArray bytes = one.toUtf8();
        if (chunk.size() + bytes.size() > 45) {
            if (!out.isEmpty()) out += "\r\n ";
            out += "=?UTF-8?B?" + chunk.toBase64() + "?=";
            chunk.clear();
        }
        chunk += bytes;
    }
    if (!chunk.isEmpty()) {
        if (!out.isEmpty()) out += "\r\n ";
        out += "=?UTF-8?B?" + chunk.toBase64() + "?=";
    }
    return out;
}

// Each early return leaves its reason in `error`; `sent` is set only after libcurl reports
// success.
SendResult CurlSmtpTransport::send(const SmtpAccount& account, const MailMessage& message) {
    SendResult r;
    const QString server = account.server.trimmed();
    // The server becomes the host of a URL, where "/" or "@" would shift what counts as the host.
    if (server.isEmpty() || server.contains(QLatin1Char('/')) ||
        server.contains(QLatin1Char('@'))) {
        r.error = QStringLiteral("Neplatný server odchozí pošty.");
        return r;
    }
    // Checked before any connection is made, so the name and password do not travel unencrypted.
    if (account.auth && account.security == SmtpSecurity::Plain) {
        r.error = QStringLiteral("Přihlášení bez šifrovaného připojení se neprovádí.");
        return r;
    }
    QList<MailAddress> all = message.to + message.cc + message.bcc;
    if (all.isEmpty()) {
        r.error = QStringLiteral("Zpráva nemá příjemce.");
        return r;
    }
    for (const MailAddress& a : all) {
        if (!validAddress(a.address)) {
            r.error = QStringLiteral("Neplatná e-mailová adresa: ") + a.address;
            return r;
        }
    }
    // An empty sender is let through: the envelope then carries "<>" and the From header is left
    // out.
    if (!message.from.address.isEmpty() && !validAddress(message.from.address)) {
        r.error = QStringLiteral("Neplatná e-mailová adresa: ") + message.from.address;
        return r;
    }
    // Every attachment is read before a byte leaves, so a message never goes without one.
    QList<QByteArray> contents;
    for (const MailAttachment& a : message.attachments) {
        QFile f(a.path);
        if (!f.open(QIODevice::ReadOnly)) {
            r.error = QStringLiteral("Přílohu nelze přečíst: ") + a.path;
            return r;
        }
        contents << f.readAll();
    }

    Curl c;
    if (!c.h) {
        r.error = QStringLiteral("Nelze založit spojení.");
        return r;
    }
    const SmtpSecurity security = account.security;
    QUrl url;
    url.setScheme(security == SmtpSecurity::Tls ? QStringLiteral("smtps") : QStringLiteral("smtp"));
    url.setHost(server);
    url.setPort(account.port);
    if (!url.isValid()) {
        r.error = QStringLiteral("Neplatný server odchozí pošty.");
        return r;
    }
    const QByteArray u = url.toEncoded();
    curl_easy_setopt(c.h, CURLOPT_URL, u.constData());
    curl_easy_setopt(c.h, CURLOPT_PROTOCOLS_STR, "smtp,smtps");
    // Keeps libcurl from using signals for timeouts, which would disturb a program with several
    // threads.
    curl_easy_setopt(c.h, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(c.h, CURLOPT_CONNECTTIMEOUT_MS, long(account.connectTimeoutMs));
    curl_easy_setopt(c.h, CURLOPT_TIMEOUT_MS, long(account.totalTimeoutMs));
    // The certificate must be valid and must match the server name. A server with its own
    // authority is reached through `caFile`, with both checks still on.
    curl_easy_setopt(c.h, CURLOPT_SSL_VERIFYPEER, 1L);
    curl_easy_setopt(c.h, CURLOPT_SSL_VERIFYHOST, 2L);
    const QByteArray ca = account.caFile.toLocal8Bit();
    if (!ca.isEmpty()) curl_easy_setopt(c.h, CURLOPT_CAINFO, ca.constData());
    // With this level the transfer fails when the server offers no STARTTLS, instead of going on
    // in clear.
    if (security == SmtpSecurity::StartTls)
        curl_easy_setopt(c.h, CURLOPT_USE_SSL, long(CURLUSESSL_ALL));
    const QByteArray user = account.user.trimmed().toUtf8();
    const QByteArray password = account.password.trimmed().toUtf8();
    if (account.auth) {
        curl_easy_setopt(c.h, CURLOPT_USERNAME, user.constData());
        curl_easy_setopt(c.h, CURLOPT_PASSWORD, password.constData());
    }
    const QByteArray from = '<' + message.from.address.toLatin1() + '>';
    curl_easy_setopt(c.h, CURLOPT_MAIL_FROM, from.constData());
    // The envelope alone decides who receives the message, and it is the only place where Bcc
    // addresses are passed on.
    for (const MailAddress& a : all)
        c.rcpt =
            curl_slist_append(c.rcpt, QByteArray('<' + a.address.toLatin1() + '>').constData());
    curl_easy_setopt(c.h, CURLOPT_MAIL_RCPT, c.rcpt);

    // Headers of the message; Bcc never appears in them.
    QList<QByteArray> head;
    head << "Date: " + clock().now().toString(Qt::RFC2822Date).toLatin1();
    if (!message.from.address.isEmpty()) head << "From: " + addressHeader({message.from});
    if (!message.to.isEmpty()) head << "To: " + addressHeader(message.to);
    if (!message.cc.isEmpty()) head << "Cc: " + addressHeader(message.cc);
    if (!message.subject.trimmed().isEmpty())
        head << "Subject: " + encodeHeaderText(message.subject.trimmed());
    head << "MIME-Version: 1.0";
    for (const QByteArray& h : head) c.headers = curl_slist_append(c.headers, h.constData());
    // With a MIME body on SMTP, libcurl writes this list as the top headers of the mail.
    curl_easy_setopt(c.h, CURLOPT_HTTPHEADER, c.headers);

    c.mime = curl_mime_init(c.h);
    curl_mimepart* text = curl_mime_addpart(c.mime);
    // Line ends are set before Base64 hides them from the mail system; text in MIME uses CRLF.
    const QByteArray body = lftocrlf(message.body).toUtf8();
    curl_mime_data(text, body.constData(), size_t(body.size()));
    curl_mime_type(text, "text/plain; charset=UTF-8");
    curl_mime_encoder(text, "base64");
    for (qsizetype i = 0; i < message.attachments.size(); ++i) {
        const MailAttachment& a = message.attachments.at(i);
        const QString name =
            noBreaks(a.name.trimmed().isEmpty() ? QFileInfo(a.path).fileName() : a.name.trimmed());
        curl_mimepart* part = curl_mime_addpart(c.mime);
        curl_mime_data(part, contents.at(i).constData(), size_t(contents.at(i).size()));
        curl_mime_type(part, contentType(a.path).constData());
        curl_mime_encoder(part, "base64");
        // A name with accents is given twice: as encoded words with the folds removed, and in the
        // extended form that newer readers prefer. For "účet.pdf" the latter is
        // UTF-8''%C3%BA%C4%8Det.pdf.
        QByteArray disposition = "Content-Disposition: attachment; filename=\"";
        if (plainAscii(name) && !name.contains(QLatin1Char('"')) &&
            !name.contains(QLatin1Char('\\')))
            disposition += name.toLatin1() + '"';
        else
            disposition += encodeHeaderText(name).replace("\r\n ", "") +
                           "\"; filename*=" + extendedValue(name);
        curl_slist* partHeaders = curl_slist_append(nullptr, disposition.constData());
        // The final 1 hands the list over to the MIME part, which frees it, so `Curl` does not
        // keep it.
        curl_mime_headers(part, partHeaders, 1);
    }
    curl_easy_setopt(c.h, CURLOPT_MIMEPOST, c.mime);
    // Blocks the calling thread until the transfer ends or a timeout set above expires.
    const CURLcode code = curl_easy_perform(c.h);
    if (code != CURLE_OK) {
        r.error = QString::fromUtf8(curl_easy_strerror(code));
        return r;
    }
    r.sent = true;
    return r;
}

void setSmtpTransport(std::shared_ptr<SmtpTransport> transport) {
    transportSlot() = std::move(transport);
}

SmtpTransport& smtpTransport() {
    // Setting a null transport brings back the libcurl one at the next call. A returned reference
    // should not be kept across `setSmtpTransport`, which may destroy the object behind it.
    if (!transportSlot()) transportSlot() = std::make_shared<CurlSmtpTransport>();
    return *transportSlot();
}

}  // namespace zelvar::knih::mail
