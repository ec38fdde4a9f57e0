// The layout designer window: the tree of bands and objects, a form of the chosen object's
// properties and of the page (or label) settings, preview over the caller's rows, "Uložit" and
// "Uložit jako...". While it is open it has its screen menu `scrmenu` (screenmenus.h) and the
// main window cannot be closed; afterwards the main window is as closable as it was before.
// The menu's file commands work on the layouts of the folder of the layout being edited; the
// edit commands search and replace in the objects' texts and expressions.
#pragma once

#include <QDialog>
#include <QHash>
#include <QList>
#include <functional>
#include <memory>
#include <optional>
#include <utility>

#include "knih/designer/layoutdocument.h"
#include "knih/report/engine.h"

class QGroupBox;
class QFormLayout;
class QLineEdit;
class QMenuBar;
class QTreeWidget;
class QPushButton;

namespace zelvar::knih::designer {

// The designer's dialogs: tests put their answers here; an empty one is the standard dialog.
struct DesignerPrompts {
    // A line of text; nullopt when cancelled.
    std::function<std::optional<QString>(const QString& title, const QString& label,
                                         const QString& text)>
        text;
    // The position of the chosen one of `items`; -1 when cancelled.
    std::function<int(const QString& title, const QString& label, const QStringList& items,
                      int current)>
        item;
    // A file to read from or to write to; empty when cancelled.
    std::function<QString(const QString&title, const QString&start, const QString&filter)> openFile,
        saveFile;
    // The searched text and its replacement for "Zaměnit..."; nullopt when cancelled.
    std::function<std::optional<std::pair<QString, QString>>(const QString& find,
                                                             const QString& with)>
        replace;
    // Which of the panels `names` are shown; nullopt when cancelled.
    std::function<std::optional<QList<bool>>(const QStringList& names, const QList<bool>& shown)>
        panels;
};
DesignerPrompts& designerPrompts();

// "Zápis nenalezen" followed by eight blanks, as the program's searches say it.
inline const QString kTextZapisNenalezen = QStringLiteral("Zápis nenalezen        ");

class DesignerWindow : public QDialog {
    Q_OBJECT
public:
    // Every way out (Zavřít, Konec, Esc, the close box) asks first when the layout changed.
    void reject() override;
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
    // The selected object as (band, object); (-1, -1) when none.
    std::pair<int, int> selectedObject() const { return {band_, object_}; }

    bool save();
    bool saveAs(const QString& name);  // asks before replacing another layout
    void preview();
    // Reads the layout again as last saved, dropping the edits.
    void revert();

    // The commands of the screen menu.
    void novy();
    void otevrit();
    void zavritVse();
    void importovat();
    void exportovat();
    void odeslat();
    void najit();
    void najitOpet();
    void zamenit();
    void vlastnosti();
    void panely();

    // The grid step (mm) that positions and sizes snap to; 0: none.
    double gridStep() const { return grid_; }
    // The tool panels: the tree, the object's properties, the page (label) settings.
    static QStringList panelNames(report::LayoutKind kind);
    QWidget* panel(int i) const;

private:
    void askSaveAs();
    // Before the layout is left or sent: asks whether to save its changes; false to stop.
    bool saveChangesFirst();
    void commitFocusedEdit();
    void setDocument(LayoutDocument document);
    void buildMenu();
    void buildPageForm();
    void fillTree();
    void showSelection();
    void applyObjectEdit(const QString& key);
    void applyPageEdit(const QString& key);
    void findFrom(int band, int object);

    LayoutDocument document_;
    report::RowSource* rows_;
    report::ReportContext context_;
    QTreeWidget* tree_ = nullptr;
    QMenuBar* menu_ = nullptr;
    QGroupBox* objectPanel_ = nullptr;
    QGroupBox* pagePanel_ = nullptr;
    QFormLayout* pageForm_ = nullptr;
    QHash<QString, QLineEdit*> objectEdits_;
    QHash<QString, QLineEdit*> pageEdits_;
    int band_ = -1, object_ = -1;
    bool mainWasClosable_ = true;
    double grid_ = 0;
    QString findText_, replaceWith_;
    int foundBand_ = -1, foundObject_ = -1;  // the last hit; -1: the next search from the top
    QString exportFolder_;
};

}  // namespace zelvar::knih::designer
