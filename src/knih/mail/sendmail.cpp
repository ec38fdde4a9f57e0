/*
 * Routes one outgoing message either to the internal SMTP window or to a mail client of the
 * operating system. `sendmail` reads the dispatcher settings on each call; on the internal route
 * it converts the arguments to `MailArgs` and gives them to the installed runner, or to
 * `runMailHeadless` when none is installed. The other route sorts the recipients with
 * `placeRecipients` and ends in a client that only reports that it is unavailable. The runner and
 * the settings are process-wide statics, so a change takes effect from the next message.
 */
#include "knih/mail/sendmail.h"

#include <QDir>

#include "knih/core/appstate.h"
#include "knih/core/services.h"

namespace zelvar::knih::mail {

namespace {

MailWindowRunner& runnerSlot() {
    static MailWindowRunner runner;
    return runner;
}

// Stands in for both outside clients: `send` ignores the recipients, shows why nothing went out
// and returns false, which `sendmail` passes on to its caller.
class UnavailableClient : public OutsideMailClient {
public:
    explicit UnavailableClient(QString name) : name_(std::move(name)) {}
    QString name() const override { return name_; }
    bool available() const override { return false; }
    bool send(const QList<PlacedRecipient>&, const SendmailArgs&) override {
        messages().info(QStringLiteral("Odesílání pošty přes ") + name_ +
                        QStringLiteral(" není v tomto systému k dispozici. Zapněte v nastavení "
                                       "programu „Použít ZELVAR mail klienta“."));
        return false;
    }

private:
    QString name_;
};

}  // namespace

// A single address and a list follow different rules. With an empty mode a single address becomes
// To, but every address of a list becomes Bcc. With "KOMUKOPIE" and three addresses the first is
// To and the other two Cc.
QList<PlacedRecipient> placeRecipients(const SendmailArgs& args) {
    const QString m = args.p_mode.toUpper();
    const bool komu = m.contains(QLatin1String("KOMU"));
    const bool kopie = m.contains(QLatin1String("KOPIE"));
    const bool skryta = m.contains(QLatin1String("SKRYTA"));
    QList<PlacedRecipient> out;
    if (!args.list) {
        const QString a = args.p_adress.value(0).trimmed();
        if (a.isEmpty()) return out;
        RecipientType t = RecipientType::To;
        if (m.isEmpty() || komu)
            t = RecipientType::To;
        else if (kopie)
            t = RecipientType::Cc;
        else if (skryta)
            t = RecipientType::Bcc;
        out.append({args.p_name.value(0), a, t});
        return out;
    }
    // The index counts blank entries too, so each name stays paired with its address; a missing
    // name comes out empty.
    for (qsizetype i = 0; i < args.p_adress.size(); ++i) {
        const QString a = args.p_adress.at(i).trimmed();
        if (a.isEmpty()) continue;
        RecipientType t = RecipientType::To;
        if (i == 0 && komu)
            t = RecipientType::To;
        else if (kopie)
            t = RecipientType::Cc;
        else if (m.isEmpty() || skryta)
            t = RecipientType::Bcc;
        out.append({args.p_name.value(i), a, t});
    }
    return out;
}

QStringList absoluteAttachments(const QString& attachpath) {
    QStringList out;
    if (attachpath.isEmpty()) return out;
    for (QString p : attachpath.split(QLatin1Char(';'))) {
        p = p.trimmed();
        // A blank piece keeps its place, so paths still match the display names by position:
        // "a.pdf;;b.pdf" gives three entries, the second empty.
        if (p.isEmpty()) {
            out << QString();
            continue;
        }
        p.replace(QLatin1Char('\\'), QLatin1Char('/'));
        if (QDir::isRelativePath(p)) p = QDir(appState().programDir).absoluteFilePath(p);
        out << QDir::cleanPath(p);
    }
    return out;
}

std::unique_ptr<OutsideMailClient> outlookClient() {
    return std::make_unique<UnavailableClient>(QStringLiteral("Microsoft Outlook"));
}

std::unique_ptr<OutsideMailClient> mapiClient() {
    return std::make_unique<UnavailableClient>(QStringLiteral("Simple MAPI"));
}

DispatcherSettings& dispatcherSettings() {
    static DispatcherSettings s;
    return s;
}

void setMailWindowRunner(MailWindowRunner runner) { runnerSlot() = std::move(runner); }

bool runMailHeadless(const MailArgs& args) {
    MailLogic logic;
    const MailOpening opening = logic.open(args);
    bool sent = false;
    // `ShowSettings` needs no branch, because `open` has already shown the no-server message.
    if (opening == MailOpening::SendNow) {
        sent = logic.send() == SendOutcome::Sent;
    } else if (opening == MailOpening::Show) {
        // Nothing can be shown here: the message waits for the user in vain, so it fails.
        messages().info(kTextSendFailed);
    }
    logic.save();
    return sent;
}

bool sendmail(const SendmailArgs& args) {
    // The current directory belongs to the whole process, so it is put back after sending for the
    // caller's sake.
    const QString previous = QDir::currentPath();
    bool sent = false;
    const DispatcherSettings& s = dispatcherSettings();
    if (s.zelvarMailClient) {
        MailArgs m;
        m.p_zobraz = args.p_edit;
        m.list = args.list;
        m.p_jmeno = args.p_name;
        m.p_komu = args.p_adress;
        m.p_predmet = args.p_subject;
        m.p_popis = args.p_text;
        m.p_priloha = absoluteAttachments(args.p_attachpath);
        // Splitting an empty string would give one empty name, hence the separate case for no
        // names.
        m.p_prilohajmeno =
            args.p_attachname.isEmpty() ? QStringList() : args.p_attachname.split(QLatin1Char(';'));
        m.p_mode = args.p_mode.toUpper();
        sent = runnerSlot() ? runnerSlot()(m) : runMailHeadless(m);
    } else {
        const QString client = s.defaultClient.toUpper();
        std::unique_ptr<OutsideMailClient> c;
        if (client == QLatin1String("MICROSOFT OUTLOOK"))
            c = outlookClient();
        else if (client == QLatin1String("OUTLOOK EXPRESS") ||
                 client == QLatin1String("MOZILLA THUNDERBIRD"))
            c = mapiClient();
        // An empty or unknown default client leaves the pointer null and ends in the message
        // below.
        if (c) {
            sent = c->send(placeRecipients(args), args);
        } else {
            messages().info(kTextNoDefaultClient);
            messages().clearNotice();
        }
    }
    QDir::setCurrent(previous);
    return sent;
}

}  // namespace zelvar::knih::mail
