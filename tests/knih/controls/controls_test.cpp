// The other input classes, the composite controls and how the window settings see them.
#include <QRadioButton>

#include "helpers.h"
#include "knih/controls/contsloupec.h"
#include "knih/controls/logic/calendar.h"
#include "knih/controls/qvrtext.h"
#include "knih/settings/variables.h"
#include "knih/ui/widgetsettings.h"

namespace zelvar::knih {
namespace {

using ControlsClassesTest = ControlsTest;

// A new combo shows twenty rows and carries two plain properties, p_value starting at 1 and p_akce
// starting empty. WidgetControl is given the same widget and must read and write p_value itself,
// not a copy, so setSearchKind(2) has to be visible on the combo at once.
TEST_F(ControlsClassesTest, ComboShowsTwentyRowsAndKeepsItsSearchProperties) {
    FBase* w = window();
    auto* cob = new Cobox(w);
    cob->setObjectName(QStringLiteral("CobHledej"));
    cob->addItems({QStringLiteral("Název"), QStringLiteral("IČO")});
    EXPECT_EQ(cob->maxVisibleItems(), 20);
    EXPECT_EQ(cob->p_value, 1);
    EXPECT_EQ(cob->p_akce, QString());
    // The settings read and write the search kind through the property.
    WidgetControl control(cob, ControlClass::cobox);
    EXPECT_EQ(control.searchKind(), 1);
    control.setSearchKind(2);
    EXPECT_EQ(cob->p_value, 2);
}

// Follows the focus along the tab chain, which Qt builds in creation order: first text box, combo,
// spinner, last text box. The controls are therefore created in the order in which the test later
// leaves them.
TEST_F(ControlsClassesTest, ComboAndSpinnerRememberTheValueAndTheConfirmingKey) {
    FBase* w = window();
    auto* first = new Txtbox(w);
    first->setObjectName(QStringLiteral("TxtPrvni"));
    auto* cob = new Cobox(w);
    cob->setObjectName(QStringLiteral("CobMesic"));
    cob->addItems({QStringLiteral("Leden"), QStringLiteral("Únor"), QStringLiteral("Březen")});
    auto* spin = new Spin(w);
    spin->setObjectName(QStringLiteral("SpiRok"));
    // The range goes in before the year, because a spin box clamps a new value to the range it has
    // at that moment.
    spin->setRange(0, 9999);
    spin->setValue(2024);
    auto* last = new Txtbox(w);
    last->setObjectName(QStringLiteral("TxtPosledni"));
    // Widgets get keyboard focus and focus events only in an active window, so the window is
    // activated before the first setFocus.
    activate(w);

    cob->setFocus(Qt::TabFocusReason);
    // Gaining focus stores the current value in p_gotvalue. The combo's value counts from 1, so
    // "Leden" at index 0 gives 1, and after Down "Únor" at index 1 gives 2.
    EXPECT_EQ(cob->p_gotvalue, Value{Decimal(1)});
    QTest::keyClick(cob, Qt::Key_Down);  // moves in the list, stays
    EXPECT_TRUE(cob->p_keyenter);
    EXPECT_EQ(cob->value(), Value{Decimal(2)});
    EXPECT_TRUE(cob->hasFocus());
    QTest::keyClick(cob, Qt::Key_Up);
    // p_keyenter tells the direction of the last key: Down, Return and Tab set it, Up clears it.
    // The arrows change the value without giving up the focus.
    EXPECT_FALSE(cob->p_keyenter);
    QTest::keyClick(cob, Qt::Key_Return);  // moves on
    EXPECT_TRUE(cob->p_keyenter);
    EXPECT_TRUE(spin->hasFocus());

    // The spinner got the focus through the combo's Return, not through a call here, and still has
    // to record 2024 as its starting value. Its own p_keyenter is still false, as no key has
    // reached it yet.
    EXPECT_EQ(spin->p_gotvalue, Value{Decimal(2024)});
    EXPECT_FALSE(spin->p_keyenter);
    QTest::keyClick(spin, Qt::Key_Down);  // steps down and stays
    EXPECT_TRUE(spin->p_keyenter);
    EXPECT_EQ(spin->value(), 2023);
    EXPECT_TRUE(spin->hasFocus());
    QTest::keyClick(spin, Qt::Key_Up);
    EXPECT_FALSE(spin->p_keyenter);
    QTest::keyClick(spin, Qt::Key_Tab);
    EXPECT_TRUE(spin->p_keyenter);
    EXPECT_TRUE(last->hasFocus());
}

// The text has two forms: value() separates lines with "\r\n", while the widget itself holds a
// single "\n". The test goes both ways, from typed text to value() and from setValue() to
// toPlainText().
TEST_F(ControlsClassesTest, EditBoxStoresCarriageReturnAndLineFeed) {
    FBase* w = window();
    auto* edit = new Edtbox(w);
    edit->setObjectName(QStringLiteral("EdtText"));
    auto* next = new Txtbox(w);
    next->setObjectName(QStringLiteral("TxtDalsi"));
    activate(w);
    edit->setFocus();
    typeText(edit, QStringLiteral("první"));
    QTest::keyClick(edit, Qt::Key_Return);
    typeText(edit, QStringLiteral("druhá"));
    EXPECT_EQ(edit->value(), QStringLiteral("první\r\ndruhá"));
    QTest::keyClick(edit, Qt::Key_Tab);  // moves on unless the box takes tabs
    EXPECT_TRUE(next->hasFocus());
    edit->setValue(QStringLiteral("a\r\nb"));
    EXPECT_EQ(edit->toPlainText(), QStringLiteral("a\nb"));
}

TEST_F(ControlsClassesTest, ProgressBarIsPlacedOnItsFirstCallOnly) {
    FBase* w = window();
    // The expected positions below are computed from 600 by 450, so the 400 by 300 that window()
    // sets has to be replaced first.
    w->resize(600, 450);
    auto* bar = new Contsloupec(w, 300);
    bar->setObjectName(QStringLiteral("ContSloupec"));
    EXPECT_EQ(bar->LblSloupec->text(), QStringLiteral("Popis"));
    EXPECT_FALSE(bar->ramek->isEnabled());
    EXPECT_TRUE(bar->ramek->isReadOnly());
    EXPECT_TRUE(bar->isHidden());
    // The bar starts hidden, and a child counts as visible only when its window is shown too, so
    // the isVisible check after the first delka() needs this call.
    activate(w);
    // The filled part may grow to the frame's width less 6 pixels, and the percentage is taken
    // from that: a frame of 306 pixels would give 150 at 50 percent and 300 at 100. A negative
    // percentage counts as 0.
    struct Step {
        double percent;
        int width;
    } steps[] = {
        {0, 0}, {-5, 0}, {50, (bar->ramek->width() - 6) / 2}, {100, bar->ramek->width() - 6}};
    bar->delka(steps[0].percent);
    EXPECT_TRUE(bar->isVisible());
    const QPoint placed = bar->pos();
    // The bar is centred across the window, and the constructor's second argument gives its top
    // edge.
    EXPECT_EQ(placed, QPoint((600 - bar->width()) / 2, 300));
    // A top changed after the first call must not move the bar, so the loop expects the old
    // position after every width.
    bar->p_top = 10;
    for (const Step& s : steps) {
        bar->delka(s.percent);
        EXPECT_EQ(bar->sloupec->width(), s.width) << s.percent;
        EXPECT_EQ(bar->pos(), placed);
    }

    // Without a top given, the first call centres the bar in both directions.
    auto* centred = new Contsloupec(w);
    centred->delka(10);
    EXPECT_EQ(centred->pos(), QPoint((600 - centred->width()) / 2, (450 - centred->height()) / 2));
}

// The parts of a composite exist as soon as it is constructed. Pages and tabs are addressed from
// 0, so widget(0) is "Page1", while the buttons of both groups are addressed from 1. An option
// group starts with button 1 chosen, and setting its value checks the matching button.
TEST_F(ControlsClassesTest, CompositeControlsBuildTheirMembers) {
    FBase* w = window();
    auto* page = new Pgfrm(w);
    ASSERT_EQ(page->count(), 2);
    EXPECT_EQ(page->widget(0)->objectName(), QStringLiteral("Page1"));
    EXPECT_EQ(page->tabText(1), QStringLiteral("Page2"));
    auto* opt = new Optgrp(w);
    EXPECT_EQ(opt->value(), 1);
    opt->setValue(2);
    EXPECT_TRUE(opt->button(2)->isChecked());
    EXPECT_EQ(opt->value(), 2);
    auto* grp = new Cmdgrp(w);
    EXPECT_EQ(grp->button(1)->objectName(), QStringLiteral("Command1"));
    EXPECT_EQ(grp->button(2)->text(), QStringLiteral("Command2"));
}

// The settings of a window keep its unbound base controls by their names without the prefix,
// on the window, in a container and on a page; the progress bar is no setting.
TEST_F(ControlsClassesTest, WindowSettingsKeepTheBaseControls) {
    // Makes sure the company directory exists before the save and the restore; mkpath also
    // succeeds when it is already there.
    QDir(appState().companyDir()).mkpath(QStringLiteral("."));
    // Builds the same window twice under one name, so that the second can pick up what the first
    // saved. The starting values differ from those set before saving, so a restore that did
    // nothing would fail the checks.
    auto build = [] {
        FBase* w = window("nastaveni");
        auto* chb = new Chbox(w);
        chb->setObjectName(QStringLiteral("ChbDatum0"));
        auto* txt = new Txtbox(w);
        txt->setObjectName(QStringLiteral("TxtCastka"));
        txt->setValue(Decimal(0));
        auto* cont = new Cont(w);
        auto* inner = new Txtbox(cont);
        inner->setObjectName(QStringLiteral("TxtNazev"));
        inner->setValue(QString());
        auto* cob = new Cobox(w);
        cob->setObjectName(QStringLiteral("CobMesic"));
        cob->addItems(calendarMonthNames());
        auto* spin = new Spin(w);
        spin->setObjectName(QStringLiteral("SpiRok"));
        spin->setRange(0, 9999);
        auto* edt = new Edtbox(w);
        edt->setObjectName(QStringLiteral("EdtText"));
        auto* opt = new Optgrp(w);
        opt->setObjectName(QStringLiteral("OptDruh"));
        auto* frame = new Pgfrm(w);
        frame->setObjectName(QStringLiteral("Pgfrm1"));
        // This box sits on the second page, and TxtNazev sits inside a container, so saving has to
        // reach below the window's direct children.
        auto* onPage = new Txtbox(frame->widget(1));
        onPage->setObjectName(QStringLiteral("TxtStrana"));
        auto* bar = new Contsloupec(w);
        bar->setObjectName(QStringLiteral("ContSloupec"));
        return w;
    };
    FBase* saved = build();
    saved->findChild<QCheckBox*>(QStringLiteral("ChbDatum0"))->setChecked(true);
    saved->findChild<Txtbox*>(QStringLiteral("TxtCastka"))->setValue(Decimal(125));
    saved->findChild<Txtbox*>(QStringLiteral("TxtNazev"))->setValue(QStringLiteral("Novák"));
    saved->findChild<Cobox*>(QStringLiteral("CobMesic"))->setCurrentIndex(2);
    saved->findChild<Spin*>(QStringLiteral("SpiRok"))->setValue(2023);
    saved->findChild<Edtbox*>(QStringLiteral("EdtText"))->setValue(QStringLiteral("poznámka"));
    saved->findChild<Optgrp*>(QStringLiteral("OptDruh"))->setValue(2);
    saved->findChild<Txtbox*>(QStringLiteral("TxtStrana"))->setValue(QStringLiteral("2"));
    saved->savevariablesall();

    VariableSet file;
    ASSERT_EQ(file.read(saved->memstanice()), ReadResult::Read);
    QStringList names;
    // A setting's name is "pm_" plus the control's name without its first three letters: TxtCastka
    // becomes pm_Castka. By the same rule an object named ramek would give pm_ek, which is looked
    // up here but must be absent. Collecting in the order of this list keeps the comparison
    // independent of the order in the file.
    for (const char* n : {"pm_Datum0", "pm_Castka", "pm_Nazev", "pm_Mesic", "pm_Rok", "pm_Text",
                          "pm_Druh", "pm_Strana", "pm_ek"})
        if (file.find(QString::fromLatin1(n))) names << QString::fromLatin1(n);
    EXPECT_EQ(names, (QStringList{"pm_Datum0", "pm_Castka", "pm_Nazev", "pm_Mesic", "pm_Rok",
                                  "pm_Text", "pm_Druh", "pm_Strana"}));

    FBase* restored = build();
    restored->restorevariablesall();
    EXPECT_TRUE(restored->findChild<QCheckBox*>(QStringLiteral("ChbDatum0"))->isChecked());
    // The amount is checked both as a number and as shown text, since a restored 125 has to come
    // back as a Decimal and also refresh the box.
    EXPECT_EQ(restored->findChild<Txtbox*>(QStringLiteral("TxtCastka"))->value(),
              Value{Decimal(125)});
    EXPECT_EQ(restored->findChild<Txtbox*>(QStringLiteral("TxtCastka"))->text(),
              QStringLiteral("125"));
    EXPECT_EQ(restored->findChild<Txtbox*>(QStringLiteral("TxtNazev"))->text(),
              QStringLiteral("Novák"));
    EXPECT_EQ(restored->findChild<Cobox*>(QStringLiteral("CobMesic"))->currentIndex(), 2);
    EXPECT_EQ(restored->findChild<Spin*>(QStringLiteral("SpiRok"))->value(), 2023);
    EXPECT_EQ(restored->findChild<Edtbox*>(QStringLiteral("EdtText"))->value(),
              QStringLiteral("poznámka"));
    EXPECT_EQ(restored->findChild<Optgrp*>(QStringLiteral("OptDruh"))->value(), 2);
    EXPECT_EQ(restored->findChild<Txtbox*>(QStringLiteral("TxtStrana"))->text(),
              QStringLiteral("2"));
}

// The fixture's constructor has already registered the dialogs, so each name here must be known,
// no longer a stub, and modal even when opened in the plain mode.
TEST_F(ControlsClassesTest, TheDialogsReplaceTheirStubsAsModalWindows) {
    for (const char* name :
         {"kalendar", "input", "inputrok", "zoommemo", "datumsestavy", "ssmemo"}) {
        const QString n = QString::fromLatin1(name);
        EXPECT_TRUE(factory().isKnown(n)) << name;
        EXPECT_FALSE(factory().isStub(n)) << name;
        const WindowEntry* entry = findWindowEntry(n);
        ASSERT_NE(entry, nullptr) << name;
        EXPECT_TRUE(entry->modalFor(OpenMode::Plain)) << name;
    }
}

}  // namespace
}  // namespace zelvar::knih
