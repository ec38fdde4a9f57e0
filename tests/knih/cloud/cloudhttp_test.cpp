// The libcurl exchange against a one-shot loopback HTTP server the test starts: the method,
// headers and body as the server reads them, and the status, headers and body of the answer.
#include "knih/cloud/cloudhttp.h"

#include <gtest/gtest.h>

#include "httpstub.h"

using namespace zelvar::knih;
using zelvar::testing::HttpStub;
using zelvar::testing::StubRequest;

TEST(CurlCloudHttp, SendsMethodHeadersAndBodyAndReadsTheAnswersHeaders) {
    // The answer callback ignores the request; what the server received is checked afterwards from
    // its recorded raw text.
    HttpStub server([](const StubRequest&) {
        return HttpStub::answer(201, "%PDF",
                                "Content-Disposition: attachment; filename=\"f 1.pdf\";\r\n");
    });
    CurlCloudHttp http(5000, 10000);
    CloudRequest r;
    r.method = "PATCH";
    r.url = server.url(QStringLiteral("/v1/documents/markAsExported?random=_ABC123XYZ"));
    r.headers = {
        {"Authorization", "Bearer tok"}, {"Accept", "*/*"}, {"Content-Type", "application/json"}};
    r.body = R"([{"documentId":"r1"}])";
    const CloudResponse answer = http.send(r);

    ASSERT_TRUE(answer.sent) << answer.error.toStdString();
    EXPECT_EQ(answer.status, 201);
    EXPECT_EQ(answer.body, "%PDF");
    // The lookup uses a lower-case name although the server sent Content-Disposition, so header
    // names come back lower-cased. The value keeps its quotes and last semicolon but loses the
    // line break.
    EXPECT_EQ(answer.headers.value("content-disposition"), "attachment; filename=\"f 1.pdf\";");
    ASSERT_EQ(server.requests().size(), 1);
    const QByteArray got = server.requests().first().raw;
    EXPECT_TRUE(got.startsWith("PATCH /v1/documents/markAsExported?random=_ABC123XYZ HTTP/1.1\r\n"))
        << got.constData();
    EXPECT_TRUE(got.contains("\r\nAuthorization: Bearer tok\r\n"));
    EXPECT_TRUE(got.contains("\r\nAccept: */*\r\n"));
    EXPECT_TRUE(got.contains("\r\nContent-Type: application/json\r\n"));
    // The JSON must follow the blank line directly and end the request, which rules out chunked
    // transfer with its size lines.
    EXPECT_TRUE(got.endsWith("\r\n\r\n[{\"documentId\":\"r1\"}]"));
}

TEST(CurlCloudHttp, GetCarriesNoBodyAndNoServerIsNoAnswer) {
    {
        HttpStub server([](const StubRequest&) { return HttpStub::answer(404, {}); });
        CurlCloudHttp http(5000, 10000);
        CloudRequest r;
        // The method is left at its default, and the server must see GET. Status 404 still counts
        // as sent, since an answer arrived.
        r.url = server.url(QStringLiteral("/api/ORG/account"));
        const CloudResponse answer = http.send(r);
        EXPECT_TRUE(answer.sent);
        EXPECT_EQ(answer.status, 404);
        ASSERT_EQ(server.requests().size(), 1);
        const QByteArray got = server.requests().first().raw;
        EXPECT_TRUE(got.startsWith("GET /api/ORG/account HTTP/1.1\r\n"));
        EXPECT_FALSE(got.toLower().contains("content-length"));
    }
    CurlCloudHttp http(2000, 3000);
    CloudRequest r;
    // Nothing is expected to listen on this port, so the connection fails: sent is false and error
    // holds a text, which is how callers tell this from an error status.
    r.url = QStringLiteral("http://127.0.0.1:1/x");
    const CloudResponse answer = http.send(r);
    EXPECT_FALSE(answer.sent);
    EXPECT_FALSE(answer.error.isEmpty());
}
