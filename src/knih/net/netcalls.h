// Network calls of the general service object: synchronous GET and POST over libcurl (time
// limits always applied, certificates verified, a status outside 2xx is a failure, never data),
// the connection probe and the `ping` stand-in behind `ConnectionProbe`, the query of the public
// insolvency register, the card-terminal module run with an argument list through the Shell
// service, and the download of the installation's user modules, each verified against the
// distributor's Ed25519 signature (libsodium) and written only inside the program folder.
#pragma once

#include <QByteArray>
#include <QString>
#include <functional>
#include <memory>

#include "knih/core/decimal.h"

namespace zelvar::knih::net {

// Messages.
inline const QString kTextNoConnection =
    QStringLiteral("Není dostupné připojení k internetovému serveru.");
inline const QString kTextServerNotAnswering =
    QStringLiteral("Internetový server momentálně neodpovídá.");
inline const QString kTextNoPlugins = QStringLiteral("Nejsou ke stažení uživatelské moduly...");
inline const QString kTextPluginsDone = QStringLiteral("Aktualizace modulů proběhla úspěšně.");
inline const QString kTextNoHub = QStringLiteral(
    "Pro komunikaci programu s platebním terminálem je nutné provést instalaci komunikačního "
    "modulu Zelvar HUB.");
inline const QString kTextAskPay = QStringLiteral("Odeslat údaje na platební terminál?");
inline const QString kTextAskClose = QStringLiteral("Provést uzávěrku platebního terminálu?");
inline const QString kTextPaying = QStringLiteral("Probíhá platba přes terminál...");
inline const QString kTextClosing = QStringLiteral("Probíhá uzávěrka platebního terminálu...");
inline const QString kTextPaid = QStringLiteral("Platba úspěšně dokončena.");
inline const QString kTextClosed = QStringLiteral("Uzávěrka úspěšně dokončena.");
inline const QString kTitlePlain = QStringLiteral("Upozornění");
inline const QString kTitleResult = QStringLiteral(" Výsledek ověření");

// Where the calls go and what they trust; the program sets them at start, tests point them at
// loopback stubs. Every address must be http or https.
struct NetSettings {
    // The distributor's web server of the user modules (no trailing slash).
    QString pluginServer = QStringLiteral("https://www.zelvar.cz");
    // The installation's number (`g_sercislo`).
    QString sercislo;
    // The search-result page of the public insolvency register.
    QString insolvencyUrl = QStringLiteral("https://isir.justice.cz/isir/ueu/vysledek_lustrace.do");
    // The card-terminal communication module found at start (`p_zelvarhubfullpath`).
    QString zelvarhubFullPath;
    // The distributor's Ed25519 public key (32 bytes as hex) that signs the user modules.
    QString distributorPublicKey;
    // A CA bundle to trust instead of the system's (tests); empty: the system's.
    QString caFile;
    // Limits used where a caller gives none (0): nothing waits for ever.
    int defaultConnectMs = 15000;
    int defaultTotalMs = 120000;
};
NetSettings& netSettings();
// The public key shipped with the program.
QString shippedDistributorKey();

// "Can a connection to the URL's server be made?" and the echo time of a host; the program
// installs `CurlConnectionProbe`, tests a fake.
class ConnectionProbe {
public:
    virtual ~ConnectionProbe() = default;
    virtual bool canConnect(const QString& url) = 0;
    // Milliseconds of one round trip to the host, 0 when it does not answer within a second.
    virtual int echoMs(const QString& host) = 0;
};
// A TCP connection to the URL's host and port (5 s), nothing sent. The echo time is that of a
// TCP connection to port 443, else 80, within 1000 ms: ICMP needs privileges a desktop program
// does not have here.
class CurlConnectionProbe : public ConnectionProbe {
public:
    bool canConnect(const QString& url) override;
    int echoMs(const QString& host) override;
};
void setConnectionProbe(std::shared_ptr<ConnectionProbe> probe);  // null: the curl probe again
ConnectionProbe& connectionProbe();

// One exchange as the calls see it.
struct HttpReply {
    bool sent = false;  // the exchange completed at the transport level
    long status = 0;
    QByteArray body;
    QByteArray contentType;
    int curlCode = 0;
    QString error;  // transport error or "HTTP 500"
    bool ok() const { return sent && status >= 200 && status < 300; }
};
// The synchronous exchange itself, without the connection test and without messages. `post`
// null: GET. `timeoutMs` 0: the default limits of NetSettings.
HttpReply httpExchange(const QString& url, const QByteArray* post, int timeoutMs);

// `http_get`: the body ("ResponseBody", raw bytes) or the body decoded by its charset and given
// as UTF-8 ("ResponseText"); empty on any failure, an error status included. Only the failed
// connection test shows a message, and only without `quiet`.
QByteArray http_get(const QString& url, int timeoutMs = 0,
                    const QString& part = QStringLiteral("ResponseBody"), bool quiet = false);
// `http_post`: form data posted as application/x-www-form-urlencoded; the body as text, or empty
// on any failure (error status included), shown and logged to http_post.log unless quiet. The
// time limit applies like that of GET.
QString http_post(const QString& url, const QByteArray& form, int timeoutMs = 0,
                  bool quiet = false);

// `ping`: the echo time in milliseconds, or 0.
int ping(const QString& host);

// `insolvencnirejstrik`: true when the register lists a debtor for the key.
bool insolvencnirejstrik(const QString& action, const QString& key);
// The count of debtors read from a result page; -1 when the page has none.
int insolvencyCount(const QString& page);

// The host window's caption while the terminal works.
struct CaptionHost {
    std::function<QString()> get;
    std::function<void(const QString&)> set;
};
// The command URL of the terminal module: "zelvarhub://pay?amount=12.5&currency=CZK&cbid=zelvar",
// "zelvarhub://refund?..." for a negative amount, "zelvarhub://closetotal?cbid=zelvar"; empty
// for another action.
QString terminalCommand(const QString& action, const Decimal& amount);
// `platebniterminal`: "PAY/REFUND" with the amount, or "CLOSETOTAL".
bool platebniterminal(const QString& action, const Decimal& amount = Decimal(0),
                      const CaptionHost& host = {});

// The entries of a module list that may be written: trimmed, no empty or "*" lines, backslashes
// turned into slashes; an absolute path, a drive, ".." or anything leaving the folder is dropped.
QStringList pluginEntries(const QByteArray& list);
// True when `signature` (64 raw bytes, or their base64) is the distributor's signature of `data`.
bool verifyPluginSignature(const QByteArray& data, const QByteArray& signature,
                           const QString& publicKeyHex);
// `downloaduserplugins`: each listed file and its signature "<file>.sig" are fetched; a verified
// file is written below the program folder. False when no list is available.
bool downloaduserplugins();

}  // namespace zelvar::knih::net
