// The desktop pane `ContPlocha`: the heading `LblPlocha` over the area where the desktop's
// tiles stand. It carries out the build of `Plocha` (tiles added, hidden and shown again, the
// empty-desktop text), moves the caption underline with the pointer and forwards the tiles'
// clicks. A right click on the pane's empty space (the area, the empty-desktop text or the
// heading; not a tile, whose right click is its own) opens the general context menu
// `shortmenu` over the main window, through the controls' replaceable menu hook.
#pragma once

#include <QLabel>
#include <QPointer>
#include <QWidget>
#include <functional>

#include "shell/desktop/plocha.h"

namespace zelvar::shell::desktop {

class ContBase;

class PlochaWidget : public QWidget, public DesktopView {
    Q_OBJECT
public:
    explicit PlochaWidget(QWidget* parent = nullptr);

    QLabel* heading() const { return heading_; }
    // Shows the heading in the main window's own label instead of the pane's.
    void useHeading(QLabel* outer);
    QWidget* area() const { return area_; }
    QList<ContBase*> tiles() const;
    ContBase* tile(const QString& name) const;
    // The empty-desktop label, null while tiles are shown.
    QLabel* emptyLabel() const { return empty_; }

    // Runs after a layout pass of the area (its width changed).
    std::function<void()> onResized;

    // DesktopView.
    void clearForRebuild() override;
    void setHeading(const QString& heading) override;
    int desktopWidth() const override;
    bool showHiddenTile(const QString& name) override;
    void addTile(const QString& name, QPointF position, double zoom) override;
    int visibleTileCount() const override;
    int textWidth(const QString& text) const override;
    void showEmptyText(const QString& text) override;
    void disableTile(const QString& name) override;
    void restorePointer() override;

    void removeUnderlines(ContBase* except = nullptr);

Q_SIGNALS:
    void tileClicked(ContBase* tile);
    void tilePictureClicked(ContBase* tile);
    void tileRightClicked(ContBase* tile);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    QLabel* heading_;
    QPointer<QLabel> outerHeading_;
    QWidget* area_;
    QPointer<QLabel> empty_;
    int lastWidth_ = -1;
};

}  // namespace zelvar::shell::desktop
