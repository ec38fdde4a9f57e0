// The SMS window offscreen: the first opening, what it keeps between openings (the password
// only sealed), the send through a stub gateway and the phone book picker.
#include "knih/sms/sendsms.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QDir>
#include <QDirIterator>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTabWidget>
#include <deque>

#include "fakes.h"
#include "knih/core/appstate.h"
#include "knih/data/dataset.h"
#include "knih/data/schemaupdate.h"
#include "knih/sms/smsbook.h"
#include "knih/ui/windowfactory.h"

namespace zelvar::knih {
namespace {

// Each post records the target before it looks at the queue, so a test can count even the posts
// that got no answer. Answers leave the queue from the front, one for each post.
class Gateway : public SmsTransport {
public:
    std::deque<QByteArray> answers;
    QList<QByteArray> targets;
    std::optional<QByteArray> post(const QByteArray& target) override {
        targets << target;
        // An empty queue plays an unreachable gateway: the sender gets no value, which differs
        // from an empty or refused answer.
        if (answers.empty()) return std::nullopt;
        QByteArray a = answers.front();
        answers.pop_front();
        return a;
    }
};

class SendSmsTest : public ::testing::Test {
protected:
    // The fakes and the gateway are members, so both exist before this body touches the
    // application state and hands out the gateway.
    SendSmsTest() {
        appState().declared = true;
        QDir(appState().companyDir()).mkpath(QStringLiteral("."));
        registerSmsWindows();
        // The factory gives ownership of what it returns to its caller, so it makes a small
        // forwarding object for each call while the queue and the recorded targets stay in the
        // fixture. The lambda holds this, which is why the destructor has to take it out again.
        SendSms::transportFactory() = [this](const SmsSettings&) {
            auto g = std::make_unique<ForwardingGateway>(gateway);
            return g;
        };
    }
    ~SendSmsTest() override {
        // Windows still open are deleted here, while the fakes and the gateway they may use are
        // alive; members are destroyed only after this body ends.
        for (FBase* w : FBase::openWindows()) delete w;
        SendSms::transportFactory() = nullptr;
    }

    struct ForwardingGateway : SmsTransport {
        explicit ForwardingGateway(Gateway& g) : g(g) {}
        Gateway& g;
        std::optional<QByteArray> post(const QByteArray& t) override { return g.post(t); }
    };

    // An argument is passed only for a number that is not empty, so the plain call is an opening
    // with no arguments at all. The check is EXPECT because ASSERT cannot be used in a function
    // that returns a value.
    SendSms* open(const QString& number = {}) {
        auto* w = new SendSms;
        WindowRequest r;
        r.name = kSendSmsWindow;
        if (!number.isEmpty()) r.args = {WindowArg(number)};
        EXPECT_TRUE(w->start(r));
        w->show();
        return w;
    }

    // Title and text are joined as "title|text", so one list comparison checks the boxes, their
    // order and that there are no others.
    QStringList boxes() const {
        QStringList out;
        for (const auto& b : fakes.messages->boxes) out << b.request.title + u'|' + b.request.text;
        return out;
    }

    testing::ScopedFakes fakes;
    Gateway gateway;
};

TEST_F(SendSmsTest, FirstOpeningAsksForTheAccountAndKeepsThePasswordSealed) {
    SendSms* w = open();
    ASSERT_EQ(fakes.messages->boxes.size(), 1u);
    EXPECT_EQ(fakes.messages->boxes[0].request.title, QStringLiteral(" Registrace SMS"));
    EXPECT_TRUE(fakes.messages->boxes[0].request.text.startsWith(
        QStringLiteral("Zadejte vlastní jedinečný login")));
    EXPECT_EQ(w->Pgfrm1->currentIndex(), 1);
    EXPECT_FALSE(w->CmdInfo->isEnabled());
    EXPECT_TRUE(w->CmdOdeslat->isEnabled());
    EXPECT_EQ(w->windowTitle(), QStringLiteral("Odeslání SMS "));

    w->TxtLogin->setText(QStringLiteral("novak"));
    w->TxtHeslo->setText(QStringLiteral("Tajne-Heslo1  "));
    EXPECT_TRUE(w->CmdInfo->isEnabled());
    w->TxtPrijemce->setText(QStringLiteral("602123456"));
    // 800 characters are typed and the editor keeps kSmsMaxLength of them. The caption below shows
    // 775, which is five parts of 155.
    w->EdtText->setPlainText(QString(800, QLatin1Char('a')));
    EXPECT_EQ(w->EdtText->toPlainText().size(), kSmsMaxLength);
    EXPECT_EQ(w->windowTitle(), QStringLiteral("Odeslání SMS (napsáno 775 znaků, použito 5 z 5 SMS)"));
    w->close();

    // Nothing in the company folder holds the password in clear.
    QDirIterator it(appState().companyDir(), QDir::Files, QDirIterator::Subdirectories);
    // The count keeps the loop honest: with an empty folder the password check would pass without
    // reading anything.
    int files = 0;
    while (it.hasNext()) {
        QFile f(it.next());
        // A file that cannot be opened would read as empty and seem free of the password, so it
        // stops the test.
        ASSERT_TRUE(f.open(QIODevice::ReadOnly));
        EXPECT_FALSE(f.readAll().contains("Tajne-Heslo1"));
        ++files;
    }
    EXPECT_GT(files, 0);

    fakes.messages->boxes.clear();
    // The caller's number comes in with a blank and a hyphen and must reach the field as bare
    // digits, in place of the recipient typed last time.
    SendSms* again = open(QStringLiteral("777 111-222"));
    EXPECT_TRUE(fakes.messages->boxes.empty());
    EXPECT_EQ(again->TxtLogin->text(), QStringLiteral("novak"));
    // The password was typed with two trailing blanks and comes back without them. That it comes
    // back readable shows the stored form can be opened again.
    EXPECT_EQ(again->TxtHeslo->text(), QStringLiteral("Tajne-Heslo1"));
    EXPECT_EQ(again->TxtPrijemce->text(), QStringLiteral("777111222"));
    EXPECT_EQ(again->EdtText->toPlainText().size(), kSmsMaxLength);
    again->close();
}

TEST_F(SendSmsTest, SendShowsTheGatewaysAnswer) {
    SendSms* w = open();
    w->TxtLogin->setText(QStringLiteral("novak"));
    w->TxtHeslo->setText(QStringLiteral("x"));
    w->EdtText->setPlainText(QStringLiteral("Ahoj"));
    // Opening without a stored account has already put up the registration box, so the list is
    // emptied before the sends are checked.
    fakes.messages->boxes.clear();

    // A refused number sends nothing.
    w->TxtPrijemce->setText(QStringLiteral("60212345"));
    w->CmdOdeslat->click();
    EXPECT_EQ(boxes(), QStringList{QStringLiteral(" Upozornění|Chybný formát čísla \"60212345\"")});
    EXPECT_TRUE(gateway.targets.isEmpty());

    // No credit: the box, then page 2.
    fakes.messages->boxes.clear();
    w->TxtPrijemce->setText(QStringLiteral("602123456"));
    // One send takes two answers: the first is the salt, the second the result. Here 9 is the salt
    // and code 15 means no credit.
    gateway.answers = {QByteArray("9"), QByteArray("15\r\n")};
    w->CmdOdeslat->click();
    EXPECT_EQ(boxes(), QStringList{QStringLiteral(" SMS nebyla odeslána|") + kSmsNoCredit});
    EXPECT_EQ(w->Pgfrm1->currentIndex(), 1);
    EXPECT_TRUE(w->isVisible());

    // The gateway unreachable: the connection box and the failure, the window stays.
    fakes.messages->boxes.clear();
    // The two answers above are used up, so the request for the salt already gets nothing. Login,
    // number and text are still in the fields from the steps before.
    w->CmdOdeslat->click();
    EXPECT_EQ(boxes(), (QStringList{QStringLiteral(" Upozornění|") + kSmsConnectionFailed,
                                    QStringLiteral(" SMS nebyla odeslána|Zprávu nebylo možné odeslat")}));
    EXPECT_EQ(w->windowTitle(), QStringLiteral("Odeslání SMS (napsáno 4 znaků)"));

    // Success: the confirmation, and the window closes.
    fakes.messages->boxes.clear();
    // Code 0 is success. The box takes its message count from zprav=1 and its balance from
    // ucet=10.
    gateway.answers = {QByteArray("9"), QByteArray("0\r\nzprav=1\r\nucet=10")};
    w->CmdOdeslat->click();
    EXPECT_EQ(boxes(), QStringList{QStringLiteral(" Potvrzení SMS|Odesláno 1 SMS zpráv.\nStav účtu 10 Kč")});
    EXPECT_FALSE(w->isVisible());
}

TEST_F(SendSmsTest, EndedAccountServicesOnlySaySo) {
    SendSms* w = open();
    // With login and password filled in, a missing account cannot be the reason that nothing is
    // posted.
    w->TxtLogin->setText(QStringLiteral("a"));
    w->TxtHeslo->setText(QStringLiteral("b"));
    fakes.messages->boxes.clear();
    w->CmdRegistrace->click();
    w->CmdFaktura->click();
    ASSERT_EQ(fakes.messages->boxes.size(), 2u);
    EXPECT_EQ(fakes.messages->boxes[0].request.title,
              QStringLiteral("Máte-li tarif již předplacený, je možné jej dočerpat."));
    EXPECT_EQ(fakes.messages->boxes[1].request.title,
              QStringLiteral("Případný zůstatek minulého tarifu je možné dočerpat."));
    EXPECT_TRUE(gateway.targets.isEmpty());
    w->close();
}

TEST_F(SendSmsTest, PhoneBookOpensOnTheCallersNumberAndGivesItBack) {
    declareSmsTables(appSchema());
    // These calls return something that tests true on failure, hence ASSERT_FALSE. The tables are
    // declared first, because the rows below need the phone book table in the new company.
    ASSERT_FALSE(createSystem());
    ASSERT_FALSE(createCompany(appState().gs_firma));
    {
        // The set lives in its own block, so it is gone before the first phone book window opens.
        DataSet set;
        QList<DataEntry> entries{
            {kSmsBookTable, QStringLiteral("qvrs"), kSmsBookTable, QStringLiteral("jmeno")}};
        ASSERT_FALSE(set.open(entries, QStringLiteral("t")));
        Cursor& c = set.cursor(kSmsBookTable);
        // Zdena is stored before Adam on purpose: when no row matches, the expected choice is
        // Adam, which shows name order and not storage order.
        c.appendRow({{QStringLiteral("jmeno"), QStringLiteral("Zdena")}, {QStringLiteral("cislo"), QStringLiteral("777111222")}});
        c.appendRow({{QStringLiteral("jmeno"), QStringLiteral("Adam")}, {QStringLiteral("cislo"), QStringLiteral("602123456")}});
        ASSERT_TRUE(c.commit().ok());
    }
    struct Case {
        QString callerText;
        QString chosen;
    } cases[] = {{QStringLiteral("777111222"), QStringLiteral("777111222")},
                 {QStringLiteral("777111222,602123456"), QStringLiteral("602123456")},  // first by name
                 {QString(), QStringLiteral("602123456")}};
    // A single known number selects its own row. A list of two numbers matches no row as a whole
    // and an empty text has nothing to look for, so both end on the first name.
    for (const Case& c : cases) {
        auto* book = new SmsBook;
        WindowRequest r;
        r.name = kSmsBookWindow;
        r.args = {WindowArg(QStringLiteral("SELECT")), WindowArg(c.callerText)};
        r.mode = OpenMode::Select;
        ASSERT_TRUE(book->start(r));
        EXPECT_EQ(book->windowTitle(), QStringLiteral("Seznam SMS kontaktů"));
        // The window is not shown yet, so isVisible would be false for any button. isVisibleTo
        // asks whether the button would appear once the window does.
        EXPECT_FALSE(book->Kopirovat->isVisibleTo(book));
        book->show();
        book->Vybrat->click();
        // The result is read before the window is deleted, and trimmed so that padding of the
        // stored field does not matter.
        EXPECT_EQ(textOf(book->result().value).trimmed(), c.chosen) << c.callerText.toStdString();
        delete book;
    }
}

}  // namespace
}  // namespace zelvar::knih
