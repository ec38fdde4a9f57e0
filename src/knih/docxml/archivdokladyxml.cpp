/*
 * Takes a saved row from the edit window's cursors to disk and to the web service. The table name
 * selects an archive kind, the row and its dependent rows become one XML byte block, and that same
 * block is written below the archive folder and then posted. Both outlets depend on what exists on
 * disk, so with neither present no XML is built. The folder copy comes first, and its failure ends
 * the run before anything is posted.
 */
#include "knih/docxml/archivdokladyxml.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include "knih/core/appstate.h"
#include "knih/core/services.h"
#include "knih/core/text.h"
#include "knih/docxml/helpers.h"
#include "knih/docxml/webexport.h"
#include "knih/docxml/xmlexportdoklad.h"

namespace zelvar::knih {

namespace {

// Name of the short-lived cursor with a contract's partner; archiveXml closes it once the row is
// copied.
const QString kCursorFirma = QStringLiteral("c_xmlfirma");

// The log file as configured: a bare name or a relative path from the program folder; an
// empty text when its folder does not exist.
QString logPath(const QString& configured) {
    const QString name = QDir::fromNativeSeparators(configured.trimmed());
    if (name.isEmpty()) return {};
    const QString full =
        QDir::isAbsolutePath(name) ? name : QDir(appState().programDir).filePath(name);
    // writeFileAtomically creates missing folders, so this test is what stops a log path from
    // bringing a new folder into being.
    return QFileInfo(full).absoluteDir().exists() ? full : QString();
}

}  // namespace

// The name is compared trimmed and in lower case, so " FAKVYST " finds "fakvyst". The three code
// lists at the end have an empty item view, which makes archiveXml skip the item step.
std::optional<ArchiveKind> archiveKind(const QString& table) {
    static const ArchiveKind kKinds[] = {
        {QStringLiteral("skldokla"), QStringLiteral("sklpohybv"),
         QStringLiteral("Skladové doklady"), QStringLiteral("Skladový doklad")},
        {QStringLiteral("objvyst"), QStringLiteral("ovpolozv"),
         QStringLiteral("Objednávky vystavené"), QStringLiteral("Objednávka vystavená")},
        {QStringLiteral("objprij"), QStringLiteral("oppolozv"),
         QStringLiteral("Objednávky přijaté"), QStringLiteral("Objednávka přijatá")},
        {QStringLiteral("fakvyst"), QStringLiteral("fvpolozv"), QStringLiteral("Faktury vystavené"),
         QStringLiteral("Faktura vystavená")},
        {QStringLiteral("fakprij"), QStringLiteral("fppolozv"), QStringLiteral("Faktury přijaté"),
         QStringLiteral("Faktura přijatá")},
        {QStringLiteral("banka"), QStringLiteral("bankpolozv"), QStringLiteral("Bankovní doklady"),
         QStringLiteral("Bankovní doklad")},
        {QStringLiteral("interni"), QStringLiteral("intpolozv"), QStringLiteral("Interní doklady"),
         QStringLiteral("Interní doklad")},
        {QStringLiteral("pokladna"), QStringLiteral("pokpolozv"),
         QStringLiteral("Pokladní doklady"), QStringLiteral("Pokladní doklad")},
        {QStringLiteral("stredisk"), QString(), QStringLiteral("Střediska"),
         QStringLiteral("Středisko")},
        {QStringLiteral("zakazky"), QString(), QStringLiteral("Zakázky"),
         QStringLiteral("Zakázka")},
        {QStringLiteral("cinnosti"), QString(), QStringLiteral("Činnosti"),
         QStringLiteral("Činnost")},
    };
    const QString t = table.trimmed().toLower();
    for (const ArchiveKind& k : kKinds)
        if (k.header == t) return k;
    return std::nullopt;
}

QString archiveFolder() { return QDir(appState().programDir).filePath(kArchiveFolderName); }

// Number "2024/15" of an issued invoice gives "Faktura vystavená číslo 2024_15.xml". An empty
// number leaves "Faktura vystavená číslo.xml", because documentFileName trims the trailing space;
// such records of one day share that file.
QString archiveFile(const ArchiveKind& kind, const QString& company, const QDate& day,
                    const QString& number) {
    const QString agenda = QStringLiteral("agenda ") + validfilename(company.trimmed());
    const QString name =
        documentFileName(kind.documentName + QStringLiteral(" číslo ") + number.trimmed());
    return QDir(archiveFolder())
        .filePath(kind.folder + u'/' + agenda + u'/' + day.toString(QStringLiteral("yyyy.MM.dd")) +
                  u'/' + name + QStringLiteral(".xml"));
}

// Both markers are removed first, so repeated saves do not pile them up: "Faktury (API export
// fail)" becomes "Faktury (API export OK)" after a successful post.
QString apiExportCaption(const QString& caption, bool ok) {
    QString out = caption;
    out.remove(kMarkerApiOk);
    out.remove(kMarkerApiFail);
    return out + (ok ? kMarkerApiOk : kMarkerApiFail);
}

// The header cursor must be open, otherwise the result is a not-found error; an item view that is
// not open is passed over and the XML simply has no items.
Result<DocumentXml> DocumentArchive::archiveXml(const ArchiveKind& kind) {
    Cursor* header = set_.find(kind.header);
    if (!header) return DbError::notFound(kind.header);
    DocumentXml xml;
    xml.add(kRecordZahlavi, DocumentXml::currentRow(*header, true));
    if (!kind.itemView.isEmpty()) {
        if (const Cursor* items = set_.find(kind.itemView)) {
            // Read by position, so the edit window's item row stays where it is.
            for (const Cursor::RowData& row : items->rowsAt(0, int(items->count())))
                xml.add(kRecordPolozky, DocumentXml::row(items->table(), row));
        }
    }
    // The field is tested before it is read, and an empty guid means a contract without a partner:
    // no query, no `c_firma`.
    if (kind.header == QLatin1String("zakazky") && header->hasField(QStringLiteral("firma_guid"))) {
        const QString guid = header->text(QStringLiteral("firma_guid")).trimmed();
        if (!guid.isEmpty()) {
            // The order of the selected columns is the order of the elements in `c_firma`. A
            // failed query gives up the whole XML, while a guid that finds no row just leaves the
            // element out.
            Result<qint64> n = set_.select(
                QStringLiteral("SELECT ico, dic, adresa1, adresa2, adresa3, psc, adresa4, telefon, "
                               "mobil, mail, www FROM adresy WHERE guid = ?"),
                {Value(guid)}, kCursorFirma);
            if (!n) return n.error();
            Cursor& firma = set_.cursor(kCursorFirma);
            if (firma.first()) xml.add(kRecordFirma, DocumentXml::currentRow(firma));
            set_.close(kCursorFirma);
        }
    }
    return xml;
}

// A table without an archive kind and a run with no outlet both return the default result, so the
// caller cannot tell them from success.
ArchiveResult DocumentArchive::archivdokladyxml(const QString& table, const QString& action,
                                                CaptionHolder* list) {
    ArchiveResult result;
    const bool toFolder = QFileInfo(archiveFolder()).isDir();
    QString dic;
    // The tax number stays empty when there is no identification, no such variable, or an array in
    // its place; std::get<Value> on an array would throw.
    if (std::optional<VariableSet> id = companyIdentification())
        if (const Variable* v = id->find(QStringLiteral("p_dicu")); v && !isArray(*v))
            dic = textOf(std::get<Value>(*v));
    const QString settingsFile = webExportSettingsFile(dic);
    const bool toServer = QFileInfo(settingsFile).isFile();
    if (!toFolder && !toServer) return result;

    const std::optional<ArchiveKind> kind = archiveKind(table);
    if (!kind) return result;
    Result<DocumentXml> xml = archiveXml(*kind);
    if (!xml) {
        result.error = xml.error();
        return result;
    }
    // Serialized once, so the archived file and the posted body are identical byte for byte.
    const QByteArray bytes = xml.value().toBytes();

    if (toFolder) {
        const Cursor& header = set_.cursor(kind->header);
        // Tables without a `doklad` column are numbered by `cislo`, which goes through
        // documentXmlText because it need not be text.
        const QString number = header.hasField(QStringLiteral("doklad"))
                                   ? header.text(QStringLiteral("doklad"))
                                   : documentXmlText(header.value(QStringLiteral("cislo")));
        const QString path = archiveFile(*kind, appState().gs_firma, clock().today(), number);
        if (DbError e = writeFileAtomically(path, bytes)) {
            result.error = e;
            return result;
        }
    }
    // Overwriting the result loses nothing, since an earlier error has already returned.
    if (toServer) result = post(settingsFile, kind->header, action, bytes, list);
    return result;
}

// Unreadable settings or a table without a target end quietly with `reachable` still true. Once
// the notice is up, each way out must clear it.
ArchiveResult DocumentArchive::post(const QString& settingsFile, const QString& table,
                                    const QString& action, const QByteArray& xml,
                                    CaptionHolder* list) {
    const std::optional<WebExportSettings> settings =
        WebExportSettings::read(settingsFile, secrets_);
    ArchiveResult result;
    if (!settings) return result;
    const std::optional<WebExportTarget> target = settings->target(table);
    if (!target) return result;

    messages().notice(kTextCloudExport, NoticeWait::NoWait);
    // Documents and keys travel over HTTPS only: another address counts as unreachable.
    if (!target->server.startsWith(QLatin1String("https://"), Qt::CaseInsensitive)) {
        messages().clearNotice();
        result.reachable = false;
        return result;
    }
    HttpRequest request;
    request.url = webExportAddress(target->server, action);
    request.body = xml;
    request.headers.append(qMakePair(QByteArray("Content-Type"), QByteArray("application/xml")));
    // The key header needs both its name and its value; with either one empty the request goes out
    // without it.
    if (!target->keyName.isEmpty() && !target->keyValue.isEmpty())
        request.headers.append(qMakePair(target->keyName, target->keyValue));
    const HttpResponse response = http_.post(request);
    messages().clearNotice();
    // Without a connection neither the log nor the list's caption is touched, so the caption keeps
    // the marker of an earlier post.
    if (!response.connected) {
        result.reachable = false;
        return result;
    }
    // A log that cannot be written is reported in `error` although the document was posted, and
    // the caption below is still updated.
    if (const QString log = logPath(target->logFile); !log.isEmpty())
        result.error = writeFileAtomically(
            log, webExportLog(response.status, response.statusText, response.body));
    // Status 200 alone earns the OK marker; any other, 201 included, gives the fail marker.
    if (list) list->setCaption(apiExportCaption(list->caption(), response.status == 200));
    return result;
}

}  // namespace zelvar::knih
