/*
 * Enters a window in the list of open windows when it starts, styles a list window's grid, scales
 * the window to the program's zoom, and takes it off the list when it closes. Init works once, and
 * Destroy acts only after an Init that registered the window. The zoom first fixes `factor_`, then
 * walks the controls; `resizezelvar1` receives only an index into the shared `container_`, so both
 * must be set before it is called.
 */
#include "knih/ui/finit.h"

#include <QGroupBox>
#include <QHeaderView>
#include <QScreen>
#include <QTabWidget>
#include <QTableView>

#include "knih/core/appstate.h"
#include "knih/core/services.h"
#include "knih/ui/fbase.h"
#include "knih/ui/logic/windowlist.h"
#include "knih/ui/logic/zoom.h"

namespace zelvar::knih {

namespace {

// The list of open windows exists once the process has declared its globals.
bool windowListExists() { return appState().declared; }

// Controls standing directly in a container, in creation order.
QList<QPointer<QWidget>> controlsOf(QWidget* container) {
    QList<QPointer<QWidget>> out;
    if (!container) return out;
    for (QWidget* w : container->findChildren<QWidget*>(Qt::FindDirectChildrenOnly)) {
        // Dialogs and menus can be direct children too, but as windows of their own they must not
        // be moved with the controls.
        if (!w->isWindow()) out.append(w);
    }
    return out;
}

// The meta-object is compared exactly because QLabel and many other controls derive from QFrame; a
// cast would take them for containers. Group boxes are matched by cast, subclasses included.
bool isContainer(const QWidget* w) {
    const QMetaObject* mo = w->metaObject();
    return mo == &QWidget::staticMetaObject || mo == &QFrame::staticMetaObject ||
           qobject_cast<const QGroupBox*>(w) != nullptr;
}

// Fonts a widget takes from its parent grow with the parent; only a size of its own is scaled.
void scaleOwnFont(QWidget* w, double factor) {
    // `pointSizeF()` is -1 for a font set in pixels, and such a font is left alone.
    if (!w->testAttribute(Qt::WA_SetFont) || !(w->font().resolveMask() & QFont::SizeResolved) ||
        w->font().pointSizeF() <= 0)
        return;
    QFont f = w->font();
    f.setPointSizeF(zoomFontSize(f.pointSizeF(), factor));
    w->setFont(f);
}

void setFontSize(QWidget* w, double points) {
    if (points <= 0) return;
    QFont f = w->font();
    f.setPointSizeF(points);
    w->setFont(f);
}

// Column widths are scaled one by one since they differ; rows follow their common default height.
// The cells' font is left to the caller.
void scaleGrid(QTableView* grid, double factor) {
    QHeaderView* columns = grid->horizontalHeader();
    for (int i = 0; i < columns->count(); ++i)
        columns->resizeSection(i, zoomPixels(columns->sectionSize(i), factor));
    scaleOwnFont(columns, factor);
    QHeaderView* rows = grid->verticalHeader();
    rows->setDefaultSectionSize(zoomPixels(rows->defaultSectionSize(), factor));
}

}  // namespace

// Centres over the parent's top-level window, or over the screen's usable area when there is no
// parent. The frame geometry is used so that the title bar counts: a frame of 800 x 600 on an area
// of 1920 x 1040 at 0,0 lands at 560,220. With neither parent nor screen the area stays empty and
// the window is not moved.
void centreWindow(QWidget* w) {
    QRect area;
    if (QWidget* p = w->parentWidget())
        area = p->window()->geometry();
    else if (QScreen* s = w->screen())
        area = s->availableGeometry();
    if (area.isEmpty()) return;
    QRect r = w->frameGeometry();
    r.moveCenter(area.center());
    w->move(r.topLeft());
}

void FInit::Init() {
    // Before the globals are declared nothing is registered, so a later Init can still do the
    // work, and Destroy stays without effect until then.
    if (!windowListExists() || registered_) return;
    FBase* w = owner_;
    AppState& state = appState();
    p_width = w->width();
    p_height = w->height();
    p_top = w->y();
    p_left = w->x();
    appendTrace(state, traceLine(clock().now(), w->windowName(), QStringLiteral("Init")));
    if (!state.zelvar.p_errorlog.isEmpty())
        state.zelvar.p_errorinfo = QStringLiteral("FinitInit ") + w->windowName();
    screenformsAdd(state, w->windowName());
    registered_ = true;
    // Must precede the zoom: `styleListGrid` recognises a grid by its font of exactly 9 points,
    // which scaling could change.
    if (w->isListWindow()) {
        if (auto* grid = w->findChild<QTableView*>(QStringLiteral("Grid1"))) styleListGrid(grid);
    }
    // Only enlargement is applied at opening; a factor below 1 is ignored here, though
    // `resizezelvar` itself turns away only 1.0.
    if (state.zelvar.p_zvetsenizelvar > 1.0) resizezelvar(state.zelvar.p_zvetsenizelvar);
}

void FInit::Destroy() {
    if (!registered_ || destroyed_) return;
    destroyed_ = true;
    FBase* w = owner_;
    AppState& state = appState();
    screenformsRemove(state, w->windowName());
    appendTrace(state, destroyTraceLine(clock().now(), w->windowName(), w->traceRecordInfo()));
    if (!state.zelvar.p_errorlog.isEmpty())
        state.zelvar.p_errorinfo = QStringLiteral("FinitDestroy ") + w->windowName();

    // In SQL mode a list opened from another window passes its changes to that window's copy
    // of the view: the window that becomes active refreshes it.
    if (!state.g_sqlverze || !w->isListWindow() || !w->hasPrivateDataSession()) return;
    // The order has the frontmost window last, so the search runs backwards and skips the closing
    // window, which may still be listed: for A, B, closing window it finds B.
    FBase* beneath = nullptr;
    const QList<FBase*> order = FBase::activationOrder();
    for (int i = order.size() - 1; i >= 0; --i) {
        if (order.at(i) != w) {
            beneath = order.at(i);
            break;
        }
    }
    if (!beneath) return;
    // Every open window's list of protected views is passed on, so that the choice of alias can
    // respect them; an empty alias means no refresh.
    std::vector<QStringList> lists;
    for (FBase* open : FBase::openWindows()) lists.push_back(open->p_sqlnorequerylist);
    const QString alias = closeRequeryAlias(w->windowName(), w->gridRecordSource(), lists);
    if (!alias.isEmpty()) beneath->sql_requery(alias);
}

void FInit::styleListGrid(QWidget* widget) {
    auto* grid = qobject_cast<QTableView*>(widget);
    if (!grid) return;
    QPalette pal = grid->palette();
    pal.setColor(QPalette::HighlightedText, Qt::black);
    grid->setPalette(pal);
    if (!grid->model() || grid->model()->columnCount() == 0) return;
    // Only a grid still at 9 points is restyled. Having been set to 8, it is passed over on a
    // second call.
    if (grid->font().pointSizeF() != 9.0) return;
    grid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    setFontSize(grid, 8);
    setFontSize(grid->horizontalHeader(), 8);
    grid->horizontalHeader()->setDefaultAlignment(Qt::AlignCenter);
}

void FInit::resizezelvar(double factor) {
    FBase* w = owner_;
    if (factor == 1.0 || zoomExcluded(w->windowName(), !w->backgroundPicture.isEmpty())) return;
    factor_ = zoomFactorForWindow(factor, w->font().pointSizeF());

    // A window of fixed size is freed for the scaling and fixed again at its new size.
    const bool fixed = w->minimumSize() == w->maximumSize();
    // Kept before the limits are lifted; equal minimum and maximum sizes are what marks a window
    // as fixed.
    const QSize minimum = w->minimumSize();
    if (fixed) {
        w->setMinimumSize(0, 0);
        w->setMaximumSize(QWIDGETSIZE_MAX, QWIDGETSIZE_MAX);
    }
    // Computed before the minimum is raised, because a larger minimum can enlarge the window at
    // once and its width would then be scaled twice.
    const QSize size(zoomPixels(w->width(), factor_), zoomPixels(w->height(), factor_));
    if (!fixed) {
        if (minimum.width() > 0) w->setMinimumWidth(zoomPixels(minimum.width(), factor_));
        if (minimum.height() > 0) w->setMinimumHeight(zoomPixels(minimum.height(), factor_));
    }
    w->resize(size);
    p_width = size.width();
    p_height = size.height();
    // Set before the controls are visited: those without a font size of their own inherit this
    // one, and `scaleOwnFont` skips them.
    setFontSize(w, zoomFontSize(w->font().pointSizeF(), factor_));

    scaleContainer(w, true);

    if (fixed) w->setFixedSize(size);
    centreWindow(w);
    // Drops the last control list, so `controlAt` gives null until another walk fills it.
    container_.clear();
}

void FInit::scaleContainer(QWidget* container, bool descendIntoPages) {
    // The list is a snapshot of guarded pointers: a control deleted while others are being resized
    // turns null and is skipped.
    const QList<QPointer<QWidget>> controls = controlsOf(container);
    for (int i = 0; i < controls.size(); ++i) {
        QWidget* c = controls.at(i);
        if (!c) continue;
        // Taken before scaling, since the page frame's new height is worked out from the unscaled
        // one.
        const int heightBefore = c->height();
        // Set anew on every pass because `scalePageFrame` leaves the controls of a page in
        // `container_`, and index i would then point into the wrong list.
        container_ = controls;
        resizezelvar1(i);
        if (!descendIntoPages) continue;
        if (qobject_cast<QTabWidget*>(c)) scalePageFrame(c, heightBefore);
    }
}

void FInit::scalePageFrame(QWidget* pageFrame, int heightBefore) {
    auto* frame = static_cast<QTabWidget*>(pageFrame);
    // Replaces the height `resizezelvar1` has just given the frame, while the width it set is
    // kept.
    frame->resize(frame->width(), zoomPageFrameHeight(heightBefore, factor_));
    for (int p = 0; p < frame->count(); ++p) {
        QWidget* page = frame->widget(p);
        scaleOwnFont(page, factor_);
        const QList<QPointer<QWidget>> controls = controlsOf(page);
        for (int i = 0; i < controls.size(); ++i) {
            QWidget* c = controls.at(i);
            if (!c) continue;
            // The inner loop below switches `container_` to a nested container's controls, hence
            // the reset for each control of the page.
            container_ = controls;
            resizezelvar1(i);
            // A container on a page has its own controls scaled, one level deep.
            if (isContainer(c)) {
                const QList<QPointer<QWidget>> inner = controlsOf(c);
                for (int j = 0; j < inner.size(); ++j) {
                    container_ = inner;
                    resizezelvar1(j);
                }
            }
        }
    }
}

// Null for an index out of range as well as for a control deleted since the list was made.
QWidget* FInit::controlAt(int index) const {
    if (index < 0 || index >= container_.size()) return nullptr;
    return container_.at(index);
}

void FInit::resizezelvar1(int index) {
    QWidget* c = controlAt(index);
    if (!c) return;
    // Geometry is relative to the parent, so position and size take the same factor and the layout
    // keeps its proportions.
    const QRect g = c->geometry();
    c->setGeometry(zoomPixels(g.x(), factor_), zoomPixels(g.y(), factor_),
                   zoomPixels(g.width(), factor_), zoomPixels(g.height(), factor_));
    scaleOwnFont(c, factor_);
    if (auto* grid = qobject_cast<QTableView*>(c)) scaleGrid(grid, factor_);
}

}  // namespace zelvar::knih
