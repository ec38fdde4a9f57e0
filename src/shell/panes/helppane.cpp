/*
 * Chooses what the help pane shows and where its pages come from. defhelpzdroj picks the help
 * folder, refreshing a per-user copy when the program folder is not on a local fixed disk, and
 * helpAddress turns its HelpSource and a page name into a file URL. HelpPane::update works through
 * the mode string it shares with the main window and calls showPage when help is due. www_info
 * builds an address, fetches it through an InfoFetcher and accepts the answer only by its first
 * line.
 */
#include "shell/panes/helppane.h"

#include <curl/curl.h>

#include <QDateTime>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QStorageInfo>
#include <QStringList>
#include <QUrlQuery>

#include "knih/core/appstate.h"
#include "knih/core/cp1250.h"
#include "knih/core/services.h"
#include "knih/core/text.h"

namespace zelvar::shell::panes {

// Turns "Jeste nez zacneme\Jeste nez zacneme.htm" into
// "html_Jestenezzacneme_Jestenezzacneme.html".
QString flatHelpPage(const QString& page) {
    QString flat = page;
    flat.replace(QLatin1Char('\\'), QLatin1Char('_'));
    flat.remove(QLatin1Char(' '));
    const int dot = flat.lastIndexOf(QLatin1Char('.'));
    // A dot counts as the start of an extension only after the last "_", so a dot in a folder name
    // stays: "Verze.1\Uvod" gives "html_Verze.1_Uvod.html".
    if (dot > flat.lastIndexOf(QLatin1Char('_'))) flat.truncate(dot);
    return QStringLiteral("html_") + flat + QStringLiteral(".html");
}

QUrl helpAddress(const HelpSource& source, const QString& page) {
    if (page.trimmed().isEmpty() || source.p_helpzdroj.isEmpty()) return {};
    QString relative = page;
    relative.replace(QLatin1Char('\\'), QLatin1Char('/'));
    const QStringList parts = relative.split(QLatin1Char('/'));
    // The colon test stops drive letters and URL schemes. ".." is compared with whole parts, so a
    // name such as "a..b.htm" still passes.
    if (relative.startsWith(QLatin1Char('/')) || relative.contains(QLatin1Char(':')) ||
        parts.contains(QStringLiteral("..")))
        return {};
    const QString file =
        source.flat ? QDir(source.p_helpzdroj).filePath(flatHelpPage(page))
                    : QDir(source.p_helpzdroj).filePath(QStringLiteral("html/") + relative);
    return QUrl::fromLocalFile(file);
}

bool isLocalFixedDisk(const QString& path) {
    const QStorageInfo info(path);
    // A path that QStorageInfo cannot resolve counts as local, and with that answer defhelpzdroj
    // makes no copy.
    if (!info.isValid()) return true;
    static const QStringList remote = {"nfs",   "nfs4",  "cifs",        "smb3",
                                       "smbfs", "9p",    "afs",         "fuse.sshfs",
                                       "ncpfs", "davfs", "fuse.davfs2", "vboxsf"};
    const QString type = QString::fromLatin1(info.fileSystemType()).toLower();
    if (remote.contains(type)) return false;
    // Removable media are mounted under the media folders.
    const QString root = info.rootPath();
    return !(root.startsWith(QStringLiteral("/media/")) ||
             root.startsWith(QStringLiteral("/run/media/")));
}

namespace {

// Returns an invalid time for a missing or empty folder; defhelpzdroj reads that as "no local copy
// yet".
QDateTime newestFile(const QString& folder) {
    QDateTime newest;
    QDirIterator it(folder, QDir::Files, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        it.next();
        const QDateTime t = it.fileInfo().lastModified();
        if (!newest.isValid() || t > newest) newest = t;
    }
    return newest;
}

// Copies the folder's files into `to` (replacing older copies); false when any copy failed.
bool copyFolder(const QString& from, const QString& to) {
    bool ok = true;
    QDirIterator it(from, QDir::Files, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        it.next();
        const QString rel = QDir(from).relativeFilePath(it.filePath());
        const QString target = QDir(to).filePath(rel);
        QDir().mkpath(QFileInfo(target).absolutePath());
        // QFile::copy and QFile::rename do not overwrite, so a stale ".part" and then the old
        // target are removed first. The old target goes only after the new copy is complete, and a
        // failed copy leaves it in place.
        const QString temp = target + QStringLiteral(".part");
        QFile::remove(temp);
        if (!QFile::copy(it.filePath(), temp)) {
            ok = false;
            continue;
        }
        QFile::remove(target);
        if (!QFile::rename(temp, target)) ok = false;
    }
    return ok;
}

}  // namespace

HelpSource defhelpzdroj(const QString& programDir, const QString& localDir, bool localFixedDisk) {
    const QString flat = QDir(programDir).filePath(kFlatHelpFolder);
    if (QFileInfo(flat).isDir()) return {flat, true};
    const QString shared = QDir(programDir).filePath(kHelpFolder);
    if (!localFixedDisk && !localDir.isEmpty()) {
        const QString local = QDir(localDir).filePath(kHelpFolder);
        if (QFileInfo(shared).isDir()) {
            const QDateTime sharedTime = newestFile(shared);
            const QDateTime localTime = newestFile(local);
            // Copies when the local folder holds no files or its newest file is older than the
            // newest shared one. An empty shared folder does not touch a filled copy.
            if (!localTime.isValid() || (sharedTime.isValid() && localTime < sharedTime))
                copyFolder(shared, local);
            if (QFileInfo(local).isDir()) return {local, false};
            return {shared, false};
        }
        if (QFileInfo(local).isDir()) return {local, false};
    }
    return {shared, false};
}

namespace {

// Write callback of libcurl: returning less than was offered aborts the transfer, so get ends with
// an empty answer once the body would pass 4194304 bytes.
size_t collect(char* data, size_t size, size_t n, void* out) {
    auto* body = static_cast<QByteArray*>(out);
    // An information page is small; anything larger is not one.
    if (body->size() + qsizetype(size * n) > 4 * 1024 * 1024) return 0;
    body->append(data, qsizetype(size * n));
    return size * n;
}

}  // namespace

QByteArray CurlInfoFetcher::get(const QString& url, int phaseMs) {
    if (!url.startsWith(QStringLiteral("https://"), Qt::CaseInsensitive)) return {};
    CURL* h = curl_easy_init();
    if (!h) return {};
    QByteArray body;
    const QByteArray u = url.toUtf8();
    const QByteArray agent = QByteArrayLiteral("ZELVAR-ucetni a evidencni system");
    const QByteArray ca = caFile.toLocal8Bit();
    curl_easy_setopt(h, CURLOPT_URL, u.constData());
    curl_easy_setopt(h, CURLOPT_PROTOCOLS_STR, "https");
    curl_easy_setopt(h, CURLOPT_FOLLOWLOCATION, 0L);
    curl_easy_setopt(h, CURLOPT_SSL_VERIFYPEER, 1L);
    curl_easy_setopt(h, CURLOPT_SSL_VERIFYHOST, 2L);
    curl_easy_setopt(h, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(h, CURLOPT_USERAGENT, agent.constData());
    if (!caFile.isEmpty()) curl_easy_setopt(h, CURLOPT_CAINFO, ca.constData());
    // The connection limit covers name resolution too. With kInfoPhaseMs of 100 this gives 200 ms
    // to connect and 400 ms in all; libcurl takes 0 as its default or as no limit, so phaseMs must
    // be positive.
    curl_easy_setopt(h, CURLOPT_CONNECTTIMEOUT_MS, long(2 * phaseMs));
    curl_easy_setopt(h, CURLOPT_TIMEOUT_MS, long(4 * phaseMs));
    curl_easy_setopt(h, CURLOPT_WRITEFUNCTION, collect);
    curl_easy_setopt(h, CURLOPT_WRITEDATA, &body);
    const CURLcode rc = curl_easy_perform(h);
    long status = 0;
    curl_easy_getinfo(h, CURLINFO_RESPONSE_CODE, &status);
    curl_easy_cleanup(h);
    // libcurl reports success for an answer such as 404, so the status is tested as well; a 3xx
    // answer counts as a failure because redirects are not followed.
    if (rc != CURLE_OK || status < 200 || status >= 300) return {};
    return body;
}

QString infoPageUrl(const QString& server, const QString& cisverze, const QDate& datumverze,
                    const QString& moduly) {
    QUrl url(server);
    url.setPath(QStringLiteral("/info/default.asp"));
    QUrlQuery q;
    // Encoding before addQueryItem keeps "&", "+" and "#" in a value from being read as part of
    // the query: "A&B" goes out as "A%26B".
    auto enc = [](const QString& v) { return QString::fromLatin1(QUrl::toPercentEncoding(v)); };
    q.addQueryItem(QStringLiteral("verze"), enc(cisverze.trimmed()));
    q.addQueryItem(
        QStringLiteral("ze_dne"),
        enc(datumverze.isValid() ? datumverze.toString(QStringLiteral("dd.MM.yyyy")) : QString()));
    q.addQueryItem(QStringLiteral("moduly"), enc(moduly.trimmed()));
    url.setQuery(q);
    return url.toString(QUrl::FullyEncoded);
}

InfoPage www_info(InfoFetcher& fetcher, const QString& wwwinfoKey, const QString& server,
                  const QString& cisverze, const QDate& datumverze, const QString& moduly) {
    InfoPage page;
    if (wwwinfoKey.trimmed().compare(QStringLiteral("OFF"), Qt::CaseInsensitive) == 0) return page;
    page.url = infoPageUrl(server, cisverze, datumverze, moduly);
    const QByteArray body = fetcher.get(page.url, kInfoPhaseMs);
    if (body.isEmpty()) return page;
    // Bytes that are not valid UTF-8 are read as CP1250; plain ASCII gives the same text either
    // way.
    const QString text =
        QUtf8StringView(body).isValidUtf8() ? QString::fromUtf8(body) : knih::fromCp1250(body);
    const QString firstLine = text.section(QLatin1Char('\n'), 0, 0);
    if (!firstLine.toLower().contains(kInfoMarker)) return page;
    page.shown = true;
    page.html = text;
    return page;
}

// Qvprehled::run writes this file by default and HelpPane::update deletes it, so both need the
// same station text.
QString overviewFilePath(const QString& station) {
    QString base = knih::appState().g_localappdatapath;
    if (base.isEmpty()) base = knih::environment().localAppData();
    return QDir(QDir(base).filePath(QStringLiteral("temp")))
        .filePath(knih::validfilename(QStringLiteral("přehled_") + station.trimmed()) +
                  QStringLiteral(".htm"));
}

void HelpPane::showPage(const QString& page) {
    const QUrl url = helpAddress(source, page);
    if (host_.navigate && url.isValid()) host_.navigate(url);
    p_napoveda = page;
    if (host_.setHeading) host_.setHeading(kCaptionHelp);
}

void HelpPane::update(const QString& desktopPage) {
    QString page = desktopPage;
    if (mode_ == kModeNezzacneme) {
        page = kIntroPage;
    } else if (mode_ == kModeWwwInfo) {
        // Without an information page the pane falls back to help within the same call.
        if (!(host_.wwwInfo && host_.wwwInfo())) mode_ = kModeNapoveda;
    }
    if (mode_ == kModeNezzacneme || mode_ == kModeNapoveda) {
        showPage(page);
        const QString file = overviewFilePath(station);
        if (QFileInfo::exists(file)) QFile::remove(file);
    }
    // The overview or information page is left alone for this one update and gives way to help at
    // the next. Doing this before the block above would replace it at once.
    if (mode_ == kModePrehled || mode_ == kModeWwwInfo) mode_ = kModeNapoveda;
}

}  // namespace zelvar::shell::panes
