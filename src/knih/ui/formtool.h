// The window set `formtool`: one window `Form1` (caption "Form1") carrying the toolbar `tlbar`
// with its button `Cmdbutt1`. Its keys go to the base window's key handling.
#pragma once

#include "knih/ui/fbase.h"

class QToolBar;
class QToolButton;

namespace zelvar::knih {

class FormTool : public FBase {
    Q_OBJECT

public:
    explicit FormTool(QWidget* parent = nullptr);
    QToolBar* tlbar() const { return tlbar_; }
    QToolButton* cmdbutt1() const { return cmdbutt1_; }

private:
    QToolBar* tlbar_;
    QToolButton* cmdbutt1_;
};

}  // namespace zelvar::knih
