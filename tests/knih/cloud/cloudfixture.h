// A fake HTTP exchange that records every request and answers from a script, and a company
// folder with the cloud tables and small fixtures of the invoice and code-list tables.
#pragma once

#include <QRegularExpression>
#include <QString>
#include <deque>
#include <memory>
#include <vector>

#include "fakes.h"
#include "knih/cloud/cloudhttp.h"
#include "knih/cloud/cloudlinks.h"
#include "knih/data/dataset.h"

namespace zelvar::knih::testing {

// Answers the first rule whose method matches and whose pattern is found in the URL (without
// the random query value); a rule with `once` is used up by its first answer. Nothing matched:
// 404 with an empty body.
class FakeCloudHttp : public CloudHttp {
public:
    struct Rule {
        QByteArray method;
        QString pattern;  // regular expression searched in the URL
        CloudResponse response;
        bool once = false;
    };
    std::vector<Rule> rules;
    std::vector<CloudRequest> requests;

    void on(const QByteArray& method, const QString& pattern, long status,
            const QByteArray& body = {}, QMap<QByteArray, QByteArray> headers = {},
            bool once = false);
    CloudResponse send(const CloudRequest& request) override;

    // "GET documents/x" lines of the requests (address without the base and random value).
    QStringList calls() const;
    // The requests whose method and URL match.
    std::vector<CloudRequest> matching(const QByteArray& method, const QString& pattern) const;
    static QByteArray header(const CloudRequest& r, const QByteArray& name);
};

// Base addresses of the test links (never contacted: the fake answers).
inline const QString kWflowIdentity = QStringLiteral("https://id.wflow.test/");
inline const QString kWflowApi = QStringLiteral("https://app.wflow.test/api/");
inline const QString kWflowWeb = QStringLiteral("https://web.wflow.test/");
inline const QString kRedqueIdentity = QStringLiteral("https://login.redque.test/");
inline const QString kRedqueApi = QStringLiteral("https://api.redque.test/");
inline const QString kRedqueWeb = QStringLiteral("https://web.redque.test/");

CloudLinkSettings testSettings(const QString& zdrojovyDokument = QStringLiteral("KOPIE"));

// Program folder with company 1 holding importdok, dokumenty, fakprij, fakvyst and the seven
// code lists; the services are fakes.
class CloudCompany {
public:
    CloudCompany();
    zelvar::testing::ScopedFakes fakes;
    std::unique_ptr<DataSet> set;
    FakeCloudHttp http;
    QStringList statusTexts;

    std::unique_ptr<CloudLinks> links(CloudLinkSettings settings = testSettings());
    void insert(const QString& table, const QList<std::pair<QString, Value>>& values);
    // Rows of a table as read from the file, by the given columns.
    QList<QStringList> rows(const QString& table, const QStringList& columns,
                            const QString& order = QStringLiteral("id"));
    // A token answer for both services.
    void acceptTokens();
};

}  // namespace zelvar::knih::testing
