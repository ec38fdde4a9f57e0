// The navigation tree `defstrom`: the fixed table of nodes (branches 1 to 9) with the agenda
// letters and markers that leave nodes out, and the three modes: "define" builds the node list
// of the open company, "node" selects a node and shows its desktop, "click" opens the window
// behind the selected node.
#pragma once

#include <QString>
#include <functional>
#include <vector>

#include "shell/desktop/desktopcontext.h"

namespace zelvar::shell::desktop {

// What a node does when it is opened.
enum class NodeAction {
    Folder,        // nothing
    Window,        // opens (or brings forward) its window
    SbirkaZakonu,  // the law collection's home page
    PrimyKanalKB,  // the bank's direct-channel client, no window
};

// Conditions beyond the letter of the node's desktop.
enum class NodeCondition {
    Always,
    Letter5,               // branch 6: extended assets and deadlines
    LetterO,               // retail sale
    Letter1,               // tasks
    Letter1AndMarker,      // statements of contributory organisations
    WithoutJP,             // intrastat of a company without accounting
    WithoutJPWithLetter6,  // the log book of a company without accounting
    NotSqlMode,            // reindexing
};

struct NodeDef {
    QString key;
    QString caption;
    QString window;  // empty for a folder
    ArgList args;
    QString desktop;
    NodeCondition condition = NodeCondition::Always;
    NodeAction action = NodeAction::Window;
};

// Image names of the tree's image list.
inline const QString kImageTiskarna = QStringLiteral("tiskárna");
inline const QString kImageSlozkaOtevrena = QStringLiteral("složka otevřená");
inline const QString kImageSlozka = QStringLiteral("složka");
inline const QString kImageSesit = QStringLiteral("sešit");
inline const QString kImageDokumenty = QStringLiteral("dokumenty");

// One node of the built tree.
struct TreeNode {
    const NodeDef* def = nullptr;
    QString key;        // the tree control's key: the node's key and "_"
    QString parentKey;  // the parent's tree key; empty for a top-level node
    QString image;
};

const std::vector<NodeDef>& nodeTable();
const NodeDef* findNode(const QString& key);  // by the node's key without "_"

// The letter a desktop needs ("J" for jucetni ...); null when it needs none.
QChar desktopLetter(const QString& desktop);

// True when the node is shown for the company.
bool nodeShown(const NodeDef& node, const CompanyContext& company);
QString nodeImage(const NodeDef& node);

class Strom {
public:
    // `selectDesktop` makes the desktop the one to show and builds it (p_plocha, defplocha).
    Strom(DesktopWindows& windows, DesktopHooks hooks,
          std::function<void(const QString& desktop)> selectDesktop);

    // defstrom with mode "define", "node" or "click" (any case) and, for "node", the tree key.
    void defstrom(const QString& mode, const QString& key = {});

    // The nodes built by "define", in table order (each after its parent).
    const std::vector<TreeNode>& nodes() const { return nodes_; }
    const QString& p_nodekey() const { return nodekey_; }

private:
    void define();
    void node(const QString& key);
    void click();

    DesktopWindows& windows_;
    DesktopHooks hooks_;
    std::function<void(const QString&)> selectDesktop_;
    std::vector<TreeNode> nodes_;
    QString nodekey_;
};

}  // namespace zelvar::shell::desktop
