// The HTTPS client refuses what could leak: plain HTTP, header injection; it reports a refused
// connection as no connection. No test here reaches beyond this machine.
#include "knih/docxml/httpclient.h"

#include <gtest/gtest.h>

namespace zelvar::knih {
namespace {

// Checks the header rule on its own, then posts through the client to addresses that must all end
// without a connection. A failure comes back in the response, with connected false, and not as an
// exception.
TEST(HttpHeaders, OnlyTokensWithSingleLineValuesAreSent) {
    struct Case {
        QByteArray name, value;
        bool valid;
    };
    // A line break inside a value would start another header line. The value with a zero byte
    // needs its length given, because a plain literal would end at the zero.
    const Case cases[] = {
        {"X-Api-Key", "abc=123", true},
        {"Authorization", "Bearer a.b.c", true},
        {"", "x", false},
        {"X Api", "x", false},
        {"X-Api:", "x", false},
        {"X-Api-Key", "x\r\nHost: jinam", false},
        {"X-Api-Key", QByteArray("x\0y", 3), false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name.toStdString() + ": " + c.value.toStdString());
        EXPECT_EQ(validHeader(c.name, c.value), c.valid);
    }
}

TEST(CurlHttpClient, PostsOverHttpsOnly) {
    CurlHttpClient client;
    for (const char* url : {"http://127.0.0.1:1/api", "ftp://127.0.0.1/x", "file:///etc/passwd"}) {
        SCOPED_TRACE(url);
        const HttpResponse r = client.post({QString::fromLatin1(url), "<doklad/>", {}});
        EXPECT_FALSE(r.connected);
        // Status 0 means that no HTTP answer was received.
        EXPECT_EQ(r.status, 0);
    }
}

TEST(CurlHttpClient, ARefusedConnectionIsNoConnection) {
    CurlHttpClient client;
    // Relies on nothing listening on port 1 of the loopback address; the scheme and header are
    // valid, so only the connection can fail.
    const HttpResponse r =
        client.post({QStringLiteral("https://127.0.0.1:1/api"), "<doklad/>", {{"X-Api-Key", "k"}}});
    EXPECT_FALSE(r.connected);
    EXPECT_FALSE(r.error.isEmpty());
    const HttpResponse bad = client.post(
        {QStringLiteral("https://127.0.0.1:1/api"), {}, {{"X-Api-Key", "k\r\nEvil: 1"}}});
    EXPECT_FALSE(bad.connected);
}

}  // namespace
}  // namespace zelvar::knih
