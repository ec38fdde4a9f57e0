/*
 * Connects the accounting tables with two cloud document services: it imports their documents into
 * a local table, reports booked invoices back, sends code lists and tests the settings. Both wflow
 * and redque go through run, which checks the addresses, has obtainToken put a token into token_,
 * starts the chosen step and clears the token again. The steps build addresses with apiUrl and
 * send through request, which adds the token. They work on cursors shared through set_, so a step
 * that moves a cursor may affect whoever else uses that table. Failures are shown as messages or
 * skip one item; an imported document is confirmed to its service only after its row is saved.
 */
#include "knih/cloud/cloudlinks.h"

#include <QDir>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSaveFile>
#include <QUrl>

#include "knih/cloud/cloudtables.h"
#include "knih/cloud/cloudtext.h"
#include "knih/core/appstate.h"
#include "knih/core/guid.h"
#include "knih/core/services.h"
#include "knih/data/sqlcommand.h"

namespace zelvar::knih {

using namespace cloud;

namespace {

const QString kNoToken = QStringLiteral("Nepodařilo se získat podpisový token.");
const QString kNoList = QStringLiteral("Nepodařilo se načíst seznam dokladů.");
const QString kNoFileName = QStringLiteral("Stažení názvu dokumentu se nezdařilo.");
const QString kNoFile = QStringLiteral("Stažení zdrojového dokumentu se nezdařilo.");
const QString kTestOk = QStringLiteral("Test nastavení parametrů proběhl OK.");

// Lets a configured base address be written with or without the closing slash; callers can then
// append a relative path directly.
QString withSlash(const QString& base) {
    return base.endsWith(QLatin1Char('/')) ? base : base + QLatin1Char('/');
}

// One path segment from a value (an identifier of the service or of the organisation), so it
// can never add folders or a query to the address.
QString segment(const QString& value) {
    // Slash, question mark and percent sign are escaped as well: "a/b?c" becomes "a%2Fb%3Fc".
    return QString::fromLatin1(QUrl::toPercentEncoding(value));
}

// Builds a form-encoded body. Names and values are encoded one by one before they are joined, so a
// separator inside a value cannot split the field: a password "a&b=c" goes out as "a%26b%3Dc".
QByteArray form(const QList<std::pair<QString, QString>>& fields) {
    QByteArray out;
    for (const auto& [name, value] : fields) {
        if (!out.isEmpty()) out += '&';
        out += QUrl::toPercentEncoding(name) + '=' + QUrl::toPercentEncoding(value);
    }
    return out;
}

QByteArray json(const QJsonObject& o) { return QJsonDocument(o).toJson(QJsonDocument::Compact); }
QByteArray json(const QJsonArray& a) { return QJsonDocument(a).toJson(QJsonDocument::Compact); }

// Requests leave the program only to HTTPS servers (plain HTTP only to this computer), so
// tokens, secrets and documents never travel in clear.
bool secureAddress(const QString& address) {
    const QUrl url(address);
    if (url.scheme() == QLatin1String("https")) return !url.host().isEmpty();
    if (url.scheme() != QLatin1String("http")) return false;
    // QUrl returns an IPv6 host without its square brackets, which is why the loopback address is
    // compared in its bare form.
    const QString host = url.host();
    return host == QLatin1String("127.0.0.1") || host == QLatin1String("localhost") ||
           host == QLatin1String("::1");
}

// The service's XML text as it is kept: UTF-8 decoded, with an XML declaration in front
// unless the body brings its own.
QString declaredXml(const QByteArray& body) {
    QString text = QString::fromUtf8(body);
    // A byte order mark left in front would hide an existing declaration from the next test, and a
    // second declaration would then be put before it.
    if (text.startsWith(QChar(0xFEFF))) text.remove(0, 1);
    if (text.trimmed().startsWith(QLatin1String("<?xml"))) return text;
    return QStringLiteral("<?xml version=\"1.0\" encoding=\"UTF-8\"?>") + text;
}

// Drops the namespace prefix, so "a:guid" and "guid" compare equal whatever prefix the service
// picks.
QString localName(const char* name) {
    const QString n = QString::fromUtf8(name);
    const qsizetype colon = n.indexOf(QLatin1Char(':'));
    return colon >= 0 ? n.mid(colon + 1) : n;
}

// The ids of the first ArrayOfGuid element, in document order (prefixes of names ignored).
QStringList arrayOfGuid(const XmlDocument& doc) {
    QStringList ids;
    if (!doc) return ids;
    pugi::xml_node list;
    struct Finder : pugi::xml_tree_walker {
        pugi::xml_node* found;
        bool for_each(pugi::xml_node& node) override {
            if (node.type() == pugi::node_element && localName(node.name()) == "ArrayOfGuid") {
                *found = node;
                // Returning false ends the traversal, so the first match in document order stays
                // in the caller's node.
                return false;
            }
            return true;
        }
    } finder;
    finder.found = &list;
    doc->traverse(finder);
    // The node is still empty if no element matched, and the caller then gets an empty list.
    if (!list) return ids;
    // Takes guid elements at any depth below the list. One without text adds an empty string,
    // which importWflow skips.
    struct Collector : pugi::xml_tree_walker {
        QStringList* ids;
        bool for_each(pugi::xml_node& node) override {
            if (node.type() == pugi::node_element && localName(node.name()) == "guid")
                *ids << QString::fromUtf8(node.child_value()).trimmed();
            return true;
        }
    } collector;
    collector.ids = &ids;
    list.traverse(collector);
    return ids;
}

// Keeps the first ten characters, so "2024-03-15T10:20:00" is read as "2024-03-15". Text that does
// not parse gives a default Date, and the import goes on.
Date isoDate(const QString& text) {
    const std::optional<Date> d = Date::parse(text.trimmed().left(10));
    return d ? *d : Date();
}

// An amount that is missing or unreadable becomes a default Decimal and does not stop the import.
Decimal number(const QString& text) { return Decimal::parse(text.trimmed()).value_or(Decimal()); }

// The body comes first because a service that answered may explain the refusal there; the
// transport error serves when there is no body. Both can be empty, so the imports test for that
// and show their own text.
QString failureText(const CloudResponse& r) {
    if (!r.body.isEmpty()) return QString::fromUtf8(r.body);
    return r.error;
}

}  // namespace

// The values are passed by position, so their order has to match that of ImportDokRow.
ImportDokRow importDokRow(const Cursor& c) {
    return {c.guid(), c.text(QStringLiteral("api")), c.text(QStringLiteral("data")),
            c.text(QStringLiteral("doklad_id")), c.text(QStringLiteral("soubor"))};
}

CloudLinks::CloudLinks(CloudHttp& http, DataSet& set, CloudLinkSettings settings, StatusText status)
    : http_(http),
      set_(set),
      settings_(std::move(settings)),
      status_(std::move(status)),
      schema_(&appSchema()) {}

// An empty text means that the running step is over. A callback receives it like any other text;
// without a callback it removes the notice. Other texts are shown without waiting for the user.
void CloudLinks::status(const QString& text) {
    if (status_) {
        status_(text);
    } else if (text.isEmpty()) {
        messages().clearNotice();
    } else {
        messages().notice(text, NoticeWait::NoWait);
    }
}

// Dereferences the settings of the chosen service, so these must be present. The checks in wflow
// and redque see to that before run starts.
const CloudAddresses& CloudLinks::addresses(Service service) const {
    return service == Service::Wflow ? settings_.Wflow->addresses : settings_.Redque->addresses;
}

// Trimmed and in upper case, so that " kopie" in the settings matches the KOPIE that update
// compares with.
QString CloudLinks::zdrojovyDokument(Service service) const {
    return (service == Service::Wflow ? settings_.Wflow->ZdrojovyDokument
                                      : settings_.Redque->ZdrojovyDokument)
        .trimmed()
        .toUpper();
}

// The two services need different forms of path. For Wflow it starts with a slash, because it
// follows the organisation directly: "/account" after "firma" gives "firma/account". For Redque it
// has no leading slash, because the prefix already ends with one: "enums/list" gives
// "v1/enums/list".
QString CloudLinks::apiUrl(Service service, const QString& path) const {
    if (service == Service::Wflow)
        return withSlash(addresses(service).api) + segment(settings_.Wflow->Organizace) + path;
    return withSlash(addresses(service).api) + QStringLiteral("v1/") + path;
}

// The single way out to the network for this class. While obtainToken runs, token_ is empty, so
// the token request itself carries no Authorization header. The answer is returned unjudged:
// callers look at sent and status themselves.
CloudResponse CloudLinks::request(const QByteArray& method, const QString& url,
                                  const QByteArray& accept, const QByteArray& body,
                                  const QByteArray& contentType) {
    CloudRequest r;
    r.method = method;
    r.url = withRandom(url);
    if (!token_.isEmpty()) r.headers.append({"Authorization", "Bearer " + token_});
    r.headers.append({"Accept", accept});
    if (!contentType.isEmpty()) r.headers.append({"Content-Type", contentType});
    r.body = body;
    return http_.send(r);
}

bool CloudLinks::obtainToken(Service service) {
    // An earlier token must be gone before the request below, or it would be sent along. It also
    // means that a failure leaves token_ empty.
    token_.clear();
    status(QStringLiteral("Získávám podpisový token ..."));
    QByteArray body;
    // The services use different OAuth grants: the first identifies the program by client id and
    // secret, the second signs in with the user's name and password.
    if (service == Service::Wflow) {
        const auto& w = *settings_.Wflow;
        body = form({{QStringLiteral("client_id"), w.ID},
                     {QStringLiteral("client_secret"), w.Secret},
                     {QStringLiteral("grant_type"), QStringLiteral("client_credentials")},
                     {QStringLiteral("scope"), QStringLiteral("uccl_common_api")}});
    } else {
        const auto& r = *settings_.Redque;
        body = form({{QStringLiteral("grant_type"), QStringLiteral("password")},
                     {QStringLiteral("client_id"), QStringLiteral("cli_diduda")},
                     {QStringLiteral("username"), r.Uzivatel},
                     {QStringLiteral("password"), r.Heslo}});
    }
    const CloudResponse answer =
        request("POST", withSlash(addresses(service).identity) + QStringLiteral("connect/token"),
                "application/json", body, "application/x-www-form-urlencoded");
    // Stays empty unless the answer is a 200 with a JSON object whose access_token is a string, so
    // all other outcomes meet in the one failure branch below.
    QString token;
    if (answer.sent && answer.status == 200) {
        const QJsonValue v = parseJson(answer.body);
        if (v.isObject()) token = v.toObject().value(QStringLiteral("access_token")).toString();
    }
    // A token goes into a header line: anything but visible ASCII makes it no token.
    for (const QChar ch : token) {
        // The range leaves out control characters, the space, DEL and everything beyond ASCII, so
        // a line break cannot start another header, and toLatin1 below loses nothing.
        if (ch.unicode() <= 0x20 || ch.unicode() >= 0x7F) {
            token.clear();
            break;
        }
    }
    if (token.isEmpty()) {
        status({});
        messages().info(kNoToken + QStringLiteral("\n\n") + failureText(answer));
        return false;
    }
    token_ = token.toLatin1();
    return true;
}

// Does nothing, and shows nothing, when this service has no settings. No file name is passed on,
// because update reads it from the header of the download.
void CloudLinks::wflow(const QString& action, const QString& dokladId) {
    if (settings_.Wflow) run(Service::Wflow, action, dokladId, {});
}

// Also silent without settings. The file name matters only to update, when it stores a local copy
// of the document.
void CloudLinks::redque(const QString& action, const QString& dokladId, const QString& soubor) {
    if (settings_.Redque) run(Service::Redque, action, dokladId, soubor);
}

void CloudLinks::run(Service service, const QString& action, const QString& dokladId,
                     const QString& soubor) {
    const CloudAddresses& a = addresses(service);
    // Both addresses are checked before the first request, since obtainToken already sends the
    // secret or the password. The web address is not checked here: update merely stores it as
    // text.
    for (const QString& address : {a.identity, a.api}) {
        if (!secureAddress(address)) {
            messages().info(
                QStringLiteral("Adresa serveru cloudové služby musí začínat https:// (%1).")
                    .arg(address));
            return;
        }
    }
    if (!obtainToken(service)) return;
    // Case and outer spaces of the action do not matter. UPDATE is matched as a prefix because
    // update looks for further words in the same string, so "update_nova" starts it and also asks
    // for the document to be attached. An unknown action fetches a token and then does nothing.
    const QString act = action.trimmed().toUpper();
    if (act == QLatin1String("IMPORT")) {
        service == Service::Wflow ? importWflow() : importRedque();
    } else if (act.startsWith(QLatin1String("UPDATE"))) {
        update(service, act, dokladId, soubor);
    } else if (act == QLatin1String("EXPORT")) {
        exportCodeLists(service);
    } else if (act == QLatin1String("TEST")) {
        testSettings(service);
    }
    // Clears the progress text for steps that return early too, such as an update without a
    // current invoice.
    status({});
    token_.clear();  // a token serves one call only
}

// ---- IMPORT ----------------------------------------------------------------------------------

void CloudLinks::importWflow() {
    status(QStringLiteral("Získávám seznam dokladů ..."));
    const CloudResponse list =
        request("GET", apiUrl(Service::Wflow, QStringLiteral("/documents/toexport?exclude=false")),
                "application/xml");
    if (!list.sent || list.status != 200) {
        status({});
        messages().info(list.body.isEmpty() && list.error.isEmpty() ? kNoList : failureText(list));
        return;
    }
    // A 200 without a body is treated as a failure, not as an empty list. A body that parses but
    // holds no ArrayOfGuid element gives no ids, and the import then ends without a message.
    if (list.body.trimmed().isEmpty()) {
        status({});
        messages().info(kNoList);
        return;
    }
    const QStringList ids = arrayOfGuid(xmlload(declaredXml(list.body)));
    status(QStringLiteral("Stahuji doklady ..."));
    for (const QString& id : ids) {
        if (id.isEmpty()) continue;
        const QString path = QStringLiteral("/documents/") + segment(id);
        const CloudResponse doc = request("GET", apiUrl(Service::Wflow, path), "application/xml");
        // A document that cannot be downloaded is passed over without stopping the others. It is
        // neither stored nor confirmed to the service.
        if (!doc.sent || doc.status != 200) continue;
        const bool saved =
            storeDocument(Service::Wflow, id, doc.body, [&](Cursor& row, const XmlDocument& xml) {
                // Without parsed XML the row keeps the empty values set by storeDocument, and the
                // raw text is still saved in its data column.
                if (!xml) return;
                const QString kind = xmlvalue(xml, QStringLiteral("Type/Kind"));
                row.set(QStringLiteral("datum"),
                        isoDate(xmlvalue(xml, QStringLiteral("IssueDate"))));
                row.set(QStringLiteral("firma"), xmlvalue(xml, QStringLiteral("PartnerName")));
                row.set(QStringLiteral("doklad"), xmlvalue(xml, QStringLiteral("Number")));
                row.set(QStringLiteral("celkem"),
                        number(xmlvalue(xml, QStringLiteral("TotalAmount"))));
                // A missing kind is taken as an incoming invoice. Any other kind leaves evidence
                // empty.
                row.set(QStringLiteral("evidence"),
                        kind.isEmpty() || kind == QLatin1String("IncomingInvoice")
                            ? QStringLiteral("FP")
                            : QString());
                status(QStringLiteral("Získávám volitelná pole ..."));
                // This request runs while the row is still being filled and not yet saved. If it
                // fails, the note is empty but the document is imported all the same.
                const CloudResponse fields =
                    request("GET", apiUrl(Service::Wflow, path + QStringLiteral("/properties")),
                            "application/json");
                QString note;
                if (fields.sent && fields.status == 200)
                    note = jsonStrings(parseJson(fields.body), QStringLiteral("value"))
                               .join(QStringLiteral(", "));
                row.set(QStringLiteral("poznamka"), note);
            });
        // The service hears that the document was taken only once its row is saved.
        if (saved)
            request("PUT",
                    apiUrl(Service::Wflow,
                           path + QStringLiteral("/task/export/processed?success=true")),
                    "application/json");
    }
}

void CloudLinks::importRedque() {
    status(QStringLiteral("Získávám seznam dokumentů..."));
    QJsonObject control;
    // Asks for at most 100 ids in one run; the loop over the answer applies the same limit again.
    control.insert(QStringLiteral("take"), 100);
    QJsonObject listBody;
    listBody.insert(QStringLiteral("control"), control);
    const CloudResponse list =
        request("POST", apiUrl(Service::Redque, QStringLiteral("documents/list/IdsForExport")),
                "text/plain", json(listBody), "application/json");
    if (!list.sent || list.status != 200) {
        status({});
        messages().info(list.body.isEmpty() && list.error.isEmpty() ? kNoList : failureText(list));
        return;
    }
    const QJsonValue parsed = parseJson(list.body);
    // An empty body and an answer that parses to null are both reported as a list that could not
    // be read.
    if (list.body.trimmed().isEmpty() || parsed.isNull()) {
        status({});
        messages().info(kNoList);
        return;
    }
    // Blank ids are dropped and ids beyond the hundredth are ignored. Those documents are not
    // confirmed, so this run does not mark them as exported.
    QStringList ids;
    for (const QString& id : jsonStrings(parsed, QStringLiteral("documentId"), true))
        if (!id.trimmed().isEmpty() && ids.size() < 100) ids << id.trimmed();
    status(QStringLiteral("Stahuji doklady ..."));
    for (const QString& id : ids) {
        const CloudResponse doc =
            request("GET",
                    apiUrl(Service::Redque, QStringLiteral("documents/") + segment(id) +
                                                QStringLiteral("/file/export?exportFormat=XML")),
                    "*/*", {}, "application/json");
        if (!doc.sent || doc.status != 200) continue;
        const bool saved =
            storeDocument(Service::Redque, id, doc.body, [&](Cursor& row, const XmlDocument& xml) {
                if (!xml) return;
                // In this export each value sits in a FieldValue child of the element named after
                // the field: field("Poznamka") reads "Poznamka/FieldValue". FileName below is read
                // directly, without that wrapper.
                auto field = [&](const char* name) {
                    return xmlvalue(xml, QString::fromUtf8(name) + QStringLiteral("/FieldValue"));
                };
                row.set(QStringLiteral("datum"), isoDate(field("date_issued_sm")));
                row.set(QStringLiteral("firma"), field("issued_by_name_sm"));
                row.set(QStringLiteral("doklad"), field("invoice_number_sm"));
                row.set(QStringLiteral("celkem"), number(field("amount_to_be_paid")));
                row.set(QStringLiteral("poznamka"), field("Poznamka"));
                row.set(QStringLiteral("soubor"), xmlvalue(xml, QStringLiteral("FileName")));
                row.set(QStringLiteral("evidence"), QStringLiteral("FP"));
            });
        // Marked as exported only after the row is saved, so a failed save does not take the
        // document off the service's list. The call expects an array, hence the wrapping of the
        // single object.
        if (saved) {
            QJsonObject one;
            one.insert(QStringLiteral("documentId"), id);
            request("PATCH", apiUrl(Service::Redque, QStringLiteral("documents/markAsExported")),
                    "*/*", json(QJsonArray{one}), "application/json");
        }
    }
}

// Finds or appends the row of the document, empties its values, lets `fill` set them from the
// parsed document and saves the row. A document already used for an invoice keeps its state,
// so it is not offered as unused again.
bool CloudLinks::storeDocument(Service service, const QString& id, const QByteArray& body,
                               const std::function<void(Cursor&, const XmlDocument&)>& fill) {
    // Without the table nothing can be stored; false also keeps the importer from confirming the
    // document.
    Cursor* c = openTable(kTableImportDok);
    if (!c) return false;
    const QString text = declaredXml(body);
    const XmlDocument xml = xmlload(text);
    // Importing the same id again reuses its row and adds no duplicate. The id, the service name
    // and the empty state are set on a new row only.
    if (const auto found = c->lookup({Value(id)}, QStringLiteral("doklad_id"))) {
        c->goTo(*found);
    } else {
        c->append();
        c->set(QStringLiteral("doklad_id"), id);
        c->set(QStringLiteral("api"),
               service == Service::Wflow ? QStringLiteral("WFLOW") : QStringLiteral("REDQUE"));
        c->set(QStringLiteral("stav"), QString());
    }
    // Old values go first: a field that the new XML lacks would otherwise keep the text of the
    // previous import.
    for (const char* name : {"firma", "doklad", "evidence", "poznamka"})
        c->set(QString::fromUtf8(name), QString());
    // importWflow does not fill this column, so it is left alone for that service.
    if (service == Service::Redque) c->set(QStringLiteral("soubor"), QString());
    c->set(QStringLiteral("datum"), Date());
    c->set(QStringLiteral("celkem"), Decimal());
    c->set(QStringLiteral("data"), text);
    fill(*c, xml);
    const CommitResult saved = c->commitRow();
    // Dropping the refused changes keeps them from staying pending in the shared cursor, where the
    // next document would meet them. The result false stops the confirmation.
    if (!saved.ok()) {
        messages().info(saved.error.message);
        c->revertRow();
        return false;
    }
    return true;
}

// ---- UPDATE ----------------------------------------------------------------------------------

void CloudLinks::update(Service service, const QString& action, const QString& id,
                        const QString& soubor) {
    const QString dokladId = id.trimmed();
    status(QStringLiteral("Aktualizuji data cloud ..."));
    // The action chooses the invoice table and the matching state code: with FAKTURA_VYSTAVENA it
    // is fakvyst and FV, otherwise fakprij and FP.
    const bool vystavena = action.contains(QLatin1String("FAKTURA_VYSTAVENA"));
    const QString table = vystavena ? QStringLiteral("fakvyst") : QStringLiteral("fakprij");
    const QString code = vystavena ? QStringLiteral("FV") : QStringLiteral("FP");
    // Uses the cursor that is already open and its current row; the table is deliberately not
    // opened here. The caller must stand on the invoice, and without a current row nothing is sent
    // or changed.
    Cursor* header = set_.find(table);
    if (!header || header->atEnd() || header->atBegin()) return;
    const QString doklad = header->text(QStringLiteral("doklad"));
    const QString text = header->text(QStringLiteral("text"));
    const QString konsymbol = header->text(QStringLiteral("konsymbol"));
    const QString specsymbol = header->text(QStringLiteral("specsymbol"));
    const Date datVyst = header->date(QStringLiteral("dat_vyst"));
    const QString importGuid = header->text(QStringLiteral("importdok_guid")).trimmed();

    if (service == Service::Wflow) {
        // The answers to the update requests are not examined, so the local steps below run
        // whatever the service replies.
        QJsonObject o;
        o.insert(QStringLiteral("id"), dokladId);
        o.insert(QStringLiteral("internalCode"), doklad);
        o.insert(QStringLiteral("description"), text);
        o.insert(QStringLiteral("constantSymbol"), konsymbol);
        o.insert(QStringLiteral("specificSymbol"), specsymbol);
        request("PUT", apiUrl(service, QStringLiteral("/documents")), "application/json", json(o),
                "application/json");
    } else {
        QJsonObject mark;
        mark.insert(QStringLiteral("documentId"), dokladId);
        mark.insert(QStringLiteral("accoutingProviderDocumentNumber"), doklad);
        // This service takes the change in two calls: the first marks the document as exported
        // under the invoice number, the second writes the symbols and the note into its fields.
        request("PATCH", apiUrl(service, QStringLiteral("documents/markAsExported")), "*/*",
                json(QJsonArray{mark}), "application/json");
        // Field values are sent wrapped in an object, so "0308" goes out as {"value":"0308"}.
        auto valueOf = [](const QString& v) {
            QJsonObject o;
            o.insert(QStringLiteral("value"), v);
            return o;
        };
        QJsonObject fields;
        fields.insert(QStringLiteral("constant_symbol_sm"), valueOf(konsymbol));
        fields.insert(QStringLiteral("specific_symbol_sm"), valueOf(specsymbol));
        fields.insert(QStringLiteral("note"), valueOf(text));
        QJsonObject o;
        o.insert(QStringLiteral("fields"), fields);
        request("PATCH", apiUrl(service, QStringLiteral("documents/") + segment(dokladId)),
                "application/json", json(o), "application/json");
    }

    if (Cursor* imp = openTable(kTableImportDok); imp && !importGuid.isEmpty()) {
        // The cursor may be in use elsewhere, so its record number is kept and restored after the
        // search. Zero is taken to mean that there is no row to return to.
        const qint64 here = imp->recno();
        if (imp->locate([&](const Cursor& c) { return c.guid() == importGuid; }) &&
            !imp->text(QStringLiteral("stav")).contains(code)) {
            // Reached only if the state does not contain the code yet, which saves a needless
            // write. The code replaces the former state; it is not added to it.
            imp->set(QStringLiteral("stav"), code);
            const CommitResult r = imp->commitRow();
            if (!r.ok()) {
                messages().info(r.error.message);
                imp->revertRow();
            }
        }
        if (here != 0) imp->goTo(here);
    }

    // The rest attaches the source document to the invoice, which is wanted only for an action
    // containing NOVA. Repeated updates without that word therefore add no further records.
    if (!action.contains(QLatin1String("NOVA"))) return;
    QString cesta;
    // Decides what cesta holds: the web address of the document, or, for KOPIE, the path of a
    // local copy relative to the program folder.
    if (zdrojovyDokument(service) != QLatin1String("KOPIE")) {
        const QString web = withSlash(addresses(service).web);
        if (service == Service::Wflow)
            cesta = web + QStringLiteral("org/") + segment(settings_.Wflow->Organizace) +
                    QStringLiteral("/documents/detail/") + segment(dokladId);
        else
            cesta = web + QStringLiteral("document/") + segment(dokladId);
    } else {
        QString fileName;
        if (service == Service::Redque) {
            fileName = soubor;
            // Both separators are searched because the name may come from either kind of system:
            // "C:\in\a.pdf" gives "a.pdf". With neither present the result is -1, and slash + 1 =
            // 0 keeps the whole name.
            const qsizetype slash = std::max(fileName.lastIndexOf(QLatin1Char('/')),
                                             fileName.lastIndexOf(QLatin1Char('\\')));
            fileName = safePathComponent(fileName.mid(slash + 1));
            // The name is known before the download here, so an unusable one ends the step without
            // fetching the file.
            if (fileName.isEmpty()) {
                status({});
                messages().info(kNoFileName);
                return;
            }
        }
        status(QStringLiteral("Probíhá stažení zdrojového dokumentu ..."));
        QString path;
        if (service == Service::Wflow)
            path = QStringLiteral("/documents/") + segment(dokladId) +
                   QStringLiteral("/files/main/download");
        else
            path = QStringLiteral("documents/") + segment(dokladId) + QStringLiteral("/file");
        const CloudResponse file = request("GET", apiUrl(service, path), "*/*");
        if (!file.sent || file.status != 200) {
            status({});
            messages().info(kNoFile);
            return;
        }
        if (service == Service::Wflow) {
            // For this service the name arrives only with the file. The key is in lower case
            // because collectHeader stores header names that way.
            fileName = contentDispositionFileName(file.headers.value("content-disposition"));
            if (fileName.isEmpty()) {
                status({});
                messages().info(kNoFileName);
                return;
            }
        }
        // Every part of the path is one safe name, so the copy stays in its folder.
        QStringList parts{
            QStringLiteral("Dokumenty"),
            QStringLiteral("Faktury přijaté"),
            safePathComponent(appState().g_firnazev.trimmed()),
            datVyst.isEmpty() ? QString() : datVyst.qdate().toString(QStringLiteral("yyyy.MM.dd")),
            generateGuid(),
            fileName};
        // Removes parts that came out empty, such as a missing date, which would otherwise leave
        // two slashes in a row. The generated guid gives each copy its own folder, so two files
        // called "a.pdf" do not overwrite each other.
        parts.removeAll(QString());
        cesta = parts.join(QLatin1Char('/'));
        const QString full = QDir(appState().programDir).filePath(cesta);
        // QSaveFile writes to a temporary file and puts it in place on commit, so a broken write
        // leaves no partial document. The conditions below run in order: folder, open, complete
        // write, commit; the first failure stops the rest.
        QSaveFile out(full);
        const bool written = QDir().mkpath(QFileInfo(full).absolutePath()) &&
                             out.open(QIODevice::WriteOnly) &&
                             out.write(file.body) == file.body.size() && out.commit();
        // Returning here keeps the document table free of a record whose file was never written.
        if (!written) {
            status({});
            messages().info(
                QStringLiteral("Zdrojový dokument se nepodařilo uložit do souboru %1.").arg(cesta));
            return;
        }
    }
    Cursor* docs = openTable(kTableDokumenty);
    if (!docs) return;
    // The record finds its invoice through the table name and the document number, and holds the
    // address or relative path worked out above.
    docs->appendRow({{QStringLiteral("tabulka"), table},
                     {QStringLiteral("klic"), doklad},
                     {QStringLiteral("radek"), Decimal(1)},
                     {QStringLiteral("popis"), QStringLiteral("Faktura přijatá číslo ") + doklad},
                     {QStringLiteral("cesta"), cesta}});
    const CommitResult r = docs->commitRow();
    if (!r.ok()) {
        messages().info(r.error.message);
        docs->revertRow();
    }
}

// ---- EXPORT and TEST -------------------------------------------------------------------------

namespace {

// Describes one code list: its name at either service and the local table and columns it is read
// from.
struct CodeList {
    const char* registerName;  // first service
    const char* listName;      // second service
    const char* table;
    const char* code;
    const char* description;  // "" = none
};

// The lists are sent in this order. Table and column names are placed directly into the SELECT
// text, so they must be plain identifiers. The Czech names are what the second service is searched
// by, so changing one makes the export look for a different enum.
const CodeList kCodeLists[] = {
    {"CostCenters", "Středisko", "stredisk", "cislo", "nazev"},
    {"Contracts", "Zakázka", "zakazky", "cislo", "nazev"},
    {"Activities", "Činnost", "cinnosti", "cislo", "nazev"},
    {"PaymentMethods", "Způsob úhrady", "fzpuspla", "text", ""},
    {"VatReturnLines", "Členění DPH", "clendph", "klic", "nazev"},
    {"AccountingRules", "Předkontace", "udpredk", "klic", "text"},
    {"ChartOfAccounts", "Protiúčet", "udosnova", "ucet", "nazev"},
};

// Code columns may hold numbers as well as text. Decimals are written by their own conversion,
// everything else by textOf.
QString valueText(const Value& v) {
    if (const auto* d = std::get_if<Decimal>(&v)) return d->toString();
    return textOf(v);
}

}  // namespace

// Sends the lists one after another. A failed list does not stop the following ones; it sets ok to
// false, which decides the closing message.
void CloudLinks::exportCodeLists(Service service) {
    status(QStringLiteral("Exportuji číselníky ..."));
    // Year and month as six digits sort as text in the same order as in time, so periods can be
    // compared as strings: "202404" is less than "202411".
    const QString month = clock().today().toString(QStringLiteral("yyyyMM"));
    bool ok = true;
    for (const CodeList& list : kCodeLists) {
        const QString table = QString::fromUtf8(list.table);
        const QString name =
            QString::fromUtf8(service == Service::Wflow ? list.registerName : list.listName);
        status(QStringLiteral("Exportuji ") + name + QStringLiteral("..."));

        // The rows that qualify, codes and descriptions trimmed.
        QList<std::pair<QString, QString>> rows;
        DbError error;
        if (declared(table)) {
            const QString code = QString::fromUtf8(list.code);
            const QString desc = QString::fromUtf8(list.description);
            QStringList columns{code};
            if (!desc.isEmpty()) columns << desc;
            // These extra columns are read for the filters below and are not sent.
            if (table == QLatin1String("clendph"))
                columns << QStringLiteral("obdobi") << QStringLiteral("typ");
            if (table == QLatin1String("udpredk"))
                columns << QStringLiteral("mucet") << QStringLiteral("ducet");
            // The result cursor has a fixed name that is used again for each list, so it is closed
            // both after an error and after reading.
            const QString into = QStringLiteral("c_cloudexport");
            const qint64 n = sql_command(set_,
                                         QStringLiteral("SELECT %1 FROM %2 ORDER BY %3")
                                             .arg(columns.join(QStringLiteral(", ")), table, code),
                                         {}, {.cursor = into}, &error);
            // A list that could not be read is not sent: an empty list would empty the
            // service's copy.
            if (n < 0) {
                set_.close(into);
                if (error) messages().info(error.message);
                ok = false;
                continue;
            }
            if (n > 0) {
                Cursor& c = set_.cursor(into);
                QString period;  // clendph: the newest period not later than this month
                if (table == QLatin1String("clendph")) {
                    for (c.first(); !c.atEnd(); c.next()) {
                        const QString p = valueText(c.value(QStringLiteral("obdobi"))).trimmed();
                        // With month "202405" and periods "202401", "202404" and "202407" the
                        // result is "202404". If all periods lie in the future it stays empty, and
                        // then only rows with a blank period can match.
                        if (p <= month && p > period) period = p;
                    }
                }
                for (c.first(); !c.atEnd(); c.next()) {
                    const QString k = valueText(c.value(code)).trimmed();
                    // Needs the period found in the first pass, which is why the cursor is read
                    // twice. Rows of another typ and codes containing an asterisk are left out.
                    if (table == QLatin1String("clendph") &&
                        (valueText(c.value(QStringLiteral("obdobi"))).trimmed() != period ||
                         c.text(QStringLiteral("typ")).trimmed() != QLatin1String("P") ||
                         k.contains(QLatin1Char('*'))))
                        continue;
                    // Keeps rules with mucet starting with 5 and ducet starting with 321: 501
                    // against 321001 passes, 311 against 602 does not.
                    if (table == QLatin1String("udpredk") &&
                        !(c.text(QStringLiteral("mucet")).trimmed().startsWith(QLatin1Char('5')) &&
                          c.text(QStringLiteral("ducet"))
                              .trimmed()
                              .startsWith(QLatin1String("321"))))
                        continue;
                    // Of the chart of accounts only accounts beginning with 5 are sent.
                    if (table == QLatin1String("udosnova") && !k.startsWith(QLatin1Char('5')))
                        continue;
                    rows.append(
                        {k, desc.isEmpty() ? QString() : valueText(c.value(desc)).trimmed()});
                }
            }
            set_.close(into);
        }

        // This service takes a whole list in one request addressed by its name, so no look-up is
        // needed. The description is left out of an entry that has none.
        if (service == Service::Wflow) {
            QJsonArray array;
            for (const auto& [k, d] : rows) {
                QJsonObject o;
                o.insert(QStringLiteral("code"), k);
                if (!d.isEmpty()) o.insert(QStringLiteral("description"), d);
                array.append(o);
            }
            const CloudResponse r =
                request("PATCH", apiUrl(service, QStringLiteral("/registers/") + segment(name)),
                        "application/json", json(array), "application/json");
            ok = ok && r.sent && r.status == 200;
            continue;
        }

        QJsonArray values;
        for (const auto& [k, d] : rows) {
            QJsonObject o;
            o.insert(QStringLiteral("key"), k);
            // The shown value joins code and description: "10" with "Sklad" becomes "10 (Sklad)".
            // Without a description the code stands alone, so no empty brackets appear.
            o.insert(QStringLiteral("value"),
                     d.isEmpty() ? k : k + QStringLiteral(" (") + d + QStringLiteral(")"));
            values.append(o);
        }
        QJsonObject lookupBody;
        lookupBody.insert(QStringLiteral("text"), name);
        // The second service addresses its enums by id, so the id has to be looked up by name
        // before the list can be sent.
        const CloudResponse found = request("POST", apiUrl(service, QStringLiteral("enums/list")),
                                            "text/plain", json(lookupBody), "application/json");
        const QJsonValue parsed = parseJson(found.body);
        // Only an answered look-up may lead to a new enum; a failed one would create a
        // second enum of the same name.
        if (!found.sent || found.status != 200 || parsed.isNull()) {
            ok = false;
            continue;
        }
        const QStringList ids = jsonStrings(parsed, QStringLiteral("id"));
        QJsonObject body;
        body.insert(QStringLiteral("name"), name);
        body.insert(QStringLiteral("values"), values);
        CloudResponse r;
        // No id means that the enum does not exist yet and is created with POST. Otherwise the
        // first id found is updated with PUT.
        if (ids.isEmpty() || ids.first().isEmpty()) {
            r = request("POST", apiUrl(service, QStringLiteral("enums?ignoreMissingValues")),
                        "application/json", json(body), "application/json");
        } else {
            body.insert(QStringLiteral("ignoreMissingValues"), true);
            r = request("PUT",
                        apiUrl(service, QStringLiteral("enums/") + segment(ids.first()) +
                                            QStringLiteral("?ignoreMissingValues")),
                        "application/json", json(body), "application/json");
        }
        // Once false, ok stays false, so a later success cannot hide an earlier failure.
        ok = ok && r.sent && r.status == 200;
    }
    status({});
    messages().info(ok ? QStringLiteral("Export číselníků proběhl OK.")
                       : QStringLiteral("Při exportu číselníků se vyskytla chyba přenosu."));
}

void CloudLinks::testSettings(Service service) {
    // For this service the sign-in is the whole test: run comes here only after obtainToken has
    // succeeded, so no further request is made.
    if (service == Service::Redque) {
        status({});
        messages().info(kTestOk);
        return;
    }
    status(QStringLiteral("Provádím kontrolu nastavení parametrů ..."));
    // A token alone does not prove the organisation in the settings, which is part of this
    // address, so the account is requested as well.
    const CloudResponse r =
        request("GET", apiUrl(service, QStringLiteral("/account")), "application/json");
    status({});
    if (r.sent && r.status == 200)
        messages().info(kTestOk);
    else
        messages().info(QStringLiteral("Chyba nastavení parametrů.\n\n") + failureText(r));
}

// ---- tables ----------------------------------------------------------------------------------

bool CloudLinks::declared(const QString& table) const { return schema_->find(table) != nullptr; }

// Returns the cursor that is already open, at its current row, and otherwise opens the table. A
// table unknown to the schema gives nullptr silently, a failed opening gives nullptr after a
// message, so callers must test the result.
Cursor* CloudLinks::openTable(const QString& table) {
    if (Cursor* c = set_.find(table)) return c;
    if (!declared(table)) return nullptr;
    Result<Cursor*> r = set_.use(table);
    if (!r) {
        messages().info(r.error().message);
        return nullptr;
    }
    return r.value();
}

}  // namespace zelvar::knih
