/*
 * Sends one POST through libcurl and collects the status, reason phrase and body in the response.
 * The address and each header are checked before any traffic; a refusal there, like a failed
 * connection, comes back as `error` with `connected` left unset.
 */
#include "knih/docxml/httpclient.h"

#include <curl/curl.h>

#include <memory>
#include <mutex>

namespace zelvar::knih {

namespace {

// libcurl takes a return value other than the number of bytes offered as a failure and aborts the
// transfer.
size_t appendBody(char* data, size_t size, size_t n, void* out) {
    static_cast<QByteArray*>(out)->append(data, qsizetype(size * n));
    return size * n;
}

// Keeps the reason phrase of the last status line ("HTTP/1.1 200 OK").
size_t readStatusLine(char* data, size_t size, size_t n, void* out) {
    const QByteArray line = QByteArray(data, qsizetype(size * n)).trimmed();
    if (line.startsWith("HTTP/")) {
        // For "HTTP/1.1 404 Not Found" the offset is 8 + 3 + 2 = 13, which keeps "Not Found"
        // whole. "HTTP/2 200" has two parts and gives an empty phrase.
        const QList<QByteArray> parts = line.split(' ');
        *static_cast<QString*>(out) =
            parts.size() > 2 ? QString::fromLatin1(line.mid(parts[0].size() + parts[1].size() + 2))
                             : QString();
    }
    return size * n;
}

bool isToken(const QByteArray& name) {
    if (name.isEmpty()) return false;
    for (char c : name) {
        const bool ok = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') ||
                        (c >= '0' && c <= '9') || QByteArrayView("!#$%&'*+-.^_`|~").contains(c);
        if (!ok) return false;
    }
    return true;
}

}  // namespace

// A line break in the value would start another header line, and a zero byte would cut the line
// short, since libcurl gets it as a C string.
bool validHeader(const QByteArray& name, const QByteArray& value) {
    return isToken(name) && !value.contains('\r') && !value.contains('\n') && !value.contains('\0');
}

HttpResponse CurlHttpClient::post(const HttpRequest& request) {
    static std::once_flag init;
    // curl_global_init has to run once before other libcurl calls; call_once keeps that true when
    // several threads post at the same time.
    std::call_once(init, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });

    HttpResponse response;
    if (!request.url.startsWith(QLatin1String("https://"), Qt::CaseInsensitive)) {
        response.error = QStringLiteral("only https addresses are posted to");
        return response;
    }
    std::unique_ptr<CURL, decltype(&curl_easy_cleanup)> curl(curl_easy_init(), curl_easy_cleanup);
    if (!curl) {
        response.error = QStringLiteral("curl_easy_init failed");
        return response;
    }
    curl_slist* list = nullptr;
    for (const auto& [name, value] : request.headers) {
        if (!validHeader(name, value)) {
            // The list has no owner until the loop is done, so this early return frees it by hand.
            curl_slist_free_all(list);
            response.error = QStringLiteral("invalid header ") + QString::fromLatin1(name);
            return response;
        }
        const QByteArray line = QByteArray(name).append(": ").append(value);
        list = curl_slist_append(list, line.constData());
    }
    std::unique_ptr<curl_slist, decltype(&curl_slist_free_all)> headers(list, curl_slist_free_all);

    const QByteArray url = request.url.toUtf8();
    CURL* c = curl.get();
    curl_easy_setopt(c, CURLOPT_URL, url.constData());
    curl_easy_setopt(c, CURLOPT_PROTOCOLS_STR, "https");
    // A redirect is not followed; its 3xx status comes back as the response.
    curl_easy_setopt(c, CURLOPT_FOLLOWLOCATION, 0L);
    curl_easy_setopt(c, CURLOPT_SSL_VERIFYPEER, 1L);
    curl_easy_setopt(c, CURLOPT_SSL_VERIFYHOST, 2L);
    // Keeps libcurl from using signals for its timeouts, which matters in a program with threads.
    curl_easy_setopt(c, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(c, CURLOPT_CONNECTTIMEOUT, 15L);
    curl_easy_setopt(c, CURLOPT_TIMEOUT, 120L);
    curl_easy_setopt(c, CURLOPT_POST, 1L);
    // libcurl does not copy the body, so `request` must live until the transfer ends. The explicit
    // size below lets the body contain zero bytes.
    curl_easy_setopt(c, CURLOPT_POSTFIELDS, request.body.constData());
    curl_easy_setopt(c, CURLOPT_POSTFIELDSIZE_LARGE, curl_off_t(request.body.size()));
    curl_easy_setopt(c, CURLOPT_HTTPHEADER, headers.get());
    curl_easy_setopt(c, CURLOPT_WRITEFUNCTION, appendBody);
    curl_easy_setopt(c, CURLOPT_WRITEDATA, &response.body);
    curl_easy_setopt(c, CURLOPT_HEADERFUNCTION, readStatusLine);
    curl_easy_setopt(c, CURLOPT_HEADERDATA, &response.statusText);

    const CURLcode rc = curl_easy_perform(c);
    long status = 0;
    curl_easy_getinfo(c, CURLINFO_RESPONSE_CODE, &status);
    // A transfer that breaks after a status arrived still counts as connected, with that status
    // and whatever part of the body came in. Failure is reported when no status was received at
    // all.
    if (rc != CURLE_OK && status == 0) {
        response.error = QString::fromUtf8(curl_easy_strerror(rc));
        response.body.clear();
        return response;
    }
    response.connected = true;
    response.status = int(status);
    return response;
}

}  // namespace zelvar::knih
