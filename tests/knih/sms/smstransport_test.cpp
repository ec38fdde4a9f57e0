// The HTTP transport against a one-shot loopback server: the request as the gateway reads it,
// and a status other than 2xx taken as no answer.
#include "knih/sms/smstransport.h"

#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <thread>

using namespace zelvar::knih;

namespace {

// Accepts one connection, reads the request (headers and the one-byte body), answers `reply`.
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
                if (end >= 0 && request_.size() >= end + 5) break;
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

TEST(SmsTransport, PostsTheRawTargetAsHttp10WithOneZeroByte) {
    OneShotServer server("HTTP/1.0 200 OK\r\nContent-Length: 9\r\n\r\n 1234567 ");
    CurlSmsTransport transport(server.address(), 10);
    const auto answer = transport.post("%2Ffirmy%2Ftime%2Easp");
    ASSERT_TRUE(answer.has_value());
    EXPECT_EQ(*answer, QByteArray(" 1234567 "));
    const QByteArray r = server.request();
    EXPECT_TRUE(r.startsWith("POST %2Ffirmy%2Ftime%2Easp HTTP/1.0\r\n")) << r.constData();
    EXPECT_TRUE(r.contains("User-Agent: ZELVAR-ucetni a evidencni system\r\n"));
    EXPECT_TRUE(r.contains("Referer: ZELVAR-ucetni a evidencni system\r\n"));
    EXPECT_TRUE(r.contains("Content-Length: 1\r\n"));
    EXPECT_FALSE(r.contains("Content-Type"));
    EXPECT_EQ(r.right(1), QByteArray(1, '\0'));
}

TEST(SmsTransport, ErrorStatusOrNoServerIsNoAnswer) {
    {
        OneShotServer server("HTTP/1.0 500 Internal Server Error\r\nContent-Length: 1\r\n\r\n0");
        CurlSmsTransport transport(server.address(), 10);
        EXPECT_FALSE(transport.post("%2Ffirmy%2Ftime%2Easp").has_value());
    }
    CurlSmsTransport nobody(QStringLiteral("http://127.0.0.1:1"), 5);
    EXPECT_FALSE(nobody.post("%2Ffirmy%2Ftime%2Easp").has_value());
}
