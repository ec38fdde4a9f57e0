// The navigation tree `oleTree` with its image list: shows the nodes `Strom` built, runs mode
// "node" on a click, mode "click" on a double click or Enter, and the quit protocol on Esc.
#pragma once

#include <QTreeWidget>
#include <functional>

#include "shell/desktop/strom.h"

namespace zelvar::shell::desktop {

class StromWidget : public QTreeWidget {
    Q_OBJECT
public:
    StromWidget(Strom& strom, QWidget* parent = nullptr);

    // Shows the nodes of the last "define".
    void rebuild();
    // The item of a tree key ("83_"); null when the node is not shown.
    QTreeWidgetItem* item(const QString& key) const;
    static QIcon imageIcon(const QString& image);

    // Esc in the tree.
    std::function<void()> onEscape;

protected:
    void keyPressEvent(QKeyEvent* event) override;

private:
    Strom& strom_;
};

}  // namespace zelvar::shell::desktop
