// The windows of the print output: the handler of the print dialog with the export file dialog
// "Název souboru:" and the partner picker, and `TiskParametry`, the print settings window that
// keeps the e-mail texts of `TextyTisk` and the values UpozorneniOpakovanyReport, DatovaPriloha
// and DatovaPrilohaText of the print parameters.
#pragma once

#include <memory>

#include "knih/data/dataset.h"
#include "knih/printout/printout.h"
#include "knih/ui/fapp.h"

class QCheckBox;
class QComboBox;
class QTableWidget;

namespace zelvar::knih::printout {

// The export file name the dialog offers and the filter list, the remembered format first.
QString exportFilter(const QString& rememberedExtension);

class PrintOutputUi : public PrintOutput {
public:
    // The file dialog; tests replace it (returns the chosen path, empty when cancelled).
    std::function<QString(const QString& folder, const QString& name, const QString& filter)>
        chooseFile;
    bool exportReport(const print::OutputRequest& request) override;
    void settings(const print::OutputRequest& request) override;
};

class TiskParametry : public FApp {
    Q_OBJECT

public:
    explicit TiskParametry(QWidget* parent = nullptr);
    QCheckBox* upozorneni() const { return upozorneni_; }
    QComboBox* datovaPriloha() const { return datovaPriloha_; }
    QCheckBox* datovaPrilohaText() const { return datovaPrilohaText_; }
    QTableWidget* texty() const { return texty_; }
    // "Uložit": the texts in one transaction, then the parameters; false with the fault shown.
    bool ulozit();

protected:
    bool init(const WindowRequest& request) override;

private:
    DataSet set_;
    QList<qint64> recnos_;
    QCheckBox* upozorneni_;
    QComboBox* datovaPriloha_;
    QCheckBox* datovaPrilohaText_;
    QTableWidget* texty_;
};

// Installs the handler in the print dialog, the partner picker and registers `TiskParametry`.
void installPrintOutput();

}  // namespace zelvar::knih::printout
