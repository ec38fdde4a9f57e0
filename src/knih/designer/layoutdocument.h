// The layout designer's model: one layout file held as its JSON text, shown as the tree of its
// bands and objects, with the object, page and label properties the designer edits. Every save
// is checked by the report engine first and stays inside the layout's folder; the file is
// replaced atomically (a temporary file renamed over it).
#pragma once

#include <QJsonObject>
#include <QString>
#include <QStringList>
#include <optional>
#include <vector>

#include "knih/report/layout.h"

namespace zelvar::knih::designer {

// One band of the tree: `key` names it in the file ("title", "pageHeader", "detail",
// "summary", "pageFooter", or "header"/"footer" of the group `group`).
// Where a searched text stands: object `object` of band `band`, property `key`.
struct TextHit {
    int band = -1;
    int object = -1;
    QString key;
};

struct BandNode {
    QString key;
    int group = -1;
    QString caption;      // Czech, as the engine names it in its messages
    QStringList objects;  // object captions: the name, else "<type> <n>"
};

class LayoutDocument {
public:
    // Opens a layout file (`<name>.report.json` or `<name>.label.json`); the file need not pass
    // the engine's check yet, but it must be a JSON object. On failure gives nullopt and `error`.
    static std::optional<LayoutDocument> open(const QString& path, QString* error);

    // Writes a new empty layout `name` of `kind` into `folder` and opens it. The name is checked
    // as for saveAs; an existing layout of that name is refused. On failure gives nullopt and
    // `error`.
    static std::optional<LayoutDocument> create(const QString& folder, const QString& name,
                                                report::LayoutKind kind, QString* error);
    // Copies the layout file `source` into `folder` under its own file name after the engine has
    // read it without fault; empty on success, else the Czech message (the engine's one for a
    // faulty layout). An existing layout of that name is replaced only with `overwrite`;
    // `*exists` tells the caller that this was the refusal.
    static QString importLayout(const QString& source, const QString& folder, bool overwrite,
                                bool* exists = nullptr);

    QString name() const { return name_; }
    QString folder() const { return folder_; }
    QString path() const;
    report::LayoutKind kind() const { return kind_; }
    bool isModified() const { return modified_; }
    QByteArray json() const;

    std::vector<BandNode> bands() const;

    // Object properties: "x", "y", "width", "height", "text", "expr", "field", "format",
    // "printWhen", "align", "font.family", "font.size", "font.bold", "font.italic",
    // "font.underline". A null value (or an empty text) removes the property.
    QJsonValue objectProperty(int band, int object, const QString& key) const;
    bool setObjectProperty(int band, int object, const QString& key, const QJsonValue& value);
    static QStringList objectKeys();

    // Page properties: "size", "orientation", "width", "height", "margins.left", "margins.top",
    // "margins.right", "margins.bottom". Label properties (label layouts): "columns", "rows",
    // "width", "height", "left", "top", "hgap", "vgap", "order".
    QJsonValue pageProperty(const QString& key) const;
    void setPageProperty(const QString& key, const QJsonValue& value);
    static QStringList pageKeys();
    QJsonValue labelProperty(const QString& key) const;
    void setLabelProperty(const QString& key, const QJsonValue& value);
    static QStringList labelKeys();

    // The engine's verdict on the layout as edited: the parsed layout or its Czech message.
    report::ReportResult<report::Layout> validate() const;

    // Writes the layout to its file; empty on success, else the Czech message (nothing written).
    QString save();
    // Writes it under `name` in the same folder and goes on editing that file. A name with "/",
    // "\", ".." or a drive or absolute path is refused; an existing other layout only with
    // `overwrite`.
    QString saveAs(const QString& name, bool overwrite = false);
    // Writes the layout as edited to `target` (anywhere the user chose); the file ending of the
    // kind is added when missing. The engine must accept it first. Empty on success.
    QString exportTo(const QString& target) const;

    // The searchable properties of objects: their texts and expressions.
    static QStringList textKeys();
    // The first object after object `object` of band `band` (from the top with band -1) whose
    // text or expression contains `text`, letter case ignored. An empty text finds nothing.
    std::optional<TextHit> findText(const QString& text, int band = -1, int object = -1) const;
    // Replaces every occurrence of `text` (letter case ignored) by `with` in the texts and
    // expressions of all objects; the number of replacements.
    int replaceText(const QString& text, const QString& with);

    // Empty when `name` may be a layout name in the folder, else the Czech message.
    static QString checkName(const QString& name);
    // The file `name` would be saved to.
    QString pathFor(const QString& name) const;

private:
    LayoutDocument() = default;
    QJsonObject* bandObject(int band, QJsonObject& root, QJsonObject** groupOut) const;
    QString write(const QString& path, const QString& name);

    report::LayoutKind kind_ = report::LayoutKind::Report;
    QString name_;
    QString folder_;
    QJsonObject root_;
    bool modified_ = false;
};

}  // namespace zelvar::knih::designer
