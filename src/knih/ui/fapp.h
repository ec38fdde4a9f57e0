// The plain window `fapp`: the base of dialogs and of windows that are neither lists nor edit
// windows. It opens where it was placed (not centred), has no maximise button and hands its
// keys and mouse presses to the base window (Esc closes it).
#pragma once

#include "knih/ui/fbase.h"

namespace zelvar::knih {

class FApp : public FBase {
    Q_OBJECT

public:
    explicit FApp(const QString& name, QWidget* parent = nullptr);
    bool centreOnOpen() const override { return false; }
};

}  // namespace zelvar::knih
