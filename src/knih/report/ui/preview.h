// The preview window of a rendered report, in the manner of a print preview: the pages one
// under another on a grey ground, a tool bar to move between pages (also PgUp/PgDn, Home/End),
// zoom (Ctrl++ / Ctrl+-, page width, whole page) and, when a printer was given, print.
#pragma once

#include <QDialog>
#include <memory>

#include "knih/report/document.h"
#include "knih/report/ui/printing.h"

class QAction;
class QLabel;
class QPrinter;
class QScrollArea;
class QSpinBox;

namespace zelvar::knih::report {

class PageView;

class ReportPreview : public QDialog {
    Q_OBJECT
public:
    explicit ReportPreview(std::shared_ptr<const Document> document, QWidget* parent = nullptr);
    ~ReportPreview() override;

    // "Tisk" prints on `printer` (kept by the caller) with `job`; without a printer it is hidden.
    void setPrinter(QPrinter* printer, const PrintJob& job = {});

    int currentPage() const;  // 1-based
    int pageCount() const;
    double zoom() const;  // 1 = real size
    void goToPage(int page);
    void setZoom(double zoom);
    void zoomIn();
    void zoomOut();
    void fitWidth();
    void fitPage();
    void print();

Q_SIGNALS:
    void printed();

protected:
    void resizeEvent(QResizeEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    void updateControls();
    enum class Fit { None, Width, Page };

    std::shared_ptr<const Document> document_;
    QScrollArea* area_ = nullptr;
    PageView* view_ = nullptr;
    QSpinBox* pageBox_ = nullptr;
    QLabel* pageTotal_ = nullptr;
    QAction* first_ = nullptr;
    QAction* prev_ = nullptr;
    QAction* next_ = nullptr;
    QAction* last_ = nullptr;
    QAction* print_ = nullptr;
    QPrinter* printer_ = nullptr;
    PrintJob job_;
    Fit fit_ = Fit::Width;
    int current_ = 1;
};

}  // namespace zelvar::knih::report
