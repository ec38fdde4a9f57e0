/*
 * Builds a window with one toolbar and a single button, kept at the top edge by the stretch below
 * it; Qt parent ownership frees the widgets with the window.
 */
#include "knih/ui/formtool.h"

#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>

namespace zelvar::knih {

FormTool::FormTool(QWidget* parent) : FBase(QStringLiteral("Form1"), parent) {
    setWindowTitle(QStringLiteral("Form1"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    tlbar_ = new QToolBar(this);
    tlbar_->setObjectName(QStringLiteral("tlbar"));
    cmdbutt1_ = new QToolButton(tlbar_);
    cmdbutt1_->setObjectName(QStringLiteral("Cmdbutt1"));
    tlbar_->addWidget(cmdbutt1_);
    layout->addWidget(tlbar_);
    layout->addStretch();
}

}  // namespace zelvar::knih
