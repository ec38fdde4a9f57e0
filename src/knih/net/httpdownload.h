// The transfer of the download window `http_get`: one file fetched over plain HTTP/1.0 (no
// cache, the program's user agent and referrer, the workstation's proxy from the environment)
// into a local file, with the share written reported as it grows. Only a 2xx answer with a
// Content-Length is written; every failure is shown once, in Czech, and returns false.
#pragma once

#include <QString>
#include <functional>

namespace zelvar::knih::net {

inline const QString kUserAgent = QStringLiteral("ZELVAR-ucetni a evidencni system");
inline const QString kTextDownloadNoConnection =
    QStringLiteral("Není dostupné připojení k internetovému serveru ");
inline const QString kTextDownloadFailed = QStringLiteral("Nezdařilo se internetové připojení");
inline const QString kTextCannotCreate = QStringLiteral("Nemohu založit soubor");
inline const QString kTextNoLength = QStringLiteral("Nemohu zjistit délku souboru");
inline const QString kCaptionConnecting = QStringLiteral("Provádí se přípojení k internetu");
inline const QString kCaptionSearching = QStringLiteral("Provádí se hledání souboru");
inline const QString kCaptionDownloading = QStringLiteral("Provádí se stahování souboru");

// "Soubor se nepodařilo stáhnout, server odpověděl stavem 404."
QString downloadStatusText(long status);

class HttpDownload {
public:
    // Stage captions of the window and the share written (0..1, capped at 1).
    std::function<void(const QString&)> onCaption;
    std::function<void(double)> onProgress;
    // Port of the server, 80 unless a test says otherwise.
    int port = 80;
    // Bounds of the transfer: connection and a stall without a byte.
    int connectTimeoutMs = 15000;
    int stallTimeoutMs = 30000;

    // Fetches http://<server><zdroj> into `cil`; true when the whole body was written.
    bool run(const QString& server, const QString& zdroj, const QString& cil);
};

}  // namespace zelvar::knih::net
