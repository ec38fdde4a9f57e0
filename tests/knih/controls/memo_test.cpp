/*
 * Opens the two memo dialogs over a calling window and checks what they show and what they leave
 * behind. The caller offers both a table row and properties, and the first dialog argument names
 * the field or property to show. Ssmemo only displays the text, while Zoommemo writes the edited
 * text back to its source on closing. The scripts passed to openWith run on the open dialog and
 * end by closing it; effects on the caller are checked afterwards.
 */
#include <QPushButton>

#include "helpers.h"
#include "knih/controls/memodialogs.h"
#include "knih/controls/qvrtext.h"
#include "knih/data/dataset.h"

namespace zelvar::knih {
namespace {

// A calling window with a table of its own (current row: "Záhlaví\r\nfaktury" in `poznamka`)
// and a text variable.
class CallerWindow : public FBase {
public:
    CallerWindow() : FBase(QStringLiteral("faktury")) {
        ftable = QStringLiteral("zaznamy");
        openZaznamy(set_, {QStringLiteral("FV1")});
        setProperty("p_gdpr", QStringLiteral("Zpracováváme osobní údaje."));
    }
    // The override is const but must hand out a modifiable data set, hence the cast; the window
    // object itself is not const.
    DataSet* dataSession() const override { return const_cast<DataSet*>(&set_); }
    Cursor& table() { return set_.cursor(QStringLiteral("zaznamy")); }

private:
    DataSet set_;
};

using MemoTest = ControlsTest;

TEST_F(MemoTest, SsmemoCaptionsAndText) {
    struct Case {
        WindowArgs args;
        QString caption, button, text;
        bool large;
    } cases[] = {
        {{"poznamka", ""}, "Text - poznámka", "Zpět", "Záhlaví\nfaktury", false},
        {{"zaznamy.poznamka", "Text - záhlaví"},
         "Text - záhlaví",
         "Zpět",
         "Záhlaví\nfaktury",
         false},
        {{"p_GDPR", "GDPR (k informaci)", "&Ok"},
         "GDPR (k informaci)",
         "&Ok",
         "Zpracováváme osobní údaje.",
         true},
        {{"neznamy", ""}, "Text - poznámka", "Zpět", "", false},
    };
    // The table covers a field with and without its table name, a property and an unknown name.
    // p_GDPR finds the property set as p_gdpr, so case does not matter, and the unknown name gives
    // an empty text while the dialog still opens.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.caption.toStdString());
        CallerWindow caller;
        openWith<Ssmemo>(
            "ssmemo", c.args,
            [&](Ssmemo* d) {
                EXPECT_EQ(d->windowTitle(), c.caption);
                EXPECT_EQ(d->button()->text(), c.button);
                // The row holds CR LF between the lines, but the edit box reports a bare LF.
                EXPECT_EQ(d->edtbox1()->toPlainText(), c.text);
                EXPECT_TRUE(d->edtbox1()->isReadOnly());
                EXPECT_EQ(d->minimumHeight(), 150);
                // Size and maximize button go together: the large form has both and the ordinary
                // one has neither.
                EXPECT_EQ(d->size() == QSize(450, 450), c.large);
                EXPECT_EQ(bool(d->windowFlags() & Qt::WindowMaximizeButtonHint), c.large);
                d->button()->click();
            },
            &caller);
    }
}

TEST_F(MemoTest, SsmemoClosesWithEsc) {
    CallerWindow caller;
    const WindowResult r = openWith<Ssmemo>(
        "ssmemo", {"poznamka"}, [](Ssmemo* d) { QTest::keyClick(d->button(), Qt::Key_Escape); },
        &caller);
    // The null value alone would not show that the dialog ran, so opened is checked as well.
    EXPECT_TRUE(r.opened);
    EXPECT_TRUE(isNull(r.value));
}

// All three ways of closing must keep the text, Esc and the close box included. The edit box works
// with LF, yet the row must get its CR LF back around the appended text. Each pass builds a new
// caller, so no row starts out already changed.
TEST_F(MemoTest, ZoommemoLeavesTheTypedTextInTheCallersRow) {
    struct Case {
        const char* how;
        std::function<void(Zoommemo*)> close;
    } cases[] = {
        {"OK", [](Zoommemo* d) { d->cmdZpet()->click(); }},
        {"Esc", [](Zoommemo* d) { QTest::keyClick(d->edtbox1(), Qt::Key_Escape); }},
        {"close box", [](Zoommemo* d) { d->close(); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.how);
        CallerWindow caller;
        openWith<Zoommemo>(
            "zoommemo", {"poznamka", ""},
            [&](Zoommemo* d) {
                EXPECT_EQ(d->windowTitle(), QStringLiteral("Text "));
                EXPECT_EQ(d->cmdZpet()->text(), QStringLiteral("&OK"));
                EXPECT_FALSE(d->cmdUlozit()->isVisible());
                EXPECT_FALSE(d->cmdDalsi()->isVisible());
                // Ctrl+End puts the cursor behind the existing text, so that what follows is
                // appended.
                QTest::keyClick(d->edtbox1(), Qt::Key_End, Qt::ControlModifier);
                QTest::keyClick(d->edtbox1(),
                                Qt::Key_Tab);  // a tab character, not the next control
                typeText(d->edtbox1(), QStringLiteral("s.r.o."));
                // The focus is still here after Tab, which shows that the key was taken as text.
                EXPECT_TRUE(d->edtbox1()->hasFocus());
                c.close(d);
            },
            &caller);
        // In the row's buffer, not saved: the caller's Zpět reverts it.
        EXPECT_EQ(caller.table().text(QStringLiteral("poznamka")),
                  QStringLiteral("Záhlaví\r\nfaktury\ts.r.o."));
        EXPECT_TRUE(caller.table().rowChanged());
        // Reverting brings back the old text only because the dialog left its edit in the row
        // buffer.
        caller.table().revertRow();
        EXPECT_EQ(caller.table().text(QStringLiteral("poznamka")),
                  QStringLiteral("Záhlaví\r\nfaktury"));
    }
}

TEST_F(MemoTest, ZoommemoEditsAVariableUnderTheCallersCaption) {
    CallerWindow caller;
    caller.setProperty("p_text", QStringLiteral("původní"));
    openWith<Zoommemo>(
        "zoommemo", {"p_text", "Text položky"},
        [](Zoommemo* d) {
            EXPECT_EQ(d->windowTitle(), QStringLiteral("Text položky"));
            EXPECT_EQ(d->edtbox1()->toPlainText(), QStringLiteral("původní"));
            // The text is set from code instead of typed, so write-back must not depend on key
            // events.
            d->edtbox1()->setValue(QStringLiteral("nový"));
            d->cmdZpet()->click();
        },
        &caller);
    EXPECT_EQ(caller.property("p_text").toString(), QStringLiteral("nový"));
}

}  // namespace
}  // namespace zelvar::knih
