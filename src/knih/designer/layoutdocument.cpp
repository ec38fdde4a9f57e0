/*
 * Holds a layout as a JSON object in memory, reads and changes its properties by key, and writes
 * it to disk once the report engine has parsed it. Bands are addressed by their position in the
 * list that bandAddrs() derives from the JSON; bands(), findText(), objectProperty() and
 * setObjectProperty() share that numbering. Qt's JSON classes are values, so an object edit copies
 * the band out with bandOf(), changes the copy and stores it again with putBand(). Edits set
 * modified_, and a successful save() or saveAs() clears it.
 */
#include "knih/designer/layoutdocument.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QSaveFile>
#include <algorithm>

namespace zelvar::knih::designer {

using report::LayoutKind;

namespace {

// open() refuses a larger file before reading its content; a file of exactly 4194304 bytes still
// passes.
constexpr qint64 kMaxFileSize = 4 * 1024 * 1024;

QString quoted(const QString& s) { return QStringLiteral("„%1“").arg(s); }

QString suffixOf(LayoutKind kind) {
    return kind == LayoutKind::Report ? report::kReportSuffix : report::kLabelSuffix;
}

// Address of one band inside the root object. With group -1 the band is looked up under "bands",
// otherwise under the element of "groups" at that index, so an address fits only the root it was
// derived from.
struct BandAddr {
    QString key;
    int group = -1;
    QString caption;
};

// Lists the bands that exist as JSON objects, in the order the tree shows them. The position in
// this list is the `band` number of the public methods. With two groups that have headers and
// footers plus a detail band, the list is header 0, header 1, detail, footer 1, footer 0, numbered
// 0 to 4.
std::vector<BandAddr> bandAddrs(const QJsonObject& root) {
    const QJsonObject bands = root.value(QLatin1String("bands")).toObject();
    const QJsonArray groups = root.value(QLatin1String("groups")).toArray();
    std::vector<BandAddr> out;
    auto top = [&](const char* key, const QString& caption) {
        if (bands.value(QLatin1String(key)).isObject())
            out.push_back({QString::fromLatin1(key), -1, caption});
    };
    auto group = [&](int i, const char* key, const QString& caption) {
        const QJsonObject g = groups.at(i).toObject();
        if (g.value(QLatin1String(key)).isObject())
            out.push_back({QString::fromLatin1(key), i,
                           caption.arg(quoted(g.value(QLatin1String("name")).toString()))});
    };
    top("title", QStringLiteral("úvod sestavy"));
    top("pageHeader", QStringLiteral("záhlaví stránky"));
    for (int i = 0; i < groups.size(); ++i)
        group(i, "header", QStringLiteral("záhlaví skupiny %1"));
    top("detail", QStringLiteral("detail"));
    // Footers run backwards so that the groups nest: the group opened last is closed first.
    for (int i = int(groups.size()) - 1; i >= 0; --i)
        group(i, "footer", QStringLiteral("zápatí skupiny %1"));
    top("summary", QStringLiteral("závěr sestavy"));
    top("pageFooter", QStringLiteral("zápatí stránky"));
    return out;
}

// Returns a copy, so changes to it reach the document only through putBand(). A band that is
// absent comes back as an empty object, but a group index must lie within "groups".
QJsonObject bandOf(const QJsonObject& root, const BandAddr& a) {
    if (a.group < 0) return root.value(QLatin1String("bands")).toObject().value(a.key).toObject();
    return root.value(QLatin1String("groups"))
        .toArray()
        .at(a.group)
        .toObject()
        .value(a.key)
        .toObject();
}

// Stores a band by rebuilding the path to it from the inside out. Each level taken from the root
// is a copy, so leaving out one of the inserts would lose the change without an error.
void putBand(QJsonObject& root, const BandAddr& a, const QJsonObject& band) {
    if (a.group < 0) {
        QJsonObject bands = root.value(QLatin1String("bands")).toObject();
        bands.insert(a.key, band);
        root.insert(QLatin1String("bands"), bands);
        return;
    }
    QJsonArray groups = root.value(QLatin1String("groups")).toArray();
    QJsonObject g = groups.at(a.group).toObject();
    g.insert(a.key, band);
    groups.replace(a.group, g);
    root.insert(QLatin1String("groups"), groups);
}

// Tells whether a value means "remove the property". The number 0 and false do not count, so x = 0
// or font.bold = false is stored explicitly.
bool removes(const QJsonValue& v) {
    return v.isNull() || v.isUndefined() || (v.isString() && v.toString().isEmpty());
}

// A value at a key of the form "part" or "part.sub" of `o`.
QJsonValue getPath(const QJsonObject& o, const QString& key) {
    // Keys have at most one dot; parts beyond the second would be ignored. An absent outer object
    // gives an undefined value, the same as an absent key.
    const QStringList parts = key.split(QLatin1Char('.'));
    if (parts.size() == 1) return o.value(key);
    return o.value(parts[0]).toObject().value(parts[1]);
}

// Sets or removes a value at a key of the form getPath() reads. Nested objects are created on
// demand and dropped when their last entry goes: clearing "font.size" in {"font": {"size": 10}}
// removes "font" as well, so no empty object is left behind.
void setPath(QJsonObject& o, const QString& key, const QJsonValue& v) {
    const QStringList parts = key.split(QLatin1Char('.'));
    if (parts.size() == 1) {
        if (removes(v))
            o.remove(key);
        else
            o.insert(key, v);
        return;
    }
    QJsonObject sub = o.value(parts[0]).toObject();
    if (removes(v))
        sub.remove(parts[1]);
    else
        sub.insert(parts[1], v);
    if (sub.isEmpty())
        o.remove(parts[0]);
    else
        o.insert(parts[0], sub);
}

}  // namespace

std::optional<LayoutDocument> LayoutDocument::open(const QString& path, QString* error) {
    const QFileInfo info(path);
    LayoutDocument d;
    const QString file = info.fileName();
    // The kind comes from the file ending alone, not from the content, and letter case does not
    // matter.
    if (file.endsWith(report::kReportSuffix, Qt::CaseInsensitive)) {
        d.kind_ = LayoutKind::Report;
    } else if (file.endsWith(report::kLabelSuffix, Qt::CaseInsensitive)) {
        d.kind_ = LayoutKind::Label;
    } else {
        if (error)
            *error = QStringLiteral("Soubor %1 není tisková sestava (%2, %3).")
                         .arg(quoted(file), report::kReportSuffix, report::kLabelSuffix);
        return std::nullopt;
    }
    // Cutting by length works for an ending in any letter case: "Faktura.REPORT.JSON" gives the
    // name "Faktura".
    d.name_ = file.left(file.size() - suffixOf(d.kind_).size());
    // Kept absolute, so later saves do not depend on the current directory.
    d.folder_ = info.absolutePath();
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly) || f.size() > kMaxFileSize) {
        if (error) *error = QStringLiteral("Sestavu %1 nelze otevřít.").arg(quoted(d.name_));
        return std::nullopt;
    }
    QJsonParseError pe;
    const QJsonDocument doc = QJsonDocument::fromJson(f.readAll(), &pe);
    // Valid JSON with an array at the top is refused too, because the other methods work on a root
    // object.
    if (pe.error != QJsonParseError::NoError || !doc.isObject()) {
        if (error)
            *error = QStringLiteral("Sestava %1: soubor není platný JSON.").arg(quoted(d.name_));
        return std::nullopt;
    }
    d.root_ = doc.object();
    return d;
}

// Checks the name and looks for an existing layout before building anything. The new document is
// written before it is returned, so the caller gets one whose file is on disk and which counts as
// unmodified.
std::optional<LayoutDocument> LayoutDocument::create(const QString& folder, const QString& name,
                                                     LayoutKind kind, QString* error) {
    auto fail = [&](const QString& message) {
        if (error) *error = message;
        return std::nullopt;
    };
    if (const QString bad = checkName(name); !bad.isEmpty()) return fail(bad);
    if (const auto existing = report::findLayout(folder, name, kind))
        return fail(QStringLiteral("Sestava %1 už existuje.").arg(quoted(existing->name)));
    LayoutDocument d;
    d.kind_ = kind;
    d.name_ = name;
    d.folder_ = QFileInfo(folder).absoluteFilePath();
    // The smallest layout the engine accepts: one empty detail band (one label to a page).
    QJsonObject detail{{QStringLiteral("height"), kind == LayoutKind::Label ? 30 : 5}};
    d.root_.insert(QLatin1String("bands"), QJsonObject{{QStringLiteral("detail"), detail}});
    if (kind == LayoutKind::Label) d.root_.insert(QLatin1String("label"), QJsonObject{});
    if (const QString e = d.write(d.path(), name); !e.isEmpty()) return fail(e);
    return d;
}

// Checks in a fixed order: the engine must load the source, its name must be acceptable, the
// source must not already be the file in the folder, and only then does `overwrite` matter.
// Nothing is written before these checks are through.
QString LayoutDocument::importLayout(const QString& source, const QString& folder, bool overwrite,
                                     bool* exists) {
    // Reset first, so that true afterwards means the refusal for an existing layout and no other
    // failure.
    if (exists) *exists = false;
    const QFileInfo info(source);
    const auto checked = report::loadLayout(source);
    if (!checked) return checked.error().message;
    const QString name = checked.value().name;
    if (const QString bad = checkName(name); !bad.isEmpty()) return bad;
    const auto existing = report::findLayout(folder, name, checked.value().kind);
    // Canonical paths resolve links and relative parts, so a layout imported onto itself is
    // recognised however its path is written, even with `overwrite`.
    if (existing && QFileInfo(existing->path).canonicalFilePath() == info.canonicalFilePath())
        return QStringLiteral("Sestava %1 už je ve složce sestav.").arg(quoted(existing->name));
    if (existing && !overwrite) {
        if (exists) *exists = true;
        return QStringLiteral("Sestava %1 už existuje.").arg(quoted(existing->name));
    }
    // The bytes are copied as they are instead of being written out from parsed JSON, so
    // formatting and key order of the source survive.
    QFile in(source);
    QByteArray data;
    if (in.open(QIODevice::ReadOnly)) data = in.readAll();
    // An existing layout is replaced under its own path, which avoids a second file differing just
    // in letter case.
    const QString target = existing ? existing->path : QDir(folder).filePath(info.fileName());
    QSaveFile out(target);
    // The conditions run left to right: with no data the target is not even opened. A QSaveFile
    // that is not committed leaves the old target as it was.
    if (data.isEmpty() || !out.open(QIODevice::WriteOnly) || out.write(data) < 0 || !out.commit())
        return QStringLiteral("Sestavu %1 nelze importovat: %2.")
            .arg(quoted(name), data.isEmpty() ? in.errorString() : out.errorString());
    return {};
}

// Writes a copy elsewhere; name, folder and modified state stay as they are, so a later save()
// still goes to the layout's own file.
QString LayoutDocument::exportTo(const QString& target) const {
    const auto checked = validate();
    if (!checked) return checked.error().message;
    QString path = target;
    // The full ending of the kind is required: for a report, "a.json" becomes
    // "a.json.report.json".
    if (!path.endsWith(suffixOf(kind_), Qt::CaseInsensitive)) path += suffixOf(kind_);
    QSaveFile f(path);
    if (!f.open(QIODevice::WriteOnly) || f.write(json()) < 0 || !f.commit())
        return QStringLiteral("Sestavu %1 nelze exportovat do %2: %3.")
            .arg(quoted(name_), quoted(path), f.errorString());
    return {};
}

QStringList LayoutDocument::textKeys() { return {"text", "expr", "printWhen"}; }

// Walks bands and objects in tree order and tests the keys of textKeys() in their order, so the
// first matching key of an object is the one reported. Values that are not strings are skipped.
std::optional<TextHit> LayoutDocument::findText(const QString& text, int band, int object) const {
    if (text.isEmpty()) return std::nullopt;
    const auto addrs = bandAddrs(root_);
    for (int b = std::max(band, 0); b < int(addrs.size()); ++b) {
        const QJsonArray objects =
            bandOf(root_, addrs[b]).value(QLatin1String("objects")).toArray();
        // Just the starting band continues after `object`; later bands start at their first
        // object. Starting from band 2, object 3, the search looks at object 4 of band 2 first and
        // goes on with object 0 of band 3.
        for (int o = b == band ? object + 1 : 0; o < objects.size(); ++o)
            for (const QString& key : textKeys()) {
                const QJsonValue v = objects.at(o).toObject().value(key);
                if (v.isString() && v.toString().contains(text, Qt::CaseInsensitive))
                    return TextHit{b, o, key};
            }
    }
    return std::nullopt;
}

// Counts and replaces in each band on copies, then stores the band if something in it changed. The
// addresses taken at the start stay valid, since neither bands nor groups are added or removed
// here.
int LayoutDocument::replaceText(const QString& text, const QString& with) {
    // An empty text would match at index 0 again and again, and the counting loop below, which
    // advances by the text's length, would not end.
    if (text.isEmpty()) return 0;
    int count = 0;
    const auto addrs = bandAddrs(root_);
    for (const BandAddr& a : addrs) {
        QJsonObject b = bandOf(root_, a);
        QJsonArray objects = b.value(QLatin1String("objects")).toArray();
        bool changed = false;
        for (int o = 0; o < objects.size(); ++o) {
            QJsonObject obj = objects.at(o).toObject();
            for (const QString& key : textKeys()) {
                const QJsonValue v = obj.value(key);
                if (!v.isString()) continue;
                QString s = v.toString();
                int n = 0;  // as replace() counts them: without overlaps
                // Advancing by the whole length skips overlaps: "aa" in "aaaa" counts 2, not 3.
                for (qsizetype i = s.indexOf(text, 0, Qt::CaseInsensitive); i >= 0;
                     i = s.indexOf(text, i + text.size(), Qt::CaseInsensitive))
                    ++n;
                if (n == 0) continue;
                s.replace(text, with, Qt::CaseInsensitive);
                count += n;
                // Through setPath() a text that becomes empty removes the property instead of
                // storing an empty string.
                setPath(obj, key, s);
                changed = true;
            }
            if (changed) objects.replace(o, obj);
        }
        if (!changed) continue;
        b.insert(QLatin1String("objects"), objects);
        putBand(root_, a, b);
    }
    if (count > 0) modified_ = true;
    return count;
}

QString LayoutDocument::path() const { return pathFor(name_); }

// Joins the name as given. A new name has to pass checkName() first, as in create() and saveAs(),
// or the path could leave the folder.
QString LayoutDocument::pathFor(const QString& name) const {
    return QDir(folder_).filePath(name + suffixOf(kind_));
}

// Indented text. QJsonObject keeps its keys sorted, so saving a hand-written file can change the
// order of its keys.
QByteArray LayoutDocument::json() const { return QJsonDocument(root_).toJson(); }

// Builds the tree in the numbering of bandAddrs(). An object without a name gets its type and its
// position counted from 1, so the third unnamed object without a type is shown as "text 3".
std::vector<BandNode> LayoutDocument::bands() const {
    std::vector<BandNode> out;
    for (const BandAddr& a : bandAddrs(root_)) {
        BandNode n{a.key, a.group, a.caption, {}};
        const QJsonArray objects = bandOf(root_, a).value(QLatin1String("objects")).toArray();
        for (int i = 0; i < objects.size(); ++i) {
            const QJsonObject o = objects.at(i).toObject();
            const QString type = o.value(QLatin1String("type")).toString(QStringLiteral("text"));
            n.objects << o.value(QLatin1String("name"))
                             .toString(QStringLiteral("%1 %2").arg(type).arg(i + 1));
        }
        out.push_back(n);
    }
    return out;
}

// These keys are also what setObjectProperty() accepts, and the designer window makes one edit box
// per entry. A new numeric key must be added to kNumbers in the window too, otherwise its value is
// stored as a string.
QStringList LayoutDocument::objectKeys() {
    return {"x",           "y",         "width",     "height",      "text",
            "expr",        "field",     "format",    "align",       "printWhen",
            "font.family", "font.size", "font.bold", "font.italic", "font.underline"};
}

QStringList LayoutDocument::pageKeys() {
    return {"size",         "orientation", "width",         "height",
            "margins.left", "margins.top", "margins.right", "margins.bottom"};
}

QStringList LayoutDocument::labelKeys() {
    return {"columns", "rows", "width", "height", "left", "top", "hgap", "vgap", "order"};
}

// Undefined stands both for a property that is not set and for a band or object number out of
// range.
QJsonValue LayoutDocument::objectProperty(int band, int object, const QString& key) const {
    const auto addrs = bandAddrs(root_);
    if (band < 0 || band >= int(addrs.size())) return QJsonValue::Undefined;
    const QJsonArray objects = bandOf(root_, addrs[band]).value(QLatin1String("objects")).toArray();
    if (object < 0 || object >= objects.size()) return QJsonValue::Undefined;
    return getPath(objects.at(object).toObject(), key);
}

// Returns false and changes nothing for an unknown key or a number out of range. The type of the
// value is not checked here; that is left to the engine's parser.
bool LayoutDocument::setObjectProperty(int band, int object, const QString& key,
                                       const QJsonValue& value) {
    const auto addrs = bandAddrs(root_);
    if (!objectKeys().contains(key) || band < 0 || band >= int(addrs.size())) return false;
    QJsonObject b = bandOf(root_, addrs[band]);
    QJsonArray objects = b.value(QLatin1String("objects")).toArray();
    if (object < 0 || object >= objects.size()) return false;
    QJsonObject o = objects.at(object).toObject();
    setPath(o, key, value);
    objects.replace(object, o);
    b.insert(QLatin1String("objects"), objects);
    putBand(root_, addrs[band], b);
    modified_ = true;
    return true;
}

QJsonValue LayoutDocument::pageProperty(const QString& key) const {
    return getPath(root_.value(QLatin1String("page")).toObject(), key);
}

void LayoutDocument::setPageProperty(const QString& key, const QJsonValue& value) {
    if (!pageKeys().contains(key)) return;
    QJsonObject page = root_.value(QLatin1String("page")).toObject();
    setPath(page, key, value);
    // A page without settings is removed as a whole, so clearing the last one leaves no empty
    // "page" behind.
    if (page.isEmpty())
        root_.remove(QLatin1String("page"));
    else
        root_.insert(QLatin1String("page"), page);
    modified_ = true;
}

QJsonValue LayoutDocument::labelProperty(const QString& key) const {
    return root_.value(QLatin1String("label")).toObject().value(key);
}

// Ignored for report layouts and unknown keys. Unlike "page", an emptied "label" object stays in
// the root, just as create() puts an empty one into a new label layout.
void LayoutDocument::setLabelProperty(const QString& key, const QJsonValue& value) {
    if (kind_ != LayoutKind::Label || !labelKeys().contains(key)) return;
    QJsonObject label = root_.value(QLatin1String("label")).toObject();
    setPath(label, key, value);
    root_.insert(QLatin1String("label"), label);
    modified_ = true;
}

// Parses the same text that save() would write, so the verdict covers edits not yet on disk.
report::ReportResult<report::Layout> LayoutDocument::validate() const {
    return report::parseLayout(json(), kind_, name_, folder_);
}

QString LayoutDocument::checkName(const QString& name) {
    const QString n = name.trimmed();
    if (n.isEmpty()) return QStringLiteral("Zadejte název sestavy.");
    static const QString forbidden = QStringLiteral("/\\:*?\"<>|");
    // Comparing with the trimmed text refuses leading and trailing spaces, and ".." is refused
    // anywhere, even in "a..b".
    bool bad = n.contains(QLatin1String("..")) || QDir::isAbsolutePath(n) || n != name;
    // Characters with a code below 32 are control characters such as tab and line break.
    for (const QChar c : n)
        if (forbidden.contains(c) || c.unicode() < 32) bad = true;
    if (bad)
        return QStringLiteral(
                   "Název sestavy %1 nelze použít: sestava se ukládá jen do své "
                   "složky, název nesmí obsahovat „/“, „\\“, „..“ ani cestu.")
            .arg(quoted(name));
    return {};
}

// Parses the text under the given name before opening the file; a refusal or a failed write leaves
// the old file untouched. It changes neither name_ nor modified_, so callers update them after
// success.
QString LayoutDocument::write(const QString& path, const QString& name) {
    const auto checked = report::parseLayout(json(), kind_, name, folder_);
    if (!checked) return checked.error().message;
    QSaveFile f(path);
    if (!f.open(QIODevice::WriteOnly) || f.write(json()) < 0 || !f.commit())
        return QStringLiteral("Sestavu %1 nelze uložit: %2.").arg(quoted(name), f.errorString());
    return {};
}

QString LayoutDocument::save() {
    const QString error = write(path(), name_);
    if (error.isEmpty()) modified_ = false;
    return error;
}

// Saving under the current name needs no `overwrite`, even in different letter case. When a layout
// was found, its path and its spelling of the name are taken over, so name_ goes on matching the
// file. On failure the document keeps its old name and modified state.
QString LayoutDocument::saveAs(const QString& name, bool overwrite) {
    if (const QString bad = checkName(name); !bad.isEmpty()) return bad;
    const auto existing = report::findLayout(folder_, name, kind_);
    const bool same = name.compare(name_, Qt::CaseInsensitive) == 0;
    if (existing && !same && !overwrite)
        return QStringLiteral("Sestava %1 už existuje.").arg(quoted(existing->name));
    const QString target = existing ? existing->path : pathFor(name);
    const QString error = write(target, name);
    if (!error.isEmpty()) return error;
    name_ = existing ? existing->name : name;
    modified_ = false;
    return {};
}

}  // namespace zelvar::knih::designer
