// What the settings stores see of a window: containers (the window, the pages of its page
// frame `Pgfrm1`) holding controls with a name, a base-control class, a tag, a data source and
// a typed value, and the window's own variables and properties by name. The window layer adapts
// its widgets to these, so the storing rules are tested without a display.
#pragma once

#include <QString>
#include <optional>
#include <vector>

#include "knih/core/value.h"
#include "knih/settings/variables.h"

namespace zelvar::knih {

// Base-control classes whose unbound controls the settings files keep.
enum class ControlClass { chbox, txtbox, edtbox, cobox, spin, optgrp, other };

class SettingsControl {
public:
    virtual ~SettingsControl() = default;
    virtual QString name() const = 0;  // "ChbDatum0", "CobHledej"
    virtual ControlClass controlClass() const = 0;
    virtual QString tag() const { return {}; }
    // Controls of any class that have a value and a data-source property.
    virtual bool hasValue() const { return controlClass() != ControlClass::other; }
    virtual bool hasControlSource() const { return hasValue(); }
    virtual QString controlSource() const { return {}; }  // empty = unbound
    virtual Value value() const = 0;
    virtual void setValue(const Value& v) = 0;
    // The incremental-search combo `CobHledej` keeps its chosen search kind (p_value) in the
    // settings files: they store searchKind() as its value and give a restored number back to
    // setSearchKind(); its value() (the text being typed) is not kept there.
    virtual int searchKind() const { return 0; }
    virtual void setSearchKind(int) {}
    // What the filter-dialog helpers (`filtrrefresh`, `filtrunselect`) use: whether the control
    // takes input, its left edge in the dialog (screen units), and for a combo box the choice of
    // its first entry, redrawn.
    virtual bool isEnabled() const { return true; }
    virtual void setEnabled(bool) {}
    virtual int left() const { return 0; }
    virtual void selectFirstEntry() {}
};

class SettingsContainer {
public:
    virtual ~SettingsContainer() = default;
    virtual QString name() const = 0;                            // window or page name
    virtual std::vector<SettingsControl*> controls() const = 0;  // lying directly in it
    // Pages of the page frame `Pgfrm1` in page order (empty for pages and windows without one).
    virtual std::vector<SettingsContainer*> pages() const { return {}; }
};

// The variables and properties of a window that the settings lists name (`p_Default`,
// `p_zpus_dph`): a single value or an array. Names arrive without a leading "." or object
// prefix and are compared ignoring case.
class PropertyBag {
public:
    virtual ~PropertyBag() = default;
    // Null when the window has no such variable or property.
    virtual std::optional<Variable> get(const QString& name) const = 0;
    virtual void set(const QString& name, const Variable& value) = 0;
    bool isDefined(const QString& name) const { return get(name).has_value(); }
};

}  // namespace zelvar::knih
