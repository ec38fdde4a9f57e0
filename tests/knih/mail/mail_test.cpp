// The dispatcher, the rules of the internal SMTP window and the window itself, sending to a
// fake SMTP server on loopback (plain, STARTTLS and TLS on a certificate made in the test).
#include "knih/mail/ui/mail.h"

#include <gtest/gtest.h>

#include <QComboBox>
#include <QFile>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTabWidget>

#include "fakes.h"
#include "fakesmtp.h"
#include "knih/mail/sendmail.h"
#include "knih/secrets/secretstore.h"
#include "knih/settings/variables.h"
#include "knih/settings/windowsettings.h"

namespace zelvar::testing {
namespace {

using namespace zelvar::knih::mail;

// The function-local static builds the certificate on the first call and keeps it for the whole
// run, so the fake servers and the windows that are given its CA file use the same one.
const TestCertificate& certificate() {
    static TestCertificate c;
    return c;
}

// Whatever is neither To nor Cc reads as Bcc, so a new recipient type would pass here for a blind
// copy.
QString typeName(RecipientType t) {
    return t == RecipientType::To   ? QStringLiteral("To")
           : t == RecipientType::Cc ? QStringLiteral("Cc")
                                    : QStringLiteral("Bcc");
}

// Each case joins the types of the placed recipients into one text, so order and count are checked
// together. With KOMU_KOPIE, three addresses give "To Cc Cc" and one address gives "To".
TEST(PlaceRecipients, ModesOfTheOutsideClients) {
    const QStringList three{QStringLiteral("a@x.cz"), QStringLiteral(" b@x.cz "),
                            QStringLiteral("c@x.cz")};
    const struct {
        const char* mode;
        // Picks the input below: three addresses when true, one when false. An empty mode depends
        // on it, because a list goes out as blind copies while a single address becomes To.
        bool list;
        const char* expected;
    } cases[] = {
        {"KOMU_KOPIE", true, "To Cc Cc"},
        {"komu", true, "To To To"},
        {"", true, "Bcc Bcc Bcc"},
        {"KOPIE", true, "Cc Cc Cc"},
        {"KOMU_SKRYTA", true, "To Bcc Bcc"},
        {"", false, "To"},
        {"KOPIE", false, "Cc"},
        {"SKRYTA", false, "Bcc"},
        {"KOMU_KOPIE", false, "To"},
    };
    // The lower-case "komu" case shows that the mode is matched without regard to letter case;
    // unmatched, it would have to look like the empty mode, which gives Bcc for a list.
    for (const auto& c : cases) {
        SendmailArgs a;
        a.list = c.list;
        a.p_adress = c.list ? three : QStringList{QStringLiteral("a@x.cz")};
        a.p_mode = QString::fromUtf8(c.mode);
        QStringList got;
        for (const PlacedRecipient& r : placeRecipients(a)) got << typeName(r.type);
        EXPECT_EQ(got.join(' '), QString::fromUtf8(c.expected)) << c.mode << " " << c.list;
    }
    // An empty address inside a list is dropped and takes no place, so one recipient remains out
    // of two entries.
    SendmailArgs empty;
    empty.list = true;
    empty.p_adress = {QString(), QStringLiteral("b@x.cz")};
    EXPECT_EQ(placeRecipients(empty).size(), 1);
    EXPECT_EQ(placeRecipients(empty).at(0).address, QStringLiteral("b@x.cz"));
}

TEST(AddressList, SplitsOutsideQuotesAndBrackets) {
    // Cutting at the semicolons gives five pieces, and the empty one between ";;" is dropped,
    // which leaves four. The comma in "Novák, Jan" is inside quotes and must not split the name.
    const QList<MailAddress> got =
        parseAddressList(QStringLiteral("\"Novák, Jan\" <jan@x.cz>; b@x.cz;;<c@x.cz>;< d@x.cz>"));
    // Has to be an ASSERT, because the lines below index up to got[3].
    ASSERT_EQ(got.size(), 4);
    EXPECT_EQ(got[0].name, QStringLiteral("Novák, Jan"));
    EXPECT_EQ(got[0].address, QStringLiteral("jan@x.cz"));
    EXPECT_EQ(got[1].address, QStringLiteral("b@x.cz"));
    // The blank after the opening bracket is not part of the address.
    EXPECT_EQ(got[3].address, QStringLiteral("d@x.cz"));
    // Refused are an inner blank, an address without @, a line break, a second @ and a letter
    // outside ASCII. The line break matters most: written into a header, it would begin a header
    // line of its own, here a Bcc.
    for (const char* bad : {"a b@x.cz", "ab.cz", "a@x.cz\r\nBcc: z@y.cz", "a@b@c", "é@x.cz"})
        EXPECT_FALSE(validAddress(QString::fromUtf8(bad))) << bad;
}

// A test first calls settings() if it needs a configured server, then window(), which opens the
// window on that file. Skipping settings() leaves no server set, and two tests rely on that.
class MailTest : public ::testing::Test {
protected:
    ScopedFakes fakes;
    QString settingsFile;
    void SetUp() override {
        // A fatal failure in SetUp keeps the test body from running, so no TLS test starts with an
        // unusable certificate.
        ASSERT_TRUE(certificate().ok);
        // Set before the settings path is asked for on the next line, so that a path depending on
        // the local data folder lies inside the folder of this test.
        fakes.environment->localData = fakes.path(QStringLiteral("local"));
        settingsFile =
            zelvar::knih::WindowSettings(QStringLiteral("mail"), nullptr, nullptr).memstanice();
        // The bytes are known because the silent send compares them with the decoded attachment.
        // invoiceArgs() points at the same path.
        fakes.writeFile(QStringLiteral("tmp/f123.pdf"), "%PDF-1.4 faktura");
        setMailWindowRunner({});
    }
    // The runner is global and outlives the test. The one set by the dispatcher test refers to a
    // local vector, so leaving it installed would leave a dangling reference for the next test.
    void TearDown() override { setMailWindowRunner({}); }
    // The settings file of the window as a user left it.
    void settings(const QString& server, int port, bool ssl = false, bool auth = false,
                  const QString& komu = {}) {
        zelvar::knih::VariableSet v;
        v.set(QStringLiteral("pm_ServerSMTP"), zelvar::knih::Value(server));
        // The port is stored as a number, not as the caption shown in the combo box.
        v.set(QStringLiteral("pm_OdchoziPort"), zelvar::knih::Value(zelvar::knih::Decimal(port)));
        v.set(QStringLiteral("pm_SSL"), zelvar::knih::Value(ssl));
        v.set(QStringLiteral("pm_Overeni"), zelvar::knih::Value(auth));
        v.set(QStringLiteral("pm_OvereniJmeno"), zelvar::knih::Value(QStringLiteral("ucetni")));
        // The password goes into the file sealed, as the window expects it; the opening test sees
        // it unsealed in the password field.
        v.set(QStringLiteral("pm_OvereniHeslo"),
              zelvar::knih::Value(
                  zelvar::knih::SecretStore::instance().seal(QStringLiteral("tajné"))));
        v.set(QStringLiteral("pm_Mail"), zelvar::knih::Value(QStringLiteral("fakturace@zelva.cz")));
        v.set(QStringLiteral("pm_Jmeno"), zelvar::knih::Value(QStringLiteral("Želva s.r.o.")));
        // With the copy switched on, each message sent with these settings has one envelope
        // recipient more than its arguments name.
        v.set(QStringLiteral("pm_ZasilatKopii"), zelvar::knih::Value(true));
        v.set(QStringLiteral("pm_ZasilatKopiiMail"),
              zelvar::knih::Value(QStringLiteral("archiv@zelva.cz")));
        // The last recipient used. The window offers it when its arguments bring no address, but a
        // silent send must not fall back on it.
        v.set(QStringLiteral("pm_Komu"), zelvar::knih::Value(komu));
        v.write(settingsFile);
    }
    // Names and addresses are parallel lists: entry i of one belongs to entry i of the other. The
    // second name is empty on purpose, to cover an address without a name between two that have
    // one. With KOMU_KOPIE the first address becomes To and the other two Cc.
    MailArgs invoiceArgs(bool show = false) {
        MailArgs a;
        a.p_zobraz = show;
        a.list = true;
        a.p_jmeno = {QStringLiteral("Odběratel a.s."), QString(), QStringLiteral("Jana Malá")};
        a.p_komu = {QStringLiteral("nakup@odberatel.cz"), QStringLiteral("sklad@odberatel.cz"),
                    QStringLiteral("mala@odberatel.cz")};
        a.p_predmet = QStringLiteral("Faktura");
        a.p_popis = QStringLiteral("Dobrý den,\nzasíláme fakturu.\n");
        a.p_priloha = {fakes.path(QStringLiteral("tmp/f123.pdf"))};
        // Given without an extension; the window takes ".pdf" from the path, so the attachment is
        // called "Faktura FAV0000123.pdf".
        a.p_prilohajmeno = {QStringLiteral("Faktura FAV0000123")};
        a.p_mode = QStringLiteral("KOMU_KOPIE");
        return a;
    }
    // Opens the window as the dispatcher would, on the fake server's port.
    std::unique_ptr<Mail> window(const MailArgs& args, int port) {
        // Arguments and logic settings must be in place before start(), because a silent send runs
        // inside it and is over when it returns.
        auto w = std::make_unique<Mail>();
        w->setArgs(args);
        // Makes the test certificate acceptable to the client. Without this line the TLS cases
        // would end like CertificateNotTrustedIsAFailure.
        w->logic().caFile = certificate().cert;
        // The port in the settings file still decides the kind of encryption, while the connection
        // goes to the port the fake server listens on.
        w->logic().portOverride = port;
        w->logic().connectTimeoutMs = 3000;
        // EXPECT and not ASSERT, since ASSERT cannot be used in a function that returns a value.
        // start() also returns true when the send is refused, so the callers look at sent().
        EXPECT_TRUE(w->start({QStringLiteral("mail"), {}, zelvar::knih::OpenMode::Plain}));
        return w;
    }
};

TEST_F(MailTest, SilentSendArrivesWithHeadersEnvelopeBodyAndAttachment) {
    FakeSmtp server(FakeSmtp::Mode::Plain);
    settings(QStringLiteral("127.0.0.1"), 25);
    // The server must exist before this call because its port is passed in. Once the window is
    // returned the exchange has ended, and the recorded session can be read without waiting.
    auto w = window(invoiceArgs(), server.port());
    EXPECT_TRUE(w->released());  // never shown
    EXPECT_TRUE(w->sent());
    EXPECT_TRUE(fakes.messages->boxes.empty()) << fakes.messages->texts().join('|').toStdString();
    ASSERT_EQ(server.sessions().size(), 1);
    const SmtpSession s = server.sessions().at(0);
    // The address with its brackets is exactly 20 characters long, so whatever parameters follow
    // it in MAIL FROM are left out of the comparison.
    EXPECT_EQ(s.mailFrom.left(20), QByteArray("<fakturace@zelva.cz>"));
    // Three recipients come from the arguments; the fourth is the copy address from the settings.
    EXPECT_EQ(s.rcpt, (QList<QByteArray>{"<nakup@odberatel.cz>", "<sklad@odberatel.cz>",
                                         "<mala@odberatel.cz>", "<archiv@zelva.cz>"}));
    const ParsedMail m = parseMail(s.data);
    // Names outside ASCII travel as encoded words, so no name can break a header.
    EXPECT_EQ(headerValue(m.headers, "To"),
              "=?UTF-8?B?" + QStringLiteral("Odběratel a.s.").toUtf8().toBase64() +
                  "?= <nakup@odberatel.cz>");
    EXPECT_EQ(headerValue(m.headers, "Cc"), "sklad@odberatel.cz, =?UTF-8?B?" +
                                                QStringLiteral("Jana Malá").toUtf8().toBase64() +
                                                "?= <mala@odberatel.cz>");
    // The copy is blind: its address belongs to the envelope above and must not appear in the
    // headers or anywhere else in the message data.
    EXPECT_TRUE(headerValue(m.headers, "Bcc").isEmpty());
    EXPECT_FALSE(s.data.contains("archiv@zelva.cz"));
    EXPECT_EQ(headerValue(m.headers, "Subject"), QByteArray("Faktura"));
    ASSERT_EQ(m.parts.size(), 2);
    EXPECT_TRUE(headerValue(m.parts[0].headers, "Content-Type").contains("charset=UTF-8"));
    // The body was given with bare \n; in the message each line ends with \r\n.
    EXPECT_EQ(m.parts[0].body, QStringLiteral("Dobrý den,\r\nzasíláme fakturu.\r\n").toUtf8());
    EXPECT_EQ(headerValue(m.parts[1].headers, "Content-Disposition"),
              QByteArray("attachment; filename=\"Faktura FAV0000123.pdf\""));
    EXPECT_EQ(m.parts[1].body, QByteArray("%PDF-1.4 faktura"));
}

TEST_F(MailTest, EmptyServerOpensTheSettingsPage) {
    // Nothing wrote a settings file, so there is no server. Although the arguments ask for a
    // silent send, the window stays open for the user to fill one in. Port 1 is only a filler.
    auto w = window(invoiceArgs(), 1);
    EXPECT_FALSE(w->released());
    EXPECT_EQ(w->pages()->currentIndex(), 1);
    EXPECT_EQ(w->pages()->tabText(1), QStringLiteral("Nastavení"));
    EXPECT_EQ(fakes.messages->texts(), QStringList{kTextSetServer});
    EXPECT_EQ(w->cobOdchoziPort()->currentText(), QStringLiteral("Nezabezpečený SMTP - 25"));
    // "Odeslat" without a server keeps the window.
    w->odeslat();
    EXPECT_EQ(fakes.messages->texts().last(), kTextNoServer);
    EXPECT_TRUE(w->isVisible() || !w->released());
}

TEST_F(MailTest, OpeningFillsThePagesFromArgumentsAndSettings) {
    // Port 587 with SSL selects the StartTLS entry. The stored last recipient must not show up
    // below, because the arguments bring their own addresses.
    settings(QStringLiteral("smtp.zelva.cz"), 587, true, true, QStringLiteral("minule@x.cz"));
    MailArgs a = invoiceArgs(true);
    auto w = window(a, 1);
    EXPECT_EQ(w->cobOdchoziPort()->currentText(), QStringLiteral("StartTLS - 587"));
    EXPECT_EQ(w->txtKomu()->text(), QStringLiteral("\"Odběratel a.s.\" <nakup@odberatel.cz>"));
    // Only an address with a name gets quotes and brackets; the nameless one is written bare.
    EXPECT_EQ(w->txtKopie()->text(),
              QStringLiteral("sklad@odberatel.cz; \"Jana Malá\" <mala@odberatel.cz>"));
    EXPECT_EQ(w->txtPriloha()->text(), QStringLiteral("Faktura FAV0000123.pdf"));
    EXPECT_TRUE(w->cmdZobrazit()->isEnabled());
    EXPECT_EQ(w->txtOvereniHeslo()->text(), QStringLiteral("tajné"));
    EXPECT_EQ(w->txtOvereniHeslo()->echoMode(), QLineEdit::Password);
    // Closing writes the settings, including the text of "Komu", so the file is read only after
    // this.
    w->close();
    // The stored password is sealed, the port is its number.
    QFile f(settingsFile);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_FALSE(f.readAll().contains("tajné"));
    zelvar::knih::VariableSet v;
    v.read(settingsFile);
    EXPECT_EQ(zelvar::knih::numberOf(std::get<zelvar::knih::Value>(*v.find("pm_OdchoziPort"))),
              zelvar::knih::Decimal(587));

    // An empty mode puts a whole list into "Komu"; one value with two addresses and a name
    // gives each address its brackets; no address shows the last recipient.
    a.p_mode.clear();
    auto w2 = window(a, 1);
    // Two semicolons mean three addresses. The dispatcher treats an empty mode differently: there
    // a list becomes blind copies.
    EXPECT_EQ(w2->txtKomu()->text().count(';'), 2);
    EXPECT_TRUE(w2->txtKopie()->text().isEmpty());
    w2->close();
    MailArgs single;
    single.p_jmeno = {QStringLiteral("Jan")};
    single.p_komu = {QStringLiteral("a@x.cz;b@x.cz")};
    single.p_mode = QStringLiteral("SKRYTA");
    auto w3 = window(single, 1);
    EXPECT_TRUE(w3->txtKomu()->text().isEmpty());
    // The one name goes to the first address alone, and the semicolon inside the value is kept
    // without a blank after it.
    EXPECT_EQ(w3->txtSkryta()->text(), QStringLiteral("\"Jan\" <a@x.cz>;<b@x.cz>"));
    // There is no attachment here, so there is nothing to show; the first window had one and its
    // button was enabled.
    EXPECT_FALSE(w3->cmdZobrazit()->isEnabled());
    auto w4 = window(MailArgs{}, 1);
    EXPECT_EQ(w4->txtKomu()->text(),
              QStringLiteral("\"Odběratel a.s.\" <nakup@odberatel.cz>; "
                             "sklad@odberatel.cz; \"Jana Malá\" <mala@odberatel.cz>"));
}

TEST_F(MailTest, StartTlsAndImplicitTlsWithLogon) {
    const struct {
        FakeSmtp::Mode mode;
        int port;
    } cases[] = {{FakeSmtp::Mode::StartTls, 587}, {FakeSmtp::Mode::Tls, 465}};
    for (const auto& c : cases) {
        FakeSmtp server(c.mode, &certificate());
        // Both cases ask for SSL and a logon; the port alone tells STARTTLS on 587 from TLS at
        // connection on 465.
        settings(QStringLiteral("127.0.0.1"), c.port, true, true);
        auto w = window(invoiceArgs(), server.port());
        EXPECT_TRUE(w->sent()) << c.port << fakes.messages->texts().join('|').toStdString();
        ASSERT_EQ(server.sessions().size(), 1);
        EXPECT_TRUE(server.sessions()[0].tls);
        // The logon is a NUL, the user, a NUL and the password: 1 + 6 + 1 + 6 = 14 bytes, as "é"
        // takes two in UTF-8. The length must be given, because otherwise the leading NUL would
        // end the text at once.
        EXPECT_EQ(server.sessions()[0].auth, QByteArray("\0ucetni\0tajné", 13 + 1));
        EXPECT_FALSE(server.sessions()[0].data.isEmpty());
    }
}

TEST_F(MailTest, CertificateNotTrustedIsAFailure) {
    FakeSmtp server(FakeSmtp::Mode::Tls, &certificate());
    settings(QStringLiteral("127.0.0.1"), 465, true, true);
    // Built by hand instead of through window(), which would set the CA file and make the
    // certificate acceptable.
    auto w = std::make_unique<Mail>();
    w->setArgs(invoiceArgs());
    w->logic().portOverride = server.port();
    w->logic().connectTimeoutMs = 3000;
    ASSERT_TRUE(w->start({QStringLiteral("mail"), {}, zelvar::knih::OpenMode::Plain}));
    EXPECT_FALSE(w->sent());
    EXPECT_EQ(fakes.messages->texts(), QStringList{kTextSendFailed});
    // The server may or may not have recorded a session for the broken handshake, so zero and one
    // both pass. What counts is that no logon data was sent in it.
    ASSERT_LE(server.sessions().size(), 1);
    if (!server.sessions().isEmpty()) EXPECT_TRUE(server.sessions()[0].auth.isEmpty());
}

TEST_F(MailTest, RefusalsSendNothing) {
    FakeSmtp server(FakeSmtp::Mode::Plain);
    // A logon without encryption.
    settings(QStringLiteral("127.0.0.1"), 25, false, true);
    // The window is a temporary that is gone at the end of the statement, so each refusal starts
    // from a new one.
    EXPECT_FALSE(window(invoiceArgs(), server.port())->sent());
    EXPECT_EQ(fakes.messages->texts().last(), kTextAuthNeedsSsl);
    // A missing attachment.
    settings(QStringLiteral("127.0.0.1"), 25);
    MailArgs a = invoiceArgs();
    a.p_priloha = {fakes.path(QStringLiteral("tmp/chybi.pdf"))};
    EXPECT_FALSE(window(a, server.port())->sent());
    EXPECT_EQ(fakes.messages->texts().last(),
              missingAttachmentText(fakes.path(QStringLiteral("tmp/chybi.pdf"))));
    // A silent send without a recipient never reuses the last one.
    settings(QStringLiteral("127.0.0.1"), 25, false, false, QStringLiteral("minule@x.cz"));
    EXPECT_FALSE(window(MailArgs{.p_zobraz = false}, server.port())->sent());
    EXPECT_EQ(fakes.messages->texts().last(), kTextNoRecipient);
    // Covers the three refusals above together, and must come before the next send, which does
    // reach the server.
    EXPECT_TRUE(server.sessions().isEmpty());
    // The server refuses the recipients: reported, not sent.
    server.rejectRecipients = true;
    EXPECT_FALSE(window(invoiceArgs(), server.port())->sent());
    EXPECT_EQ(fakes.messages->texts().last(), kTextSendFailed);
}

TEST_F(MailTest, DispatcherHandsTheMessageToTheInternalWindow) {
    std::vector<MailArgs> seen;
    // Takes the place of the window: it keeps a copy of the arguments for the checks, and its true
    // becomes the result of sendmail().
    setMailWindowRunner([&seen](const MailArgs& a) {
        seen.push_back(a);
        return true;
    });
    SendmailArgs a;
    a.p_edit = false;
    a.p_name = {QStringLiteral("Odběratel")};
    a.p_adress = {QStringLiteral("nakup@odberatel.cz")};
    // Three paths but only two names. Backslashes turn into slashes, relative paths are completed
    // from the folder of the test and the absolute one stays as it is.
    a.p_attachpath = QStringLiteral("tmp\\a.pdf;/x/b.xml;c.txt");
    a.p_attachname = QStringLiteral("Faktura 1;Faktura 1");
    a.p_mode = QStringLiteral("komu");
    EXPECT_TRUE(sendmail(a));
    ASSERT_EQ(seen.size(), 1u);
    EXPECT_FALSE(seen[0].p_zobraz);
    EXPECT_EQ(seen[0].p_priloha, (QStringList{fakes.path(QStringLiteral("tmp/a.pdf")),
                                              QStringLiteral("/x/b.xml"), fakes.path("c.txt")}));
    // The names are passed on as given, neither made unique nor filled up to the number of paths.
    EXPECT_EQ(seen[0].p_prilohajmeno,
              (QStringList{QStringLiteral("Faktura 1"), QStringLiteral("Faktura 1")}));
    EXPECT_EQ(seen[0].p_mode, QStringLiteral("KOMU"));

    // The outside clients say they are not here; with no client at all the warning is shown.
    dispatcherSettings().zelvarMailClient = false;
    dispatcherSettings().defaultClient = QStringLiteral("Mozilla Thunderbird");
    EXPECT_FALSE(sendmail(a));
    EXPECT_TRUE(fakes.messages->texts().last().contains(QStringLiteral("Simple MAPI")));
    dispatcherSettings().defaultClient.clear();
    EXPECT_FALSE(sendmail(a));
    EXPECT_EQ(fakes.messages->texts().last(), kTextNoDefaultClient);
    // These settings are global, so the defaults are put back for the tests that follow. The
    // checks since the first change are EXPECTs, so a failed one does not skip this line.
    dispatcherSettings() = {};
}

// The name is trimmed and quoted, and the new entry is appended after "; ". Without an address the
// field stays as it was, even when a name is given.
TEST(AddRecipient, PartnerPickedIntoAField) {
    EXPECT_EQ(
        MailLogic::addRecipient(QString(), QStringLiteral(" Alfa "), QStringLiteral("a@x.cz")),
        QStringLiteral("\"Alfa\" <a@x.cz>"));
    EXPECT_EQ(
        MailLogic::addRecipient(QStringLiteral("b@y.cz"), QString(), QStringLiteral("a@x.cz")),
        QStringLiteral("b@y.cz; a@x.cz"));
    EXPECT_EQ(MailLogic::addRecipient(QStringLiteral("b@y.cz"), QStringLiteral("Alfa"), QString()),
              QStringLiteral("b@y.cz"));
}

TEST_F(MailTest, DroppedFileIsShownInLowerCase) {
    settings(QStringLiteral("smtp.zelva.cz"), 25);
    auto w = window(invoiceArgs(true), 1);
    // The displayed names and the real paths are kept apart: the name is lower-cased for the form,
    // while the path used to open the file is not touched.
    w->logic().addAttachment(QStringLiteral("/Data/Vypis.PDF"));
    EXPECT_EQ(w->logic().form.priloha, QStringLiteral("Faktura FAV0000123.pdf;vypis.pdf"));
    // The path keeps its letters: this file system tells case apart.
    EXPECT_EQ(w->logic().paths.last(), QStringLiteral("/Data/Vypis.PDF"));
}

TEST_F(MailTest, OlderSettingsFileAndOwnBody) {
    // The file of an older version is read once and removed; "Vlastní popis" keeps the stored body.
    zelvar::knih::VariableSet v;
    v.set(QStringLiteral("pm_ServerSMTP"), zelvar::knih::Value(QStringLiteral("smtp.stary.cz")));
    // With this flag the stored body wins over the text in the arguments, which invoiceArgs() does
    // supply.
    v.set(QStringLiteral("pm_PopisVlastni"), zelvar::knih::Value(true));
    v.set(QStringLiteral("pm_Popis"), zelvar::knih::Value(QStringLiteral("S pozdravem, účtárna")));
    const QString older = zelvar::knih::WindowSettings(QStringLiteral("mail"), nullptr, nullptr)
                              .memstanice(QStringLiteral("fapp1"));
    v.write(older);
    auto w = window(invoiceArgs(true), 1);
    EXPECT_EQ(w->txtServerSmtp()->text(), QStringLiteral("smtp.stary.cz"));
    EXPECT_EQ(w->edtPopis()->toPlainText(), QStringLiteral("S pozdravem, účtárna"));
    // The older file is already gone after opening, before the window is closed; closing then
    // writes the values under the current path.
    EXPECT_FALSE(QFile::exists(older));
    w->close();
    EXPECT_TRUE(QFile::exists(settingsFile));
}

}  // namespace
}  // namespace zelvar::testing
