/*
 * Reads the settings file line by line into lower-case key and value pairs, handing access keys to
 * the secret store on the way, and answers later questions from those pairs. `target` joins both
 * sources: the server, header name and log file come from the pairs, the key value from the pairs
 * first and then from the store. The last two functions only build text, the address to post to
 * and the log content.
 */
#include "knih/docxml/webexport.h"

#include <QFile>
#include <QFileInfo>
#include <QStringDecoder>

#include "knih/core/appstate.h"
#include "knih/core/cp1250.h"
#include "knih/core/text.h"
#include "knih/docxml/documentxml.h"

namespace zelvar::knih {

namespace {

// In lower case because `read` lowers each key before comparing it with this prefix.
const QString kKeyValuePrefix = QStringLiteral("apikeyvalue_");

// The administrator writes the file in UTF-8 or in the Windows code page.
QString decodeLine(const QByteArray& line) {
    // Each line is decoded on its own, so a single line in the code page does not change how the
    // UTF-8 lines are read.
    QStringDecoder utf8(QStringDecoder::Utf8);
    const QString text = utf8.decode(line);
    return utf8.hasError() ? fromCp1250(line) : text;
}

}  // namespace

QString webExportSettingsFile(const QString& dic) {
    return appState().dataDir() + QStringLiteral("/ExportDokladyXMLApi_") +
           validfilename(dic.trimmed()) + QStringLiteral(".cfg");
}

// Only the file name enters the secret's name, not its folder, so a settings file moved elsewhere
// still finds its keys. `read` and `target` must both build the name here, or a stored key would
// not be found again.
QString WebExportSettings::secretName(const QString& path, const QString& table) {
    return QStringLiteral("webexport:") + QFileInfo(path).fileName().toLower() + u':' +
           table.trimmed().toLower();
}

std::optional<WebExportSettings> WebExportSettings::read(const QString& path,
                                                         SecretStore& secrets) {
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly)) return std::nullopt;
    const QList<QByteArray> lines = f.readAll().split('\n');
    f.close();

    WebExportSettings out;
    out.path_ = path;
    // Only the address is kept, so the store must outlive these settings.
    out.secrets_ = &secrets;
    QList<QByteArray> kept;
    bool moved = false;
    for (const QByteArray& raw : lines) {
        QByteArray line = raw;
        if (line.endsWith('\r')) line.chop(1);
        const QString text = decodeLine(line);
        const QString trimmed = text.trimmed();
        const qsizetype eq = text.indexOf(u'=');
        if (trimmed.isEmpty() || trimmed.startsWith(u'*') || eq < 0) {
            // Kept as raw bytes, with any carriage return, so a rewritten file differs only by the
            // removed key lines.
            kept << raw;
            continue;
        }
        const QString key = text.left(eq).trimmed().toLower();
        const QString value = text.mid(eq + 1).trimmed();
        // An `ApiKeyValue_` line with nothing after "=" is not stored and so does not overwrite a
        // key stored earlier; a filled one replaces it.
        if (key.startsWith(kKeyValuePrefix) && !value.isEmpty()) {
            const QString table = key.mid(kKeyValuePrefix.size());
            // `put` returns an error that tests true on failure, so this branch is the success:
            // the line is left out of both `kept` and `values_`. On failure the line falls through
            // and stays in both.
            if (!secrets.put(secretName(path, table), value.toUtf8())) {
                moved = true;
                continue;
            }
        }
        out.values_.append({key, value});
        kept << raw;
    }
    if (moved) {
        // When the file cannot be written the key is stored anyway and the file keeps it.
        writeFileAtomically(path, kept.join('\n'));
    }
    return out;
}

QString WebExportSettings::value(const QString& key) const {
    const QString k = key.toLower();
    // When a key is written twice, the first line wins.
    for (const auto& [name, value] : values_)
        if (name == k) return value;
    return {};
}

std::optional<WebExportTarget> WebExportSettings::target(const QString& table) const {
    const QString t = table.trimmed().toLower();
    WebExportTarget out;
    out.server = value(QStringLiteral("apiserver_") + t);
    if (out.server.isEmpty()) return std::nullopt;
    out.keyName = value(QStringLiteral("apikeyname_") + t).toUtf8();
    out.keyValue = value(kKeyValuePrefix + t).toUtf8();
    // Reached after a successful move or when the file has no filled key line. A secret that
    // cannot be opened gives an empty key value, not a failure.
    if (out.keyValue.isEmpty() && secrets_)
        out.keyValue = secrets_->get(secretName(path_, t)).value_or(QByteArray());
    out.logFile = value(QStringLiteral("logfile"));
    return out;
}

// For example, `/in` with "pridat" becomes `/in?command=create`, and `/in?x=1` with any other
// action becomes `/in?x=1&command=update`.
QString webExportAddress(const QString& server, const QString& action) {
    const QString a = action.trimmed().toLower();
    const bool create = a == QLatin1String("pridat") || a == QLatin1String("kopirovat");
    const QString parameter =
        QStringLiteral("command=") + (create ? QStringLiteral("create") : QStringLiteral("update"));
    if (!server.contains(u'?')) return server + u'?' + parameter;
    if (server.endsWith(u'?') || server.endsWith(u'&')) return server + parameter;
    return server + u'&' + parameter;
}

// The body is appended byte for byte without decoding, while the status text is written in UTF-8.
QByteArray webExportLog(int status, const QString& statusText, const QByteArray& body) {
    return "Status: " + QByteArray::number(status) + ", " + statusText.toUtf8() +
           "\nResponse text:\n" + body;
}

}  // namespace zelvar::knih
