/*
 * Exercises the layout designer's window against a real layout file in a temporary folder. A test
 * opens the file as a document, hands that to a window, types into its property boxes and then
 * checks the outcome through a second window, the report engine's loader or the recorded message
 * boxes. Text typed into a box reaches the document when the box signals that editing is finished,
 * so the tests emit that signal themselves. Other tests compare the screen menu item by item and
 * follow the application-wide flag that says whether the main window may close.
 */
#include "knih/designer/ui/designerwindow.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QMenuBar>
#include <QPointer>
#include <QPushButton>
#include <QShortcut>
#include <QTemporaryDir>
#include <QTreeWidget>

#include "fakes.h"
#include "knih/designer/ui/screenmenus.h"
#include "knih/ui/windowhooks.h"

namespace zelvar::knih::designer {
namespace {

// One band with one object, so selectObject(0, 0) in the tests means the text "radek" in "detail".
const char* kReport = R"({
  "bands": {"detail": {"height": 4, "objects": [
    {"type": "text", "name": "radek", "x": 0, "y": 0, "width": 100, "height": 4,
     "expr": "c_info.text"}]}}
})";

// GoogleTest builds a new fixture for each test, so edits saved to the layout file by one test are
// not seen by the next.
class DesignerWindowTest : public ::testing::Test {
protected:
    QString path() const { return QDir(dir_.path()).filePath("Protokol.report.json"); }
    // The file is closed, and its buffer written out, when f goes out of scope here, before a test
    // body opens the layout.
    void SetUp() override {
        QFile f(path());
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(kReport);
    }
    // Each call reads the file from disk again, which lets a test compare a saved state with the
    // one it edited.
    LayoutDocument open() {
        QString error;
        auto d = LayoutDocument::open(path(), &error);
        EXPECT_TRUE(d) << error.toStdString();
        return *d;
    }
    // Message boxes raised by the window are recorded here, and the tests read their number, title
    // and text.
    testing::ScopedFakes fakes_;
    QTemporaryDir dir_;
};

TEST_F(DesignerWindowTest, EditedExpressionIsSavedAndReloaded) {
    DesignerWindow w(open());
    ASSERT_EQ(w.tree()->topLevelItemCount(), 1);
    EXPECT_EQ(w.tree()->topLevelItem(0)->child(0)->text(0), "radek");
    w.selectObject(0, 0);
    QLineEdit* expr = w.objectEdit("expr");
    ASSERT_TRUE(expr);
    EXPECT_EQ(expr->text(), "c_info.text");
    expr->setText("upper(c_info.text)");
    // setText() does not emit editingFinished; Qt does that on Enter or loss of focus, so the test
    // plays that part.
    Q_EMIT expr->editingFinished();
    w.findChild<QPushButton*>("save")->click();
    EXPECT_TRUE(fakes_.messages->boxes.empty());

    // The second window starts from the file, so the new expression can be there only if the save
    // wrote it.
    DesignerWindow again(open());
    again.selectObject(0, 0);
    EXPECT_EQ(again.objectEdit("expr")->text(), "upper(c_info.text)");
}

TEST_F(DesignerWindowTest, InvalidSaveShowsEngineMessage) {
    DesignerWindow w(open());
    w.selectObject(0, 0);
    // The trailing plus lacks its right operand. The box takes the text as typed, and the error
    // comes up on saving.
    w.objectEdit("expr")->setText("c_info.text +");
    Q_EMIT w.objectEdit("expr")->editingFinished();
    EXPECT_FALSE(w.save());
    ASSERT_EQ(fakes_.messages->boxes.size(), 1u);
    EXPECT_EQ(fakes_.messages->boxes[0].request.title, " Chyba");
    EXPECT_TRUE(fakes_.messages->boxes[0].request.text.startsWith(
        "Sestava „Protokol“: pásmo „detail“, objekt „radek“: výraz „c_info.text +“"));
    // The name would lead out of the layout's folder. Boxes pile up in the recorder, hence back()
    // for the latest one.
    EXPECT_FALSE(w.saveAs("../Protokol"));
    EXPECT_TRUE(
        fakes_.messages->boxes.back().request.text.startsWith("Název sestavy „../Protokol“"));
}

TEST_F(DesignerWindowTest, LabelLayoutShowsAndSavesLabelSettings) {
    const QString label = QDir(dir_.path()).filePath("Adresy.label.json");
    QFile f(label);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(R"({"label": {"columns": 3, "rows": 8}, "bands": {"detail": {"height": 30}}})");
    // f lives until the end of the test, so it is closed here by hand; otherwise the text might
    // still sit in its buffer when the layout is opened.
    f.close();
    QString error;
    auto d = LayoutDocument::open(label, &error);
    ASSERT_TRUE(d) << error.toStdString();
    DesignerWindow w(*d);
    auto* rows = w.findChild<QLineEdit*>("page:rows");
    ASSERT_TRUE(rows);
    // Label layouts get boxes for the label grid, such as rows, and none for the page orientation.
    EXPECT_FALSE(w.findChild<QLineEdit*>("page:orientation"));
    EXPECT_EQ(rows->text(), "8");
    rows->setText("7");
    Q_EMIT rows->editingFinished();
    ASSERT_TRUE(w.save());
    // Loading through the engine shows that the typed "7" was stored in a form the engine accepts
    // as the number 7.
    auto layout = report::loadLayout(label);
    ASSERT_TRUE(layout) << layout.error().message.toStdString();
    EXPECT_EQ(layout.value().label.rows, 7);
}

TEST_F(DesignerWindowTest, ScreenMenuAndMainWindowLockLastWhileOpen) {
    ASSERT_TRUE(mainWindowClosable());
    // QPointer turns null when its object is destroyed, so the menu can still be checked after the
    // window is gone.
    QPointer<QMenuBar> menu;
    {
        DesignerWindow w(open());
        menu = w.screenMenu();
        ASSERT_TRUE(menu);
        QStringList pads;
        for (QAction* a : menu->actions()) pads << a->text();
        EXPECT_EQ(pads, (QStringList{"&Soubor", "Úp&ravy", "&Zobrazit"}));
        EXPECT_FALSE(mainWindowClosable());
    }
    EXPECT_TRUE(menu.isNull());
    EXPECT_TRUE(mainWindowClosable());
}

// The items of a menu as "caption|shortcut|enabled"; separators as "-".
QStringList items(const QMenu* menu) {
    QStringList out;
    // An action without a shortcut leaves the middle part empty, as in "&Konec||on".
    for (const QAction* a : menu->actions())
        out << (a->isSeparator() ? QStringLiteral("-")
                                 : a->text() + "|" + a->shortcut().toString() + "|" +
                                       (a->isEnabled() ? "on" : "off"));
    return out;
}

TEST_F(DesignerWindowTest, ScreenMenuHasTheStandardCommandsInCzech) {
    DesignerWindow w(open());
    const QList<QAction*> pads = w.screenMenu()->actions();
    ASSERT_EQ(pads.size(), 3);
    EXPECT_EQ(
        items(pads[0]->menu()),
        (QStringList{"&Nový...|Ctrl+N|on", "&Otevřít...|Ctrl+O|on", "&Zavřít||on", "Zavřít vše||on",
                     "-", "&Uložit|Ctrl+S|on", "Uložit j&ako...||on", "V&rátit||on", "-",
                     "&Import...||on", "&Export...||on", "-", "&Vzhled stránky...||off",
                     "Ná&hled||off", "&Tisk...|Ctrl+P|off", "O&deslat...||on", "-", "&Konec||on"}));
    // The embedded-object commands have nothing to act on in our layouts.
    EXPECT_EQ(items(pads[1]->menu()), (QStringList{"&Zpět|Ctrl+Z|on",
                                                   "Znov&u|Ctrl+R|on",
                                                   "-",
                                                   "&Vyjmout|Ctrl+X|on",
                                                   "&Kopírovat|Ctrl+C|on",
                                                   "V&ložit|Ctrl+V|on",
                                                   "Vložit jin&ak...||off",
                                                   "V&ymazat||on",
                                                   "-",
                                                   "Vybr&at vše|Ctrl+A|on",
                                                   "-",
                                                   "&Najít...|Ctrl+F|on",
                                                   "Najít o&pět|Ctrl+G|on",
                                                   "Za&měnit...|Ctrl+L|on",
                                                   "-",
                                                   "Vložit objek&t...||off",
                                                   "O&bjekt...||off",
                                                   "Pr&opojení...||off",
                                                   "-",
                                                   "Vlast&nosti...||on"}));
    EXPECT_EQ(items(pads[2]->menu()), QStringList{"&Panely nástrojů...||on"});
    // The pads' shortcuts differ from their access keys.
    QStringList keys;
    // findChildren() returns the shortcuts in object tree order, so the list is sorted to keep the
    // comparison independent of the order of creation.
    for (const QShortcut* s : w.findChildren<QShortcut*>()) keys << s->key().toString();
    keys.sort();
    EXPECT_EQ(keys, (QStringList{"Alt+E", "Alt+F", "Alt+V"}));
}

TEST_F(DesignerWindowTest, EditCommandsActOnTheFocusedBoxAndVratitDropsEdits) {
    DesignerWindow w(open());
    w.show();
    w.activateWindow();
    w.selectObject(0, 0);
    QLineEdit* expr = w.objectEdit("expr");
    expr->setFocus();
    // The edit commands work on the focused box, and focusWidget() reports a box only within the
    // active window.
    QApplication::setActiveWindow(&w);
    ASSERT_EQ(QApplication::focusWidget(), expr);
    QAction* selectAll = nullptr;
    QAction* clear = nullptr;
    for (QAction* a : w.screenMenu()->actions()[1]->menu()->actions()) {
        if (a->text() == "Vybr&at vše") selectAll = a;
        if (a->text() == "V&ymazat") clear = a;
    }
    ASSERT_TRUE(selectAll && clear);
    // Clearing removes the selected text, so selecting all has to come first for the box to end up
    // empty.
    selectAll->trigger();
    clear->trigger();
    EXPECT_EQ(expr->text(), "");
    Q_EMIT expr->editingFinished();
    EXPECT_TRUE(w.document().isModified());
    w.revert();
    EXPECT_FALSE(w.document().isModified());
    // The object is selected and its box looked up again, so the check does not rest on the
    // pointer taken before the revert.
    w.selectObject(0, 0);
    EXPECT_EQ(w.objectEdit("expr")->text(), "c_info.text");
}

TEST_F(DesignerWindowTest, MainWindowClosabilityReturnsToWhatItWas) {
    // Starting from false tells restoring the earlier value apart from simply setting true when
    // the window closes.
    setMainWindowClosable(false);
    { DesignerWindow w(open()); }
    EXPECT_FALSE(mainWindowClosable());
    // The flag outlives the test, and ScreenMenuAndMainWindowLockLastWhileOpen requires it to be
    // true at its start.
    setMainWindowClosable(true);
}

TEST(EditMenuTest, OnePadOfTheStandardEditingCommands) {
    QMenuBar bar;
    // An older menu is put in first: a count of one afterwards shows that editmenu() replaces the
    // bar's content instead of adding to it.
    bar.addMenu("Starý");
    editmenu(bar);
    ASSERT_EQ(bar.actions().size(), 1);
    EXPECT_EQ(bar.actions()[0]->text(), "&Edit");
    QStringList shown;
    // Keeps caption and shortcut and drops the on/off part: "&Undo|Ctrl+Z|on" would become
    // "&Undo|Ctrl+Z". A separator has no bar in it and stays "-".
    for (const QString& i : items(bar.actions()[0]->menu())) shown << i.section('|', 0, 1);
    EXPECT_EQ(shown, (QStringList{"&Undo|Ctrl+Z",
                                  "Re&do|Ctrl+R",
                                  "-",
                                  "Cu&t|Ctrl+X",
                                  "&Copy|Ctrl+C",
                                  "&Paste|Ctrl+V",
                                  "Paste &Special...|",
                                  "Cle&ar|",
                                  "-",
                                  "Se&lect All|Ctrl+A",
                                  "-",
                                  "&Find...|Ctrl+F",
                                  "Find A&gain|Ctrl+G",
                                  "R&eplace...|Ctrl+L",
                                  "-",
                                  "&Insert Object...|",
                                  "&Object...|",
                                  "Lin&ks...|",
                                  "-",
                                  "P&roperties...|"}));
    EXPECT_FALSE(bar.actions()[0]->menu()->actions()[0]->statusTip().isEmpty());
}

}  // namespace
}  // namespace zelvar::knih::designer
