// The network calls against a loopback HTTP stub: statuses and time limits, the quiet flag and
// the POST log, the insolvency page, the card-terminal module (a small script standing in for
// it), and the user-module download with signatures of a key made in the test.
#include "knih/net/netcalls.h"

#include <gtest/gtest.h>
#include <netinet/in.h>
#include <sodium.h>
#include <sys/socket.h>
#include <unistd.h>

#include <QDir>
#include <QFile>
#include <thread>

#include "fakes.h"
#include "httpstub.h"

namespace zelvar::testing {
namespace {

using namespace zelvar::knih::net;

// A missing file and an empty one both give empty bytes, so a test that cares about absence checks
// QFile::exists.
QByteArray readAll(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// A loopback port nobody listens on.
int deadPort() {
    const int s = ::socket(AF_INET, SOCK_STREAM, 0);
    // The braces zero the whole structure, sin_port included. Binding to port 0 makes the system
    // pick a free port, which getsockname then reads back; closing the socket leaves that port
    // without a listener.
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    ::bind(s, reinterpret_cast<sockaddr*>(&a), sizeof a);
    // Has to hold the size of the structure before the call, since getsockname reads it as the
    // room available and then overwrites it.
    socklen_t len = sizeof a;
    ::getsockname(s, reinterpret_cast<sockaddr*>(&a), &len);
    ::close(s);
    // The port is stored in network byte order and must be turned round before it goes into a URL.
    return ntohs(a.sin_port);
}

// netSettings() hands out one shared object by reference, and the tests write into it. The copy is
// taken when the fixture is constructed, thus before any SetUp or test body, and TearDown puts it
// back so that URLs, paths and keys do not leak into the next test.
class NetCalls : public ::testing::Test {
protected:
    ScopedFakes fakes;
    NetSettings saved = netSettings();
    void TearDown() override { netSettings() = saved; }
};

TEST_F(NetCalls, GetReturnsTheBodyOnlyForASuccessStatus) {
    HttpStub stub([](const StubRequest& r) {
        if (r.path == "/ok") return HttpStub::answer(200, "kurzy");
        if (r.path == "/cp") {
            // The literal is split after \xe8 because the following "e" is itself a hex digit and
            // would be read as part of the escape. Byte E8 is "č" in windows-1250, and the six
            // bytes are k, E8, e, s, k, y.
            return HttpStub::answer(200,
                                    QByteArray("k\xe8"
                                               "esky",
                                               6),
                                    "Content-Type: text/plain; charset=windows-1250\r\n");
        }
        return HttpStub::answer(500, "<html>chyba serveru</html>");
    });
    // Without a third argument the body comes back byte for byte. With "ResponseText" it is
    // decoded by the charset of the answer and returned as UTF-8, so the six bytes of /cp become
    // seven.
    EXPECT_EQ(http_get(stub.url("/ok")), QByteArray("kurzy"));
    EXPECT_EQ(http_get(stub.url("/cp"), 0, QStringLiteral("ResponseText")),
              QStringLiteral("kčesky").toUtf8());
    // An error page is a failure, not data, and GET stays silent.
    EXPECT_TRUE(http_get(stub.url("/err"), 5000).isEmpty());
    EXPECT_TRUE(fakes.messages->boxes.empty());
}

TEST_F(NetCalls, GetGivesUpAtItsTimeLimit) {
    HttpStub stub([](const StubRequest&) {
        // The stub would answer with status 200 and a body, but after 1500 ms. An empty result
        // with a limit of 300 ms can thus come only from the limit.
        std::this_thread::sleep_for(std::chrono::milliseconds(1500));
        return HttpStub::answer(200, "pozdě");
    });
    EXPECT_TRUE(http_get(stub.url("/slow"), 300).isEmpty());
}

TEST_F(NetCalls, PostSendsTheFormAndTreatsAnErrorStatusAsFailure) {
    HttpStub stub([](const StubRequest& r) {
        if (r.path == "/ok") return HttpStub::answer(200, "přijato " + r.body);
        return HttpStub::answer(500, "Internal error page");
    });
    // The stub echoes the request body, so this one comparison covers both the form sent and the
    // decoding of the UTF-8 answer.
    EXPECT_EQ(http_post(stub.url("/ok"), "a=1&b=2"), QStringLiteral("přijato a=1&b=2"));
    ASSERT_EQ(stub.requests().size(), 1);
    EXPECT_TRUE(
        stub.requests().at(0).headers.contains("content-type: application/x-www-form-urlencoded"));

    // An error status has three effects: an empty result, one message and one log line. The text
    // of the error page shows up in none of them.
    EXPECT_TRUE(http_post(stub.url("/bad"), "a=1").isEmpty());
    EXPECT_EQ(fakes.messages->texts(), QStringList{kTextServerNotAnswering});
    // The log goes to the folder of the fakes. The whole file is compared, so exactly one line,
    // ended by \r\n, may have been written.
    EXPECT_EQ(readAll(fakes.path("http_post.log")), QByteArray("Kód chyby 500 \"HTTP 500\"\r\n"));
}

TEST_F(NetCalls, PostGivesUpAtItsTimeLimit) {
    HttpStub stub([](const StubRequest&) {
        std::this_thread::sleep_for(std::chrono::milliseconds(1500));
        return HttpStub::answer(200, "pozdě");
    });
    // The limit is applied, not only accepted: a late answer is no answer.
    EXPECT_TRUE(http_post(stub.url("/slow"), "a=1", 300, true).isEmpty());
    // The fourth argument was true, the quiet flag: the failure is told by the empty result alone.
    EXPECT_TRUE(fakes.messages->boxes.empty());
}

TEST_F(NetCalls, PostToAnUnreachableServer) {
    const QString url = QStringLiteral("http://127.0.0.1:%1/x").arg(deadPort());
    // The quiet call comes first, so that the later list with exactly one text proves that the
    // message belongs to the second call.
    EXPECT_TRUE(http_post(url, "a=1", 0, true).isEmpty());
    EXPECT_TRUE(fakes.messages->boxes.empty());
    EXPECT_TRUE(http_post(url, "a=1").isEmpty());
    EXPECT_EQ(fakes.messages->texts(), QStringList{kTextNoConnection});
    // The log is written only after a failed send.
    EXPECT_FALSE(QFile::exists(fakes.path("http_post.log")));
}

// The count is the number in the first <b> after the heading. In the second row the 9 stands
// before the heading and is passed over, the heading matches in capitals, and the tag may have
// attributes and spaces inside, giving 2. A missing heading or a text instead of a number gives
// -1, which keeps "could not be read" apart from a true 0.
TEST(InsolvencyCount, ReadsTheFirstBoldAfterTheHeading) {
    const struct {
        const char* page;
        int count;
    } cases[] = {
        {"<td>Počet nalezených dlužníků: </td><td><b>0</b></td>", 0},
        {"<b>9</b> POČET NALEZENÝCH DLUŽNÍKŮ <span><B class='x'> 2 </B>", 2},
        {"<html>Chyba</html>", -1},
        {"POČET NALEZENÝCH DLUŽNÍKŮ <b>mnoho</b>", -1},
    };
    for (const auto& c : cases)
        EXPECT_EQ(insolvencyCount(QString::fromUtf8(c.page)), c.count) << c.page;
}

TEST_F(NetCalls, InsolvencyQueryByCompanyNumber) {
    // The stub captures this by reference, so assigning a new page later changes the next answer
    // without starting another server.
    QByteArray page = "<p>POČET NALEZENÝCH DLUŽNÍKŮ</p><b>0</b>";
    HttpStub stub([&page](const StubRequest&) {
        return HttpStub::answer(200, page, "Content-Type: text/html; charset=utf-8\r\n");
    });
    netSettings().insolvencyUrl = stub.url("/isir/ueu/vysledek_lustrace.do");
    // The action is accepted in small letters and the number is trimmed: " 12345678 " is sent as
    // ic=12345678. A count of 0 returns false and, because of "_zobraz", also shows a message.
    EXPECT_FALSE(insolvencnirejstrik(QStringLiteral("ico_zobraz"), QStringLiteral(" 12345678 ")));
    ASSERT_EQ(stub.requests().size(), 1);
    EXPECT_EQ(stub.requests().at(0).body, QByteArray("ic=12345678&aktualnost=AKTUALNI_I_UKONCENA"));
    EXPECT_EQ(fakes.messages->texts(),
              QStringList{QStringLiteral("Pro zadané IČO nebyl nalezen zápis v insolvenčním "
                                         "rejstříku.")});
    EXPECT_EQ(fakes.messages->noticeTexts(),
              QStringList{QStringLiteral("Čekejte, prosím, ověřuji informace v insolvenčním "
                                         "rejstříku pro IČO \"12345678\"...")});

    page = "POČET NALEZENÝCH DLUŽNÍKŮ <b>1</b>";
    // The answer must be queued before the call, as the question is asked inside it.
    fakes.messages->answers.push_back(Answer::Yes);
    EXPECT_TRUE(
        insolvencnirejstrik(QStringLiteral("RODNE_CISLO_ZOBRAZ"), QStringLiteral("8001011234")));
    // Fourteen characters are "rc=", the ten digits and "&", enough to show that this action sends
    // a birth number instead of a company number.
    EXPECT_EQ(stub.requests().at(1).body.left(14), QByteArray("rc=8001011234&"));
    // After Yes the result page is opened through the shell, with the same query now in the URL
    // instead of in a POST body.
    ASSERT_EQ(fakes.shell->calls.size(), 1u);
    EXPECT_TRUE(fakes.shell->calls[0].target.endsWith(
        "vysledek_lustrace.do?rc=8001011234&aktualnost=AKTUALNI_I_UKONCENA"));

    // Without "_ZOBRAZ" nothing is shown; an unknown action sends nothing.
    fakes.messages->boxes.clear();
    // The page still says 1, so the result is true although nothing is shown.
    EXPECT_TRUE(insolvencnirejstrik(QStringLiteral("ICO"), QStringLiteral("1")));
    EXPECT_TRUE(fakes.messages->boxes.empty());
    EXPECT_FALSE(insolvencnirejstrik(QStringLiteral("DIC"), QStringLiteral("1")));
    // Three requests: the two queries with "_ZOBRAZ" and the one for ICO. The unknown DIC added
    // none.
    EXPECT_EQ(stub.requests().size(), 3);
}

// For PAY/REFUND the sign picks the command and the amount is sent without it: -150.5 becomes
// refund with 150.5, while 0 counts as a payment. Trailing zeros go, so 1234.50 is sent as 1234.5.
// CLOSETOTAL carries no amount, and an unknown action gives an empty string.
TEST(TerminalCommand, BuildsTheModuleUrl) {
    const struct {
        const char* action;
        const char* amount;
        const char* url;
    } cases[] = {
        {"PAY/REFUND", "-150.5", "zelvarhub://refund?amount=150.5&currency=CZK&cbid=zelvar"},
        {"PAY/REFUND", "1234.50", "zelvarhub://pay?amount=1234.5&currency=CZK&cbid=zelvar"},
        {"PAY/REFUND", "0", "zelvarhub://pay?amount=0&currency=CZK&cbid=zelvar"},
        {"CLOSETOTAL", "0", "zelvarhub://closetotal?cbid=zelvar"},
        {"PAY", "10", ""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(terminalCommand(QString::fromUtf8(c.action),
                                  zelvar::knih::Decimal::fromString(QString::fromUtf8(c.amount))),
                  QString::fromUtf8(c.url))
            << c.action << " " << c.amount;
}

class Terminal : public NetCalls {
protected:
    // A stand-in module: records its arguments, one a line, and answers as the terminal does.
    void module(const QByteArray& status, const QByteArray& error) {
        const QString path = fakes.path(QStringLiteral("hub/zelvarhub"));
        // The script appends to the file "args" beside itself, so the arguments of several runs in
        // one test add up there. Status and error are pasted into a single-quoted shell string and
        // into XML, so a test must not pass a quote, "<" or "&" in them.
        fakes.writeFile(
            QStringLiteral("hub/zelvarhub"),
            "#!/bin/sh\nfor a in \"$@\"; do echo \"$a\" >> \"$(dirname \"$0\")/args\"; done\n"
            "echo '<?xml version=\"1.0\"?><hub_result><status>" +
                status + "</status><error>" + error + "</error><data/></hub_result>'\n");
        // Without the execute right the file could not be started as a program.
        QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        netSettings().zelvarhubFullPath = path;
    }
    QString caption = QStringLiteral("Prodejka");
    // Stands in for the window whose title shows the progress. The setter records each caption and
    // also stores it, so that the getter returns the current one, as a real window would.
    CaptionHost host{[this] { return caption; },
                     [this](const QString& c) {
                         captions << c;
                         caption = c;
                     }};
    QStringList captions;
};

TEST_F(Terminal, RefundRunsTheModuleWithOneArgument) {
    module("success", "");
    fakes.messages->answers.push_back(Answer::Yes);
    EXPECT_TRUE(platebniterminal(QStringLiteral("PAY/REFUND"),
                                 zelvar::knih::Decimal::fromString(QStringLiteral("-150.5")),
                                 host));
    // One line means one argument: the URL with its "&" signs reached the module whole, not split
    // by a shell.
    EXPECT_EQ(readAll(fakes.path(QStringLiteral("hub/args"))),
              QByteArray("zelvarhub://refund?amount=150.5&currency=CZK&cbid=zelvar\n"));
    EXPECT_EQ(fakes.messages->texts(), (QStringList{kTextAskPay, kTextPaid}));
    // The old caption has to be read before the payment text replaces it, as it is set again at
    // the end.
    EXPECT_EQ(captions, (QStringList{kTextPaying, QStringLiteral("Prodejka")}));
}

TEST_F(Terminal, FailureAndRefusals) {
    module("failed", "Karta zamítnuta; rm -rf ~");
    fakes.messages->answers.push_back(Answer::Yes);
    // Closing needs no amount, hence the empty braces for the Decimal.
    EXPECT_FALSE(platebniterminal(QStringLiteral("CLOSETOTAL"), {}, host));
    EXPECT_EQ(fakes.messages->texts().last(),
              QStringLiteral("Uzávěrka neproběhla.\nDůvod: Karta zamítnuta; rm -rf ~\nZkuste "
                             "zopakovat operaci."));
    // No to the question: the module never runs.
    fakes.messages->answers.push_back(Answer::No);
    EXPECT_FALSE(platebniterminal(QStringLiteral("PAY/REFUND"), zelvar::knih::Decimal(5), host));
    // Since "args" grows with each run, the single line from CLOSETOTAL proves that the refused
    // payment started nothing.
    EXPECT_EQ(readAll(fakes.path(QStringLiteral("hub/args"))),
              QByteArray("zelvarhub://closetotal?cbid=zelvar\n"));
    // With no module path set, the payment returns false and the last message is kTextNoHub.
    netSettings().zelvarhubFullPath.clear();
    EXPECT_FALSE(platebniterminal(QStringLiteral("PAY/REFUND"), zelvar::knih::Decimal(5), host));
    EXPECT_EQ(fakes.messages->texts().last(), kTextNoHub);
}

// Two entries survive: "a.dll" after trimming and "sub\b.dll" with its backslash turned into a
// slash. Blank lines and lines starting with "*" are skipped. Dropped are paths with "..", also in
// the middle, paths from the root or with a drive letter, and "sub//c.dll" with its empty part.
TEST(PluginEntries, KeepsOnlyRelativePathsInsideTheFolder) {
    const QByteArray list =
        "  a.dll  \r\n\r\n* komentář\nsub\\b.dll\n..\\x.dll\n/etc/y.dll\n"
        "C:\\w.dll\nsub/../../z.dll\nsub//c.dll\n";
    EXPECT_EQ(pluginEntries(list),
              (QStringList{QStringLiteral("a.dll"), QStringLiteral("sub/b.dll")}));
}

class Plugins : public NetCalls {
protected:
    unsigned char pk[crypto_sign_PUBLICKEYBYTES];
    unsigned char sk[crypto_sign_SECRETKEYBYTES];
    QMap<QByteArray, QByteArray> files;
    // sodium_init has to run before the keys are made. It returns 1 if the library was already
    // initialised by an earlier test, so anything from 0 up is a success.
    void SetUp() override {
        ASSERT_GE(sodium_init(), 0);
        crypto_sign_keypair(pk, sk);
        // The setting holds the public key as hex text, thus the matching key for what sign()
        // produces. The private half stays in the fixture.
        netSettings().distributorPublicKey =
            QString::fromLatin1(QByteArray(reinterpret_cast<char*>(pk), sizeof pk).toHex());
        netSettings().sercislo = QStringLiteral("4711");
    }
    QByteArray sign(const QByteArray& data) {
        QByteArray sig(crypto_sign_BYTES, 0);
        crypto_sign_detached(reinterpret_cast<unsigned char*>(sig.data()), nullptr,
                             reinterpret_cast<const unsigned char*>(data.constData()),
                             quint64(data.size()), sk);
        return sig;
    }
    // Puts a file on the stub together with its ".sig" neighbour. With good set to false the
    // signature belongs to other content, so it cannot fit the data.
    void file(const QByteArray& path, const QByteArray& data, bool good = true) {
        files[path] = data;
        files[path + ".sig"] = good ? sign(data).toBase64() : sign("jiný obsah");
    }
    // Serves the map under the folder named by the serial number 4711 from SetUp. Whatever is not
    // in the map gets status 404 with an HTML body, which must never be taken for a module.
    HttpStub stub{[this](const StubRequest& r) {
        const QByteArray prefix = "/UserPlugins/4711/";
        if (!r.path.startsWith(prefix) || !files.contains(r.path.mid(prefix.size())))
            return HttpStub::answer(404, "<!DOCTYPE HTML><html>nenalezeno</html>");
        return HttpStub::answer(200, files.value(r.path.mid(prefix.size())));
    }};
};

TEST_F(Plugins, WritesOnlyVerifiedFilesInsideTheProgramFolder) {
    // Each line tests another outcome: two good files, a comment, two paths leading outside the
    // folder, a file with a wrong signature and one that the server does not have.
    file("FilesList.txt",
         "a.dll\n* stará verze\nmoduly\\b.dll\n..\\x.dll\n/tmp/abs.dll\nbad.dll\n"
         "missing.dll\n");
    file("a.dll", "modul A");
    file("moduly/b.dll", "modul B");
    // Offered with a valid signature on purpose, so that only the path rule can keep it from being
    // written.
    file("../x.dll", "mimo");
    file("bad.dll", "podvržený", false);
    netSettings().pluginServer = stub.url(QString());
    // Success in spite of the skipped entries: the two good files are written and the message
    // counts just them.
    EXPECT_TRUE(downloaduserplugins());
    EXPECT_EQ(readAll(fakes.path("a.dll")), QByteArray("modul A"));
    EXPECT_EQ(readAll(fakes.path("moduly/b.dll")), QByteArray("modul B"));
    EXPECT_FALSE(QFile::exists(fakes.path("bad.dll")));
    EXPECT_FALSE(QFile::exists(fakes.path("../x.dll")));
    EXPECT_EQ(fakes.messages->texts(),
              QStringList{kTextPluginsDone + QStringLiteral("\nPočet stažených modulů: 2.")});
}

TEST_F(Plugins, NoListOrNothingToWrite) {
    netSettings().pluginServer = stub.url(QString());
    // No file is registered yet, so the request for the list ends in status 404.
    EXPECT_FALSE(downloaduserplugins());  // the server answers with a page
    file("FilesList.txt", "\n* jen komentáře\n   \n");
    // A list that arrives but names no module is a success, unlike a missing list, though both
    // show the same text.
    EXPECT_TRUE(downloaduserplugins());
    EXPECT_EQ(fakes.messages->texts(), (QStringList{kTextNoPlugins, kTextNoPlugins}));
}

// Needs no fixture, as it works with the shipped key instead of one made in SetUp. The hex text
// must decode to 32 bytes, the length of an Ed25519 public key.
TEST(PluginSignature, ShippedKeyIsAKeyAndForeignSignaturesFail) {
    EXPECT_EQ(QByteArray::fromHex(shippedDistributorKey().toLatin1()).size(), 32);
    EXPECT_FALSE(verifyPluginSignature("data", QByteArray(64, 'x'), shippedDistributorKey()));
    EXPECT_FALSE(verifyPluginSignature("data", "", shippedDistributorKey()));
}

}  // namespace
}  // namespace zelvar::testing
