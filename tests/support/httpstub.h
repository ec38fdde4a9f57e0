// A loopback HTTP server for the tests: it serves canned answers chosen by a handler on its own
// thread, records the requests, and stops by itself when it goes (or after 20 s of running).
#pragma once

#include <QByteArray>
#include <QList>
#include <atomic>
#include <functional>
#include <mutex>
#include <thread>

namespace zelvar::testing {

// A listening TCP socket on 127.0.0.1 at a free port (written to `port`), for the test servers.
int listenOnLoopback(int& port, int backlog);

struct StubRequest {
    QByteArray method;
    QByteArray path;
    QByteArray headers;  // raw header block, lower-cased names
    QByteArray body;
    QByteArray raw;  // the request as it arrived: request line, headers and body
};

class HttpStub {
public:
    // Gives the whole raw answer (status line, headers, body); an empty answer closes the
    // connection without a byte.
    using Handler = std::function<QByteArray(const StubRequest&)>;
    explicit HttpStub(Handler handler);
    ~HttpStub();

    int port() const { return port_; }
    QString url(const QString& path) const;
    QList<StubRequest> requests() const;

    static QByteArray answer(int status, const QByteArray& body,
                             const QByteArray& extraHeaders = {}, bool withLength = true);

private:
    void serve();
    Handler handler_;
    int listen_ = -1;
    int port_ = 0;
    std::atomic<bool> stop_{false};
    mutable std::mutex mutex_;
    QList<StubRequest> requests_;
    std::thread thread_;
};

}  // namespace zelvar::testing
