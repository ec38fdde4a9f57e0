/*
 * Drives the export windows through the window factory, over a grid with five columns on the
 * invoice cursor. A modal window blocks its caller, so a test that works with a real one queues a
 * timer first and does its clicks and checks from there while open() is waiting. The test of the
 * whole path from grid to file registers a window that answers at once and sets a prepared file
 * question. Both are global to the program, which is why TearDown takes them back.
 */
#include "knih/export/ui/exportwindows.h"

#include <QApplication>
#include <QDir>
#include <QFileDialog>
#include <QPointer>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include "fixture.h"
#include "knih/controls/spin.h"
#include "knih/grid/cgrid.h"
#include "knih/ui/windowfactory.h"

namespace zelvar::testing {
namespace {

// A window registered in place of a dialog that answers at once.
class Answering : public FBase {
public:
    // The list of calls belongs to the test and must outlive the window, which only holds a
    // pointer to it.
    Answering(const QString& name, Value answer, QStringList* calls, QWidget* parent)
        : FBase(name, parent), answer_(std::move(answer)), calls_(calls) {}

protected:
    // Notes the call, sets the result and releases the window, all within init. open() therefore
    // comes back with the answer and the test needs no timer.
    bool init(const WindowRequest& request) override {
        *calls_ << windowName() + u'(' + argumentsText(request.args) + u')';
        setResult(answer_);
        release();
        return true;
    }

private:
    Value answer_;
    QStringList* calls_;
};

class ExportWindowsTest : public ExportCompanyTest {
protected:
    void SetUp() override {
        ExportCompanyTest::SetUp();
        registerExportWindows();
        list = new FBase(QStringLiteral("faktury"));
        list->setWindowTitle(QStringLiteral("Seznam faktur (SQL filtr)"));
        grid = new CGrid(list);
        // The grid finds its record source by name, so it needs the data set, and invoices() must
        // have opened the cursor, before the name is set.
        grid->setDataSet(&set);
        invoices();
        grid->setRecordSource(QStringLiteral("seznam"));
        const char* captions[][2] = {{"Doklad", "doklad"},
                                     {"Název", "nazev"},
                                     {"Cena s DPH (Kč)", "celkem"},
                                     {"Vystaveno", "dat_vyst"},
                                     {"Uhrazeno", "uhrazeno"}};
        for (const auto& c : captions) {
            GridColumn g;
            g.caption = QString::fromUtf8(c[0]);
            g.controlSource = QString::fromUtf8(c[1]);
            grid->addColumn(g);
        }
        // The user put "Cena s DPH (Kč)" first.
        grid->setColumnOrder(2, 1);
        // The first number is the column's index in the order it was added, the second its place
        // on the screen. Doklad and Název move back by one and the last two columns stay where
        // they are.
        grid->setColumnOrder(0, 2);
        grid->setColumnOrder(1, 3);
    }
    void TearDown() override {
        // The question set by a test refers to that test's local variables, so it must not remain
        // set after the test.
        setExportFileQuestion({});
        WindowFactory::instance().unregisterWindow(QStringLiteral("exportsloupce"));
        WindowFactory::instance().unregisterWindow(QStringLiteral("export"));
        // The grid is a child of the window and is deleted with it.
        delete list;
    }

    // Opens `exportsloupce` over the grid; `script` drives it once it is shown.
    WindowResult openColumns(const std::function<void(Exportsloupce*)>& script) {
        bool ran = false;
        // Has to be queued before open(), which does not return until the window is closed. The
        // timer fires in the event loop of the modal window, while the captured locals are still
        // alive.
        QTimer::singleShot(0, [&] {
            auto* w = qobject_cast<Exportsloupce*>(QApplication::activeModalWidget());
            // Set before the window is checked, so a script that never started can be told from
            // one that found the wrong window.
            ran = true;
            if (!w) {
                ADD_FAILURE() << "no modal exportsloupce";
                return;
            }
            w->activateWindow();
            // Keyboard focus exists only in an active window, and the scripts check the focus and
            // send keys.
            EXPECT_TRUE(QTest::qWaitForWindowActive(w));
            script(w);
            // A window left open would keep open() waiting for ever, so it is closed here and the
            // test fails instead of hanging.
            if (w->isVisible()) {
                ADD_FAILURE() << "the script left the dialog open";
                w->close();
            }
        });
        const WindowResult r =
            WindowFactory::instance().open(QStringLiteral("exportsloupce"), {grid}, list);
        EXPECT_TRUE(ran);
        return r;
    }

    FBase* list = nullptr;
    CGrid* grid = nullptr;
    QTemporaryDir dir;
};

TEST_F(ExportWindowsTest, ExportsloupceAsksForTheCountAndNamesTheLastColumn) {
    EXPECT_EQ(gridCaptionsInDisplayOrder(*grid),
              (QStringList{"Cena s DPH (Kč)", "Doklad", "Název", "Vystaveno", "Uhrazeno"}));
    const WindowResult ok = openColumns([](Exportsloupce* d) {
        EXPECT_EQ(d->windowTitle(), QStringLiteral("Definice exportu"));
        EXPECT_EQ(d->prompt()->text(), QStringLiteral("Zadejte počet exportovaných sloupců"));
        EXPECT_EQ(d->spinner()->minimum(), 1);
        EXPECT_EQ(d->spinner()->maximum(), 5);
        EXPECT_EQ(d->spinner()->value(), 5);
        EXPECT_EQ(d->lastColumn()->text(), QStringLiteral("Poslední sloupec: \"Uhrazeno\""));
        EXPECT_EQ(d->cmdOk()->text(), QStringLiteral("&OK"));
        EXPECT_EQ(d->cmdZpet()->text(), QStringLiteral("&Zpět"));
        EXPECT_TRUE(d->cmdOk()->hasFocus());
        d->spinner()->setValue(3);
        // The count is applied to the order on the screen, where Název is third; in the order the
        // columns were added it would be the price.
        EXPECT_EQ(d->lastColumn()->text(), QStringLiteral("Poslední sloupec: \"Název\""));
        d->spinner()->setValue(1);
        EXPECT_EQ(d->lastColumn()->text(), QStringLiteral("Poslední sloupec: \"Cena s DPH (Kč)\""));
        // Space presses the focused button. Changing the count in code has not moved the focus
        // away from OK, so the window ends with the count of 1.
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Space);  // OK has the focus
    });
    EXPECT_TRUE(ok.opened);
    EXPECT_EQ(ok.value, Value(Decimal(1)));

    // Esc and the Zpět button must both give a null value, which is how the caller tells a cancel
    // from a count.
    for (const bool byEsc : {true, false}) {
        const WindowResult back = openColumns([byEsc](Exportsloupce* d) {
            if (byEsc)
                QTest::keyClick(d, Qt::Key_Escape);
            else
                d->cmdZpet()->click();
        });
        EXPECT_TRUE(isNull(back.value)) << byEsc;
    }
}

TEST_F(ExportWindowsTest, TheListExportsItsFirstColumnsThroughBothDialogs) {
    QStringList calls;
    // Takes the place of the real window under the same name, so the list export gets the count 2
    // without noticing any difference.
    WindowFactory::instance().registerWindow(QStringLiteral("exportsloupce"), [&](QWidget* p) {
        return new Answering(QStringLiteral("exportsloupce"), Decimal(2), &calls, p);
    });
    std::vector<SaveFileQuestion> questions;
    setExportFileQuestion([&](const SaveFileQuestion& q) -> std::optional<QString> {
        questions.push_back(q);
        // Keeps the offered name and adds only the extension, so the file on the disk also shows
        // which name was offered.
        return QDir(dir.path()).filePath(q.fileName + QStringLiteral(".csv"));
    });
    EXPECT_EQ(exportGrid(*list, *grid), ListExportOutcome::Exported);
    EXPECT_EQ(calls.size(), 1);
    ASSERT_EQ(questions.size(), 1u);
    EXPECT_EQ(questions[0].fileName, QStringLiteral("Seznam faktur SQL filtr"));
    const QList<QStringList> csv = parseCsv(fromCp1250(
        fileBytes(QDir(dir.path()).filePath(QStringLiteral("Seznam faktur SQL filtr.csv")))));
    ASSERT_EQ(csv.size(), 4);
    EXPECT_EQ(csv[0], (QStringList{"Cena_s_DPH_Kč", "Doklad"}));
    // The price is written with a decimal point and two decimals, not in the form with a comma
    // that the grid's totals use.
    EXPECT_EQ(csv[1], (QStringList{"1234.50", "FV0001"}));
    EXPECT_FALSE(set.isOpen(kExportCursor));
    // Neither the temporary cursor nor the selected source may remain after the export.
    EXPECT_EQ(currentExportSource(), nullptr);

    list->p_useraccess = QStringLiteral("beztisku");
    EXPECT_EQ(exportGrid(*list, *grid), ListExportOutcome::Refused);
    // Still the one call from the first export: without the right the count is not even asked for.
    EXPECT_EQ(calls.size(), 1);
    EXPECT_EQ(fakes.messages->texts(),
              QStringList{"Pro tuto funkci není povoleno přístupové právo."});
}

TEST_F(ExportWindowsTest, ExportOpenedWithoutASourceEndsAtOnce) {
    bool asked = false;
    setExportFileQuestion([&](const SaveFileQuestion&) -> std::optional<QString> {
        asked = true;
        return std::nullopt;
    });
    const WindowResult r = WindowFactory::instance().open(QStringLiteral("export"), {"Seznam"});
    // The window counts as opened although it ended by itself, so the caller gets no error; the
    // null window shows that nothing is left to work with.
    EXPECT_TRUE(r.opened);
    EXPECT_FALSE(r.window);
    EXPECT_FALSE(asked);
}

TEST_F(ExportWindowsTest, TheSaveDialogOffersTheTypesAndNamesTheFile) {
    // Stored before the window opens, because the remembered type decides which filter comes
    // first.
    writeExportSettings({dir.path(), QStringLiteral("csv")});
    Cursor& rows = set.cursor(QStringLiteral("seznam"));
    // The window is given only a caption and takes its rows from the selected source, so this
    // object has to live until open() returns.
    ScopedExportSource current({&rows, {}});
    QStringList filters;
    QString label;
    QTimer::singleShot(0, [&] {
        auto* d = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
        if (!d) {
            ADD_FAILURE() << "no file dialog";
            return;
        }
        filters = d->nameFilters();
        label = d->labelText(QFileDialog::FileName);
        // The name has no extension. The expected vyber.csv gets it from the first filter, which
        // is the one selected.
        d->selectFile(QStringLiteral("vyber"));
        // accept() is a protected slot of QFileDialog, so it is called by name through the
        // meta-object.
        QMetaObject::invokeMethod(d, "accept");
    });
    WindowFactory::instance().open(QStringLiteral("export"), {"Seznam"}, list);
    EXPECT_EQ(label, QStringLiteral("Název souboru:"));
    ASSERT_EQ(filters.size(), 6);
    EXPECT_EQ(filters.first(), QStringLiteral("csv (*.csv)"));
    EXPECT_EQ(filters.at(1), QStringLiteral("xlsx (*.xlsx)"));
    EXPECT_TRUE(QFile::exists(QDir(dir.path()).filePath(QStringLiteral("vyber.csv"))));
}

TEST_F(ExportWindowsTest, SumagridOverTheGrid) {
    sumagridGrid(*grid);
    // The total is 1234.50 less 10.25, which is 1224.25, so the third invoice adds nothing to the
    // sum but is still counted among the items.
    EXPECT_EQ(fakes.messages->texts(), QStringList{"Počet položek: 3\nCena s DPH (Kč): 1 224,25"});
}

}  // namespace
}  // namespace zelvar::testing
