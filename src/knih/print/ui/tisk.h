// `tisk`, the print dialog "Nastavení tisku" of the whole program: over the work table the
// caller made current (ScopedReportTable) it offers the printers and the layouts of a report
// folder, the page range and copies, previews and prints, writes the print record of a
// document and drives the batch states of `g_tiskblok` (in "CYKLUS" it prints at once with the
// choices of the first document and never shows itself).
#pragma once

#include <functional>
#include <memory>

#include "knih/print/tisklogic.h"
#include "knih/ui/fapp.h"

class QCheckBox;
class QComboBox;
class QLabel;
class QPushButton;
class QSpinBox;

namespace zelvar::knih::designer {
class DesignerWindow;
}

namespace zelvar::knih::print {

// Shows a rendered report: by default the preview window, modal and maximised; tests replace it.
using PreviewHandler = std::function<void(std::shared_ptr<const report::Document>)>;
void setPreviewHandler(PreviewHandler handler);  // empty: the preview window again
void showPreview(std::shared_ptr<const report::Document> document);

// Reads a value of the print parameters `TiskParametry` ("UpozorneniOpakovanyReport"); tests
// replace it. The default reads the table Parametry.
using TiskParametrReader = std::function<QString(const QString& name, const QString& def)>;
void setTiskParametrReader(TiskParametrReader reader);

// Runs the layout designer window until the user closes it: by default modal, maximised; tests
// replace it to drive the window.
using DesignerRunner = std::function<void(designer::DesignerWindow&)>;
void setDesignerRunner(DesignerRunner runner);  // empty: the modal window again

class Tisk : public FApp {
    Q_OBJECT

public:
    explicit Tisk(QWidget* parent = nullptr);
    bool centreOnOpen() const override { return true; }

    const TiskArgs& args() const { return args_; }
    QComboBox* tiskarny() const { return tiskarny_; }
    QComboBox* sestavy() const { return sestavy_; }
    QCheckBox* lokalniTiskarny() const { return lokalni_; }
    QCheckBox* chbStranky() const { return stranky_; }
    QCheckBox* korekceDiakritiky() const { return korekce_; }
    QSpinBox* od() const { return od_; }
    QSpinBox* doStrany() const { return do_; }
    QSpinBox* kopie() const { return kopie_; }
    QLabel* lblSestavy() const { return lblSestavy_; }
    QLabel* lblOd() const { return lblOd_; }
    QPushButton* zpet() const { return zpet_; }
    QPushButton* nahled() const { return nahled_; }
    QPushButton* tisk() const { return tisk_; }
    QPushButton* modifikace() const { return modifikace_; }
    QPushButton* xmodifikace() const { return xmodifikace_; }

    QPushButton* ostatni() const { return ostatni_; }
    // The items of "Ostatní": 0 e-mail in HTML, 1 e-mail in PDF, 2 export, 3 "Nastavení".
    void ostatniAction(int which);

    void zpetClicked();
    void preview();
    void print();
    // "Modifikace" / "XModifikace": the chosen layout in the designer; afterwards the printer
    // settings of the folder's report layouts changed today are normalised (`bezPaperSize`: no
    // page format at all). The layout list is not read again.
    void modifyreport(bool bezPaperSize);

protected:
    bool init(const WindowRequest& request) override;
    void closeEvent(QCloseEvent* e) override;

private:
    void fillPrinters();
    bool fillLayouts();
    std::optional<report::Document> render();
    bool printRecord(const QString& action);
    // Prints the chosen layout as the dialog is set; false when the layout failed.
    bool output(bool wholeReport);
    void saveSettings();
    OutputRequest outputRequest();
    void archiveCopies();
    void outputMail(const QString& format);
    void ostatniMenu();

    TiskArgs args_;
    ReportTable* table_ = nullptr;
    QString folder_;  // the report folder on disk
    WorkstationSettings settings_;
    QList<PrinterInfo> printers_;
    QList<LayoutEntry> layouts_;
    bool fixed_ = false;
    bool saved_ = false;

    QComboBox* tiskarny_;
    QCheckBox* lokalni_;
    QComboBox* sestavy_;
    QLabel* lblSestavy_;
    QCheckBox* stranky_;
    QLabel* lblOd_;
    QLabel* lblDo_;
    QSpinBox* od_;
    QSpinBox* do_;
    QSpinBox* kopie_;
    QCheckBox* korekce_;
    QPushButton* zpet_;
    QPushButton* nahled_;
    QPushButton* tisk_;
    QPushButton* ostatni_;
    QPushButton* modifikace_;
    QPushButton* xmodifikace_;
};

}  // namespace zelvar::knih::print
