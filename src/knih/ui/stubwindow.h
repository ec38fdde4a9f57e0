// The stand-in for a window not built yet: a plain window naming the window that would open
// ("Okno faktury bude doplněno.") with the mode and the arguments it was opened with. It works
// without showing itself in the modes the real window does (INITULOZ, ...) and gives back what
// the real window gives when it is left without a choice (an empty key for a picker).
#pragma once

#include "knih/ui/fapp.h"
#include "knih/ui/logic/windowcatalog.h"

class QLabel;

namespace zelvar::knih {

class StubWindow : public FApp {
    Q_OBJECT

public:
    StubWindow(const WindowEntry& entry, QWidget* parent = nullptr);

    QString messageText() const;
    QString modeText() const;
    QString argumentsText() const;

protected:
    bool init(const WindowRequest& request) override;

private:
    WindowEntry entry_;
    QLabel* lblmessage_;
    QLabel* lblmode_;
    QLabel* lblargs_;
};

// "Okno faktury bude doplněno."
QString stubMessage(const QString& name);

}  // namespace zelvar::knih
