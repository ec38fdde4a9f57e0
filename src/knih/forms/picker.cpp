/*
 * Builds the argument list for a list window, has WindowFactory open it and wraps what comes back
 * in a PickerResult that remembers the mode. The mode later decides which part of the result
 * counts as a pick. Both ends rely on fixed argument positions: pickerArguments puts the condition
 * second and listCondition reads it from there.
 */
#include "knih/forms/picker.h"

#include "knih/ui/windowfactory.h"

namespace zelvar::knih {

const ListCondition* listCondition(const WindowArgs& args) {
    if (args.size() < 2) return nullptr;
    return qobject_cast<const ListCondition*>(args.at(1).object.data());
}

WindowArgs pickerArguments(OpenMode mode, const PickerOptions& options,
                           const ListCondition* condition) {
    WindowArgs args{WindowArg(openModeText(mode))};
    // An empty argument keeps the place when there is no condition, so the default key stays at
    // index 2.
    args << (condition ? WindowArg(const_cast<ListCondition*>(condition)) : WindowArg());
    args << WindowArg(options.defaultKey);
    args << options.more;
    return args;
}

bool PickerResult::picked() const {
    switch (mode_) {
        case OpenMode::SelectObject:
            return !result_.object.isEmpty();
        case OpenMode::Prenos:
            return !result_.marked.isEmpty();
        case OpenMode::Select:
        case OpenMode::SelectXml: {
            const Value& v = result_.value;
            if (isNull(v)) return false;
            // Empty text counts as a cancel, while a numeric key of 0 is a pick.
            return !(typeOf(v) == ValueType::Text && textOf(v).isEmpty());
        }
        default:
            return false;
    }
}

Value PickerResult::key() const {
    if (isNull(result_.value)) return QString();
    return result_.value;
}

PickerResult openPicker(const QString& name, OpenMode mode, const PickerOptions& options,
                        QWidget* parent) {
    // Must outlive open, since the arguments only point to it.
    ListCondition condition(options.condition);
    const bool limited = !options.condition.isNone();
    const WindowArgs args = pickerArguments(mode, options, limited ? &condition : nullptr);
    return PickerResult(mode, WindowFactory::instance().open(name, args, parent));
}

bool prenos(const QString& name, QStringList& p_grpprenos, const PickerOptions& options,
            QWidget* parent) {
    const PickerResult r = openPicker(name, OpenMode::Prenos, options, parent);
    if (!r.opened()) return false;
    p_grpprenos = r.marked();
    return true;
}

}  // namespace zelvar::knih
