/*
 * Holds the logic of the mail window without its widgets: it fills the form from stored settings
 * and the caller's arguments, then turns it into a message and an account for the SMTP transport.
 * open comes first, since it sets the silent flag, the attachment paths and the settings file that
 * the other methods use. send then checks the form, builds both parts with message and account,
 * and reports whether the window may stay open for a correction. Attachments live in two parallel
 * lists, `paths` and the names in form.priloha split at ';', which must keep the same order.
 */
#include "knih/mail/mailform.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include "knih/core/services.h"
#include "knih/secrets/secretstore.h"
#include "knih/settings/variables.h"
#include "knih/settings/windowsettings.h"

namespace zelvar::knih::mail {

namespace {

// The order must match portItems, because form.portItem is an index into both.
const int kPorts[] = {25, 587, 465, 2525};

// A variable that is missing, an array or of another type leaves `current` standing, so a damaged
// or older file cannot blank a field. boolVar follows the same rule.
QString textVar(const VariableSet& v, const QString& name, const QString& current) {
    if (const Variable* x = v.find(name))
        if (!isArray(*x) && typeOf(std::get<Value>(*x)) == ValueType::Text)
            return textOf(std::get<Value>(*x));
    return current;
}

bool boolVar(const VariableSet& v, const QString& name, bool current) {
    if (const Variable* x = v.find(name))
        if (!isArray(*x) && typeOf(std::get<Value>(*x)) == ValueType::Logical)
            return logicalOf(std::get<Value>(*x));
    return current;
}

std::optional<int> numberVar(const VariableSet& v, const QString& name) {
    if (const Variable* x = v.find(name))
        if (!isArray(*x) && typeOf(std::get<Value>(*x)) == ValueType::Number)
            return int(numberOf(std::get<Value>(*x)).toInt64());
    return std::nullopt;
}

QString mode(const QString& text) { return text.toUpper(); }

}  // namespace

QString missingAttachmentText(const QString& path) {
    return QStringLiteral("Příloha „") + path +
           QStringLiteral(
               "“ nebyla nalezena, zpráva nebyla "
               "odeslána.");
}

const QStringList& portItems() {
    static const QStringList items{
        QStringLiteral("Nezabezpečený SMTP - 25"), QStringLiteral("StartTLS - 587"),
        QStringLiteral("SSL/TSL - 465"), QStringLiteral("Alternativní SSL/TSL - 2525")};
    return items;
}

// An index outside the list, such as -1 for no selection, gives port 25.
int portOfItem(int index) { return index >= 0 && index < 4 ? kPorts[index] : kPorts[0]; }

// Real port numbers are tried first: 587 gives item 1. A stored 3 matches no port and is taken as
// a position counted from 1, so it gives item 2, port 465.
int itemOfPort(int stored) {
    for (int i = 0; i < 4; ++i)
        if (kPorts[i] == stored) return i;
    if (stored >= 1 && stored <= 4) return stored - 1;  // an older file kept the position
    return 0;
}

QString recipientEntry(const QString& name, const QString& address) {
    const QString n = name.trimmed();
    const QString a = address.trimmed();
    if (n.isEmpty()) return a;
    return QLatin1Char('"') + n + QStringLiteral("\" <") + a + QLatin1Char('>');
}

// A blank address leaves the field unchanged even when a name is given. The separator is added
// only behind existing text, so the field never starts with "; ".
QString MailLogic::addRecipient(const QString& field, const QString& name, const QString& address) {
    if (address.trimmed().isEmpty()) return field;
    QString out = field;
    if (!out.trimmed().isEmpty()) out += QStringLiteral("; ");
    return out + recipientEntry(name, address);
}

// Each field passes its present value as the fallback, so what the file lacks keeps the value the
// form had before. The older file is tried when settingsFile cannot be read, and it is removed
// once read; from then on its values are held in `form` until save writes them.
void MailLogic::read() {
    VariableSet v;
    if (v.read(settingsFile) != ReadResult::Read) {
        const QString older = WindowSettings(QStringLiteral("mail"), nullptr, nullptr)
                                  .memstanice(QStringLiteral("fapp1"));
        if (v.read(older) == ReadResult::Read) QFile::remove(older);
    }
    MailForm& f = form;
    f.komu = textVar(v, QStringLiteral("pm_Komu"), f.komu);
    f.kopie = textVar(v, QStringLiteral("pm_Kopie"), f.kopie);
    f.skryta = textVar(v, QStringLiteral("pm_Skryta"), f.skryta);
    f.priloha = textVar(v, QStringLiteral("pm_Priloha"), f.priloha);
    f.predmet = textVar(v, QStringLiteral("pm_Predmet"), f.predmet);
    f.popis = textVar(v, QStringLiteral("pm_Popis"), f.popis);
    f.popisVlastni = boolVar(v, QStringLiteral("pm_PopisVlastni"), f.popisVlastni);
    f.prilohaCesta = textVar(v, QStringLiteral("pm_PrilohaCesta"), f.prilohaCesta);
    f.jmeno = textVar(v, QStringLiteral("pm_Jmeno"), f.jmeno);
    f.mail = textVar(v, QStringLiteral("pm_Mail"), f.mail);
    f.serverSmtp = textVar(v, QStringLiteral("pm_ServerSMTP"), f.serverSmtp);
    // A file without a port counts as port 25, the first item.
    f.portItem = itemOfPort(numberVar(v, QStringLiteral("pm_OdchoziPort")).value_or(25));
    f.ssl = boolVar(v, QStringLiteral("pm_SSL"), f.ssl);
    f.overeni = boolVar(v, QStringLiteral("pm_Overeni"), f.overeni);
    f.overeniJmeno = textVar(v, QStringLiteral("pm_OvereniJmeno"), f.overeniJmeno);
    // Text that is not in sealed form is dropped, never used as a password.
    const QString sealed = textVar(v, QStringLiteral("pm_OvereniHeslo"), QString());
    // A password that does not open (another user's key, an older cipher) is asked again.
    f.overeniHeslo = SecretStore::isSealed(sealed)
                         ? SecretStore::instance().open(sealed).value_or(QString())
                         : QString();
    f.zasilatKopii = boolVar(v, QStringLiteral("pm_ZasilatKopii"), f.zasilatKopii);
    f.zasilatKopiiMail = textVar(v, QStringLiteral("pm_ZasilatKopiiMail"), f.zasilatKopiiMail);
}

void MailLogic::save() {
    const MailForm& f = form;
    VariableSet v;
    v.set(QStringLiteral("pm_Komu"), Value(f.komu));
    v.set(QStringLiteral("pm_Kopie"), Value(f.kopie));
    v.set(QStringLiteral("pm_Skryta"), Value(f.skryta));
    v.set(QStringLiteral("pm_Priloha"), Value(f.priloha));
    v.set(QStringLiteral("pm_Predmet"), Value(f.predmet));
    v.set(QStringLiteral("pm_Popis"), Value(f.popis));
    v.set(QStringLiteral("pm_PopisVlastni"), Value(f.popisVlastni));
    v.set(QStringLiteral("pm_PrilohaCesta"), Value(f.prilohaCesta));
    v.set(QStringLiteral("pm_Jmeno"), Value(f.jmeno));
    v.set(QStringLiteral("pm_Mail"), Value(f.mail));
    v.set(QStringLiteral("pm_ServerSMTP"), Value(f.serverSmtp));
    // The port number is stored, not the item's index, and itemOfPort finds the same item again:
    // item 2 is written as 465 and read back as 2.
    v.set(QStringLiteral("pm_OdchoziPort"), Value(Decimal(portOfItem(f.portItem))));
    v.set(QStringLiteral("pm_SSL"), Value(f.ssl));
    v.set(QStringLiteral("pm_Overeni"), Value(f.overeni));
    v.set(QStringLiteral("pm_OvereniJmeno"), Value(f.overeniJmeno));
    v.set(QStringLiteral("pm_OvereniHeslo"), Value(SecretStore::instance().seal(f.overeniHeslo)));
    v.set(QStringLiteral("pm_ZasilatKopii"), Value(f.zasilatKopii));
    v.set(QStringLiteral("pm_ZasilatKopiiMail"), Value(f.zasilatKopiiMail));
    // A failed write ends as a warning and the exception goes no further; `form` keeps its values.
    try {
        v.write(settingsFile);
    } catch (const SettingsWriteError& e) {
        messages().warning(QString::fromUtf8(e.what()));
    }
}

// The steps build on each other: stored settings fill a new form, the caller's recipients,
// attachments and texts then replace what belongs to the last message, and the server is tested at
// the end, when the form is complete enough to be shown.
MailOpening MailLogic::open(const MailArgs& args) {
    silent_ = !args.p_zobraz;
    paths = args.p_priloha;
    attachmentClick = false;
    if (settingsFile.isEmpty())
        settingsFile = WindowSettings(QStringLiteral("mail"), nullptr, nullptr).memstanice();
    // A new form keeps values of an earlier opening from acting as the fallbacks in read.
    form = MailForm{};
    read();

    // Recipients: one entry per address of a list, or the single value.
    QStringList entries;
    if (args.list) {
        // Names and addresses are paired by position. A blank address is skipped without shifting
        // the names behind it, and an address beyond the end of the names gets an empty one.
        for (qsizetype i = 0; i < args.p_komu.size(); ++i) {
            const QString a = args.p_komu.at(i).trimmed();
            if (a.isEmpty()) continue;
            entries << recipientEntry(args.p_jmeno.value(i), a);
        }
    } else {
        const QString a = args.p_komu.value(0).trimmed();
        if (!a.isEmpty()) {
            const QString name = args.p_jmeno.value(0).trimmed();
            if (name.isEmpty()) {
                entries << a;
            } else {
                QString value = a;
                // A single value may hold several addresses under one name: name N with "a;b"
                // becomes "N" <a>;<b>.
                value.replace(QLatin1Char(';'), QStringLiteral(">;<"));
                entries << QLatin1Char('"') + name + QStringLiteral("\" <") + value +
                               QLatin1Char('>');
            }
        }
    }
    // A silent send never falls back to the recipient of the last use.
    if (!entries.isEmpty() || silent_) form.komu.clear();
    // These fields belong to one message, so stored values are dropped even when the caller passes
    // nothing. Only the recipient of the last use may remain, in a shown window opened without
    // recipients.
    form.kopie.clear();
    form.skryta.clear();
    form.priloha.clear();
    form.predmet.clear();
    if (!entries.isEmpty()) {
        // The mode is searched for words, so they can be combined. KOMU with KOPIE and three
        // entries puts the first in `komu` and the other two in `kopie`; if SKRYTA is there as
        // well, KOPIE wins. KOPIE or SKRYTA without KOMU takes all entries, and a mode with none
        // of the words means KOMU.
        const QString m = mode(args.p_mode);
        const bool komu = m.contains(QLatin1String("KOMU"));
        const bool kopie = m.contains(QLatin1String("KOPIE"));
        const bool skryta = m.contains(QLatin1String("SKRYTA"));
        if (komu && (kopie || skryta)) {
            form.komu = entries.first();
            const QString rest = entries.mid(1).join(QStringLiteral("; "));
            (kopie ? form.kopie : form.skryta) = rest;
        } else if (kopie) {
            form.kopie = entries.join(QStringLiteral("; "));
        } else if (skryta) {
            form.skryta = entries.join(QStringLiteral("; "));
        } else {
            form.komu = entries.join(QStringLiteral("; "));
        }
    }
    // Attachment names with the extension of the path on the same line.
    QStringList shown;
    // The name "Faktura" for a path ending in "x1.pdf" is shown as "Faktura.pdf". One name is
    // added per path, even without a given name, which keeps the pairing that message relies on.
    for (qsizetype i = 0; i < paths.size(); ++i) {
        const QString name = args.p_prilohajmeno.value(i).trimmed();
        const QFileInfo info(paths.at(i));
        if (name.isEmpty())
            shown << info.fileName();
        else
            shown << (info.suffix().isEmpty() ? name : name + QLatin1Char('.') + info.suffix());
    }
    form.priloha = shown.join(QLatin1Char(';'));
    if (!args.p_predmet.isEmpty()) form.predmet = args.p_predmet;
    // With popisVlastni set, the body read from the settings stays and the caller's text is
    // ignored.
    if (!form.popisVlastni) form.popis = args.p_popis;

    if (form.serverSmtp.trimmed().isEmpty()) {
        messages().info(kTextSetServer);
        // The window is going to be shown, so later problems in send must let the user correct
        // them, even if the call began as silent.
        silent_ = false;
        return MailOpening::ShowSettings;
    }
    return args.p_zobraz ? MailOpening::Show : MailOpening::SendNow;
}

// Tests the attachments only after attachmentClick was set. Each file that still exists is opened
// for writing as a probe; append mode keeps its contents, and the handle closes at the end of each
// pass. The first file that cannot be opened stops the closing.
bool MailLogic::closingTest() {
    if (!attachmentClick) return true;
    for (const QString& p : paths) {
        if (!QFile::exists(p)) continue;
        QFile f(p);
        if (!f.open(QIODevice::ReadWrite | QIODevice::Append)) {
            messages().info(kTextCloseAttachments);
            return false;
        }
    }
    return true;
}

void MailLogic::addAttachment(const QString& path) {
    if (path.isEmpty()) return;
    // The shown name in lower case; the path as it is, since this file system tells case apart.
    paths << path;
    const QString name = QFileInfo(path).fileName().toLower();
    // The new name goes to the end, as the path did, so both have the same position.
    form.priloha = form.priloha.isEmpty() ? name : form.priloha + QLatin1Char(';') + name;
    form.prilohaCesta = path;
}

MailMessage MailLogic::message() const {
    MailMessage m;
    // Without a sender address `from` stays at its default, even if a name is filled in.
    if (!form.mail.trimmed().isEmpty()) m.from = {form.jmeno.trimmed(), form.mail.trimmed()};
    m.to = parseAddressList(form.komu.trimmed());
    m.cc = parseAddressList(form.kopie);
    m.bcc = parseAddressList(form.skryta);
    if (form.zasilatKopii && !form.zasilatKopiiMail.trimmed().isEmpty())
        m.bcc += parseAddressList(form.zasilatKopiiMail);
    m.subject = form.predmet.trimmed();
    m.body = lftocrlf(form.popis);
    // The n-th name belongs to the n-th path. If the user deleted names from the field, the paths
    // left over are still attached, with an empty name.
    const QStringList names = form.priloha.split(QLatin1Char(';'));
    for (qsizetype i = 0; i < paths.size(); ++i)
        m.attachments.append({paths.at(i), names.value(i).trimmed()});
    return m;
}

SmtpAccount MailLogic::account() const {
    SmtpAccount a;
    a.server = form.serverSmtp.trimmed();
    a.port = portOfItem(form.portItem);
    // Security follows the port chosen in the form, so this must come before the override, which
    // changes only the port to connect to.
    a.security = securityFor(form.ssl, a.port);
    if (portOverride > 0) a.port = portOverride;
    a.auth = form.overeni;
    a.user = form.overeniJmeno.trimmed();
    a.password = form.overeniHeslo.trimmed();
    a.connectTimeoutMs = connectTimeoutMs;
    a.caFile = caFile;
    return a;
}

// The checks run from the window's state to the files, and nothing reaches the transport until all
// have passed. Sent is returned only when the transport reports success.
SendOutcome MailLogic::send() {
    if (!closingTest()) return SendOutcome::StayOpen;
    if (form.serverSmtp.trimmed().isEmpty()) {
        messages().info(kTextNoServer);
        return SendOutcome::StayOpen;
    }
    // A mistake the user could correct keeps a shown window open; a silent send has nobody to
    // correct it and fails.
    const SendOutcome correctable = silent_ ? SendOutcome::Failed : SendOutcome::StayOpen;
    const MailMessage m = message();
    // The blind copy of every message is no recipient of its own.
    if (m.to.isEmpty() && m.cc.isEmpty() && parseAddressList(form.skryta).isEmpty()) {
        messages().info(kTextNoRecipient);
        return correctable;
    }
    const SmtpAccount a = account();
    // A login over a plain connection is refused here, before the password is handed to the
    // transport.
    if (a.auth && a.security == SmtpSecurity::Plain) {
        messages().info(kTextAuthNeedsSsl);
        return correctable;
    }
    // All attachments are checked before the transport is called. One missing file, or a folder in
    // its place, gives Failed even when the window is shown.
    for (const MailAttachment& att : m.attachments) {
        if (!QFileInfo(att.path).isFile()) {
            messages().info(missingAttachmentText(att.path));
            return SendOutcome::Failed;
        }
    }
    messages().notice(kTextSending, NoticeWait::NoWait);
    const SendResult r = smtpTransport().send(a, m);
    // The notice is cleared before the result is looked at, so it goes away after a failure as
    // well.
    messages().clearNotice();
    if (!r.sent) {
        messages().info(kTextSendFailed);
        return SendOutcome::Failed;
    }
    return SendOutcome::Sent;
}

}  // namespace zelvar::knih::mail
