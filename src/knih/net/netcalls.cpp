/*
 * Holds the program's web calls and the features built on them: the insolvency register query, the
 * payment terminal and the download of user plugins. http_get and http_post first ask the shared
 * connection probe, then run httpExchange, which returns an HttpReply instead of showing anything.
 * Messages and logging belong to the layers above it. Settings and the probe are process-wide and
 * replaceable, so each call uses the values valid at that moment. The payment terminal takes
 * another path and talks to a local program through its output.
 */
#include "knih/net/netcalls.h"

#include <curl/curl.h>
#include <sodium.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QSaveFile>
#include <QStringDecoder>
#include <QUrl>
#include <QUrlQuery>
#include <chrono>

#include "knih/core/appstate.h"
#include "knih/core/services.h"

namespace zelvar::knih::net {

namespace {

// Initial value of distributorPublicKey in the settings, kept as hexadecimal text that
// verifyPluginSignature converts to bytes.
const char kDistributorKey[] = "9a407cdc8a0284d56ef37a5da9058757dfda49c2562eb32a0ae64c03d71f1b02";

std::shared_ptr<ConnectionProbe>& probeSlot() {
    static std::shared_ptr<ConnectionProbe> probe;
    return probe;
}

// Both a host and the http or https scheme are required, so a local path or a file address is
// refused before libcurl sees it.
bool webUrl(const QString& url) {
    const QUrl u(url);
    const QString scheme = u.scheme().toLower();
    return u.isValid() && !u.host().isEmpty() &&
           (scheme == QLatin1String("http") || scheme == QLatin1String("https"));
}

// Libcurl delivers a body in pieces, so each one is appended. Returning the full size tells it to
// continue.
size_t collect(char* data, size_t size, size_t n, void* user) {
    static_cast<QByteArray*>(user)->append(data, qsizetype(size * n));
    return size * n;
}

// Owns a handle and its header list and frees both on each way out of a function. It must not be
// copied, since both copies would free the same pointers. The handle may be null, which users
// check first.
struct CurlHandle {
    CURL* h = curl_easy_init();
    curl_slist* headers = nullptr;
    ~CurlHandle() {
        curl_slist_free_all(headers);
        if (h) curl_easy_cleanup(h);
    }
};

// Options shared by the real exchanges, as opposed to the probe. The protocol limit is repeated
// for redirects so that a server cannot lead the call to another scheme, such as file.
void secure(CURL* h) {
    curl_easy_setopt(h, CURLOPT_PROTOCOLS_STR, "http,https");
    curl_easy_setopt(h, CURLOPT_REDIR_PROTOCOLS_STR, "http,https");
    curl_easy_setopt(h, CURLOPT_SSL_VERIFYPEER, 1L);
    curl_easy_setopt(h, CURLOPT_SSL_VERIFYHOST, 2L);
    curl_easy_setopt(h, CURLOPT_NOSIGNAL, 1L);
    if (!netSettings().caFile.isEmpty())
        curl_easy_setopt(h, CURLOPT_CAINFO, netSettings().caFile.toLocal8Bit().constData());
}

// Shortens only text with a decimal point: "12.50" becomes "12.5" and "100.00" becomes "100",
// while "100" keeps its zeros.
QString trimZeros(QString text) {
    if (text.contains(QLatin1Char('.'))) {
        while (text.endsWith(QLatin1Char('0'))) text.chop(1);
        if (text.endsWith(QLatin1Char('.'))) text.chop(1);
    }
    return text;
}

// Returns the text of the first such element: for tag "status", "<status>success</status>" gives
// "success". The opening tag must have no attributes, and a missing opening or closing tag gives
// an empty string.
QString textBetween(const QString& text, const QString& tag) {
    const QString open = QLatin1Char('<') + tag + QLatin1Char('>');
    const QString close = QStringLiteral("</") + tag + QLatin1Char('>');
    const qsizetype a = text.indexOf(open);
    if (a < 0) return {};
    const qsizetype b = text.indexOf(close, a + open.size());
    if (b < 0) return {};
    return text.mid(a + open.size(), b - a - open.size());
}

// Recognises an HTML page sent in place of a file by the doctype in its first line. An answer
// without a line break is examined whole.
bool pageInsteadOfData(const QByteArray& answer) {
    const QByteArray first =
        answer.left(answer.indexOf('\n') < 0 ? answer.size() : answer.indexOf('\n'));
    return first.toUpper().contains("DOCTYPE HTML");
}

}  // namespace

// Returns a mutable reference, so a change made by a caller applies to later calls across the
// process.
NetSettings& netSettings() {
    static NetSettings settings{.distributorPublicKey = QString::fromLatin1(kDistributorKey)};
    return settings;
}

QString shippedDistributorKey() { return QString::fromLatin1(kDistributorKey); }

bool CurlConnectionProbe::canConnect(const QString& url) {
    if (!webUrl(url)) return false;
    CurlHandle c;
    if (!c.h) return false;
    const QByteArray u = url.toUtf8();
    curl_easy_setopt(c.h, CURLOPT_URL, u.constData());
    // Libcurl stops once the connection is made and sends no request.
    curl_easy_setopt(c.h, CURLOPT_CONNECT_ONLY, 1L);
    curl_easy_setopt(c.h, CURLOPT_CONNECTTIMEOUT_MS, 5000L);
    curl_easy_setopt(c.h, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(c.h, CURLOPT_PROTOCOLS_STR, "http,https");
    // Only the reachability counts here; the certificate is checked by the call itself.
    curl_easy_setopt(c.h, CURLOPT_SSL_VERIFYPEER, 0L);
    curl_easy_setopt(c.h, CURLOPT_SSL_VERIFYHOST, 0L);
    return curl_easy_perform(c.h) == CURLE_OK;
}

// Estimates the response time from a plain TCP connection, not from an ICMP echo. Port 443 is
// tried first, then 80, with one second for each, and 0 comes back when neither answers.
int CurlConnectionProbe::echoMs(const QString& host) {
    if (host.trimmed().isEmpty()) return 0;
    for (const char* port : {"443", "80"}) {
        CurlHandle c;
        if (!c.h) return 0;
        // The http scheme is used on port 443 too, so no TLS handshake is started. International
        // host names are converted to their ASCII form.
        const QByteArray u = "http://" + QUrl::toAce(host.trimmed()) + ':' + port + '/';
        curl_easy_setopt(c.h, CURLOPT_URL, u.constData());
        curl_easy_setopt(c.h, CURLOPT_CONNECT_ONLY, 1L);
        curl_easy_setopt(c.h, CURLOPT_CONNECTTIMEOUT_MS, 1000L);
        curl_easy_setopt(c.h, CURLOPT_NOSIGNAL, 1L);
        curl_easy_setopt(c.h, CURLOPT_IPRESOLVE, long(CURL_IPRESOLVE_V4));
        if (curl_easy_perform(c.h) != CURLE_OK) continue;
        curl_off_t us = 0;
        curl_easy_getinfo(c.h, CURLINFO_CONNECT_TIME_T, &us);
        curl_off_t dns = 0;
        curl_easy_getinfo(c.h, CURLINFO_NAMELOOKUP_TIME_T, &dns);
        // Libcurl measures both times in microseconds from the start, so name lookup is
        // subtracted: 23500 minus 3200 leaves 20300, reported as 20 ms.
        return int((us - dns) / 1000);
    }
    return 0;
}

void setConnectionProbe(std::shared_ptr<ConnectionProbe> probe) { probeSlot() = std::move(probe); }

// Creates the libcurl probe on first use. Setting a null probe therefore brings the default back
// at the next call.
ConnectionProbe& connectionProbe() {
    if (!probeSlot()) probeSlot() = std::make_shared<CurlConnectionProbe>();
    return *probeSlot();
}

// A null `post` makes a GET, otherwise its bytes go out as a form. Failures are described in the
// reply: `curlCode` and `error` when the transfer failed, `status` and `error` when the server did
// answer.
HttpReply httpExchange(const QString& url, const QByteArray* post, int timeoutMs) {
    HttpReply reply;
    if (!webUrl(url)) {
        reply.error = QStringLiteral("Neplatná adresa");
        return reply;
    }
    CurlHandle c;
    if (!c.h) return reply;
    const QByteArray u = QUrl(url).toEncoded();
    curl_easy_setopt(c.h, CURLOPT_URL, u.constData());
    secure(c.h);
    curl_easy_setopt(c.h, CURLOPT_FOLLOWLOCATION, 1L);
    curl_easy_setopt(c.h, CURLOPT_MAXREDIRS, 5L);
    const NetSettings& s = netSettings();
    // A positive timeout limits the connection and the whole call alike. Zero or less selects the
    // two separate defaults from the settings.
    const long connect = timeoutMs > 0 ? timeoutMs : s.defaultConnectMs;
    const long total = timeoutMs > 0 ? timeoutMs : s.defaultTotalMs;
    curl_easy_setopt(c.h, CURLOPT_CONNECTTIMEOUT_MS, connect);
    curl_easy_setopt(c.h, CURLOPT_TIMEOUT_MS, total);
    curl_easy_setopt(c.h, CURLOPT_WRITEFUNCTION, collect);
    curl_easy_setopt(c.h, CURLOPT_WRITEDATA, &reply.body);
    if (post) {
        c.headers = curl_slist_append(c.headers, "Content-Type: application/x-www-form-urlencoded");
        curl_easy_setopt(c.h, CURLOPT_HTTPHEADER, c.headers);
        // Libcurl keeps this pointer without copying the data, so the caller's array must stay
        // unchanged until the transfer ends. The size is given explicitly, so zero bytes in the
        // data do not cut it short.
        curl_easy_setopt(c.h, CURLOPT_POSTFIELDS, post->constData());
        curl_easy_setopt(c.h, CURLOPT_POSTFIELDSIZE_LARGE, curl_off_t(post->size()));
    }
    const CURLcode code = curl_easy_perform(c.h);
    reply.curlCode = int(code);
    if (code != CURLE_OK) {
        reply.error = QString::fromUtf8(curl_easy_strerror(code));
        // Drops whatever part of the body came before the failure, so no caller takes it for a
        // complete answer.
        reply.body.clear();
        return reply;
    }
    reply.sent = true;
    curl_easy_getinfo(c.h, CURLINFO_RESPONSE_CODE, &reply.status);
    char* type = nullptr;
    // The string belongs to the handle and is null when the header is absent, so it is copied into
    // the reply before the handle is freed.
    curl_easy_getinfo(c.h, CURLINFO_CONTENT_TYPE, &type);
    if (type) reply.contentType = type;
    if (!reply.ok()) reply.error = QStringLiteral("HTTP %1").arg(reply.status);
    return reply;
}

namespace {

// Takes the charset from the content type: "text/html; charset=windows-1250" yields
// "windows-1250". A missing name, or one that QStringDecoder does not know, falls back to UTF-8.
QString decodeBody(const HttpReply& reply) {
    static const QRegularExpression charset(QStringLiteral("charset=\"?([A-Za-z0-9_.:-]+)"),
                                            QRegularExpression::CaseInsensitiveOption);
    const auto m = charset.match(QString::fromLatin1(reply.contentType));
    if (m.hasMatch()) {
        QStringDecoder decoder(m.captured(1).toLatin1().constData());
        if (decoder.isValid()) return decoder.decode(reply.body);
    }
    return QString::fromUtf8(reply.body);
}

// Makes a separate connection before the real call, so that an unreachable server gets its own
// message unless `quiet` is set.
bool connectionTest(const QString& url, bool quiet) {
    if (connectionProbe().canConnect(url)) return true;
    if (!quiet) messages().info(kTextNoConnection);
    return false;
}

}  // namespace

// An empty result stands for a failed call as well as an empty body, so callers cannot tell them
// apart. Once the probe has succeeded, a failing exchange shows no message here even without
// `quiet`.
QByteArray http_get(const QString& url, int timeoutMs, const QString& part, bool quiet) {
    if (!connectionTest(url, quiet)) return {};
    const HttpReply reply = httpExchange(url, nullptr, timeoutMs);
    if (!reply.ok()) return {};
    // "ResponseText" converts the body from its declared charset to UTF-8. Any other value returns
    // the bytes as received, which binary files and signatures need.
    if (part.compare(QLatin1String("ResponseText"), Qt::CaseInsensitive) == 0)
        return decodeBody(reply).toUtf8();
    return reply.body;
}

QString http_post(const QString& url, const QByteArray& form, int timeoutMs, bool quiet) {
    if (!connectionTest(url, quiet)) return {};
    const HttpReply reply = httpExchange(url, &form, timeoutMs);
    if (reply.ok()) return decodeBody(reply);
    if (!quiet) {
        messages().info(kTextServerNotAnswering);
        // The log holds only the latest failure, as QSaveFile replaces the whole file on commit.
        QSaveFile log(QDir(appState().programDir).filePath(QStringLiteral("http_post.log")));
        if (log.open(QIODevice::WriteOnly)) {
            // Logs the HTTP status if the server answered, otherwise the libcurl code. A status of
            // 500 gives the line: Kód chyby 500 "HTTP 500".
            const qint64 number = reply.sent ? qint64(reply.status) : qint64(reply.curlCode);
            log.write((QStringLiteral("Kód chyby ") + QString::number(number) +
                       QStringLiteral(" \"") + reply.error + QStringLiteral("\"\r\n"))
                          .toUtf8());
            log.commit();
        }
    }
    return {};
}

int ping(const QString& host) { return connectionProbe().echoMs(host); }

// Reads the number of debtors found from the register's result page. It returns -1 when the
// heading or a number after it is missing, which callers must keep apart from a real 0.
int insolvencyCount(const QString& page) {
    const qsizetype at =
        page.indexOf(QStringLiteral("POČET NALEZENÝCH DLUŽNÍKŮ"), 0, Qt::CaseInsensitive);
    if (at < 0) return -1;
    // The first group allows attributes but needs a space after the b, so tags such as <br> or
    // <body> do not match. The second takes the shortest content up to the closing tag.
    static const QRegularExpression bold(
        QStringLiteral("<b(\\s[^>]*)?>(.*?)</b\\s*>"),
        QRegularExpression::CaseInsensitiveOption | QRegularExpression::DotMatchesEverythingOption);
    // The search begins at the heading, so bold text earlier in the page is ignored.
    const auto m = bold.match(page, at);
    if (!m.hasMatch()) return -1;
    bool ok = false;
    const int n = m.captured(2).trimmed().toInt(&ok);
    return ok && n >= 0 ? n : -1;
}

// Returns true only when the register reports at least one entry. False covers an unknown action,
// a failed query and an unreadable page as well as no entry, so it does not prove that there is
// none.
bool insolvencnirejstrik(const QString& action, const QString& key) {
    const QString a = action.toUpper();
    const QString k = key.trimmed();
    QString field, name;
    if (a.startsWith(QLatin1String("RODNE_CISLO"))) {
        field = QStringLiteral("rc");
        name = QStringLiteral("rodné číslo");
    } else if (a.startsWith(QLatin1String("ICO"))) {
        field = QStringLiteral("ic");
        name = QStringLiteral("IČO");
    } else {
        return false;
    }
    // "ICO_ZOBRAZ" queries by company number and shows the outcome; plain "ICO" leaves the outcome
    // to the return value. A failed query is reported by http_post in both cases.
    const bool show = a.endsWith(QLatin1String("_ZOBRAZ"));
    QUrlQuery form;
    form.addQueryItem(field, k);
    form.addQueryItem(QStringLiteral("aktualnost"), QStringLiteral("AKTUALNI_I_UKONCENA"));
    const QByteArray data = form.query(QUrl::FullyEncoded).toUtf8();
    messages().notice(QStringLiteral("Čekejte, prosím, ověřuji informace v insolvenčním rejstříku "
                                     "pro ") +
                          name + QStringLiteral(" \"") + k + QStringLiteral("\"..."),
                      NoticeWait::NoWait);
    const QString page = http_post(netSettings().insolvencyUrl, data, 0, false);
    // The waiting notice is removed before any outcome is handled, so it cannot stay on screen
    // after an early return.
    messages().clearNotice();
    if (page.isEmpty()) return false;
    const int count = insolvencyCount(page);
    if (count < 0) {
        if (show)
            messages().messageBox({QStringLiteral("Programu se nepodařilo získat ze serveru "
                                                  "potřebné informace\nZopakujte, prosím, dotaz."),
                                   kTitleWarning, MessageIcon::Exclamation});
        return false;
    }
    if (count == 0) {
        if (show)
            messages().info(QStringLiteral("Pro zadané ") + name +
                                QStringLiteral(" nebyl nalezen zápis v insolvenčním rejstříku."),
                            kTitleResult);
        return false;
    }
    if (show) {
        const Answer answer = messages().messageBox(
            {QStringLiteral("Pro zadané ") + name +
                 QStringLiteral(" byl nalezen zápis v insolvenčním rejstříku.\nPřejete si "
                                "zobrazit detailní výpis z insolvenčního rejstříku?"),
             QStringLiteral(" Upozornění "), MessageIcon::Exclamation, Buttons::YesNo});
        if (answer == Answer::Yes)
            shell().open(netSettings().insolvencyUrl + QLatin1Char('?') + QString::fromUtf8(data),
                         {}, {}, false);
    }
    return true;
}

// Builds the address passed to the terminal program. A negative amount selects the refund and goes
// out without its sign: -250.50 gives refund with amount=250.5. Zero counts as a payment, and an
// unknown action gives an empty string.
QString terminalCommand(const QString& action, const Decimal& amount) {
    const QString a = action.trimmed().toUpper();
    if (a == QLatin1String("PAY/REFUND")) {
        const bool refund = amount < Decimal(0);
        return QStringLiteral("zelvarhub://") +
               (refund ? QStringLiteral("refund") : QStringLiteral("pay")) +
               QStringLiteral("?amount=") + trimZeros(amount.abs().toString()) +
               QStringLiteral("&currency=CZK&cbid=zelvar");
    }
    if (a == QLatin1String("CLOSETOTAL"))
        return QStringLiteral("zelvarhub://closetotal?cbid=zelvar");
    return {};
}

// Asks the user, runs the terminal program and reports the outcome. False is returned for a
// missing program path, an unknown action, a refused question and an unsuccessful operation.
bool platebniterminal(const QString& action, const Decimal& amount, const CaptionHost& host) {
    const QString saved = host.get ? host.get() : QString();
    const QString module = netSettings().zelvarhubFullPath;
    if (module.trimmed().isEmpty()) {
        messages().info(kTextNoHub, kTitlePlain);
        return false;
    }
    const QString a = action.trimmed().toUpper();
    const bool pay = a == QLatin1String("PAY/REFUND");
    // Unknown actions stop here, before the question, so terminalCommand below gets only the two
    // it supports.
    if (!pay && a != QLatin1String("CLOSETOTAL")) return false;
    const Answer answer =
        messages().messageBox({pay ? kTextAskPay : kTextAskClose, QStringLiteral("Dotaz"),
                               MessageIcon::Question, Buttons::YesNo});
    if (answer != Answer::Yes) return false;
    const QString command = terminalCommand(a, amount);
    if (host.set) host.set(pay ? kTextPaying : kTextClosing);
    QByteArray output;
    shell().runProcessOutput(module, {command}, QFileInfo(module).absolutePath(), output);
    // The saved caption is put back before the outcome is shown. Both caption functions are
    // optional and are tested before each use.
    if (host.set) host.set(saved);
    const QString text = QString::fromUtf8(output);
    // Success depends solely on the status element in the program's output. Empty output, for
    // example, has no such element and counts as a failure with an empty reason.
    const bool success =
        textBetween(text, QStringLiteral("status")).trimmed() == QLatin1String("success");
    const QString error = textBetween(text, QStringLiteral("error"));
    if (pay) {
        if (success) {
            messages().info(kTextPaid, kTitlePlain);
            return true;
        }
        messages().info(QStringLiteral("Transakce byla zrušena a platba neproběhla.\nDůvod: ") +
                            error +
                            QStringLiteral("\nProveďte platbu v hotovosti nebo zkuste jinou "
                                           "platební kartu."),
                        kTitlePlain);
        return false;
    }
    if (success) {
        messages().info(kTextClosed, kTitlePlain);
        return true;
    }
    messages().info(QStringLiteral("Uzávěrka neproběhla.\nDůvod: ") + error +
                        QStringLiteral("\nZkuste zopakovat operaci."),
                    kTitlePlain);
    return false;
}

// Reads the list of plugin files and keeps only relative paths inside the plugin folder. Blank
// lines and those starting with an asterisk are skipped, and trimming removes the carriage return
// of Windows line ends.
QStringList pluginEntries(const QByteArray& list) {
    QStringList out;
    static const QRegularExpression drive(QStringLiteral("^[A-Za-z]:"));
    for (const QByteArray& raw : list.split('\n')) {
        QString entry = QString::fromUtf8(raw).trimmed();
        if (entry.isEmpty() || entry.startsWith(QLatin1Char('*'))) continue;
        // Separators are unified before the path checks, so "..\x" is caught as "../x". A valid
        // "Sub\mod.dll" becomes "Sub/mod.dll", which serves as both the address and the local
        // path.
        entry.replace(QLatin1Char('\\'), QLatin1Char('/'));
        if (entry.startsWith(QLatin1Char('/')) || drive.match(entry).hasMatch()) continue;
        const QStringList parts = entry.split(QLatin1Char('/'));
        // An empty part comes from a doubled or trailing slash, as in "a//b" or "a/".
        if (parts.contains(QStringLiteral("..")) || parts.contains(QString()) ||
            entry.contains(QChar(0)))
            continue;
        out << entry;
    }
    return out;
}

// Checks a detached libsodium signature over the complete file content. A key or signature of the
// wrong length is refused, so a missing signature fails too.
bool verifyPluginSignature(const QByteArray& data, const QByteArray& signature,
                           const QString& publicKeyHex) {
    // Negative means failure; libsodium returns 1 when it is already initialised, which is fine
    // here.
    if (sodium_init() < 0) return false;
    const QByteArray key = QByteArray::fromHex(publicKeyHex.toLatin1());
    if (key.size() != crypto_sign_PUBLICKEYBYTES) return false;
    QByteArray sig = signature;
    // The signature may be raw bytes or Base64 text. The raw length is tested first, as trimming
    // could remove real bytes from a binary signature.
    if (sig.size() != crypto_sign_BYTES) sig = QByteArray::fromBase64(signature.trimmed());
    if (sig.size() != crypto_sign_BYTES) return false;
    return crypto_sign_verify_detached(
               reinterpret_cast<const unsigned char*>(sig.constData()),
               reinterpret_cast<const unsigned char*>(data.constData()), quint64(data.size()),
               reinterpret_cast<const unsigned char*>(key.constData())) == 0;
}

// Fetches the list, then stores each listed file that passes all checks. A failing entry is
// skipped without stopping the rest. True means that the list was read, even if no file was
// stored; the final message tells the user which case it was.
bool downloaduserplugins() {
    const NetSettings& s = netSettings();
    const QString folder =
        s.pluginServer + QStringLiteral("/UserPlugins/") + s.sercislo + QLatin1Char('/');
    const QByteArray list = http_get(folder + QStringLiteral("FilesList.txt"), 30000);
    if (list.isEmpty() || pageInsteadOfData(list)) {
        messages().info(kTextNoPlugins);
        return false;
    }
    const QDir program(appState().programDir);
    // The canonical path has its links resolved, so the comparison with the canonical parent
    // folder below compares like with like. It is empty if the folder does not exist, and then
    // each entry is skipped.
    const QString root = QFileInfo(program.absolutePath()).canonicalFilePath();
    int count = 0;
    for (const QString& entry : pluginEntries(list)) {
        const QString target = QDir::cleanPath(QDir(root).absoluteFilePath(entry));
        // The slash belongs to the comparison: with root /opt/app, a path in /opt/app2 would
        // otherwise pass.
        if (root.isEmpty() || !target.startsWith(root + QLatin1Char('/'))) continue;
        const QByteArray file =
            http_get(folder + entry, 30000, QStringLiteral("ResponseBody"), true);
        if (file.isEmpty() || pageInsteadOfData(file)) continue;
        const QByteArray sig = http_get(folder + entry + QStringLiteral(".sig"), 30000,
                                        QStringLiteral("ResponseBody"), true);
        // Verification comes before folders are created or anything is written, so a refused file
        // leaves no trace on disk.
        if (!verifyPluginSignature(file, sig, s.distributorPublicKey)) continue;
        const QFileInfo info(target);
        if (!QDir().mkpath(info.absolutePath())) continue;
        // A link inside the program folder must not carry the file outside it.
        const QString parent = QFileInfo(info.absolutePath()).canonicalFilePath();
        // This check has to follow mkpath, because a canonical path exists only for an existing
        // folder.
        if (parent != root && !parent.startsWith(root + QLatin1Char('/'))) continue;
        if (info.isSymLink()) continue;
        // QSaveFile replaces the target only on commit, so an incomplete write leaves an earlier
        // plugin as it was.
        QSaveFile out(target);
        if (!out.open(QIODevice::WriteOnly) || out.write(file) != file.size() || !out.commit())
            continue;
        // Reached only after a successful commit, so the number shown counts files actually
        // stored.
        ++count;
    }
    if (count > 0)
        messages().info(kTextPluginsDone + QStringLiteral("\nPočet stažených modulů: ") +
                        QString::number(count) + QLatin1Char('.'));
    else
        messages().info(kTextNoPlugins);
    return true;
}

}  // namespace zelvar::knih::net
