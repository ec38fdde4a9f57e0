// The web export settings of a company: the text file Data/ExportDokladyXMLApi_<DIČ>.cfg
// that the administrator writes, one "key=value" a line ("*" lines and empty lines ignored,
// keys in any letter case, the value everything after the first "="):
//   ApiServer_<table>    the HTTPS address the documents of that header table are posted to
//   ApiKeyName_<table>   the name of an extra request header carrying the access key
//   ApiKeyValue_<table>  that header's value
//   LogFile              the file receiving the outcome of the last post
// The access key is not kept in the file: the first reading moves an ApiKeyValue_ line into
// this installation's secret store (secretstore.h) and writes the file again without it;
// afterwards the key comes from the store alone. It is never logged.
#pragma once

#include <QByteArray>
#include <QList>
#include <QPair>
#include <QString>
#include <optional>

#include "knih/data/error.h"
#include "knih/secrets/secretstore.h"

namespace zelvar::knih {

// Data/ExportDokladyXMLApi_ + the VAT number (trimmed, reduced by validfilename) + ".cfg".
QString webExportSettingsFile(const QString& dic);

// The post target of one header table.
struct WebExportTarget {
    QString server;      // as configured
    QByteArray keyName;  // empty: no key header
    QByteArray keyValue;
    QString logFile;  // empty: no log
};

class WebExportSettings {
public:
    // Reads the file; nullopt when it does not exist or cannot be read. Moves access keys
    // written in clear into `secrets` (see above); a key that cannot be stored stays in the
    // file and is used from there this time.
    static std::optional<WebExportSettings> read(const QString& path, SecretStore& secrets);

    // The value of a key (any letter case); empty when the file does not have it.
    QString value(const QString& key) const;
    // The target of `table`; nullopt when no server is named for it.
    std::optional<WebExportTarget> target(const QString& table) const;

    // Name in the secret store of the access key of `table` for the settings file `path`.
    static QString secretName(const QString& path, const QString& table);

private:
    QString path_;
    QList<QPair<QString, QString>> values_;  // key in lower case, value
    SecretStore* secrets_ = nullptr;
};

// The address with "command=create" or "command=update": after "?" when it has no query yet,
// else after "&". "pridat" and "kopirovat" create, any other action updates.
QString webExportAddress(const QString& server, const QString& action);

// What the log file receives: "Status: 200, OK", a line break, "Response text:", a line
// break and the response body.
QByteArray webExportLog(int status, const QString& statusText, const QByteArray& body);

}  // namespace zelvar::knih
