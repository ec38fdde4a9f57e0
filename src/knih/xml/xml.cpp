/*
 * Turns XML text or a file name into a shared pugixml document and reads single texts out of it by
 * XPath. xmlload brings the input to an encoding the parser can read and reports a failure to the
 * user before returning null. xmlvalue accepts that null and stays silent, so the two can be
 * chained without a check between them.
 */
#include "knih/xml/xml.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>

#include "knih/core/appstate.h"
#include "knih/core/cp1250.h"
#include "knih/core/services.h"

namespace zelvar::knih {

namespace {

// The parser knows no Windows-1250; files that declare it are converted here first.
bool declaresCp1250(const QByteArray& content) {
    // Reading the bytes as Latin-1 maps each to one character, so the ASCII declaration can be
    // matched before the encoding is known.
    static const QRegularExpression decl(
        QStringLiteral("^\\s*<\\?xml[^>]*encoding\\s*=\\s*[\"'](windows-1250|cp1250)[\"']"),
        QRegularExpression::CaseInsensitiveOption);
    return decl.match(QString::fromLatin1(content.left(200))).hasMatch();
}

QString resolvedPath(const QString& name) {
    // Without a program folder a relative name stays as it is and resolves against the current
    // directory.
    if (QFileInfo(name).isAbsolute() || appState().programDir.isEmpty()) return name;
    return QDir(appState().programDir).filePath(name);
}

}  // namespace

XmlDocument xmlload(const QString& textOrFile) {
    QByteArray utf8;
    // Text from a QString is re-encoded as UTF-8, so this forced encoding overrides whatever its
    // declaration names.
    pugi::xml_encoding encoding = pugi::encoding_utf8;
    if (textOrFile.contains(QLatin1Char('<'))) {
        utf8 = textOrFile.toUtf8();
    } else {
        const QString path = resolvedPath(textOrFile);
        QFile file(path);
        if (textOrFile.isEmpty() || !QFileInfo(path).isFile() || !file.open(QIODevice::ReadOnly)) {
            messages().info(QStringLiteral("Proměnná nebo soubor neexistuje."), kTitleWarning);
            return nullptr;
        }
        utf8 = file.readAll();
        if (declaresCp1250(utf8)) {
            utf8 = fromCp1250(utf8).toUtf8();
        } else {
            encoding = pugi::encoding_auto;  // byte-order mark or declaration decide
        }
    }
    auto doc = std::make_shared<pugi::xml_document>();
    // load_buffer works on its own copy, so the bytes may be released when the function returns.
    const pugi::xml_parse_result result =
        doc->load_buffer(utf8.constData(), size_t(utf8.size()), pugi::parse_default, encoding);
    if (!result) {
        messages().info(QString::fromUtf8(result.description()), QStringLiteral("Upozornění"));
        return nullptr;
    }
    return doc;
}

QString xmlvalue(const XmlDocument& doc, const QString& name) {
    if (!doc) return QString();
    // "castka" becomes "//castka" and "polozka/castka" becomes "//polozka/castka"; "/a/b" stays
    // anchored at the root.
    const QString path = name.startsWith(QLatin1Char('/')) ? name : QStringLiteral("//") + name;
    try {
        const pugi::xpath_query query(path.toUtf8().constData());
        // A valid expression such as "/a = 1" yields a boolean, and selecting a node with it would
        // fail. Invalid syntax throws in the constructor above instead.
        if (query.return_type() != pugi::xpath_type_node_set) return QString();
        const pugi::xpath_node node = doc->select_node(query);
        if (!node) return QString();
        // The text of a node: an attribute's value or all text below an element, without the
        // surrounding white space (as the XML DOM reports it).
        const pugi::string_t text = node.attribute() ? pugi::string_t(node.attribute().value())
                                                     : pugi::xpath_query(".").evaluate_string(node);
        return QString::fromUtf8(text.c_str()).trimmed();
    } catch (const pugi::xpath_exception&) {
        return QString();
    }
}

}  // namespace zelvar::knih
