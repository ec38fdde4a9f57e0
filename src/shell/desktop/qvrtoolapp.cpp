/*
 * Builds the main toolbar from the table of toolbar buttons, one action per entry, and passes
 * clicks on by the button's name. Actions and their tool buttons share that name as object name,
 * which is how later lookups find them. The caption underline that follows the pointer is kept in
 * the action's font and driven by an event filter on the toolbar and its buttons.
 */
#include "shell/desktop/qvrtoolapp.h"

#include <QAction>
#include <QDir>
#include <QEvent>
#include <QFileInfo>
#include <QPainter>
#include <QToolButton>

#include "knih/core/appstate.h"
#include "shell/desktop/tiles.h"

namespace zelvar::shell::desktop {

namespace {

constexpr int kPicture = 28;

// The last resort when no image file is found: a filled circle with the first letter of the
// caption. The circle is inset by 2 on each side, so 28 pixels leave a diameter of 24 and room for
// the outline.
QIcon drawnPicture(const ToolbarButton& b) {
    QPixmap pm(kPicture, kPicture);
    pm.fill(Qt::transparent);
    QPainter p(&pm);
    p.setRenderHint(QPainter::Antialiasing);
    const QColor c =
        b.name == QLatin1String("CmdKonec") ? QColor(198, 40, 40) : QColor(21, 101, 192);
    p.setBrush(c);
    p.setPen(c.darker(130));
    p.drawEllipse(QRectF(2, 2, kPicture - 4, kPicture - 4));
    QFont f = p.font();
    f.setBold(true);
    f.setPixelSize(13);
    p.setFont(f);
    p.setPen(Qt::white);
    p.drawText(QRect(0, 0, kPicture, kPicture), Qt::AlignCenter, b.caption.left(1).toUpper());
    return QIcon(pm);
}

}  // namespace

// The ikony override wins over the program's own file, and the drawn picture comes last, so a
// button has an icon even without any image files.
QIcon Qvrtoolapp::picture(const ToolbarButton& b, const QString& programDir) {
    const QString relative = QStringLiteral("bitm\\toolbar\\") + b.picture + QStringLiteral(".png");
    const QString override = ikonyOverride(programDir, relative);
    if (!override.isEmpty()) return QIcon(override);
    const QString file =
        QDir(programDir)
            .filePath(QStringLiteral("bitm/toolbar/") + b.picture + QStringLiteral(".png"));
    if (QFileInfo(file).isFile()) return QIcon(file);
    return drawnPicture(b);
}

Qvrtoolapp::Qvrtoolapp(ToolbarActions& actions, QWidget* parent)
    : QToolBar(parent), actions_(actions) {
    setObjectName(QStringLiteral("qvrtoolapp"));
    setMovable(false);
    setFloatable(false);
    // The user cannot close it: no entry in the window's toolbar menu.
    toggleViewAction()->setEnabled(false);
    toggleViewAction()->setVisible(false);
    setIconSize(QSize(kPicture, kPicture));
    setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
    QFont small = font();
    small.setPointSizeF(8);
    setFont(small);
    installEventFilter(this);
    const QString programDir = knih::appState().programDir;
    for (const ToolbarButton& b : toolbarButtons()) {
        auto* action = new QAction(picture(b, programDir), b.caption, this);
        action->setObjectName(b.name);
        action->setToolTip(b.tooltip);
        // The lambda keeps its own copy of the name, as `b` is only the loop's reference.
        const QString name = b.name;
        connect(action, &QAction::triggered, this, [this, name] { actions_.click(name); });
        addAction(action);
        // The tool button exists only after addAction has created it, and button() finds it by the
        // object name set above.
        if (QToolButton* tb = button(b.name)) {
            tb->setObjectName(b.name);
            tb->setAutoRaise(true);
            tb->installEventFilter(this);
        }
    }
    // Added last with an expanding policy, it takes the width the buttons leave.
    filler_ = new QWidget(this);
    filler_->setObjectName(QStringLiteral("CntVypln"));
    filler_->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    addWidget(filler_);
}

// Null for an unknown name.
QToolButton* Qvrtoolapp::button(const QString& name) const {
    for (QAction* a : actions())
        if (a->objectName() == name) return qobject_cast<QToolButton*>(widgetForAction(a));
    return nullptr;
}

// Visibility is set on the action, because the toolbar shows and hides its widgets by their
// actions. The buttons' conditions are evaluated anew on each call, so a company switch can both
// hide and bring back a button.
void Qvrtoolapp::updateButtons(const CompanyContext& company) {
    for (const ToolbarButton& b : toolbarButtons())
        for (QAction* a : actions())
            if (a->objectName() == b.name) a->setVisible(buttonShown(b, company));
}

// A tool button takes its font from its default action, so changing the action's font is enough to
// redraw the caption.
void Qvrtoolapp::removeUnderlines() {
    for (QAction* a : actions()) {
        QFont f = a->font();
        if (!f.underline()) continue;
        f.setUnderline(false);
        a->setFont(f);
    }
}

bool Qvrtoolapp::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::Enter) {
        if (auto* tb = qobject_cast<QToolButton*>(watched)) {
            // The old underline goes first, so at most one caption is underlined even if a Leave
            // event was missed.
            removeUnderlines();
            QFont f = tb->defaultAction()->font();
            f.setUnderline(true);
            tb->defaultAction()->setFont(f);
        }
    } else if (event->type() == QEvent::Leave && qobject_cast<QToolButton*>(watched)) {
        removeUnderlines();
    } else if (watched == this && event->type() == QEvent::HoverMove) {
        removeUnderlines();
    }
    return QToolBar::eventFilter(watched, event);
}

}  // namespace zelvar::shell::desktop
