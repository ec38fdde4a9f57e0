// The window's widgets as the settings stores see them: a window or a page is a container of
// controls named by their objectName (ChbDatum0, TxtCislo, EdtPoznamka, CobHledej, SpiRok,
// OptDruh), the page frame `Pgfrm1` is a QTabWidget whose pages are containers, and the
// window's variables and properties are reached by name.
//
// Control classes come from the widget: QCheckBox → chbox, QLineEdit / QDateEdit → txtbox,
// QPlainTextEdit / QTextEdit → edtbox, QComboBox → cobox, QSpinBox / QDoubleSpinBox → spin, a
// box of radio buttons whose name begins "Opt" → optgrp. Values are typed as the settings keep
// them: a check box holds 0/1 (true/false when its property "valueType" is "L"), a combo box
// the number of its entry (its text when editable or "valueType" is "C"), an option group the
// number of the checked button, a text box its text (a number for "valueType" "N"). The
// dynamic properties "tag" and "controlSource" give a control's tag and data source.
#pragma once

#include <QPointer>
#include <QTabWidget>
#include <QWidget>
#include <memory>
#include <vector>

#include "knih/settings/controls.h"

namespace zelvar::knih {

class FBase;

class WidgetControl : public SettingsControl {
public:
    WidgetControl(QWidget* widget, ControlClass cls) : widget_(widget), class_(cls) {}
    QString name() const override;
    ControlClass controlClass() const override { return class_; }
    QString tag() const override;
    QString controlSource() const override;
    Value value() const override;
    void setValue(const Value& v) override;
    int searchKind() const override;
    void setSearchKind(int kind) override;
    // The control's own enabled state (whatever its window's), its left edge in its window,
    // and for a combo box the choice of its first entry.
    bool isEnabled() const override;
    void setEnabled(bool enabled) override;
    int left() const override;
    void selectFirstEntry() override;
    QWidget* widget() const { return widget_; }

private:
    QPointer<QWidget> widget_;
    ControlClass class_;
};

// The control class of a widget, or nullopt for a widget that is no control (a plain container
// or a Qt internal part).
std::optional<ControlClass> controlClassOf(const QWidget* widget);

class WidgetContainer : public SettingsContainer {
public:
    // A window (its pages are those of its page frame `Pgfrm1`), a page, or a page frame.
    explicit WidgetContainer(QWidget* widget);
    QString name() const override;
    std::vector<SettingsControl*> controls() const override;
    std::vector<SettingsContainer*> pages() const override;
    QWidget* widget() const { return widget_; }
    // The container of a page or page frame of this window (or this one for the window).
    SettingsContainer* containerFor(QWidget* w);

private:
    void collect(QWidget* parent);

    QPointer<QWidget> widget_;
    std::vector<std::unique_ptr<WidgetControl>> controls_;
    std::vector<std::unique_ptr<WidgetContainer>> pages_;
    std::unique_ptr<WidgetContainer> extra_;  // a page frame asked for by containerFor
};

// The page frame `Pgfrm1` of a window, if it has one.
QTabWidget* pageFrameOf(QWidget* window);

// The window's properties and variables by name (any letter case): the base-window properties
// (`ftitle`, `p_dphzakladni`, ...) and the window's Qt properties (declared or dynamic).
class WindowProperties : public PropertyBag {
public:
    explicit WindowProperties(FBase* window) : window_(window) {}
    std::optional<Variable> get(const QString& name) const override;
    void set(const QString& name, const Variable& value) override;

private:
    FBase* window_;
};

}  // namespace zelvar::knih
