// The filing's XML as the filing dialogs fill it, over either XML wrapper the host chose
// (`qvrappxml` by path or `qvrappxml2016` by tag): formats, the software identification, the
// attributes of one record and the text of one element.
#pragma once

#include <QList>
#include <QPair>
#include <QString>
#include <memory>

#include "knih/xml/qvrappxml.h"
#include "knih/xml/qvrappxml2016.h"

namespace zelvar::knih {

class FilingXml {
public:
    // "qvrappxml" (also when empty) or "qvrappxml2016", any letter case.
    explicit FilingXml(const QString& className = {});

    bool is2016() const { return bool(tag_); }
    Qvrappxml* byPath() const { return path_.get(); }
    Qvrappxml2016* byTag() const { return tag_.get(); }

    bool load(const QString& file);
    bool isLoaded() const { return loaded_; }
    void setFormats(const QString& logic, const QString& date);
    pugi::xml_document& document();

    // The first attribute of that name anywhere in the document; nothing when there is none.
    void setFirstAttribute(const QString& name, const QString& value);
    // The attributes of the first element `element`, in the given order: only those it has;
    // with the tag wrapper an attribute written empty is removed, with the path wrapper it
    // stays empty. Values are trimmed.
    void setAttributes(const QString& element, const QList<QPair<QString, QString>>& values);
    // The text of the first element of that name.
    void setFirstElementText(const QString& element, const QString& text);

    QString xml() const;
    // Through the wrapper's save dialog; the path, or empty when cancelled.
    QString save(const QString& proposedName);

private:
    std::unique_ptr<Qvrappxml> path_;
    std::unique_ptr<Qvrappxml2016> tag_;
    bool loaded_ = false;
};

}  // namespace zelvar::knih
