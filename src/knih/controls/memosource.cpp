/*
 * Resolves a memo's name once, in the constructor, to a cursor field or else to a property of the
 * caller; text and setText then use whichever was found. When neither was, text is empty and
 * setText returns false. The cursor is held as a plain pointer, so it must outlive this object.
 */
#include "knih/controls/memosource.h"

#include <QMetaProperty>

#include "knih/core/services.h"
#include "knih/data/dataset.h"
#include "knih/ui/fbase.h"

namespace zelvar::knih {

namespace {

// Returns the name in its declared letter case, because QObject::property matches case exactly.
// Declared properties are tried before dynamic ones.
QByteArray propertyNamed(const QObject* o, const QString& name) {
    const QMetaObject* mo = o->metaObject();
    for (int i = 0; i < mo->propertyCount(); ++i) {
        const QString n = QString::fromLatin1(mo->property(i).name());
        if (n.compare(name, Qt::CaseInsensitive) == 0) return n.toLatin1();
    }
    for (const QByteArray& n : o->dynamicPropertyNames())
        if (QString::fromLatin1(n).compare(name, Qt::CaseInsensitive) == 0) return n;
    return {};
}

}  // namespace

MemoSource::MemoSource(QObject* caller, const QString& name) : caller_(caller) {
    if (!caller || name.trimmed().isEmpty()) return;
    const QString n = name.trimmed();
    if (auto* window = qobject_cast<FBase*>(caller); window && window->dataSession()) {
        const qsizetype dot = n.indexOf(u'.');
        // "poznamka" is looked up in the window's own table; "alias.field" is split at its first
        // dot.
        Cursor* c = window->dataSession()->find(dot < 0 ? window->ftable : n.left(dot));
        const QString field = dot < 0 ? n : n.mid(dot + 1);
        if (c && c->hasField(field)) {
            cursor_ = c;
            field_ = field;
            return;
        }
    }
    // Also reached when the window has no such table or field; the whole name, dot included, is
    // then tried as a property.
    property_ = propertyNamed(caller, n);
}

QString MemoSource::text() const {
    if (cursor_) return cursor_->text(field_);
    if (property_.isEmpty() || !caller_) return {};
    const QVariant v = caller_->property(property_.constData());
    if (v.metaType() == QMetaType::fromType<Value>()) return textOf(v.value<Value>());
    return v.toString();
}

bool MemoSource::setText(const QString& text) {
    if (cursor_) {
        if (const DbError err = cursor_->set(field_, text)) {
            messages().error(err.message);
            return false;
        }
        return true;
    }
    if (property_.isEmpty() || !caller_) return false;
    // Read only for its type: a property holding a Value gets the text wrapped in a Value, so that
    // its type stays the same.
    const QVariant old = caller_->property(property_.constData());
    if (old.metaType() == QMetaType::fromType<Value>())
        caller_->setProperty(property_.constData(), QVariant::fromValue(Value{text}));
    else
        caller_->setProperty(property_.constData(), text);
    return true;
}

}  // namespace zelvar::knih
