// The text a memo dialog shows or edits, named as its caller names it: a field of the caller
// window's current row (`poznamka` in the window's table `ftable`, or `alias.field` for
// another table of its set), else a property of the caller (`p_text`, any letter case).
#pragma once

#include <QPointer>
#include <QString>

namespace zelvar::knih {

class Cursor;

class MemoSource {
public:
    MemoSource(QObject* caller, const QString& name);

    bool found() const { return cursor_ != nullptr || !property_.isEmpty(); }
    QString text() const;
    // Writes into the row's buffer or the property; the caller's own save stores the row.
    // False (with the data layer's message shown) when the row refuses the text.
    bool setText(const QString& text);

private:
    QPointer<QObject> caller_;
    Cursor* cursor_ = nullptr;
    QString field_;
    QByteArray property_;
};

}  // namespace zelvar::knih
