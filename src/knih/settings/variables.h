// Settings files: files of named, typed variables (text, exact number, date, date-time,
// logical, and arrays that keep their dimensions). Names are case-insensitive. Reading a file
// adds its variables to those already held; writing replaces the file whole and atomically, so
// a workstation reading a company file that another one is writing never sees half of it.
#pragma once

#include <QMap>
#include <QString>
#include <QStringList>
#include <optional>
#include <stdexcept>
#include <variant>
#include <vector>

#include "knih/core/value.h"

namespace zelvar::knih {

// An array variable: one dimension (columns == 0) or two (rows × columns), elements row by row.
struct VariableArray {
    int rows = 0;
    int columns = 0;
    std::vector<Value> elements;

    static VariableArray oneDimensional(std::vector<Value> elements);
    bool isValid() const;  // element count matches the dimensions and there is at least one
    bool operator==(const VariableArray& o) const = default;
};

// A variable's content: a single value or an array.
using Variable = std::variant<Value, VariableArray>;

inline bool isArray(const Variable& v) { return v.index() == 1; }

// Writing a settings file failed (folder not writable, disk full, rename refused).
class SettingsWriteError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

enum class ReadResult {
    Read,     // the file's variables were added
    Missing,  // no such file: nothing added
    Damaged,  // not a settings file of ours: nothing added
};

class VariableSet {
public:
    // Defines or overwrites a variable; the name keeps the spelling of its first definition.
    void set(const QString& name, Variable value);
    // Null when the variable is not defined.
    const Variable* find(const QString& name) const;
    bool contains(const QString& name) const { return find(name) != nullptr; }
    bool isEmpty() const { return vars_.isEmpty(); }
    int size() const { return vars_.size(); }
    QStringList names() const;  // in their own spelling, ordered case-insensitively

    // Adds the file's variables, overwriting those of the same name. A file that does not
    // parse whole adds nothing.
    ReadResult read(const QString& path);
    // Replaces the file by this set (temporary file in the same folder, flushed, renamed over
    // the target). Creates the folder when missing. Throws SettingsWriteError.
    void write(const QString& path) const;

    QByteArray serialize() const;
    // Parses what serialize wrote; nullopt when the bytes are not a whole settings file.
    static std::optional<VariableSet> deserialize(const QByteArray& bytes);

private:
    struct Entry {
        QString name;
        Variable value;
    };
    QMap<QString, Entry> vars_;  // key: name in lower case
};

}  // namespace zelvar::knih
