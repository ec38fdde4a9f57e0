/*
 * Sends one request per call through a fresh libcurl handle and gathers the start of the answer in
 * a byte array. `collect` is called back during `curl_easy_perform`, so `body` and the header list
 * have to live until it returns.
 */
#include "knih/sms/smstransport.h"

#include <curl/curl.h>

namespace zelvar::knih {

namespace {

const char kAgent[] = "ZELVAR-ucetni a evidencni system";

size_t collect(char* data, size_t size, size_t count, void* out) {
    auto* body = static_cast<QByteArray*>(out);
    const size_t n = size * count;
    // Only the first 1024 bytes of an answer are read.
    if (body->size() < 1024) body->append(data, qsizetype(std::min<size_t>(n, 1024 - body->size())));
    // Bytes past the limit are dropped yet reported as taken, because libcurl aborts the transfer
    // when fewer are returned.
    return n;
}

}  // namespace

std::optional<QByteArray> CurlSmsTransport::post(const QByteArray& target) {
    CURL* curl = curl_easy_init();
    if (!curl) return std::nullopt;
    QByteArray url = base_.toUtf8();
    while (url.endsWith('/')) url.chop(1);
    QByteArray body;
    static const char zero[1] = {0};
    curl_slist* headers = nullptr;
    // A header name with a colon and no value takes libcurl's own header out of the request.
    headers = curl_slist_append(headers, "Accept:");
    headers = curl_slist_append(headers, "Content-Type:");
    headers = curl_slist_append(headers, "Pragma: no-cache");
    curl_easy_setopt(curl, CURLOPT_URL, url.constData());
    // Sent as it stands in place of the URL's path, so the percent encoding is kept.
    curl_easy_setopt(curl, CURLOPT_REQUEST_TARGET, target.constData());
    curl_easy_setopt(curl, CURLOPT_HTTP_VERSION, CURL_HTTP_VERSION_1_0);
    curl_easy_setopt(curl, CURLOPT_POST, 1L);
    curl_easy_setopt(curl, CURLOPT_POSTFIELDS, zero);
    // The size is given because libcurl would otherwise measure the body with strlen and find 0
    // bytes.
    curl_easy_setopt(curl, CURLOPT_POSTFIELDSIZE, 1L);
    curl_easy_setopt(curl, CURLOPT_USERAGENT, kAgent);
    curl_easy_setopt(curl, CURLOPT_REFERER, kAgent);
    curl_easy_setopt(curl, CURLOPT_HTTPHEADER, headers);
    curl_easy_setopt(curl, CURLOPT_PROTOCOLS_STR, "http,https");
    curl_easy_setopt(curl, CURLOPT_SSL_VERIFYPEER, 1L);
    curl_easy_setopt(curl, CURLOPT_SSL_VERIFYHOST, 2L);
    curl_easy_setopt(curl, CURLOPT_CONNECTTIMEOUT, 15L);
    curl_easy_setopt(curl, CURLOPT_TIMEOUT, long(timeout_));
    curl_easy_setopt(curl, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(curl, CURLOPT_WRITEFUNCTION, collect);
    curl_easy_setopt(curl, CURLOPT_WRITEDATA, &body);
    const CURLcode rc = curl_easy_perform(curl);
    long status = 0;
    curl_easy_getinfo(curl, CURLINFO_RESPONSE_CODE, &status);
    curl_slist_free_all(headers);
    curl_easy_cleanup(curl);
    // libcurl reports CURLE_OK for a 404 too, so the status is tested separately. Redirects are
    // not followed and count as no answer.
    if (rc != CURLE_OK || status < 200 || status > 299) return std::nullopt;
    return body;
}

}  // namespace zelvar::knih
