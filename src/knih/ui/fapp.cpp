/*
 * Sets the window flags anew after the base constructor, leaving out the maximise button.
 */
#include "knih/ui/fapp.h"

namespace zelvar::knih {

FApp::FApp(const QString& name, QWidget* parent) : FBase(name, parent) {
    setWindowFlags(Qt::Window | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                   Qt::WindowMinimizeButtonHint | Qt::WindowCloseButtonHint);
}

}  // namespace zelvar::knih
