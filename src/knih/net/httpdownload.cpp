/*
 * Downloads one file through libcurl, writing it to disk while it arrives. run checks the address
 * and the connection, sets up the handle and hands a Transfer record to both callbacks. onHeader
 * judges the answer at the end of its header block and opens the target, and only then does onBody
 * accept data. A callback that refuses returns 0, which makes libcurl abort, and leaves its reason
 * in `stop`. After the transfer run uses that record to accept the file or to remove it and show
 * one message.
 */
#include "knih/net/httpdownload.h"

#include <curl/curl.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QUrl>

#include "knih/core/services.h"
#include "knih/net/netcalls.h"

namespace zelvar::knih::net {

QString downloadStatusText(long status) {
    return QStringLiteral("Soubor se nepodařilo stáhnout, server odpověděl stavem %1.").arg(status);
}

namespace {

// Libcurl reports a refusal by either callback as the same write error, so this value keeps the
// actual cause for the message.
enum class Stop { None, Status, Create, Length, Write };

// State of one transfer, living on the stack of run for as long as libcurl may call back. A length
// of -1 means that no usable Content-Length has been seen.
struct Transfer {
    HttpDownload* owner = nullptr;
    QString target;
    QFile file;
    bool opened = false;
    long status = 0;
    qint64 length = -1;
    qint64 written = 0;
    Stop stop = Stop::None;
};

// Libcurl calls this once per complete header line, and the blank line ending a block arrives as
// an empty one after trimming.
size_t onHeader(char* data, size_t size, size_t n, void* user) {
    auto* t = static_cast<Transfer*>(user);
    const QByteArray line = QByteArray(data, qsizetype(size * n)).trimmed();
    // A status line starts a new block, so the length from an earlier block is forgotten.
    // "HTTP/1.0 200 OK" splits at the spaces and gives 200; a line without a second part gives 0.
    if (line.startsWith("HTTP/")) {
        const QList<QByteArray> parts = line.split(' ');
        t->status = parts.size() > 1 ? parts.at(1).toLong() : 0;
        t->length = -1;
        return size * n;
    }
    const int colon = line.indexOf(':');
    if (colon > 0 && line.left(colon).trimmed().toLower() == "content-length") {
        bool ok = false;
        const qint64 v = line.mid(colon + 1).trimmed().toLongLong(&ok);
        // An unreadable or negative length counts as missing.
        t->length = ok && v >= 0 ? v : -1;
        return size * n;
    }
    if (!line.isEmpty()) return size * n;
    // End of a header block; an interim answer (1xx) is followed by the real one.
    if (t->status >= 100 && t->status < 200) return size * n;
    // Redirects are not followed, since libcurl does that only on request. A 301 therefore ends
    // here and is reported as a status.
    if (t->status < 200 || t->status >= 300) {
        t->stop = Stop::Status;
        return 0;
    }
    const QFileInfo info(t->target);
    if (!QDir().mkpath(info.absolutePath())) {
        t->stop = Stop::Create;
        return 0;
    }
    t->file.setFileName(t->target);
    if (!t->file.open(QIODevice::WriteOnly | QIODevice::Truncate)) {
        t->stop = Stop::Create;
        return 0;
    }
    t->opened = true;
    if (t->owner->onCaption) t->owner->onCaption(kCaptionDownloading);
    // The file is already open at this point, so run also removes it when the length is missing.
    if (t->length < 0) {
        t->stop = Stop::Length;
        return 0;
    }
    // An empty file brings no body data, so its completion is reported here.
    if (t->length == 0 && t->owner->onProgress) t->owner->onProgress(1.0);
    return size * n;
}

size_t onBody(char* data, size_t size, size_t n, void* user) {
    auto* t = static_cast<Transfer*>(user);
    if (!t->opened) return 0;
    if (t->file.write(data, qint64(size * n)) != qint64(size * n)) {
        t->stop = Stop::Write;
        return 0;
    }
    t->written += qint64(size * n);
    // With 50 of 200 bytes written the share is 0.25. The length test also avoids a division by
    // zero.
    if (t->owner->onProgress && t->length > 0)
        t->owner->onProgress(qMin(1.0, double(t->written) / double(t->length)));
    return size * n;
}

}  // namespace

bool HttpDownload::run(const QString& server, const QString& zdroj, const QString& cil) {
    if (onCaption) onCaption(kCaptionConnecting);
    QUrl base;
    base.setScheme(QStringLiteral("http"));
    base.setHost(server.trimmed());
    if (port != 80) base.setPort(port);
    const QUrl url(base.toString() +
                   (zdroj.startsWith(QLatin1Char('/')) ? zdroj : QLatin1Char('/') + zdroj));
    // The composed address must still name the same host as the server given. The connection probe
    // comes last, so it is tried only with a valid address.
    if (!base.isValid() || server.trimmed().isEmpty() || !url.isValid() ||
        url.host() != base.host() || !connectionProbe().canConnect(base.toString())) {
        messages().info(kTextDownloadNoConnection + server);
        return false;
    }
    CURL* h = curl_easy_init();
    if (!h) {
        messages().info(kTextDownloadFailed);
        return false;
    }
    if (onCaption) onCaption(kCaptionSearching);
    Transfer t;
    t.owner = this;
    t.target = cil;
    const QByteArray u = url.toEncoded();
    const QByteArray agent = kUserAgent.toUtf8();
    curl_slist* headers = nullptr;
    headers = curl_slist_append(headers, "Pragma: no-cache");
    headers = curl_slist_append(headers, "Cache-Control: no-cache");
    curl_easy_setopt(h, CURLOPT_URL, u.constData());
    curl_easy_setopt(h, CURLOPT_PROTOCOLS_STR, "http");
    curl_easy_setopt(h, CURLOPT_HTTP_VERSION, long(CURL_HTTP_VERSION_1_0));
    curl_easy_setopt(h, CURLOPT_USERAGENT, agent.constData());
    curl_easy_setopt(h, CURLOPT_REFERER, agent.constData());
    curl_easy_setopt(h, CURLOPT_HTTPHEADER, headers);
    curl_easy_setopt(h, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(h, CURLOPT_CONNECTTIMEOUT_MS, long(connectTimeoutMs));
    // Below one byte per second for the stall time the transfer is given up. There is no limit on
    // the total time, so a large file may take as long as it keeps moving.
    curl_easy_setopt(h, CURLOPT_LOW_SPEED_LIMIT, 1L);
    // Libcurl counts this in whole seconds: 30000 ms gives 30, and 500 ms would give 0, which
    // turns the check off, hence the minimum of 1.
    curl_easy_setopt(h, CURLOPT_LOW_SPEED_TIME, long(qMax(1, stallTimeoutMs / 1000)));
    curl_easy_setopt(h, CURLOPT_HEADERFUNCTION, onHeader);
    curl_easy_setopt(h, CURLOPT_HEADERDATA, &t);
    curl_easy_setopt(h, CURLOPT_WRITEFUNCTION, onBody);
    curl_easy_setopt(h, CURLOPT_WRITEDATA, &t);
    const CURLcode code = curl_easy_perform(h);
    curl_easy_cleanup(h);
    // Libcurl does not copy the header list, so it may be freed only after the transfer.
    curl_slist_free_all(headers);
    const bool whole =
        code == CURLE_OK && t.opened && t.stop == Stop::None && t.written >= t.length;
    // Closed before the removal below, because Windows does not delete an open file.
    if (t.opened) t.file.close();
    if (whole) return true;
    // A file begun and not finished is removed, so the caller never reads half of it.
    if (t.opened) QFile::remove(cil);
    switch (t.stop) {
        case Stop::Status:
            messages().info(downloadStatusText(t.status));
            break;
        case Stop::Create:
            messages().info(kTextCannotCreate);
            break;
        case Stop::Length:
            messages().info(kTextNoLength);
            break;
        // Covers failed writes as well as errors that libcurl found itself, such as a timeout or a
        // broken connection.
        default:
            messages().info(kTextDownloadFailed);
            break;
    }
    return false;
}

}  // namespace zelvar::knih::net
