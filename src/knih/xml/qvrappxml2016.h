// `qvrappxml2016`: fills XML templates and reads XML documents by tag path, directly on the
// live document. A tag path is element names separated by slashes ("Filter/subId"), its last
// step may be "@name" for an attribute; it designates every node at any depth below the start
// node (the document unless one is given) whose chain of ancestors ends with those steps, and
// the first in document order is used. Beside the document it keeps a pristine copy from which
// repeated rows are cloned:
//
//   Qvrappxml2016 x;
//   x.load(template);
//   pugi::xml_node parent, next;
//   x.getparentnextnodeandremove("clients/client", parent, next);
//   for (row : rows) {
//       pugi::xml_node c = x.insertcopy("clients/client", parent, next);
//       x.setvalue("name", row.name, c);
//   }
//   x.xml();
#pragma once

#include <QString>
#include <pugixml.hpp>
#include <vector>

#include "knih/core/value.h"

namespace zelvar::knih {

// What `removenode` found and removed.
struct XmlRemoval {
    bool StatusOK = false;      // something was found and removed
    pugi::xml_node ParentNode;  // parent of the first node found
    pugi::xml_node NextNode;    // node after the last node found; null when it was the last
};

class Qvrappxml2016 {
public:
    QString p_dateformat = QStringLiteral("RRRR-MM-DD");
    QString p_logicvalue = QStringLiteral("Y/N");
    bool p_numericzero = false;
    bool p_removeemptynode = false;
    // No waiting note and no message on a failed load (the headless automation process); the
    // reason is then in loadError().
    bool p_silent = false;
    QString p_window;  // the host window, names the remembered export folder

    // Parses `text` when given, else the file; false when the document does not parse.
    bool load(const QString& path, const QString& text = {});

    Value getvalue(const QString& tagPath, pugi::xml_node start = {},
                   const QString& type = {}) const;
    void setvalue(const QString& tagPath, const Value& value = {}, pugi::xml_node start = {});
    XmlRemoval removenode(const QString& tagPath, pugi::xml_node start = {});
    // Removes the matches; `parent` and `next` as in XmlRemoval (the start node and null when
    // nothing matched).
    void getparentnextnodeandremove(const QString& tagPath, pugi::xml_node& parent,
                                    pugi::xml_node& next, pugi::xml_node start = {});
    // A deep copy of the first element of `tagPath` in the pristine copy, inserted into
    // `parent` before `next` (at the end when next is null); null when the copy has none.
    pugi::xml_node insertcopy(const QString& tagPath, pugi::xml_node parent, pugi::xml_node next);

    // Saves through the save dialog; the full path, or empty when cancelled.
    QString save(const QString& proposedName);

    // The skeleton for filling `templatePath` (xmlsave.h writeXmlSkeleton): one line per
    // element without child elements or attributes and per attribute, by tag path from the
    // root element; the emptied template beside it. `target` defaults to the host window.
    void generlist(const QString& templatePath, const QString& target = {});

    pugi::xml_document& p_oxml() { return doc_; }
    pugi::xml_document& p_oxmlmatrix() { return matrix_; }
    QString xml() const;
    const QString& loadError() const { return loadError_; }

    // The matches of `tagPath` below `start`, in document order; none for an invalid path.
    struct Match {
        pugi::xml_node node;       // the element (for an attribute: its element)
        pugi::xml_attribute attr;  // set when the match is an attribute
    };
    std::vector<Match> find(const QString& tagPath, pugi::xml_node start) const;

private:
    QString valueText(const Value& value) const;

    pugi::xml_document doc_;
    pugi::xml_document matrix_;
    QString loadError_;
};

// Year-month-dayThh:mm:ss with the offset Prague had at that moment: +01:00 in winter,
// +02:00 in summer ("2024-01-31T08:05:00+01:00"); empty for an invalid date-time.
QString xmlDateTime(const QDateTime& value);

}  // namespace zelvar::knih
