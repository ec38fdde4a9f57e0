/*
 * Wraps the two XML wrappers behind one interface, so a filing is loaded, filled and saved by the
 * same calls whichever was chosen. The constructor creates one wrapper and leaves the other
 * pointer null; the remaining methods branch on `tag_`. The setters edit the wrapper's own
 * document in place, so `xml` and `save` work on what they wrote, and a filing has to be loaded
 * before it is filled.
 */
#include "knih/filing/filingxml.h"

namespace zelvar::knih {

namespace {

// The search runs depth first in document order, at any level below `root`. Without a match it
// gives a null node, which callers test before use.
pugi::xml_node firstElement(pugi::xml_node root, const QByteArray& name) {
    return root.find_node([&name](pugi::xml_node n) {
        return n.type() == pugi::node_element && name == n.name();
    });
}

}  // namespace

FilingXml::FilingXml(const QString& className) {
    if (className.trimmed().compare(QLatin1String("qvrappxml2016"), Qt::CaseInsensitive) == 0)
        tag_ = std::make_unique<Qvrappxml2016>();
    else
        path_ = std::make_unique<Qvrappxml>();
}

bool FilingXml::load(const QString& file) {
    loaded_ = tag_ ? tag_->load(file) : path_->load(file);
    return loaded_;
}

void FilingXml::setFormats(const QString& logic, const QString& date) {
    if (tag_) {
        tag_->p_logicvalue = logic;
        tag_->p_dateformat = date;
    } else {
        path_->p_logicvalue = logic;
        path_->p_dateformat = date;
    }
}

pugi::xml_document& FilingXml::document() { return tag_ ? tag_->p_oxml() : path_->p_oxml(); }

void FilingXml::setFirstAttribute(const QString& name, const QString& value) {
    const QByteArray n = name.toUtf8();
    pugi::xml_attribute found;
    // Returning true stops the walk, so `found` keeps the first hit; after a walk without one it
    // is empty and nothing is written.
    document().find_node([&](pugi::xml_node node) {
        if (node.type() != pugi::node_element) return false;
        found = node.attribute(n.constData());
        return bool(found);
    });
    if (found) found.set_value(value.toUtf8().constData());
}

void FilingXml::setAttributes(const QString& element,
                              const QList<QPair<QString, QString>>& values) {
    pugi::xml_node e = firstElement(document(), element.toUtf8());
    if (!e) return;
    for (const auto& [name, value] : values) {
        const QByteArray n = name.toUtf8();
        pugi::xml_attribute a = e.attribute(n.constData());
        if (!a) continue;  // the template decides which attributes exist
        const QString v = value.trimmed();
        // A value of blanks counts as empty, being trimmed above. A removed attribute is not
        // created again by a later call, because attributes missing from the element are skipped.
        if (tag_ && v.isEmpty())
            e.remove_attribute(a);
        else
            a.set_value(v.toUtf8().constData());
    }
}

void FilingXml::setFirstElementText(const QString& element, const QString& text) {
    pugi::xml_node e = firstElement(document(), element.toUtf8());
    if (e) e.text().set(text.toUtf8().constData());
}

QString FilingXml::xml() const { return tag_ ? tag_->xml() : path_->xml(); }

QString FilingXml::save(const QString& proposedName) {
    return tag_ ? tag_->save(proposedName) : path_->save(proposedName);
}

}  // namespace zelvar::knih
