// The links to the two cloud invoice-digitisation services, `wflow` (the first) and `redque`
// (the second): a bearer token per call, the download of offered documents into `importdok`,
// the report of a saved invoice with its source document (a link or a copy under
// Dokumenty/Faktury přijaté), the export of seven code lists and the settings test; and
// `workflow`, which turns a chosen downloaded document into the work rows `c_zahlavi`,
// `c_dodavatel` and `c_polozky` of a new received invoice.
//
// Everything runs against the hosting window's DataSet and through a CloudHttp, so tests drive
// it headlessly; messages go through knih/core services.
#pragma once

#include <QString>
#include <functional>
#include <optional>

#include "knih/cloud/cloudhttp.h"
#include "knih/data/dataset.h"
#include "knih/xml/xml.h"

namespace zelvar::knih {

// Base addresses of one service: identity server (tokens), API server, web application.
struct CloudAddresses {
    QString identity;  // "https://identity.example/": connect/token lies under it
    QString api;       // first service: ends with "api/"; second: the folder holding "v1/"
    QString web;
};

// The link settings the caller fills (the main window's `p_api`); a link is present only when
// its member is set.
struct CloudLinkSettings {
    struct WflowLink {
        QString ID;
        QString Secret;
        QString Organizace;
        QString ZdrojovyDokument;  // "KOPIE" keeps a downloaded copy, "WEB" a link
        CloudAddresses addresses;
    };
    struct RedqueLink {
        QString Uzivatel;
        QString Heslo;
        QString ZdrojovyDokument;
        CloudAddresses addresses;
    };
    std::optional<WflowLink> Wflow;
    std::optional<RedqueLink> Redque;
    bool WorkFlow() const { return Wflow.has_value() || Redque.has_value(); }
};

// The chosen `importdok` row as the mapping needs it.
struct ImportDokRow {
    QString guid;
    QString api;
    QString data;
    QString doklad_id;
    QString soubor;
};
ImportDokRow importDokRow(const Cursor& importdok);

class CloudLinks {
public:
    // Status text of the current step; an empty text clears it.
    using StatusText = std::function<void(const QString&)>;
    // The list of downloaded documents opened for choosing (`importdoklady` in "SELECT" with
    // the action): the chosen row, or nothing when the user cancelled.
    using Chooser = std::function<std::optional<ImportDokRow>(const QString& action)>;

    // Without `status` the texts go to the non-waiting notice of messages().
    CloudLinks(CloudHttp& http, DataSet& set, CloudLinkSettings settings, StatusText status = {});

    void setChooser(Chooser chooser) { chooser_ = std::move(chooser); }
    // The declarations that say which tables exist (the program's schema unless set).
    void setSchema(const Schema& schema) { schema_ = &schema; }

    // Actions "IMPORT", "UPDATE..." (with "FAKTURA_VYSTAVENA" and "NOVA"), "EXPORT", "TEST".
    void wflow(const QString& action, const QString& dokladId = {});
    void redque(const QString& action, const QString& dokladId = {}, const QString& soubor = {});

    // "IMPORT...": choose a document and fill the work rows; "UPDATE...": report the saved
    // invoice to its service. Any other action gives true.
    bool workflow(const QString& action);
    bool wflowdatovaveta(const ImportDokRow& row);
    bool redquedatovaveta(const ImportDokRow& row);

private:
    enum class Service { Wflow, Redque };

    void run(Service service, const QString& action, const QString& dokladId,
             const QString& soubor);
    bool obtainToken(Service service);
    CloudResponse request(const QByteArray& method, const QString& url, const QByteArray& accept,
                          const QByteArray& body = {}, const QByteArray& contentType = {});
    QString apiUrl(Service service, const QString& path) const;
    const CloudAddresses& addresses(Service service) const;
    QString zdrojovyDokument(Service service) const;

    void importWflow();
    void importRedque();
    bool storeDocument(Service service, const QString& id, const QByteArray& body,
                       const std::function<void(Cursor&, const XmlDocument&)>& fill);
    void update(Service service, const QString& action, const QString& dokladId,
                const QString& soubor);
    void exportCodeLists(Service service);
    void testSettings(Service service);

    bool declared(const QString& table) const;
    Cursor* openTable(const QString& table);
    Cursor* createWorkCursor(const QString& name, const QString& table,
                             const TableDef& mappingColumns);
    void addMissingCode(const QString& table, const QString& code, const QString& description);
    void status(const QString& text);

    CloudHttp& http_;
    DataSet& set_;
    CloudLinkSettings settings_;
    StatusText status_;
    Chooser chooser_;
    const Schema* schema_;
    QByteArray token_;
};

}  // namespace zelvar::knih
