// `archivdokladyxml`: after an edit window saved a document or a code-list row, its copy in
// the document XML goes into the archive folder and, when the company's web export settings
// (webexport.h) name a server for the table, is posted to it. Nothing happens unless the
// folder "Archiv dokladů ve formátu XML" of the program folder or the settings file exists.
//
// Archive files: <archive>/<kind folder>/agenda <company>/<yyyy.mm.dd>/<document name> číslo
// <number>.xml, so a later save on the same day replaces the day's file and a save on another
// day adds one in that day's folder. The number is made a plain file name (helpers.h): a
// number holding "/", "\" or ".." never names a file outside the archive folder.
#pragma once

#include <QDate>
#include <QString>
#include <optional>

#include "knih/data/dataset.h"
#include "knih/docxml/documentxml.h"
#include "knih/docxml/httpclient.h"
#include "knih/secrets/secretstore.h"

namespace zelvar::knih {

inline const QString kArchiveFolderName = QStringLiteral("Archiv dokladů ve formátu XML");
inline const QString kTextCloudExport = QStringLiteral("Exportuji data na cloud ...");
inline const QString kMarkerApiOk = QStringLiteral(" (API export OK)");
inline const QString kMarkerApiFail = QStringLiteral(" (API export fail)");

// What a saved table is archived as.
struct ArchiveKind {
    QString header;        // "fakvyst"
    QString itemView;      // the edit window's item cursor "fvpolozv"; empty: no items
    QString folder;        // "Faktury vystavené"
    QString documentName;  // "Faktura vystavená"
};
// nullopt for a table that is not archived.
std::optional<ArchiveKind> archiveKind(const QString& table);

// <program folder>/Archiv dokladů ve formátu XML
QString archiveFolder();
// The archive file of the record numbered `number` of `kind` saved on `day` in `company`.
QString archiveFile(const ArchiveKind& kind, const QString& company, const QDate& day,
                    const QString& number);

// The caption without an earlier " (API export OK)" / " (API export fail)", with the marker
// of this post.
QString apiExportCaption(const QString& caption, bool ok);

// The window behind the saving edit window (the list that opened it), whose caption shows
// the outcome of the last post.
class CaptionHolder {
public:
    virtual ~CaptionHolder() = default;
    virtual QString caption() const = 0;
    virtual void setCaption(const QString& caption) = 0;
};

struct ArchiveResult {
    DbError error;          // the archive or log file could not be written (for the error handler)
    bool reachable = true;  // false: the web service could not be reached, nothing posted
};

class DocumentArchive {
public:
    // `set` is the saving edit window's set: the header table open under its name on the
    // saved row, the item view under its name.
    DocumentArchive(DataSet& set, HttpClient& http, SecretStore& secrets)
        : set_(set), http_(http), secrets_(secrets) {}

    // `action` is the saving window's ("pridat", "kopirovat", "opravit"; "editovat" when it
    // names none): new documents are posted with "create", changed ones with "update".
    ArchiveResult archivdokladyxml(const QString& table,
                                   const QString& action = QStringLiteral("editovat"),
                                   CaptionHolder* list = nullptr);

    // The archive XML of the saved row: `c_zahlavi` (all columns and the guid), then the
    // items `c_polozky` or, for a contract with a partner, `c_firma`.
    Result<DocumentXml> archiveXml(const ArchiveKind& kind);

private:
    ArchiveResult post(const QString& settingsFile, const QString& table, const QString& action,
                       const QByteArray& xml, CaptionHolder* list);

    DataSet& set_;
    HttpClient& http_;
    SecretStore& secrets_;
};

}  // namespace zelvar::knih
