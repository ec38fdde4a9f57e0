/*
 * Scripts the HTTP answers and prepares the company data that the cloud link tests run on. A test
 * adds rules and rows first, then runs a link from links(), which is handed the fixture's
 * exchange, data set and status list. Afterwards the test reads back the recorded requests, the
 * status texts and the table rows. Rules are tried in the order they were added, so a narrow or
 * one-time rule has to come before a broader one for the same address.
 */
#include "cloudfixture.h"

#include <gtest/gtest.h>

#include "knih/cloud/cloudtables.h"
#include "knih/core/appstate.h"
#include "knih/core/guid.h"
#include "knih/data/schemaupdate.h"
#include "knih/data/sqlcommand.h"

namespace zelvar::knih::testing {

void FakeCloudHttp::on(const QByteArray& method, const QString& pattern, long status,
                       const QByteArray& body, QMap<QByteArray, QByteArray> headers, bool once) {
    // A scripted rule counts as an answered exchange whatever its status; a 500 is an answer from
    // the service, not a lost connection.
    CloudResponse r;
    r.sent = true;
    r.status = status;
    r.body = body;
    r.headers = std::move(headers);
    rules.push_back({method, pattern, r, once});
}

CloudResponse FakeCloudHttp::send(const CloudRequest& request) {
    // Recorded before the rules are tried, so a request that ends in 404 still shows up in calls()
    // and matching().
    requests.push_back(request);
    for (auto it = rules.begin(); it != rules.end(); ++it) {
        if (it->method != request.method) continue;
        if (!QRegularExpression(it->pattern).match(request.url).hasMatch()) continue;
        // Copied before the erase, which destroys the rule that holds the response.
        CloudResponse r = it->response;
        if (it->once) rules.erase(it);
        return r;
    }
    CloudResponse r;
    r.sent = true;
    r.status = 404;
    return r;
}

QStringList FakeCloudHttp::calls() const {
    // Anchored at the end, so the value is cut only as the last parameter:
    // connect/token?random=_ABC123XYZ becomes connect/token. A value of another shape would stay
    // visible in the line.
    static const QRegularExpression random(QStringLiteral("[?&]random=_[A-Z0-9]{9}$"));
    QStringList out;
    for (const CloudRequest& r : requests) {
        QString url = r.url;
        url.remove(random);
        for (const QString& base : {kWflowIdentity, kWflowApi, kRedqueIdentity, kRedqueApi})
            if (url.startsWith(base)) url = url.mid(base.size());
        out << QString::fromLatin1(r.method) + QLatin1Char(' ') + url;
    }
    return out;
}

std::vector<CloudRequest> FakeCloudHttp::matching(const QByteArray& method,
                                                  const QString& pattern) const {
    // Copies, so a result stays usable after the test clears requests. The pattern sees the whole
    // URL with base and random value, unlike the lines from calls().
    std::vector<CloudRequest> out;
    for (const CloudRequest& r : requests)
        if (r.method == method && QRegularExpression(pattern).match(r.url).hasMatch())
            out.push_back(r);
    return out;
}

QByteArray FakeCloudHttp::header(const CloudRequest& r, const QByteArray& name) {
    for (const auto& [n, v] : r.headers)
        if (n.compare(name, Qt::CaseInsensitive) == 0) return v;
    return {};
}

CloudLinkSettings testSettings(const QString& zdroj) {
    CloudLinkSettings s;
    // The secret and the password hold characters that form encoding must change (é, &, =, a space
    // and +), so a value sent raw would show in the token request's body.
    s.Wflow = CloudLinkSettings::WflowLink{QStringLiteral("klient"),
                                           QStringLiteral("tajné&x=1"),
                                           QStringLiteral("ORG7"),
                                           zdroj,
                                           {kWflowIdentity, kWflowApi, kWflowWeb}};
    s.Redque = CloudLinkSettings::RedqueLink{QStringLiteral("ucetni"),
                                             QStringLiteral("heslo 1+"),
                                             zdroj,
                                             {kRedqueIdentity, kRedqueApi, kRedqueWeb}};
    return s;
}

namespace {

void declareFixtureTables() {
    Schema& s = appSchema();
    declareCloudTables(s);
    auto add = [&](const TableDef& t) {
        // A later company in the same process finds these tables declared already, so a table is
        // added only once.
        if (!s.find(t.name())) s.add(t);
    };
    for (const char* name : {"fakprij", "fakvyst"})
        add(TableDef(QString::fromUtf8(name), QStringLiteral("qvrj"))
                .c(QStringLiteral("doklad"), 10)
                .c(QStringLiteral("text"), 50)
                .c(QStringLiteral("konsymbol"), 10)
                .c(QStringLiteral("specsymbol"), 20)
                .d(QStringLiteral("dat_vyst"))
                .c(QStringLiteral("importdok_guid"), 36));
    for (const char* name : {"stredisk", "zakazky", "cinnosti"})
        add(TableDef(QString::fromUtf8(name), QStringLiteral("qvrs"))
                .c(QStringLiteral("cislo"), 10)
                .c(QStringLiteral("nazev"), 50));
    add(TableDef(QStringLiteral("fzpuspla"), QStringLiteral("qvrs")).c(QStringLiteral("text"), 50));
    add(TableDef(QStringLiteral("clendph"), QStringLiteral("qvrs"))
            .c(QStringLiteral("obdobi"), 6)
            .c(QStringLiteral("typ"), 1)
            .c(QStringLiteral("klic"), 10)
            .c(QStringLiteral("nazev"), 50));
    add(TableDef(QStringLiteral("udpredk"), QStringLiteral("qvrpu"))
            .c(QStringLiteral("klic"), 10)
            .c(QStringLiteral("text"), 50)
            .c(QStringLiteral("mucet"), 6)
            .c(QStringLiteral("ducet"), 6));
    add(TableDef(QStringLiteral("udosnova"), QStringLiteral("qvrpu"))
            .c(QStringLiteral("ucet"), 6)
            .c(QStringLiteral("nazev"), 50));
}

}  // namespace

CloudCompany::CloudCompany() {
    // The tables are declared before the system and the company are created, and the data set
    // comes last, when the company exists. The fakes member is constructed before this body runs,
    // so these steps already have the fakes in place.
    declareFixtureTables();
    appState().g_firnazev = QStringLiteral("Zelvar s.r.o.");
    EXPECT_FALSE(createSystem());
    EXPECT_FALSE(createCompany(QStringLiteral("1")));
    set = std::make_unique<DataSet>();
}

std::unique_ptr<CloudLinks> CloudCompany::links(CloudLinkSettings settings) {
    // The callback keeps this, and the link is given http and *set, so the link must not outlive
    // the company object.
    return std::make_unique<CloudLinks>(http, *set, std::move(settings),
                                        [this](const QString& t) { statusTexts << t; });
}

void CloudCompany::insert(const QString& table, const QList<std::pair<QString, Value>>& values) {
    const TableDef* def = appSchema().find(table);
    // A failed ASSERT leaves only this method; the calling test goes on without the row.
    ASSERT_TRUE(def) << table.toStdString();
    Store& store = set->work();
    QStringList columns;
    QList<QVariant> bound;
    bool hasGuid = false;
    for (const auto& [name, value] : values) {
        columns << name;
        hasGuid = hasGuid || name == kGuidColumn;
        bound << store.dialect().toDb(value, def->findColumn(name));
    }
    if (!hasGuid) {
        // Column names and bound values are matched by position, so both lists get the guid at the
        // front. A caller that needs a known guid passes it itself.
        columns.prepend(kGuidColumn);
        bound.prepend(generateGuid());
    }
    auto r = store.exec(store.dialect().insert(*def, columns), bound);
    ASSERT_TRUE(r) << r.error().message.toStdString();
}

QList<QStringList> CloudCompany::rows(const QString& table, const QStringList& columns,
                                      const QString& order) {
    QList<QStringList> out;
    const qint64 n = sql_command(*set,
                                 QStringLiteral("SELECT guid, %1 FROM %2 ORDER BY %3")
                                     .arg(columns.join(QStringLiteral(", ")), table, order),
                                 {}, {.cursor = QStringLiteral("c_rows")});
    if (n <= 0) return out;
    Cursor& c = set->cursor(QStringLiteral("c_rows"));
    for (c.first(); !c.atEnd(); c.next()) {
        QStringList row;
        for (const QString& col : columns) {
            const Value v = c.value(col);
            // Decimals and dates are written in their own text form, so tests compare strings such
            // as 1210.50 and 2024-03-05.
            if (const auto* d = std::get_if<Decimal>(&v))
                row << d->toString();
            else if (const auto* dt = std::get_if<Date>(&v))
                row << dt->toIso();
            else
                row << textOf(v);
        }
        out << row;
    }
    set->close(QStringLiteral("c_rows"));
    return out;
}

void CloudCompany::acceptTokens() {
    // The rule is not used up, so each token request gets the same tok-123. CloudUpdate relies on
    // this call adding exactly one rule when it shrinks the list to its first entry.
    http.on("POST", QStringLiteral("^https://(id\\.wflow|login\\.redque)\\.test/connect/token"),
            200, R"({"access_token":"tok-123","token_type":"Bearer","expires_in":3600})");
}

}  // namespace zelvar::knih::testing
