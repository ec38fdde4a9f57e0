// XML wrappers every window uses: `xmlload` parses XML text or a file into a document (null when
// there is none, after telling the user why) and `xmlvalue` reads the text of a node by its name
// or by a path.
#pragma once

#include <QString>
#include <memory>
#include <pugixml.hpp>

namespace zelvar::knih {

using XmlDocument = std::shared_ptr<pugi::xml_document>;

// Text containing "<" is parsed as XML; otherwise the file of that name (relative names from
// the program folder) is loaded. A missing file and a parse error are shown once; both give null.
XmlDocument xmlload(const QString& textOrFile);

// Text of the first node the name selects: a name beginning with "/" is an XPath expression used
// as it is, any other name finds the first element of that name at any depth. A null document,
// nothing selected or an expression that is not valid gives the empty text.
QString xmlvalue(const XmlDocument& doc, const QString& name);

}  // namespace zelvar::knih
