/*
 * Runs a small HTTP server on a background thread that handles one connection at a time: read a
 * request, record it, send the handler's bytes, close. The constructor opens the socket before
 * starting the thread, and the destructor raises a stop flag and joins. The request list is shared
 * with the test thread under a mutex.
 */
#include "httpstub.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <QString>
#include <chrono>

namespace zelvar::testing {

int listenOnLoopback(int& port, int backlog) {
    const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    int one = 1;
    ::setsockopt(fd, SOL_SOCKET, SO_REUSEADDR, &one, sizeof one);
    // Zero initialisation leaves the port at 0, which lets the system pick a free one; getsockname
    // then reads back the number chosen.
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    ::bind(fd, reinterpret_cast<sockaddr*>(&a), sizeof a);
    ::listen(fd, backlog);
    socklen_t len = sizeof a;
    ::getsockname(fd, reinterpret_cast<sockaddr*>(&a), &len);
    port = ntohs(a.sin_port);
    return fd;
}

HttpStub::HttpStub(Handler handler) : handler_(std::move(handler)) {
    // The socket already listens when the thread starts, so port_ is settled and early clients
    // wait in the backlog.
    listen_ = listenOnLoopback(port_, 8);
    thread_ = std::thread([this] { serve(); });
}

HttpStub::~HttpStub() {
    stop_ = true;
    // Joining before the close keeps the thread from using a closed descriptor. An idle loop
    // notices the flag within about 50 ms.
    thread_.join();
    ::close(listen_);
}

QString HttpStub::url(const QString& path) const {
    return QStringLiteral("http://127.0.0.1:%1%2").arg(port_).arg(path);
}

QList<StubRequest> HttpStub::requests() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return requests_;
}

QByteArray HttpStub::answer(int status, const QByteArray& body, const QByteArray& extraHeaders,
                            bool withLength) {
    QByteArray out = "HTTP/1.1 " + QByteArray::number(status) + " X\r\nConnection: close\r\n";
    // Without a length, the client can recognise the end of the body only by the connection
    // closing.
    if (withLength) out += "Content-Length: " + QByteArray::number(body.size()) + "\r\n";
    out += extraHeaders;
    out += "\r\n";
    out += body;
    return out;
}

void HttpStub::serve() {
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (!stop_ && std::chrono::steady_clock::now() < end) {
        pollfd p{listen_, POLLIN, 0};
        if (::poll(&p, 1, 50) <= 0) continue;
        const int c = ::accept(listen_, nullptr, nullptr);
        if (c < 0) continue;
        QByteArray in;
        StubRequest r;
        char buf[4096];
        qsizetype headerEnd = -1;
        qint64 need = -1;
        while (true) {
            pollfd q{c, POLLIN, 0};
            if (::poll(&q, 1, 3000) <= 0) break;
            const ssize_t n = ::recv(c, buf, sizeof buf, 0);
            if (n <= 0) break;
            in.append(buf, n);
            if (headerEnd < 0) {
                headerEnd = in.indexOf("\r\n\r\n");
                if (headerEnd >= 0) {
                    // Lower-casing lets the length lookup match any spelling, but it changes
                    // header values too; raw keeps the original bytes.
                    r.headers = in.left(headerEnd).toLower();
                    const qsizetype at = r.headers.indexOf("content-length:");
                    need = at < 0 ? 0
                                  : r.headers.mid(at + 15, r.headers.indexOf('\r', at) - at - 15)
                                        .trimmed()
                                        .toLongLong();
                }
            }
            // The 4 is the blank-line separator: with headerEnd at 100 and a length of 12, reading
            // stops at 116 bytes.
            if (headerEnd >= 0 && in.size() - headerEnd - 4 >= need) break;
        }
        // A body cut short by a timeout or disconnect is still recorded and answered; without
        // complete headers the connection just closes.
        if (headerEnd >= 0) {
            const QList<QByteArray> first = in.left(in.indexOf("\r\n")).split(' ');
            r.method = first.value(0);
            r.path = first.value(1);
            r.body = in.mid(headerEnd + 4);
            r.raw = in;
            {
                // Recording comes before the answer, so a client that has its reply can already
                // find the request. The lock ends before the handler runs, so the handler may call
                // requests().
                std::lock_guard<std::mutex> lock(mutex_);
                requests_.append(r);
            }
            const QByteArray out = handler_(r);
            qsizetype sent = 0;
            // One send may accept only part of the data, hence the loop; MSG_NOSIGNAL turns a
            // vanished client into an error return instead of SIGPIPE.
            while (sent < out.size()) {
                const ssize_t n =
                    ::send(c, out.constData() + sent, size_t(out.size() - sent), MSG_NOSIGNAL);
                if (n <= 0) break;
                sent += n;
            }
        }
        ::shutdown(c, SHUT_RDWR);
        ::close(c);
    }
}

}  // namespace zelvar::testing
