// `xmlexportdoklad`: the export of a list's current document to a file in the document XML
// (documentxml.h), which another installation imports. The list window hands over its name,
// its book (`p_source`) and its set of tables with the current row; without a path the user
// chooses the file through the injectable `SaveFileDialog`, starting in the folder of the last
// export (`pm_cesta` of the workstation settings file `XMLExport`).
//
//   DocumentList list{"faktury", "fakvyst", set, set.cursor("fakvyst")};
//   if (DbError e = xmlexportdoklad(list, {}, &dialog)) ...   // the error handler reports it
#pragma once

#include <QString>
#include <optional>

#include "knih/data/dataset.h"
#include "knih/docxml/documentxml.h"
#include "knih/settings/variables.h"

namespace zelvar::knih {

// A document kind of the export: its tables and the default file name (+ number).
struct ExportKind {
    QString header;       // "fakvyst"
    QString items;        // "fvpoloz"
    QString defaultName;  // "Faktura číslo "
};
// The kind of the list `window` showing the book `source` ("faktury"/"fakvyst" ...,
// "pepokladna", "pebanka", "peinterni", "skldoklady", "objednavky"/"objvyst" ...); nullopt for
// any other list.
std::optional<ExportKind> exportKind(const QString& window, const QString& source);

// The company identification settings `uzivatel` of the open company; nullopt when the file
// does not exist or cannot be read.
std::optional<VariableSet> companyIdentification();
// The supplier row `c_dodavatel` built from them (each text trimmed and cut to its width, the
// post code without its blanks).
DocumentXml::Record dodavatelRecord(const VariableSet& identification);

// The document XML of document `doklad` of `kind`: its header row with the partner's phone,
// mobile and e-mail from `adresy`, its items with the catalog code and EAN when the catalog
// `katalog` is open in `set`, the reverse-charge lines of a received invoice and, when given,
// the supplier. Every row is read by bound parameters, in both storage modes.
Result<DocumentXml> documentXml(DataSet& set, const ExportKind& kind, const QString& doklad,
                                const std::optional<DocumentXml::Record>& dodavatel);

// The file dialog of the export: "save as" in `folder` (empty: the current one) proposing
// `defaultName` with the extension; the chosen full path, empty when the user cancelled.
class SaveFileDialog {
public:
    virtual ~SaveFileDialog() = default;
    virtual QString saveFileName(const QString& folder, const QString& defaultName,
                                 const QString& extension, const QString& prompt) = 0;
};
inline const QString kTextFileNamePrompt = QStringLiteral("Název souboru:");
inline const QString kXmlExportSettings = QStringLiteral("XMLExport");

// The list whose current document is exported.
struct DocumentList {
    QString window;         // "faktury"
    QString source;         // p_source: "fakvyst", "fakprij", "objvyst", "objprij"
    DataSet& set;           // the list's private set of tables
    const Cursor& current;  // the list's row: its `doklad` (trimmed) is the document
};

// Exports the current document to `path` (its folder created when missing); without a path
// the user chooses the file and its folder is kept as the last export folder. A list of
// another kind and a cancelled dialog export nothing. A failure to read, to create the folder
// or to write the file is returned for the global error handler.
DbError xmlexportdoklad(const DocumentList& list, const QString& path = {},
                        SaveFileDialog* dialog = nullptr);

// The document XML of the current document as a temporary file (localtempfile + ".XML") for
// an e-mail's data attachment, deleted when this object goes (after the print dialog closed).
class TemporaryDocumentXml {
public:
    explicit TemporaryDocumentXml(const DocumentList& list);
    ~TemporaryDocumentXml();
    TemporaryDocumentXml(const TemporaryDocumentXml&) = delete;
    TemporaryDocumentXml& operator=(const TemporaryDocumentXml&) = delete;
    const QString& path() const { return path_; }  // empty when nothing was written
    const DbError& error() const { return error_; }

private:
    QString path_;
    DbError error_;
};

}  // namespace zelvar::knih
