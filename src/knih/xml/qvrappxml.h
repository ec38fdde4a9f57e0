// `qvrappxml`: fills XML templates and reads XML documents by the end of a path. Loading
// flattens the document into the work rows `c_XML` (one per element and per attribute, in
// document order, with the path from the root and the access path of the node); values are
// written and read by giving the end of a path, and the rows of a repeated group are walked
// with an iterator that clones the last row when it runs out ("NEXT_CLONE").
//
//   Qvrappxml x;
//   x.p_dateformat = "DD.MM.RRRR";
//   x.load(template);
//   for (row : rows) { x.startnode("/polozka", "NEXT_CLONE"); x.setvalue("polozka/castka", v); }
//   x.startnode({}, "RESET");
//   x.save("Přehled");
#pragma once

#include <QString>
#include <pugixml.hpp>
#include <vector>

#include "knih/core/value.h"

namespace zelvar::knih {

inline const QString kTextXmlWait = QStringLiteral("Čekejte, prosím, zpracovávám XML větu...");

// One row of the work cursor c_XML.
struct XmlRow {
    QString nodename;    // path: root name, then each element name, "/" between
    QString text;        // the node's text when it carries a value
    QString nodeobject;  // access path: ".p_Root.ChildNodes.Item(2).Attributes.Item(0)"
    int row = 0;         // document order from 1
    bool novalue = false;
    pugi::xml_node node;       // the element (for an attribute: its element)
    pugi::xml_attribute attr;  // the attribute, when the row is one
};

class Qvrappxml {
public:
    QString p_logicvalue = QStringLiteral("Y/N");
    QString p_dateformat = QStringLiteral("RRRR-MM-DD");
    QString p_startobject;  // the iterator's access path; empty when no iteration
    bool p_casesensitive = false;
    bool p_numericzero = false;
    bool p_test = false;
    QString p_window;  // the host window, names the remembered export folder

    // Loads a file; false (with the parser's reason shown) when it does not parse.
    bool load(const QString& path);
    // The same from XML text.
    bool loadText(const QString& xml);

    // Writes `value` (omitted: an empty value) into the first value-bearing node matching
    // `pathEnd` (after the iterator's row while iterating); nothing when none matches.
    void setvalue(const QString& pathEnd, const Value& value = {});
    // The node's text converted by `type` ("N", "D", "L"); empty text when nothing matches.
    Value getvalue(const QString& pathEnd, const QString& type = {}) const;
    // "RESET", "NEXT", "NEXT_CLONE" or none; false when no element was found.
    bool startnode(const QString& pathEnd, const QString& action = {});
    // Inserts `count` deep copies of the last matching element before it.
    void clonenode(const QString& pathEnd, int count = 1);
    // "ALL", "LEAVE_ONE" or other (the first only).
    void removenode(const QString& pathEnd, const QString& action = {});
    // Saves through the save dialog; the full path, or empty when cancelled. Closes c_XML.
    QString save(const QString& proposedName);

    // The skeleton for filling `templatePath` (xmlsave.h writeXmlSkeleton): one line per
    // value-bearing row; the emptied template beside it; the text also on the clipboard.
    // `target` defaults to the host window.
    void generlist(const QString& templatePath, const QString& target = {});

    const std::vector<XmlRow>& c_XML() const { return rows_; }
    bool isLoaded() const { return loaded_; }
    pugi::xml_document& p_oxml() { return doc_; }
    pugi::xml_node p_root() const { return doc_.document_element(); }
    // The document as XML text.
    QString xml() const;
    // The parser's reason of the last failed load.
    const QString& loadError() const { return loadError_; }

    // True when `pathEnd` matches the path `nodename` (wildcards * and ?).
    bool matches(const QString& nodename, const QString& pathEnd) const;

private:
    bool finishLoad(bool parsed);
    void flatten();
    void flattenNode(pugi::xml_node node, const QString& path, const QString& access);
    int iteratorRow() const;  // 0 when no iterator
    const XmlRow* findValueRow(const QString& pathEnd) const;
    const XmlRow* findRowAfter(const QString& pathEnd, int after) const;
    const XmlRow* lastElementRow(const QString& pathEnd) const;
    QString valueText(const Value& value) const;

    pugi::xml_document doc_;
    std::vector<XmlRow> rows_;
    bool loaded_ = false;
    QString loadError_;
};

}  // namespace zelvar::knih
