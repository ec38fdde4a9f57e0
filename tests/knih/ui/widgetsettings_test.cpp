/*
 * Checks how the controls of a parameter window are turned into named settings and back.
 * WidgetContainer walks a window and offers its controls and tab pages, each control gives its
 * value in the form the settings keep, and savevariablesall and restorevariablesall carry the
 * whole set through a file. Window properties travel the same way when they are named in the call.
 * The tests go from listing, through single values, to a full round trip between two windows.
 */
#include "knih/ui/widgetsettings.h"

#include <gtest/gtest.h>

#include <QCheckBox>
#include <QComboBox>
#include <QDoubleSpinBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QRadioButton>
#include <QSpinBox>
#include <QTabWidget>

#include "fakes.h"
#include "knih/ui/fbase.h"
#include "printers.h"

namespace zelvar::knih {
namespace {

// A parameter window with one control of each kind, a grouping box, and a page frame.
struct ParamWindow {
    // Builds the window with values left at their defaults. The controls are children of the
    // window and are deleted with it, so the raw pointers below are good for as long as `window`
    // is.
    ParamWindow() : window(new FBase(QStringLiteral("sklmprodejpar"))) {
        // The unique_ptr owns the window; if closing deleted it as well, it would be freed twice.
        window->setAttribute(Qt::WA_DeleteOnClose, false);
        chb = make<QCheckBox>("ChbTisk");
        txt = make<QLineEdit>("TxtPokladna");
        cob = make<QComboBox>("CobTiskarna");
        cob->addItems(
            {QStringLiteral("Windows"), QStringLiteral("ASCII"), QStringLiteral("Žádná")});
        spi = make<QSpinBox>("SpiKopie");
        // This box has no name and holds an ordinary control, whereas OptZaokrouhleni below holds
        // radio buttons and is itself one control with one value.
        auto* box = new QGroupBox(window.get());  // only groups: its controls lie in the window
        edt = new QPlainTextEdit(box);
        edt->setObjectName(QStringLiteral("EdtPata"));
        opt = make<QGroupBox>("OptZaokrouhleni");
        for (const char* n : {"Option1", "Option2", "Option3"})
            new QRadioButton(QString::fromLatin1(n), opt);
        make<QLabel>("Label1");
        auto* pages = make<QTabWidget>("Pgfrm1");
        // Created without a parent; addTab makes it a child of the tab widget, which then owns it.
        page = new QWidget;
        page->setObjectName(QStringLiteral("Page1"));
        pages->addTab(page, QStringLiteral("Displej"));
        onPage = new QDoubleSpinBox(page);
        onPage->setObjectName(QStringLiteral("SpiRychlost"));
        onPage->setDecimals(2);
    }
    // Creates a control directly in the window and names it, since the settings take their names
    // from the object names.
    template <class W>
    W* make(const char* name) {
        auto* w = new W(window.get());
        w->setObjectName(QString::fromLatin1(name));
        return w;
    }
    std::unique_ptr<FBase> window;
    QCheckBox* chb;
    QLineEdit* txt;
    QComboBox* cob;
    QSpinBox* spi;
    QPlainTextEdit* edt;
    QGroupBox* opt;
    QWidget* page;
    QDoubleSpinBox* onPage;
};

TEST(WidgetSettingsTest, ControlsOfTheWindowAndItsPages) {
    // Declared before the window, so it is destroyed after it and the fakes are in place for the
    // window's whole life.
    testing::ScopedFakes fakes;
    ParamWindow p;
    WidgetContainer root(p.window.get());
    QStringList names;
    for (SettingsControl* c : root.controls()) names << c->name();
    names.sort();
    // EdtPata appears although it lies inside the unnamed box, and neither that box nor the radio
    // buttons are listed. SpiRychlost is missing because it belongs to its page.
    EXPECT_EQ(names, (QStringList{"ChbTisk", "CobTiskarna", "EdtPata", "Label1", "OptZaokrouhleni",
                                  "SpiKopie", "TxtPokladna"}));
    ASSERT_EQ(root.pages().size(), 1u);
    EXPECT_EQ(root.pages()[0]->name(), QStringLiteral("Page1"));
    ASSERT_EQ(root.pages()[0]->controls().size(), 1u);
    EXPECT_EQ(root.pages()[0]->controls()[0]->controlClass(), ControlClass::spin);
}

// Choices are stored counting from 1: combo index 1 is kept as 2, and the third radio button,
// index 2, as 3. A check box gives the number 1 when checked, and a label has no value.
TEST(WidgetSettingsTest, ValuesAsTheSettingsKeepThem) {
    testing::ScopedFakes fakes;
    ParamWindow p;
    p.chb->setChecked(true);
    p.txt->setText(QStringLiteral("2"));
    p.cob->setCurrentIndex(1);
    p.spi->setValue(3);
    p.opt->findChildren<QRadioButton*>()[2]->setChecked(true);
    p.onPage->setValue(1.25);
    WidgetContainer root(p.window.get());
    QMap<QString, Value> values;
    for (SettingsControl* c : root.controls()) values.insert(c->name(), c->value());
    EXPECT_EQ(numberOf(values[QStringLiteral("ChbTisk")]), Decimal(1));
    EXPECT_EQ(textOf(values[QStringLiteral("TxtPokladna")]), QStringLiteral("2"));
    EXPECT_EQ(numberOf(values[QStringLiteral("CobTiskarna")]), Decimal(2));
    EXPECT_EQ(numberOf(values[QStringLiteral("SpiKopie")]), Decimal(3));
    EXPECT_EQ(numberOf(values[QStringLiteral("OptZaokrouhleni")]), Decimal(3));
    EXPECT_TRUE(isNull(values[QStringLiteral("Label1")]));
    EXPECT_EQ(numberOf(root.pages()[0]->controls()[0]->value()), Decimal::fromUnscaled(125, 2));

    // The valueType property "L" switches the same check box from a number to a logical value.
    p.chb->setProperty("valueType", QStringLiteral("L"));
    EXPECT_EQ(typeOf(WidgetControl(p.chb, ControlClass::chbox).value()), ValueType::Logical);
}

// A setting's name is pm_ plus the control's name without its three-letter prefix: ChbTisk becomes
// pm_Tisk. The property p_zpus_dph becomes pm_zpus_dph, and the control on the page is saved in
// the same set as the others.
TEST(WidgetSettingsTest, SavedAndRestoredThroughTheWindow) {
    testing::ScopedFakes fakes;
    ParamWindow p;
    p.window->setProperty("p_zpus_dph", 2);
    p.chb->setChecked(true);
    p.txt->setText(QStringLiteral("Pokladna 1"));
    p.cob->setCurrentIndex(2);
    p.spi->setValue(4);
    p.edt->setPlainText(QStringLiteral("Děkujeme za nákup"));
    p.opt->findChildren<QRadioButton*>()[1]->setChecked(true);
    p.onPage->setValue(9.5);
    p.window->savevariablesall({}, {}, {}, QStringLiteral(".p_zpus_dph"));

    VariableSet saved;
    // Reading the file directly shows that the values were really written, before the second
    // window tries to restore them.
    ASSERT_EQ(saved.read(p.window->memstanice()), ReadResult::Read);
    EXPECT_EQ(p.window->memstanice(), fakes.path(QStringLiteral("Data/1/sklmprodejpar.001")));
    for (const char* n : {"pm_Tisk", "pm_Pokladna", "pm_Tiskarna", "pm_Kopie", "pm_Pata",
                          "pm_Zaokrouhleni", "pm_Rychlost", "pm_zpus_dph"})
        EXPECT_TRUE(saved.contains(QString::fromLatin1(n))) << n;

    // A second window with the same name finds the same file. Its property starts at 0, so the 2
    // at the end can come from nowhere but the saved set.
    ParamWindow q;
    q.window->setProperty("p_zpus_dph", 0);
    q.window->restorevariablesall({}, {}, {}, QStringLiteral(".p_zpus_dph"));
    EXPECT_TRUE(q.chb->isChecked());
    EXPECT_EQ(q.txt->text(), QStringLiteral("Pokladna 1"));
    EXPECT_EQ(q.cob->currentText(), QStringLiteral("Žádná"));
    EXPECT_EQ(q.spi->value(), 4);
    EXPECT_EQ(q.edt->toPlainText(), QStringLiteral("Děkujeme za nákup"));
    EXPECT_TRUE(q.opt->findChildren<QRadioButton*>()[1]->isChecked());
    EXPECT_DOUBLE_EQ(q.onPage->value(), 9.5);
    EXPECT_EQ(q.window->property("p_zpus_dph").toInt(), 2);
}

// Names are matched in any case. A value of the wrong type leaves the property as it was, so
// ftitle keeps its text when given a number, and an unknown name reads as no value instead of
// null.
TEST(WidgetSettingsTest, BaseWindowPropertiesByName) {
    testing::ScopedFakes fakes;
    FBase w(QStringLiteral("faktury"));
    // The window is a local variable here, so it must not delete itself on closing.
    w.setAttribute(Qt::WA_DeleteOnClose, false);
    WindowProperties props(&w);
    props.set(QStringLiteral("P_DPHZAKLADNI"), Variable{Value{Decimal(21)}});
    EXPECT_EQ(w.p_dphzakladni, Decimal(21));
    props.set(QStringLiteral("ftitle"), Variable{Value{Decimal(1)}});  // wrong type: kept
    EXPECT_EQ(w.ftitle, QStringLiteral("Titul"));
    EXPECT_FALSE(props.get(QStringLiteral("p_neni")).has_value());
    props.set(QStringLiteral("p_Default"), Variable{Value{QStringLiteral("FV")}});
    const auto v = props.get(QStringLiteral("P_DEFAULT"));
    ASSERT_TRUE(v.has_value());
    EXPECT_EQ(textOf(std::get<Value>(*v)), QStringLiteral("FV"));
}

}  // namespace
}  // namespace zelvar::knih
