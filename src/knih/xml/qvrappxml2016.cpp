/*
 * Resolves a slash-separated tag path against a live pugixml tree and reads, writes, removes or
 * clones the nodes it names. A path is split by parseTagPath, find walks the tree and keeps the
 * nodes whose ancestors satisfy endsChain, and the value and row methods act on that list. load
 * fills both doc_ and matrix_; edits go to doc_ while insertcopy takes its row from matrix_, so a
 * row can be removed first and cloned afterwards. Matches are not cached, so a call sees the tree
 * as the previous one left it.
 */
#include "knih/xml/qvrappxml2016.h"

#include <QTimeZone>
#include <functional>

#include "knih/core/services.h"
#include "knih/xml/qvrappxml.h"
#include "knih/xml/xmlconvert.h"
#include "knih/xml/xmlsave.h"

namespace zelvar::knih {

namespace {

struct TagPath {
    QStringList elements;  // element steps, outermost first
    QString attribute;     // last step "@name" without the at sign
    bool valid = false;
};

// An empty name fails, which makes "a//b" or a trailing slash an invalid path.
bool validName(const QString& s) {
    if (s.isEmpty()) return false;
    for (QChar c : s)
        if (!(c.isLetterOrNumber() || c == QLatin1Char('_') || c == QLatin1Char('-') ||
              c == QLatin1Char('.') || c == QLatin1Char(':')))
            return false;
    return true;
}

// "/Filter/@id" gives the element step "Filter" and the attribute "id"; "@id" alone gives no
// element steps, which find treats as a separate case. An early return leaves valid false, so a
// malformed path matches nothing.
TagPath parseTagPath(const QString& text) {
    TagPath p;
    QString t = text.trimmed();
    if (t.startsWith(QLatin1Char('/'))) t.remove(0, 1);
    QStringList steps = t.split(QLatin1Char('/'));
    if (!steps.isEmpty() && steps.last().startsWith(QLatin1Char('@'))) {
        p.attribute = steps.takeLast().mid(1);
        if (!validName(p.attribute)) return p;
    }
    for (const QString& s : steps)
        if (!validName(s)) return p;
    if (steps.isEmpty() && p.attribute.isEmpty()) return p;
    p.elements = steps;
    p.valid = true;
    return p;
}

// Whether `node` ends the chain `steps`, every element of the chain strictly below `start`.
bool endsChain(pugi::xml_node node, const QStringList& steps, const pugi::xml_node& start) {
    // Compared from the last step upwards: for "Filter/subId" the node must be named subId and its
    // parent Filter. Reaching start or the document node with steps left fails, so "client/name"
    // does not match a name directly below a start node client.
    for (qsizetype i = steps.size() - 1; i >= 0; --i) {
        if (!node || node == start || node.type() != pugi::node_element) return false;
        if (QString::fromUtf8(node.name()) != steps.at(i)) return false;
        node = node.parent();
    }
    return true;
}

// The text of all text nodes below `node`, joined.
QString innerText(const pugi::xml_node& node) {
    QString out;
    for (pugi::xml_node c = node.first_child(); c; c = c.next_sibling()) {
        // The parser keeps comments in the tree, so they are passed over here; CDATA counts as
        // text.
        if (c.type() == pugi::node_pcdata || c.type() == pugi::node_cdata)
            out += QString::fromUtf8(c.value());
        else if (c.type() == pugi::node_element)
            out += innerText(c);
    }
    return out;
}

void walk(pugi::xml_node node, const std::function<void(pugi::xml_node)>& visit) {
    for (pugi::xml_node c = node.first_child(); c; c = c.next_sibling()) {
        if (c.type() != pugi::node_element) continue;
        // Visiting before descending yields document order, on which taking the first match
        // relies.
        visit(c);
        walk(c, visit);
    }
}

}  // namespace

QString xmlDateTime(const QDateTime& value) {
    if (!value.isValid()) return {};
    static const QTimeZone prague(QByteArrayLiteral("Europe/Prague"));
    // Only the offset comes from Prague time; the digits written are those of the value itself,
    // whatever zone it carries.
    const QDateTime there(value.date(), value.time(), prague);
    const int offset = there.offsetFromUtc();
    // A July value has an offset of 7200 seconds, so 120 minutes, written as 02 and 00; the sign
    // is added separately.
    const int minutes = std::abs(offset) / 60;
    return value.toString(QStringLiteral("yyyy-MM-dd'T'HH:mm:ss")) +
           (offset < 0 ? QLatin1Char('-') : QLatin1Char('+')) +
           QStringLiteral("%1:%2")
               .arg(minutes / 60, 2, 10, QLatin1Char('0'))
               .arg(minutes % 60, 2, 10, QLatin1Char('0'));
}

bool Qvrappxml2016::load(const QString& path, const QString& text) {
    if (!p_silent) messages().notice(kTextXmlWait, NoticeWait::NoWait);
    // parseXml empties doc_ before it reads, so a failed load leaves no earlier document behind,
    // and matrix_ is cleared to agree. Node handles obtained before the call are dead after it.
    const bool ok = xmlconvert::parseXml(doc_, path, text, &loadError_);
    if (!ok) {
        matrix_.reset();
        if (!p_silent) {
            messages().clearNotice();
            messages().info(loadError_, kTitleWarning);
        }
        return false;
    }
    loadError_.clear();
    // A deep copy taken before any edit, so it keeps the rows and texts that later calls change or
    // remove in doc_.
    matrix_.reset(doc_);
    if (!p_silent) messages().clearNotice();
    return true;
}

std::vector<Qvrappxml2016::Match> Qvrappxml2016::find(const QString& tagPath,
                                                      pugi::xml_node start) const {
    std::vector<Match> out;
    const TagPath p = parseTagPath(tagPath);
    if (!p.valid) return out;
    if (!start) start = doc_;
    if (p.elements.isEmpty()) {
        // "@name" alone: the attribute of the start node or of any element below it.
        auto take = [&](pugi::xml_node n) {
            if (pugi::xml_attribute a = n.attribute(p.attribute.toUtf8().constData()))
                out.push_back({n, a});
        };
        if (start.type() == pugi::node_element) take(start);
        walk(start, take);
        return out;
    }
    walk(start, [&](pugi::xml_node n) {
        if (!endsChain(n, p.elements, start)) return;
        // Elements that lack the wanted attribute are left out, so the first match is the first
        // element that has it.
        if (p.attribute.isEmpty()) {
            out.push_back({n, {}});
        } else if (pugi::xml_attribute a = n.attribute(p.attribute.toUtf8().constData())) {
            out.push_back({n, a});
        }
    });
    return out;
}

Value Qvrappxml2016::getvalue(const QString& tagPath, pugi::xml_node start,
                              const QString& type) const {
    const std::vector<Match> m = find(tagPath, start);
    QString text;
    if (!m.empty())
        text =
            m.front().attr ? QString::fromUtf8(m.front().attr.value()) : innerText(m.front().node);
    const QString t = type.trimmed().toUpper();
    if (t == QLatin1String("N")) return Value(xmlconvert::parseNumber(text));
    if (t == QLatin1String("D")) return Value(xmlconvert::parseDate(text, p_dateformat));
    // The check for a match matters when the true word is empty, as in "/N": a missing node would
    // otherwise read as true.
    if (t == QLatin1String("L"))
        return Value(!m.empty() && text.trimmed() == xmlconvert::logicalWord(p_logicvalue, true));
    return Value(text);
}

QString Qvrappxml2016::valueText(const Value& value) const {
    if (const QString* s = std::get_if<QString>(&value)) return s->trimmed();
    // setvalue treats empty text as no value, so a zero clears its target unless p_numericzero is
    // set.
    if (const Decimal* d = std::get_if<Decimal>(&value))
        return d->isZero() && !p_numericzero ? QString() : xmlconvert::plainNumber(*d);
    if (const bool* b = std::get_if<bool>(&value)) return xmlconvert::logicalWord(p_logicvalue, *b);
    if (const Date* dt = std::get_if<Date>(&value))
        return xmlconvert::formatDate(*dt, p_dateformat);
    if (const QDateTime* t = std::get_if<QDateTime>(&value)) return xmlDateTime(*t);
    return {};
}

void Qvrappxml2016::setvalue(const QString& tagPath, const Value& value, pugi::xml_node start) {
    const QString text = xmlconvert::xmlSafe(valueText(value));
    const std::vector<Match> m = find(tagPath, start);
    if (m.empty()) return;
    Match first = m.front();
    if (first.attr) {
        // An empty value drops the attribute whatever p_removeemptynode says. The next call with
        // the same path then finds the following match, or none.
        if (text.isEmpty())
            first.node.remove_attribute(first.attr);
        else
            first.attr.set_value(text.toUtf8().constData());
        return;
    }
    // The element itself goes, so handles the caller holds to it become invalid.
    if (text.isEmpty() && p_removeemptynode) {
        first.node.parent().remove_child(first.node);
        return;
    }
    while (first.node.first_child()) first.node.remove_child(first.node.first_child());
    // The former children are gone by now, child elements included, so an empty value leaves an
    // element without content.
    if (!text.isEmpty())
        first.node.append_child(pugi::node_pcdata).set_value(text.toUtf8().constData());
}

XmlRemoval Qvrappxml2016::removenode(const QString& tagPath, pugi::xml_node start) {
    XmlRemoval r;
    const std::vector<Match> m = find(tagPath, start);
    if (m.empty()) return r;
    // Both neighbours are read before the loop, because a removed node can no longer be asked for
    // them. Two client elements followed by note inside clients give clients and note.
    r.ParentNode = m.front().attr ? m.front().node : m.front().node.parent();
    r.NextNode = m.back().attr ? pugi::xml_node() : m.back().node.next_sibling();
    // Removed from the last: a later match may lie inside an earlier one.
    for (auto it = m.rbegin(); it != m.rend(); ++it) {
        pugi::xml_node node = it->node;
        if (it->attr)
            node.remove_attribute(it->attr);
        else if (node.parent())
            node.parent().remove_child(node);
    }
    r.StatusOK = true;
    return r;
}

void Qvrappxml2016::getparentnextnodeandremove(const QString& tagPath, pugi::xml_node& parent,
                                               pugi::xml_node& next, pugi::xml_node start) {
    const XmlRemoval r = removenode(tagPath, start);
    // Without a match the caller still gets a parent, and the null next makes insertcopy append.
    if (!r.StatusOK) {
        parent = start ? start : pugi::xml_node(doc_);
        next = {};
        return;
    }
    parent = r.ParentNode;
    next = r.NextNode;
}

pugi::xml_node Qvrappxml2016::insertcopy(const QString& tagPath, pugi::xml_node parent,
                                         pugi::xml_node next) {
    // Searching the pristine copy finds the row even after its removal from doc_. Successive
    // copies inserted before the same next stand in call order. next must be a child of parent,
    // otherwise pugixml inserts nothing and returns null.
    const std::vector<Match> m = find(tagPath, matrix_);
    if (m.empty() || m.front().attr || !parent) return {};
    return next ? parent.insert_copy_before(m.front().node, next)
                : parent.append_copy(m.front().node);
}

QString Qvrappxml2016::save(const QString& proposedName) {
    return saveXmlDocument(doc_, p_window, proposedName);
}

void Qvrappxml2016::generlist(const QString& templatePath, const QString& target) {
    // Loading replaces the current document; afterwards doc_ holds the emptied template while
    // matrix_ keeps its original texts.
    if (!load(templatePath)) return;
    if (!p_silent) messages().notice(kTextSkeletonWait, NoticeWait::NoWait);
    QStringList paths;
    // The lambda calls itself, hence the named std::function. An element order with attribute id
    // and a plain child name gives "order/@id" and "order/name".
    std::function<void(pugi::xml_node, const QString&)> visit = [&](pugi::xml_node n,
                                                                    const QString& path) {
        bool hasElements = false;
        for (pugi::xml_node c = n.first_child(); c && !hasElements; c = c.next_sibling())
            hasElements = c.type() == pugi::node_element;
        if (!hasElements && !n.first_attribute()) {
            paths << path;
            while (n.first_child()) n.remove_child(n.first_child());
            return;
        }
        for (pugi::xml_attribute a = n.first_attribute(); a; a = a.next_attribute()) {
            // Namespace declarations are part of the form, not values to fill.
            const QString name = QString::fromUtf8(a.name());
            if (name == QLatin1String("xmlns") || name.startsWith(QLatin1String("xmlns:")))
                continue;
            paths << path + QStringLiteral("/@") + QString::fromUtf8(a.name());
            a.set_value("");
        }
        for (pugi::xml_node c = n.first_child(); c; c = c.next_sibling())
            if (c.type() == pugi::node_element)
                visit(c, path + QLatin1Char('/') + QString::fromUtf8(c.name()));
    };
    const pugi::xml_node root = doc_.document_element();
    visit(root, QString::fromUtf8(root.name()));
    writeXmlSkeleton(templatePath, paths, target.isEmpty() ? p_window : target, doc_);
    if (!p_silent) messages().clearNotice();
}

QString Qvrappxml2016::xml() const { return xmlconvert::serialize(doc_); }

}  // namespace zelvar::knih
