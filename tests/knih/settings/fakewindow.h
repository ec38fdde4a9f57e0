// A window as the settings stores see it, without widgets: containers of controls with
// scripted names, classes, tags, data sources and values, and a bag of named properties.
#pragma once

#include <QMap>
#include <memory>

#include "knih/settings/controls.h"

namespace zelvar::testing {

using namespace zelvar::knih;

// The setters return the control, so a test can describe it in one chain, such as
// add(...).tag("x").boundTo("y"). The two forms of tag differ only in the argument: without one it
// reads, with one it sets.
class FakeControl : public SettingsControl {
public:
    FakeControl(QString name, ControlClass cls, Value value)
        : name_(std::move(name)), class_(cls), value_(std::move(value)) {}

    QString name() const override { return name_; }
    ControlClass controlClass() const override { return class_; }
    QString tag() const override { return tag_; }
    bool hasValue() const override { return hasValue_; }
    // Follows the same flag as hasValue, so withoutValue() takes away both the value and the data
    // source.
    bool hasControlSource() const override { return hasValue_; }
    QString controlSource() const override { return source_; }
    Value value() const override { return value_; }
    // Stored as given, with no conversion to the type of the former value, so a test sees exactly
    // what was written.
    void setValue(const Value& v) override { value_ = v; }
    int searchKind() const override { return searchKind_; }
    void setSearchKind(int kind) override { searchKind_ = kind; }

    FakeControl& tag(QString t) {
        tag_ = std::move(t);
        return *this;
    }
    // A control that is never bound reports an empty data source.
    FakeControl& boundTo(QString s) {
        source_ = std::move(s);
        return *this;
    }
    FakeControl& withoutValue() {
        hasValue_ = false;
        return *this;
    }
    FakeControl& kind(int k) {
        searchKind_ = k;
        return *this;
    }

private:
    QString name_;
    ControlClass class_;
    Value value_;
    QString tag_;
    QString source_;
    bool hasValue_ = true;
    int searchKind_ = 0;
};

// Owns its controls and pages through pointers, so references handed out by add and addPage stay
// valid while more are added.
class FakeContainer : public SettingsContainer {
public:
    explicit FakeContainer(QString name) : name_(std::move(name)) {}
    QString name() const override { return name_; }
    // Gives the controls in the order they were added. The pointers are borrowed and hold only as
    // long as the container lives.
    std::vector<SettingsControl*> controls() const override {
        std::vector<SettingsControl*> out;
        for (const auto& c : controls_) out.push_back(c.get());
        return out;
    }
    std::vector<SettingsContainer*> pages() const override {
        std::vector<SettingsContainer*> out;
        for (const auto& p : pages_) out.push_back(p.get());
        return out;
    }

    FakeControl& add(QString name, ControlClass cls, Value value) {
        controls_.push_back(std::make_unique<FakeControl>(std::move(name), cls, std::move(value)));
        return *controls_.back();
    }
    FakeContainer& addPage(QString name) {
        pages_.push_back(std::make_unique<FakeContainer>(std::move(name)));
        return *pages_.back();
    }
    // Looks through the container's own controls first, then those of its direct pages, but not
    // pages within pages. The first match wins and letter case counts. An unknown name throws, so
    // a misspelt one in a test shows up at once.
    FakeControl& control(const QString& name) {
        for (auto& c : controls_)
            if (c->name() == name) return *c;
        for (auto& p : pages_)
            for (auto& c : p->controls_)
                if (c->name() == name) return *c;
        throw std::out_of_range(name.toStdString());
    }

private:
    QString name_;
    std::vector<std::unique_ptr<FakeControl>> controls_;
    std::vector<std::unique_ptr<FakeContainer>> pages_;
};

class FakeProperties : public PropertyBag {
public:
    // Names are lower-cased here and in set, so letter case doesn't matter to callers. A name
    // never set gives no value, which differs from a stored empty one. Tests that use the map
    // directly must give the key in lower case.
    std::optional<Variable> get(const QString& name) const override {
        auto it = values.constFind(name.toLower());
        if (it == values.constEnd()) return std::nullopt;
        return *it;
    }
    void set(const QString& name, const Variable& value) override {
        values[name.toLower()] = value;
    }
    QMap<QString, Variable> values;  // key: lower-case name
};

inline Value text(const char* s) { return Value{QString::fromUtf8(s)}; }
// The number is taken from text, so a value such as "0.1" doesn't pass through a double on its
// way.
inline Value number(const char* s) { return Value{Decimal::fromString(QString::fromUtf8(s))}; }

}  // namespace zelvar::testing
