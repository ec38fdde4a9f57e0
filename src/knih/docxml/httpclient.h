// The HTTP post of the web export behind an interface: the archive posts through `HttpClient`,
// the program installs `CurlHttpClient`, tests a fake. The post is synchronous; only HTTPS is
// spoken, certificates are verified and redirects are not followed, so nothing leaves in clear
// and a key header never goes to another host.
#pragma once

#include <QByteArray>
#include <QList>
#include <QPair>
#include <QString>

namespace zelvar::knih {

struct HttpRequest {
    QString url;
    QByteArray body;
    QList<QPair<QByteArray, QByteArray>> headers;  // name, value
};

struct HttpResponse {
    bool connected = false;  // false: no connection could be made, nothing was posted
    int status = 0;          // HTTP status code
    QString statusText;      // reason phrase ("OK"; empty over HTTP/2)
    QByteArray body;
    QString error;  // why there was no connection (for diagnosis, never holds a header value)
};

class HttpClient {
public:
    virtual ~HttpClient() = default;
    virtual HttpResponse post(const HttpRequest& request) = 0;
};

// True for a header name that is an HTTP token and a value without line breaks or NUL, so a
// configured header can never add another.
bool validHeader(const QByteArray& name, const QByteArray& value);

// libcurl, HTTPS only. Connect time-out 15 s, whole post 120 s.
class CurlHttpClient : public HttpClient {
public:
    HttpResponse post(const HttpRequest& request) override;
};

}  // namespace zelvar::knih
