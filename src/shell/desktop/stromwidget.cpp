/*
 * Shows the nodes that `Strom` built as tree items and turns mouse, keyboard and current-item
 * events into `defstrom` calls. Each item carries its tree key in a data role, which is what
 * "node" receives; "click" passes no key, so it relies on an earlier "node" call. `rebuild` must
 * run after each "define" for the tree to show the new list.
 */
#include "shell/desktop/stromwidget.h"

#include <QApplication>
#include <QHash>
#include <QHeaderView>
#include <QKeyEvent>
#include <QPainter>
#include <QStyle>

namespace zelvar::shell::desktop {

namespace {

constexpr int kKeyRole = Qt::UserRole;

// Drawn back to front: the body (from y 5) covers the lower edge of the incoming sheet (y 1 to 6),
// and the outgoing sheet (from y 10) covers the body.
QIcon printerIcon() {
    QPixmap pm(16, 16);
    pm.fill(Qt::transparent);
    QPainter p(&pm);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QColor(60, 60, 60));
    p.setBrush(Qt::white);
    p.drawRect(4, 1, 8, 5);  // paper in
    p.setBrush(QColor(120, 130, 140));
    p.drawRoundedRect(1, 5, 14, 7, 1.5, 1.5);  // body
    p.setBrush(Qt::white);
    p.drawRect(4, 10, 8, 5);  // paper out
    return QIcon(pm);
}

}  // namespace

QIcon StromWidget::imageIcon(const QString& image) {
    QStyle* s = QApplication::style();
    if (image == kImageTiskarna) return printerIcon();
    if (image == kImageSlozkaOtevrena) return s->standardIcon(QStyle::SP_DirOpenIcon);
    if (image == kImageSlozka) return s->standardIcon(QStyle::SP_DirClosedIcon);
    if (image == kImageDokumenty) return s->standardIcon(QStyle::SP_FileDialogDetailedView);
    return s->standardIcon(QStyle::SP_FileIcon);
}

StromWidget::StromWidget(Strom& strom, QWidget* parent) : QTreeWidget(parent), strom_(strom) {
    setObjectName(QStringLiteral("oleTree"));
    setHeaderHidden(true);
    setColumnCount(1);
    setExpandsOnDoubleClick(true);
    // Long captions scroll rather than being cut short.
    header()->setStretchLastSection(false);
    header()->setSectionResizeMode(0, QHeaderView::ResizeToContents);
    setMinimumWidth(180);
    // Clicking the node that is already current changes no current item, so this signal is what
    // selects it again.
    connect(this, &QTreeWidget::itemClicked, this, [this](QTreeWidgetItem* it) {
        strom_.defstrom(QStringLiteral("node"), it->data(0, kKeyRole).toString());
    });
    // Covers moves by arrow keys; the item is null when the tree loses its current one.
    connect(this, &QTreeWidget::currentItemChanged, this, [this](QTreeWidgetItem* it) {
        if (it) strom_.defstrom(QStringLiteral("node"), it->data(0, kKeyRole).toString());
    });
    connect(this, &QTreeWidget::itemDoubleClicked, this,
            [this] { strom_.defstrom(QStringLiteral("click")); });
}

void StromWidget::rebuild() {
    // Without the blocker, clearing and refilling could emit `currentItemChanged` and run "node"
    // in the middle of the rebuild.
    const QSignalBlocker block(this);
    clear();
    QHash<QString, QTreeWidgetItem*> items;
    for (const TreeNode& n : strom_.nodes()) {
        // Works in one pass because parents precede their children in `nodes()`; a parent key not
        // found yields null and puts the node at the top level.
        QTreeWidgetItem* parent = n.parentKey.isEmpty() ? nullptr : items.value(n.parentKey);
        auto* it = parent ? new QTreeWidgetItem(parent) : new QTreeWidgetItem(this);
        it->setText(0, n.def->caption);
        it->setIcon(0, imageIcon(n.image));
        it->setData(0, kKeyRole, n.key);
        items.insert(n.key, it);
    }
}

QTreeWidgetItem* StromWidget::item(const QString& key) const {
    for (QTreeWidgetItemIterator it(const_cast<StromWidget*>(this)); *it; ++it)
        if ((*it)->data(0, kKeyRole).toString() == key) return *it;
    return nullptr;
}

void StromWidget::keyPressEvent(QKeyEvent* event) {
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
        strom_.defstrom(QStringLiteral("click"));
        return;
    }
    // Esc is consumed even when no handler is set.
    if (event->key() == Qt::Key_Escape) {
        if (onEscape) onEscape();
        return;
    }
    QTreeWidget::keyPressEvent(event);
}

}  // namespace zelvar::shell::desktop
