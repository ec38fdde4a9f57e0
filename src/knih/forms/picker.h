// The picker protocol as typed calls. A list opened with true or "SELECT" is a modal picker
// giving back the key of the picked row ("" when cancelled); "SELECT_OBJECT" gives the row's
// fields, "SELECT_XML" the row as XML, "PRENOS" the keys the user marked (into the caller's
// `p_grpprenos`), and "SEZNAM" is a modal list limited by the condition passed with it. The
// arguments of such an opening are (mode, condition, default key, the list's own further
// arguments); the condition travels as a `ListCondition` object, never as text.
//
//   const PickerResult r = openPicker("adresy", OpenMode::Select,
//                                     {.condition = Condition::prefix("psc", "602")});
//   if (r.picked()) ico = textOf(r.key());
#pragma once

#include <QObject>
#include <QStringList>
#include <QVariantMap>

#include "knih/conditions/condition.h"
#include "knih/core/value.h"
#include "knih/ui/logic/windowargs.h"

class QWidget;

namespace zelvar::knih {

// The condition a list is limited by (its `selrelation`), handed over as an argument.
class ListCondition : public QObject {
    Q_OBJECT

public:
    explicit ListCondition(Condition condition, QObject* parent = nullptr)
        : QObject(parent), condition_(std::move(condition)) {}
    const Condition& condition() const { return condition_; }

private:
    Condition condition_;
};

// The condition among a list's arguments (its second one); nullptr when none is given.
const ListCondition* listCondition(const WindowArgs& args);

struct PickerOptions {
    Condition condition = {};  // the list's selrelation
    Value defaultKey = {};     // the row the list opens on
    WindowArgs more = {};      // the list's own further arguments
};

// The arguments of an opening in `mode` with `options`; `condition` must live while the list
// is open (openPicker keeps its own).
WindowArgs pickerArguments(OpenMode mode, const PickerOptions& options,
                           const ListCondition* condition);

// What a picker gave back.
class PickerResult {
public:
    PickerResult() = default;
    PickerResult(OpenMode mode, WindowResult result) : mode_(mode), result_(std::move(result)) {}

    // False when the list did not open (no access to its module, its tables missing).
    bool opened() const { return result_.opened; }
    // A row was picked (or, for PRENOS, at least one marked).
    bool picked() const;
    // SELECT: the key of the picked row; "" when cancelled.
    Value key() const;
    // SELECT_OBJECT: the picked row's fields (each a QVariant holding its Value); empty when
    // cancelled.
    const QVariantMap& row() const { return result_.object; }
    // SELECT_XML: the row as XML; "" when cancelled.
    QString xml() const { return textOf(result_.value); }
    // PRENOS: the marked keys in the order they were marked.
    const QStringList& marked() const { return result_.marked; }
    const WindowResult& raw() const { return result_; }

private:
    OpenMode mode_ = OpenMode::Select;
    WindowResult result_;
};

// Opens the list `name` in `mode` (Select, SelectObject, SelectXml, Prenos or Seznam); modal,
// returns when the list is closed.
PickerResult openPicker(const QString& name, OpenMode mode, const PickerOptions& options = {},
                        QWidget* parent = nullptr);

// PRENOS: the keys marked in the list `name` replace the caller's `p_grpprenos`; false (and
// `p_grpprenos` unchanged) when the list did not open.
bool prenos(const QString& name, QStringList& p_grpprenos, const PickerOptions& options = {},
            QWidget* parent = nullptr);

}  // namespace zelvar::knih
