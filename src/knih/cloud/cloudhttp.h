// The HTTP exchange of the cloud links: any method, request headers, the answer's status, body
// and headers. The program uses CurlCloudHttp (HTTPS verified, time limits, no redirects);
// tests a fake or a loopback stub.
#pragma once

#include <QByteArray>
#include <QList>
#include <QMap>
#include <QPair>
#include <QString>

namespace zelvar::knih {

struct CloudRequest {
    QByteArray method = "GET";
    QString url;
    QList<QPair<QByteArray, QByteArray>> headers;
    QByteArray body;
};

struct CloudResponse {
    bool sent = false;  // an answer came back
    long status = 0;
    QByteArray body;
    QMap<QByteArray, QByteArray> headers;  // names in lower case
    QString error;
};

class CloudHttp {
public:
    virtual ~CloudHttp() = default;
    virtual CloudResponse send(const CloudRequest& request) = 0;
};

class CurlCloudHttp : public CloudHttp {
public:
    explicit CurlCloudHttp(int connectMs = 15000, int totalMs = 120000)
        : connectMs_(connectMs), totalMs_(totalMs) {}
    CloudResponse send(const CloudRequest& request) override;

private:
    int connectMs_;
    int totalMs_;
};

}  // namespace zelvar::knih
