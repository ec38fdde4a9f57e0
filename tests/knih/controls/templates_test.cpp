/*
 * Drives the list template and the edit template it opens, over one three-row table. The fixture
 * owns the data set, and each list works on that same set, so a change made through a window is
 * visible through the fixture's cursor and the other way round. The edit template is reached only
 * while it is open, through a script queued before the button that opens it is clicked. Within a
 * test the steps build on the rows left by the earlier ones.
 */
#include "knih/controls/templates.h"

#include <QHeaderView>

#include "helpers.h"
#include "knih/controls/qvrtext.h"
#include "knih/grid/cgrid.h"

namespace zelvar::knih {
namespace {

class TemplatesTest : public ControlsTest {
protected:
    TemplatesTest() : table(openZaznamy(set, {"A1", "B2", "C3"})) {}

    // Starts and activates a list the way the program would. The flag is its start argument and
    // decides whether the CmdVybrat button is shown.
    ListTemplate* list(bool vybrat) {
        auto* w = new ListTemplate(&set, QStringLiteral("zaznamy"), QStringLiteral("Záznamy"));
        EXPECT_TRUE(w->start({QStringLiteral("listtemplate"), {vybrat}, OpenMode::Plain}));
        activate(w);
        return w;
    }
    // Runs `script` on the edit template the list opens.
    static void onEditTemplate(std::function<void(EditTemplate*)> script) {
        // Call this before the click. The click does not return until the modal edit template
        // closes, so the script has to be waiting in the event queue, where the template's own
        // loop picks it up.
        QTimer::singleShot(0, [script] {
            auto* e = qobject_cast<EditTemplate*>(QApplication::activeModalWidget());
            ASSERT_NE(e, nullptr);
            script(e);
        });
    }
    // Reads through the grid's model, so the result is what the user sees and not merely what the
    // table holds.
    static QStringList column(ListTemplate* w, int c) {
        QAbstractItemModel* m = w->grid1()->model();
        QStringList out;
        for (int r = 0; r < m->rowCount(); ++r) out << m->index(r, c).data().toString();
        return out;
    }
    static QFont header(ListTemplate* w, int c) {
        return w->grid1()->model()->headerData(c, Qt::Horizontal, Qt::FontRole).value<QFont>();
    }
    static void goToRow(ListTemplate* w, int row) {
        w->grid1()->setCurrentIndex(w->grid1()->model()->index(row, 0));
    }

    // The order of these two matters: members are initialised as declared, and table refers to a
    // cursor inside set.
    DataSet set;
    Cursor& table;
};

TEST_F(TemplatesTest, TheListShowsItsTable) {
    // Starting from the last row makes the later check for row 0 meaningful: the list itself must
    // move to the top.
    table.last();
    ListTemplate* w = list(true);
    EXPECT_EQ(w->windowTitle(), QStringLiteral("Záznamy"));
    EXPECT_TRUE(w->button(QStringLiteral("CmdVybrat"))->isVisible());
    EXPECT_EQ(w->cobHledej()->currentText(), QString());
    CGrid* grid = w->grid1();
    EXPECT_EQ(grid->editTriggers(), QAbstractItemView::NoEditTriggers);
    EXPECT_EQ(grid->horizontalHeader()->sectionResizeMode(0), QHeaderView::Fixed);
    EXPECT_EQ(grid->font().pointSizeF(), 8);
    EXPECT_EQ(grid->horizontalHeader()->font().pointSizeF(), 8);
    EXPECT_EQ(grid->horizontalHeader()->defaultAlignment(), Qt::AlignCenter);
    EXPECT_EQ(grid->model()->headerData(0, Qt::Horizontal).toString(), QStringLiteral("doklad"));
    EXPECT_TRUE(header(w, 0).bold());
    EXPECT_FALSE(header(w, 1).bold());
    EXPECT_EQ(header(w, 1).pointSizeF(), 8);
    EXPECT_EQ(column(w, 0), (QStringList{"A1", "B2", "C3"}));
    EXPECT_EQ(grid->currentIndex().row(), 0);  // the first row
    // The table's own record pointer has to agree with the grid's current row.
    EXPECT_EQ(table.text(QStringLiteral("doklad")), QStringLiteral("A1"));
    EXPECT_TRUE(grid->hasFocus());
    EXPECT_FALSE(list(false)->button(QStringLiteral("CmdVybrat"))->isVisible());
}

TEST_F(TemplatesTest, ActivationShowsTheTableAgain) {
    ListTemplate* w = list(false);
    // The value is changed behind the list's back; another window must then become active first,
    // or activating the list again would be no change of activation.
    table.set(QStringLiteral("nazev"), QStringLiteral("Změněno"));
    FBase* other = window();
    activate(other);
    activate(w);
    EXPECT_EQ(column(w, 1).first(), QStringLiteral("Změněno"));
    EXPECT_TRUE(w->grid1()->hasFocus());
}

TEST_F(TemplatesTest, VymazatAsksAndDeletesTheCurrentRow) {
    struct Case {
        Answer answer;
        QStringList left;
    } cases[] = {{Answer::No, {"A1", "B2", "C3"}}, {Answer::Yes, {"A1", "C3"}}};
    // No comes first because both passes share the table and Yes removes B2 for good.
    for (const Case& c : cases) {
        ListTemplate* w = list(false);
        goToRow(w, 1);
        // The answer has to be in place before the click, which asks the question at once.
        fakes.messages->answers = {c.answer};
        w->button(QStringLiteral("CmdVymazat"))->click();
        ASSERT_FALSE(fakes.messages->boxes.empty());
        const MessageRequest& asked = fakes.messages->boxes.back().request;
        EXPECT_EQ(asked.text, QStringLiteral("Vymazat aktuální záznam ?"));
        EXPECT_EQ(asked.title, QStringLiteral("Vymazat"));
        EXPECT_EQ(asked.buttons, Buttons::YesNo);
        EXPECT_EQ(column(w, 0), c.left);
        EXPECT_FALSE(table.hasChanges());  // saved
        // Removing the list leaves only the new one attached to the table in the next pass.
        delete w;
    }
}

TEST_F(TemplatesTest, PridatOpravitAndKopirovatOpenTheEditTemplate) {
    ListTemplate* w = list(false);
    // Přidat then Uložit: a new row.
    onEditTemplate([](EditTemplate* e) {
        EXPECT_EQ(e->windowTitle(), QStringLiteral("Záznamy"));
        // The new row is already current in the shared session, so the field can be filled
        // directly.
        e->dataSession()
            ->cursor(QStringLiteral("zaznamy"))
            .set(QStringLiteral("doklad"), QStringLiteral("D4"));
        e->cmdUlozit()->click();
    });
    w->button(QStringLiteral("CmdPridat"))->click();
    EXPECT_EQ(column(w, 0), (QStringList{"A1", "B2", "C3", "D4"}));
    EXPECT_FALSE(table.hasChanges());
    // Přidat then Esc: nothing stays.
    onEditTemplate([](EditTemplate* e) { QTest::keyClick(e, Qt::Key_Escape); });
    w->button(QStringLiteral("CmdPridat"))->click();
    // Still the four rows from the step before: the row added for editing was dropped again.
    EXPECT_EQ(column(w, 0).size(), 4);
    EXPECT_FALSE(table.hasChanges());
    // Opravit works on the current row; Zpět reverts it.
    goToRow(w, 1);
    onEditTemplate([](EditTemplate* e) {
        Cursor& t = e->dataSession()->cursor(QStringLiteral("zaznamy"));
        // Shows that the template opened on the row chosen in the grid, B2 at index 1, and not on
        // the first.
        EXPECT_EQ(t.text(QStringLiteral("doklad")), QStringLiteral("B2"));
        t.set(QStringLiteral("nazev"), QStringLiteral("jiný"));
        e->cmdZpet()->click();
    });
    w->button(QStringLiteral("CmdOpravit"))->click();
    // The grid shows the old name again, so the edit was undone in the table and the list was
    // refreshed.
    EXPECT_EQ(column(w, 1).at(1), QStringLiteral("Položka B2"));
    // With Zpět disabled Esc does not close the edit template.
    onEditTemplate([](EditTemplate* e) {
        e->cmdZpet()->setEnabled(false);
        QTest::keyClick(e, Qt::Key_Escape);
        EXPECT_TRUE(e->isVisible());
        // With Esc blocked, saving is the way out that lets the click below return.
        e->cmdUlozit()->click();
    });
    w->button(QStringLiteral("CmdKopirovat"))->click();
    EXPECT_EQ(column(w, 0).size(), 4);
}

TEST_F(TemplatesTest, TiskOpensTheSimplePrintDialog) {
    QStringList calls;
    answerWith("sstisk", Value{}, &calls);
    ListTemplate* w = list(false);
    w->button(QStringLiteral("CmdTisk"))->click();
    EXPECT_EQ(calls, QStringList{"sstisk(\"ftable\")"});
    factory().unregisterWindow(QStringLiteral("sstisk"));
}

TEST_F(TemplatesTest, TheItemListTemplateIsBare) {
    ItemListTemplate w;
    // The search goes through all levels, so a nested child would be found too.
    EXPECT_TRUE(w.findChildren<QWidget*>().isEmpty());
}

}  // namespace
}  // namespace zelvar::knih
