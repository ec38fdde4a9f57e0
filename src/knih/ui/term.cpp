/*
 * Draws a progress window whose parts are placed by hand: message on top, bar and percentage
 * below. A new message resizes the label, and layoutBelowMessage then moves all that lies under it
 * and fixes the window height. updatebar lets progressStep decide whether anything changes,
 * applies the step to the widgets and, on the finishing step, holds the window briefly before
 * closing it.
 */
#include "knih/ui/term.h"

#include <QApplication>
#include <QEventLoop>
#include <QFrame>
#include <QKeyEvent>
#include <QLabel>
#include <QTimer>

#include "knih/ui/logic/progress.h"

namespace zelvar::knih {

namespace {

constexpr int kWidth = 400;
constexpr int kMargin = 12;
constexpr int kLabelHeight = 18;
constexpr int kGap = 10;
constexpr int kBarHeight = 22;
constexpr int kBarInset = 3;  // the frame's border; the bar fills frame width - 6

// Holds the program at most `ms` milliseconds; a key press ends the wait early.
class KeyOrTimeout : public QObject {
public:
    void wait(int ms) {
        // The loop is the timer's receiver, so a timer still pending after a key press dies with
        // the loop.
        QTimer::singleShot(ms, &loop_, &QEventLoop::quit);
        // The filter sits on the application, so a key counts whichever widget has the focus.
        qApp->installEventFilter(this);
        loop_.exec();
        qApp->removeEventFilter(this);
    }

protected:
    bool eventFilter(QObject*, QEvent* e) override {
        if (e->type() == QEvent::KeyPress) {
            loop_.quit();
            // The key is swallowed, so it does not also act on the focused widget.
            return true;
        }
        return false;
    }

private:
    QEventLoop loop_;
};

}  // namespace

Term::Term(QWidget* parent)
    : QWidget(parent, Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint) {
    setObjectName(QStringLiteral("term"));
    shp3dborder_ = new QFrame(this);
    shp3dborder_->setObjectName(QStringLiteral("shp3dborder"));
    shp3dborder_->setFrameShape(QFrame::Box);
    lblmessage_ = new QLabel(QStringLiteral("Hlášení"), this);
    lblmessage_->setObjectName(QStringLiteral("lblmessage"));
    lblmessage_->setWordWrap(true);
    lblmessage_->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    lblmessage_->setGeometry(kMargin, kMargin, kWidth - 2 * kMargin, kLabelHeight);
    shp3dthermborder_ = new QFrame(this);
    shp3dthermborder_->setObjectName(QStringLiteral("shp3dthermborder"));
    shp3dthermborder_->setFrameShape(QFrame::Panel);
    shp3dthermborder_->setFrameShadow(QFrame::Sunken);
    shpthermbar_ = new QFrame(this);
    shpthermbar_->setObjectName(QStringLiteral("shpthermbar"));
    shpthermbar_->setAutoFillBackground(true);
    QPalette bar = shpthermbar_->palette();
    bar.setColor(QPalette::Window, QColor(0, 0, 160));
    shpthermbar_->setPalette(bar);
    lblpercent_ = new QLabel(QStringLiteral("0%"), this);
    lblpercent_->setObjectName(QStringLiteral("lblpercent"));
    lblpercent_->setAlignment(Qt::AlignCenter);
    barTop_ = kMargin + kLabelHeight + kGap;
    setFixedWidth(kWidth);
    layoutBelowMessage();
    // The heights for a one-line message are taken after the first layout: the bar starts at 12 +
    // 18 + 10 = 40 and the window is 40 + 22 + 12 = 74 high.
    norigformheight = height();
    noriglabelheight = lblmessage_->height();
}

void Term::layoutBelowMessage() {
    // QRect::bottom() is the last row inside the label, hence the + 1.
    const int top = lblmessage_->geometry().bottom() + 1 + kGap;
    shp3dthermborder_->setGeometry(kMargin, top, kWidth - 2 * kMargin, kBarHeight);
    // Only place and height are set here; the width belongs to updatebar, so a new message leaves
    // the progress shown as it was.
    shpthermbar_->setGeometry(kMargin + kBarInset, top + kBarInset, shpthermbar_->width(),
                              kBarHeight - 2 * kBarInset);
    lblpercent_->setGeometry(shp3dthermborder_->geometry());
    // The percentage covers the same area as the bar and must stay above it to be readable.
    lblpercent_->raise();
    const int h = top + kBarHeight + kMargin;
    setFixedHeight(h);
    shp3dborder_->setGeometry(0, 0, kWidth, h);
}

void Term::Init(const Value& message, bool noshow) {
    norigformheight = height();
    noriglabelheight = lblmessage_->height();
    setmessage(message);
    // nlastpercent starts at -1, so on a new window even 0 differs from the last percentage.
    updatebar(0);
    if (!noshow) show();
}

void Term::setmessage(const Value& message) {
    const QString text = textOf(message);
    const int lines = memoLineCount(text);
    // The height is worked out from the stored base height, not the present one, so successive
    // messages do not add up.
    lblmessage_->resize(lblmessage_->width(), progressLabelHeight(noriglabelheight, lines));
    lblmessage_->setText(text);
    layoutBelowMessage();
}

void Term::updatebar(double percent) {
    const std::optional<ProgressStep> step =
        progressStep(percent, nlastpercent, shp3dthermborder_->width(), movable);
    if (!step) return;
    shpthermbar_->resize(step->barWidth, shpthermbar_->height());
    lblpercent_->setText(step->label);
    if (movable) setWindowTitle(step->caption);
    QPalette pal = lblpercent_->palette();
    pal.setColor(QPalette::WindowText, step->whiteText ? Qt::white : Qt::black);
    lblpercent_->setPalette(pal);
    // Stored before the wait below, whose event loop can let other code call updatebar again.
    nlastpercent = step->percent;
    ++redraws_;
    update();
    if (step->finished) {
        // A window that is not visible skips the pause and closes at once.
        if (isVisible()) {
            KeyOrTimeout().wait(1000);
        }
        close();
    }
}

}  // namespace zelvar::knih
