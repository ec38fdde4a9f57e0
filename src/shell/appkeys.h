// The run's key bindings at application level: F5 in any window brings every open window to
// the front; F1 in a window that is not a base window (the base windows open their own help
// topic) opens the program's help.
#pragma once

#include <QObject>

namespace zelvar::shell {

class AppKeys : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;
    // Installs the filter on the running application.
    static void install();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
};

}  // namespace zelvar::shell
