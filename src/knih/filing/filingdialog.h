// What the two filing dialogs share: a modal plain window with a maximise button, the page
// frame `Pgfrm1`, the buttons "Export XML", "Tisk" and "Zpět" (Esc), the value controls of its
// pages and the path of a filing template.
#pragma once

#include <vector>

#include "knih/core/value.h"
#include "knih/ui/fapp.h"

class QPushButton;
class QTabWidget;

namespace zelvar::knih {

// A value control of a page (any depth), with its value typed as the settings keep it.
struct FilingControl {
    QWidget* widget;
    QString name;  // objectName without its three-letter kind prefix
    Value value() const;
    void setValue(const Value& v) const;
};
std::vector<FilingControl> filingControls(QWidget* page);

class FilingDialog : public FApp {
    Q_OBJECT

public:
    FilingDialog(const QString& name, QWidget* parent);

    QTabWidget* Pgfrm1 = nullptr;
    QPushButton* CmdZpet = nullptr;
    QPushButton* CmdExport = nullptr;
    QPushButton* CmdTisk = nullptr;

    // "Tisk" (mode empty) and "Export XML" (mode "EXPORT_XML").
    virtual void cmdTisk(const QString& mode = {}) = 0;

protected:
    // A new page of the frame, named "Page<n>".
    QWidget* addPage(const QString& caption);
    // The value controls of every page, in page order.
    std::vector<FilingControl> allControls() const;
    // Data/InitOst/xml_šablony/<name>.XML
    static QString templatePath(const QString& name);
};

}  // namespace zelvar::knih
