// The libcurl exchange against a one-shot loopback HTTP server the test starts: the method,
// headers and body as the server reads them, and the status, headers and body of the answer.
#include "knih/cloud/cloudhttp.h"

#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <thread>

using namespace zelvar::knih;

namespace {

// Accepts one connection (waiting at most five seconds), reads the request with its body and
// answers `reply`; then it ends by itself.
class OneShotServer {
public:
    explicit OneShotServer(QByteArray reply) : reply_(std::move(reply)) {
        fd_ = socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in a{};
        a.sin_family = AF_INET;
        a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        bind(fd_, reinterpret_cast<sockaddr*>(&a), sizeof a);
        listen(fd_, 1);
        socklen_t len = sizeof a;
        getsockname(fd_, reinterpret_cast<sockaddr*>(&a), &len);
        port_ = ntohs(a.sin_port);
        thread_ = std::thread([this] {
            timeval tv{5, 0};
            setsockopt(fd_, SOL_SOCKET, SO_RCVTIMEO, &tv, sizeof tv);
            const int c = accept(fd_, nullptr, nullptr);
            if (c < 0) return;
            setsockopt(c, SOL_SOCKET, SO_RCVTIMEO, &tv, sizeof tv);
            char buf[4096];
            while (true) {
                const qsizetype end = request_.indexOf("\r\n\r\n");
                if (end >= 0) {
                    qsizetype length = 0;
                    const qsizetype at = request_.toLower().indexOf("content-length:");
                    if (at >= 0 && at < end)
                        length = request_.mid(at + 15, request_.indexOf("\r\n", at) - at - 15)
                                     .trimmed()
                                     .toLongLong();
                    if (request_.size() >= end + 4 + length) break;
                }
                const ssize_t n = recv(c, buf, sizeof buf, 0);
                if (n <= 0) break;
                request_.append(buf, n);
            }
            send(c, reply_.constData(), size_t(reply_.size()), 0);
            close(c);
        });
    }
    ~OneShotServer() {
        shutdown(fd_, SHUT_RDWR);
        if (thread_.joinable()) thread_.join();
        close(fd_);
    }
    QString address() const { return QStringLiteral("http://127.0.0.1:%1").arg(port_); }
    QByteArray request() {
        if (thread_.joinable()) thread_.join();
        return request_;
    }

private:
    int fd_ = -1;
    int port_ = 0;
    QByteArray reply_;
    QByteArray request_;
    std::thread thread_;
};

}  // namespace

TEST(CurlCloudHttp, SendsMethodHeadersAndBodyAndReadsTheAnswersHeaders) {
    OneShotServer server(
        "HTTP/1.1 201 Created\r\nContent-Disposition: attachment; filename=\"f 1.pdf\";\r\n"
        "Content-Length: 4\r\nConnection: close\r\n\r\n%PDF");
    CurlCloudHttp http(5000, 10000);
    CloudRequest r;
    r.method = "PATCH";
    r.url = server.address() + QStringLiteral("/v1/documents/markAsExported?random=_ABC123XYZ");
    r.headers = {
        {"Authorization", "Bearer tok"}, {"Accept", "*/*"}, {"Content-Type", "application/json"}};
    r.body = R"([{"documentId":"r1"}])";
    const CloudResponse answer = http.send(r);

    ASSERT_TRUE(answer.sent) << answer.error.toStdString();
    EXPECT_EQ(answer.status, 201);
    EXPECT_EQ(answer.body, "%PDF");
    EXPECT_EQ(answer.headers.value("content-disposition"), "attachment; filename=\"f 1.pdf\";");
    const QByteArray got = server.request();
    EXPECT_TRUE(got.startsWith("PATCH /v1/documents/markAsExported?random=_ABC123XYZ HTTP/1.1\r\n"))
        << got.constData();
    EXPECT_TRUE(got.contains("\r\nAuthorization: Bearer tok\r\n"));
    EXPECT_TRUE(got.contains("\r\nAccept: */*\r\n"));
    EXPECT_TRUE(got.contains("\r\nContent-Type: application/json\r\n"));
    EXPECT_TRUE(got.endsWith("\r\n\r\n[{\"documentId\":\"r1\"}]"));
}

TEST(CurlCloudHttp, GetCarriesNoBodyAndNoServerIsNoAnswer) {
    {
        OneShotServer server("HTTP/1.1 404 Not Found\r\nContent-Length: 0\r\n\r\n");
        CurlCloudHttp http(5000, 10000);
        CloudRequest r;
        r.url = server.address() + QStringLiteral("/api/ORG/account");
        const CloudResponse answer = http.send(r);
        EXPECT_TRUE(answer.sent);
        EXPECT_EQ(answer.status, 404);
        const QByteArray got = server.request();
        EXPECT_TRUE(got.startsWith("GET /api/ORG/account HTTP/1.1\r\n"));
        EXPECT_FALSE(got.toLower().contains("content-length"));
    }
    CurlCloudHttp http(2000, 3000);
    CloudRequest r;
    r.url = QStringLiteral("http://127.0.0.1:1/x");
    const CloudResponse answer = http.send(r);
    EXPECT_FALSE(answer.sent);
    EXPECT_FALSE(answer.error.isEmpty());
}
