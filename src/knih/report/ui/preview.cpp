/*
 * Shows a rendered document in a scrollable dialog and lets the user page, zoom and print.
 * PageView paints the pages and converts between page numbers and pixels, while ReportPreview owns
 * the current page, the fit mode and the tool bar. Page and zoom commands end in goToPage, which
 * scrolls and then refreshes the controls. Scrolling by the user goes the other way, deriving the
 * current page from the scroll position.
 */
#include "knih/report/ui/preview.h"

#include <QAction>
#include <QLabel>
#include <QPaintEvent>
#include <QPainter>
#include <QPrinter>
#include <QScrollArea>
#include <QScrollBar>
#include <QSpinBox>
#include <QStyle>
#include <QToolBar>
#include <QVBoxLayout>
#include <algorithm>
#include <cmath>

#include "knih/core/services.h"

namespace zelvar::knih::report {

namespace {
constexpr int kGap = 12;  // px between pages and around them
constexpr double kMinZoom = 0.1;
constexpr double kMaxZoom = 8;
}  // namespace

// The pages one under another at the zoom, painted from the primitives.
class PageView : public QWidget {
public:
    explicit PageView(const Document& d, QWidget* parent) : QWidget(parent), d_(d) {
        // paintEvent fills the whole exposed area itself, so Qt need not erase it first.
        setAttribute(Qt::WA_OpaquePaintEvent);
    }

    double zoom() const { return zoom_; }
    void setZoom(double z) {
        zoom_ = std::clamp(z, kMinZoom, kMaxZoom);
        // The scroll area takes its range from this size. An empty document still gets the room of
        // one page.
        setFixedSize(int(std::ceil(pageWidth() + 2 * kGap)),
                     int(std::ceil(std::max(1, d_.pageCount()) * (pageHeight() + kGap) + kGap)));
        update();
    }
    // At zoom 1 and 96 dpi this is about 3.78 pixels, so a page 210 mm wide takes about 794.
    double pxPerMm() const { return zoom_ * logicalDpiX() / 25.4; }
    double pageWidth() const { return d_.pageSize.width() * pxPerMm(); }
    double pageHeight() const { return d_.pageSize.height() * pxPerMm(); }
    // With pages 100 pixels high the tops are at 12, 124 and 236.
    int pageTop(int index) const { return int(kGap + index * (pageHeight() + kGap)); }
    // The border between two pages is the middle of the gap. With pages 100 pixels high, y 117 is
    // still page 0 and y 118 is page 1. Positions outside the pages give the first or last one.
    int pageAt(int y) const {
        const int i = int(std::floor((y - kGap / 2.0) / (pageHeight() + kGap)));
        return std::clamp(i, 0, std::max(0, d_.pageCount() - 1));
    }

protected:
    void paintEvent(QPaintEvent* event) override {
        QPainter p(this);
        p.fillRect(event->rect(), QColor(0x80, 0x80, 0x80));
        p.setRenderHint(QPainter::Antialiasing);
        p.setRenderHint(QPainter::TextAntialiasing);
        // Painting covers just the pages that meet the exposed area, so scrolling a long report
        // does not redraw all of it.
        for (int i = pageAt(event->rect().top()); i < d_.pageCount(); ++i) {
            const QRectF r(kGap, pageTop(i), pageWidth(), pageHeight());
            if (r.top() > event->rect().bottom()) break;
            p.fillRect(r.translated(3, 3), QColor(0x50, 0x50, 0x50));
            p.fillRect(r, Qt::white);
            // The clip and the shift apply to one page; without restore they would add up on the
            // next.
            p.save();
            p.setClipRect(r);
            p.translate(r.topLeft());
            paintPage(p, d_.pages[size_t(i)], pxPerMm());
            p.restore();
        }
    }

private:
    const Document& d_;
    double zoom_ = 1;
};

ReportPreview::ReportPreview(std::shared_ptr<const Document> document, QWidget* parent)
    : QDialog(parent), document_(std::move(document)) {
    // The parameter has been moved from, so the body uses the member, which must not be null.
    setWindowTitle(document_->title);
    setWindowFlag(Qt::WindowMaximizeButtonHint);
    setWindowFlag(Qt::WindowContextHelpButtonHint, false);
    resize(900, 1000);

    auto* tools = new QToolBar(this);
    tools->setObjectName(QStringLiteral("tools"));
    // Creates a tool bar action whose object name lets it be found from outside; an empty key
    // leaves it without a shortcut.
    auto add = [&](const QString& name, const QString& text, QStyle::StandardPixmap icon,
                   QKeySequence key, auto slot) {
        QAction* a = tools->addAction(style()->standardIcon(icon), text);
        a->setObjectName(name);
        a->setToolTip(text);
        if (!key.isEmpty()) a->setShortcut(key);
        connect(a, &QAction::triggered, this, slot);
        return a;
    };
    first_ =
        add(QStringLiteral("first"), QStringLiteral("První strana"), QStyle::SP_MediaSkipBackward,
            QKeySequence(Qt::CTRL | Qt::Key_Home), [this] { goToPage(1); });
    prev_ = add(QStringLiteral("previous"), QStringLiteral("Předchozí strana"),
                QStyle::SP_MediaSeekBackward, QKeySequence(Qt::Key_PageUp),
                [this] { goToPage(currentPage() - 1); });
    pageBox_ = new QSpinBox(this);
    pageBox_->setObjectName(QStringLiteral("page"));
    pageBox_->setRange(1, std::max(1, pageCount()));
    // The value is reported when typing is finished, so entering 12 does not jump to page 1 on the
    // way.
    pageBox_->setKeyboardTracking(false);
    tools->addWidget(pageBox_);
    pageTotal_ = new QLabel(QStringLiteral(" z %1 ").arg(pageCount()), this);
    pageTotal_->setObjectName(QStringLiteral("pageCount"));
    tools->addWidget(pageTotal_);
    connect(pageBox_, &QSpinBox::valueChanged, this, [this](int page) {
        if (page != currentPage()) goToPage(page);
    });
    next_ = add(QStringLiteral("next"), QStringLiteral("Další strana"), QStyle::SP_MediaSeekForward,
                QKeySequence(Qt::Key_PageDown), [this] { goToPage(currentPage() + 1); });
    last_ =
        add(QStringLiteral("last"), QStringLiteral("Poslední strana"), QStyle::SP_MediaSkipForward,
            QKeySequence(Qt::CTRL | Qt::Key_End), [this] { goToPage(pageCount()); });
    tools->addSeparator();
    add(QStringLiteral("zoomIn"), QStringLiteral("Zvětšit"), QStyle::SP_ArrowUp,
        QKeySequence::ZoomIn, [this] { zoomIn(); });
    add(QStringLiteral("zoomOut"), QStringLiteral("Zmenšit"), QStyle::SP_ArrowDown,
        QKeySequence::ZoomOut, [this] { zoomOut(); });
    add(QStringLiteral("fitWidth"), QStringLiteral("Na šířku stránky"),
        QStyle::SP_ToolBarHorizontalExtensionButton, QKeySequence(), [this] { fitWidth(); });
    add(QStringLiteral("fitPage"), QStringLiteral("Celá stránka"), QStyle::SP_TitleBarNormalButton,
        QKeySequence(), [this] { fitPage(); });
    tools->addSeparator();
    print_ = add(QStringLiteral("print"), QStringLiteral("Tisk"), QStyle::SP_DialogSaveButton,
                 QKeySequence::Print, [this] { print(); });
    print_->setVisible(false);
    add(QStringLiteral("close"), QStringLiteral("Zavřít"), QStyle::SP_DialogCloseButton,
        QKeySequence(), [this] { reject(); });

    area_ = new QScrollArea(this);
    area_->setObjectName(QStringLiteral("pages"));
    area_->setAlignment(Qt::AlignHCenter);
    area_->setBackgroundRole(QPalette::Dark);
    view_ = new PageView(*document_, area_);
    // A provisional size; the fit to width needs the viewport's real width and is done in
    // showEvent.
    view_->setZoom(1);
    area_->setWidget(view_);
    QScrollBar* bar = area_->verticalScrollBar();
    // This signal comes from user actions and not from setValue, so goToPage does not trigger it.
    // At that moment the slider position is already new while value() is still the old one.
    connect(bar, &QScrollBar::actionTriggered, this, [this, bar] {
        // Scrolled by the user: the page in the middle of the view is the current one.
        current_ = view_->pageAt(bar->sliderPosition() + area_->viewport()->height() / 2) + 1;
        updateControls();
    });

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(tools);
    layout->addWidget(area_);
    updateControls();
}

ReportPreview::~ReportPreview() = default;

// The printer is not owned: it must live as long as it is set here. Passing null hides the print
// action again.
void ReportPreview::setPrinter(QPrinter* printer, const PrintJob& job) {
    printer_ = printer;
    job_ = job;
    print_->setVisible(printer != nullptr);
}

int ReportPreview::pageCount() const { return document_->pageCount(); }

// 0 stands for a document without pages.
int ReportPreview::currentPage() const { return pageCount() == 0 ? 0 : current_; }

double ReportPreview::zoom() const { return view_->zoom(); }

void ReportPreview::goToPage(int page) {
    if (pageCount() == 0) return;
    current_ = std::clamp(page, 1, pageCount());
    // Leaves half a gap visible above the page. The bar may stop earlier near the end of the
    // document, but current_ keeps the page asked for.
    area_->verticalScrollBar()->setValue(view_->pageTop(current_ - 1) - kGap / 2);
    updateControls();
}

void ReportPreview::setZoom(double zoom) {
    const int page = currentPage();
    // A zoom chosen by hand ends the fit mode, or the next resize would undo it.
    fit_ = Fit::None;
    view_->setZoom(zoom);
    goToPage(page);
}

void ReportPreview::zoomIn() { setZoom(zoom() * 1.25); }
void ReportPreview::zoomOut() { setZoom(zoom() / 1.25); }

void ReportPreview::fitWidth() {
    const int page = currentPage();
    // The zoom is the free width divided by the page width at zoom 1. A viewport of 850 pixels
    // leaves 822, which for a page of 794 pixels gives about 1.04.
    const double available = area_->viewport()->width() - 2 * kGap - 4;
    // Set on the view directly, since the dialog's own setZoom would clear the fit mode.
    view_->setZoom(available / (document_->pageSize.width() * logicalDpiX() / 25.4));
    fit_ = Fit::Width;
    goToPage(page);
}

void ReportPreview::fitPage() {
    const int page = currentPage();
    const double mm = logicalDpiX() / 25.4;
    const double w =
        (area_->viewport()->width() - 2 * kGap - 4) / (document_->pageSize.width() * mm);
    const double h =
        (area_->viewport()->height() - 2 * kGap - 4) / (document_->pageSize.height() * mm);
    // The smaller ratio makes the page fit in both directions.
    view_->setZoom(std::min(w, h));
    fit_ = Fit::Page;
    goToPage(page);
}

void ReportPreview::print() {
    if (!printer_) return;
    // A ReportError tests true when it holds an error; printed is then not emitted.
    if (ReportError e = printDocument(*document_, *printer_, job_)) {
        messages().info(e.message);
        return;
    }
    Q_EMIT printed();
}

void ReportPreview::resizeEvent(QResizeEvent* event) {
    QDialog::resizeEvent(event);
    // The active fit is computed again for the new viewport size.
    if (fit_ == Fit::Width) fitWidth();
    if (fit_ == Fit::Page) fitPage();
}

void ReportPreview::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    if (fit_ == Fit::Width) fitWidth();
}

void ReportPreview::updateControls() {
    const int page = currentPage();
    // Signals are blocked so that setting the box does not come back as a request to change page.
    pageBox_->blockSignals(true);
    pageBox_->setValue(std::max(1, page));
    pageBox_->blockSignals(false);
    // Without pages the current page and the count are both 0, so all four buttons are disabled.
    first_->setEnabled(page > 1);
    prev_->setEnabled(page > 1);
    next_->setEnabled(page < pageCount());
    last_->setEnabled(page < pageCount());
}

}  // namespace zelvar::knih::report
