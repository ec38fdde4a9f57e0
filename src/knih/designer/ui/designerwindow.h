// The layout designer window: the tree of bands and objects, a form of the chosen object's
// properties and of the page (or label) settings, preview over the caller's rows, "Uložit" and
// "Uložit jako...". While it is open it has its screen menu `scrmenu` (screenmenus.h) and the
// main window cannot be closed; afterwards the main window is as closable as it was before.
#pragma once

#include <QDialog>
#include <QHash>
#include <memory>

#include "knih/designer/layoutdocument.h"
#include "knih/report/engine.h"

class QLineEdit;
class QMenuBar;
class QTreeWidget;
class QPushButton;

namespace zelvar::knih::designer {

class DesignerWindow : public QDialog {
    Q_OBJECT
public:
    // `rows` and `context` serve the preview; without rows "Náhled" is disabled.
    DesignerWindow(LayoutDocument document, report::RowSource* rows = nullptr,
                   report::ReportContext context = {}, QWidget* parent = nullptr);
    ~DesignerWindow() override;

    const LayoutDocument& document() const { return document_; }
    QTreeWidget* tree() const { return tree_; }
    QLineEdit* objectEdit(const QString& key) const { return objectEdits_.value(key); }
    QMenuBar* screenMenu() const { return menu_; }
    // Selects object `object` of band `band` of the tree.
    void selectObject(int band, int object);

    bool save();
    bool saveAs(const QString& name);  // asks before replacing another layout
    void preview();
    // Reads the layout again as last saved, dropping the edits.
    void revert();

private:
    void askSaveAs();
    void buildMenu();
    void fillTree();
    void showSelection();
    void applyObjectEdit(const QString& key);
    void applyPageEdit(const QString& key);

    LayoutDocument document_;
    report::RowSource* rows_;
    report::ReportContext context_;
    QTreeWidget* tree_ = nullptr;
    QMenuBar* menu_ = nullptr;
    QHash<QString, QLineEdit*> objectEdits_;
    QHash<QString, QLineEdit*> pageEdits_;
    int band_ = -1, object_ = -1;
    bool mainWasClosable_ = true;
};

}  // namespace zelvar::knih::designer
