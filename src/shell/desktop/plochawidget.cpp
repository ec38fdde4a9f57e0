/*
 * Draws the tile desktop and turns its mouse and resize events into signals and callbacks. No
 * separate list of tiles is kept: lookups, counts and underline changes read the children of
 * area_, so parenting a tile there is what puts it on the desktop. A rebuild has to call
 * clearForRebuild before tiles are added or shown again. The area's own events come in through an
 * event filter, where pointer moves clear the underlines and width changes reach onResized.
 */
#include "shell/desktop/plochawidget.h"

#include <QApplication>
#include <QEvent>
#include <QFontMetrics>
#include <QLabel>
#include <QMouseEvent>
#include <QResizeEvent>
#include <QVBoxLayout>

#include "knih/controls/controlhooks.h"
#include "knih/core/appstate.h"
#include "shell/desktop/contbase.h"

namespace zelvar::shell::desktop {

PlochaWidget::PlochaWidget(QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("ContPlocha"));
    heading_ = new QLabel(QStringLiteral("Modul"), this);
    heading_->setObjectName(QStringLiteral("LblPlocha"));
    QFont f = heading_->font();
    f.setBold(true);
    f.setPointSizeF(f.pointSizeF() * 1.2);
    heading_->setFont(f);
    heading_->setContentsMargins(8, 4, 8, 4);
    area_ = new QWidget(this);
    area_->setObjectName(QStringLiteral("ShpPlocha"));
    // Without tracking, Qt sends move events only while a button is held, and the filter could not
    // clear underlines on a plain hover.
    area_->setMouseTracking(true);
    area_->setMinimumSize(150, 100);
    area_->installEventFilter(this);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(heading_);
    layout->addWidget(area_, 1);
}

// Hidden tiles are included; the empty-desktop label is not, as it is no ContBase.
QList<ContBase*> PlochaWidget::tiles() const {
    return area_->findChildren<ContBase*>(QString(), Qt::FindDirectChildrenOnly);
}

ContBase* PlochaWidget::tile(const QString& name) const {
    for (ContBase* t : tiles())
        if (t->objectName().compare(name, Qt::CaseInsensitive) == 0) return t;
    return nullptr;
}

// Enabled tiles lose their parent at once, so tile() stops finding them before the delayed
// deletion and a rebuild cannot show one of them again. A tile disabled beforehand survives this
// pass hidden, for showHiddenTile to bring back. Being enabled again, it goes at the next pass
// unless it is disabled anew.
void PlochaWidget::clearForRebuild() {
    if (empty_) {
        empty_->hide();
        empty_->deleteLater();
        // Cleared by hand, since the QPointer would turn null only at the actual deletion.
        empty_ = nullptr;
    }
    for (ContBase* t : tiles()) {
        if (t->isEnabled()) {
            // Deleted once the event that started the build is over.
            t->hide();
            t->setParent(nullptr);
            t->deleteLater();
        } else {
            t->hide();
            t->setEnabled(true);
        }
    }
}

void PlochaWidget::setHeading(const QString& heading) {
    heading_->setText(heading);
    if (outerHeading_) outerHeading_->setText(heading);
}

void PlochaWidget::useHeading(QLabel* outer) {
    outerHeading_ = outer;
    heading_->hide();
    if (outer) outer->setText(heading_->text());
}

int PlochaWidget::desktopWidth() const { return area_->width(); }

bool PlochaWidget::showHiddenTile(const QString& name) {
    ContBase* t = tile(name);
    if (!t) return false;
    t->show();
    return true;
}

void PlochaWidget::addTile(const QString& name, QPointF position, double zoom) {
    const TileDef* def = findTile(name);
    if (!def) return;  // a favourite of a tile this program no longer has
    // Adding 0.5 before the cut to int rounds to the nearest pixel: 81.5 gives 82, 91.25 gives 91.
    auto* t = new ContBase(*def, knih::appState().programDir, area_,
                           QPoint(int(position.x() + 0.5), int(position.y() + 0.5)));
    t->applyZoom(zoom);
    connect(t, &ContBase::clicked, this, &PlochaWidget::tileClicked);
    connect(t, &ContBase::pictureClicked, this, &PlochaWidget::tilePictureClicked);
    connect(t, &ContBase::rightClicked, this, &PlochaWidget::tileRightClicked);
    connect(t, &ContBase::hovered, this, [this](ContBase* hovered) {
        removeUnderlines(hovered);
        hovered->setUnderlined(true);
    });
}

// isHidden reads the tile's own flag; isVisible would count nothing while the pane itself is not
// on screen.
int PlochaWidget::visibleTileCount() const {
    int n = 0;
    for (ContBase* t : tiles())
        if (!t->isHidden()) ++n;
    return n;
}

int PlochaWidget::textWidth(const QString& text) const {
    return QFontMetrics(font()).horizontalAdvance(text);
}

void PlochaWidget::showEmptyText(const QString& text) {
    empty_ = new QLabel(text, area_);
    empty_->setObjectName(QStringLiteral("LblPrazdna"));
    // The label needs its final size before it can be centred: 200 wide in an area of 500, it
    // lands at x 150.
    empty_->adjustSize();
    empty_->move((area_->width() - empty_->width()) / 2, (area_->height() - empty_->height()) / 2);
    empty_->show();
}

void PlochaWidget::disableTile(const QString& name) {
    if (ContBase* t = tile(name)) t->setEnabled(false);
}

void PlochaWidget::restorePointer() {
    // Qt keeps override cursors on a stack; this takes off only the top one.
    if (QApplication::overrideCursor()) QApplication::restoreOverrideCursor();
}

void PlochaWidget::removeUnderlines(ContBase* except) {
    for (ContBase* t : tiles())
        if (t != except) t->setUnderlined(false);
}

bool PlochaWidget::eventFilter(QObject* watched, QEvent* event) {
    if (watched == area_) {
        if (event->type() == QEvent::MouseMove) removeUnderlines();
        if (event->type() == QEvent::Resize) {
            const int w = area_->width();
            // A change of height alone is not reported. lastWidth_ starts at -1, so the first
            // resize is, and it is stored before the callback runs.
            if (w != lastWidth_) {
                lastWidth_ = w;
                if (onResized) onResized();
            }
        }
    }
    return QWidget::eventFilter(watched, event);
}

void PlochaWidget::mouseReleaseEvent(QMouseEvent* event) {
    // A tile takes its own right click; what reaches the pane came from its empty space.
    if (event->button() == Qt::RightButton) {
        event->accept();
        knih::shortmenu(this, event->globalPosition().toPoint());
        return;
    }
    QWidget::mouseReleaseEvent(event);
}

}  // namespace zelvar::shell::desktop
