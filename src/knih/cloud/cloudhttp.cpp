/*
 * Performs one HTTP exchange per call through libcurl: a fresh handle is made, configured, run and
 * freed, so no connection or option carries over to the next request. During the transfer two
 * callbacks fill the body and the header map of the response being built. A transport failure
 * leaves sent false and gives an error text, while an answer such as 404 still counts as sent, so
 * callers have to check the status too.
 */
#include "knih/cloud/cloudhttp.h"

#include <curl/curl.h>

namespace zelvar::knih {

namespace {

// libcurl may deliver the body in several pieces, so each one is appended. Returning a count other
// than the one received would abort the transfer.
size_t collectBody(char* data, size_t size, size_t count, void* out) {
    static_cast<QByteArray*>(out)->append(data, qsizetype(size * count));
    return size * count;
}

size_t collectHeader(char* data, size_t size, size_t count, void* out) {
    const QByteArray line = QByteArray(data, qsizetype(size * count)).trimmed();
    const qsizetype colon = line.indexOf(':');
    // The status line and the closing blank line carry no header name and are skipped. A repeated
    // header keeps its last value.
    if (colon > 0)
        (*static_cast<QMap<QByteArray, QByteArray>*>(out))[line.left(colon).trimmed().toLower()] =
            line.mid(colon + 1).trimmed();
    return size * count;
}

}  // namespace

CloudResponse CurlCloudHttp::send(const CloudRequest& request) {
    CloudResponse out;
    CURL* curl = curl_easy_init();
    if (!curl) {
        out.error = QStringLiteral("curl_easy_init");
        return out;
    }
    const QByteArray url = request.url.toUtf8();
    curl_slist* headers = nullptr;
    for (const auto& [name, value] : request.headers)
        headers = curl_slist_append(headers, QByteArray(name + ": " + value).constData());
    if (!request.body.isEmpty() || request.method != "GET") {
        // An Expect entry without a value stops libcurl from adding that header itself and waiting
        // for a 100 answer.
        headers = curl_slist_append(headers, "Expect:");
    }
    curl_easy_setopt(curl, CURLOPT_URL, url.constData());
    curl_easy_setopt(curl, CURLOPT_CUSTOMREQUEST, request.method.constData());
    if (request.method != "GET") {
        // libcurl keeps this pointer without copying, so request.body must stay unchanged until
        // the transfer ends.
        curl_easy_setopt(curl, CURLOPT_POSTFIELDS, request.body.constData());
        curl_easy_setopt(curl, CURLOPT_POSTFIELDSIZE, long(request.body.size()));
    }
    curl_easy_setopt(curl, CURLOPT_HTTPHEADER, headers);
    curl_easy_setopt(curl, CURLOPT_PROTOCOLS_STR, "https,http");
    curl_easy_setopt(curl, CURLOPT_SSL_VERIFYPEER, 1L);
    curl_easy_setopt(curl, CURLOPT_SSL_VERIFYHOST, 2L);
    curl_easy_setopt(curl, CURLOPT_FOLLOWLOCATION, 0L);
    curl_easy_setopt(curl, CURLOPT_CONNECTTIMEOUT_MS, long(connectMs_));
    curl_easy_setopt(curl, CURLOPT_TIMEOUT_MS, long(totalMs_));
    curl_easy_setopt(curl, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(curl, CURLOPT_WRITEFUNCTION, collectBody);
    curl_easy_setopt(curl, CURLOPT_WRITEDATA, &out.body);
    curl_easy_setopt(curl, CURLOPT_HEADERFUNCTION, collectHeader);
    curl_easy_setopt(curl, CURLOPT_HEADERDATA, &out.headers);
    const CURLcode rc = curl_easy_perform(curl);
    if (rc == CURLE_OK) {
        out.sent = true;
        curl_easy_getinfo(curl, CURLINFO_RESPONSE_CODE, &out.status);
    } else {
        out.error = QString::fromUtf8(curl_easy_strerror(rc));
    }
    curl_slist_free_all(headers);
    curl_easy_cleanup(curl);
    return out;
}

}  // namespace zelvar::knih
