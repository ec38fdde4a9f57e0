/*
 * Exercises the text box, the spinner and the edit box with real focus changes, keys and mouse
 * clicks. A control notes the last key and the value it had on getting the focus, and its
 * lostFocus handlers read those notes to tell a confirmed entry from one merely left. Windows are
 * activated before focus is set, because focus events reach only an active window. F2 looks for
 * siblings by object name, and the right button goes through global menu hooks that the fixture
 * clears after each test.
 */
#include "knih/controls/txtbox.h"

#include <QContextMenuEvent>
#include <QMenu>
#include <QPushButton>

#include "helpers.h"
#include "knih/controls/controlhooks.h"
#include "knih/controls/qvrtext.h"

namespace zelvar::knih {
namespace {

class TxtboxTest : public ControlsTest {
protected:
    // The hooks are global and the tests install lambdas that capture locals, so they must be
    // cleared before the next test runs.
    ~TxtboxTest() override {
        setEditShortMenuHook({});
        setShortMenuHook({});
    }
    // Makes a button that F2 can find by its object name. The parent owns it, and the counter
    // behind the pointer has to outlive it.
    static QPushButton* button(QWidget* parent, const char* name, int* clicks) {
        auto* b = new QPushButton(QStringLiteral("..."), parent);
        b->setObjectName(QString::fromLatin1(name));
        QObject::connect(b, &QPushButton::clicked, [clicks] { ++*clicks; });
        return b;
    }
};

// Each row fixes which siblings exist, what the box holds and what the picker would answer. That
// answer differs from the box value, so the final text alone tells whether it was taken. A false
// answer stands for a picker closed without a date and leaves the box as it was.
TEST_F(TxtboxTest, F2ClicksThePickerButtonElseTheMemberElseOpensThePicker) {
    struct Case {
        const char* what;
        bool cmd, member;
        Value value;
        Value picked;  // what the picker answers
        int cmdClicks, memberClicks;
        QStringList pickerCalls;
        QString text;
        bool selectCalendar;
    } cases[] = {
        {"both siblings",
         true,
         true,
         Date(2024, 1, 31),
         Date(2024, 2, 29),
         1,
         0,
         {},
         "31.01.2024",
         false},
        {"member only",
         false,
         true,
         Date(2024, 1, 31),
         Date(2024, 2, 29),
         0,
         1,
         {},
         "31.01.2024",
         false},
        {"a date without a button",
         false,
         false,
         Date(2024, 1, 31),
         Date(2024, 2, 29),
         0,
         0,
         {"kalendar(31.01.2024)"},
         "29.02.2024",
         true},
        {"an empty date without a button",
         false,
         false,
         Date(),
         Date(2024, 2, 29),
         0,
         0,
         {"kalendar({})"},
         "29.02.2024",
         true},
        {"picker left without a date",
         false,
         false,
         Date(2024, 1, 31),
         false,
         0,
         0,
         {"kalendar(31.01.2024)"},
         "31.01.2024",
         false},
        {"a text without a sibling",
         false,
         false,
         QStringLiteral("FV"),
         Date(2024, 2, 29),
         0,
         0,
         {},
         "FV",
         false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        QStringList calls;
        // Registered anew in each pass, as both the answer and the list that records the calls
        // belong to that pass.
        answerWith("kalendar", c.picked, &calls);
        FBase* w = window();
        int cmdClicks = 0, memberClicks = 0;
        // For a box named TxtDatum the candidates are CmdDatum and Datum. Both are created only
        // when the row asks for them, since merely being there changes what F2 does.
        if (c.cmd) button(w, "CmdDatum", &cmdClicks);
        if (c.member) button(w, "Datum", &memberClicks);
        auto* box = new Txtbox(w);
        box->setObjectName(QStringLiteral("TxtDatum"));
        box->setValue(c.value);
        activate(w);
        box->setFocus();
        QTest::keyClick(box, Qt::Key_F2);
        EXPECT_EQ(cmdClicks, c.cmdClicks);
        EXPECT_EQ(memberClicks, c.memberClicks);
        EXPECT_EQ(calls, c.pickerCalls);
        EXPECT_EQ(box->text(), c.text);
        // Set only when a date came back from the picker; opening it and leaving without one does
        // not count.
        EXPECT_EQ(box->p_selectcalendar, c.selectCalendar);
        delete w;
    }
}

TEST_F(TxtboxTest, SpinnersAndEditBoxesNeverOpenThePicker) {
    QStringList calls;
    answerWith("kalendar", Date(2024, 2, 29), &calls);
    FBase* w = window();
    int clicks = 0;
    auto* spin = new Spin(w);
    spin->setObjectName(QStringLiteral("SpiRok"));
    auto* edit = new Edtbox(w);
    edit->setObjectName(QStringLiteral("EdtText"));
    // Matches EdtText but not SpiRok, so F2 in the spinner finds nothing to click and the count
    // stays at 0.
    button(w, "CmdText", &clicks);
    activate(w);
    spin->setFocus();
    QTest::keyClick(spin, Qt::Key_F2);
    EXPECT_EQ(clicks, 0);
    edit->setFocus();
    QTest::keyClick(edit, Qt::Key_F2);
    EXPECT_EQ(clicks, 1);  // the edit box's picker button
    // The picker was registered and could have opened, so an empty list shows that neither control
    // asked for it.
    EXPECT_TRUE(calls.isEmpty());
    EXPECT_EQ(edit->value(), QString());  // F2 typed nothing
}

// Leaving and confirming are separate: Up and Backtab move the focus away without confirming,
// while Tab, both Enter keys and Down do both. Only Tab also sets p_keytab. Typing a letter or
// moving Right keeps the focus and clears both flags.
TEST_F(TxtboxTest, KeyenterFollowsTheLastKey) {
    struct Case {
        Qt::Key key;
        bool keyenter, keytab;
        bool leaves;
    } cases[] = {
        {Qt::Key_Tab, true, true, true},    {Qt::Key_Return, true, false, true},
        {Qt::Key_Enter, true, false, true}, {Qt::Key_Down, true, false, true},
        {Qt::Key_Up, false, false, true},   {Qt::Key_Backtab, false, false, true},
        {Qt::Key_A, false, false, false},   {Qt::Key_Right, false, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(QTest::toString(c.key));
        FBase* w = window();
        // The tested box stands between two others, so that going back and going forward both have
        // somewhere to land.
        auto* first = new Txtbox(w);
        first->setObjectName(QStringLiteral("TxtPrvni"));
        auto* box = new Txtbox(w);
        box->setObjectName(QStringLiteral("TxtCislo"));
        auto* last = new Txtbox(w);
        last->setObjectName(QStringLiteral("TxtPosledni"));
        int confirmed = 0;
        // The flag is read while the focus is being lost, as a real handler would do, so the key
        // must be noted before the focus moves.
        QObject::connect(box, &Txtbox::lostFocus, [&] {
            if (box->p_keyenter) ++confirmed;
        });
        activate(w);
        box->setFocus(Qt::TabFocusReason);
        QTest::keyClick(box, Qt::Key_X);  // a first key: p_keyenter false
        QTest::keyClick(box, c.key);
        EXPECT_EQ(box->p_keyenter, c.keyenter);
        EXPECT_EQ(box->p_keytab, c.keytab);
        EXPECT_EQ(!box->hasFocus(), c.leaves);
        // Tab leaves with the flag set and counts once; Up leaves without it and A does not leave,
        // so both give 0.
        EXPECT_EQ(confirmed, c.leaves && c.keyenter ? 1 : 0);
        delete w;
    }
}

TEST_F(TxtboxTest, LeavingWithTheMouseConfirmsNothing) {
    FBase* w = window();
    auto* box = new Txtbox(w);
    box->setObjectName(QStringLiteral("TxtHledat"));
    // Fixed places that do not overlap, so that each mouse click hits the box it is meant for.
    box->setGeometry(10, 10, 100, 22);
    auto* other = new Txtbox(w);
    other->setObjectName(QStringLiteral("TxtJiny"));
    other->setGeometry(10, 50, 100, 22);
    int left = 0, confirmed = 0;
    QObject::connect(box, &Txtbox::lostFocus, [&] {
        ++left;
        if (box->p_keyenter) ++confirmed;
    });
    activate(w);
    box->setFocus(Qt::TabFocusReason);
    typeText(box, QStringLiteral("abc"));
    QTest::mouseClick(other, Qt::LeftButton);
    ASSERT_TRUE(other->hasFocus());
    // The handler did run, so the zero below means an unconfirmed exit and not a missed signal.
    EXPECT_EQ(left, 1);
    EXPECT_EQ(confirmed, 0);
    // Coming back clears what an earlier Tab left behind.
    box->setFocus(Qt::TabFocusReason);
    QTest::keyClick(box, Qt::Key_Tab);
    EXPECT_EQ(confirmed, 1);
    // No key is pressed on the way back, so it is getting the focus that has to clear the flag
    // left by Tab.
    QTest::mouseClick(box, Qt::LeftButton);
    EXPECT_FALSE(box->p_keyenter);
}

TEST_F(TxtboxTest, GettingTheFocusRemembersTheValue) {
    FBase* w = window();
    auto* box = new Txtbox(w);
    box->setObjectName(QStringLiteral("TxtCastka"));
    box->setValue(Decimal(10));
    auto* other = new Txtbox(w);
    other->setObjectName(QStringLiteral("TxtJiny"));
    activate(w);
    box->setFocus(Qt::TabFocusReason);
    // The value is remembered on entry, and changed() compares the present value with it.
    EXPECT_EQ(box->p_gotvalue, Value{Decimal(10)});
    EXPECT_FALSE(box->changed());
    // Selects the old 10 so that typing replaces it instead of adding to it.
    box->selectAll();
    typeText(box, QStringLiteral("12,5"));
    EXPECT_TRUE(box->changed());
    // The typed comma is read as the decimal separator, and the box still gives a number because
    // it held one before.
    EXPECT_EQ(box->value(), Value{Decimal::fromString(QStringLiteral("12.5"))});
    other->setFocus(Qt::TabFocusReason);
    box->setFocus(Qt::TabFocusReason);
    // Coming back takes a new snapshot, so the edit made during the last visit no longer counts as
    // a change.
    EXPECT_EQ(box->p_gotvalue, Value{Decimal::fromString(QStringLiteral("12.5"))});
    EXPECT_FALSE(box->changed());
}

// Both conditions are needed: the setting alone selects nothing while no main window exists. Where
// they hold, entering by Tab and by mouse must both end with the whole text selected.
TEST_F(TxtboxTest, SelectOnEntryFollowsTheMainWindowSetting) {
    struct Case {
        bool mainWindow, setting;
        Qt::FocusReason reason;
        bool selected;
    } cases[] = {
        {true, true, Qt::TabFocusReason, true},
        {true, true, Qt::MouseFocusReason, true},
        {true, false, Qt::TabFocusReason, false},
        {false, true, Qt::TabFocusReason, false},
    };
    for (const Case& c : cases) {
        // This state is global and is set before the window is built, so that the first focus
        // already follows the row.
        appState().zelvar.exists = c.mainWindow;
        appState().zelvar.p_selectonentry = c.setting;
        FBase* w = window();
        auto* first = new Txtbox(w);  // takes the focus when the window opens
        first->setObjectName(QStringLiteral("TxtPrvni"));
        auto* box = new Txtbox(w);
        box->setObjectName(QStringLiteral("TxtNazev"));
        box->setValue(QStringLiteral("Novák"));
        box->setGeometry(10, 40, 120, 22);
        auto* spin = new Spin(w);
        spin->setObjectName(QStringLiteral("SpiRok"));
        spin->setRange(0, 9999);
        spin->setValue(2024);
        auto* edit = new Edtbox(w);
        edit->setObjectName(QStringLiteral("EdtText"));
        edit->setValue(QStringLiteral("řádek"));
        activate(w);
        // A real click is used for the mouse row, because press and release place the cursor and
        // could undo a selection made on entry.
        if (c.reason == Qt::MouseFocusReason)
            QTest::mouseClick(box, Qt::LeftButton, {}, QPoint(5, 10));
        else
            box->setFocus(c.reason);
        // Pending events are run first, since the selection may be applied only after the focus
        // event has been handled.
        QCoreApplication::processEvents();
        EXPECT_EQ(box->selectedText(), c.selected ? QStringLiteral("Novák") : QString());
        spin->setFocus(Qt::MouseFocusReason);
        QCoreApplication::processEvents();
        // The spinner keeps its text in an inner line edit, so the selection has to be read there.
        EXPECT_EQ(spin->findChild<QLineEdit*>()->selectedText(),
                  c.selected ? QStringLiteral("2024") : QString());
        edit->setFocus(c.reason);
        QCoreApplication::processEvents();
        EXPECT_EQ(edit->textCursor().selectedText(),
                  c.selected ? QStringLiteral("řádek") : QString());
        delete w;
    }
}

// The number is written anew when the focus leaves. Without a mask it keeps its own decimals,
// 1234,5; a mask with two places pads it to 1234,50. A box with a control source keeps the text as
// typed, point included.
TEST_F(TxtboxTest, AnUnboundNumberIsShownAgainWithTheDecimalComma) {
    struct Case {
        const char* source;
        const char* mask;
        const char* typed;
        const char* shown;
    } cases[] = {
        {"", "", "1234.5", "1234,5"},
        {"", "9999999.99", "1234.5", "1234,50"},
        {"fakvyst.celkem", "", "1234.5", "1234.5"},  // a bound box shows its field
    };
    for (const Case& c : cases) {
        FBase* w = window();
        auto* box = new Txtbox(w);
        box->setObjectName(QStringLiteral("TxtCastka"));
        box->setValue(Decimal(0));
        box->setMaskText(QString::fromLatin1(c.mask));
        // Set only when the row names a source, so the other rows run with the property untouched.
        if (*c.source) box->setProperty("controlSource", QString::fromLatin1(c.source));
        auto* other = new Txtbox(w);
        other->setObjectName(QStringLiteral("TxtJiny"));
        activate(w);
        box->setFocus(Qt::TabFocusReason);
        // Removes the initial 0, which would otherwise stay in front of the typed digits.
        box->clear();
        typeText(box, QString::fromLatin1(c.typed));
        // Moving the focus is what triggers the new display; until then the box shows the typed
        // text.
        other->setFocus(Qt::TabFocusReason);
        EXPECT_EQ(box->text(), QString::fromLatin1(c.shown)) << c.mask << c.source;
        delete w;
    }
}

TEST_F(TxtboxTest, TheRightButtonOpensTheEditMenuOrTheListMenu) {
    QStringList opened;
    // Both hooks only note which kind of menu was asked for and by which control, so no menu opens
    // and blocks the test.
    setEditShortMenuHook(
        [&](QWidget* c, const QPoint&) { opened << QStringLiteral("edit ") + c->objectName(); });
    setShortMenuHook(
        [&](QWidget* c, const QPoint&) { opened << QStringLiteral("list ") + c->objectName(); });
    FBase* w = window();
    auto* box = new Txtbox(w);
    box->setObjectName(QStringLiteral("TxtNazev"));
    auto* spin = new Spin(w);
    spin->setObjectName(QStringLiteral("SpiRok"));
    auto* edit = new Edtbox(w);
    edit->setObjectName(QStringLiteral("EdtText"));
    auto* cont = new Cont(w);
    cont->setObjectName(QStringLiteral("Container1"));
    auto* shp = new Shp(w);
    shp->setObjectName(QStringLiteral("Shape1"));
    auto* cobox = new Cobox(w);
    cobox->setObjectName(QStringLiteral("CobMesic"));
    activate(w);
    for (QWidget* target :
         {static_cast<QWidget*>(box), static_cast<QWidget*>(spin), static_cast<QWidget*>(edit),
          static_cast<QWidget*>(cont), static_cast<QWidget*>(shp), static_cast<QWidget*>(cobox)}) {
        QContextMenuEvent e(QContextMenuEvent::Mouse, QPoint(2, 2),
                            target->mapToGlobal(QPoint(2, 2)));
        // A plain text edit is a scroll area and takes context menu events on its viewport, so the
        // event is sent there instead of to the control itself.
        auto* edit = qobject_cast<QPlainTextEdit*>(target);
        QApplication::sendEvent(edit ? edit->viewport() : target, &e);
    }
    // Six controls got the event but five entries are expected: the combo box asks for neither
    // menu.
    EXPECT_EQ(opened, (QStringList{"edit TxtNazev", "edit SpiRok", "edit EdtText",
                                   "list Container1", "list Shape1"}));
}

TEST_F(TxtboxTest, TheDefaultEditMenuActsOnTheText) {
    FBase* w = window();
    auto* box = new Txtbox(w);
    box->setValue(QStringLiteral("Novák"));
    // The caller owns the returned menu. It is built without being shown, so its actions can be
    // checked and triggered directly.
    std::unique_ptr<QMenu> menu(buildEditShortMenu(box));
    ASSERT_TRUE(menu);
    QStringList items;
    for (QAction* a : menu->actions())
        if (!a->isSeparator()) items << a->text();
    EXPECT_EQ(items, (QStringList{"Vyjmout", "Kopírovat", "Vložit", "Vymazat", "Vybrat vše"}));
    EXPECT_FALSE(menu->actions().at(0)->isEnabled());  // nothing selected to cut
    // The last entry selects the whole text, which shows that the actions are tied to the box the
    // menu was built for.
    menu->actions().last()->trigger();
    EXPECT_EQ(box->selectedText(), QStringLiteral("Novák"));
    // A container has no text to edit, so there is no menu, and callers must allow for null.
    EXPECT_EQ(buildEditShortMenu(new Cont(w)), nullptr);
}

}  // namespace
}  // namespace zelvar::knih
