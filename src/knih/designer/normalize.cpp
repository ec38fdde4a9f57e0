/*
 * Reduces the "page" object of report layouts to its margins and, unless told otherwise, its paper
 * format, and rewrites the files this changes. normalizeFolder() picks the folder's report files
 * dated `today`, passes each parsed root to normalizePrinterSettings() and saves it if that
 * returns true. A file that fails does not stop the run.
 */
#include "knih/designer/normalize.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QSaveFile>

#include "knih/report/layout.h"

namespace zelvar::knih::designer {

namespace {

const QString kPage = QStringLiteral("page");
const QString kMargins = QStringLiteral("margins");
const QString kSize = QStringLiteral("size");
const QString kA4 = QStringLiteral("A4");

}  // namespace

// Builds a fresh page from the known keys, so unknown entries drop out without being listed. With
// `bezPaperSize` just the margins are carried over.
bool normalizePrinterSettings(QJsonObject& root, bool bezPaperSize) {
    const QJsonObject before = root.value(kPage).toObject();
    QJsonObject page;
    if (before.contains(kMargins)) page.insert(kMargins, before.value(kMargins));
    if (!bezPaperSize) {
        for (const QString& key : kPageFormatKeys)
            if (before.contains(key)) page.insert(key, before.value(key));
        // A page without a paper size prints on A4.
        const bool sized = page.contains(kSize) || (page.contains(QStringLiteral("width")) &&
                                                    page.contains(QStringLiteral("height")));
        // A width without a height, or the reverse, is no usable size: {"width": 100} becomes
        // {"size": "A4"}, while an orientation stays.
        if (!sized) {
            page.remove(QStringLiteral("width"));
            page.remove(QStringLiteral("height"));
            page.insert(kSize, kA4);
        }
    }
    const bool hadPage = root.contains(kPage);
    if (page == before && (hadPage || page.isEmpty())) return false;
    if (page.isEmpty())
        root.remove(kPage);
    else
        root.insert(kPage, page);
    return true;
}

NormalizeResult normalizeFolder(const QString& folder, bool bezPaperSize, const QDate& today) {
    NormalizeResult out;
    const QDir dir(folder);
    const QFileInfoList files = dir.entryInfoList({QLatin1Char('*') + report::kReportSuffix},
                                                  QDir::Files, QDir::Name | QDir::IgnoreCase);
    for (const QFileInfo& info : files) {
        // The comparison uses the local date of the file's last change.
        if (info.lastModified().date() != today) continue;
        QFile f(info.filePath());
        if (!f.open(QIODevice::ReadOnly)) {
            // Keeps the first error; later failures are skipped without a message.
            if (out.error.isEmpty())
                out.error = QStringLiteral("Sestavu „%1“ nelze přečíst: %2.")
                                .arg(info.fileName(), f.errorString());
            continue;
        }
        QJsonParseError parseError;
        const QJsonDocument doc = QJsonDocument::fromJson(f.readAll(), &parseError);
        // Closed before saving, because Windows does not let an open file be replaced.
        f.close();
        // A file that is no layout is left as it is; the print dialog reports it when used.
        if (!doc.isObject()) continue;
        QJsonObject root = doc.object();
        // Unchanged layouts are not rewritten, so their file dates stay and they do not appear in
        // `changed`.
        if (!normalizePrinterSettings(root, bezPaperSize)) continue;
        QSaveFile save(info.filePath());
        if (!save.open(QIODevice::WriteOnly) ||
            save.write(QJsonDocument(root).toJson(QJsonDocument::Indented)) < 0 || !save.commit()) {
            if (out.error.isEmpty())
                out.error = QStringLiteral("Sestavu „%1“ nelze uložit: %2.")
                                .arg(info.fileName(), save.errorString());
            continue;
        }
        QString name = info.fileName();
        name.chop(report::kReportSuffix.size());
        out.changed << name;
    }
    return out;
}

}  // namespace zelvar::knih::designer
