/*
 * Holds typed variables in memory and moves them to and from JSON files. Writing goes from the map
 * through serialize, where encodeValue tags each value with a type letter, into a temporary file
 * that replaces the target on commit. Reading runs the other way: deserialize builds a separate
 * set through decodeValue, and read merges it into the present one only when every entry was
 * accepted. The map's lower case keys decide both which names are the same and the order in which
 * they are written.
 */
#include "knih/settings/variables.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSaveFile>

namespace zelvar::knih {

// File layout (UTF-8 JSON):
//   {"zelvar-settings": 1,
//    "variables": [{"name": "pm_Datum0", "type": "L", "value": true},
//                  {"name": "pm_sloupce", "type": "A", "rows": 2, "columns": 3,
//                   "elements": [{"type": "N", "value": "12.50"}, ...]}]}
// Types: C text, N number (canonical decimal text, exact), D date (yyyy-mm-dd, "" empty),
// T date-time (ISO with milliseconds, "" empty), L logical, X null, A array.

namespace {

constexpr QLatin1String kFormatKey("zelvar-settings");
// deserialize accepts exactly this number, so raising it makes read report existing files as
// Damaged unless the older layout is handled too.
constexpr int kFormatVersion = 1;

QJsonObject encodeValue(const Value& v) {
    QJsonObject o;
    switch (typeOf(v)) {
        case ValueType::Null:
            o[QStringLiteral("type")] = QStringLiteral("X");
            break;
        case ValueType::Text:
            o[QStringLiteral("type")] = QStringLiteral("C");
            o[QStringLiteral("value")] = std::get<QString>(v);
            break;
        case ValueType::Number:
            o[QStringLiteral("type")] = QStringLiteral("N");
            // Written as text because Qt reads a fractional JSON number as a double, which could
            // not keep a decimal value exact.
            o[QStringLiteral("value")] = std::get<Decimal>(v).toString();
            break;
        case ValueType::Date:
            o[QStringLiteral("type")] = QStringLiteral("D");
            o[QStringLiteral("value")] = std::get<Date>(v).toIso();
            break;
        case ValueType::DateTime: {
            const QDateTime& t = std::get<QDateTime>(v);
            o[QStringLiteral("type")] = QStringLiteral("T");
            // The format with milliseconds is needed on both sides; plain ISODate would drop them
            // from the text.
            o[QStringLiteral("value")] = t.isValid() ? t.toString(Qt::ISODateWithMs) : QString();
            break;
        }
        case ValueType::Logical:
            o[QStringLiteral("type")] = QStringLiteral("L");
            o[QStringLiteral("value")] = std::get<bool>(v);
            break;
    }
    return o;
}

// The strict counterpart of encodeValue: a value that does not fit its type letter gives nullopt,
// and deserialize then refuses the whole file.
std::optional<Value> decodeValue(const QJsonObject& o) {
    const QString type = o.value(QStringLiteral("type")).toString();
    const QJsonValue raw = o.value(QStringLiteral("value"));
    // Null is tested first because it is stored without a value and would fail the checks below.
    if (type == QLatin1String("X")) return Value{};
    if (type == QLatin1String("L")) {
        if (!raw.isBool()) return std::nullopt;
        return Value{raw.toBool()};
    }
    // The types left all keep their value as a JSON string, so a bare number under "N" is refused.
    if (!raw.isString()) return std::nullopt;
    const QString text = raw.toString();
    if (type == QLatin1String("C")) return Value{text};
    if (type == QLatin1String("N")) {
        auto d = Decimal::parse(text);
        if (!d) return std::nullopt;
        return Value{*d};
    }
    if (type == QLatin1String("D")) {
        // An empty text is the valid empty date, while any other text that is not a date is an
        // error.
        if (text.isEmpty()) return Value{Date()};
        const QDate d = QDate::fromString(text, Qt::ISODate);
        if (!d.isValid()) return std::nullopt;
        return Value{Date(d)};
    }
    if (type == QLatin1String("T")) {
        if (text.isEmpty()) return Value{QDateTime()};
        const QDateTime t = QDateTime::fromString(text, Qt::ISODateWithMs);
        if (!t.isValid()) return std::nullopt;
        return Value{t};
    }
    // Unknown letters end here, and so does "A" inside an array: elements can only be single
    // values.
    return std::nullopt;
}

}  // namespace

VariableArray VariableArray::oneDimensional(std::vector<Value> elements) {
    VariableArray a;
    a.rows = static_cast<int>(elements.size());
    // Zero columns mark one dimension, which keeps a list of 3 distinct from a table of 3 rows and
    // 1 column, though both hold 3 elements.
    a.columns = 0;
    a.elements = std::move(elements);
    return a;
}

bool VariableArray::isValid() const {
    if (rows < 1 || columns < 0) return false;
    // 2 rows and 3 columns need 6 elements; 3 rows and 0 columns need 3 × 1 = 3. Multiplying as
    // size_t keeps large dimensions read from a file from overflowing int.
    const size_t expected = size_t(rows) * size_t(columns == 0 ? 1 : columns);
    return elements.size() == expected;
}

void VariableSet::set(const QString& name, Variable value) {
    // "pm_Datum0" and "PM_DATUM0" share one key; the second call replaces the value and leaves the
    // first spelling.
    const QString key = name.toLower();
    auto it = vars_.find(key);
    if (it == vars_.end())
        vars_.insert(key, Entry{name, std::move(value)});
    else
        it->value = std::move(value);
}

const Variable* VariableSet::find(const QString& name) const {
    auto it = vars_.constFind(name.toLower());
    // The pointer leads into the set's own map, so it should not be kept beyond the next change to
    // the set.
    return it == vars_.constEnd() ? nullptr : &it->value;
}

QStringList VariableSet::names() const {
    QStringList out;
    for (const Entry& e : vars_) out << e.name;
    return out;
}

QByteArray VariableSet::serialize() const {
    QJsonArray list;
    for (const Entry& e : vars_) {
        QJsonObject o;
        o[QStringLiteral("name")] = e.name;
        if (const auto* a = std::get_if<VariableArray>(&e.value)) {
            o[QStringLiteral("type")] = QStringLiteral("A");
            o[QStringLiteral("rows")] = a->rows;
            o[QStringLiteral("columns")] = a->columns;
            QJsonArray elements;
            for (const Value& v : a->elements) elements.append(encodeValue(v));
            o[QStringLiteral("elements")] = elements;
        } else {
            const QJsonObject value = encodeValue(std::get<Value>(e.value));
            // A single value's type and value fields are placed beside the name in the same
            // object, which is why deserialize can hand that whole object to decodeValue.
            for (auto it = value.begin(); it != value.end(); ++it) o[it.key()] = it.value();
        }
        list.append(o);
    }
    QJsonObject root;
    root[kFormatKey] = kFormatVersion;
    root[QStringLiteral("variables")] = list;
    return QJsonDocument(root).toJson(QJsonDocument::Indented);
}

std::optional<VariableSet> VariableSet::deserialize(const QByteArray& bytes) {
    QJsonParseError error;
    const QJsonDocument doc = QJsonDocument::fromJson(bytes, &error);
    if (error.error != QJsonParseError::NoError || !doc.isObject()) return std::nullopt;
    const QJsonObject root = doc.object();
    // A missing marker reads as 0 and is refused like a wrong version.
    if (root.value(kFormatKey).toInt() != kFormatVersion) return std::nullopt;
    const QJsonValue list = root.value(QStringLiteral("variables"));
    if (!list.isArray()) return std::nullopt;

    // Entries are gathered in a local set, so one bad entry discards them all and no partial
    // result gets out. A name that occurs twice keeps the later value.
    VariableSet out;
    for (const QJsonValue& item : list.toArray()) {
        if (!item.isObject()) return std::nullopt;
        const QJsonObject o = item.toObject();
        const QString name = o.value(QStringLiteral("name")).toString();
        if (name.isEmpty()) return std::nullopt;
        if (o.value(QStringLiteral("type")).toString() == QLatin1String("A")) {
            VariableArray a;
            // A missing or non-numeric dimension becomes -1, which isValid below refuses.
            a.rows = o.value(QStringLiteral("rows")).toInt(-1);
            a.columns = o.value(QStringLiteral("columns")).toInt(-1);
            const QJsonValue elements = o.value(QStringLiteral("elements"));
            if (!elements.isArray()) return std::nullopt;
            for (const QJsonValue& e : elements.toArray()) {
                if (!e.isObject()) return std::nullopt;
                auto v = decodeValue(e.toObject());
                if (!v) return std::nullopt;
                a.elements.push_back(std::move(*v));
            }
            // Also refuses an array without elements, and the whole file with it, so arrays to be
            // saved need at least one row.
            if (!a.isValid()) return std::nullopt;
            out.set(name, std::move(a));
        } else {
            auto v = decodeValue(o);
            if (!v) return std::nullopt;
            out.set(name, std::move(*v));
        }
    }
    return out;
}

ReadResult VariableSet::read(const QString& path) {
    // Open first and ask about existence only when that fails: a separate existence test
    // before the open was seen to answer "missing" while another workstation replaced the file.
    QFile f(path);
    // A file that exists but cannot be opened is reported as Damaged, not as Missing.
    if (!f.open(QIODevice::ReadOnly))
        return QFileInfo::exists(path) ? ReadResult::Damaged : ReadResult::Missing;
    const QByteArray bytes = f.readAll();
    auto parsed = deserialize(bytes);
    if (!parsed) return ReadResult::Damaged;
    // Reached only after the whole file was parsed. Variables the file does not name keep their
    // values, and names already present keep their spelling.
    for (const Entry& e : parsed->vars_) set(e.name, e.value);
    return ReadResult::Read;
}

void VariableSet::write(const QString& path) const {
    const QString folder = QFileInfo(path).absolutePath();
    if (!QDir().mkpath(folder))
        throw SettingsWriteError("cannot create folder " + folder.toStdString());
    // QSaveFile writes a temporary file beside the target and renames it over the target on
    // commit, after flushing it to disk; a reader sees the old file or the new one, never a mix.
    QSaveFile f(path);
    // Without a temporary file beside the target, open must fail; the fallback would write into
    // the target itself and let a reader see it half written.
    f.setDirectWriteFallback(false);
    if (!f.open(QIODevice::WriteOnly))
        throw SettingsWriteError("cannot write " + path.toStdString() + ": " +
                                 f.errorString().toStdString());
    const QByteArray bytes = serialize();
    if (f.write(bytes) != bytes.size()) {
        // After a short write the temporary file is dropped, so the target keeps its earlier
        // content.
        f.cancelWriting();
        throw SettingsWriteError("cannot write " + path.toStdString() + ": " +
                                 f.errorString().toStdString());
    }
    // The target changes only here; when commit fails, the old file stays and the caller gets the
    // exception.
    if (!f.commit())
        throw SettingsWriteError("cannot replace " + path.toStdString() + ": " +
                                 f.errorString().toStdString());
}

}  // namespace zelvar::knih
