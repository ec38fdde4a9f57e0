// The SMS gateway protocol of the SMS window: the caption with the character and part count,
// the normalisation of the recipient list, the salted digest, the request target with each
// field value percent-encoded on its own, and the reading of the gateway's answers. The HTTP
// call itself goes through `SmsTransport` (the program installs CurlSmsTransport, tests a stub).
//
//   SmsClient client(transport, settings);
//   SmsOutcome o = client.send(login, password, text, "602 123 456,0777111222");
//   if (o.connectionFailed) ...show kSmsConnectionFailed...;  then show o.text / o.title
#pragma once

#include <QByteArray>
#include <QList>
#include <QPair>
#include <QString>
#include <QStringList>
#include <functional>
#include <optional>

namespace zelvar::knih {

inline constexpr int kSmsMaxLength = 775;  // five parts of 155 characters

inline const QString kSmsCaption = QStringLiteral("Odeslání SMS ");
inline const QString kSmsTitleNotSent = QStringLiteral(" SMS nebyla odeslána");
inline const QString kSmsTitleRefused = QStringLiteral(" Požadavek nebyl přijat");
inline const QString kSmsTitleConfirm = QStringLiteral(" Potvrzení SMS");
inline const QString kSmsTitleInfo = QStringLiteral(" Informace o uživateli");
inline const QString kSmsTitleWarning = QStringLiteral(" Upozornění");
inline const QString kSmsNotSent = QStringLiteral("Zprávu nebylo možné odeslat");
inline const QString kSmsRequestRefused = QStringLiteral("Požadavek nebyl přijat");
inline const QString kSmsNoCredit =
    QStringLiteral("Na vašem účtu nejsou peníze.\nJe třeba provést doplnění kreditu.");
inline const QString kSmsConnectionFailed = QStringLiteral(
    "Internetové připojení se nezdařilo.\n"
    "Pravděpodobně nejste v daný okamžik připojeni k internetu nebo server není momentálně "
    "dostupný.\n"
    "Nejprve se připojte k internetu, nebo opakujte odeslání SMS později.");
inline const QString kSmsEnterRecipient = QStringLiteral("Zadejte číslo příjemce");

// "Odeslání SMS " alone for a blank text, else with "(napsáno n znaků)" and, from two parts
// on, ", použito k z 5 SMS)".
QString smsCaption(const QString& text);

// The recipient list as the gateway takes it: spaces, "-" and "/" removed, each number in the
// international form. A Czech number typed with 9 digits, "0"+9, "00420"+9 or "+420"+9 becomes
// "+420"+9 digits; a foreign number keeps its own country code ("00421..." as "+421...").
struct RecipientCheck {
    QString list;     // the normalised list, empty when refused
    QString message;  // why it was refused ("Chybný formát čísla "..." or kSmsEnterRecipient)
    bool formatError = false;  // exclamation box; otherwise information
};
RecipientCheck kontrolaprijemce(const QString& typed);

// MD5 over the Windows-1250 bytes of the text as 32 upper-case hexadecimal digits.
QString hash_md5(const QString& text);

// Percent-encodes the Windows-1250 bytes of `text` as the gateway reads them: the bytes 48..90
// (digits, upper-case letters and ":;<=>?@") and 97..122 (lower-case letters) pass, every other
// byte becomes "%" and two upper-case hexadecimal digits (so "/" is %2F, "&" %26, "ý" %FD).
QByteArray scriptkonverze(const QString& text);

// "%2Ffirmy%2F<script>" and, with fields, "?" and name=value pairs joined by "&", each value
// encoded on its own (an "&" inside a value travels as %26).
QByteArray smsTarget(const QString& script, const QList<QPair<QString, QString>>& fields);

// One POST of the target to the gateway; nullopt when no answer could be read.
class SmsTransport {
public:
    virtual ~SmsTransport() = default;
    virtual std::optional<QByteArray> post(const QByteArray& target) = 0;
};

// Where the gateway is and under which portal it keeps this program's accounts.
struct SmsSettings {
    QString baseAddress = QStringLiteral("http://sms.mobilbonus.cz");
    QString portal = QStringLiteral("17");
};

// What a send or an information call ended with: the box to show (text and title), whether a
// connection failure came first, whether the window closes and where the focus goes.
struct SmsOutcome {
    enum class Kind { Success, NoCredit, Refused, Failure };
    Kind kind = Kind::Failure;
    bool connectionFailed = false;
    QString text;
    QString title;
    bool information = true;  // information icon; false: exclamation
    bool focusPlatba = false; // no credit on a send: page 2 and its "Platba" button
};

class SmsClient {
public:
    SmsClient(SmsTransport& transport, SmsSettings settings);

    // Called with the caption of each step ("Provádí se přípojení k internetu", ...).
    std::function<void(const QString&)> progress;

    // The call of `script` with its fields; authenticated calls fetch a fresh salt first and
    // append login, portal, salt and digest. Empty when the call failed before an answer.
    QByteArray odesliscript(const QString& script, QList<QPair<QString, QString>> fields,
                            bool authenticate, const QString& login, const QString& password);
    bool lastCallConnectionFailed() const { return connectionFailed_; }

    // "Odeslat": `recipients` is the normalised list.
    SmsOutcome send(const QString& login, const QString& password, const QString& text,
                    const QString& recipients);
    // "Info".
    SmsOutcome info(const QString& login, const QString& password);

private:
    SmsTransport& transport_;
    SmsSettings settings_;
    bool connectionFailed_ = false;
};

// The parsed answer: the status of line 1 and the key=value lines after it.
struct SmsAnswer {
    bool exactZero = false;
    int status = 0;     // the leading number of line 1 (0 without one)
    QStringList lines;  // all lines, line 1 included
};
SmsAnswer parseSmsAnswer(const QByteArray& answer);

}  // namespace zelvar::knih
