#include "knih/designer/ui/designerwindow.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QMenuBar>
#include <QPointer>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTreeWidget>

#include "fakes.h"
#include "knih/ui/windowhooks.h"

namespace zelvar::knih::designer {
namespace {

const char* kReport = R"({
  "bands": {"detail": {"height": 4, "objects": [
    {"type": "text", "name": "radek", "x": 0, "y": 0, "width": 100, "height": 4,
     "expr": "c_info.text"}]}}
})";

class DesignerWindowTest : public ::testing::Test {
protected:
    QString path() const { return QDir(dir_.path()).filePath("Protokol.report.json"); }
    void SetUp() override {
        QFile f(path());
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(kReport);
    }
    LayoutDocument open() {
        QString error;
        auto d = LayoutDocument::open(path(), &error);
        EXPECT_TRUE(d) << error.toStdString();
        return *d;
    }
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
    Q_EMIT expr->editingFinished();
    w.findChild<QPushButton*>("save")->click();
    EXPECT_TRUE(fakes_.messages->boxes.empty());

    DesignerWindow again(open());
    again.selectObject(0, 0);
    EXPECT_EQ(again.objectEdit("expr")->text(), "upper(c_info.text)");
}

TEST_F(DesignerWindowTest, InvalidSaveShowsEngineMessage) {
    DesignerWindow w(open());
    w.selectObject(0, 0);
    w.objectEdit("expr")->setText("c_info.text +");
    Q_EMIT w.objectEdit("expr")->editingFinished();
    EXPECT_FALSE(w.save());
    ASSERT_EQ(fakes_.messages->boxes.size(), 1u);
    EXPECT_EQ(fakes_.messages->boxes[0].request.title, " Chyba");
    EXPECT_TRUE(fakes_.messages->boxes[0].request.text.startsWith(
        "Sestava „Protokol“: pásmo „detail“, objekt „radek“: výraz „c_info.text +“"));
    EXPECT_FALSE(w.saveAs("../Protokol"));
    EXPECT_TRUE(
        fakes_.messages->boxes.back().request.text.startsWith("Název sestavy „../Protokol“"));
}

TEST_F(DesignerWindowTest, LabelLayoutShowsAndSavesLabelSettings) {
    const QString label = QDir(dir_.path()).filePath("Adresy.label.json");
    QFile f(label);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(R"({"label": {"columns": 3, "rows": 8}, "bands": {"detail": {"height": 30}}})");
    f.close();
    QString error;
    auto d = LayoutDocument::open(label, &error);
    ASSERT_TRUE(d) << error.toStdString();
    DesignerWindow w(*d);
    auto* rows = w.findChild<QLineEdit*>("page:rows");
    ASSERT_TRUE(rows);
    EXPECT_FALSE(w.findChild<QLineEdit*>("page:orientation"));
    EXPECT_EQ(rows->text(), "8");
    rows->setText("7");
    Q_EMIT rows->editingFinished();
    ASSERT_TRUE(w.save());
    auto layout = report::loadLayout(label);
    ASSERT_TRUE(layout) << layout.error().message.toStdString();
    EXPECT_EQ(layout.value().label.rows, 7);
}

TEST_F(DesignerWindowTest, ScreenMenuAndMainWindowLockLastWhileOpen) {
    ASSERT_TRUE(mainWindowClosable());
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

}  // namespace
}  // namespace zelvar::knih::designer
