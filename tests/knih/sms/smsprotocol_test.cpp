/*
 * Checks the text and wire side of SMS sending without a window or a network. The first tests
 * cover plain functions: the caption with its part count, the recipient list and the encoding of a
 * request target. The later ones run SmsClient over a stub transport that plays back queued
 * answers and keeps the targets it was given. A request takes two posts, first for a salt and then
 * the signed call, so the answers are queued in that order. The outcome is judged by its kind,
 * title, text and a separate flag for a failed connection.
 */
#include "knih/sms/smsprotocol.h"

#include <gtest/gtest.h>

#include <deque>

#include "knih/core/cp1250.h"

using namespace zelvar::knih;

// Up to 160 characters are one message and no part count is shown. Longer texts are counted in
// parts of 155, rounded up: 310 makes 2, 311 makes 3 and 621 makes 5.
TEST(SmsProtocol, CaptionCountsCharactersAndParts) {
    struct Case {
        int length;
        QString expected;
    } cases[] = {
        {160, QStringLiteral("Odeslání SMS (napsáno 160 znaků)")},
        {161, QStringLiteral("Odeslání SMS (napsáno 161 znaků, použito 2 z 5 SMS)")},
        {310, QStringLiteral("Odeslání SMS (napsáno 310 znaků, použito 2 z 5 SMS)")},
        {311, QStringLiteral("Odeslání SMS (napsáno 311 znaků, použito 3 z 5 SMS)")},
        {621, QStringLiteral("Odeslání SMS (napsáno 621 znaků, použito 5 z 5 SMS)")},
    };
    // The blanks around the text must not count: with them the 160 case would be 163 characters
    // long and show two parts.
    for (const Case& c : cases)
        EXPECT_EQ(smsCaption(QStringLiteral("  ") + QString(c.length, QLatin1Char('x')) +
                             QStringLiteral(" ")),
                  c.expected);
    // A text of blanks and line ends alone counts as nothing written, so the caption keeps its
    // short form with the trailing blank.
    EXPECT_EQ(smsCaption(QStringLiteral("  \r\n ")), QStringLiteral("Odeslání SMS "));
}

// Blanks, hyphens and slashes inside a number are dropped, and a number without a country code
// gets +420. A comma after the last number is harmless, but one before the first leaves an empty
// entry that is refused. One bad entry refuses the input, with the entry quoted in the message.
TEST(SmsProtocol, RecipientsBecomeInternationalNumbers) {
    struct Case {
        const char* typed;
        const char* list;     // empty: refused
        const char* message;  // the refusal
    } cases[] = {
        {"602 123 456", "+420602123456", ""},
        {"0602123456", "+420602123456", ""},
        {"00420602123456", "+420602123456", ""},
        {"+420602123456", "+420602123456", ""},
        {"+421901234567", "+421901234567", ""},  // a foreign number keeps its own code
        {"00421901234567", "+421901234567", ""},
        {"602-123-456, 777/111/222,", "+420602123456,+420777111222", ""},
        {"60212345", "", "Chybný formát čísla \"60212345\""},
        {",602123456", "", "Chybný formát čísla \"\""},
        {"60212345a", "", "Chybný formát čísla \"60212345a\""},
        {"  ", "", "Zadejte číslo příjemce"},
    };
    for (const Case& c : cases) {
        // The list and the message exclude each other in the table, so a caller can tell a refusal
        // by an empty list.
        const RecipientCheck r = kontrolaprijemce(QString::fromUtf8(c.typed));
        EXPECT_EQ(r.list, QString::fromUtf8(c.list)) << c.typed;
        EXPECT_EQ(r.message, QString::fromUtf8(c.message)) << c.typed;
    }
}

TEST(SmsProtocol, DigestAndEncoding) {
    // The digest is written in upper case hex. The accented input ties the expected value to the
    // character encoding used before hashing.
    EXPECT_EQ(hash_md5(QStringLiteral("Příliš žluťoučký")),
              QStringLiteral("0AC8438202D4D8DA1E4970747D4B495C"));
    EXPECT_EQ(smsTarget(QStringLiteral("time.asp"), {}), QByteArray("%2Ffirmy%2Ftime%2Easp"));
    // Accented letters go out as one Windows-1250 byte, so ý is %FD and not a UTF-8 pair. The
    // slash, colon and @ stay as they are here, although smsTarget writes the slashes of its own
    // path as %2F.
    EXPECT_EQ(scriptkonverze(QStringLiteral("ý a&b+1,-_/Z:@[`{")),
              QByteArray("%FD%20a%26b%2B1%2C%2D%5F%2FZ:@%5B%60%7B"));
    // An & inside a value has to be escaped, or it would start a new parameter. The = is left
    // alone, so A&B=C becomes A%26B=C.
    EXPECT_EQ(smsTarget(QStringLiteral("api.asp"), {{QStringLiteral("akce"), QStringLiteral("posli")},
                                                     {QStringLiteral("zprava"), QStringLiteral("A&B=C")}}),
              QByteArray("%2Ffirmy%2Fapi%2Easp?akce=posli&zprava=A%26B=C"));
}

namespace {

// Answers in order and records every target.
class StubTransport : public SmsTransport {
public:
    // Entries are optional so that a test can place a missing answer at a chosen step, such as
    // after a good salt.
    std::deque<std::optional<QByteArray>> answers;
    QList<QByteArray> targets;
    std::optional<QByteArray> post(const QByteArray& target) override {
        targets << target;
        if (answers.empty()) return std::nullopt;
        auto a = answers.front();
        answers.pop_front();
        return a;
    }
};

}  // namespace

TEST(SmsProtocol, SendAuthenticatesWithAFreshSalt) {
    StubTransport t;
    // The salt arrives with blanks and a line end that must be gone from sul=638412345. In the
    // second answer the key case varies, one value has a leading blank and badcisla is empty,
    // which adds no line to the text.
    t.answers = {QByteArray(" 638412345 \r\n"),
                 QByteArray("0\r\nzprav=2\r\nprijemcu= 2\r\nbadcisla=\r\nUCET=150,5\r\n")};
    SmsClient client(t, SmsSettings{});
    QStringList steps;
    // The callback is set before send, since the connection message comes during the call.
    client.progress = [&](const QString& s) { steps << s; };
    const SmsOutcome o = client.send(QStringLiteral("novák  "), QStringLiteral("Tajne1 "),
                                     QStringLiteral("Dobrý den & nashle  "),
                                     QStringLiteral("+420602123456"));
    ASSERT_EQ(t.targets.size(), 2);
    EXPECT_EQ(t.targets[0], QByteArray("%2Ffirmy%2Ftime%2Easp"));
    // Login and text lose their trailing blanks before encoding. The password does not appear in
    // the target, only the auth digest does, and its expected value fixes which inputs are hashed
    // and in what order.
    EXPECT_EQ(t.targets[1],
              QByteArray("%2Ffirmy%2Fapi%2Easp?akce=posli&zprava=Dobr%FD%20den%20%26%20nashle"
                         "&prijemce=%2B420602123456&login=nov%E1k&portal=17&sul=638412345"
                         "&auth=A1CB8CD06C6EDACBC44AAFE06200D265"));
    EXPECT_EQ(o.kind, SmsOutcome::Kind::Success);
    EXPECT_EQ(o.title, QStringLiteral(" Potvrzení SMS"));
    EXPECT_EQ(o.text, QStringLiteral("Odesláno 2 SMS zpráv.\nPočet příjemců: 2\nStav účtu 150,5 Kč"));
    EXPECT_TRUE(steps.contains(QStringLiteral("Provádí se připojení k SMS centru...")));
}

// The code at the start of the answer decides the kind, and a second line, if present, is the text
// of a refusal. Code 15 means no credit only when sending; for account information it is an
// ordinary refusal. "0x" must not pass as 0.
TEST(SmsProtocol, AnswersThatAreNotASuccess) {
    struct Case {
        std::deque<std::optional<QByteArray>> answers;
        bool info;
        SmsOutcome::Kind kind;
        QString text;
        QString title;
        bool connectionFailed;
        int calls;
    } cases[] = {
        {{QByteArray("1"), QByteArray("15\r\nMalo penez")}, false, SmsOutcome::Kind::NoCredit,
         kSmsNoCredit, kSmsTitleNotSent, false, 2},
        {{QByteArray("1"), QByteArray("15\r\nMalo penez  ")}, true, SmsOutcome::Kind::Refused,
         QStringLiteral("Malo penez"), kSmsTitleRefused, false, 2},
        {{QByteArray("1"), toCp1250(QStringLiteral("7 chyba\r\nŠpatný login   "))}, false,
         SmsOutcome::Kind::Refused, QStringLiteral("Špatný login"), kSmsTitleNotSent, false, 2},
        {{QByteArray("1"), QByteArray("0x\r\nzprav=1")}, false, SmsOutcome::Kind::Failure,
         kSmsNotSent, kSmsTitleNotSent, false, 2},
        {{QByteArray("1"), QByteArray("101\r\n")}, true, SmsOutcome::Kind::Failure,
         kSmsRequestRefused, kSmsTitleRefused, false, 2},
        // A salt of blanks sends nothing.
        {{QByteArray("      ")}, false, SmsOutcome::Kind::Failure, kSmsNotSent, kSmsTitleNotSent,
         false, 1},
        // No answer to the salt: the connection failure first.
        {{std::nullopt}, false, SmsOutcome::Kind::Failure, kSmsNotSent, kSmsTitleNotSent, true, 1},
        {{QByteArray("1"), std::nullopt}, true, SmsOutcome::Kind::Failure, kSmsRequestRefused,
         kSmsTitleRefused, true, 2},
    };
    for (Case& c : cases) {
        StubTransport t;
        t.answers = c.answers;
        SmsClient client(t, SmsSettings{});
        // The same answers go through either call, because the titles and the fallback texts
        // depend on which one was asked for.
        const SmsOutcome o = c.info ? client.info(QStringLiteral("a"), QStringLiteral("b"))
                                    : client.send(QStringLiteral("a"), QStringLiteral("b"),
                                                  QStringLiteral("x"), QStringLiteral("+420602123456"));
        EXPECT_EQ(o.kind, c.kind) << c.text.toStdString();
        EXPECT_EQ(o.text, c.text);
        EXPECT_EQ(o.title, c.title);
        // The flag is separate from the text, so a caller can report the lost connection before
        // the failure itself.
        EXPECT_EQ(o.connectionFailed, c.connectionFailed) << c.text.toStdString();
        // One call means the client stopped at the salt. Without a usable salt the signed request
        // must not go out.
        EXPECT_EQ(t.targets.size(), c.calls);
    }
}

// The answer carries heslo among its keys, and that line must not reach the text. The lines shown
// keep their order and key case, and a bare line feed separates them as well as CR LF does.
TEST(SmsProtocol, AccountInformationShowsOnlyItsKeys) {
    StubTransport t;
    t.answers = {QByteArray("55"), QByteArray("0\nJMENO=Jan\nheslo=tajne\nucet=12\ncislosmlouvy=77")};
    SmsClient client(t, SmsSettings{});
    const SmsOutcome o = client.info(QStringLiteral("a"), QStringLiteral("b"));
    EXPECT_EQ(o.title, QStringLiteral(" Informace o uživateli"));
    EXPECT_EQ(o.text, QStringLiteral("JMENO=Jan\nucet=12\ncislosmlouvy=77"));
    // The comparison stops at auth=, so it covers the parameters and their order but not the
    // digest.
    EXPECT_TRUE(t.targets[1].startsWith("%2Ffirmy%2Fapi%2Easp?akce=info&login=a&portal=17&sul=55&auth="));
}
