/*
 * Runs a renumbering from inside its own opening: init turns the window arguments into a request,
 * finds the caller's tables up the parent chain and calls renumberRows. That calls back into
 * showProgress for each row, which updates the caption and the bar. The window is released before
 * init returns, so the caller goes on with the work finished.
 */
#include "knih/menus/puradkovani.h"

#include <QCoreApplication>
#include <QFrame>
#include <QLineEdit>

#include "knih/conditions/condition.h"
#include "knih/core/services.h"
#include "knih/menus/renumber.h"
#include "knih/ui/windowfactory.h"

namespace zelvar::knih {

namespace {

constexpr int kFrameWidth = 306;
constexpr int kFrameHeight = 22;

// Starts at the given widget itself and passes over framework windows that have no set; null means
// none was found.
DataSet* callerSet(QWidget* from) {
    for (QWidget* w = from; w; w = w->parentWidget())
        if (auto* f = qobject_cast<FBase*>(w))
            if (DataSet* set = f->dataSession()) return set;
    return nullptr;
}

}  // namespace

Puradkovani::Puradkovani(QWidget* parent) : FBase(QStringLiteral("puradkovani"), parent) {
    setWindowFlag(Qt::Dialog);
    setWindowTitle(kPuradkovaniCaption);
    ftitle = kPuradkovaniCaption;
    setFixedSize(kFrameWidth + 24, kFrameHeight + 24);
    ramek_ = new QLineEdit(this);
    ramek_->setObjectName(QStringLiteral("ramek"));
    ramek_->setReadOnly(true);
    ramek_->setEnabled(false);
    ramek_->setGeometry(12, 12, kFrameWidth, kFrameHeight);
    sloupec_ = new QFrame(this);
    sloupec_->setObjectName(QStringLiteral("sloupec"));
    sloupec_->setAutoFillBackground(true);
    QPalette p = sloupec_->palette();
    p.setColor(QPalette::Window, p.color(QPalette::Highlight));
    sloupec_->setPalette(p);
    // The bar starts at width 0, inset by 3 pixels on each side; hence the 6 that renumberBarWidth
    // takes off.
    sloupec_->setGeometry(15, 15, 0, kFrameHeight - 6);
}

void Puradkovani::showProgress(int k, int n) {
    const QString caption = renumberCaption(k, n);
    setWindowTitle(caption);
    shown_ << caption;
    sloupec_->setFixedWidth(renumberBarWidth(k, n, ramek_->width()));
    // Lets the window repaint during the loop but holds back clicks and keys, which could
    // otherwise reach the caller's tables halfway through.
    if (isVisible()) QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
}

bool Puradkovani::init(const WindowRequest& request) {
    RenumberRequest r;
    r.alias = request.arg(0);
    r.order = request.arg(1);
    // Null, blank text and a logical value all mean "no condition", so every row is renumbered.
    if (request.args.size() > 2 && !isNull(request.args.at(2).value) &&
        !(typeOf(request.args.at(2).value) == ValueType::Text &&
          request.args.at(2).text().trimmed().isEmpty()) &&
        !(typeOf(request.args.at(2).value) == ValueType::Logical)) {
        const auto c = fromValue(request.args.at(2).value);
        if (!c) {
            messages().error(QStringLiteral("Neplatná podmínka řádkování seznamu"));
            return false;
        }
        r.condition = *c;
    }
    r.keepNumbers = request.args.size() > 3 && logicalOf(request.args.at(3).value);

    DataSet* set = callerSet(parentWidget());
    if (!set) return false;
    setWindowTitle(QStringLiteral("Čísluji seznam ..."));
    if (parentWidget() && parentWidget()->isVisible()) show();
    const auto done = renumberRows(*set, r, [this](int k, int n) { showProgress(k, n); });
    // A failure is reported here and init still returns true.
    if (!done) messages().error(done.error().message);
    release();
    return true;
}

void registerMenusWindows() {
    WindowFactory::instance().registerWindow(
        QStringLiteral("puradkovani"), [](QWidget* parent) { return new Puradkovani(parent); });
}

}  // namespace zelvar::knih
