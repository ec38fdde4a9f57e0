/*
 * Answers one stored request of the automation API. `do_` reads the configuration, opens the
 * system database, loads the request row, lets `serve` work out the answer and writes it back to
 * the same row. `serve` checks the request, opens the company's database, has the parameters
 * parsed and the user verified, runs the method and records the outcome in the company's audit
 * log. The steps share `p_oapimethods`, whose `Response` starts as a failure and is replaced by
 * the step that decides, and they rely on `company_` and `userGuid_` being set by the earlier
 * ones.
 */
#include "knih/api/qvrapi.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <algorithm>
#include <cstdio>

#include "knih/access/accesstables.h"
#include "knih/access/passwordhash.h"
#include "knih/api/apianswer.h"
#include "knih/api/apitables.h"
#include "knih/core/appstate.h"
#include "knih/core/guid.h"
#include "knih/data/collation.h"
#include "knih/data/dataset.h"
#include "knih/data/sqlitestore.h"

namespace zelvar::knih::api {

namespace {

// Paths relative to the program directory, completed by `programPath`.
const QString kConfigFile = QStringLiteral("Data/ApiConfig.xml");
const QString kErrorFile = QStringLiteral("Data/ApiError.XML");
const QString kLogFile = QStringLiteral("Data/Api.log");

QString programPath(const QString& relative) {
    return QDir(appState().programDir).filePath(relative);
}

// The rows of a statement with bound values, as the driver gives them.
struct Rows {
    std::vector<QList<QVariant>> rows;
    DbError error;
};

// Values are bound by position, in the order of the question marks. All rows are copied out before
// the statement is finished, so callers can run further queries while they walk the result. A
// failed prepare or execution gives no rows and sets `error`, so test `error` before reading an
// empty result as "not found".
Rows query(Store& store, const QString& sql, const QList<Value>& values) {
    Rows r;
    DbError e;
    std::unique_ptr<Statement> st = store.prepare(sql, &e);
    if (!st) {
        r.error = e;
        return r;
    }
    for (int i = 0; i < values.size(); ++i)
        st->bind(i, store.dialect().toDb(values.at(i), nullptr));
    if (!st->exec()) {
        r.error = st->error();
        return r;
    }
    const int n = st->columnCount();
    while (st->next()) {
        QList<QVariant> row;
        for (int c = 0; c < n; ++c) row << st->value(c);
        r.rows.push_back(row);
    }
    st->finish();
    return r;
}

// A null becomes an empty string and trailing blanks are cut, so padded columns compare equal to
// unpadded ones.
QString text(const QVariant& v) {
    QString s = v.isNull() ? QString() : v.toString();
    qsizetype n = s.size();
    while (n > 0 && s.at(n - 1).isSpace()) --n;
    return s.left(n);
}

// The conversion goes by column type, so a definition of the postal code is supplied here; it fits
// both `adresy` and `adrkontakt`, which declare `psc` as five digits without decimals.
Decimal number(const Store& store, const QVariant& v) {
    static const ColumnDef psc{QStringLiteral("psc"), ColumnType::Numeric, 5, 0};
    return numberOf(store.dialect().fromDb(v, psc));
}

// Ends at whichever of the two line characters comes first: "a\r\nb" gives "a". A text that starts
// with a line break gives an empty string.
QString firstLine(const QString& s) {
    const qsizetype nl = s.indexOf(QRegularExpression(QStringLiteral("[\r\n]")));
    return nl < 0 ? s : s.left(nl);
}

// The access tables as this library knows them (the audit log's columns).
const Schema& ownSchema() {
    // Built on the first call and kept for the life of the process, so the table pointers `audit`
    // takes from it stay valid.
    static const Schema schema = [] {
        Schema s;
        declareAccessTables(s);
        return s;
    }();
    return schema;
}

bool defaultCompanyExists(Store& system, int agenda) {
    // A register that can't be read counts as one without the company: the request is refused and
    // the cause goes only to the log.
    const Result<QVariant> n = system.scalar(
        QStringLiteral("SELECT COUNT(*) FROM firmy WHERE cislo = ?"), {QVariant(agenda)});
    if (!n) {
        apiLog(QStringLiteral("Rejstřík firem nelze přečíst: ") + n.error().message);
        return false;
    }
    return n.value().toLongLong() > 0;
}

// Skeleton of a successful `getclients` answer with one empty client. The paths that method sets
// must match these elements, and their order in the answer comes from here; an element nobody
// fills goes out empty.
const char* kClientTemplate = R"(<?xml version="1.0" encoding="UTF-8"?>
<Result status="success">
	<clients>
		<client>
			<guid/>
			<name/>
			<email/>
			<phone/>
			<billingAddress>
				<company/>
				<subId/>
				<vatId/>
				<address>
					<streetLine1/>
					<streetLine2/>
					<city/>
					<zip/>
					<country/>
				</address>
			</billingAddress>
			<shippingAddresses>
				<shippingAddress>
					<name/>
					<address>
						<streetLine1/>
						<streetLine2/>
						<city/>
						<zip/>
						<country/>
					</address>
				</shippingAddress>
			</shippingAddresses>
			<contacts>
				<contact>
					<name/>
					<email/>
					<phone/>
					<streetLine1/>
					<streetLine2/>
					<city/>
					<zip/>
				</contact>
			</contacts>
		</client>
	</clients>
</Result>
)";

}  // namespace

// Writes to standard error unconditionally and to the log file only when the program directory is
// known and the folder exists; the folder is not created. Failing to open the file is ignored, so
// logging can't stop a request.
void apiLog(const QString& line) {
    const QString stamped = clock().now().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss ")) + line;
    std::fprintf(stderr, "ZELVARAPI: %s\n", qUtf8Printable(line));
    if (appState().programDir.isEmpty()) return;
    QFile log(programPath(kLogFile));
    if (QFileInfo(log.fileName()).dir().exists() && log.open(QIODevice::Append | QIODevice::Text))
        log.write((stamped + QLatin1Char('\n')).toUtf8());
}

// Nobody is there to answer, so the question is logged and the declining choice is returned: No,
// Abort or, for the remaining button sets, Cancel. A plain notice gets Ok.
Answer HeadlessMessages::messageBox(const MessageRequest& request) {
    apiLog(request.title.trimmed() + QStringLiteral(": ") + request.text);
    switch (request.buttons) {
        case Buttons::Ok:
            return Answer::Ok;
        case Buttons::YesNo:
            return Answer::No;
        case Buttons::AbortRetryIgnore:
            return Answer::Abort;
        default:
            return Answer::Cancel;
    }
}

// `companyExists` starts as the lookup in the company register and can be replaced; `serve`
// refuses the request if it is empty.
Qvrapi::Qvrapi() : companyExists(defaultCompanyExists) { AppXML.p_silent = true; }

// Returns an `apiexit` code. `kAnswered` means that an answer was stored, which may itself be a
// refusal; the other codes mean the row has no new answer.
int Qvrapi::do_(const QString& identifier) {
    // Upper case here pairs with `UPPER(guid)` in both statements, so the case of the identifier
    // doesn't matter.
    p_apiguid = identifier.trimmed().toUpper();
    if (!AppXML.load(programPath(kConfigFile))) {
        apiLog(kConfigFile + QStringLiteral(": ") + AppXML.loadError());
        return apiexit::kNoConfig;
    }
    // Only the first `api` element counts. Without one the default agenda is "1" and the interface
    // stays off.
    const std::vector<Qvrappxml2016::Match> api = AppXML.find(QStringLiteral("api"), {});
    const pugi::xml_node apiNode = api.empty() ? pugi::xml_node() : api.front().node;
    p_defaultagenda =
        apiNode ? textOf(AppXML.getvalue(QStringLiteral("defaultagenda"), apiNode)).trimmed()
                : QString();
    if (p_defaultagenda.isEmpty()) p_defaultagenda = QStringLiteral("1");
    const QString enabled =
        apiNode ? textOf(AppXML.getvalue(QStringLiteral("enabled"), apiNode)).trimmed().toLower()
                : QString();
    // Only "true" (in any case) or "1" switches the interface on; an empty or other value leaves
    // it off.
    enabled_ = enabled == QLatin1String("true") || enabled == QLatin1String("1");

    // The system database holds the request table.
    if (appState().g_sqlverze) {
        system_ = serverStore(DatabaseKind::System);
        if (!system_) {
            // Without the system database there is no row to answer in, so the failed answer goes
            // to a file instead. The next successful connection removes it, so the file's presence
            // reflects the latest attempt.
            QFile error(programPath(kErrorFile));
            if (error.open(QIODevice::WriteOnly | QIODevice::Truncate))
                error.write(failedAnswer(kErrorApi).toUtf8());
            apiLog(QStringLiteral("Připojení k systémové databázi SQL serveru se nezdařilo."));
            return apiexit::kNoConnection;
        }
        QFile::remove(programPath(kErrorFile));
    } else {
        Result<std::shared_ptr<SqliteStore>> s = SqliteStore::open(systemFile());
        if (!s) {
            apiLog(QStringLiteral("Systémovou databázi nelze otevřít: ") + s.error().message);
            return apiexit::kNoConnection;
        }
        system_ = s.value();
    }

    const Rows row = query(*system_,
                           QStringLiteral("SELECT guid, method, agenda, request, response FROM ") +
                               kApiMethodsTable + QStringLiteral(" WHERE UPPER(guid) = ?"),
                           {Value(p_apiguid)});
    if (row.error) {
        apiLog(QStringLiteral("Tabulku požadavků nelze přečíst: ") + row.error.message);
        return apiexit::kWriteFailed;
    }
    if (row.rows.empty()) {
        apiLog(QStringLiteral("Požadavek ") + p_apiguid + QStringLiteral(" nebyl nalezen."));
        return apiexit::kNoRequest;
    }
    const QList<QVariant>& r = row.rows.front();
    // Taken by position from the SELECT above. The identifier, method and agenda are cut on the
    // right; the request and response are documents and stay as stored.
    p_oapimethods = {text(r.at(0)), text(r.at(1)), text(r.at(2)), r.at(3).toString(),
                     r.at(4).toString()};
    if (p_oapimethods.Agenda.trimmed().isEmpty()) p_oapimethods.Agenda = p_defaultagenda;
    // Set before `serve` runs, so a path that returns without an answer of its own, such as a
    // client template that fails to load, still reports a failure.
    p_oapimethods.Response = failedAnswer(kErrorApi);
    p_oapimethods.Method = p_oapimethods.Method.trimmed();

    try {
        serve();
    } catch (const std::exception& e) {
        // A fault inside a method ends it: the answer says failed, nothing goes on.
        apiLog(p_apiguid + QStringLiteral(": ") + QString::fromUtf8(e.what()));
        p_oapimethods.Response = failedAnswer(kErrorApi);
    }

    Transaction t(*system_);
    // A transaction that could not begin is turned into a failed result, so the single test below
    // covers both that and a failed update.
    const Result<qint64> written =
        t ? system_->exec(QStringLiteral("UPDATE ") + kApiMethodsTable +
                              QStringLiteral(" SET response = ? WHERE UPPER(guid) = ?"),
                          {system_->dialect().toDb(Value(p_oapimethods.Response), nullptr),
                           system_->dialect().toDb(Value(p_apiguid), nullptr)})
          : Result<qint64>(t.error());
    if (!written) {
        apiLog(QStringLiteral("Odpověď nelze zapsat: ") + written.error().message);
        return apiexit::kWriteFailed;
    }
    if (DbError e = t.commit()) {
        apiLog(QStringLiteral("Odpověď nelze zapsat: ") + e.message);
        return apiexit::kWriteFailed;
    }
    return apiexit::kAnswered;
}

// Each check relies on those before it. Refusals up to the opening of the company only reach the
// program log, because the audit log is a table of that company; from there on every outcome
// returned by the steps is audited, bad parameters and refused users included.
void Qvrapi::serve() {
    auto refuse = [this](const QString& reason) {
        p_oapimethods.Response = failedAnswer(reason);
        apiLog(p_apiguid + QStringLiteral(": ") + reason);
    };
    if (!enabled_) return refuse(kErrorDisabled);
    // The limit is in UTF-8 bytes, not characters: a Czech letter with a diacritic counts as two.
    // A request of exactly the limit passes.
    if (p_oapimethods.Request.toUtf8().size() > kMaxRequestBytes) return refuse(kErrorTooLarge);

    const QString method = p_oapimethods.Method.toLower();
    if (method != QLatin1String("getclients") && method != QLatin1String("importisdoc"))
        return refuse(kErrorInvalidMethod);

    // Agenda: a company number of the register whose data can be opened.
    static const QRegularExpression digits(QStringLiteral("^[0-9]{1,6}$"));
    const QString agenda = p_oapimethods.Agenda.trimmed();
    // At most six digits keeps `toInt` from overflowing, and the second test drops zero: "007" is
    // company 7, "0" and "1a" are refused.
    if (!digits.match(agenda).hasMatch() || agenda.toInt() < 1) return refuse(kErrorAgenda);
    const int number = agenda.toInt();
    if (!companyExists || !companyExists(*system_, number)) return refuse(kErrorAgenda);
    if (appState().g_sqlverze) {
        // The number, not the text of the request, names the database, so "007" and "7" open the
        // same one.
        company_ = serverStore(DatabaseKind::Company, QString::number(number));
    } else if (QFileInfo::exists(companyFile(QString::number(number)))) {
        Result<std::shared_ptr<SqliteStore>> s =
            SqliteStore::open(companyFile(QString::number(number)));
        // A failed open leaves `company_` empty, and the test below refuses the request as it does
        // for a missing file.
        if (s) company_ = s.value();
    }
    if (!company_) return refuse(kErrorAgenda);

    if (!parameters()) {
        apiLog(p_apiguid + QStringLiteral(": požadavek nelze přečíst: ") + p_oapimethods.Response);
    } else if (authenticate(method)) {
        if (method == QLatin1String("getclients"))
            getclients();
        else
            importisdoc();
    }
    // Runs before `do_` stores the answer, so the audit row is committed first, in another
    // database; a later failure to store the answer doesn't take it back.
    audit(method);
}

// Parses the request into `request_` and collects its `Parameters` nodes. The nodes are handles
// into that document, so `request_` must stay loaded while they are used.
bool Qvrapi::parameters() {
    p_oparameters.clear();
    const QByteArray bytes = p_oapimethods.Request.toUtf8();
    const pugi::xml_parse_result r = request_.load_buffer(bytes.constData(), size_t(bytes.size()));
    if (!r || !request_.document_element()) {
        // This answer is plain text, not a `Result` document, and `audit` recognises an unreadable
        // request by that. The parser's offset counts from zero, so offset 0 is reported as "znak
        // 1".
        p_oapimethods.Response = r ? QStringLiteral("Požadavek je prázdný.")
                                   : QString::fromUtf8(r.description()) +
                                         QStringLiteral(" (znak %1)").arg(qint64(r.offset) + 1);
        return false;
    }
    Qvrappxml2016 view;
    for (const Qvrappxml2016::Match& m : view.find(QStringLiteral("Parameters"), request_))
        p_oparameters.push_back(m.node);
    return true;
}

// Verifies the user and key, then the user's right for the method. On success `userGuid_` is set
// and `p_oparameters` holds at least one node, which `getclients` relies on when it takes the
// first.
bool Qvrapi::authenticate(const QString& method) {
    auto refuse = [this](const QString& reason) {
        p_oapimethods.Response = failedAnswer(reason);
        apiLog(p_apiguid + QStringLiteral(": ") + reason);
        return false;
    };
    const pugi::xml_node params = p_oparameters.empty() ? pugi::xml_node() : p_oparameters.front();
    Qvrappxml2016 view;
    // Kept even if the key turns out wrong, so the audit row carries the name that was given. The
    // name is trimmed, the key is taken exactly as sent.
    user_ = params ? textOf(view.getvalue(QStringLiteral("apiUser"), params)).trimmed() : QString();
    const QString key =
        params ? textOf(view.getvalue(QStringLiteral("apiKey"), params)) : QString();
    if (user_.isEmpty() || key.isEmpty()) return refuse(kErrorCredentials);

    const Rows users =
        query(*company_, QStringLiteral("SELECT guid, apiklic FROM pristupy WHERE j = ?"),
              {Value(user_)});
    if (users.error) {
        apiLog(QStringLiteral("Uživatele nelze přečíst: ") + users.error.message);
        return refuse(kErrorCredentials);
    }
    // Names are not unique in `pristupy`, so each row of that name is tried until the key fits. A
    // row with an empty `apiklic` never fits, which is how a user without API access is refused.
    for (const QList<QVariant>& u : users.rows) {
        if (verifyPassword(key, text(u.at(1)))) {
            userGuid_ = text(u.at(0));
            break;
        }
    }
    if (userGuid_.isEmpty()) return refuse(kErrorCredentials);

    if (method == QLatin1String("getclients")) {
        const QString level = levelOf(QStringLiteral("p108"));
        // Exporting counts as printing, so `beztisku` is refused along with no access; the other
        // levels may read the address book.
        if (level == kLevelZadny || level == kLevelBeztisku) return refuse(kErrorRightAddressBook);
    } else {
        const QString level = levelOf(QStringLiteral("p110"));
        // Adding an invoice needs full access or the level that only forbids corrections;
        // `bezmodifikace`, `beztisku` and `jenzauctovani` are refused.
        if (level != kLevelPlny && level != kLevelBezopravy)
            return refuse(kErrorRightReceivedInvoices);
    }
    return true;
}

QString Qvrapi::levelOf(const QString& rightColumn) const {
    // rightColumn is one of this file's constants, never request data.
    const Rows r = query(
        *company_,
        QStringLiteral("SELECT ") + rightColumn + QStringLiteral(" FROM pristupy WHERE guid = ?"),
        {Value(userGuid_)});
    // A failed read or a vanished row gives no access, so an error can't grant a right.
    if (r.error || r.rows.empty()) return kLevelZadny;
    return levelOfCode(rightCode(r.rows.front().at(0).toString()));
}

// Runs only after `authenticate` succeeded. The answer is taken from `AppXML` at the very end, so
// a read error halfway returns a failure and never a partial client list.
void Qvrapi::getclients() {
    const pugi::xml_node params = p_oparameters.front();
    Qvrappxml2016 view;
    auto filter = [&](const char* path) {
        return textOf(view.getvalue(QString::fromLatin1(path), params)).trimmed();
    };
    const QString guid = filter("Filter/GUID");
    const QString subId = filter("Filter/subId");
    const QString vatId = filter("Filter/vatId");
    const QString phone = filter("Filter/phone");

    // Equalities go to the statement as bound values; the prefix of the key and the joined
    // phone numbers are compared here, the same in every storage mode.
    QStringList where;
    // Filled in step with `where`: each condition added needs its value added at the same place,
    // since binding goes by position.
    QList<Value> values;
    if (!guid.isEmpty()) {
        where << QStringLiteral("guid = ?");
        values << Value(guid);
    }
    if (!vatId.isEmpty()) {
        where << QStringLiteral("dic = ?");
        values << Value(vatId);
    }
    QString sql = QStringLiteral(
        "SELECT guid, ico, dic, adresa1, adresa2, adresa3, adresa4, psc, stat, mail, telefon, "
        "mobil FROM adresy");
    if (!where.isEmpty()) sql += QStringLiteral(" WHERE ") + where.join(QStringLiteral(" AND "));
    sql += QStringLiteral(" ORDER BY id");
    const Rows partners = query(*company_, sql, values);
    if (partners.error) {
        p_oapimethods.Response = failedAnswer(kErrorReadFailed + partners.error.message);
        return;
    }

    AppXML.p_silent = true;
    // Replaces the configuration held in `AppXML`; the settings needed from it were copied to
    // members in `do_`.
    if (!AppXML.load({}, QString::fromUtf8(kClientTemplate))) return;
    pugi::xml_node parent, next;
    // The empty client is taken out before the loop and its place remembered, so an answer without
    // matches has an empty `clients` element instead of a blank client.
    AppXML.getparentnextnodeandremove(QStringLiteral("clients/client"), parent, next);

    for (const QList<QVariant>& p : partners.rows) {
        const QString ico = text(p.at(1));
        // Only the first eight characters of `ico` are compared: the filter "12345678" finds both
        // "12345678" and "1234567801". A filter longer than eight finds nothing.
        if (!subId.isEmpty() && ico.left(8) != subId) continue;
        // Both numbers are joined and stripped of spaces before the comparison: "111 222" and
        // "333" match only the filter "111222333", not either number alone.
        if (!phone.isEmpty() &&
            QString(text(p.at(10)) + text(p.at(11))).remove(QLatin1Char(' ')) != phone)
            continue;

        const pugi::xml_node c = AppXML.insertcopy(QStringLiteral("clients/client"), parent, next);
        auto set = [&](const char* path, const Value& v) {
            AppXML.setvalue(QString::fromLatin1(path), v, c);
        };
        set("guid", Value(text(p.at(0))));
        set("name", Value(text(p.at(3))));
        set("email", Value(firstLine(text(p.at(9)))));
        set("phone", Value(firstLine(text(p.at(10)))));
        set("billingAddress/company", Value(text(p.at(3))));
        set("billingAddress/subId", Value(ico));
        set("billingAddress/vatId", Value(text(p.at(2))));
        set("billingAddress/address/streetLine1", Value(text(p.at(4))));
        set("billingAddress/address/streetLine2", Value(text(p.at(5))));
        set("billingAddress/address/city", Value(text(p.at(6))));
        set("billingAddress/address/zip", Value(number(*company_, p.at(7))));
        set("billingAddress/address/country", Value(text(p.at(8))));

        // Delivery addresses: rows billed to this partner; the first one.
        Rows delivery;
        // Skipped for a partner without `ico`, because an empty key would match the rows that have
        // no billing partner and lend this client a stranger's address.
        if (!ico.isEmpty())
            delivery = query(*company_,
                             QStringLiteral("SELECT adresa1, adresa2, adresa3, adresa4, psc, stat "
                                            "FROM adresy WHERE ico_faktur = ? ORDER BY id"),
                             {Value(ico)});
        if (delivery.error) {
            p_oapimethods.Response = failedAnswer(kErrorReadFailed + delivery.error.message);
            return;
        }
        if (delivery.rows.empty()) {
            // The sample element is removed when there is nothing to put in it, so the answer has
            // no blank address.
            AppXML.removenode(QStringLiteral("shippingAddresses"), c);
        } else {
            const QList<QVariant>& d = delivery.rows.front();
            const QString a = QStringLiteral("shippingAddresses/shippingAddress/");
            AppXML.setvalue(a + QStringLiteral("name"), Value(text(d.at(0))), c);
            AppXML.setvalue(a + QStringLiteral("address/streetLine1"), Value(text(d.at(1))), c);
            AppXML.setvalue(a + QStringLiteral("address/streetLine2"), Value(text(d.at(2))), c);
            AppXML.setvalue(a + QStringLiteral("address/city"), Value(text(d.at(3))), c);
            AppXML.setvalue(a + QStringLiteral("address/zip"), Value(number(*company_, d.at(4))),
                            c);
            AppXML.setvalue(a + QStringLiteral("address/country"), Value(text(d.at(5))), c);
        }

        // Contacts: the first by surname, then first name.
        Rows contacts;
        if (!ico.isEmpty())
            contacts =
                query(*company_,
                      QStringLiteral("SELECT jmeno, prijmeni, mail, telefon, ulice, psc, obec "
                                     "FROM adrkontakt WHERE ico = ? ORDER BY id"),
                      {Value(ico)});
        if (contacts.error) {
            p_oapimethods.Response = failedAnswer(kErrorReadFailed + contacts.error.message);
            return;
        }
        if (contacts.rows.empty()) {
            AppXML.removenode(QStringLiteral("contacts"), c);
        } else {
            // Sorted here and not in the statement, so that Czech order is the same in every
            // storage mode. The sort is stable and the rows arrive by `id`, so of two contacts
            // with equal names the older row wins.
            std::stable_sort(contacts.rows.begin(), contacts.rows.end(),
                             [](const QList<QVariant>& x, const QList<QVariant>& y) {
                                 const int bySurname = czechCompare(text(x.at(1)), text(y.at(1)));
                                 if (bySurname != 0) return bySurname < 0;
                                 return czechCompare(text(x.at(0)), text(y.at(0))) < 0;
                             });
            const QList<QVariant>& k = contacts.rows.front();
            const QString a = QStringLiteral("contacts/contact/");
            AppXML.setvalue(a + QStringLiteral("name"),
                            Value(text(k.at(0)).trimmed() + QLatin1Char(' ') + text(k.at(1))), c);
            AppXML.setvalue(a + QStringLiteral("email"), Value(text(k.at(2))), c);
            AppXML.setvalue(a + QStringLiteral("phone"), Value(text(k.at(3))), c);
            AppXML.setvalue(a + QStringLiteral("streetLine1"), Value(text(k.at(4))), c);
            AppXML.setvalue(a + QStringLiteral("streetLine2"), Value(QString()), c);
            AppXML.setvalue(a + QStringLiteral("city"), Value(text(k.at(6))), c);
            // Index 5 is `psc` and 6 is `obec`, the reverse of the order in which they are set
            // here.
            AppXML.setvalue(a + QStringLiteral("zip"), Value(number(*company_, k.at(5))), c);
        }
    }
    p_oapimethods.Response = AppXML.xml();
}

void Qvrapi::importisdoc() {
    // The received-invoice register does not exist yet: nothing can be imported, so the
    // answer says so instead of reporting a success.
    p_oapimethods.Response = failedAnswer(kErrorIsdocUnavailable);
    apiLog(p_apiguid + QStringLiteral(": ") + kErrorIsdocUnavailable);
}

// Condenses the answer into one row of `akce`, such as "API getclients: success" or "API
// importisdoc: failed - " with the reason. A failure to write it is logged and leaves the answer
// unchanged.
void Qvrapi::audit(const QString& method) {
    QString outcome;
    pugi::xml_document answer;
    const QByteArray bytes = p_oapimethods.Response.toUtf8();
    if (answer.load_buffer(bytes.constData(), size_t(bytes.size()))) {
        const pugi::xml_node result = answer.child("Result");
        outcome = QString::fromUtf8(result.attribute("status").value());
        const QString error = QString::fromUtf8(result.child("Error").text().get());
        if (!error.isEmpty()) outcome += QStringLiteral(" - ") + error;
    } else {
        outcome = QStringLiteral("failed - požadavek nelze přečíst");
    }
    const TableDef* akce = ownSchema().find(QStringLiteral("akce"));
    const QDateTime now = clock().now();
    // Cut to the 120 characters of the `popis` column; the user name below is cut to 30 for the
    // same reason.
    const QString popis =
        QString(QStringLiteral("API ") + method + QStringLiteral(": ") + outcome).left(120);
    const QStringList columns{kGuidColumn, QStringLiteral("datum"), QStringLiteral("cas"),
                              QStringLiteral("jmeno"), QStringLiteral("popis")};
    const Dialect& d = company_->dialect();
    // Listed in the order of `columns`; the two must change together. The time is four digits
    // without a separator, so 9:05 is stored as "0905".
    const QList<QVariant> values{
        generateGuid(), d.toDb(Value(Date(now.date())), akce->findColumn(QStringLiteral("datum"))),
        d.toDb(Value(now.toString(QStringLiteral("HHmm"))), nullptr),
        d.toDb(Value(user_.left(30)), nullptr), d.toDb(Value(popis), nullptr)};
    Transaction t(*company_);
    Result<qint64> r =
        t ? company_->exec(d.insert(*akce, columns), values) : Result<qint64>(t.error());
    // Commits only after a successful insert; either failure ends up in the one error logged
    // below.
    DbError e = r ? t.commit() : r.error();
    if (e) apiLog(QStringLiteral("Záznam do protokolu akcí se nezdařil: ") + e.message);
}

}  // namespace zelvar::knih::api
