/*
 * Sends text messages through an SMS gateway and shows the state of the sender's account. init()
 * fills the boxes from the settings file, and queryUnload() writes them back, with the password
 * sealed by the secret store. Sending and the account query read the boxes directly, build a
 * transport through the replaceable factory, run an `SmsClient` over it and show the outcome it
 * returns. The text box's change handler keeps the text within the length limit and the window
 * title in step with it.
 */
#include "knih/sms/sendsms.h"

#include <QFile>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QVBoxLayout>

#include "knih/core/services.h"
#include "knih/secrets/secretstore.h"
#include "knih/settings/variables.h"
#include "knih/sms/smsbook.h"
#include "knih/sms/smstransport.h"
#include "knih/ui/windowfactory.h"
#include "knih/ui/windowhooks.h"

namespace zelvar::knih {

namespace {

const QString kHelpTopic = QStringLiteral("SMS");
const QString kAccountTip = QStringLiteral("Registrace nového konta, oprava nastavení konta");
// Both Registrace and Oprava show this text; their handlers contact no server.
const QString kEndedRegistration = QStringLiteral(
    "Firma MobilBonus, s.r.o., která zasílání SMS z programu ZELVAR zajišťuje, ukončila "
    "poskytování těchto služeb. Registrace nových zájemců již bohužel možná není.");
// Passed as the title of the message box, although it reads as the sentence after the text.
const QString kEndedRegistrationTitle =
    QStringLiteral("Máte-li tarif již předplacený, je možné jej dočerpat.");
const QString kEndedPayment = QStringLiteral(
    "Firma MobilBonus, s.r.o., která zasílání SMS z programu ZELVAR zajišťuje, ukončila "
    "poskytování těchto služeb. Předplacení nového tarifu již bohužel možné není.");
const QString kEndedPaymentTitle =
    QStringLiteral("Případný zůstatek minulého tarifu je možné dočerpat.");
const QString kRegisterHint = QStringLiteral(
    "Zadejte vlastní jedinečný login (přihlašovací jméno) a heslo (rozlišují se malá a velká "
    "písmena),\n"
    "poté proveďte registraci (pokud jste tak zatím neučinili).\n"
    "Pokud je již login rezervovaný jiným uživatelem, změňte jej a zopakujte registraci.");

// Removes trailing spaces only: "abc  " becomes "abc", while leading spaces, tabs and line breaks
// stay, which trimmed() would also take.
QString rtrim(QString s) {
    while (s.endsWith(QLatin1Char(' '))) s.chop(1);
    return s;
}

// Removes the three separators wherever they stand: "12 34/56-78" becomes "12345678". The argument
// is a copy, so the caller's string is unchanged.
QString withoutSeparators(QString s) {
    return s.remove(QLatin1Char(' ')).remove(QLatin1Char('/')).remove(QLatin1Char('-'));
}

QPushButton* button(const QString& caption, QWidget* parent, const QString& tip = {}) {
    auto* b = new QPushButton(caption, parent);
    if (!tip.isEmpty()) b->setToolTip(tip);
    return b;
}

}  // namespace

// Returns a reference, so assigning to it replaces the factory for every later request. A
// replacement must not return null, because odeslat() and info() dereference the result without a
// test.
SendSms::TransportFactory& SendSms::transportFactory() {
    static TransportFactory f = [](const SmsSettings& s) -> std::unique_ptr<SmsTransport> {
        return std::make_unique<CurlSmsTransport>(s.baseAddress);
    };
    return f;
}

SendSms::SendSms(QWidget* parent) : FApp(kSendSmsWindow, parent) {
    ftitle = kHelpTopic;
    p_helpindex = kHelpTopic;
    setWindowTitle(kSmsCaption);
    resize(520, 330);

    auto* main = new QVBoxLayout(this);
    Pgfrm1 = new QTabWidget(this);
    main->addWidget(Pgfrm1);

    // Created without a parent; addTab() hands the page to the tab widget, which then deletes it.
    auto* page1 = new QWidget;
    auto* g1 = new QGridLayout(page1);
    g1->addWidget(new QLabel(QStringLiteral("Číslo"), page1), 0, 0);
    TxtPrijemce = new QLineEdit(page1);
    TxtPrijemce->setObjectName(QStringLiteral("TxtPrijemce"));
    g1->addWidget(TxtPrijemce, 0, 1);
    CmdCisla = button(QStringLiteral("..."), page1);
    g1->addWidget(CmdCisla, 0, 2);
    g1->addWidget(new QLabel(QStringLiteral("Text"), page1), 1, 0, Qt::AlignTop);
    EdtText = new QPlainTextEdit(page1);
    EdtText->setObjectName(QStringLiteral("EdtText"));
    EdtText->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    EdtText->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    g1->addWidget(EdtText, 1, 1);
    CmdTexty = button(QStringLiteral("..."), page1);
    g1->addWidget(CmdTexty, 1, 2, Qt::AlignTop);
    Pgfrm1->addTab(page1, QStringLiteral("&Text SMS"));

    auto* page2 = new QWidget;
    auto* g2 = new QGridLayout(page2);
    g2->addWidget(new QLabel(QStringLiteral("Login"), page2), 0, 0);
    TxtLogin = new QLineEdit(page2);
    TxtLogin->setObjectName(QStringLiteral("TxtLogin"));
    g2->addWidget(TxtLogin, 0, 1);
    g2->addWidget(new QLabel(QStringLiteral("Heslo"), page2), 1, 0);
    TxtHeslo = new QLineEdit(page2);
    TxtHeslo->setObjectName(QStringLiteral("TxtHeslo"));
    TxtHeslo->setEchoMode(QLineEdit::Password);
    g2->addWidget(TxtHeslo, 1, 1);
    auto* accounts = new QHBoxLayout;
    CmdRegistrace = button(QStringLiteral("&Registrace"), page2, kAccountTip);
    CmdOprava = button(QStringLiteral("&Oprava"), page2, kAccountTip);
    CmdInfo = button(QStringLiteral("&Info"), page2,
                     QStringLiteral("Informace o nastavení konta, číslo smlouvy pro platbu"));
    CmdPlatba = button(QStringLiteral("&Platba"), page2,
                       QStringLiteral("Informace o způsobu platby (číslo účtu, příklad)"));
    CmdFaktura = button(QStringLiteral("&Faktura"), page2,
                        QStringLiteral("Požadavek o zaslání faktury po provedení platby"));
    // The same five buttons are listed in enableAccount(); a new account button belongs in both
    // places.
    for (QPushButton* b : {CmdRegistrace, CmdOprava, CmdInfo, CmdPlatba, CmdFaktura})
        accounts->addWidget(b);
    g2->addLayout(accounts, 2, 0, 1, 2);
    g2->setRowStretch(3, 1);
    Pgfrm1->addTab(page2, QStringLiteral("&Parametry"));

    auto* buttons = new QHBoxLayout;
    CmdOdeslat = button(QStringLiteral("&Odeslat"), this);
    CmdSmazat = button(QStringLiteral("&Smazat"), this);
    CmdZpet = button(QStringLiteral("&Zpět"), this);
    CmdNapoveda = button(QStringLiteral("&Nápověda"), this);
    buttons->addStretch();
    for (QPushButton* b : {CmdOdeslat, CmdSmazat, CmdZpet, CmdNapoveda}) buttons->addWidget(b);
    main->addLayout(buttons);

    // The limit comes first, so the title is made from the text that remains after cutting.
    connect(EdtText, &QPlainTextEdit::textChanged, this, [this] {
        limitText();
        caption();
    });
    connect(TxtLogin, &QLineEdit::textChanged, this, [this] { enableAccount(); });
    connect(TxtHeslo, &QLineEdit::textChanged, this, [this] { enableAccount(); });
    // The book receives the current recipients as its starting value. An empty result leaves the
    // box as it was.
    connect(CmdCisla, &QPushButton::clicked, this, [this] {
        const WindowResult r = WindowFactory::instance().open(
            kSmsBookWindow, {WindowArg(QStringLiteral("SELECT")), WindowArg(TxtPrijemce->text())},
            this);
        const QString chosen = textOf(r.value);
        if (!chosen.isEmpty()) TxtPrijemce->setText(rtrim(chosen));
        TxtPrijemce->setFocus();
    });
    // The chosen text replaces the whole message. Setting it fires textChanged, so a text that is
    // too long is cut here too.
    connect(CmdTexty, &QPushButton::clicked, this, [this] {
        const WindowResult r =
            WindowFactory::instance().open(QStringLiteral("texty"), {WindowArg(true)}, this);
        const QString chosen = textOf(r.value);
        if (!chosen.isEmpty()) EdtText->setPlainText(chosen);
        EdtText->setFocus();
    });
    connect(CmdRegistrace, &QPushButton::clicked, this,
            [] { messages().info(kEndedRegistration, kEndedRegistrationTitle); });
    connect(CmdOprava, &QPushButton::clicked, this,
            [] { messages().info(kEndedRegistration, kEndedRegistrationTitle); });
    connect(CmdPlatba, &QPushButton::clicked, this,
            [] { messages().info(kEndedPayment, kEndedPaymentTitle); });
    connect(CmdFaktura, &QPushButton::clicked, this,
            [] { messages().info(kEndedPayment, kEndedPaymentTitle); });
    connect(CmdInfo, &QPushButton::clicked, this, [this] { info(); });
    connect(CmdOdeslat, &QPushButton::clicked, this, [this] { odeslat(); });
    connect(CmdSmazat, &QPushButton::clicked, this, [this] { smazat(); });
    connect(CmdZpet, &QPushButton::clicked, this, [this] { close(); });
    // The topic has to be bound before the key press is simulated, or the help would open for
    // whatever was bound before.
    connect(CmdNapoveda, &QPushButton::clicked, this, [] {
        bindF1(kHelpTopic);
        pressF1();
    });
}

SendSms::~SendSms() = default;

// Both init() and saveState() take the path from here, so they read and write the same file.
QString SendSms::settingsFile() const { return memstanice(); }

// An empty configuration value keeps the default that `SmsSettings` starts with. The values are
// read anew on each call, so a changed configuration applies to the next request.
SmsSettings SendSms::settings() const {
    SmsSettings s;
    const QString base = uzivatelconfig(QStringLiteral("SMS_BRANA_URL"));
    if (!base.isEmpty()) s.baseAddress = base;
    const QString portal = uzivatelconfig(QStringLiteral("SMS_PORTAL"));
    if (!portal.isEmpty()) s.portal = portal;
    return s;
}

// Restores the saved values first and applies the caller's number afterwards, so that number wins
// over the stored recipient.
bool SendSms::init(const WindowRequest& request) {
    VariableSet vars;
    vars.read(settingsFile());
    // A missing variable gives an empty text. So does an array, and that test must come before
    // std::get, which throws when the variant holds another type.
    auto text = [&vars](const char* name) {
        const Variable* v = vars.find(QString::fromLatin1(name));
        return v && !isArray(*v) ? textOf(std::get<Value>(*v)) : QString();
    };
    p_prijemce = text("pm_prijemce");
    p_text = text("pm_text");
    p_login = text("pm_login");
    // A password sealed under another user's or machine's key does not open: typed again.
    p_heslo = SecretStore::instance().open(text("pm_heslo")).value_or(QString());
    TxtPrijemce->setText(p_prijemce);
    EdtText->setPlainText(p_text);
    TxtLogin->setText(p_login);
    TxtHeslo->setText(p_heslo);
    caption();
    // QLineEdit signals only real changes, so with an empty stored login and password no handler
    // has run yet; this call sets the buttons' first state.
    enableAccount();
    const QString number = request.arg(0);
    if (!number.isEmpty()) TxtPrijemce->setText(withoutSeparators(number));
    // A login or password made of spaces counts as missing here.
    if (rtrim(TxtLogin->text()).isEmpty() || rtrim(TxtHeslo->text()).isEmpty()) {
        messages().info(kRegisterHint, QStringLiteral(" Registrace SMS"));
        // Index 1 is the Parametry page; it has to be in front before the login box on it can take
        // the focus.
        Pgfrm1->setCurrentIndex(1);
        TxtLogin->setFocus();
    } else {
        EdtText->setFocus();
    }
    return true;
}

bool SendSms::queryUnload() {
    saveState();
    return true;
}

// Takes the state from the boxes. The four names must stay the same as those init() looks up, or a
// value would be lost at the next opening.
void SendSms::saveState() {
    p_prijemce = TxtPrijemce->text();
    p_text = EdtText->toPlainText();
    p_login = TxtLogin->text();
    p_heslo = rtrim(TxtHeslo->text());
    VariableSet vars;
    vars.set(QStringLiteral("pm_prijemce"), Value(p_prijemce));
    vars.set(QStringLiteral("pm_text"), Value(p_text));
    vars.set(QStringLiteral("pm_login"), Value(p_login));
    // Only the sealed form is put among the variables; init() opens it again with the same store.
    vars.set(QStringLiteral("pm_heslo"), Value(SecretStore::instance().seal(p_heslo)));
    // Catching the exception here lets queryUnload() still answer true, so a settings file that
    // cannot be written does not keep the window open.
    try {
        vars.write(settingsFile());
    } catch (const std::exception&) {
        // The window closes anyway; the next opening starts from the previous settings.
    }
}

void SendSms::caption() { setWindowTitle(smsCaption(EdtText->toPlainText())); }

// A text exactly at the limit stays; one character more and the last one is dropped. The length is
// counted in UTF-16 units, so a character outside the basic plane counts as two.
void SendSms::limitText() {
    const QString t = EdtText->toPlainText();
    if (t.size() <= kSmsMaxLength) return;
    // Without the blocker, setPlainText() would fire textChanged and run this handler again from
    // inside itself. It lasts until the function returns.
    const QSignalBlocker block(EdtText);
    EdtText->setPlainText(t.left(kSmsMaxLength));
    // setPlainText() puts the cursor at the start, where further typing would land in front of the
    // message, so it is moved to the end.
    QTextCursor c = EdtText->textCursor();
    c.movePosition(QTextCursor::End);
    EdtText->setTextCursor(c);
}

// Unlike the test in init(), this one does not trim: a single space in each box is enough to
// enable the buttons.
void SendSms::enableAccount() {
    const bool on = !TxtLogin->text().isEmpty() && !TxtHeslo->text().isEmpty();
    for (QPushButton* b : {CmdRegistrace, CmdOprava, CmdInfo, CmdPlatba, CmdFaktura})
        b->setEnabled(on);
}

// The title is rebuilt from the text, so no progress step is left standing in it.
void SendSms::errorconnect() {
    messages().warning(kSmsConnectionFailed, kSmsTitleWarning);
    caption();
}

// A failed connection shows two messages: the connection warning, then the outcome's own text.
void SendSms::showOutcome(const SmsOutcome& o) {
    if (o.connectionFailed) errorconnect();
    if (o.information)
        messages().info(o.text, o.title);
    else
        messages().warning(o.text, o.title);
}

// The recipients are checked before any transport is created; an empty list ends here with the
// check's message and the focus back in the recipient box.
void SendSms::odeslat() {
    const RecipientCheck check = kontrolaprijemce(TxtPrijemce->text());
    if (check.list.isEmpty()) {
        if (check.formatError)
            messages().warning(check.message, kSmsTitleWarning);
        else
            messages().info(check.message, kSmsTitleWarning);
        TxtPrijemce->setFocus();
        return;
    }
    // The progress callback overwrites the title, so it is kept here and put back before the
    // outcome is shown.
    const QString before = windowTitle();
    // Declared before the client, which is given a reference to it: locals are destroyed in
    // reverse order, so the client goes first.
    std::unique_ptr<SmsTransport> transport = transportFactory()(settings());
    SmsClient client(*transport, settings());
    client.progress = [this](const QString& step) { setWindowTitle(step); };
    const SmsOutcome o =
        client.send(TxtLogin->text(), TxtHeslo->text(), EdtText->toPlainText(), check.list);
    setWindowTitle(before);
    showOutcome(o);
    // Only success closes the window. After any other outcome the text and recipients stay for
    // another try, and the focus may move to the payment button on the second page.
    if (o.kind == SmsOutcome::Kind::Success) {
        close();
    } else if (o.focusPlatba) {
        Pgfrm1->setCurrentIndex(1);
        CmdPlatba->setFocus();
    }
}

// Takes the same path as odeslat() but needs no recipient, and the window stays open whatever the
// outcome. Its button is enabled only when login and password are both filled in.
void SendSms::info() {
    const QString before = windowTitle();
    std::unique_ptr<SmsTransport> transport = transportFactory()(settings());
    SmsClient client(*transport, settings());
    client.progress = [this](const QString& step) { setWindowTitle(step); };
    const SmsOutcome o = client.info(TxtLogin->text(), TxtHeslo->text());
    setWindowTitle(before);
    showOutcome(o);
}

// Clears the message only; recipient and account stay. clear() fires textChanged, which also
// refreshes the title.
void SendSms::smazat() {
    EdtText->clear();
    EdtText->setFocus();
}

// Has to run before the factory is asked for the window. The book's windows are registered along
// with it, because the "..." button beside the recipient opens the book by name.
void registerSmsWindows() {
    WindowFactory& f = WindowFactory::instance();
    f.registerWindow(kSendSmsWindow, [](QWidget* p) { return new SendSms(p); });
    registerSmsBookWindows();
}

}  // namespace zelvar::knih
