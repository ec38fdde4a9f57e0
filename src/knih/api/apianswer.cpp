/*
 * Builds the failed answer as a pugixml document and returns it as text, so the library escapes
 * markup characters in the reason.
 */
#include "knih/api/apianswer.h"

#include <pugixml.hpp>
#include <sstream>

#include "knih/xml/xmlconvert.h"

namespace zelvar::knih::api {

QString failedAnswer(const QString& reason) {
    pugi::xml_document doc;
    pugi::xml_node decl = doc.append_child(pugi::node_declaration);
    decl.append_attribute("version") = "1.0";
    decl.append_attribute("encoding") = "UTF-8";
    pugi::xml_node result = doc.append_child("Result");
    result.append_attribute("status") = "failed";
    result.append_child("Error").text().set(xmlconvert::xmlSafe(reason).toUtf8().constData());
    std::ostringstream out;
    doc.save(out, "\t", pugi::format_default, pugi::encoding_utf8);
    QString text = QString::fromUtf8(out.str());
    // Existing pairs are reduced to a line feed first; otherwise the next step would turn them
    // into two carriage returns and a line feed.
    text.replace(QLatin1String("\r\n"), QLatin1String("\n"));
    text.replace(QLatin1Char('\n'), QLatin1String("\r\n"));
    return text;
}

}  // namespace zelvar::knih::api
