/*
 * Turns what the user typed into requests for the gateway, and its answers into texts for message
 * boxes. `send` and `info` both go through `odesliscript`, which fetches a salt, signs the fields,
 * builds the target and posts it; the raw bytes then pass through `parseSmsAnswer` and become an
 * `SmsOutcome`. Text travels as Windows-1250 in both directions. `connectionFailed_` describes the
 * latest call and must be read before another one starts. The free functions keep no state between
 * calls.
 */
#include "knih/sms/smsprotocol.h"

#include <QCryptographicHash>
#include <QRegularExpression>

#include "knih/core/cp1250.h"

namespace zelvar::knih {

namespace {

const QString kProgressConnect = QStringLiteral("Provádí se přípojení k internetu");
const QString kProgressCentre = QStringLiteral("Provádí se připojení k SMS centru...");
const QString kProgressRequest = QStringLiteral("Odesílá se požadavek...");
const QString kProgressAnswer = QStringLiteral("Provádí se stahování odpovědi...");

QString rtrim(const QString& s) {
    qsizetype n = s.size();
    while (n > 0 && s.at(n - 1) == QLatin1Char(' ')) --n;
    return s.left(n);
}

}  // namespace

QString smsCaption(const QString& text) {
    QString blank = text;
    blank.remove(QLatin1Char('\r')).remove(QLatin1Char('\n'));
    // Line breaks are dropped for this test only; they count as characters below. Past this point
    // at least one non-space character exists, so n is at least 1.
    if (blank.trimmed().isEmpty()) return kSmsCaption;
    // Leading and trailing spaces do not count.
    qsizetype from = 0, to = text.size();
    while (from < to && text.at(from) == QLatin1Char(' ')) ++from;
    while (to > from && text.at(to - 1) == QLatin1Char(' ')) --to;
    const qsizetype n = to - from;
    // A single message holds 160 characters, the parts of a longer one 155 each. So 160 gives one
    // part, 161 gives 160 / 155 + 1 = 2, 310 still 2, 311 gives 3 and the maximum of 775 gives 5.
    const qsizetype d = n <= 160 ? 160 : 155;
    const qsizetype k = (n - 1) / d + 1;
    QString caption = kSmsCaption + QStringLiteral("(napsáno %1 znaků").arg(n);
    if (k == 1) return caption + QLatin1Char(')');
    return caption + QStringLiteral(", použito %1 z 5 SMS)").arg(k);
}

RecipientCheck kontrolaprijemce(const QString& typed) {
    QString cleaned = typed;
    cleaned.remove(QLatin1Char(' ')).remove(QLatin1Char('-')).remove(QLatin1Char('/'));
    RecipientCheck out;
    if (cleaned.isEmpty()) {
        out.message = kSmsEnterRecipient;
        return out;
    }
    QStringList elements = cleaned.split(QLatin1Char(','));
    // "602123456," splits into the number and an empty element, which is dropped; an empty element
    // in the middle, as in "602123456,,777111222", is refused as a format error.
    if (elements.size() > 1 && elements.last().isEmpty()) elements.removeLast();  // trailing comma
    QStringList result;
    for (const QString& raw : elements) {
        const QString e = raw.toUpper();
        const bool digits = !e.isEmpty() &&
                            QRegularExpression(QStringLiteral("^\\+?\\d+$")).match(e).hasMatch();
        QString number;
        // Length decides together with the prefix: 13 is "+" with 12 digits, 14 is "00" with 12
        // digits, 10 is one zero with 9 digits, and 9 is the bare national number. "0777111222"
        // becomes "+420777111222". Other shapes leave `number` empty.
        if (digits && e.startsWith(QLatin1Char('+')) && e.size() == 13)
            number = e;
        else if (digits && e.startsWith(QLatin1String("00")) && e.size() == 14)
            number = QLatin1Char('+') + e.mid(2);
        else if (digits && e.startsWith(QLatin1Char('0')) && !e.startsWith(QLatin1String("00")) &&
                 e.size() == 10)
            number = QStringLiteral("+420") + e.right(9);
        else if (digits && !e.startsWith(QLatin1Char('+')) && e.size() == 9)
            number = QStringLiteral("+420") + e;
        // The first bad number ends the check with `list` still empty, so no partial list gets
        // out. The message quotes the number after the separators were removed.
        if (number.isEmpty()) {
            out.message = QStringLiteral("Chybný formát čísla \"%1\"").arg(raw);
            out.formatError = true;
            return out;
        }
        result << number;
    }
    out.list = result.join(QLatin1Char(','));
    return out;
}

QString hash_md5(const QString& text) {
    return QString::fromLatin1(
        QCryptographicHash::hash(toCp1250(text), QCryptographicHash::Md5).toHex().toUpper());
}

QByteArray scriptkonverze(const QString& text) {
    static const char hex[] = "0123456789ABCDEF";
    QByteArray out;
    for (const char ch : toCp1250(text)) {
        // Through unsigned char, because a plain char may be negative for bytes from 128 up and
        // would then give a wrong index into `hex`. A space, byte 32, becomes "%20": 32 >> 4 is 2
        // and 32 & 15 is 0.
        const auto b = static_cast<unsigned char>(ch);
        if ((b >= 48 && b <= 90) || (b >= 97 && b <= 122)) {
            out.append(ch);
        } else {
            out.append('%');
            out.append(hex[b >> 4]);
            out.append(hex[b & 15]);
        }
    }
    return out;
}

QByteArray smsTarget(const QString& script, const QList<QPair<QString, QString>>& fields) {
    // The path is encoded as well, so "time.asp" gives "%2Ffirmy%2Ftime%2Easp"; the separators
    // "?", "&" and "=" are added raw, after the encoding.
    QByteArray target = scriptkonverze(QStringLiteral("/firmy/") + script);
    for (qsizetype i = 0; i < fields.size(); ++i) {
        target += i == 0 ? '?' : '&';
        target += scriptkonverze(fields[i].first) + '=' + scriptkonverze(fields[i].second);
    }
    return target;
}

SmsAnswer parseSmsAnswer(const QByteArray& answer) {
    SmsAnswer out;
    const QString text = fromCp1250(answer.left(1024));
    // The two-character line end comes first in the pattern, otherwise it would split twice and
    // leave an empty line between.
    out.lines = text.split(QRegularExpression(QStringLiteral("\r\n|\r|\n")));
    const QString first = out.lines.value(0);
    // `status` is 0 both for a zero and for a missing number, so success is judged by this flag
    // instead.
    out.exactZero = rtrim(first) == QLatin1String("0");
    const QRegularExpressionMatch m = QRegularExpression(QStringLiteral("^\\s*(\\d+)")).match(first);
    // Nine digits at most, so the value fits an int.
    out.status = m.hasMatch() ? m.captured(1).left(9).toInt() : 0;
    return out;
}

SmsClient::SmsClient(SmsTransport& transport, SmsSettings settings)
    : transport_(transport), settings_(std::move(settings)) {}

QByteArray SmsClient::odesliscript(const QString& script, QList<QPair<QString, QString>> fields,
                                   bool authenticate, const QString& login,
                                   const QString& password) {
    connectionFailed_ = false;
    auto step = [this](const QString& s) {
        if (progress) progress(s);
    };
    step(kProgressConnect);
    if (authenticate) {
        const QByteArray saltAnswer = odesliscript(QStringLiteral("time.asp"), {}, false, {}, {});
        const bool saltFailed = connectionFailed_;
        const QString salt = fromCp1250(saltAnswer).trimmed();
        connectionFailed_ = saltFailed;
        // Without a salt the script itself is not called; `connectionFailed_` tells a failed salt
        // call from an empty answer.
        if (salt.isEmpty()) return {};
        const QString user = rtrim(login);
        // MD5 over login, portal, salt and the hexadecimal MD5 of the password, joined in this
        // order without separators. The password itself is not among the fields. The fields below
        // must carry the same trimmed login and salt that went into the digest.
        const QString digest =
            hash_md5(user + settings_.portal + salt + hash_md5(rtrim(password)));
        fields.append({QStringLiteral("login"), user});
        fields.append({QStringLiteral("portal"), settings_.portal});
        fields.append({QStringLiteral("sul"), salt});
        fields.append({QStringLiteral("auth"), digest});
    }
    step(kProgressCentre);
    step(kProgressRequest);
    const QByteArray target = smsTarget(script, fields);
    step(kProgressAnswer);
    std::optional<QByteArray> answer = transport_.post(target);
    if (!answer) {
        connectionFailed_ = true;
        return {};
    }
    return answer->left(1024);
}

SmsOutcome SmsClient::send(const QString& login, const QString& password, const QString& text,
                           const QString& recipients) {
    const QByteArray raw = odesliscript(
        QStringLiteral("api.asp"),
        {{QStringLiteral("akce"), QStringLiteral("posli")},
         {QStringLiteral("zprava"), rtrim(text)},
         {QStringLiteral("prijemce"), recipients}},
        true, login, password);
    SmsOutcome out;
    out.connectionFailed = connectionFailed_;
    out.title = kSmsTitleNotSent;
    const SmsAnswer a = parseSmsAnswer(raw);
    if (!raw.isEmpty() && a.exactZero) {
        out.kind = SmsOutcome::Kind::Success;
        out.title = kSmsTitleConfirm;
        QStringList lines;
        for (qsizetype i = 1; i < a.lines.size(); ++i) {
            const qsizetype eq = a.lines[i].indexOf(QLatin1Char('='));
            if (eq < 0) continue;
            const QString key = a.lines[i].left(eq).trimmed().toLower();
            const QString value = a.lines[i].mid(eq + 1).trimmed();
            if (value.isEmpty()) continue;
            // Known keys are turned into sentences in the order they arrive, so "zprav=2" gives
            // "Odesláno 2 SMS zpráv."; unknown keys and empty values are left out.
            if (key == QLatin1String("zprav"))
                lines << QStringLiteral("Odesláno ") + value + QStringLiteral(" SMS zpráv.");
            else if (key == QLatin1String("prijemcu"))
                lines << QStringLiteral("Počet příjemců: ") + value;
            else if (key == QLatin1String("badcisla"))
                lines << QStringLiteral("Špatná čísla ") + value;
            else if (key == QLatin1String("neodeslano"))
                lines << QStringLiteral("Neodesláno kvůli nedostatku peněz ") + value;
            else if (key == QLatin1String("ucet"))
                lines << QStringLiteral("Stav účtu ") + value + QStringLiteral(" Kč");
        }
        out.text = lines.join(QLatin1Char('\n'));
    } else if (!raw.isEmpty() && a.status == 15) {
        out.kind = SmsOutcome::Kind::NoCredit;
        out.text = kSmsNoCredit;
        out.focusPlatba = true;
    } else if (!raw.isEmpty() && a.status >= 1 && a.status <= 100) {
        out.kind = SmsOutcome::Kind::Refused;
        out.text = rtrim(a.lines.value(1));
    } else {
        out.text = kSmsNotSent;
        out.information = false;
    }
    return out;
}

SmsOutcome SmsClient::info(const QString& login, const QString& password) {
    const QByteArray raw = odesliscript(QStringLiteral("api.asp"),
                                        {{QStringLiteral("akce"), QStringLiteral("info")}}, true,
                                        login, password);
    static const QStringList shown{
        QStringLiteral("jmeno"), QStringLiteral("prijmeni"),          QStringLiteral("login"),
        QStringLiteral("cislo"), QStringLiteral("email"),             QStringLiteral("ucet"),
        QStringLiteral("upozornovat_mobil"), QStringLiteral("cislosmlouvy")};
    SmsOutcome out;
    out.connectionFailed = connectionFailed_;
    out.title = kSmsTitleRefused;
    const SmsAnswer a = parseSmsAnswer(raw);
    if (!raw.isEmpty() && a.exactZero) {
        out.kind = SmsOutcome::Kind::Success;
        out.title = kSmsTitleInfo;
        QStringList lines;
        for (qsizetype i = 1; i < a.lines.size(); ++i) {
            const qsizetype eq = a.lines[i].indexOf(QLatin1Char('='));
            if (eq < 0) continue;
            // Whole lines are shown as they came, key included; trimming and lower case serve the
            // comparison only.
            if (shown.contains(a.lines[i].left(eq).trimmed().toLower())) lines << a.lines[i];
        }
        out.text = lines.join(QLatin1Char('\n'));
    } else if (!raw.isEmpty() && a.status >= 1 && a.status <= 100) {
        out.kind = SmsOutcome::Kind::Refused;
        out.text = rtrim(a.lines.value(1));
    } else {
        out.text = kSmsRequestRefused;
        out.information = false;
    }
    return out;
}

}  // namespace zelvar::knih
