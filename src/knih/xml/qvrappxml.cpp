/*
 * Holds an XML document as a pugixml tree with a flat list of rows for its elements and
 * attributes, and finds, reads and changes values by the end of their path. Loading fills both;
 * searches go over the rows, and changes reach the tree through the handles the rows carry.
 * Cloning and removing rebuild the rows, so a row pointer must not be kept across them.
 * p_startobject, the access path of one row, sets where value searches begin.
 */
#include "knih/xml/qvrappxml.h"

#include <QRegularExpression>

#include "knih/core/services.h"
#include "knih/xml/xmlconvert.h"
#include "knih/xml/xmlsave.h"

namespace zelvar::knih {

namespace {

// CDATA counts as text, so an element holding only CDATA is still a leaf with a value.
bool isTextNode(const pugi::xml_node& n) {
    return n.type() == pugi::node_pcdata || n.type() == pugi::node_cdata;
}

}  // namespace

bool Qvrappxml::load(const QString& path) {
    messages().notice(kTextXmlWait, NoticeWait::NoWait);
    return finishLoad(xmlconvert::parseXml(doc_, path, {}, &loadError_));
}

bool Qvrappxml::loadText(const QString& xml) {
    messages().notice(kTextXmlWait, NoticeWait::NoWait);
    if (xml.isEmpty()) {
        // No parser runs on this path, so the former document has to be dropped here.
        doc_.reset();
        loadError_ = QStringLiteral("Dokument je prázdný.");
        return finishLoad(false);
    }
    return finishLoad(xmlconvert::parseXml(doc_, {}, xml, &loadError_));
}

bool Qvrappxml::finishLoad(bool parsed) {
    // Position and rows go first, even when parsing failed, because their handles belong to the
    // former tree.
    p_startobject.clear();
    rows_.clear();
    loaded_ = parsed;
    if (!parsed) {
        messages().clearNotice();
        messages().info(loadError_, kTitleWarning);
        return false;
    }
    loadError_.clear();
    flatten();
    messages().clearNotice();
    return true;
}

void Qvrappxml::flatten() {
    rows_.clear();
    const pugi::xml_node root = doc_.document_element();
    if (root) flattenNode(root, QString::fromUtf8(root.name()), QStringLiteral(".p_Root"));
}

// Adds the element, then its attributes, then its children, so row numbers follow document order,
// on which the searches rely. <a k="1"><b>x</b></a> gives a, a/k and a/b, with a/b reached as
// .p_Root.ChildNodes.Item(0).
void Qvrappxml::flattenNode(pugi::xml_node node, const QString& path, const QString& access) {
    if (node.type() != pugi::node_element) return;  // comments and instructions carry nothing
    const bool hasAttributes = bool(node.first_attribute());
    // The first child alone decides: an element that starts with text counts as a leaf, and
    // nothing below it gets a row.
    const bool hasChildren = node.first_child() && !isTextNode(node.first_child());
    // Value searches skip novalue rows. <b k="1">x</b> is normally such a row because of its
    // attribute; with p_test set it carries the value x.
    const bool novalue = p_test ? (hasChildren && !hasAttributes) : (hasAttributes || hasChildren);
    XmlRow r;
    r.nodename = path;
    r.text = novalue ? QString() : QString::fromUtf8(node.text().get());
    r.nodeobject = access;
    // Numbers start at 1, which leaves 0 to mean "before the first row".
    r.row = int(rows_.size()) + 1;
    r.novalue = novalue;
    r.node = node;
    rows_.push_back(r);

    int position = 0;
    for (pugi::xml_attribute a = node.first_attribute(); a; a = a.next_attribute(), ++position) {
        const QString name = QString::fromUtf8(a.name());
        // The skipped xmlns still advances position, so an attribute after it keeps its true
        // index, Item(1). Prefixed declarations such as xmlns:xsi do get rows.
        if (name == QLatin1String("xmlns")) continue;
        XmlRow ar;
        ar.nodename = path + QLatin1Char('/') + name;
        ar.text = QString::fromUtf8(a.value());
        ar.nodeobject = access + QStringLiteral(".Attributes.Item(%1)").arg(position);
        ar.row = int(rows_.size()) + 1;
        ar.node = node;
        ar.attr = a;
        rows_.push_back(ar);
    }
    if (!hasChildren) return;
    // Counts text and comment nodes too, although they get no row, so the index is the true child
    // position.
    int index = 0;
    for (pugi::xml_node c = node.first_child(); c; c = c.next_sibling(), ++index)
        flattenNode(c, path + QLatin1Char('/') + QString::fromUtf8(c.name()),
                    access + QStringLiteral(".ChildNodes.Item(%1)").arg(index));
}

// "b/c" matches "a/b/c" but also "a/xb/c"; a leading slash ties it to a whole name. An empty end
// matches every path.
bool Qvrappxml::matches(const QString& nodename, const QString& pathEnd) const {
    // The path end preceded by an asterisk, as a whole-text pattern.
    QString pattern = QStringLiteral(".*");
    for (QChar c : pathEnd) {
        if (c == QLatin1Char('*'))
            pattern += QStringLiteral(".*");
        else if (c == QLatin1Char('?'))
            pattern += QLatin1Char('.');
        else
            pattern += QRegularExpression::escape(QString(c));
    }
    QRegularExpression re(QRegularExpression::anchoredPattern(pattern),
                          p_casesensitive ? QRegularExpression::NoPatternOption
                                          : QRegularExpression::CaseInsensitiveOption);
    return re.match(nodename).hasMatch();
}

// Gives 0 also when the remembered path no longer exists, and searches then start from the top.
int Qvrappxml::iteratorRow() const {
    if (p_startobject.isEmpty()) return 0;
    for (const XmlRow& r : rows_)
        if (r.nodeobject == p_startobject) return r.row;
    return 0;
}

// The start row itself is not a candidate, but its attributes are. The search does not stop at the
// end of the start element; it runs on to the last row.
const XmlRow* Qvrappxml::findValueRow(const QString& pathEnd) const {
    const int after = iteratorRow();
    for (const XmlRow& r : rows_)
        if (r.row > after && !r.novalue && matches(r.nodename, pathEnd)) return &r;
    return nullptr;
}

// Unlike findValueRow this passes over attributes and accepts elements without a value.
const XmlRow* Qvrappxml::findRowAfter(const QString& pathEnd, int after) const {
    for (const XmlRow& r : rows_)
        if (r.row > after && !r.attr && matches(r.nodename, pathEnd)) return &r;
    return nullptr;
}

const XmlRow* Qvrappxml::lastElementRow(const QString& pathEnd) const {
    const XmlRow* last = nullptr;
    for (const XmlRow& r : rows_)
        if (!r.attr && matches(r.nodename, pathEnd)) last = &r;
    return last;
}

QString Qvrappxml::valueText(const Value& value) const {
    if (const QString* s = std::get_if<QString>(&value)) return s->trimmed();
    if (const Decimal* d = std::get_if<Decimal>(&value)) {
        // Zero is written as empty text unless p_numericzero is set; other numbers get a decimal
        // comma, 12.5 becoming "12,5".
        if (d->isZero() && !p_numericzero) return {};
        QString s = xmlconvert::plainNumber(*d);
        s.replace(QLatin1Char('.'), QLatin1Char(','));
        return s;
    }
    if (const bool* b = std::get_if<bool>(&value)) return xmlconvert::logicalWord(p_logicvalue, *b);
    if (const Date* dt = std::get_if<Date>(&value))
        return xmlconvert::formatDate(*dt, p_dateformat);
    // The time of day is dropped, and an invalid value gives empty text.
    if (const QDateTime* t = std::get_if<QDateTime>(&value))
        return t->isValid() ? xmlconvert::formatDate(Date(t->date()), p_dateformat) : QString();
    return {};
}

// Changes the first match only; a path that is not found is ignored without a message.
void Qvrappxml::setvalue(const QString& pathEnd, const Value& value) {
    const XmlRow* found = findValueRow(pathEnd);
    if (!found) return;
    const QString text = xmlconvert::xmlSafe(valueText(value));
    const QByteArray utf8 = text.toUtf8();
    if (found->attr) {
        pugi::xml_attribute a = found->attr;
        a.set_value(utf8.constData());
    } else {
        // All old content goes first, as text may be split into several nodes. An empty value
        // leaves the element without a text node.
        pugi::xml_node n = found->node;
        while (n.first_child()) n.remove_child(n.first_child());
        if (!text.isEmpty()) n.append_child(pugi::node_pcdata).set_value(utf8.constData());
    }
    // Updated by hand, because no flatten follows.
    const_cast<XmlRow*>(found)->text = text;
}

Value Qvrappxml::getvalue(const QString& pathEnd, const QString& type) const {
    const XmlRow* found = findValueRow(pathEnd);
    // A missing path gives an empty text whatever type was asked for, so callers of "N" or "D"
    // must be ready for a string.
    if (!found) return Value(QString());
    const QString text = found->attr ? QString::fromUtf8(found->attr.value())
                                     : QString::fromUtf8(found->node.text().get());
    const QString t = type.trimmed().toUpper();
    if (t == QLatin1String("N")) return Value(xmlconvert::parseNumber(text));
    if (t == QLatin1String("D")) return Value(xmlconvert::parseDate(text, p_dateformat));
    if (t == QLatin1String("L"))
        return Value(text.trimmed() == xmlconvert::logicalWord(p_logicvalue, true));
    return Value(text);
}

bool Qvrappxml::startnode(const QString& pathEnd, const QString& action) {
    const QString a = action.trimmed().toUpper();
    if (a == QLatin1String("RESET")) {
        p_startobject.clear();
        return true;
    }
    const bool next = a == QLatin1String("NEXT") || a == QLatin1String("NEXT_CLONE");
    const int current = iteratorRow();
    // Without a valid position, NEXT and NEXT_CLONE search from the top like a first call.
    if (next && current > 0) {
        const XmlRow* found = findRowAfter(pathEnd, current);
        if (!found) {
            // The position stays on the last match, so a loop can end here and still work with it.
            if (a == QLatin1String("NEXT")) return false;
            // The copy goes in before the last match. If that match was current at Item(2), the
            // copy takes Item(2) and its row number, and the original, now Item(3), is found after
            // it.
            clonenode(pathEnd, 1);
            found = findRowAfter(pathEnd, current);
        }
        p_startobject = found ? found->nodeobject : QString();
        return found != nullptr;
    }
    const XmlRow* first = findRowAfter(pathEnd, 0);
    p_startobject = first ? first->nodeobject : QString();
    return first != nullptr;
}

// Copies carry the attributes, children and values of the last match; count 2 turns one match into
// three equal siblings.
void Qvrappxml::clonenode(const QString& pathEnd, int count) {
    const XmlRow* last = lastElementRow(pathEnd);
    if (!last || count < 1) return;
    pugi::xml_node element = last->node;
    pugi::xml_node parent = element.parent();
    for (int i = 0; i < count; ++i) parent.insert_copy_before(element, element);
    flatten();
}

// Removes the first match by default and every match with ALL. LEAVE_ONE looks only after the
// current position and spares the last match: of four it removes three, of one none.
void Qvrappxml::removenode(const QString& pathEnd, const QString& action) {
    const QString a = action.trimmed().toUpper();
    const int after = a == QLatin1String("LEAVE_ONE") ? iteratorRow() : 0;
    std::vector<const XmlRow*> found;
    for (const XmlRow& r : rows_)
        if (r.row > after && matches(r.nodename, pathEnd)) found.push_back(&r);
    if (found.empty()) return;
    if (a == QLatin1String("LEAVE_ONE"))
        found.pop_back();
    else if (a != QLatin1String("ALL"))
        found.resize(1);
    // Handles first: removing a node invalidates the rows below it.
    std::vector<std::pair<pugi::xml_node, pugi::xml_attribute>> targets;
    // Matches come in document order, so an enclosing element is listed here before anything
    // inside it is tested.
    std::vector<pugi::xml_node> removedElements;
    for (const XmlRow* r : found) {
        // A node inside an element that goes anyway is not removed twice.
        bool inside = false;
        // For an attribute the walk starts at its owner, for an element at its parent.
        for (pugi::xml_node p = r->attr ? r->node : r->node.parent(); p && !inside; p = p.parent())
            for (const pugi::xml_node& e : removedElements) inside = inside || e == p;
        if (inside) continue;
        targets.emplace_back(r->node, r->attr);
        if (!r->attr) removedElements.push_back(r->node);
    }
    for (auto& [node, attr] : targets) {
        if (attr) {
            pugi::xml_node owner = node;
            owner.remove_attribute(attr);
        } else if (node.parent()) {
            node.parent().remove_child(node);
        }
    }
    // p_startobject is not reset, so its path may now name a following sibling or nothing.
    flatten();
}

QString Qvrappxml::save(const QString& proposedName) {
    const QString path = saveXmlDocument(doc_, p_window, proposedName);
    // Searches find nothing until the next load, while the tree stays and xml() still works.
    rows_.clear();  // the work cursor is closed whatever the user chose
    return path;
}

// Empties each value in the template, collects the value paths and has the skeleton written from
// both. A failed load has already shown its message.
void Qvrappxml::generlist(const QString& templatePath, const QString& target) {
    if (!load(templatePath)) return;
    messages().notice(kTextSkeletonWait, NoticeWait::NoWait);
    QStringList paths;
    for (XmlRow& r : rows_) {
        if (r.novalue) continue;
        paths << r.nodename;
        if (r.attr) {
            r.attr.set_value("");
        } else {
            while (r.node.first_child()) r.node.remove_child(r.node.first_child());
        }
        r.text.clear();
    }
    const QString text =
        writeXmlSkeleton(templatePath, paths, target.isEmpty() ? p_window : target, doc_);
    // The clipboard is reached through an optional hook; without it the text is not copied.
    if (!text.isEmpty() && xmlSaveHooks().setClipboardText) xmlSaveHooks().setClipboardText(text);
    messages().clearNotice();
}

QString Qvrappxml::xml() const { return xmlconvert::serialize(doc_); }

}  // namespace zelvar::knih
