// The tile `contbase`: a borderless container with the picture `Image1` and the word-wrapped
// caption `Label1` under it. The whole tile reacts alike to a click, a right click and the
// pointer moving over it (the picture's own click is told apart for the two tiles that start an
// outside program). The tile's name is its class name from the tile table.
#pragma once

#include <QWidget>
#include <optional>

#include "shell/desktop/tiles.h"

class QLabel;

namespace zelvar::shell::desktop {

class ContBase : public QWidget {
    Q_OBJECT
public:
    // Init(p_top, p_left): placed and shown at a position, else left hidden.
    ContBase(const TileDef& def, const QString& programDir, QWidget* parent,
             std::optional<QPoint> position = std::nullopt);

    const TileDef& def() const { return def_; }
    QString p_form() const { return def_.form; }
    QLabel* image1() const { return image_; }
    QLabel* label1() const { return label_; }

    // Multiplies the tile's, its picture's and its caption's sizes and font by the zoom.
    void applyZoom(double zoom);
    void setUnderlined(bool underlined);
    bool underlined() const;

    // The tile's picture: the ikony override, else the picture file, else one drawn for it.
    static QPixmap picture(const TileDef& def, const QString& programDir);

Q_SIGNALS:
    void clicked(ContBase* tile);
    void pictureClicked(ContBase* tile);
    void rightClicked(ContBase* tile);
    void hovered(ContBase* tile);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;

private:
    bool handleMouse(QObject* source, QEvent* event);

    TileDef def_;
    QLabel* image_;
    QLabel* label_;
};

}  // namespace zelvar::shell::desktop
