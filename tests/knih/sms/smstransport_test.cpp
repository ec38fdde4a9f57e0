// The HTTP transport against a one-shot loopback server: the request as the gateway reads it,
// and a status other than 2xx taken as no answer.
#include "knih/sms/smstransport.h"

#include <gtest/gtest.h>

#include "httpstub.h"

using namespace zelvar::knih;
using zelvar::testing::HttpStub;
using zelvar::testing::StubRequest;

// The target must stand in the request line exactly as given, with no slash put in front and no
// second round of encoding.
TEST(SmsTransport, PostsTheRawTargetAsHttp10WithOneZeroByte) {
    HttpStub server([](const StubRequest&) { return HttpStub::answer(200, " 1234567 "); });
    CurlSmsTransport transport(server.url({}), 10);
    const auto answer = transport.post("%2Ffirmy%2Ftime%2Easp");
    ASSERT_TRUE(answer.has_value());
    // The blanks survive, so trimming the salt is left to the caller.
    EXPECT_EQ(*answer, QByteArray(" 1234567 "));
    ASSERT_EQ(server.requests().size(), 1);
    const QByteArray r = server.requests().first().raw;
    EXPECT_TRUE(r.startsWith("POST %2Ffirmy%2Ftime%2Easp HTTP/1.0\r\n")) << r.constData();
    EXPECT_TRUE(r.contains("User-Agent: ZELVAR-ucetni a evidencni system\r\n"));
    EXPECT_TRUE(r.contains("Referer: ZELVAR-ucetni a evidencni system\r\n"));
    EXPECT_TRUE(r.contains("Content-Length: 1\r\n"));
    EXPECT_FALSE(r.contains("Content-Type"));
    // The body is a single zero byte, in line with the Content-Length of 1.
    EXPECT_EQ(r.right(1), QByteArray(1, '\0'));
}

TEST(SmsTransport, ErrorStatusOrNoServerIsNoAnswer) {
    {
        // The body "0" would read as success, so this shows that the status decides.
        HttpStub server([](const StubRequest&) { return HttpStub::answer(500, "0"); });
        CurlSmsTransport transport(server.url({}), 10);
        EXPECT_FALSE(transport.post("%2Ffirmy%2Ftime%2Easp").has_value());
    }
    // Nothing normally listens on port 1 of the loopback address, so the connection is refused at
    // once.
    CurlSmsTransport nobody(QStringLiteral("http://127.0.0.1:1"), 5);
    EXPECT_FALSE(nobody.post("%2Ffirmy%2Ftime%2Easp").has_value());
}
